#include "core/read/freq_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ports.h"
#include "core/read/token_split.h"
#include "core/read/trim.h"
#include "tests/fakes/scripted_progress.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

std::string table_text(const TextGrid& grid) {
  std::string out;
  write_tsv(grid, "\n", [&out](std::string_view bytes) { out += bytes; });
  return out;
}

// The reader as first written: a count pass, a position pass and one pass per block, each
// opening the file again. Kept here as the reference the streaming reader must match.
TextGrid reference_read(const std::string& text, ImportKind kind) {
  std::vector<std::string> lines;
  {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  auto line_at = [&](long long n) {
    return n >= 1 && n <= static_cast<long long>(lines.size())
               ? lines[static_cast<std::size_t>(n - 1)]
               : std::string();
  };
  auto value_part = [](const std::string& line) {
    std::string_view t = trim(line);
    return t.size() > 14 ? std::string(t.substr(14)) : std::string();
  };
  std::vector<std::string_view> tokens;
  int n_freq = 0;
  std::vector<long long> markers;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trim(lines[i]).substr(0, 14) == "IR Inten    --") {
      markers.push_back(static_cast<long long>(i + 1));
      n_freq += split_tokens(value_part(lines[i]), tokens);
    }
  }
  TextGrid grid(n_freq + 1);
  const auto& header = header_texts(kind);
  for (int c = 0; c < 8; ++c) grid.set_cell(c, 0, header[static_cast<std::size_t>(c)]);
  int r = 0;
  for (long long p : markers) {
    long long next = p - 4 > 0 ? p - 3 : 1;
    int count = 0;
    for (int c = 1; c <= (kind == kIr ? 4 : 7); ++c) {
      const std::string values = value_part(line_at(next++));
      count = split_tokens(values, tokens);
      for (int j = 1; j <= count; ++j) {
        if (r + j > n_freq) continue;
        const std::string token(tokens[static_cast<std::size_t>(j - 1)]);
        grid.set_cell(c, r + j, token);
        if (kind == kIr && c == 4) grid.set_cell(5, r + j, token);
      }
    }
    for (int j = 1; j <= count; ++j) {
      if (r + j <= n_freq) grid.set_cell(0, r + j, std::to_string(r + j));
    }
    r += count;
  }
  return grid;
}

// The expected tables in folder/expected are named after the output they come from and the
// command that reads it: FILE.ir.tsv, FILE.raman.tsv. Reads every FILE in folder with that
// command and compares; returns how many tables were compared. Tables whose FILE is missing
// are passed over, so a folder may hold the expectations of outputs that are not there.
int expect_every_table(const std::string& folder) {
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/expected")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".tsv") continue;
    const bool raman = name.ends_with(".raman.tsv");
    const std::string source = folder + "/" + name.substr(0, name.size() - (raman ? 10 : 7));
    if (!std::filesystem::exists(source)) continue;
    SCOPED_TRACE(name);
    const std::string expected = testing::read_file(entry.path().string());
    // Small buffers put the ends of reads inside marker lines and the lines around them.
    for (std::size_t buffer : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{333}}) {
      const FrequencyTable table = read_frequency_output(source, raman ? kRaman : kIr, buffer);
      EXPECT_EQ(table_text(table.grid), expected) << "buffer " << buffer;
      EXPECT_EQ(table.grid.row_count(), table.n_freq + 1);
    }
    ++compared;
  }
  return compared;
}

TEST(FrequencyReader, ReadsEveryFixtureAsExpected) {
  const std::string data = VIBSPEC_FIXTURES;
  // Every fixture has at least its IR table, so none is left out of the comparison.
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().extension() != ".out") continue;
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::filesystem::exists(data + "/expected/" + name + ".ir.tsv")) << name;
  }
  EXPECT_GT(expect_every_table(data), 0);
}

