#include "core/read/program_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/read/table_builder.h"
#include "tests/fakes/scripted_progress.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

// Words split one byte at a time: what split_words gives sixteen bytes at a time.
std::vector<std::string_view> words_one_by_one(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t k = 0;
  auto blank = [&](std::size_t at) {
    return line[at] == ' ' || line[at] == '\t' || line[at] == '\r';
  };
  while (k < line.size()) {
    while (k < line.size() && blank(k)) ++k;
    const std::size_t start = k;
    while (k < line.size() && !blank(k)) ++k;
    if (k > start) words.push_back(line.substr(start, k - start));
  }
  return words;
}

TEST(SplitWords, WordsAcrossTheSixteenByteStepsAreWhole) {
  // Every line of up to 40 bytes over the alphabet {a, space, tab, CR} that a sliding pattern
  // gives: words start and end at every offset within and across the steps.
  const std::string_view alphabet = "a \t\ra1a  ";
  std::vector<std::string_view> words;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t shift = 0; shift < alphabet.size() * 3; ++shift) {
      std::string line;
      for (std::size_t k = 0; k < length; ++k) {
        line += alphabet[(k * (shift + 1) + shift + k / 5) % alphabet.size()];
      }
      SCOPED_TRACE(line);
      EXPECT_EQ(split_words(line, words), words_one_by_one(line).size());
      EXPECT_EQ(words, words_one_by_one(line));
    }
  }
  EXPECT_EQ(split_words(" Frequency:        47.24                  80.82\r", words), 3U);
  EXPECT_EQ(words.back(), "80.82");
}

TEST(IsNumber, PlainDecimalsAndTheRest) {
  struct Case {
    std::string_view text;
    bool number;
  };
  const Case cases[] = {
      {"47.24", true},
      {"-0.0185", true},
      {"3", true},
      {".5", true},
      {"5.", true},
      {"-.5", true},
      {"+1.5", true},
      {"1.0E-03", true},
      {"1.0D-03", true},
      {"", false},
      {"-", false},
      {".", false},
      {"-.", false},
      {"1..2", false},
      {"1.2.3", false},
      {"--1", false},
      {"1-", false},
      {"1e999", false},
      {"0.000000000000000000000000000001", true},
      {"1234567890123456789012345678901234567890", true},
      {"NaN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 0;
    EXPECT_EQ(is_number(c.text), c.number);
    EXPECT_EQ(is_number(c.text), parse_number(c.text, value));
  }
}

// The first `lines` lines of a text, each with its line feed.
std::string first_lines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int k = 0; k < lines && end != std::string::npos; ++k) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(0, end);
}

