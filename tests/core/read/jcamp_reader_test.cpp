/*
 * Tests read_jcamp, which reads a JCAMP-DX text file into a MeasuredSpectrum of x, y, y unit,
 * stick flag and notes. Input comes from fixtures, from text written to a TempDir, and from real
 * files outside the repository. Each test walks a table of cases under SCOPED_TRACE, so a failure
 * names its case. Readable files are checked value by value within tolerances. Quirky but readable
 * files must add notes whose starts match in order. Malformed files must throw IoError whose
 * message starts with the path, a colon and the faulty line. Compound files are read through a
 * MeasuredChoice naming a 1-based block.
 */
#include "core/read/jcamp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

// The header of a small (X++(Y..Y)) file, x from 1 to 10 in steps of 1, ten points; rows replace
// or add records by putting theirs first (a record read twice keeps the later one).
std::string xydata(const std::string& records, const std::string& table) {
  return "##TITLE= test\n##JCAMP-DX= 4.24\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n"
         "##YUNITS= ABSORBANCE\n##FIRSTX= 1\n##LASTX= 10\n##NPOINTS= 10\n" +
         records + "##XYDATA= (X++(Y..Y))\n" + table + "##END=\n";
}

// EXPECT_EQ compares these doubles with ==, so every encoding must decode to exactly these small
// integers.
const std::vector<double> kWorkedExample = {1, 2, 3, 3, 2, 1, 0, -1, -2, -3};