TEST(FrequencyReader, ReadsCrLfLineEndsAsLineFeeds) {
  // Outputs written on Windows end their lines with CR LF.
  const std::string source = testing::fixture("co2_raman.out");
  std::string text;
  for (char c : testing::read_file(source)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  ASSERT_NE(text.find("\r\n IR Inten    --"), std::string::npos);
  TempDir dir;
  const std::string path = dir.write("co2_raman.crlf.out", text);
  for (ImportKind kind : {kIr, kRaman}) {
    const std::string expected = testing::read_file(testing::fixture("expected/co2_raman.out") +
                                                    (kind == kIr ? ".ir.tsv" : ".raman.tsv"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(table_text(read_frequency_output(path, kind).grid), expected);
    // Every small buffer size in a row: some of them end a read between CR and LF.
    for (std::size_t buffer = 64; buffer < 128; ++buffer) {
      EXPECT_EQ(table_text(read_frequency_output(path, kind, buffer).grid), expected)
          << (kind == kIr ? "IR" : "Raman") << ", buffer " << buffer;
    }
  }
}

TEST(FrequencyReader, ReadsEveryRealOutputAsExpected) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  EXPECT_GT(expect_every_table(testing::real_outputs()), 0);
}

TEST(FrequencyReader, CountsMarkersAndRemembersTheirLines) {
  struct Case {
    const char* fixture;
    std::int32_t n_freq;
    std::vector<std::int32_t> marker_lines;  // pos_freq_set from entry 1
  };
  const Case cases[] = {
      {"acetylene_ir.out", 7, {45, 56, 67}},      // blocks of 3, 3 and 1
      {"ammonia_anharmonic.out", 6, {45, 56}},    // the listing printed twice, read once
      {"formaldehyde_hpmodes.out", 6, {87, 98}},  // the high-precision listing has none
      {"peroxide_truncated.out", 5, {45, 59}},    // the last line, without a line end
  };
  for (const Case& c : cases) {
    // A small buffer ends reads inside and between the lines around the markers.
    for (std::size_t buffer : {std::size_t{1} << 20, std::size_t{100}}) {
      SCOPED_TRACE(std::string(c.fixture) + ", buffer " + std::to_string(buffer));
      const FrequencyTable table = read_frequency_output(testing::fixture(c.fixture), kIr, buffer);
      EXPECT_EQ(table.n_freq, c.n_freq);
      EXPECT_EQ(table.n_freq_set, static_cast<std::int32_t>(c.marker_lines.size()));
      ASSERT_EQ(table.pos_freq_set.size(), c.marker_lines.size() + 1);
      EXPECT_EQ(std::vector<std::int32_t>(table.pos_freq_set.begin() + 1, table.pos_freq_set.end()),
                c.marker_lines);
    }
  }
}

// Seven modes in blocks of three, three and one.
const char* const kSevenModes =
    " Frequencies --   100.0   200.0   300.0\n"
    " Red. masses --     1.1     1.2     1.3\n"
    " Frc consts  --     0.1     0.2     0.3\n"
    " IR Inten    --    10.0    20.0    30.0\n"
    " Raman Activ --     5.0     6.0     7.0\n"
    " Depolar (P) --    0.75    0.74    0.73\n"
    " Depolar (U) --    0.86    0.85    0.84\n"
    "\n"
    " Frequencies --   400.0   500.0   600.0\n"
    " Red. masses --     1.4     1.5     1.6\n"
    " Frc consts  --     0.4     0.5     0.6\n"
    " IR Inten    --    40.0    50.0    60.0\n"
    " Raman Activ --     8.0     9.0    10.0\n"
    " Depolar (P) --    0.72    0.71    0.70\n"
    " Depolar (U) --    0.83    0.82    0.81\n"
    "\n"
    " Frequencies --   700.0\n"
    " Red. masses --     1.7\n"
    " Frc consts  --     0.7\n"
    " IR Inten    --    70.0\n"
    " Raman Activ --    11.0\n"
    " Depolar (P) --    0.69\n"
    " Depolar (U) --    0.80\n";

TEST(FrequencyReader, FillsRegularBlocksOfBothKinds) {
  TempDir dir;
  const std::string path = dir.write("seven.out", kSevenModes);
  const FrequencyTable ir = read_frequency_output(path, kIr);
  EXPECT_EQ(table_text(ir.grid),
            "No.\tFrequencies\tRed. masses\tFrc consts\tIR Inten\tIR Inten\tN/A\tN/A\n"
            "1\t100.0\t1.1\t0.1\t10.0\t10.0\t\t\n"
            "2\t200.0\t1.2\t0.2\t20.0\t20.0\t\t\n"
            "3\t300.0\t1.3\t0.3\t30.0\t30.0\t\t\n"
            "4\t400.0\t1.4\t0.4\t40.0\t40.0\t\t\n"
            "5\t500.0\t1.5\t0.5\t50.0\t50.0\t\t\n"
            "6\t600.0\t1.6\t0.6\t60.0\t60.0\t\t\n"
            "7\t700.0\t1.7\t0.7\t70.0\t70.0\t\t\n");
  const FrequencyTable raman = read_frequency_output(path, kRaman);
  EXPECT_EQ(raman.grid.row_count(), 8);
  EXPECT_EQ(raman.grid.cell(5, 0), "Raman Activ");
  EXPECT_EQ(raman.grid.cell(6, 0), "Depolar (P)");
  EXPECT_EQ(raman.grid.cell(7, 0), "Depolar (P)");
  EXPECT_EQ(raman.grid.cell(5, 7), "11.0");
  EXPECT_EQ(raman.grid.cell(7, 7), "0.80");  // the third line after the marker
  EXPECT_EQ(raman.grid.cell(0, 7), "7");
}

TEST(FrequencyReader, ReadsLineEndsAndOddLayoutsLikeTheThreePassReader) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF line ends", std::string(" Frequencies --  1.0  2.0\r\n Red. masses --  3  4\r\n"
                                      " Frc consts  --  5  6\r\n IR Inten    --  7  8\r\n")},
      {"marker on the first line", " IR Inten    --  7  8\n a\n b\n c\n d\n e\n f\n"},
      {"marker on the third line", "x\n Frequencies --  1 2\n IR Inten    --  7  8\nmore\n"},
      {"marker with an empty value part", "a\nb\nc\nIR Inten    --\nd\ne\nf\n"},
      {"file ends inside a block", "a\nb\nc\n  IR Inten    --  1  2  3\n Raman Activ --  4"},
      {"no line feed at the end", " Frequencies --  1\n b --  2\n c --  3\n IR Inten    --  4"},
      {"overlapping blocks",
       " Frequencies --  1  2\n IR Inten    --  3  4\n IR Inten    --  5\n IR Inten    --  6  7 "
       "8\n"},
      {"longer and shorter labels",
       " Frequencies ---- 1.0  2.0\n Red.--  3.0  4.0\n Frc consts  --  5  6\n"
       "IR Inten    --  7  8\n"},
      {"a value line with more values than the marker spills below the table",
       " Frequencies --  1 2 3 4 5\n b -- 1\n c -- 1\n IR Inten    --  9\n"},
      {"tabs and indentation", "\t\t Frequencies --  1\t2\n\tb\n c\n     IR Inten    --  7  8\n"},
      {"several listings", std::string(kSevenModes) + "\n" + kSevenModes},
      {"marker in lower case is no marker",
       " Frequencies -- 1\n b\n c\n IR INTEN    -- 2\n"
       " IR Inten    -- 3\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (ImportKind kind : {kIr, kRaman}) {
      SCOPED_TRACE(std::string(c.name) + (kind == kIr ? " (IR)" : " (Raman)"));
      const std::string path = dir.write("case.out", c.text);
      const FrequencyTable table = read_frequency_output(path, kind);
      EXPECT_EQ(table_text(table.grid), table_text(reference_read(c.text, kind)));
    }
  }
}