// The 1-based number of the first line that contains `needle`, from text[from] on.
int line_of(const std::string& text, const std::string& needle, std::size_t from = 0) {
  const std::size_t at = text.find(needle, from);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(
                       std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string error_of(const std::string& path, ImportKind kind) {
  try {
    read_frequency_output(path, kind);
  } catch (const IoError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ProgramDetector, NamesTheProgramAndVersionFromTheBanner) {
  struct Case {
    const char* head;
    Program program;
    const char* name;
    const char* version;
  };
  const Case cases[] = {
      {" Entering Gaussian System, Link 0=g16\n ******\n Gaussian 16:  ES64L-G16RevB.01 "
       "20-Dec-2017\n",
       Program::kGaussian, "Gaussian", "16 Revision B.01"},
      // Copyright lines name older versions before the version line.
      {" This is the Gaussian(R) 03 program.\n the Gaussian 92(TM) system\n Gaussian 03:  "
       "IA32L-G03RevB.03 31-Oct-2003\n",
       Program::kGaussian, "Gaussian", "03 Revision B.03"},
      {"  * O   R   C   A *\n\n     Program Version 6.0.1  -  RELEASE   -\n", Program::kOrca,
       "ORCA", "6.0.1"},
      {"    Welcome to Q-Chem\n Q-Chem 5.4 (devel), Q-Chem, Inc., Pleasanton, CA (2021)\n",
       Program::kQchem, "Q-Chem", "5.4"},
      {"   Northwest Computational Chemistry Package (NWChem) 7.0.2\n", Program::kNwchem, "NWChem",
       "7.0.2"},
      {" Psi4: An Open-Source Ab Initio Electronic Structure Package\n      Psi4 1.3.2 release\n",
       Program::kPsi4, "Psi4", "1.3.2"},
      {" *         GAMESS VERSION = 20 APR 2017 (R1)          *\n", Program::kGamess, "GAMESS-US",
       "20 APR 2017 (R1)"},
      {" *      Firefly version 8.0.1, build number 8540      *\n", Program::kGamess, "Firefly",
       "8.0.1"},
      // PC GAMESS prints the banner of the GAMESS-US version it is based on first.
      {"          *            GAMESS VERSION =  6 JUN 1999            *\n"
       "          *             FROM IOWA STATE UNIVERSITY             *\n"
       "          *******Intel x86 (Win32,Linux,OS/2,DOS) VERSION*******\n"
       "          * PC GAMESS version 7.1 (Tornado), build number 4630 *\n",
       Program::kGamess, "PC GAMESS", "7.1"},
      {"   ***  PROGRAM SYSTEM MOLPRO  ***\n    Version 2018.2 linked Nov 10 2018\n",
       Program::kMolpro, "Molpro", "2018.2"},
      {" force(wooki) : TURBOMOLE V5-9-0 29 Nov 2006\n   a o f o r c e - program\n",
       Program::kTurbomole, "Turbomole", "5.9.0"},
      {"$vibrational spectrum\n#  mode     symmetry     wave number   IR intensity\n",
       Program::kTurbomole, "Turbomole", ""},
      {"[Molden Format]\n[FREQ]\n 100.0\n", Program::kMolden, "Molden", ""},
      // The earliest banner wins: a Gaussian job whose title quotes another program.
      {" Entering Gaussian System\n compare with an ORCA run (* O   R   C   A *)\n",
       Program::kGaussian, "Gaussian", ""},
      // Without a banner the first mode table heading decides.
      {"\n-----------\nIR SPECTRUM\n-----------\n", Program::kOrca, "ORCA", ""},
      {" Normal Eigenvalue ||           Projected Infra Red Intensities\n", Program::kNwchem,
       "NWChem", ""},
      // Gaussian's layout imitated (Turbomole's vib.out, xtb's g98.out) stays Gaussian, even
      // with another program's table heading after it.
      {" Frequencies --   100.0\n IR Inten    --     1.0\n IR SPECTRUM\n", Program::kGaussian,
       "Gaussian", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const std::optional<Detection> d = detect_program_text(c.head);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->program, c.program);
    EXPECT_EQ(d->name, c.name);
    EXPECT_EQ(d->version, c.version);
  }
  EXPECT_FALSE(detect_program_text("root:x:0:0:root:/root:/bin/bash\n").has_value());
  EXPECT_FALSE(detect_program_text("").has_value());
}

// A second program's output appended to the first's: the first is read, the second named.
TEST(ProgramDetector, FindsAnotherProgramsBannerAfterTheFirst) {
  struct Case {
    const char* head;
    const char* other;  // name, or nullptr for none
    const char* banner;
    long long line;
  };
  const Case cases[] = {
      {"  * O   R   C   A *\n IR SPECTRUM\n Entering Gaussian System, Link 0=g16\n", "Gaussian",
       "Entering Gaussian System", 3},
      {" Entering Gaussian System\n\n\n          Welcome to Q-Chem\n", "Q-Chem",
       "Welcome to Q-Chem", 4},
      // A title that quotes a banner is no banner; the program's own banners are not another's.
      {" Entering Gaussian System\n compare with an ORCA run (* O   R   C   A *)\n", nullptr, "",
       0},
      {" *  Firefly version 8.0.1  *\n Firefly version running under Linux.\n", nullptr, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const std::optional<Detection> d = detect_program_text(c.head);
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->other.has_value(), c.other != nullptr);
    if (c.other == nullptr) continue;
    EXPECT_EQ(d->other->name, c.other);
    EXPECT_EQ(d->other->banner, c.banner);
    EXPECT_EQ(d->other->line, c.line);
  }
}

TEST(ProgramDetector, TakesTheNamesOfProgramOptions) {
  EXPECT_EQ(program_from_name("ORCA"), Program::kOrca);
  EXPECT_EQ(program_from_name("qchem"), Program::kQchem);
  EXPECT_EQ(program_from_name("Q-Chem"), Program::kQchem);
  EXPECT_EQ(program_from_name("firefly"), Program::kGamess);
  EXPECT_EQ(program_from_name("molden"), Program::kMolden);
  EXPECT_FALSE(program_from_name("orca5").has_value());
  EXPECT_FALSE(program_from_name("").has_value());
}

TEST(ProgramReader, SaysWhatWasReadBesidesTheTable) {
  struct Case {
    const char* fixture;
    ImportKind kind;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"orca6_water_raman.out",
       kRaman,
       {"program: ORCA 6.0.1",
        "scaling: ORCA multiplied the frequencies by 0.970000000 (\"already applied\"); the table "
        "holds them as printed"}},
      {"orca4_formaldehyde_ir.out", kIr, {"program: ORCA 4.2.1"}},
      {"orca4_ammonia_ts_ir.out",
       kIr,
       {"program: ORCA 4.2.1",
        "scaling: ORCA multiplied the frequencies by 1.000000000 (\"already applied\"); the table "
        "holds them as printed",
        "note: ORCA lists the imaginary mode 6 (-868.41 cm-1) under VIBRATIONAL FREQUENCIES but "
        "prints no IR intensity for it: set to 0 in the table, so that it adds nothing to the "
        "spectrum"}},
      {"orca5_water_two_jobs.out",
       kIr,
       {"program: ORCA 5.0.4", "note: read the last of 2 frequency calculations, from line 67"}},
      {"qchem_water_vpt2.out",
       kIr,
       {"program: Q-Chem 5.1",
        "note: VPT2 run: the harmonic modes are read (printed twice, the table holds one "
        "listing); the anharmonic frequencies (TOSH, VPT2), printed without intensities, are "
        "left out"}},
      {"nwchem_co2_ir.out",
       kIr,
       {"program: NWChem 7.0.2",
        "note: left out the 5 translations and rotations that the projection sets to 0 cm-1"}},
      {"psi4_ammonia_ts_ir.out", kIr, {"program: Psi4 1.7"}},
      {"gamess_ammonia_ts_ir.out",
       kIr,
       {"program: GAMESS-US 30 SEP 2018 (R3)",
        "note: left out the translations and rotations (modes 2 to 7 of GAMESS's list)",
        "note: IR intensities converted from Debye^2/(amu A^2) to km/mol (x 42.2561)"}},
      {"pcgamess_co2_raman.out",
       kRaman,
       {"program: PC GAMESS 7.1",
        "note: left out the translations and rotations (modes 1 to 5 of GAMESS's list)",
        "note: IR intensities converted from Debye^2/(amu A^2) to km/mol (x 42.2561)"}},
      {"molpro_ammonia_two_jobs.out",
       kIr,
       {"program: Molpro 2012.1",
        "note: left out the 6 translations and rotations (0 cm-1 in the list of low/zero "
        "frequencies)",
        "note: read the last of 2 frequency calculations, from line 127"}},
      {"turbomole_ammonia_ts_aoforce.out",
       kIr,
       {"program: Turbomole 5.9.0",
        "note: left out the 6 translations and rotations (the modes at 0 cm-1)"}},
      {"turbomole_water.vibspectrum",
       kIr,
       {"program: Turbomole",
        "note: left out the 6 translations and rotations (the modes at 0 cm-1)"}},
      {"water_ir_raman.molden", kRaman, {"program: Molden"}},
      {"acetylene_ir.out", kIr, {"program: Gaussian 16 Revision B.01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const FrequencyTable table = read_frequency_output(testing::fixture(c.fixture), c.kind);
    EXPECT_EQ(info_lines(table.origin.info), c.lines);
  }
}

// Where an output names each mode's irreducible representation, it is kept beside the table
// (row by row, the translations and rotations left out with their modes); the table itself
// stays as the columns say.
TEST(ProgramReader, KeepsTheSymmetryLabelsTheOutputPrints) {
  struct Case {
    const char* fixture;
    std::vector<std::string> symmetry;  // [row], row 0 the header; empty: none printed
  };
  const Case cases[] = {
      {"gamess_ammonia_ts_ir.out", {"", "A2\"", "E'", "E'", "A1'", "E'", "E'"}},
      {"turbomole_ammonia_ts_aoforce.out", {"", "a2\"", "e'", "e'", "a1'", "e'", "e'"}},
      {"turbomole_water.vibspectrum", {"", "a1", "a1", "b2"}},
      {"orca6_water_raman.out", {}},
      {"psi4_ammonia_ts_ir.out", {"", "A", "A", "A", "A", "A", "A"}},
      // The second job, listed by frequency: the imaginary mode first.
      {"molpro_ammonia_two_jobs.out", {"", "A2\"", "E'", "E'", "A1'", "E'", "E'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const FrequencyTable table = read_frequency_output(testing::fixture(c.fixture), kIr);
    EXPECT_EQ(table.origin.symmetry, c.symmetry);
  }
  // A label that is no label (too long, or not letters, digits and primes) is not kept.
  TempDir dir;
  std::string text = testing::read_file(testing::fixture("turbomole_water.vibspectrum"));
  text.replace(text.find("a1 "), 3, "a<1");
  text.replace(text.find("b2 "), 3, "b2b2b2b2b");
  const FrequencyTable odd = read_frequency_output(dir.write("odd.vibspectrum", text), kIr);
  EXPECT_EQ(odd.origin.symmetry, (std::vector<std::string>{"", "", "a1", ""}));
}

TEST(ProgramReader, NamesTheLineOfEveryCell) {
  // Synthesis messages name the file line of a cell; the other readers keep it per cell.
  const std::string path = testing::fixture("qchem_acetylene_raman.out");
  const std::string text = testing::read_file(path);
  const FrequencyTable table = read_frequency_output(path, kRaman);
  const int block3 = line_of(text, " Mode:                 7");
  EXPECT_EQ(cell_line(table.origin, kRaman, 1, 7), block3 + 1);  // Frequency:
  EXPECT_EQ(cell_line(table.origin, kRaman, 5, 7), block3 + 7);  // Raman Intens:
  EXPECT_EQ(cell_line(table.origin, kRaman, 6, 7), block3 + 8);  // Depolar:
  EXPECT_EQ(cell_line(table.origin, kRaman, 2, 8), 0);           // no such row
}

TEST(ProgramReader, RefusesFaultyOutputsNamingFileProgramAndLine) {
  TempDir dir;
  const std::string orca = testing::read_file(testing::fixture("orca6_water_raman.out"));
  const std::string qchem = testing::read_file(testing::fixture("qchem_acetylene_raman.out"));
  const std::string nwchem = testing::read_file(testing::fixture("nwchem_co2_ir.out"));
  const std::string psi4 = testing::read_file(testing::fixture("psi4_ammonia_ts_ir.out"));
  const std::string molden = testing::read_file(testing::fixture("water_ir_raman.molden"));
  const int orca_ir = line_of(orca, "IR SPECTRUM");
  const int orca_row7 = line_of(orca, "  7:   3598.20");
  // A value of ORCA's row left out: its columns shift, "4.65" read as the intensity would be
  // plausible.
  std::string orca_column_missing = orca;
  orca_column_missing.replace(orca_column_missing.find("   0.000920"), 11, "");
  std::string orca_row_deleted = orca;
  orca_row_deleted.erase(
      orca_row_deleted.find("  7:   3598.20"),
      orca_row_deleted.find("  8:   3699.60") - orca_row_deleted.find("  7:   3598.20"));
  std::string orca_mode_left_out = orca;  // the last rows of both tables left out
  orca_mode_left_out.erase(
      orca_mode_left_out.find("  8:   3699.60"),
      orca_mode_left_out.find("\n", orca_mode_left_out.find("  8:   3699.60")) + 1 -
          orca_mode_left_out.find("  8:   3699.60"));
  orca_mode_left_out.erase(
      orca_mode_left_out.find("   8:      3699.60"),
      orca_mode_left_out.find("\n", orca_mode_left_out.find("   8:      3699.60")) + 1 -
          orca_mode_left_out.find("   8:      3699.60"));
  const int qchem_block2 = line_of(qchem, " Mode:                 4");
  const int nwchem_projected = line_of(nwchem, "Projected Infra Red");
  std::string psi13 = psi4;
  psi13.replace(psi13.find("Psi4 1.7"), 8, "Psi4 1.3");
  // Before 1.6 Psi4 printed no "IR activ" lines.
  for (std::size_t at = psi13.find("IR activ"); at != std::string::npos;
       at = psi13.find("IR activ")) {
    const std::size_t start = psi13.rfind('\n', at) + 1;
    psi13.erase(start, psi13.find('\n', at) + 1 - start);
  }
  const std::string gamess = testing::read_file(testing::fixture("gamess_ammonia_ts_ir.out"));
  const std::string molpro = testing::read_file(testing::fixture("molpro_ammonia_two_jobs.out"));
  const std::string aoforce =
      testing::read_file(testing::fixture("turbomole_ammonia_ts_aoforce.out"));
  const std::string vibspectrum =
      testing::read_file(testing::fixture("turbomole_water.vibspectrum"));
  const int gamess_block2 = line_of(gamess, "FREQUENCY:", gamess.find("1671.35") - 200);
  const int gamess_block1 = line_of(gamess, "FREQUENCY:");
  std::string gamess_block_repeated = gamess;  // the second block numbered as the first
  gamess_block_repeated.replace(gamess_block_repeated.find("6           7           8"), 49,
                                "1           2           3           4           5");
  std::string gamess_short = gamess;  // the IR intensity line of the second block lacks a value
  gamess_short.replace(gamess_short.find("     1.42211"), 12, "");
  const int molpro_job1_low = line_of(molpro, "Normal Modes of low/zero");
  const int aoforce_block2 = line_of(aoforce, "frequency ", aoforce.find("i912.44") + 10);
  std::string molden_short = molden;
  molden_short.erase(molden_short.rfind("   47.4462"));

  struct Case {
    const char* name;
    std::string text;
    ImportKind kind;
    std::string message;  // after "path:"
  };
  const Case cases[] = {
      {"orca_no_freq.out", first_lines(orca, orca_ir - 3), kIr,
       std::to_string(orca_ir - 3) +
           ": ORCA 6.0.1 output without a frequency calculation (no IR SPECTRUM table in " +
           std::to_string(orca_ir - 3) + " lines)"},
      {"orca_cut.out", first_lines(orca, orca_ir + 2), kIr,
       std::to_string(orca_ir + 2) +
           ": ORCA 6.0.1 output ends inside its IR SPECTRUM table at line " +
           std::to_string(orca_ir + 2)},
      {"orca_column_missing.out", orca_column_missing, kIr,
       std::to_string(orca_row7) + ": ORCA 6.0.1 output: IR SPECTRUM row '7:   3598.20    4.65  "
                                   "0.000077  ( 0.000000  0.000000  0.008800)' has 6 values where "
                                   "its header names 7. Is the file damaged?"},
      {"orca_row_deleted.out", orca_row_deleted, kIr,
       std::to_string(orca_row7) +
           ": ORCA 6.0.1 output: mode 8 follows mode 6; modes are missing. Is the file damaged?"},
      {"orca_mode_left_out.out", orca_mode_left_out, kIr,
       std::to_string(line_of(orca, "     8:    3699.60")) +
           ": ORCA 6.0.1 output: mode 8 (3699.60 cm-1) of VIBRATIONAL FREQUENCIES has no row in "
           "the IR SPECTRUM table"},
      {"orca_ir_only.out", first_lines(orca, line_of(orca, "RAMAN SPECTRUM") - 2), kRaman,
       std::to_string(orca_ir) +
           ": ORCA 6.0.1 output without Raman activities in its frequency calculation; is it an "
           "IR-only run? Read it as IR"},
      {"qchem_cut.out", first_lines(qchem, qchem_block2 + 3), kIr,
       std::to_string(qchem_block2 + 3) + ": Q-Chem 5.4 output ends inside a vibrational block " +
           "at line " + std::to_string(qchem_block2 + 3)},
      {"nwchem_cut.out", first_lines(nwchem, nwchem_projected + 9), kIr,
       std::to_string(nwchem_projected + 9) +
           ": NWChem 7.0.2 output ends inside its Projected Infra Red Intensities table at line " +
           std::to_string(nwchem_projected + 9)},
      {"psi13.out", psi13, kIr,
       std::to_string(line_of(psi13, "  Vibration  ")) +
           ": Psi4 1.3 prints no IR intensities (Psi4 prints them from version 1.6 on)"},
      // Psi4 1.0 prints its frequencies in a table of their own, without intensities.
      {"psi10.out",
       "    Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
       "                              Psi4 1.0.0 Driver\n\n"
       "\t  Irrep      Harmonic Frequency   \n"
       "\t                  (cm-1)          \n"
       "\t-----------------------------------------------\n"
       "\t     A1         1775.6480  \n"
       "\t-----------------------------------------------\n",
       kIr, "8: Psi4 1.0.0 prints no IR intensities (Psi4 prints them from version 1.6 on)"},
      {"psi4_raman.out", psi4, kRaman,
       std::to_string(line_of(psi4, "  Vibration  ")) +
           ": Psi4 1.7 output without Raman activities in its frequency calculation; is it an "
           "IR-only run? Read it as IR"},
      {"gamess_cut.out", first_lines(gamess, gamess_block1), kIr,
       std::to_string(gamess_block1) +
           ": GAMESS-US 30 SEP 2018 (R3) output ends inside its normal coordinate analysis at "
           "line " +
           std::to_string(gamess_block1)},
      {"gamess_block_repeated.out", gamess_block_repeated, kIr,
       std::to_string(gamess_block2 - 1) +
           ": GAMESS-US 30 SEP 2018 (R3) output: mode 1 follows mode 5; a mode is repeated. Is "
           "the file damaged?"},
      {"gamess_short.out", gamess_short, kIr,
       std::to_string(gamess_block2 + 3) +
           ": GAMESS-US 30 SEP 2018 (R3) output: its IR INTENSITY: line has 4 values for the 5 "
           "modes of its block"},
      {"gamess_raman.out", gamess, kRaman,
       std::to_string(line_of(gamess, "NORMAL COORDINATE ANALYSIS")) +
           ": GAMESS-US 30 SEP 2018 (R3) output without Raman activities in its frequency "
           "calculation; is it an IR-only run? Read it as IR"},
      {"gamess_no_freq.out", first_lines(gamess, 8), kIr,
       "8: GAMESS-US 30 SEP 2018 (R3) output without a frequency calculation (no NORMAL "
       "COORDINATE ANALYSIS in 8 lines)"},
      {"molpro_cut.out", first_lines(molpro, molpro_job1_low + 3), kIr,
       std::to_string(molpro_job1_low + 3) +
           ": Molpro 2012.1 output ends inside its Normal Modes at line " +
           std::to_string(molpro_job1_low + 3)},
      {"aoforce_cut.out", first_lines(aoforce, aoforce_block2 + 8), kIr,
       std::to_string(aoforce_block2 + 8) +
           ": Turbomole 5.9.0 output ends inside its NORMAL MODES and VIBRATIONAL FREQUENCIES "
           "at line " +
           std::to_string(aoforce_block2 + 8)},
      {"vibspectrum_cut", first_lines(vibspectrum, 11), kIr,
       "11: Turbomole output ends inside its $vibrational spectrum at line 11"},
      {"control", "$title\n$vibrational spectrum  file=vibspectrum\n$end\n", kIr,
       "2: Turbomole control file: its $vibrational spectrum is in the file vibspectrum; read "
       "that file"},
      {"short.molden", molden_short, kIr,
       std::to_string(line_of(molden_short, "   3.0817")) +
           ": Molden file: its [INT] section has 2 lines for the 3 modes of [FREQ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, c.text);
    EXPECT_EQ(error_of(path, c.kind), path + ":" + c.message);
  }
}

TEST(ProgramReader, AFileOfNoProgramNamesTheProgramsRead) {
  TempDir dir;
  const std::string path = dir.write("notes.txt", "a shopping list\nmilk\n");
  EXPECT_EQ(error_of(path, kIr),
            path +
                ": no vibrational frequencies found (no program recognised from its banner or "
                "tables, and no line starts with \"IR Inten    --\" as in a Gaussian output); "
                "vibspec reads Gaussian, ORCA, Q-Chem, NWChem, Psi4, GAMESS, Molpro and Turbomole "
                "outputs and Molden files");
  // A Gaussian output without frequencies keeps its message.
  const std::string gaussian =
      dir.write("opt.out", " Entering Gaussian System, Link 0=g16\n Optimization completed.\n");
  EXPECT_EQ(error_of(gaussian, kIr),
            gaussian +
                ": no vibrational frequencies found (no line starts with \"IR Inten    --\"); is "
                "this a Gaussian frequency output?");
}

// The note of a listing that the end of the file cut at `line`.
std::string cut_note(int line, int modes, int listing_line) {
  return "the file ends at line " + std::to_string(line) + ", inside or right after the " +
         std::to_string(modes) + " modes read of the frequency calculation from line " +
         std::to_string(listing_line) +
         ": more modes may follow in the whole output. Is the output truncated, or its job still "
         "running?";
}

// A copy of an output whose job still runs ends anywhere: the whole modes read so far are the
// table, and a note says that more may follow.
TEST(ProgramReader, ReadsTheModesBeforeTheEndOfACutOutput) {
  TempDir dir;
  const std::string orca = testing::read_file(testing::fixture("orca6_water_raman.out"));
  const std::string jobs = testing::read_file(testing::fixture("orca5_water_two_jobs.out"));
  const std::string gamess = testing::read_file(testing::fixture("gamess_ammonia_ts_ir.out"));
  const int orca_ir = line_of(orca, "IR SPECTRUM");
  const int orca_row7 = line_of(orca, "  7:   3598.20");
  const int orca_tables_end = line_of(orca, "   8:      3699.60") + 1;
  const int jobs_row7 = line_of(jobs, "  7:   3803.96");
  const int jobs_ir2 = line_of(jobs, "IR SPECTRUM", jobs.find("JOB NUMBER  2"));
  const int gamess_block3 = line_of(gamess, "FREQUENCY:", gamess.find("3752.88") - 200);
  const int gamess_listing = line_of(gamess, "NORMAL COORDINATE ANALYSIS");
  struct Case {
    const char* name;
    std::string text;
    ImportKind kind;
    std::vector<std::string> frequencies;
    std::string note;
  };
  const Case cases[] = {
      {"orca_row7.out",
       first_lines(orca, orca_row7),
       kIr,
       {"1545.33", "3598.20"},
       cut_note(orca_row7, 2, orca_ir)},
      // ORCA always prints the count of vibrations after its tables.
      {"orca_tables.out",
       first_lines(orca, orca_tables_end),
       kRaman,
       {"1545.33", "3598.20", "3699.60"},
       cut_note(orca_tables_end, 3, orca_ir)},
      // The second job cut: the first job read whole, not the part of the second.
      {"orca_job2.out",
       first_lines(jobs, jobs_row7),
       kIr,
       {"1602.11", "3655.42", "3756.90"},
       "the frequency calculation from line " + std::to_string(jobs_ir2) +
           " is cut off by the end of the file: read the one before it, from line " +
           std::to_string(line_of(jobs, "IR SPECTRUM"))},
      // The third block cut after its frequencies: the modes of the whole blocks, but the
      // translations and rotations.
      {"gamess_block3.out",
       first_lines(gamess, gamess_block3),
       kIr,
       {"-912.44", "1671.35", "1671.41", "3566.02"},
       cut_note(gamess_block3, 4, gamess_listing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrequencyTable table = read_frequency_output(dir.write(c.name, c.text), c.kind);
    std::vector<std::string> frequencies;
    for (int row = 1; row <= table.n_freq; ++row) {
      frequencies.emplace_back(table.grid.cell(1, row));
    }
    EXPECT_EQ(frequencies, c.frequencies);
    const std::vector<std::string>& notes = table.origin.info.notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end())
        << ::testing::PrintToString(notes);
  }
}

TEST(ProgramReader, MolproCutInItsSecondCalculationReadsTheFirst) {
  TempDir dir;
  const std::string text = testing::read_file(testing::fixture("molpro_ammonia_two_jobs.out"));
  const int second = line_of(text, "Normal Modes of imaginary");
  const std::string cut = first_lines(text, second + 4);
  const FrequencyTable table = read_frequency_output(dir.write("cut.out", cut), kIr);
  ASSERT_EQ(table.n_freq, 6);
  EXPECT_EQ(table.grid.cell(1, 1), "1063.71");
  EXPECT_EQ(table.grid.cell(4, 1), "140.18");
  const std::size_t first = text.find(" Normal Modes\n");
  EXPECT_EQ(table.origin.info.notes.back(),
            "the frequency calculation from line " +
                std::to_string(line_of(text, " Normal Modes\n", first + 1)) +
                " is cut off by the end of the file: read the one before it, from line " +
                std::to_string(line_of(text, " Normal Modes\n")));
}

TEST(ProgramReader, MolproLowVibrationsJoinTheTableByFrequency) {
  // Molpro 2006 lists the lowest vibrations with the translations and rotations; the zeros are
  // left out, the others take their place by frequency, after the imaginary mode.
  TempDir dir;
  std::string text = testing::read_file(testing::fixture("molpro_ammonia_two_jobs.out"));
  const std::size_t low = text.rfind("Normal Modes of low/zero");
  const std::size_t zeros = text.find("0.00", text.find("Wavenumbers", low));
  text.replace(zeros - 1, 5, "35.17");
  const std::size_t intensity = text.find("0.00", text.find("Intensities [km/mol]", low));
  text.replace(intensity, 4, "1.25");
  const FrequencyTable table = read_frequency_output(dir.write("low.out", text), kIr);
  ASSERT_EQ(table.n_freq, 7);
  EXPECT_EQ(table.grid.cell(1, 1), "-912.44");
  EXPECT_EQ(table.grid.cell(1, 2), "35.17");
  EXPECT_EQ(table.grid.cell(4, 2), "1.25");
  EXPECT_EQ(table.grid.cell(1, 3), "1671.35");
  EXPECT_EQ(cell_line(table.origin, kIr, 1, 2), line_of(text, "35.17"));
}

// A GAMESS-US normal coordinate analysis of five atoms (15 modes, blocks of five) whose
// frequencies are printed as given ("825.18 I" imaginary), with `modes_line` above the blocks
// (none when empty) and `warning` (GAMESS's box of stars) where the real outputs print it. Mode
// k has the IR intensity k/100 Debye^2/amu*A^2.
std::string gamess_listing(const std::vector<std::string>& frequencies,
                           const std::string& modes_line, const std::string& warning = "") {
  std::ostringstream out;
  out << "          ******************************************************\n"
         "          *         GAMESS VERSION = 11 AUG 2008 (R1)          *\n"
         "          ******************************************************\n\n"
         "          --------------------------------------------------------\n"
         "          NORMAL COORDINATE ANALYSIS IN THE HARMONIC APPROXIMATION\n"
         "          --------------------------------------------------------\n\n"
      << warning
      << "          ATOMIC WEIGHTS (AMU)\n\n"
         "    1     C                12.00000\n"
         "    2     H                 1.00782\n"
         "    3     H                 1.00782\n"
         "    4     H                 1.00782\n"
         "    5     F                18.99840\n\n";
  if (!modes_line.empty()) out << modes_line << "\n\n";
  out << "     FREQUENCIES IN CM**-1, IR INTENSITIES IN DEBYE**2/AMU-ANGSTROM**2,\n"
         "     REDUCED MASSES IN AMU.\n\n"
      << warning;
  const std::size_t n = frequencies.size();
  for (std::size_t first = 0; first < n; first += 5) {
    const std::size_t count = std::min<std::size_t>(5, n - first);
    char field[64];
    out << "                 ";
    for (std::size_t k = 0; k < count; ++k) {
      std::snprintf(field, sizeof field, "%12zu", first + k + 1);
      out << field;
    }
    out << "\n       FREQUENCY:  ";
    for (std::size_t k = 0; k < count; ++k) {
      std::snprintf(field, sizeof field, "%12s", frequencies[first + k].c_str());
      out << field;
    }
    out << "\n    REDUCED MASS:  ";
    for (std::size_t k = 0; k < count; ++k) out << "     1.10000";
    out << "\n    IR INTENSITY:  ";
    for (std::size_t k = 0; k < count; ++k) {
      std::snprintf(field, sizeof field, "%12.5f", static_cast<double>(first + k + 1) / 100);
      out << field;
    }
    out << "\n\n  1   C            X";
    for (std::size_t k = 0; k < count; ++k) out << " -0.01000000";
    out << "\n                   Y";
    for (std::size_t k = 0; k < count; ++k) out << "  0.02000000";
    out << "\n\n";
  }
  out << " ......END OF NORMAL COORDINATE ANALYSIS......\n";
  return out.str();
}

std::vector<std::string> frequency_column(const FrequencyTable& table) {
  std::vector<std::string> frequencies;
  for (int row = 1; row <= table.n_freq; ++row) frequencies.emplace_back(table.grid.cell(1, row));
  return frequencies;
}

// GAMESS's versions print the line that names the translations and rotations in fields of 5
// and of 2 digits, glued to the words ("TO14", "MODES10") when a number fills its field. Read
// wrongly, the translations and rotations stay in the table and vibrations are dropped.
TEST(ProgramReader, GamessRotationLineInEverySpelling) {
  // A structure with eight imaginary modes: the translations and rotations are modes 9 to 14.
  const std::vector<std::string> eight = {
      "812.11 I", "640.25 I", "533.08 I", "421.77 I", "300.12 I", "250.55 I", "180.31 I", "95.40 I",
      "10.21",    "14.33",    "22.86",    "31.90",    "40.12",    "44.05",    "1510.77"};
  const std::vector<std::string> eight_kept = {"-812.11", "-640.25", "-533.08",
                                               "-421.77", "-300.12", "-250.55",
                                               "-180.31", "-95.40",  "1510.77"};
  std::vector<std::string> nine = eight;  // nine imaginary modes, modes 10 to 15 the others
  nine[8] = "12.50 I";
  nine[14] = "3.75";
  std::vector<std::string> nine_kept = eight_kept;
  nine_kept.back() = "-12.50";
  const std::vector<std::string> minimum = {"3.10",    "2.20",    "0.52",    "8.05",    "12.40",
                                            "15.01",   "1020.55", "1180.21", "1190.02", "1465.80",
                                            "1466.10", "1480.33", "3040.77", "3120.05", "3121.66"};
  const std::vector<std::string> minimum_kept(minimum.begin() + 6, minimum.end());
  struct Case {
    const char* modes_line;
    const std::vector<std::string>* frequencies;
    const std::vector<std::string>* kept;
  };
  const Case cases[] = {
      {" MODES    9 TO   14 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.", &eight, &eight_kept},
      {" MODES 9 TO14 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.", &eight, &eight_kept},
      {" MODE(S) 9 TO14 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.", &eight, &eight_kept},
      {" MODES 9 TO14 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.    ", &eight, &eight_kept},
      {" MODES10 TO15 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.", &nine, &nine_kept},
      {" MODES 1 TO 6 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.", &minimum, &minimum_kept},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modes_line);
    const std::string path = dir.write("modes.out", gamess_listing(*c.frequencies, c.modes_line));
    const FrequencyTable table = read_frequency_output(path, kIr);
    EXPECT_EQ(frequency_column(table), *c.kept);
    // No note on the mode count: 15 modes of 5 atoms, 9 kept.
    for (const std::string& note : table.origin.info.notes) {
      EXPECT_EQ(note.find("the table holds"), std::string::npos) << note;
    }
  }
  EXPECT_EQ(
      read_frequency_output(dir.write("eight.out", gamess_listing(eight, cases[1].modes_line)), kIr)
          .grid.cell(4, 9),
      "6.3384");  // mode 15: 0.15 x 42.2561
}

TEST(ProgramReader, GamessRefusesARotationLineOfNoModeNumbers) {
  const std::vector<std::string> frequencies(15, "100.00");
  struct Case {
    const char* modes_line;
    const char* message;
  };
  const Case cases[] = {
      {" MODES 1e300 TO 7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.",
       "'MODES 1e300 TO 7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.' names no mode numbers "
       "GAMESS could print"},
      {" MODES 99999999999 TO 7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.",
       "'MODES 99999999999 TO 7 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.' names no mode numbers "
       "GAMESS could print"},
      {" MODES -1 TO 5 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.",
       "'MODES -1 TO 5 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.' names no mode numbers GAMESS "
       "could print"},
      {" MODES 7 TO 2 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.",
       "'MODES 7 TO 2 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.' names 0 modes as translations "
       "and rotations, where a molecule has 6 (5 if linear)"},
      {" MODES 1 TO 9 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.",
       "'MODES 1 TO 9 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.' names 9 modes as translations "
       "and rotations, where a molecule has 6 (5 if linear)"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modes_line);
    const std::string text = gamess_listing(frequencies, c.modes_line);
    const std::string path = dir.write("modes.out", text);
    EXPECT_EQ(error_of(path, kIr), path + ":" + std::to_string(line_of(text, c.modes_line)) +
                                       ": GAMESS-US 11 AUG 2008 (R1) output: " + c.message);
  }
}

// Without the MODES line the translations and rotations are the modes of smallest |frequency|,
// wherever GAMESS lists them, and the note names them.
TEST(ProgramReader, GamessWithoutRotationLineLeavesOutTheSmallestFrequencies) {
  TempDir dir;
  const std::vector<std::string> frequencies = {
      "95.40 I", "3.10",    "1510.77", "0.52",    "12.40",   "1620.11", "8.05",   "2.20",
      "3050.00", "1180.21", "15.01",   "1465.80", "1466.10", "1480.33", "3121.66"};
  const FrequencyTable table =
      read_frequency_output(dir.write("no_line.out", gamess_listing(frequencies, "")), kIr);
  EXPECT_EQ(frequency_column(table),
            (std::vector<std::string>{"-95.40", "1510.77", "1620.11", "3050.00", "1180.21",
                                      "1465.80", "1466.10", "1480.33", "3121.66"}));
  EXPECT_EQ(table.origin.info.notes.front(),
            "no line says which modes are translations and rotations: left out the 6 of "
            "smallest |frequency|: modes 2 (3.10 cm-1), 4 (0.52 cm-1), 5 (12.40 cm-1), 7 (8.05 "
            "cm-1), 8 (2.20 cm-1), 11 (15.01 cm-1)");

  // A linear molecule: five near zero and the bend far above them.
  std::string co2 = testing::read_file(testing::fixture("pcgamess_co2_raman.out"));
  const std::size_t at = co2.find(" MODES 1 TO 5");
  co2.erase(at, co2.find('\n', at) + 1 - at);
  const FrequencyTable linear = read_frequency_output(dir.write("co2.out", co2), kRaman);
  EXPECT_EQ(frequency_column(linear),
            (std::vector<std::string>{"667.48", "667.48", "1388.17", "2349.83"}));
  EXPECT_EQ(linear.origin.info.notes.front(),
            "no line says which modes are translations and rotations: left out the 5 of "
            "smallest |frequency|, the next being 10 times larger (a linear molecule): modes 1 "
            "(3.21 cm-1), 2 (2.05 cm-1), 3 (0.02 cm-1), 4 (0.01 cm-1), 5 (0.01 cm-1)");
}

TEST(ProgramReader, GamessPassesOnItsNotAStationaryPointWarning) {
  const std::string warning =
      "     *******************************************************\n"
      "     * THIS IS NOT A STATIONARY POINT ON THE MOLECULAR PES *\n"
      "     *     THE VIBRATIONAL ANALYSIS IS NOT VALID !!!       *\n"
      "     *******************************************************\n\n";
  std::vector<std::string> frequencies = {"3.10",    "2.20",    "0.52",    "8.05",    "12.40",
                                          "15.01",   "1020.55", "1180.21", "1190.02", "1465.80",
                                          "1466.10", "1480.33", "3040.77", "3120.05", "3121.66"};
  TempDir dir;
  const std::string text = gamess_listing(
      frequencies, " MODES    1 TO    6 ARE TAKEN AS ROTATIONS AND TRANSLATIONS.", warning);
  const FrequencyTable table = read_frequency_output(dir.write("slope.out", text), kIr);
  EXPECT_EQ(table.n_freq, 9);
  EXPECT_EQ(table.origin.info.notes,
            (std::vector<std::string>{
                "left out the translations and rotations (modes 1 to 6 of GAMESS's list)",
                "GAMESS warns \"THIS IS NOT A STATIONARY POINT ON THE MOLECULAR PES\" and \"THE "
                "VIBRATIONAL ANALYSIS IS NOT VALID\" (line " +
                    std::to_string(line_of(text, "* THIS IS NOT")) +
                    "): the structure is no minimum or transition state; was it optimised?",
                "IR intensities converted from Debye^2/(amu A^2) to km/mol (x 42.2561)"}));

  // Atoms listed that do not fit the modes: 15 modes, 6 atoms.
  std::string six = text;
  six.replace(six.find("    5     F"), 0, "    6     H                 1.00782\n");
  const FrequencyTable odd = read_frequency_output(dir.write("six.out", six), kIr);
  EXPECT_EQ(odd.origin.info.notes.back(),
            "the table holds 9 modes, where the 6 atoms the output lists have 12 vibrations "
            "(3N-6; 13 if linear)");
}

// An ORCA output of the layout of ORCA 2.8 to 4.2: the frequency list (mode: frequency), an IR
// table of the modes from `ir_first` on, the first vibration as ORCA names it (none when < 0).
std::string orca_listing(const std::vector<std::string>& frequencies, std::size_t ir_first,
                         int first_vibration) {
  std::ostringstream out;
  out << "                                 * O   R   C   A *\n\n"
         "                         Program Version 2.8.0  -  RELEASE   -\n\n"
         "-----------------------\nVIBRATIONAL FREQUENCIES\n-----------------------\n\n";
  char line[128];
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    std::snprintf(line, sizeof line, "  %4zu:   %10s cm**-1\n", k, frequencies[k].c_str());
    out << line;
  }
  out << "\n-----------\nIR SPECTRUM\n-----------\n\n"
         " Mode    freq (cm**-1)   T**2         TX         TY         TZ\n"
         "-------------------------------------------------------------------\n";
  for (std::size_t k = ir_first; k < frequencies.size(); ++k) {
    std::snprintf(line, sizeof line, "  %4zu:   %10s   %9.6f  (0.100000   0.000000   0.000000)\n",
                  k, frequencies[k].c_str(), static_cast<double>(k) / 2);
    out << line;
  }
  out << "\n";
  if (first_vibration >= 0) {
    out << "The first frequency considered to be a vibration is " << first_vibration << "\n";
  }
  out << "\n--------------------------\nTHERMOCHEMISTRY AT 298.15K\n"
         "--------------------------\n";
  return out.str();
}

// A Hessian gone wrong: ORCA names a first vibration past the six translations and rotations,
// or lists vibrations at 0.00 cm-1.
TEST(ProgramReader, OrcaNamesABrokenHessian) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> frequencies;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"first_vibration_9.out",
       orca_listing({"-50.20", "-20.10", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                     "1500.00", "1600.00", "3300.00"},
                    9, 9),
       {"-50.20", "-20.10", "1500.00", "1600.00", "3300.00"},
       {"ORCA lists the imaginary modes 0 (-50.20 cm-1), 1 (-20.10 cm-1) under VIBRATIONAL "
        "FREQUENCIES but prints no IR intensity for them: set to 0 in the table, so that they "
        "add nothing to the spectrum",
        "ORCA takes mode 9 as the first vibration, past the six translations and rotations "
        "(modes 0 to 5): is its Hessian broken? Left out, as ORCA leaves them out: modes 6 to 8",
        "the table holds 5 modes, where the 4 atoms the output lists have 6 vibrations (3N-6; 7 "
        "if linear)"}},
      {"zero_vibrations.out",
       orca_listing({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "1500.00",
                     "1600.00", "3300.00", "3400.00"},
                    6, 6),
       {"0.00", "0.00", "1500.00", "1600.00", "3300.00", "3400.00"},
       {"2 vibrations at 0.00 cm-1 (modes 6 and 7): is the Hessian broken?"}},
      // Without ORCA's word the first vibration follows the zeros: five for a linear molecule.
      {"linear.out",
       orca_listing(
           {"0.00", "0.00", "0.00", "0.00", "0.00", "667.30", "667.30", "1333.10", "2349.90"}, 5,
           -1),
       {"667.30", "667.30", "1333.10", "2349.90"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrequencyTable table = read_frequency_output(dir.write(c.name, c.text), kIr);
    EXPECT_EQ(frequency_column(table), c.frequencies);
    EXPECT_EQ(table.origin.info.notes, c.notes);
  }
}

TEST(ProgramReader, GamessImaginaryMarkWithoutBlankReadsTheSame) {
  // Where the frequency fills its field the I follows it without a blank: "1825.18I".
  TempDir dir;
  std::string text = testing::read_file(testing::fixture("gamess_ammonia_ts_ir.out"));
  text.replace(text.find("912.44 I"), 8, " 912.44I");
  const FrequencyTable table = read_frequency_output(dir.write("joined.out", text), kIr);
  const FrequencyTable expected =
      read_frequency_output(testing::fixture("gamess_ammonia_ts_ir.out"), kIr);
  ASSERT_EQ(table.n_freq, expected.n_freq);
  EXPECT_EQ(table.grid.cell(1, 1), "-912.44");
  EXPECT_EQ(table.grid.cell(4, 1), expected.grid.cell(4, 1));
}

// cat orca.out gaussian.log > both.out: the ORCA output is read and the Gaussian one named, also
// when it starts past the part of the file the detector reads for the first banner.
TEST(ProgramReader, NamesAnotherProgramsOutputAppendedToTheFirst) {
  TempDir dir;
  const std::string orca = testing::read_file(testing::fixture("orca6_water_raman.out"));
  const std::string gaussian = testing::read_file(testing::fixture("acetylene_ir.out"));
  std::string filler;  // an ORCA output of more than kDetectBytes
  while (filler.size() <= kDetectBytes + 1000) filler += " SCF ITERATIONS  -76.3187  0.0001\n";
  struct Case {
    const char* name;
    std::string first;
  };
  const Case cases[] = {{"short.out", orca}, {"long.out", orca + filler}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string both = c.first + gaussian;
    const FrequencyTable table = read_frequency_output(dir.write(c.name, both), kIr);
    EXPECT_EQ(table.n_freq, 3);
    EXPECT_EQ(table.origin.info.notes.back(),
              "the file also holds a Gaussian output: its banner \"Entering Gaussian System\" at "
              "line " +
                  std::to_string(line_of(both, "Entering Gaussian System")) +
                  " follows the ORCA output read, and is not read; split the file to read it");
  }
  // A banner past the first MiB is not seen: the message says how to name the program.
  const std::string late = dir.write("late.out", filler + orca);
  EXPECT_NE(error_of(late, kIr).find("Only the first MiB of a file is searched for a program's "
                                     "banner: if it comes later, name the program with --program"),
            std::string::npos);
  EXPECT_EQ(read_program_output(late, kIr, Program::kOrca).n_freq, 3);
}

TEST(ProgramReader, ForcedProgramOverridesTheDetector) {
  const std::string qchem = testing::fixture("qchem_water_vpt2.out");
  EXPECT_EQ(read_program_output(qchem, kIr, Program::kQchem).n_freq, 3);
  try {
    read_program_output(qchem, kIr, Program::kOrca);
    ADD_FAILURE() << "read as ORCA";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("ORCA output without a frequency calculation"),
              std::string::npos)
        << e.what();
  }
  // Forced to Gaussian, an ORCA output is refused as a Gaussian reading would.
  EXPECT_THROW(read_program_output(testing::fixture("orca5_co2_ir.out"), kIr, Program::kGaussian),
               NoModesError);
}

TEST(ProgramReader, ReportsProgressAndStopsAtCancel) {
  const std::string path = testing::fixture("qchem_acetylene_raman.out");
  testing::ScriptedProgress progress;
  read_frequency_output(path, kRaman, 256, &progress);
  ASSERT_GT(progress.fractions.size(), 2u);
  EXPECT_EQ(progress.fractions.back(), 1.0);
  testing::ScriptedProgress cancel(2);
  EXPECT_THROW(read_frequency_output(path, kRaman, 256, &cancel), CancelledError);
}

// The real outputs of other programs, beside their tables as an independent parser reads them:
// programs/PROGRAM/VERSION/FILE and programs/expected/PROGRAM__VERSION__FILE.tsv, columns mode,
// frequency, IR intensity and Raman activity.
struct ExpectedMode {
  double frequency = 0;
  std::string intensity;
  std::string activity;
};

std::vector<ExpectedMode> expected_modes(const std::string& path) {
  std::vector<ExpectedMode> modes;
  std::istringstream in(testing::read_file(path));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t');; tab = line.find('\t', start)) {
      cells.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    cells.resize(4);
    modes.push_back({std::stod(cells[1]), cells[2], cells[3]});
  }
  return modes;
}

// Equal within half a unit of the last digit our cell prints.
void expect_near_printed(std::string_view cell, double expected) {
  const std::size_t point = cell.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(cell.size() - point - 1);
  EXPECT_NEAR(std::stod(std::string(cell)), expected, 0.5 * std::pow(10.0, -decimals) + 1e-12)
      << cell;
}

// The programs whose readers exist; the others' expected tables are passed over.
bool has_reader(const std::string& program) {
  return program == "ORCA" || program == "QChem" || program == "NWChem" || program == "Psi4" ||
         program == "GAMESS" || program == "Molpro" || program == "Turbomole";
}

TEST(ProgramReader, ReadsEveryRealOutputAsTheIndependentParser) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  const std::string folder = testing::real_outputs() + "/programs";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no folder " << folder;
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/expected")) {
    std::string name = entry.path().filename().string();
    if (!name.ends_with(".tsv")) continue;
    const std::string program = name.substr(0, name.find("__"));
    if (!has_reader(program)) continue;
    std::string relative = name.substr(0, name.size() - 4);
    for (std::size_t at = relative.find("__"); at != std::string::npos; at = relative.find("__"))
      relative.replace(at, 2, "/");
    const std::string source = folder + "/" + relative;
    SCOPED_TRACE(source);
    std::vector<ExpectedMode> modes = expected_modes(entry.path().string());
    // The independent parser keeps NWChem's translations and rotations, which we leave out.
    if (program == "NWChem") {
      std::erase_if(modes, [](const ExpectedMode& m) { return m.frequency == 0; });
    }
    const bool raman = !modes.empty() && !modes[0].activity.empty();
    for (ImportKind kind : raman ? std::vector{kIr, kRaman} : std::vector{kIr}) {
      const FrequencyTable table = read_frequency_output(source, kind);
      ASSERT_EQ(table.n_freq, static_cast<int>(modes.size()));
      for (int row = 1; row <= table.n_freq; ++row) {
        const ExpectedMode& m = modes[static_cast<std::size_t>(row - 1)];
        expect_near_printed(table.grid.cell(1, row), m.frequency);
        if (program == "GAMESS") {
          // The independent parser converts GAMESS's Debye^2/amu*A^2 with 42.255, we with
          // 42.2561: equal within that and within the printed 5 decimals (x 42.26).
          const double printed = std::stod(m.intensity) / 42.255;
          EXPECT_NEAR(std::stod(std::string(table.grid.cell(4, row))), printed * 42.2561,
                      0.5e-5 * 42.2561 + 0.5e-4)
              << table.grid.cell(4, row);
        } else {
          expect_near_printed(table.grid.cell(4, row), std::stod(m.intensity));
        }
        if (kind == kRaman) expect_near_printed(table.grid.cell(5, row), std::stod(m.activity));
      }
    }
    ++compared;
  }
  EXPECT_GE(compared, 25);
}

// Every real GAMESS and ORCA output gives 3N-6 modes (3N-5 linear), N the atoms its header
// counts, or a note that says why not.
TEST(ProgramReader, RealGamessAndOrcaOutputsHaveTheirMoleculesModes) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  const std::string folder = testing::real_outputs() + "/programs";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no folder " << folder;
  // "TOTAL NUMBER OF ATOMS                        =   20", "Number of atoms   ...   20"
  const std::pair<std::string, std::string> counts[] = {{"GAMESS", "TOTAL NUMBER OF ATOMS"},
                                                        {"ORCA", "Number of atoms"}};
  int read = 0;
  for (const auto& [program, key] : counts) {
    if (!std::filesystem::is_directory(folder + "/" + program)) continue;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(folder + "/" + program)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".out") continue;
      const std::string path = entry.path().string();
      SCOPED_TRACE(path);
      const std::string text = testing::read_file(path);
      const std::size_t at = text.find(key);
      ASSERT_NE(at, std::string::npos);
      std::istringstream line(text.substr(text.find_first_of("0123456789", at), 12));
      int atoms = 0;
      line >> atoms;
      const FrequencyTable table = read_frequency_output(path, kIr);
      const std::vector<std::string>& notes = table.origin.info.notes;
      const bool noted = std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
        return note.starts_with("the table holds");
      });
      EXPECT_TRUE(table.n_freq == 3 * atoms - 6 || table.n_freq == 3 * atoms - 5 || noted)
          << table.n_freq << " modes of " << atoms << " atoms";
      ++read;
    }
  }
  EXPECT_GE(read, 10);
}

