// The bash completion of vibspec-cli, run in bash as the shell runs it: COMP_WORDS and COMP_CWORD
// set to the words typed so far, then the completion function called.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tests/fakes/temp_dir.h"

namespace vibspec {
namespace {

using testing::TempDir;

std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool have_bash() { return std::system("bash -c true >/dev/null 2>&1") == 0; }

// What the completion offers for the last of words in folder, sorted.
std::vector<std::string> complete(const std::vector<std::string>& words,
                                  const std::string& folder) {
  TempDir dir;
  std::string script = "source " + quoted(VIBSPEC_COMPLETION) + " || exit 3\ncd " + quoted(folder) +
                       " || exit 3\nCOMP_WORDS=(";
  for (const auto& w : words) script += quoted(w) + " ";
  script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
            "\n_vibspec_cli\n((${#COMPREPLY[@]})) && printf '%s\\n' \"${COMPREPLY[@]}\"\nexit 0\n";
  FILE* pipe = ::popen(("bash " + quoted(dir.write("complete.sh", script))).c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << "bash failed on\n" << script;
  std::vector<std::string> offered;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    offered.push_back(text.substr(start, end - start));
  }
  std::sort(offered.begin(), offered.end());
  return offered;
}

TEST(BashCompletion, OffersCommandsValuesAndFiles) {
  if (!have_bash()) GTEST_SKIP() << "no bash on this machine";
  TempDir dir;
  dir.write("water.log", "");
  dir.write("two words.out", "");
  dir.write("wide.png", "");
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> offered;
  } cases[] = {
      {{""}, {"--help", "--version", "compare", "export", "plot", "report", "spectrum", "table"}},
      {{"re"}, {"report"}},
      {{"table", "--"}, {"--info", "--kind", "--program", "--quiet"}},
      {{"report", "a.out", "--program", "q"}, {"qchem"}},
      {{"spectrum", "--"}, {"--absorbance", "--block", "--quiet", "--x-column", "--y-column"}},
      {{"spectrum", "w"}, {"water.log", "wide.png"}},
      {{"report", "--kind", ""}, {"ir", "raman"}},
      {{"plot", "--kind", "r"}, {"raman"}},
      {{"plot", "--shape", ""}, {"gauss", "lorentz", "mixed"}},
      {{"report", "--shape", "lo"}, {"lorentz"}},
      // Input files, the report and pictures: any file, names with spaces whole.
      {{"report", "--kind", "ir", ""}, {"two words.out", "water.log", "wide.png"}},
      {{"table", "--kind", "raman", "t"}, {"two words.out"}},
      {{"report", "-o", "w"}, {"water.log", "wide.png"}},
      {{"plot", "--png", "wi"}, {"wide.png"}},
      {{"report", "--svg", "x"}, {}},
      // Values typed by hand.
      {{"report", "--points", ""}, {}},
      {{"plot", "--size", ""}, {}},
      {{"frobnicate", "--"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"vibspec-cli"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string typed;
    for (const auto& w : c.words) typed += w + " ";
    SCOPED_TRACE(typed);
    EXPECT_EQ(complete(words, dir.path()), c.offered);
  }
}

// Whether parse_options knows option for command (it may still want a value or other options).
bool accepted(const std::string& command, const std::string& option) {
  try {
    parse_options({command, option});
  } catch (const Usage& usage) {
    return usage.what() != "unknown option '" + option + "'";
  }
  return true;
}

// The completion and the option parser must not drift apart: for each command, the options
// offered after '-' are exactly those, among the ones --help names and the ones offered, that
// the parser takes for that command.
TEST(BashCompletion, OffersEveryOptionTheParserTakesAndNoOther) {
  if (!have_bash()) GTEST_SKIP() << "no bash on this machine";
  std::set<std::string> named;
  const std::string usage = kUsage;
  for (std::size_t at = 0; (at = usage.find('-', at)) != std::string::npos;) {
    const std::size_t end = usage.find_first_of(" \n[]|,()/", at);
    const std::string word = usage.substr(at, end - at);
    const bool starts_word =
        at == 0 || std::string(" \n[|,(/").find(usage[at - 1]) != std::string::npos;
    if (starts_word && word.size() > 1 && word.find_first_not_of('-') != std::string::npos &&
        std::isalpha(static_cast<unsigned char>(word[word.find_first_not_of('-')]))) {
      named.insert(word);
    }
    at = end;
  }
  ASSERT_TRUE(named.contains("--kind") && named.contains("--axes")) << usage;
  TempDir dir;
  for (const char* command : {"table", "report", "plot", "export", "spectrum", "compare"}) {
    SCOPED_TRACE(command);
    const std::vector<std::string> offered = complete({"vibspec-cli", command, "-"}, dir.path());
    std::set<std::string> candidates(named);
    candidates.insert(offered.begin(), offered.end());
    std::vector<std::string> expected;
    for (const auto& option : candidates) {
      if (accepted(command, option)) expected.push_back(option);
    }
    EXPECT_EQ(offered, expected);
  }
}

}  // namespace
}  // namespace vibspec