TEST(JcampReader, DecodesTheWorkedExampleInEveryForm) {
  // The five fixtures must all give the same x, y, unit and stick flag, and none may add a note.
  for (const char* name :
       {"jcamp_affn.jdx", "jcamp_pac.jdx", "jcamp_sqz.jdx", "jcamp_dif.jdx", "jcamp_difdup.jdx"}) {
    SCOPED_TRACE(name);
    const MeasuredSpectrum s = read_jcamp(testing::fixture(name));
    EXPECT_EQ(s.y, kWorkedExample);
    EXPECT_EQ(s.x, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(s.y_unit, YUnit::kArbitrary);
    EXPECT_FALSE(s.sticks);
    // The streamed front() is evaluated only when the expectation fails, that is when notes is
    // non-empty, so it never reads an empty vector.
    EXPECT_TRUE(s.notes.empty()) << s.notes.front();
  }
}

TEST(JcampReader, ReadsXYPointsAndPeakTables) {
  const MeasuredSpectrum points = read_jcamp(testing::fixture("jcamp_xypoints_raman.jdx"));
  // ##XYPOINTS= pairs keep their own x, here in uneven steps of 1.5, 2 and 2.5, rather than being
  // placed on a grid.
  EXPECT_EQ(points.x, (std::vector<double>{100, 101.5, 103.5, 106}));
  EXPECT_EQ(points.y, (std::vector<double>{15, 25, 40, 30}));
  EXPECT_FALSE(points.sticks);
  const MeasuredSpectrum peaks = read_jcamp(testing::fixture("jcamp_peak_table.jdx"));
  EXPECT_TRUE(peaks.sticks);
  ASSERT_EQ(peaks.x.size(), 3u);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so the micrometre conversion 1e4 / x
  // need not round exactly like this expression; 625 is 1e4 / 16.
  EXPECT_DOUBLE_EQ(peaks.x[0], 1e4 / 4.2553);
  EXPECT_DOUBLE_EQ(peaks.x[2], 625);
  EXPECT_EQ(peaks.y, (std::vector<double>{1.0, 0.25, 0.05}));
  EXPECT_EQ(peaks.y_unit, YUnit::kAbsorbance);
  // The whole notes vector is compared, so the conversion note must come before the peak-table
  // note, and no other note may appear.
  EXPECT_EQ(peaks.notes,
            (std::vector<std::string>{
                "x converted from MICROMETERS to cm-1 (1e4 / x).",
                "A peak table: each point is a line at its x, not a sample of a continuous "
                "trace."}));
}

TEST(JcampReader, ReadsWhatRealWritersVary) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> x, y;
  } cases[] = {
      {"decreasing x, factors, FIRSTY",
       "##TITLE= t\n##JCAMP-DX= 5.01\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n"
       "##YUNITS= ABSORBANCE\n##XFACTOR= 0.5\n##YFACTOR= 0.001\n##FIRSTX= 30\n##LASTX= 27\n"
       "##DELTAX= -1\n##NPOINTS= 4\n##FIRSTY= 0.25\n##XYDATA= (X++(Y..Y))\n60 250 500\n"
       "56 750 1000\n##END=\n",
       {30, 29, 28, 27},
       {0.25, 0.5, 0.75, 1}},
      {"labels spelt otherwise, $$ comments, CR LF, blank lines",
       "##title= t\r\n##JCAMPDX= 4.24 $$ written by hand\r\n##DATATYPE= INFRARED SPECTRUM\r\n"
       "##X_UNITS= 1/cm\r\n##y-units= Absorbance\r\n##First X= 1\r\n##LAST_X= 3\r\n"
       "##n points= 3\r\n##XY_DATA= (X++(Y..Y))  $$ AFFN\r\n\r\n1 5 6 7 $$ three\r\n##end=\r\n",
       {1, 2, 3},
       {5, 6, 7}},
      {"AFFN exponents, and commas between values",
       "##TITLE= t\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= ABSORBANCE\n"
       "##FIRSTX= 1\n##LASTX= 3\n##NPOINTS= 3\n##XYDATA= (X++(Y..Y))\n1,5E-01,2.5e+00 3E+02\n"
       "##END=\n",
       {1, 2, 3},
       {0.5, 2.5, 300}},
      {"long integers, read eight digits at a time",
       "##TITLE= t\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= TRANSMITTANCE\n"
       "##YFACTOR= 1E-9\n##FIRSTX= 3997\n##LASTX= 3995\n##NPOINTS= 3\n"
       "##XYDATA=(X++(Y..Y))\n3997+991343874-12345678+123456789012345678\n##END=\n",
       {3997, 3996, 3995},
       {0.991343874, -0.012345678, 123456789.012345678}},
      {"whole numbers of every length, up to the line's end and glued to SQZ",
       "##TITLE= t\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= ABSORBANCE\n"
       "##FIRSTX= 1\n##LASTX= 12\n##NPOINTS= 12\n##XYDATA=(X++(Y..Y))\n"
       "1 7 -12 +123 1234567 -123456789 12345678901 123456789012345678 1234567890123456789 "
       "12A3 5E+1 1\n##END=\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {7, -12, 123, 1234567, -123456789, 12345678901, 123456789012345678.0, 1234567890123456789.0,
        12, 13, 50, 1}},
      {"a DUP count after the check value repeats it",
       xydata("", "1A%%%%\n5AT%%%T\n"),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"a line that ends in SQZ has no check value after it",
       xydata("", "1AJ%B\n5C@@@@@\n"),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1, 2, 2, 2, 3, 0, 0, 0, 0, 0}},
      {"without LASTX the points go in DELTAX steps",
       "##TITLE= t\n##DATA TYPE= RAMAN SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= COUNTS\n"
       "##FIRSTX= 100\n##DELTAX= 2.5\n##XYDATA=(X++(Y..Y))\n100 1 2 3\n##END=\n",
       {100, 102.5, 105},
       {1, 2, 3}},
      {"nanometres",
       "##TITLE= t\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= NANOMETERS\n"
       "##YUNITS= ABSORBANCE\n##XYPOINTS= (XY..XY)\n2000, 1; 10000, 2\n##END=\n",
       {5000, 1000},
       {1, 2}},
  };
  // In the long-integer case, 991343874 * 1e-9 = 0.991343874. In the nanometre case, x becomes 1e7
  // / nm, so 2000 nm is 5000 cm-1 and 10000 nm is 1000 cm-1, which keeps the file's order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Each case writes its text as s.jdx in its own TempDir, so no case reads another's file.
    const MeasuredSpectrum s = read_jcamp(dir.write("s.jdx", c.text));
    // ASSERT rather than EXPECT, because the loop below indexes s.x and s.y by the expected size.
    ASSERT_EQ(s.x.size(), c.x.size());
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // The bound is purely relative, 1e-12 of the expected value, so an expected 0 (as in the SQZ
      // case's trailing zeros) must match exactly.
      EXPECT_NEAR(s.x[i], c.x[i], 1e-12 * std::abs(c.x[i])) << i;
      EXPECT_NEAR(s.y[i], c.y[i], 1e-12 * std::abs(c.y[i])) << i;
    }
  }
}