TEST(ProgramReader, TheSameMoleculeGivesTheSameModesInEveryProgram) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  // Divinylbenzene at the same level: 54 modes and a strongest IR band of 98.06 to 98.90 km/mol.
  const std::string data = testing::real_outputs();
  const char* outputs[] = {"dvb_ir.g09.out",
                           "dvb_ir.g16.out",
                           "programs/GAMESS/GAMESS-US2018/dvb_ir.out",
                           "programs/Molpro/Molpro2018/dvb_ir.out",
                           "programs/NWChem/NWChem7.0/dvb_ir.out",
                           "programs/QChem/QChem5.1/dvb_ir.out",
                           "programs/Turbomole/Turbomole5.9/dvb_ir/aoforce.out"};
  int compared = 0;
  for (const char* output : outputs) {
    SCOPED_TRACE(output);
    const std::string path = data + "/" + output;
    if (!std::filesystem::exists(path)) continue;
    ++compared;
    const FrequencyTable table = read_frequency_output(path, kIr);
    EXPECT_EQ(table.n_freq, 54);
    double strongest = 0;
    for (int row = 1; row <= table.n_freq; ++row) {
      strongest = std::max(strongest, std::stod(std::string(table.grid.cell(4, row))));
    }
    EXPECT_GE(strongest, 98.06);
    EXPECT_LE(strongest, 98.90);
  }
  EXPECT_EQ(compared, 7);
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// What a read gave: the table's cells, or the error; and every note, the Gaussian reader's and
// the other readers'.
struct Reading {
  std::string table;  // the cells, TAB and LF joined; empty after an error
  std::vector<std::string> notes;
  bool refused = false;
};

