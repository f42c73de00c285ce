/*
 * Exercises read_text_spectrum on two-column x/y text, using fixture files and texts written into
 * a fresh temporary folder. Each test runs a table of cases through the reader. It compares the
 * MeasuredSpectrum it returns: x, y, the y unit, and the notes that record each guess the reader
 * made. For refused files it compares the IoError or SpectrumChoiceError, whose message starts
 * with the path and, where one line is at fault, a colon and that line's number. Column choices
 * travel in a MeasuredChoice as the third argument, and the second argument is nullptr throughout.
 */
#include "core/read/text_spectrum_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/read/measured_spectrum.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::TempDir;

// The notes are compared as a whole ordered list, so adding, rewording or reordering a note breaks
// these cases. In the last fixture the y values stay as written, 0 to 100. The note only records
// that they were taken as percent transmittance because the largest, 100, is above 2.
TEST(TextSpectrumReader, ReadsEverySeparatorAndDecimalStyle) {
  const std::vector<double> calcite_x = {155.1, 281.3, 1085.8};
  const std::vector<double> calcite_y = {120.5, 210.25, 1500};
  struct Case {
    const char* file;
    std::vector<double> x, y;
    YUnit unit;
    std::vector<std::string> notes;
  } cases[] = {
      {"text_tab.txt",
       calcite_x,
       calcite_y,
       YUnit::kArbitrary,
       {"1 header line before the data at line 2 passed over.",
        "No x unit given: x is taken as wavenumbers (cm-1).",
        "No y unit given: the values are taken as arbitrary units."}},
      {"text_semicolon_decimal_comma.csv",
       calcite_x,
       calcite_y,
       YUnit::kArbitrary,
       {"1 header line before the data at line 2 passed over.",
        "Numbers read with a decimal comma.", "No x unit given: x is taken as wavenumbers (cm-1).",
        "No y unit given: the values are taken as arbitrary units."}},
      {"text_blanks_decimal_comma.txt",
       calcite_x,
       calcite_y,
       YUnit::kArbitrary,
       {"Numbers read with a decimal comma.", "No x unit given: x is taken as wavenumbers (cm-1).",
        "No y unit given: the values are taken as arbitrary units."}},
      {"text_comma_header_footer.csv",
       {4000, 3000, 2000, 1000},
       {95.5, 50, 0, 100},
       YUnit::kTransmittance,
       {"5 header lines before the data at line 6 passed over.",
        "2 lines after the data, from line 11 ('Instrument,made-up'), passed over: not two "
        "numbers.",
        "Transmittance read as percent: its largest value, 100, is above 2."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // testing::fixture turns a fixture file name into its path.
    const MeasuredSpectrum s = read_text_spectrum(testing::fixture(c.file));
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.y_unit, c.unit);
    EXPECT_EQ(s.notes, c.notes);
  }
}

// Header units convert x to wavenumbers, keeping the order of the file. For micrometres, 10000/x
// turns 2.5 into 4000 and 10 into 1000. For nanometres, 1e7/x turns 1000 into 10000. YUNITS=%T
// gives transmittance and an 'Absorbance' heading gives absorbance.
TEST(TextSpectrumReader, TakesUnitsFromTheHeader) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> x;
    YUnit unit;
  } cases[] = {
      {"a column heading", "Wavenumber (cm-1),Absorbance\n1000,0.5\n", {1000}, YUnit::kAbsorbance},
      {"micrometres",
       "XUNITS=MICROMETERS\nYUNITS=%T\n2.5\t40\n10\t50\n",
       {4000, 1000},
       YUnit::kTransmittance},
      {"nanometres", "##XUNITS: nm\n1000 1\n", {10000}, YUnit::kArbitrary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A new TempDir per case means each text is read from a file of its own; write returns the
    // path.
    const MeasuredSpectrum s = read_text_spectrum(dir.write("s.txt", c.text));
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y_unit, c.unit);
  }
}

