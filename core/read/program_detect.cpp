#include "core/read/program_detect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "core/read/line_count.h"
#include "core/read/trim.h"

namespace vibspec {
namespace {

struct ProgramNames {
  Program program;
  std::string_view name;    // in messages
  std::string_view choice;  // for --program
};

constexpr std::array<ProgramNames, 9> kNames = {{
    {Program::kGaussian, "Gaussian", "gaussian"},
    {Program::kOrca, "ORCA", "orca"},
    {Program::kQchem, "Q-Chem", "qchem"},
    {Program::kNwchem, "NWChem", "nwchem"},
    {Program::kPsi4, "Psi4", "psi4"},
    {Program::kGamess, "GAMESS", "gamess"},
    {Program::kMolpro, "Molpro", "molpro"},
    {Program::kTurbomole, "Turbomole", "turbomole"},
    {Program::kMolden, "Molden", "molden"},
}};

// A text that only the program prints at the start of its output.
struct Banner {
  Program program;
  std::string_view text;
  std::string_view name;  // the program as this banner names it
};

constexpr std::array<Banner, 16> kBanners = {{
    {Program::kGaussian, "Entering Gaussian System", "Gaussian"},
    {Program::kGaussian, "This is part of the Gaussian(R)", "Gaussian"},
    {Program::kGaussian, "This is the Gaussian(R)", "Gaussian"},
    {Program::kOrca, "* O   R   C   A *", "ORCA"},
    {Program::kQchem, "Welcome to Q-Chem", "Q-Chem"},
    {Program::kNwchem, "Northwest Computational Chemistry Package", "NWChem"},
    {Program::kPsi4, "Psi4: An Open-Source Ab Initio Electronic Structure Package", "Psi4"},
    {Program::kGamess, "GAMESS VERSION =", "GAMESS-US"},
    {Program::kGamess, "Firefly version", "Firefly"},
    {Program::kGamess, "PC GAMESS version", "PC GAMESS"},
    {Program::kMolpro, "PROGRAM SYSTEM MOLPRO", "Molpro"},
    {Program::kTurbomole, "a o f o r c e - program", "Turbomole"},
    {Program::kTurbomole, "$vibrational spectrum", "Turbomole"},
    {Program::kMolden, "[Molden Format]", "Molden"},
    {Program::kMolden, "[MOLDEN FORMAT]", "Molden"},
    {Program::kMolden, "[molden format]", "Molden"},
}};

// The heading of a program's mode table, for outputs cut before their banner; a trimmed line
// that begins with the text.
struct Heading {
  Program program;
  std::string_view text;
};

constexpr std::array<Heading, 11> kHeadings = {{
    {Program::kGaussian, "IR Inten    --"},
    {Program::kOrca, "IR SPECTRUM"},
    {Program::kOrca, "RAMAN SPECTRUM"},
    {Program::kQchem, "VIBRATIONAL ANALYSIS"},
    {Program::kNwchem, "Normal Eigenvalue ||"},
    {Program::kPsi4, "Freq [cm^-1]"},
    {Program::kGamess, "IR INTENSITY:"},
    {Program::kMolpro, "Intensities [km/mol]"},
    {Program::kTurbomole, "$vibrational spectrum"},
    {Program::kMolden, "[FREQ]"},
    {Program::kMolden, "[Freq]"},
}};

// The rest of the line that holds head[pos].
std::string_view line_from(std::string_view head, std::size_t pos) {
  const std::size_t end = head.find('\n', pos);
  return head.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

// The word after `key`, on key's line, from `from` on: up to a blank or a comma.
std::string word_after(std::string_view head, std::string_view key, std::size_t from = 0) {
  const std::size_t at = head.find(key, from);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line_from(head, at + key.size());
  std::size_t begin = 0;
  while (begin < rest.size() && rest[begin] == ' ') ++begin;
  std::size_t end = begin;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != ',' && rest[end] != '\r' &&
         rest[end] != '\t') {
    ++end;
  }
  return std::string(rest.substr(begin, end - begin));
}

bool starts_with_digit(std::string_view text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) != 0;
}

// The first "key" followed by a word that starts with a digit (and ends with `last` when given),
// e.g. "Gaussian 16:" or "Psi4 1.7"; that word.
std::string numbered_word_after(std::string_view head, std::string_view key, char last = '\0') {
  for (std::size_t at = head.find(key); at != std::string_view::npos; at = head.find(key, at + 1)) {
    std::string word = word_after(head, key, at);
    if (starts_with_digit(word) && head.substr(at + key.size(), 1) == " " &&
        (last == '\0' || word.back() == last)) {
      return word;
    }
  }
  return {};
}

// The version as the output prints it, from the banner at head[at] on.
std::string version_of(Program program, std::string_view name, std::string_view head,
                       std::size_t at) {
  switch (program) {
    case Program::kGaussian: {
      // " Gaussian 16:  ES64L-G16RevB.01 20-Dec-2017": "16 Revision B.01"
      std::string major = numbered_word_after(head, " Gaussian", ':');
      if (major.empty()) return {};
      major.pop_back();
      const std::string build = word_after(head, " Gaussian " + major + ":");
      const std::size_t rev = build.find("Rev");
      return rev == std::string::npos ? major : major + " Revision " + build.substr(rev + 3);
    }
    case Program::kOrca:
      return word_after(head, "Program Version ", at);
    case Program::kQchem:
      return numbered_word_after(head.substr(at), " Q-Chem");
    case Program::kNwchem:
      return word_after(head, "(NWChem) ", at);
    case Program::kPsi4:
      return numbered_word_after(head.substr(at), "Psi4");
    case Program::kGamess: {
      if (name == "GAMESS-US") {
        // "*         GAMESS VERSION = 20 APR 2017 (R1)          *": "20 APR 2017 (R1)"
        std::string_view rest = line_from(head, at + std::string_view("GAMESS VERSION =").size());
        rest = trim(rest);
        while (!rest.empty() && (rest.back() == '*' || rest.back() == ' ')) rest.remove_suffix(1);
        return std::string(rest);
      }
      return word_after(head, "version ", at);
    }
    case Program::kMolpro:
      return word_after(head, "Version ", at);
    case Program::kTurbomole: {
      // "force(wooki) : TURBOMOLE V5-9-0 29 Nov 2006": "5.9.0"
      for (std::size_t t = head.find("TURBOMOLE "); t != std::string_view::npos;
           t = head.find("TURBOMOLE ", t + 1)) {
        std::string word = word_after(head, "TURBOMOLE ", t);
        if (word.size() > 1 && word[0] == 'V' && starts_with_digit(word.substr(1))) {
          word.erase(0, 1);
          std::replace(word.begin(), word.end(), '-', '.');
          return word;
        }
      }
      return {};
    }
    case Program::kMolden:
      return {};
  }
  return {};
}

// PC GAMESS and Firefly open with the GAMESS-US banner they are based on ("GAMESS VERSION =  6
// JUN 1999") and name themselves in the same box of stars, a few lines below:
//
//           *            GAMESS VERSION =  6 JUN 1999            *
//           *             FROM IOWA STATE UNIVERSITY             *
//           ...
//           * PC GAMESS version 7.1 (Tornado), build number 4630 *
constexpr std::size_t kBannerBox = 2048;

// The earliest banner in text, from `from` on, of a program other than `program` that opens
// its line (only blanks and the stars of a box before it: a title that quotes another program's
// banner is no banner); its position in at. nullptr when there is none. One pass over the lines.
const Banner* other_banner(std::string_view text, Program program, std::size_t from,
                           std::size_t& at) {
  for (std::size_t start = from; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t k = start;
    while (k < end && (text[k] == ' ' || text[k] == '*' || text[k] == '\t')) ++k;
    const std::string_view rest = text.substr(k, end - k);
    for (const Banner& banner : kBanners) {
      if (banner.program != program && !rest.empty() && rest[0] == banner.text[0] &&
          rest.starts_with(banner.text)) {
        at = k;
        return &banner;
      }
    }
    start = end + 1;
  }
  at = std::string_view::npos;
  return nullptr;
}

// The earliest banner of the head and where it is; nullptr when there is none.
const Banner* first_banner(std::string_view head, std::size_t& first_at) {
  const Banner* first = nullptr;
  first_at = std::string_view::npos;
  for (const Banner& banner : kBanners) {
    const std::size_t at = head.find(banner.text);
    if (at < first_at) {
      first_at = at;
      first = &banner;
    }
  }
  if (first != nullptr && first->name == "GAMESS-US") {
    const std::string_view box = head.substr(first_at, kBannerBox);
    for (const Banner& banner : kBanners) {
      const std::size_t at = banner.program == Program::kGamess && banner.name != "GAMESS-US"
                                 ? box.find(banner.text)
                                 : std::string_view::npos;
      if (at != std::string_view::npos) {
        first = &banner;
        first_at += at;
        break;
      }
    }
  }
  return first;
}

}  // namespace