Reading reading_of(const std::string& path, ImportKind kind) {
  Reading r;
  try {
    const FrequencyTable table = read_frequency_output(path, kind);
    for (int row = 0; row <= table.n_freq; ++row) {
      for (int col = 0; col < TextGrid::kColumns; ++col) {
        r.table += table.grid.cell(col, row);
        r.table += col + 1 < TextGrid::kColumns ? '\t' : '\n';
      }
    }
    r.notes = table.notes;
    r.notes.insert(r.notes.end(), table.origin.info.notes.begin(), table.origin.info.notes.end());
  } catch (const IoError&) {
    r.refused = true;
  }
  return r;
}

// A prefix of an output, as a copy of a running job's output is cut, reads as the whole table,
// is refused, or says in a note that the whole output had none: never a different table without
// a word. A prefix that ends before the line `later_job` (0: none), where a later frequency
// calculation begins, is whole when it reads as the earlier one. Returns the cuts that broke that
// rule, e.g. "line 45", "line 46, byte 20".
std::vector<std::string> silent_cuts(const std::string& path, ImportKind kind, int later_job = 0,
                                     int first_line = 1, int last_line = 1 << 30) {
  const std::string text = testing::read_file(path);
  TempDir dir;
  const std::string name = std::filesystem::path(path).filename().string();
  const Reading whole = reading_of(path, kind);
  const Reading earlier =
      later_job > 0
          ? reading_of(dir.write("earlier_" + name, first_lines(text, later_job - 1)), kind)
          : whole;
  std::vector<std::string> silent;
  auto check = [&](std::size_t bytes, int line, const std::string& where) {
    const Reading cut = reading_of(dir.write(name, text.substr(0, bytes)), kind);
    const Reading& expected = line < later_job ? earlier : whole;
    if (cut.refused || cut.table == expected.table) return;
    for (const std::string& note : cut.notes) {
      if (std::find(expected.notes.begin(), expected.notes.end(), note) == expected.notes.end()) {
        return;
      }
    }
    silent.push_back(where);
  };
  std::size_t start = 0;
  for (int line = 1; start < text.size() && line <= last_line; ++line) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (line < first_line) {
      start = end;
      continue;
    }
    check(end, line, "line " + std::to_string(line));
    // Cut inside the line too: a word or a value cut short, without its line end.
    for (std::size_t part : {std::size_t{1}, (end - start) / 3, (end - start) / 2}) {
      if (part > 0 && start + part < end - 1) {
        check(start + part, line,
              "line " + std::to_string(line) + ", byte " + std::to_string(part));
      }
    }
    start = end;
  }
  return silent;
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : "; ") + item;
  return text;
}