// What real writers get wrong but leaves one spectrum readable: read, with a note naming what
// was off and what the data give.
TEST(JcampReader, ReadsQuirksOfRealWritersWithANote) {
  // Used both as x and as y in the cases whose ordinates equal their abscissae.
  const std::vector<double> x10 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Worked notes: a ##FIRSTY= of 0 against 100 * 0.01 = 1; ##FIRSTY= 1.00000 against 100000 *
  // 0.0000100180 = 1.0018; ##DELTAX= 1.04 against (10 - 1) / (10 - 1) = 1. In each of these the
  // data win and a note says so.
  struct Case {
    const char* name;
    std::string file;  // a fixture, or empty for text
    std::string text;
    std::vector<double> x, y;
    std::vector<std::string> notes;  // each the start of a note, in order
  } cases[] = {
      {"NIST: every line's X one step behind, FIRSTY rounded",
       "jcamp_nist_offset.jdx",
       "",
       {3000, 3000.5, 3001, 3001.5, 3002, 3002.5, 3003, 3003.5, 3004, 3004.5, 3005, 3005.5},
       {0.01172, 0.0119, 0.01234, 0.01532, 0.04101, 0.12011, 0.18902, 0.11544, 0.03012, 0.0141,
        0.01201, 0.01188},
       {"Every line of ##XYDATA= starts with an abscissa 1 step (0.5) before its first "
        "ordinate's (some writers repeat the line before's last x); as the 12 ordinates are the "
        "##NPOINTS= given, x is placed by ##FIRSTX= and ##LASTX=.",
        "##FIRSTY= 0.0118 (line 13) disagrees with the data: its first ordinate times YFACTOR is "
        "0.01172; the data are taken."}},
      {"pairs under ##XYDATA=",
       "jcamp_xydata_pairs.jdx",
       "",
       {150.2, 152.4, 154.5, 156.7, 158.9},
       {310.5, 355, 1290.25, 402, 318.75},
       {"##XYDATA= holds (XY..XY) pairs, which JCAMP-DX puts under ##XYPOINTS=: read as x, y "
        "pairs."}},
      {"CR line ends",
       "jcamp_cr_only.jdx",
       "",
       {1000, 1001, 1002, 1003, 1004},
       {0.1, 0.25, 0.9, 0.3, 0.12},
       {"The lines end with a carriage return alone"}},
      {"a FIRSTY of 0",
       "",
       xydata("##YFACTOR= 0.01\n##FIRSTY= 0\n", "1 100 200 300 400 500 600 700 800 900 1000\n"),
       x10,
       x10,
       {"##FIRSTY= 0 (line 10) disagrees with the data: its first ordinate times YFACTOR is 1; the "
        "data are taken."}},
      {"a YFACTOR mistyped by 0.18 %",
       "",
       xydata("##YFACTOR= 0.0000100180\n##FIRSTY= 1.00000\n",
              "1 100000 200000 300000 400000 500000 600000 700000 800000 900000 1000000\n"),
       x10,
       {1.0018, 2.0036, 3.0054, 4.0072, 5.009, 6.0108, 7.0126, 8.0144, 9.0162, 10.018},
       {"##FIRSTY= 1.00000 (line 10) disagrees with the data: its first ordinate times YFACTOR "
        "is 1.0018; the data are taken."}},
      {"DELTAX 4 % off what FIRSTX, LASTX and NPOINTS give",
       "",
       xydata("##DELTAX= 1.04\n", "1.0 1 2 3 4 5\n6.0 6 7 8 9 10\n"),
       x10,
       x10,
       {"##DELTAX= 1.04 (line 9) disagrees with the sample spacing of 1 that ##FIRSTX=, ##LASTX= "
        "and the 10 points give: x is placed by those."}},
      {"LASTX off where DELTAX places the lines",
       "",
       xydata("##LASTX= 12\n##DELTAX= 1\n", "1.0 1 2 3 4 5\n6.0 6 7 8 9 10\n"),
       x10,
       x10,
       {"##LASTX= 12 (line 9) disagrees with the lines' abscissae, which place the last point at "
        "10 in steps of ##DELTAX= 1: x is placed by ##FIRSTX= and ##DELTAX=."}},
      // The check value of the last line disagrees: that line goes on from its own value.
      {"a failed DIF check on the last line only",
       "",
       xydata("", "1AJJ%j\n5Cjjjjj\n"),
       x10,
       {1, 2, 3, 3, 2, 2, 1, 0, -1, -2},
       {"The last line of ##XYDATA= (line 11): the ordinate check failed: the line starts with 3, "
        "but the line before ended with 2 (a line of DIF data lost or changed); its points are "
        "read from its own first value."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // An empty file field selects the inline text, written to the TempDir; otherwise the named
    // fixture is read.
    const MeasuredSpectrum s =
        read_jcamp(c.file.empty() ? dir.write("s.jdx", c.text) : testing::fixture(c.file));
    ASSERT_EQ(s.x.size(), c.x.size());
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_NEAR(s.x[i], c.x[i], 1e-9 * std::abs(c.x[i])) << i;
      EXPECT_NEAR(s.y[i], c.y[i], 1e-12 + 1e-12 * std::abs(c.y[i])) << i;
    }
    // The reader may add more notes than a case lists; only the listed ones are checked, by
    // position.
    ASSERT_GE(s.notes.size(), c.notes.size());
    for (std::size_t k = 0; k < c.notes.size(); ++k) {
      // rfind(prefix, 0) returns 0 only when the note starts with the prefix, so each expected
      // note need give only its opening words.
      EXPECT_EQ(s.notes[k].rfind(c.notes[k], 0), 0u) << s.notes[k];
    }
  }
}

// A compound file of several IR or Raman spectra is read one block at a time: the one chosen,
// or, with none chosen, refused naming them all; a file of one spectrum among other blocks is
// read without asking.
TEST(JcampReader, ReadsTheBlockChosenOfACompoundFile) {
  const std::string two = testing::fixture("jcamp_two_blocks.jdx");
  // With no block chosen, a file of two spectra must throw SpectrumChoiceError. Reaching
  // ADD_FAILURE means nothing was thrown.
  try {
    read_jcamp(two);
    ADD_FAILURE() << "no error";
  } catch (const SpectrumChoiceError& error) {
    EXPECT_EQ(std::string(error.what()),
              two +
                  ":1: a compound file of 2 IR or Raman spectra: 1: 'ethanol, liquid film' "
                  "(line 10), 2: 'ethanol, gas' (line 22); choose one by its number "
                  "(vibspec-cli: --block N)");
    // kind and items carry the same list in structured form, one string per spectrum, as in the
    // text.
    EXPECT_EQ(error.kind, SpectrumChoiceError::Kind::kBlock);
    EXPECT_EQ(error.items, (std::vector<std::string>{"1: 'ethanol, liquid film' (line 10)",
                                                     "2: 'ethanol, gas' (line 22)"}));
  }
  // block counts from 1 over the IR or Raman spectra found in the file.
  MeasuredChoice choice;
  choice.block = 1;
  const MeasuredSpectrum film = read_jcamp(two, nullptr, choice);
  EXPECT_EQ(film.title, "ethanol, liquid film");
  EXPECT_EQ(film.x, (std::vector<double>{1000, 1020, 1040, 1060}));
  EXPECT_EQ(film.y, (std::vector<double>{0.12, 0.85, 0.40, 0.10}));
  // The note gives the spectrum's number, the spectrum count, the file's block count, its title
  // and its line range.
  EXPECT_EQ(film.notes.front(),
            "Spectrum 1 of the 2 in this compound file of 3 blocks: 'ethanol, liquid film', "
            "lines 10 to 21.");
  choice.block = 2;
  // The second block has a different y unit, so a block's own header records are used, not the
  // first block's.
  const MeasuredSpectrum gas = read_jcamp(two, nullptr, choice);
  EXPECT_EQ(gas.x, (std::vector<double>{3000, 3005, 3010}));
  EXPECT_EQ(gas.y_unit, YUnit::kTransmittance);
  // A block number past the spectra found must throw IoError. Only the message's start is checked,
  // since the listed spectra follow it.
  choice.block = 3;
  try {
    read_jcamp(two, nullptr, choice);
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what())
                  .rfind(two + ":1: spectrum 3 was chosen, but the file "
                               "holds 2 IR or Raman spectra: 1: ",
                         0),
              0u)
        << error.what();
  }

  TempDir dir;
  const std::string spectrum =
      "##TITLE= one\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= ABSORBANCE\n"
      "##XYPOINTS= (XY..XY)\n1,2 3,4\n##END=\n";
  const std::string one =
      dir.write("one.jdx",
                "##TITLE= link\n##DATA TYPE= LINK\n##BLOCKS= 2\n##TITLE= a structure\n"
                "##DATA TYPE= STRUCTURE\n##END=\n" +
                    spectrum + "##END=\n");
  const MeasuredSpectrum only = read_jcamp(one);
  EXPECT_EQ(only.x, (std::vector<double>{1, 3}));
  EXPECT_EQ(
      only.notes.front(),
      "The one IR or Raman spectrum in this compound file of 2 blocks: 'one', lines 7 to 13.");
  // A file of one spectrum is block 1, and has no block 2.
  const std::string plain = dir.write("plain.jdx", spectrum);
  // A file with a single spectrum counts as block 1, so choosing 1 reads it and choosing 2 throws.
  choice.block = 1;
  EXPECT_EQ(read_jcamp(plain, nullptr, choice).x, (std::vector<double>{1, 3}));
  choice.block = 2;
  EXPECT_THROW(read_jcamp(plain, nullptr, choice), IoError);
}