std::string_view program_name(Program program) {
  for (const ProgramNames& n : kNames) {
    if (n.program == program) return n.name;
  }
  return "?";
}

std::optional<Program> program_from_name(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == ' ') continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (folded == "firefly" || folded == "pcgamess" || folded == "gamessus") return Program::kGamess;
  for (const ProgramNames& n : kNames) {
    if (folded == n.choice) return n.program;
  }
  return std::nullopt;
}

std::string program_choices() {
  std::string text;
  for (const ProgramNames& n : kNames) {
    if (!text.empty()) text += ", ";
    text += n.choice;
  }
  return text;
}

std::optional<Detection> detect_program_text(std::string_view head) {
  std::size_t first_at = 0;
  if (const Banner* first = first_banner(head, first_at)) {
    Detection found{first->program, std::string(first->name),
                    version_of(first->program, first->name, head, first_at)};
    std::size_t at = 0;
    if (const Banner* other = other_banner(head, first->program, first_at + 1, at)) {
      const long long line = 1 + count_line_feeds(head.data(), head.data() + at);
      found.other = OtherBanner{std::string(other->name), std::string(other->text), line};
    }
    return found;
  }
  std::size_t start = 0;
  while (start < head.size()) {
    const std::size_t end = std::min(head.find('\n', start), head.size());
    const std::string_view line = trim(head.substr(start, end - start));
    for (const Heading& heading : kHeadings) {
      if (line.starts_with(heading.text)) {
        return Detection{heading.program, std::string(program_name(heading.program)), {}};
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<Detection> detect_program(const std::string& path) {
  // The reader that follows refuses what is no regular file and says why; the detector must
  // not block on a FIFO before it does.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string head;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    head.resize(std::min(kDetectBytes, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0))));
    std::size_t filled = 0;
    while (filled < head.size()) {
      const ssize_t got = ::read(fd, head.data() + filled, head.size() - filled);
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    head.resize(filled);
  }
  std::optional<Detection> found = detect_program_text(head);
  std::size_t first_at = 0;
  const auto size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  if (found && !found->other && first_banner(head, first_at) != nullptr && size > head.size()) {
    // An output appended to a long one: its banner is in the last part of the file.
    const std::size_t tail_from = std::max(head.size(), size - std::min(size, kDetectBytes));
    std::string tail(size - tail_from, '\0');
    const ssize_t got = ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(tail_from));
    tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::size_t at = 0;
    if (const Banner* other = other_banner(tail, found->program, 0, at)) {
      // Its line: the line feeds before it, the part between head and tail read for them.
      long long line = 1 + count_line_feeds(head.data(), head.data() + head.size()) +
                       count_line_feeds(tail.data(), tail.data() + at);
      std::string middle(std::size_t{1} << 20, '\0');
      for (std::size_t offset = head.size(); offset < tail_from;) {
        const ssize_t part = ::pread(fd, middle.data(), std::min(middle.size(), tail_from - offset),
                                     static_cast<off_t>(offset));
        if (part <= 0) break;
        line += count_line_feeds(middle.data(), middle.data() + part);
        offset += static_cast<std::size_t>(part);
      }
      found->other = OtherBanner{std::string(other->name), std::string(other->text), line};
    }
  }
  ::close(fd);
  return found;
}

}  // namespace vibspec