TEST(FrequencyReader, MatchesTheThreePassReaderOnRandomFiles) {
  // Short lines drawn from a few shapes, markers often close together and near both ends.
  std::mt19937 random(20261217);
  const char* const shapes[] = {" IR Inten    --  1.5  2.5  3.5",
                                "IR Inten    --",
                                " Frequencies --  10  20  30",
                                " Raman Activ --  1 2",
                                "",
                                "   ",
                                " x -- 1 2 3 4 5 6",
                                "\t\r",
                                " IR Inten    --  ***"};
  TempDir dir;
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
      text += shapes[random() % std::size(shapes)];
      text += random() % 4 == 0 ? "\r\n" : "\n";
    }
    if (random() % 2 == 0 && !text.empty()) text.pop_back();
    if (text.find("IR Inten    --") == std::string::npos) continue;
    const std::string path = dir.write("random.out", text);
    for (ImportKind kind : {kIr, kRaman}) {
      SCOPED_TRACE(text);
      const std::string expected = table_text(reference_read(text, kind));
      const std::size_t buffer = 64 + random() % 64;
      // An "IR Inten" line with other than one value for each frequency above it is refused,
      // where the three-pass reader dropped or added modes.
      try {
        read_frequency_output(path, kind);
      } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(" line has "), std::string::npos) << e.what();
        EXPECT_THROW(read_frequency_output(path, kind, buffer), IoError);
        continue;
      }
      const auto table = read_frequency_output(path, kind, buffer);
      EXPECT_EQ(table_text(table.grid), expected);
      EXPECT_EQ(table.pos_freq_set, read_frequency_output(path, kind).pos_freq_set);
    }
  }
}