TEST(ProgramReader, AnOutputCutAnywhereReadsWholeOrIsRefusedOrNoted) {
  struct Case {
    const char* program;
    const char* fixture;
    ImportKind kind;
    // The heading of a later frequency calculation's listing: a cut before it reads the earlier.
    const char* later_job = nullptr;
  };
  const Case cases[] = {
      {"Gaussian", "acetylene_ir.out", kIr},
      {"Gaussian", "co2_raman.out", kRaman},
      {"Gaussian", "ammonia_anharmonic.out", kIr},
      {"ORCA", "orca6_water_raman.out", kRaman},
      {"Q-Chem", "qchem_acetylene_raman.out", kRaman},
      {"Q-Chem", "qchem_water_vpt2.out", kIr},
      {"NWChem", "nwchem_co2_ir.out", kIr},
      {"Psi4", "psi4_ammonia_ts_ir.out", kIr},
      {"Molden", "water_ir_raman.molden", kRaman},
      {"GAMESS", "gamess_ammonia_ts_ir.out", kIr},
      {"Molpro", "molpro_ammonia_two_jobs.out", kIr, " Normal Modes\n"},
      {"ORCA", "orca5_water_two_jobs.out", kIr, "IR SPECTRUM"},
      {"Turbomole", "turbomole_ammonia_ts_aoforce.out", kIr},
      {"Turbomole", "turbomole_water.vibspectrum", kIr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = testing::fixture(c.fixture);
    int later_job = 0;
    if (c.later_job != nullptr) {
      const std::string text = testing::read_file(path);
      later_job = line_of(text, c.later_job, text.rfind(c.later_job));
    }
    const std::vector<std::string> silent = silent_cuts(path, c.kind, later_job);
    EXPECT_TRUE(silent.empty()) << silent.size() << " silent cuts: " << joined(silent);
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// The text with the lines [from, to) (1-based) taken out.
std::string without_lines(const std::string& text, int from, int to) {
  const std::string head = first_lines(text, from - 1);
  return head + text.substr(first_lines(text, to - 1).size());
}

// The text with the line `line` (1-based) written twice.
std::string line_twice(const std::string& text, int line) {
  const std::string head = first_lines(text, line);
  return head + head.substr(first_lines(text, line - 1).size()) + text.substr(head.size());
}

// The text with the last `from` in it replaced by `to`.
std::string replaced_last(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.rfind(from), from.size(), to);
  return text;
}

// Found in damaged copies of real outputs: a block or a row deleted or written twice was read as
// a table of one mode more or less. The mode numbers each program prints must follow each other;
// a row without all its columns is refused too.
TEST(ProgramReader, RefusesADeletedOrRepeatedModeNamingTheLine) {
  const std::string gaussian = testing::read_file(testing::fixture("acetylene_ir.out"));
  const std::string qchem = testing::read_file(testing::fixture("qchem_acetylene_raman.out"));
  const std::string nwchem = testing::read_file(testing::fixture("nwchem_co2_ir.out"));
  const std::string psi4 = testing::read_file(testing::fixture("psi4_ammonia_ts_ir.out"));
  const std::string molpro = testing::read_file(testing::fixture("molpro_ammonia_two_jobs.out"));
  const std::string aoforce =
      testing::read_file(testing::fixture("turbomole_ammonia_ts_aoforce.out"));
  const std::string vibspectrum =
      testing::read_file(testing::fixture("turbomole_water.vibspectrum"));
  const std::string molden = testing::read_file(testing::fixture("water_ir_raman.molden"));
  const int gaussian_block2 = line_of(gaussian, "                     4 ");
  const int gaussian_block3 = line_of(gaussian, "                     7");
  const int qchem_block2 = line_of(qchem, " Mode:                 4");
  const int qchem_block3 = line_of(qchem, " Mode:                 7");
  const int nwchem_row8 = line_of(nwchem, "    8     1372.332", nwchem.rfind("    8     1372"));
  const int psi4_block2 = line_of(psi4, "  Vibration                   10");
  const int molpro_numbers = line_of(molpro, "3 A1'");
  const int aoforce_block2 = line_of(aoforce, "       mode             7");
  const int vibspectrum_mode8 = line_of(vibspectrum, "     8 ");
  const int molden_vibration3 = line_of(molden, "vibration 3");

  struct Case {
    const char* name;
    std::string text;
    ImportKind kind;
    std::string message;  // after "path:"
  };
  const Case cases[] = {
      {"gaussian_deleted.out", without_lines(gaussian, gaussian_block2, gaussian_block3), kIr,
       std::to_string(gaussian_block2) +
           ": Gaussian output: mode 7 follows mode 3; a mode block is missing. Is the file "
           "damaged?"},
      {"gaussian_short.out", replaced_last(gaussian, "0.0000                90.3712", "0.0000"),
       kIr,
       std::to_string(line_of(gaussian, "IR Inten")) +
           ": Gaussian output: its \"IR Inten    --\" line has 2 values for the 3 frequencies of "
           "its block. Is the file damaged?"},
      {"qchem_deleted.out", without_lines(qchem, qchem_block2, qchem_block3), kRaman,
       std::to_string(qchem_block2) +
           ": Q-Chem 5.4 output: mode 7 follows mode 3; modes are missing. Is the file damaged?"},
      {"nwchem_repeated.out", line_twice(nwchem, nwchem_row8), kIr,
       std::to_string(nwchem_row8 + 1) +
           ": NWChem 7.0.2 output: mode 8 follows mode 8; a mode is repeated. Is the file "
           "damaged?"},
      {"nwchem_deleted.out", without_lines(nwchem, nwchem_row8, nwchem_row8 + 1), kIr,
       std::to_string(nwchem_row8) +
           ": NWChem 7.0.2 output: mode 9 follows mode 7; modes are missing. Is the file "
           "damaged?"},
      {"nwchem_column.out", replaced_last(nwchem, "12.948       547.139", "547.139"), kIr,
       std::to_string(nwchem_row8 + 1) + ": NWChem 7.0.2 output: its row of mode 9 has 4 values, "
                                         "not 5"},
      {"psi4_repeated.out",
       replaced_last(psi4, "  Vibration                   10                  11",
                     "  Vibration                    7                   8"),
       kIr,
       std::to_string(psi4_block2) +
           ": Psi4 1.7 output: mode 7 follows mode 9; a mode is repeated. Is the file damaged?"},
      {"molpro_skipped.out", replaced_last(molpro, "3 A1'", "4 A1'"), kIr,
       std::to_string(molpro_numbers) +
           ": Molpro 2012.1 output: mode 4 follows mode 2; modes are missing. Is the file "
           "damaged?"},
      {"aoforce_deleted.out",
       replaced_last(aoforce, "       mode             7        8",
                     "       mode             8        9"),
       kIr,
       std::to_string(aoforce_block2) +
           ": Turbomole 5.9.0 output: mode 8 follows mode 6; modes are missing. Is the file "
           "damaged?"},
      {"vibspectrum_repeated.out", line_twice(vibspectrum, vibspectrum_mode8), kIr,
       std::to_string(vibspectrum_mode8 + 1) +
           ": Turbomole output: mode 8 follows mode 8; a mode is repeated. Is the file damaged?"},
      {"deleted.molden", replaced_last(molden, "vibration 3", "vibration 4"), kRaman,
       std::to_string(molden_vibration3) +
           ": Molden output: mode 4 follows mode 2; modes are missing. Is the file damaged?"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, c.text);
    EXPECT_EQ(error_of(path, c.kind), path + ":" + c.message);
  }
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// A table of other than 3N-6 (3N-5 when linear) modes for the atoms the output lists is noted:
// a listing cut where nothing else shows it, a mode the projection did not set to zero.
TEST(ProgramReader, NotesAModeCountOtherThanTheAtomsHave) {
  const std::string gaussian = testing::read_file(testing::fixture("acetylene_ir.out"));
  const std::string qchem = testing::read_file(testing::fixture("qchem_acetylene_raman.out"));
  const std::string nwchem = testing::read_file(testing::fixture("nwchem_co2_ir.out"));
  const std::string molden = testing::read_file(testing::fixture("water_ir_raman.molden"));
  struct Case {
    const char* name;
    std::string text;
    ImportKind kind;
    std::string note;  // "" for none
  };
  const Case cases[] = {
      {"acetylene.out", gaussian, kIr, ""},
      // Gaussian lists the atoms as "NAtoms=" near its start.
      {"acetylene_natoms4.out",
       replaced_last(gaussian, " #p B3LYP", " NAtoms=    4 NActive=    4\n #p B3LYP"), kIr, ""},
      {"acetylene_natoms5.out",
       replaced_last(gaussian, " #p B3LYP", " NAtoms=    5 NActive=    5\n #p B3LYP"), kIr,
       "@: the table holds 7 modes, where the 5 atoms the output lists have 9 vibrations (3N-6; "
       "10 if linear)"},
      // Q-Chem's atoms are the displacement rows of a block.
      {"qchem_five_atoms.out", line_twice(qchem, line_of(qchem, " H        0.000")), kRaman,
       "the table holds 7 modes, where the 5 atoms the output lists have 9 vibrations (3N-6; 10 "
       "if linear)"},
      // NWChem lists 3N rows; one that the projection left at 3.1 cm-1 is kept.
      {"nwchem_unprojected.out",
       replaced_last(nwchem, "    5        0.000 ||", "    5        3.100 ||"), kIr,
       "the table holds 5 modes, where the 3 atoms the output lists have 3 vibrations (3N-6; 4 "
       "if linear)"},
      {"two_atoms.molden", replaced_last(molden, "H     0.000000    -1.427588    -0.890377\n", ""),
       kRaman, "the table holds 3 modes, where the 2 atoms the output lists have one vibration"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, c.text);
    const FrequencyTable table = read_frequency_output(path, c.kind);
    std::vector<std::string> notes = table.notes;
    for (const std::string& note : table.origin.info.notes) {
      if (note.starts_with("the table holds")) notes.push_back(note);
    }
    std::string note = c.note;
    if (note.starts_with('@')) note.replace(0, 1, path);
    EXPECT_EQ(notes, note.empty() ? std::vector<std::string>{} : std::vector<std::string>{note});
  }
}

// Every real output holds 3N-6 (3N-5) modes for its molecule, or a note says otherwise.
TEST(ProgramReader, EveryRealOutputHoldsTheModesItsAtomsHave) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  // The molecules, by the start of the file's name, and their atoms.
  const std::pair<std::string, int> molecules[] = {
      {"dvb", 20}, {"water", 3},    {"nh3", 4},        {"ch3oh", 6},
      {"meoh", 6}, {"benzene", 12}, {"int_i_oax", 27}, {"aoforce", 20}};
  std::vector<std::string> outputs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::real_outputs())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.path().string().find("/expected/") != std::string::npos ||
        entry.path().string().find("/experiment/") != std::string::npos ||
        entry.path().string().find("/ensembles/") != std::string::npos ||
        !(name.ends_with(".out") || name.ends_with(".log"))) {
      continue;
    }
    outputs.push_back(entry.path().string());
  }
  int checked = 0;
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    const std::string name = std::filesystem::path(output).filename().string();
    constexpr std::size_t npos = std::string::npos;
    int atoms = 0;
    for (const auto& [start, count] : molecules) {
      if (name.starts_with(start)) atoms = count;
    }
    ASSERT_GT(atoms, 0) << "a molecule of unknown size";
    const FrequencyTable table = read_frequency_output(output, kIr);
    bool noted = false;
    for (const std::string& note : table.notes) noted |= note.find(" atoms the output") != npos;
    for (const std::string& note : table.origin.info.notes) {
      noted |= note.find(" atoms the output") != npos;
    }
    const bool whole = table.n_freq == 3 * atoms - 6 || table.n_freq == 3 * atoms - 5;
    EXPECT_NE(whole, noted) << table.n_freq << " modes";
    ++checked;
  }
  EXPECT_GE(checked, 30);
}

}  // namespace
}  // namespace vibspec