// Every malformed file names the file and the line of the fault and says what is wrong.
TEST(JcampReader, RefusesMalformedFilesNamingTheLine) {
  const std::string header =
      "##TITLE= t\n##JCAMP-DX= 4.24\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "FILE:"
  } cases[] = {
      // A failed check on the table's last line is a note (below); on any other, an error.
      {"a failed DIF check", xydata("", "1AJJ%j\n5C%j\n7Bjjj\n"),
       "11: the ordinate check failed: the line starts with 3, but the line before ended with 2"},
      {"NPOINTS and the data disagree", xydata("", "1 1 2 3 4 5\n6 6 7 8 9\n"),
       "8: ##NPOINTS= says 10 points, but the ##XYDATA= table from line 9 holds 9"},
      {"a line one ordinate too long, the next one too short",
       xydata("", "1.0 1 2 3 4\n4.0 5 6\n7.0 7 8 9 10\n"),
       "11: the line's abscissa 4 (X times XFACTOR) is not that of its first ordinate, point 5 "
       "at 5"},
      // Without NPOINTS nothing confirms the count: DELTAX and LASTX must agree.
      {"DELTAX disagrees, no NPOINTS",
       header + "##FIRSTX= 1\n##LASTX= 10\n##DELTAX= 2\n##XYDATA= (X++(Y..Y))\n"
                "1 1 2 3 4 5 6 7 8 9 10\n##END=\n",
       "7: ##DELTAX= 2 disagrees with (LASTX - FIRSTX) / (NPOINTS - 1) = 1"},
      {"a character of no number", xydata("", "1 1 2 3 4 5 6 7 8 9 x\n"),
       "10: 'x' (column 21) is not part of a JCAMP-DX number"},
      {"a value not known", xydata("", "1 1 2 ? 4 5 6 7 8 9 10\n"),
       "10: '?' (column 7) marks a value that is not known"},
      {"a DIF first ordinate", xydata("", "1 J 2 3\n"),
       "10: the first ordinate of a line is a DIF difference"},
      {"a DUP after the abscissa", xydata("", "1 T 2 3\n"), "10: a DUP count follows the abscissa"},
      {"a line without ordinates", xydata("", "1\n"),
       "10: the line holds an abscissa but no ordinate"},
      // A DUP count stops at NPOINTS, before it fills memory.
      {"a DUP count beyond NPOINTS", xydata("", "1AT\n1As999999999\n"),
       "11: a DUP count of 9999999999 runs past the 10 points of ##NPOINTS= (line 8)"},
      {"a DUP count beyond any spectrum",
       header + "##FIRSTX= 1\n##DELTAX= 1\n##XYDATA= (X++(Y..Y))\n1As999999999\n",
       "8: more than 20000000 points"},
      {"no LASTX and no DELTAX", header + "##FIRSTX= 1\n##XYDATA= (X++(Y..Y))\n1 1 2\n##END=\n",
       "6: ##XYDATA= needs ##LASTX= or ##DELTAX= to place its points"},
      {"a number that is none", header + "##FIRSTX= 1,5\n##XYPOINTS=(XY..XY)\n1,1\n##END=\n",
       "5: ##FIRSTX= '1,5' is not a number"},
      {"an x unit of no wavenumber", xydata("##XUNITS= HZ\n", "1 1 2 3 4 5 6 7 8 9 10\n"),
       "9: the x unit 'HZ' is not 1/CM, MICROMETERS or NANOMETERS"},
      {"an NMR spectrum", "##TITLE= t\n##DATA TYPE= NMR SPECTRUM\n",
       "2: the data type 'NMR SPECTRUM' is not an IR or Raman spectrum"},
      // A compound file's blocks are looked at as a whole: one cut short is named.
      {"a compound file cut short", "##TITLE= t\n##DATA TYPE= LINK\n##BLOCKS= 2\n",
       " the file ends at line 3 inside the block 't' of line 1, without its ##END="},
      {"a block inside a block cut short", header + "##TITLE= block 1\n",
       " the file ends at line 5 inside the block 'block 1' of line 5, without its ##END="},
      {"blocks without an IR spectrum",
       "##TITLE= t\n##BLOCKS= 1\n##TITLE= n\n##DATA TYPE= NMR SPECTRUM\n##XYPOINTS= (XY..XY)\n"
       "1,2\n##END=\n##END=\n",
       "1: a compound file of 2 blocks, none of them an IR or Raman spectrum (NMR SPECTRUM)"},
      {"n-tuples", header + "##NTUPLES= INFRARED SPECTRUM\n", "5: ##NTUPLES= data"},
      {"a peak table with widths", header + "##PEAK TABLE= (XYW..XYW)\n1,2,3\n##END=\n",
       "5: the table form '(XYW..XYW)' of ##PEAK TABLE= is not read"},
      {"an x without its y", header + "##XYPOINTS= (XY..XY)\n1,2 3\n##END=\n",
       "6: the (XY..XY) table ends with an x value that has no y value"},
      {"two tables", header + "##XYPOINTS= (XY..XY)\n1,2\n##XYPOINTS= (XY..XY)\n",
       "7: a second data table (##XYPOINTS=) after the one at line 5"},
      {"no table", header + "##END=\n", "5: no ##XYDATA=, ##XYPOINTS= or ##PEAK TABLE="},
      {"a label without '='", header + "##XYPOINTS\n", "5: '##XYPOINTS' is a label without '='"},
      {"a YFACTOR of 0", header + "##YFACTOR= 0\n", "5: ##YFACTOR= is 0"},
      {"an endless line", header + "##XYPOINTS= (XY..XY)\n" + std::string(2 << 20, '1'),
       " line 6 is longer than 1 MiB; no JCAMP-DX file has such lines"},
      {"a second spectrum after the first, cut short",
       header + "##XYPOINTS= (XY..XY)\n1,2\n##END=\n\n##TITLE= two\n",
       " the file ends at line 9 inside the block 'two' of line 9, without its ##END="},
      // A line one step off, the others not: no constant offset of a writer.
      {"one line one step off", xydata("", "0.0 1 2 3 4 5\n6.0 6 7 8 9 10\n"),
       "10: the line's abscissa 0 (X times XFACTOR) is not that of its first ordinate, point 1 at "
       "1"},
  };
  // Each malformed text is written as bad.jdx in a fresh TempDir, and every case must throw.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("bad.jdx", c.text);
    try {
      read_jcamp(path);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      // The message must start with the path, a colon and the case's text. Texts starting with a
      // space name no line after the colon.
      EXPECT_EQ(std::string(error.what()).rfind(path + ":" + c.message, 0), 0u) << error.what();
    }
  }
  TempDir dir;
  // A file with one table and no ##END=, whose message is checked in full below rather than by
  // prefix.
  const std::string cut = dir.write("cut.jdx", header + "##XYPOINTS= (XY..XY)\n1,2\n");
  // The inner catch checks the exact text with EXPECT_STREQ and then rethrows, so EXPECT_THROW
  // still sees the IoError it expects.
  EXPECT_THROW(
      {
        try {
          read_jcamp(cut);
        } catch (const IoError& error) {
          EXPECT_STREQ(
              error.what(),
              (cut + ": the file ends at line 6 without ##END=; it may be cut short").c_str());
          throw;
        }
      },
      IoError);
}