TEST(FrequencyReader, ReadsHugeLinesAndLongBlocks) {
  TempDir dir;
  std::string values;
  for (int i = 1; i <= 200; ++i) values.append(" ").append(std::to_string(i)).append(".5");
  std::string text = " Frequencies --" + values + "\n b --" + values + "\n c --" + values +
                     "\n IR Inten    --" + values + "\n";
  // Lines up to the reader's limit of 1 MiB, longer than its first buffer.
  text = std::string(1 << 20, 'x') + "\n" + text + std::string((1 << 20) - 2, ' ') + "y\n";
  const FrequencyTable table = read_frequency_output(dir.write("long.out", text), kIr);
  EXPECT_EQ(table.n_freq, 200);
  EXPECT_EQ(table.grid.cell(0, 200), "200");
  EXPECT_EQ(table.grid.cell(1, 200), "200.5");
  EXPECT_EQ(table.grid.cell(5, 1), "1.5");
}

using testing::ScriptedProgress;

TEST(FrequencyReader, ReportsTheShareReadAndStopsOnCancel) {
  TempDir dir;
  // A long stretch of other output before the modes: the reader skips it in large steps.
  const std::string path = dir.write(
      "skip.out", std::string(300000, '\n') + " a\n b\n c\n" + " IR Inten    --   1.0 2.0\n");
  ScriptedProgress progress;
  const FrequencyTable table = read_frequency_output(path, kIr, 4096, &progress);
  EXPECT_EQ(table.n_freq, 2);
  ASSERT_GT(progress.fractions.size(), 10u);
  EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
  EXPECT_EQ(progress.fractions.back(), 1.0);
  ScriptedProgress cancel(3);
  EXPECT_THROW(read_frequency_output(path, kIr, 4096, &cancel), CancelledError);
  EXPECT_EQ(cancel.fractions.size(), 3u);
}