namespace vibspec {
namespace {

// Each real output cut at every line of its listing, and inside each of those lines, as a copy of
// a running job's output is cut: the whole table, a refusal or a note, never a shorter table
// without a word (found on Psi4, Q-Chem, NWChem and Molpro outputs, read as 3 or 26 of 54 modes).
TEST(ProgramReader, ARealOutputCutInsideItsListingIsRefusedOrNoted) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  // One output of each program, those the faults were found in; each is cut a thousand times.
  const char* const names[] = {"dvb_ir.g16.out",
                               "ch3oh_anharmonic.g09.out",
                               "programs/QChem/QChem5.4/dvb_ir.out",
                               "programs/QChem/QChem5.1/water_ir_anharm.out",
                               "programs/NWChem/NWChem7.0/dvb_ir.out",
                               "programs/Psi4/Psi4-1.7/dvb_ir_rhf.out",
                               "programs/Molpro/Molpro2006/dvb_ir.out",
                               "programs/Turbomole/Turbomole5.9/dvb_ir/aoforce.out",
                               "programs/GAMESS/GAMESS-US2018/nh3_ts_ir.out",
                               "programs/ORCA/ORCA6.0/dvb_raman.out"};
  std::vector<std::string> outputs;
  for (const char* name : names) {
    const std::string path = testing::real_outputs() + "/" + name;
    if (std::filesystem::exists(path)) outputs.push_back(path);
  }
  for (const std::string& path : outputs) {
    SCOPED_TRACE(path);
    const FrequencyTable table = read_frequency_output(path, kIr);
    // The listing's lines: from a little before its first row to a little after its last.
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    std::int64_t last = 0;
    for (std::size_t row = 1; row < table.origin.row_lines.size(); ++row) {
      if (table.origin.row_lines[row] > 0) first = std::min(first, table.origin.row_lines[row]);
      last = std::max(last, table.origin.row_lines[row]);
    }
    for (const auto& lines : table.origin.cell_lines) {
      for (const std::int64_t line : lines) last = std::max(last, line);
    }
    for (std::size_t k = 1; k < table.pos_freq_set.size(); ++k) {
      last = std::max(last, table.pos_freq_set[k]);
    }
    const std::vector<std::string> silent =
        silent_cuts(path, kIr, 0, static_cast<int>(first) - 10, static_cast<int>(last) + 30);
    EXPECT_TRUE(silent.empty()) << silent.size() << " silent cuts: " << joined(silent);
  }
}

}  // namespace
}  // namespace vibspec