// The cases show edges of what counts as a number pair. A decimal comma in comma-separated text
// gives three fields, so no line is a pair. 1e999 overflows a double and is not taken as a number.
// A 2 MiB run of digits, 2 << 20 bytes, trips the 1 MiB line limit. In the quoted three-column
// line the TABs appear as '?'.
TEST(TextSpectrumReader, RefusesMalformedFilesNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "FILE"
  } cases[] = {
      {"data after a line that is no pair", "1,2\n3,4\n5,6,7\n8,9\n",
       ":3: '5,6,7' is not two numbers, yet data goes on at line 4"},
      {"a footer before more data", "1\t2\nend\n\n3\t4\n",
       ":2: 'end' is not two numbers, yet data goes on at line 4"},
      {"a decimal comma where commas separate", "1,5,2\n3,5,4\n",
       ": no line holds two numbers (x and y)"},
      {"nothing numeric", "x,y\nabc,def\n", ": no line holds two numbers (x and y)"},
      {"an empty file", "", ": no line holds two numbers (x and y)"},
      {"an x unit of no wavenumber", "XUNITS,HZ\n1,2\n",
       ":1: the x unit 'HZ' is not 1/CM, MICROMETERS or NANOMETERS"},
      {"a wavelength of 0", "XUNITS,NANOMETERS\n500,1\n0,2\n",
       ":3: x = 0 NANOMETERS has no wavenumber"},
      {"a mass spectrum", "DATA TYPE,MASS SPECTRUM\n1,2\n",
       ":1: the data type 'MASS SPECTRUM' is not an IR or Raman spectrum"},
      {"UTF-16",
       std::string("\xFF\xFE"
                   "1\0,\0"
                   "2\0\n\0",
                   10),
       ":1: the file is UTF-16 text; vibspec reads ASCII or UTF-8: save it as UTF-8"},
      {"numbers that overflow", "1e999,1\n", ": no line holds two numbers (x and y)"},
      // A file of several spectra side by side names its first line of numbers and the count.
      {"three columns", "x\ty1\ty2\n400\t0.1\t0.2\n401\t0.2\t0.3\n",
       ": no line holds two numbers (x and y) in columns separated by a TAB, a semicolon, a "
       "comma or blanks; line 2 ('400?0.1?0.2') holds 3 numbers separated by TABs: vibspec reads "
       "two columns, x and y; save x with the column you want as a file of its own"},
      {"four columns and a trailing comma", "1,2,3,4,\n",
       ": no line holds two numbers (x and y) in columns separated by a TAB, a semicolon, a "
       "comma or blanks; line 1 ('1,2,3,4,') holds 4 numbers separated by commas: vibspec reads "
       "two columns, x and y; save x with the column you want as a file of its own"},
      // The memory stays bounded on a line that never ends.
      {"an endless line", "1,2\n" + std::string(2 << 20, '3'),
       ": line 2 is longer than 1 MiB; no spectrum file has such lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("bad.csv", c.text);
    try {
      read_text_spectrum(path);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      // rfind with position 0 tests for a prefix: the message must begin with the path followed by
      // the expected text, and anything the reader adds after it passes.
      EXPECT_EQ(std::string(error.what()).rfind(path + c.message, 0), 0u) << error.what();
    }
  }
}

// Several spectra side by side: read by the columns chosen, by number or heading; refused
// naming them where none were chosen.
TEST(TextSpectrumReader, ReadsTheColumnsChosen) {
  // The fixture holds four columns: a wavenumber heading followed by three films.
  const std::string three = testing::fixture("text_three_columns.txt");
  const std::vector<double> x = {1000, 1001.5, 1003};
  struct Case {
    const char* x_column;
    const char* y_column;
    std::vector<double> y;
    std::string note;
  } cases[] = {
      {"",
       "3",
       {0.20, 0.25, 0.50},
       "x from column 1 ('Wavenumber (cm-1)') and y from column 3 ('film B') of the 4."},
      {"1",
       "film C",
       {0.30, 0.35, 0.60},
       "x from column 1 ('Wavenumber (cm-1)') and y from column 4 ('film C') of the 4."},
      {"wavenumber(CM-1)",
       "FILM_A",
       {0.10, 0.15, 0.40},
       "x from column 1 ('Wavenumber (cm-1)') and y from column 2 ('film A') of the 4."},
  };
  // Columns are chosen by 1-based number or by heading, and an empty x_column leaves x at column
  // 1. Headings match loosely: 'wavenumber(CM-1)' finds 'Wavenumber (cm-1)' and 'FILM_A' finds
  // 'film A'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y_column);
    MeasuredChoice choice;
    choice.x_column = c.x_column;
    choice.y_column = c.y_column;
    const MeasuredSpectrum s = read_text_spectrum(three, nullptr, choice);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, c.y);
    // The note naming the chosen columns must come first among the notes.
    EXPECT_EQ(s.notes.front(), c.note);
  }
  // Without a choice, a file of more than two columns is refused with a kColumns error. Its items
  // list every column as "number: heading", so the columns can be offered for choosing.
  try {
    read_text_spectrum(three);
    ADD_FAILURE() << "no error";
  } catch (const SpectrumChoiceError& error) {
    EXPECT_EQ(error.kind, SpectrumChoiceError::Kind::kColumns);
    EXPECT_EQ(error.items, (std::vector<std::string>{"1: Wavenumber (cm-1)", "2: film A",
                                                     "3: film B", "4: film C"}));
  }
  // Two columns swapped.
  TempDir dir;
  // With x as column 2 and y as column 1, the text's '5 1000' yields x = 1000.
  MeasuredChoice swapped;
  swapped.x_column = "2";
  swapped.y_column = "1";
  EXPECT_EQ(read_text_spectrum(dir.write("two.txt", "5 1000\n6 1001\n"), nullptr, swapped).x,
            (std::vector<double>{1000, 1001}));

  // Unlike the earlier refusals, these messages are compared whole. The three bad choices are a
  // number past the column count, an unknown heading, and the same column for x and y.
  struct Bad {
    const char* x_column;
    const char* y_column;
    std::string message;  // after "FILE"
  } bad[] = {
      {"", "5", ":2: the y column '5' was chosen, but the data hold 4 columns, from 1 to 4"},
      {"", "film D",
       ":2: the y column 'film D' was chosen, but no column is headed so; the 4 columns of the "
       "data are 'Wavenumber (cm-1)', 'film A', 'film B', 'film C': choose by heading or by "
       "number"},
      {"2", "film A", ":2: x and y are both column 2; choose two different columns"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.y_column);
    MeasuredChoice choice;
    choice.x_column = b.x_column;
    choice.y_column = b.y_column;
    try {
      read_text_spectrum(three, nullptr, choice);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()), three + b.message);
    }
  }
}