// Found by a tester: a marker line damaged by a NUL dropped its modes and renumbered the rest,
// and a file cut inside a mode block imported without a word. Both are found whether the reader
// skips to the damaged line or reads it as a line of an open block, at every place a read may
// end.
TEST(FrequencyReader, SaysWhenNulsDamageAMarkerOrTheFileEndsInsideABlock) {
  using namespace std::string_literals;
  const std::string block = std::string(kSevenModes).substr(0, 281);  // the first, and a blank
  ASSERT_TRUE(block.ends_with("0.84\n\n"));
  struct Case {
    const char* name;
    ImportKind kind;
    std::string text;
    std::string outcome;  // after "PATH: ", the error or the note; "" for neither
  };
  const Case cases[] = {
      {"NUL in place of a letter", kIr, "x\n" + block + " IR I\0ten    --  1 2\n"s,
       "line 10 is an \"IR Inten    --\" line damaged by NUL bytes: ' IR I\\x00ten    --  1 2'; "
       "its modes cannot be read. Is the file damaged?"},
      {"NULs between the letters, in the lines of an open block", kRaman,
       block.substr(0, 160) + " IR\0\0 Inten    --  1\n"s,
       "line 5 is an \"IR Inten    --\" line damaged by NUL bytes: ' IR\\x00\\x00 Inten    --  1'; "
       "its modes cannot be read. Is the file damaged?"},
      {"NULs elsewhere are no damage", kIr, block + "\0\0\0\n IR\0 xxxxxx    --\n"s, ""},
      {"cut inside the marker's last value", kIr, block + block.substr(0, 158),
       "the file ends at line 12, inside the mode block of line 12; its last values may be cut off "
       "or missing. Is the output truncated?"},
      {"cut after the marker, Raman lines missing", kRaman, block + block.substr(0, 160),
       "the file ends at line 12, inside the mode block of line 12; its last values may be cut off "
       "or missing. Is the output truncated?"},
      {"cut before the marker", kIr, block + block.substr(0, 40),
       "the file ends at line 9, inside a mode block before its \"IR Inten    --\" line; the "
       "modes of that block are not read. Is the output truncated?"},
      {"ends after a whole block", kRaman, block + block.substr(0, 280), ""},
  };
  // Every small buffer size in a row puts the ends of reads at every place in the last lines.
  std::vector<std::size_t> buffers = {std::size_t{1} << 20};
  for (std::size_t buffer = 64; buffer <= 160; ++buffer) buffers.push_back(buffer);
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.write("case.out", c.text);
    for (const std::size_t buffer : buffers) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
      std::string outcome;
      try {
        const FrequencyTable table = read_frequency_output(path, c.kind, buffer);
        ASSERT_LE(table.notes.size(), 1u);
        if (!table.notes.empty()) outcome = table.notes[0];
      } catch (const IoError& error) {
        outcome = error.what();
      }
      EXPECT_EQ(outcome, c.outcome.empty() ? "" : path + ": " + c.outcome);
    }
  }
}

// Lines past 2^31 keep their numbers: an output of a long job can have that many.
TEST(FrequencyReader, CellLinesAbove2To31) {
  TableOrigin origin;
  origin.row_lines = {0, 3'000'000'000, 4'294'967'290};
  EXPECT_EQ(cell_line(origin, kIr, 5, 1), 3'000'000'003);  // IR Inten, the block's fourth line
  EXPECT_EQ(cell_line(origin, kRaman, 7, 2), 4'294'967'296);
}

TEST(FrequencyReader, RefusesWhatIsNoFrequencyOutput) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    std::string message_part;
  };
  const std::string fifo = dir.file("fifo.out");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string no_feeds = dir.write("no_feeds.out", std::string(3 << 20, 'a'));
  std::string values = " IR Inten    --";
  while (values.size() <= (2u << 20)) values += " 1.5";
  const std::string long_marker = dir.write("long.out", "\n\n" + values + "\n");
  const std::string binary = dir.write("binary.out", std::string("\x7f"
                                                                 "ELF\0\1\2\n\xff\xfe",
                                                                 10));
  const Case cases[] = {
      {"missing file", dir.path() + "/missing.out", "cannot open"},
      {"a directory", dir.path(), "Is a directory"},
      {"an empty file", dir.write("empty.out", ""), "no vibrational frequencies"},
      {"a binary file", binary, "no vibrational frequencies"},
      {"no marker", dir.write("plain.out", " Frequencies -- 1 2 3\n"), "no vibrational"},
      // Refused before anything blocks or grows without bound.
      {"a FIFO", fifo, "cannot open " + fifo + ": it is a FIFO (named pipe), not a regular file"},
      {"an endless device", "/dev/zero",
       "cannot open /dev/zero: it is a character device, not a regular file"},
      {"no line feeds", no_feeds,
       no_feeds + ": line 1 is longer than 1 MiB; no Gaussian output has such lines"},
      {"a marker line of a million values", long_marker,
       long_marker + ": line 3 is longer than 1 MiB; no Gaussian output has such lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read_frequency_output(c.path, kIr);
      ADD_FAILURE() << "accepted";
    } catch (const IoError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace vibspec