// The real files beside the repository, as their sources describe them.
TEST(JcampReader, ReadsTheRealFiles) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  // Every file name below is taken relative to this folder.
  const std::string folder = testing::real_outputs() + "/experiment/";
  struct Case {
    const char* file;
    std::size_t points;
    double first_x, last_x, first_y;
    YUnit unit;
    bool percent;
  } cases[] = {
      {"bryanhanson__readJDX__inst__extdata__SBO.jdx", 1868, 399.212341, 3999.837646, 0.94453928,
       YUnit::kTransmittance, false},
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__fixinc2.jdx", 3601, 400, 4000, 0.3487,
       YUnit::kAbsorbance, false},
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__dupinc2.jdx", 3734, 400.172, 3999.792,
       44.97, YUnit::kTransmittance, true},
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__sqzdupd1.jdx", 18669, 5000.0323,
       499.95502, 21399 * 4.5930663e-005, YUnit::kTransmittance, false},
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__jtpolys.jdx", 1844, 447.484259,
       4002.28378, 411726930 * 2.384185791e-09, YUnit::kTransmittance, false},
      {"ComPlat__chem-spectra-app__tests__fixtures__source__IR.dx", 2559, 3997.45, 373.96,
       991343874 * 9.3648389e-010, YUnit::kTransmittance, false},
      {"wincowgerDEV__OpenSpecy-package__inst__extdata__fitr_nitrocellulose.jdx", 7154, 7498.99,
       599.92, 1059714498 * 6.5086409e-010, YUnit::kReflectance, false},
      {"wincowgerDEV__OpenSpecy-package__inst__extdata__throws_error_raman_1000002.jdx", 512,
       10.3909, 668.80, 67, YUnit::kArbitrary, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const MeasuredSpectrum s = read_jcamp(folder + c.file);
    // Both sizes are asserted before front() and back() are used below.
    ASSERT_EQ(s.x.size(), c.points);
    ASSERT_EQ(s.y.size(), c.points);
    // x is checked to an absolute 0.01 at both ends, which also confirms the direction of each
    // file's x axis.
    EXPECT_NEAR(s.x.front(), c.first_x, 0.01);
    EXPECT_NEAR(s.x.back(), c.last_x, 0.01);
    EXPECT_NEAR(s.y.front(), c.first_y, 1e-9 * std::abs(c.first_y));
    EXPECT_EQ(s.y_unit, c.unit);
    EXPECT_EQ(s.percent, c.percent);
  }
  // The same indene sample as percent transmittance in DIFDUP form (x steps of 0.96427) and as
  // absorbance in AFFN (steps of 1): the first converted and interpolated onto the second's x
  // agrees to a few 1e-5 where the band is not black (the absorbance file stops at 3, the
  // transmittance one goes below 0 there).
  MeasuredSpectrum t =
      read_jcamp(folder + "nzhagen__jcamp__data__Robert_J_Lancashire_test_data__dupinc2.jdx");
  const MeasuredSpectrum a =
      read_jcamp(folder + "nzhagen__jcamp__data__Robert_J_Lancashire_test_data__fixinc2.jdx");
  // t is not const because convert_to_absorbance changes it in place.
  convert_to_absorbance(t);
  // The first ordinate 44.97 is percent transmittance, 0.4497 as a fraction, and absorbance is
  // -log10 of it.
  EXPECT_NEAR(t.y.front(), -std::log10(0.4497), 1e-12);
  std::vector<double> differences;
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    // Points outside t's x range are skipped, and so are bands above absorbance 1.5, that is
    // transmittance below 10^-1.5, about 3.2 %.
    if (a.x[i] < t.x.front() || a.x[i] > t.x.back() || a.y[i] > 1.5) continue;
    // upper_bound needs t.x ascending. It gives the index of the first t.x greater than a.x[i],
    // the right end of the bracketing interval.
    const auto above = std::upper_bound(t.x.begin(), t.x.end(), a.x[i]) - t.x.begin();
    // Clamping to 1 keeps k - 1 a valid index. When a.x[i] equals t.x.front(), upper_bound already
    // gives 1.
    const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(above, 1));
    // When a.x[i] equals t.x.back(), upper_bound gives the end, so k equals the size and the point
    // is skipped.
    if (k >= t.x.size()) continue;
    // Linear interpolation: with t.x[k - 1] = 400.172, a step of 0.96427 and a.x[i] = 401, f =
    // 0.828 / 0.96427, about 0.859.
    const double f = (a.x[i] - t.x[k - 1]) / (t.x[k] - t.x[k - 1]);
    differences.push_back(std::abs(t.y[k - 1] + f * (t.y[k] - t.y[k - 1]) - a.y[i]));
  }
  ASSERT_GT(differences.size(), 3000u);
  // After sorting, the middle element is the median difference and back() is the largest.
  std::sort(differences.begin(), differences.end());
  EXPECT_LT(differences[differences.size() / 2], 1e-4);
  EXPECT_LT(differences.back(), 0.05);
  struct Refused {
    const char* file;
    std::string message;
  } refused[] = {
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__compound.jdx",
       ":1: a compound file of 5 IR or Raman spectra: 1: 'block 1' (line 7), 2: 'block 2' "
       "(line 84), 3: 'block 3' (line 163), 4: 'trans-[Rh(py)4Cl2]Cl.5H2O' (line 294), 5: "
       "'block 5' (line 372); choose one by its number"},
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__o10.jdx",
       ":3: the data type 'NMR SPECTRUM' is not an IR or Raman spectrum"},
      {"nzhagen__jcamp__data__Robert_J_Lancashire_test_data__pktab1.jdx",
       ":3: the data type 'MASS SPECTRUM' is not an IR or Raman spectrum"},
  };
  // Each of the compound file's five spectra, chosen by its number.
  const std::size_t block_points[] = {1976, 1976, 3951, 1976, 3951};
  // Each of the compound file's blocks is read by number. All five run from 4400 down to 450 in
  // either 1976 or 3951 points.
  for (int block = 1; block <= 5; ++block) {
    SCOPED_TRACE(block);
    MeasuredChoice choice;
    choice.block = block;
    const MeasuredSpectrum s =
        read_jcamp(folder + "nzhagen__jcamp__data__Robert_J_Lancashire_test_data__compound.jdx",
                   nullptr, choice);
    EXPECT_EQ(s.x.size(), block_points[block - 1]);
    EXPECT_DOUBLE_EQ(s.x.front(), 4400);
    EXPECT_DOUBLE_EQ(s.x.back(), 450);
  }
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.file);
    try {
      read_jcamp(folder + r.file);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      // find rather than a prefix test: the path and message must appear somewhere in the text,
      // and more may follow the listed spectra.
      EXPECT_NE(std::string(error.what()).find(folder + r.file + r.message), std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace vibspec