// A header's NPOINTS must count the points read: a JASCO export cut in half is refused. FIRSTX
// and LASTX off the data are noted. Lines may end with CR alone.
TEST(TextSpectrumReader, ChecksTheHeadersCountAndEnds) {
  // The fixture's header gives NPOINTS 12 while its data hold 6 points, so the reader must throw
  // rather than return a short spectrum.
  const std::string cut = testing::fixture("text_jasco_cut.csv");
  try {
    read_text_spectrum(cut);
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()),
              cut +
                  ":9: the header's NPOINTS says 12 points, but the data from line 12 hold 6: "
                  "the file is cut short, and would be drawn as if it were whole");
  }
  TempDir dir;
  // Only the first notes of each case are compared. The 'LASTX off' case also shows semicolon
  // separators with decimal commas: the header's 1003,5 is reported beside the data's last x,
  // 1002, and the data are kept.
  struct Case {
    const char* name;
    std::string text;
    std::size_t points;
    std::vector<std::string> notes;  // the first ones
  } cases[] = {
      {"the count and ends agree",
       "NPOINTS,3\nFIRSTX,1000.0\nLASTX,1002.0\n1000,1\n1001,2\n1002,3\n",
       3,
       {"3 header lines before the data at line 4 passed over."}},
      {"LASTX off",
       "NPOINTS;3\nFIRSTX;1000,0\nLASTX;1003,5\n1000;1\n1001;2\n1002;3\n",
       3,
       {"The header's LASTX 1003,5 (line 3) disagrees with the data's last x, 1002: the data "
        "are taken."}},
      {"CR line ends",
       "1\t2\r3\t4\r",
       2,
       {"The lines end with a carriage return alone (as on old Mac OS), not a line feed: read "
        "all the same."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasuredSpectrum s = read_text_spectrum(dir.write("s.csv", c.text));
    EXPECT_EQ(s.x.size(), c.points);
    // The size is asserted first so that begin() plus the expected count cannot run past the end
    // of notes.
    ASSERT_GE(s.notes.size(), c.notes.size());
    EXPECT_EQ(std::vector<std::string>(
                  s.notes.begin(), s.notes.begin() + static_cast<std::ptrdiff_t>(c.notes.size())),
              c.notes);
  }
}

// Reads files exported by other software, found under the real outputs folder. The point count,
// both ends of x and the first y are compared to values taken from those files; EXPECT_DOUBLE_EQ
// allows a few units in the last place.
TEST(TextSpectrumReader, ReadsTheRealFiles) {
  VIBSPEC_NEEDS_REAL_OUTPUTS();
  const std::string folder = testing::real_outputs() + "/experiment/";
  struct Case {
    const char* file;
    std::size_t points;
    double first_x, last_x, first_y;
    YUnit unit;
    std::size_t trailing;  // lines passed over after the data, 0 for none
  } cases[] = {
      {"wincowgerDEV__OpenSpecy-package__inst__extdata__ftir_pva_without_header.csv", 863, 674.9918,
       3999.809, 0.01356988, YUnit::kArbitrary, 0},
      {"garrekstemo__JASCOFiles.jl__test__data__ftir_test.csv", 12447, 999.9101, 7000.335, 0.572538,
       YUnit::kAbsorbance, 0},
      {"garrekstemo__JASCOFiles.jl__test__data__raman_test.csv", 1024, 545.8049, 1597.9994, 199,
       YUnit::kArbitrary, 0},
      {"h2020charisma__ramanchada2__src__ramanchada2__auxiliary__spectra__datasets2__FMNT-M_"
       "Ho785__nCAL10_iR785_OP01_6000msx4.txt",
       1006, 120.387, 3199.64, 1154.77, YUnit::kArbitrary, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const MeasuredSpectrum s = read_text_spectrum(folder + c.file);
    // ASSERT stops the case before front() and back() could be called on an empty vector.
    ASSERT_EQ(s.x.size(), c.points);
    EXPECT_DOUBLE_EQ(s.x.front(), c.first_x);
    EXPECT_DOUBLE_EQ(s.x.back(), c.last_x);
    EXPECT_DOUBLE_EQ(s.y.front(), c.first_y);
    EXPECT_EQ(s.y_unit, c.unit);
  }
}

}  // namespace
}  // namespace vibspec
