/*
 * Drives the application's commands through a CommandContext wired to a Workspace, Controls,
 * scripted FakeDialogs and two RecordingSurfaces. Each check then looks at the workspace, the
 * dialogs' messages and notes, the drawing calls and the files on disk. Answers for the open, save
 * and choice dialogs are queued on FakeDialogs before the command that consumes them. Many tests
 * copy the workspace and controls before a command that must fail, then compare afterwards. This
 * shows that a failure throws an AppError-derived exception, leaves state and files as they were,
 * and lets every command keep working. Others compare notes and error messages word for word.
 */
#include "core/commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string_view>

#include "core/errors.h"
#include "core/measured_commands.h"
#include "core/read/num_text.h"
#include "support/output_generator.h"
#include "support/recording_surface.h"
#include "tests/fakes/fake_dialogs.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_data.h"

namespace vibspec {
namespace {

using testing::FakeDialogs;
using testing::RecordingSurface;
using testing::TempDir;

// Our own outputs: IR runs of 7, 6 and 3 modes and a Raman run of 4 (tests/data/README.md).
const std::string kFixtures = VIBSPEC_FIXTURES;
// These paths lie in kFixtures, which the remembered-directory checks below compare against.
const std::string kIr7 = testing::fixture("acetylene_ir.out");
const std::string kIr6 = testing::fixture("formaldehyde_hpmodes.out");
const std::string kIr3 = testing::fixture("hcn_ts.out");
const std::string kRaman4 = testing::fixture("co2_raman.out");

// A workspace started in a temporary directory, with the dialogs, controls and both surfaces.
class Session {
 public:
  // The main surface is 697 wide and the view 1047, values that show up as ws.gwidth after each
  // draws. ctx is declared last, so ws, controls, dialogs and both surfaces exist when it binds to
  // them. dirinfo0 makes the first open dialog start in the temporary directory.
  Session() : main(697, 297), view(1047, 585), ctx{ws, controls, dialogs, &main, &view} {
    ws.dirinfo0 = dir.path();
  }
  // Imports change the current directory; the next test starts where this one did.
  ~Session() { std::filesystem::current_path(saved_directory); }
  // Queues the open dialog's answer before running the command; std::nullopt plays a cancelled
  // dialog.
  void import(ImportKind kind, std::optional<std::string> path) {
    dialogs.open_answers.push_back(std::move(path));
    import_command(ctx, kind);
  }

  // Declared first so it holds the working directory from before anything in the session ran; the
  // destructor restores it.
  std::filesystem::path saved_directory = std::filesystem::current_path();
  TempDir dir;
  Workspace ws;
  Controls controls;
  FakeDialogs dialogs;
  RecordingSurface main;
  RecordingSurface view;
  CommandContext ctx;
};

TEST(ImportCommand, FillsSlotsInOrderAndDrawsOnBothSurfaces) {
  Session s;
  s.import(kIr, kIr7);
  EXPECT_EQ(s.ws.nspec, 1);
  EXPECT_EQ(s.ws.vib_type, kIr);
  EXPECT_EQ(s.ws.FileDum[1], kIr7);
  // 8 rows: the header plus the 7 modes of the acetylene output.
  EXPECT_EQ(s.ws.StringGrid1.row_count(), 8);
  EXPECT_EQ(s.ws.StringGrid1.cell(1, 1), "551.2987");
  // 20,001 samples, the ends of 20,000 intervals.
  EXPECT_EQ(s.ws.spectra.x_calc.size(), 20001u);
  EXPECT_FALSE(s.controls.Xmin.empty());
  EXPECT_FALSE(s.main.calls.empty());
  EXPECT_FALSE(s.view.calls.empty());
  EXPECT_EQ(s.ws.gwidth, 1047);  // the view is drawn last
  EXPECT_EQ(s.dialogs.messages, std::vector<std::string>{"Task Completed!"});
  EXPECT_EQ(s.dialogs.initial_dirs, std::vector<std::string>{s.dir.path()});
  // The directory of the imported file is written to the dirinfo file with a CRLF line end.
  EXPECT_EQ(testing::read_file(s.dir.file("dirinfo")), kFixtures + "\r\n");

  s.import(kIr, kIr6);
  EXPECT_EQ(s.ws.nspec, 2);
  EXPECT_EQ(s.ws.StringGrid2.row_count(), 7);
  // The second open dialog starts in the directory of the previous import, not in dirinfo0.
  EXPECT_EQ(s.dialogs.initial_dirs.back(), kFixtures);  // the remembered directory

  // A third import re-reads slot 2 after the message; table 1 stays.
  const TextGrid table1 = s.ws.StringGrid1;
  s.dialogs.messages.clear();
  s.import(kIr, kIr3);
  EXPECT_EQ(s.dialogs.messages.front(),
            "Re-reading the Second Spectrum!! If not the case, Reset All Data!!");
  EXPECT_EQ(s.ws.nspec, 2);
  EXPECT_EQ(s.ws.FileDum[2], kIr3);
  // 4 rows: the header plus the 3 modes of the HCN output now in slot 2.
  EXPECT_EQ(s.ws.StringGrid2.row_count(), 4);
  EXPECT_TRUE(s.ws.StringGrid1 == table1);
}

TEST(ImportCommand, RefusedOrCancelledChangesNothing) {
  Session s;
  s.import(kIr, std::nullopt);  // cancelled
  EXPECT_EQ(s.ws.nspec, 0);
  EXPECT_TRUE(s.dialogs.messages.empty());
  // A cancelled dialog writes no directory memory.
  EXPECT_FALSE(std::filesystem::exists(s.dir.file("dirinfo")));

  s.import(kIr, kIr7);
  s.dialogs.messages.clear();
  s.dialogs.initial_dirs.clear();
  s.import(kRaman, kRaman4);
  EXPECT_EQ(
      s.dialogs.messages,
      std::vector<std::string>{"Error!! You have imported the IR data for the first spectrum!!"});
  // The kind check against slot 1 happens before any open dialog is shown.
  EXPECT_TRUE(s.dialogs.initial_dirs.empty());  // no dialog was shown
  EXPECT_EQ(s.ws.nspec, 1);
}

TEST(ImportCommand, AFailedImportLeavesTheWorkspaceAsItWas) {
  Session s;
  s.import(kIr, kIr7);
  const Workspace before = s.ws;
  const Controls controls_before = s.controls;
  // The frequency token does not parse; two filler lines stand before the IR Inten marker.
  const std::string bad_value =
      s.dir.write("bad.out", " Frequencies --  ********\n b\n c\n IR Inten    --  1.0\n");
  struct Case {
    const char* name;
    std::string path;
    const char* message_part;
  };
  const Case cases[] = {
      {"missing file", s.dir.file("missing.out"), "missing.out"},
      {"no marker", s.dir.write("plain.out", "nothing here\n"), "no vibrational frequencies"},
      {"not a number", bad_value, "'********' is not a valid floating point value"},
      {"a directory", s.dir.path(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.dialogs.open_answers.push_back(c.path);
    try {
      import_command(s.ctx, kIr);
      ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
    // After every case the workspace still holds only the first import, with its tables, samples
    // and range unchanged.
    EXPECT_EQ(s.ws.nspec, 1);
    EXPECT_EQ(s.ws.FileDum, before.FileDum);
    EXPECT_TRUE(s.ws.StringGrid1 == before.StringGrid1);
    EXPECT_TRUE(s.ws.StringGrid2 == before.StringGrid2);
    EXPECT_EQ(s.ws.spectra.y_calc, before.spectra.y_calc);
    EXPECT_EQ(s.ws.spectra.x_calc, before.spectra.x_calc);
    EXPECT_EQ(s.ws.spectra.gymax, before.spectra.gymax);
    EXPECT_EQ(s.controls.Xmin, controls_before.Xmin);
    // The directory memory still follows the chosen file.
    EXPECT_EQ(s.ws.dirinfo, directory_part(c.path));
  }
  // And everything still works afterwards.
  s.import(kIr, kIr6);
  EXPECT_EQ(s.ws.nspec, 2);
  redraw_command(s.ctx);
  reset_all_command(s.ctx);
  EXPECT_EQ(s.ws.nspec, 0);
}

// "Show measured spectrum..." on a file of several spectra asks which one in a list; a cancel
// leaves the view as it was.
TEST(ShowMeasuredCommand, AsksWhichSpectrumOfAFileOfSeveral) {
  Session s;
  s.import(kIr, kIr7);
  s.dialogs.open_answers.push_back(testing::fixture("jcamp_two_blocks.jdx"));
  // No choice answer is queued, so the list of spectra is cancelled and nothing is shown.
  show_measured_command(s.ctx);  // the list cancelled
  EXPECT_FALSE(s.ws.measured.has_value());
  ASSERT_EQ(s.dialogs.choices_shown.size(), 1u);
  // Entries are numbered from 1 and name each block's title and starting line.
  EXPECT_EQ(s.dialogs.choices_shown[0],
            (std::vector<std::string>{"1: 'ethanol, liquid film' (line 10)",
                                      "2: 'ethanol, gas' (line 22)"}));
  EXPECT_EQ(s.dialogs.questions[0], "jcamp_two_blocks.jdx holds several spectra. Show which one?");

  s.dialogs.open_answers.push_back(testing::fixture("jcamp_two_blocks.jdx"));
  // The choice index is 0-based: 1 picks the second entry, "ethanol, gas".
  s.dialogs.choose_answers.push_back(1);
  show_measured_command(s.ctx);
  ASSERT_TRUE(s.ws.measured.has_value());
  EXPECT_EQ(s.ws.measured->x, (std::vector<double>{3000, 3005, 3010}));
  EXPECT_EQ(s.dialogs.notes.front(),
            "jcamp_two_blocks.jdx: Spectrum 2 of the 2 in this compound file of 3 blocks: "
            "'ethanol, gas', lines 22 to 33.");

  // Columns: x, then y.
  s.dialogs.open_answers.push_back(testing::fixture("text_three_columns.txt"));
  // 0 picks "1: Wavenumber (cm-1)" as x, then 3 picks "4: film C" as y.
  s.dialogs.choose_answers.push_back(0);
  s.dialogs.choose_answers.push_back(3);
  show_measured_command(s.ctx);
  ASSERT_TRUE(s.ws.measured.has_value());
  EXPECT_EQ(s.ws.measured->y, (std::vector<double>{0.30, 0.35, 0.60}));
  EXPECT_EQ(
      s.dialogs.choices_shown.back(),
      (std::vector<std::string>{"1: Wavenumber (cm-1)", "2: film A", "3: film B", "4: film C"}));
}

TEST(RedrawCommand, NarrowedRangeKeepsTheGrid) {
  Session s;
  s.import(kIr, kIr7);
  s.import(kIr, kIr6);
  const std::vector<double> x = s.ws.spectra.x_calc;
  const std::vector<double> y = s.ws.spectra.y_calc;
  s.controls.Xmin = "1000";
  s.controls.Xmax = "2000";
  s.main.calls.clear();
  // A redraw only narrows the shown range; the sampled grid and intensities stay as they were.
  redraw_command(s.ctx);
  EXPECT_EQ(s.ws.spectra.x_calc, x);
  EXPECT_EQ(s.ws.spectra.y_calc, y);
  EXPECT_EQ(s.ws.spectra.gxmin, 1000);
  EXPECT_EQ(s.ws.spectra.gxmax, 2000);
  EXPECT_EQ(s.controls.Xmin, "1000");
  EXPECT_FALSE(s.main.calls.empty());

  // A malformed range changes nothing.
  const Spectra before = s.ws.spectra;
  s.controls.Xmin = "abc";
  // A non-numeric Xmin throws before the range or the difference spectrum is touched.
  EXPECT_THROW(redraw_command(s.ctx), ConversionError);
  EXPECT_EQ(s.ws.spectra.gxmin, before.gxmin);
  EXPECT_EQ(s.ws.spectra.y3_calc, before.y3_calc);
}

TEST(RedrawCommand, XminAboveXmaxIsRefusedAndChangesNothing) {
  Session s;
  s.import(kIr, kIr7);
  const Spectra before = s.ws.spectra;
  s.main.calls.clear();
  s.dialogs.messages.clear();
  s.controls.Xmin = "3000";
  s.controls.Xmax = "1000";
  try {
    redraw_command(s.ctx);
    FAIL() << "no error";
  } catch (const FloatError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The plot range is reversed: Xmin (3000) is above Xmax (1000); type the lower "
              "wavenumber into Xmin (the resizable view's Plot menu has \"High to low "
              "wavenumber\")");
  }
  // A reversed range is refused before anything is drawn on the main surface.
  EXPECT_TRUE(s.main.calls.empty());
  EXPECT_TRUE(s.dialogs.messages.empty());  // no "Task Completed!"
  EXPECT_EQ(s.ws.spectra.gxmin, before.gxmin);
  EXPECT_EQ(s.ws.spectra.gymax, before.gymax);
}

TEST(SpectrumNotes, ImaginaryModesAreNamedAndLeftOutOnlyWhenChosen) {
  Session s;
  s.import(kIr, kIr3);
  ASSERT_EQ(s.dialogs.notes.size(), 1u);
  EXPECT_EQ(s.dialogs.notes[0],
            kIr3 +
                ": 1 imaginary mode (-1134.5432 cm-1); it is drawn as a band at negative "
                "wavenumber");
  // dxmin lies below the imaginary mode's frequency, so its negative-wavenumber band falls inside
  // the sampled range.
  EXPECT_LT(s.ws.spectra.dxmin, -1134.5432);

  // Left out: the table keeps the mode, and the spectrum is exactly that of the same output
  // whose imaginary mode adds nothing (a mode of no intensity at the first real frequency).
  Session left_out;
  left_out.ctx.leave_out_imaginary = true;
  left_out.ctx.how_to_leave_out_imaginary = "never said when they are left out";
  const std::string ts =
      left_out.dir.write("ts.out", testing::three_modes({"-500.0000", "1000.0000", "2000.0000"},
                                                        {"50.0000", "10.0000", "20.0000"}));
  left_out.import(kIr, ts);
  EXPECT_EQ(left_out.ws.StringGrid1.cell(1, 1), "-500.0000");
  EXPECT_EQ(left_out.dialogs.notes,
            std::vector<std::string>{ts + ": 1 imaginary mode (-500.0000 cm-1); it is left out of "
                                          "the spectrum"});
  Session silent;
  const std::string zero =
      silent.dir.write("zero.out", testing::three_modes({"1000.0000", "1000.0000", "2000.0000"},
                                                        {"0.0000", "10.0000", "20.0000"}));
  silent.import(kIr, zero);
  EXPECT_TRUE(silent.dialogs.notes.empty());
  // Same grid and same intensities: a left-out mode changes neither the sampled range nor any
  // sample.
  EXPECT_EQ(left_out.ws.spectra.x_calc, silent.ws.spectra.x_calc);
  EXPECT_EQ(left_out.ws.spectra.y_calc, silent.ws.spectra.y_calc);
  EXPECT_EQ(left_out.controls.Xmin, silent.controls.Xmin);

  // As spectrum 2 as well: the difference is still formed.
  left_out.import(kIr, ts);
  silent.import(kIr, zero);
  EXPECT_EQ(left_out.ws.spectra.y3_calc, silent.ws.spectra.y3_calc);
  EXPECT_FALSE(left_out.ws.spectra.y3_calc.empty());
}

TEST(SpectrumNotes, ABandNarrowerThanTheSampleSpacingIsNoted) {
  struct Case {
    const char* shape;
    const char* sigma;
    const char* fwhm;
    const char* gauss_percent;
    const char* note;  // the start of the note; nullptr: none
  };
  // acetylene's grid: 20,000 intervals over 551.2987..3500.8434 widened, 0.1917... cm-1 apart.
  const Case cases[] = {
      {"0", "0.01", "1", "50", "The Gaussian width \xCF\x83 = 0.01 cm-1 is below the sample"},
      {"1", "0.01", "0.05", "50", "The Lorentzian width (FWHM) = 0.05 cm-1 is below the sample"},
      {"1", "0.01", "1", "50", nullptr},               // the Gaussian is not in use
      {"2", "0.01", "1", "0", nullptr},                // nor at a share of 0 %
      {"2", "0.01", "1", "30", "The Gaussian width"},  // but at 30 %
      {"0", "0.2", "1", "50", nullptr},                // one spacing or more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + c.sigma + " " + c.fwhm + " " + c.gauss_percent);
    Session s;
    s.controls.function_selection.text = c.shape;
    s.controls.broadening_factor = c.sigma;
    s.controls.broadening_lztn = c.fwhm;
    s.controls.SpinEdit3.text = c.gauss_percent;
    // SpinEdit4 holds the other share, e.g. 30 gives "70".
    s.controls.SpinEdit4.text = std::to_string(100 - std::stoi(c.gauss_percent));
    s.import(kIr, kIr7);
    if (c.note == nullptr) {
      EXPECT_TRUE(s.dialogs.notes.empty());
    } else {
      ASSERT_EQ(s.dialogs.notes.size(), 1u);
      // rfind with position 0 matches only at the start, so this checks that the note begins with
      // c.note.
      EXPECT_EQ(s.dialogs.notes[0].rfind(c.note, 0), 0u) << s.dialogs.notes[0];
    }
  }
}

// The view's picture measures its texts; this one runs out of memory doing so when told.
class FailingTextSurface : public RecordingSurface {
 public:
  using RecordingSurface::RecordingSurface;
  int text_width(std::string_view utf8) const override {
    // Throws only once fail is switched on, so a test can first draw normally and then make the
    // next draw fail.
    if (fail) throw std::bad_alloc();
    return RecordingSurface::text_width(utf8);
  }
  bool fail = false;
};

// The main plot was once redrawn with the new range before the view failed, while the workspace
// kept the old range: the read-out then mapped its pixels with the wrong one.
TEST(Commands, AFailureWhileDrawingLeavesBothPicturesAndTheWorkspace) {
  struct Case {
    const char* name;
    std::function<void(Session&)> run;
  };
  const Case cases[] = {
      {"update to a new range",
       [](Session& s) {
         s.controls.Xmin = "1000";
         s.controls.Xmax = "2000";
         redraw_command(s.ctx);
       }},
      {"import of a second file", [](Session& s) { s.import(kIr, kIr6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    FailingTextSurface view(1047, 585);
    s.ctx.view_surface = &view;
    s.ctx.view_style = PlotStyle{true, false};
    s.import(kIr, kIr7);
    const std::vector<std::string> main_calls = s.main.calls;
    const std::vector<std::string> view_calls = view.calls;
    const Spectra spectra = s.ws.spectra;
    const std::int32_t gwidth = s.ws.gwidth;
    // Failure is switched on only after the first import has drawn successfully on both surfaces.
    view.fail = true;
    EXPECT_THROW(c.run(s), std::bad_alloc);
    // Neither surface records a new call, and the workspace keeps its range, width and samples.
    // Both pictures and the workspace therefore stay consistent with each other.
    EXPECT_EQ(s.main.calls, main_calls);
    EXPECT_EQ(view.calls, view_calls);
    EXPECT_EQ(s.ws.nspec, 1);
    EXPECT_EQ(s.ws.gwidth, gwidth);
    EXPECT_EQ(s.ws.spectra.gxmin, spectra.gxmin);
    EXPECT_EQ(s.ws.spectra.gxmax, spectra.gxmax);
    EXPECT_EQ(s.ws.spectra.y_calc, spectra.y_calc);
  }
}

TEST(ResetAll, EmptiesSlotsTablesAndSamplesAndClearsBothPlots) {
  Session s;
  s.import(kIr, kIr7);
  s.import(kIr, kIr3);  // 3 modes into slot 2
  const std::vector<double> x = s.ws.spectra.x_calc;
  s.main.calls.clear();
  s.view.calls.clear();
  reset_all_command(s.ctx);
  EXPECT_EQ(s.ws.nspec, 0);
  EXPECT_EQ(s.ws.vib_type, kIr);
  // The reset tables are 4 empty rows, equal to a fresh TextGrid(4).
  EXPECT_EQ(s.ws.StringGrid1.row_count(), 4);
  EXPECT_EQ(s.ws.StringGrid2.row_count(), 4);
  EXPECT_TRUE(s.ws.StringGrid1 == TextGrid(4));
  EXPECT_TRUE(s.ws.StringGrid2 == TextGrid(4));
  // The sampled grid is kept while every difference sample is set to zero.
  EXPECT_EQ(s.ws.spectra.x_calc, x);
  for (double v : s.ws.spectra.y3_calc) ASSERT_EQ(v, 0.0);
  EXPECT_FALSE(s.main.calls.empty());
  EXPECT_FALSE(s.view.calls.empty());  // no traces or legend of the old data stay in the view
  EXPECT_EQ(s.ws.gwidth, 697);         // the main plot's, as before the view was cleared
  // The file name of slot 2 is kept after the reset.
  EXPECT_EQ(s.ws.FileDum[2], kIr3);

  // Now either kind is accepted into slot 1; a Redraw says there is nothing to update.
  s.dialogs.messages.clear();
  // With no data left, Redraw only shows a message instead of throwing.
  EXPECT_NO_THROW(redraw_command(s.ctx));
  EXPECT_EQ(s.dialogs.messages, std::vector<std::string>{"Error!! No data imported yet!!"});
  s.import(kRaman, kRaman4);
  EXPECT_EQ(s.ws.nspec, 1);
  EXPECT_EQ(s.ws.vib_type, kRaman);
}

TEST(ResetAll, BeforeAnyImportClearsWithoutError) {
  Session s;
  EXPECT_NO_THROW(reset_all_command(s.ctx));
  // Before any import the first table has a single row.
  EXPECT_EQ(s.ws.StringGrid1.row_count(), 1);
  EXPECT_NO_THROW(view_redraw_command(s.ctx));
}

TEST(SaveCommand, RefusesWithoutDataAndWritesWithIt) {
  Session s;
  save_command(s.ctx);
  EXPECT_EQ(s.dialogs.messages, std::vector<std::string>{"Error!! No data imported yet!!"});
  // A save with no data shows no save dialog.
  EXPECT_TRUE(s.dialogs.initial_dirs.empty());

  s.import(kIr, kIr7);
  std::filesystem::create_directory(s.dir.file("reports"));
  s.dialogs.save_answers.push_back(s.dir.file("reports/out.txt"));
  save_command(s.ctx);
  // Saving moves the directory memory to the folder of the saved report.
  EXPECT_EQ(s.ws.dirinfo, s.dir.file("reports"));
  // 56 bytes: the 54-character first line plus CRLF.
  EXPECT_EQ(testing::read_file(s.dir.file("reports/out.txt")).substr(0, 56),
            "Calculated using the following two Gaussian log files.\r\n");
  s.dialogs.open_answers.push_back(std::nullopt);
  import_command(s.ctx, kIr);
  EXPECT_EQ(s.dialogs.initial_dirs.back(), s.dir.file("reports"));
}

TEST(SaveCommand, RefusesToReplaceAnImportedOutput) {
  Session s;
  const std::string input = s.dir.write("in.out",
                                        " Frequencies --   100.0   200.0   300.0\n"
                                        " Red. masses --   1.0 1.0 1.0\n"
                                        " Frc consts  --   1.0 1.0 1.0\n"
                                        " IR Inten    --   1.0 2.0 3.0\n");
  s.import(kIr, input);
  const std::string before = testing::read_file(input);
  // The same file spelled with "/./" is still refused, so the check does not rest on an exact
  // string match with the imported path.
  s.dialogs.save_answers.push_back(s.dir.path() + "/./in.out");
  try {
    save_command(s.ctx);
    ADD_FAILURE() << "saved over the input";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write " + s.dir.path() +
                                             "/./in.out: it is the imported output " + input +
                                             "; choose another name");
  }
  // The imported output keeps its bytes.
  EXPECT_EQ(testing::read_file(input), before);
}

TEST(Commands, MessagesNameTheFileTheLineTheModeAndTheColumn) {
  // Six lines: one mode block of three modes, then an atom table.
  const std::string ir_block =
      " Frequencies --   100.0   200.0   300.0\n"
      " Red. masses --   1.0 1.0 1.0\n"
      " Frc consts  --   1.0 1.0 1.0\n"
      " IR Inten    --   1.0 2.0 3.0\n"
      "  Atom  AN      X      Y      Z\n"
      "     1   6     0.00   0.00   0.00\n";
  struct Case {
    const char* name;
    ImportKind kind;
    std::string text;
    std::string message;  // after "PATH: "
    const char* shape = "1";
  };
  const Case cases[] = {
      {"an IR output opened as Raman", kRaman, "title\n" + ir_block,
       "no Raman activities at line 6 (mode 1); is this an IR-only output? Open it with "
       "\"Open Gaussian IR (Freq=Default)\""},
      {"a bad intensity in the second block", kIr,
       ir_block + " Frequencies --   400.0\n a\n b\n IR Inten    --   ****\n",
       "line 10 (mode 4, IR Inten): '****' is not a valid floating point value"},
      {"a NUL inside a value", kIr,
       std::string(" Frequencies --   61.\0x 2 3\n", 28) + ir_block.substr(40),
       "line 1 (mode 1, Frequencies): '61.\\x00x' is not a valid floating point value"},
      {"a frequency beyond any sample", kIr,
       " Frequencies --   100.0   1e308   300.0\n" + ir_block.substr(40),
       "line 1 (mode 2, Frequencies '1e308', IR Inten '2.0'): Floating point overflow in the "
       "Gaussian exponent: a band is too far from the samples for the width broadening_factor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.controls.function_selection.text = c.shape;
    const std::string path = s.dir.write("x.out", c.text);
    try {
      s.import(c.kind, path);
      ADD_FAILURE() << "imported";
    } catch (const AppError& error) {
      EXPECT_EQ(std::string(error.what()), path + ": " + c.message);
    }
    // After a refused import, no slot is filled.
    EXPECT_EQ(s.ws.nspec, 0);
  }
}

// Calls a hook at each of the first `calls` shares reported: a job writing the file meanwhile.
class WriterAtWork : public Progress {
 public:
  WriterAtWork(int calls, std::function<void()> hook) : calls_(calls), hook_(std::move(hook)) {}
  // Returns true each time so the read goes on; the hook runs for the first calls_ shares only, as
  // calls_ counts down past zero.
  bool advance(double) override {
    if (calls_-- > 0) hook_();
    return true;
  }

 private:
  int calls_;
  std::function<void()> hook_;
};

// The bytes of every file in a folder and below.
std::map<std::string, std::string> folder_bytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Only regular files are compared; directories and other entries are skipped.
    if (entry.is_regular_file()) files[entry.path().string()] = testing::read_file(entry.path());
  }
  return files;
}

std::string utf16(const std::string& text, bool big_endian, bool byte_order_mark) {
  // Prefixes the byte order mark for the chosen order, then turns each byte into a 16-bit unit
  // with a zero high byte.
  std::string out = byte_order_mark ? (big_endian ? "\xfe\xff" : "\xff\xfe") : "";
  for (const char c : text) {
    out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

// Files that a tester found read wrongly or told of unclearly. Each import either fails with a
// message that says what is wrong and leaves the workspace and every file as they were, or
// imports the table as before and says, with "Task Completed!", what the user should know.
TEST(ImportCommand, SaysWhatIsWrongWithAFileAndChangesNothing) {
  const std::string raman = testing::read_file(kRaman4);  // 4 modes; markers at lines 45 and 58
  const std::string modes =
      testing::three_modes({"100.0", "200.0", "300.0"}, {"1.0", "2.0", "3.0"});
  // Skips past `lines` line feeds and then keeps `keep` further bytes, cutting the Raman output
  // mid-file.
  auto cut = [&raman](int lines, std::size_t keep) {  // the first lines, then keep bytes more
    std::size_t at = 0;
    for (int k = 0; k < lines; ++k) at = raman.find('\n', at) + 1;
    return raman.substr(0, at + keep);
  };
  auto replaced = [&raman](const std::string& from, const std::string& to) {
    std::string text = raman;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // 1,500,000 line feeds put the second copy of modes well past the 1,200,000 bytes the shrinking
  // writer keeps.
  const std::string filler(1'500'000, '\n');
  // The NUL and "12" are separate literals so the compiler does not read the escape as octal \012,
  // a line feed. The 28-byte length keeps the NUL.
  const std::string nul_digits(
      " Frequencies --   61.\0"
      "12 2 3\n",
      28);
  struct Case {
    const char* fault;
    std::string name;
    std::string text;
    ImportKind kind;
    std::string message;  // "@" stands for the file's path
    int rows = 0;         // the imported table's rows, header included; 0: the import fails
    std::function<void(const std::string&)> writer = nullptr;  // at the reader's first shares
    int writes = 0;
    std::function<void(Controls&)> set = nullptr;
  };
  const Case cases[] = {
      {"a job rewrites the output while it is read", "shrinks.out", modes + filler + modes, kIr,
       "@ shrank while it was read (1200000 of " +
           std::to_string(2 * modes.size() + filler.size()) + " bytes); is a job still writing it?",
       0, [](const std::string& path) { ::truncate(path.c_str(), 1'200'000); }, 1},
      {"a job appends to the output while it is read", "grows.out", modes, kIr, "Task Completed!",
       4, [&modes](const std::string& path) { std::ofstream(path, std::ios::app) << modes; }, 20},
      {"a NUL in a marker line", "nul_marker.out",
       replaced("IR Inten    --    548", std::string("IR In\0en    --    548", 21)), kRaman,
       "@: line 58 is an \"IR Inten    --\" line damaged by NUL bytes: ' IR In\\x00en    --    "
       "548.1706'; its modes cannot be read. Is the file damaged?"},
      {"cut inside a value of the last mode block", "cut_value.out", cut(60, 22), kRaman,
       "@: the file ends at line 61, inside the mode block of line 58; its last values may be cut "
       "off or missing. Is the output truncated?\nTask Completed!",
       5},
      {"cut inside a Raman Activ line", "cut_activity.out", cut(58, 10), kRaman,
       "@: the file ends inside line 59 (mode 4, Raman Activ ''); is the output truncated?"},
      {"cut before the marker of a block", "cut_group.out", cut(55, 0), kRaman,
       "@: the file ends at line 55, inside a mode block before its \"IR Inten    --\" line; the "
       "modes of that block are not read. Is the output truncated?\nTask Completed!",
       4},
      {"CR line ends only", "mac.out",
       [&raman] {
         std::string text = raman;
         std::replace(text.begin(), text.end(), '\n', '\r');
         return text;
       }(),
       kRaman,
       "@ has CR line ends only (a text file of old Mac OS), and no line feeds; convert them "
       "first, e.g. tr '\\r' '\\n' < OLD > NEW"},
      {"UTF-16 with a byte order mark", "utf16.out", utf16(raman, false, true), kRaman,
       "@ is UTF-16 text (as Windows saves \"Unicode\"), not the 8-bit text outputs are written "
       "in; convert it first, e.g. iconv -f UTF-16 -t UTF-8 OLD > NEW"},
      {"UTF-16 little-endian without one", "utf16le.out", utf16(raman, false, false), kRaman,
       "@ is UTF-16 text (as Windows saves \"Unicode\"), not the 8-bit text outputs are written "
       "in; convert it first, e.g. iconv -f UTF-16 -t UTF-8 OLD > NEW"},
      {"UTF-16 big-endian without one", "utf16be.out", utf16(raman, true, false), kRaman,
       "@ is UTF-16 text (as Windows saves \"Unicode\"), not the 8-bit text outputs are written "
       "in; convert it first, e.g. iconv -f UTF-16 -t UTF-8 OLD > NEW"},
      {"a value of 500 kB", "long_value.out",
       " Frequencies --   " + std::string(500'000, '7') + "x 2 3\n" +
           modes.substr(modes.find(" Red.")),
       kIr,
       "@: line 1 (mode 1, Frequencies): '7777777777777777777777777777777777777777'\xe2\x80\xa6 "
       "(499961 more bytes) is not a valid floating point value"},
      {"a NUL before digits", "nul_digits.out", nul_digits + modes.substr(modes.find(" Red.")), kIr,
       "@: line 1 (mode 1, Frequencies): '61.\\x0012' is not a valid floating point value"},
      {"a line feed in the file's name", "bad\nname.out",
       " Frequencies --   ****\n b\n c\n IR Inten    --   1.0\n", kIr,
       "@: line 1 (mode 1, Frequencies): '****' is not a valid floating point value"},
      {"a factor of 1e308", "second.out", testing::read_file(kIr6), kIr,
       "Edit1: Floating point overflow: this factor times the scaling of 80 % times spectrum 1 "
       "exceeds the range of double in the difference spectrum",
       0, nullptr, 0, [](Controls& controls) { controls.Edit1 = "1e308"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Session s;
    // Directory memory is off so that imports write no dirinfo file into the folder whose bytes
    // are compared below.
    s.ctx.remember_directories = false;
    // A first spectrum of the same kind fills slot 1, so the tested file is read as spectrum 2.
    s.import(c.kind, c.kind == kIr ? kIr7 : kRaman4);
    s.dialogs.save_answers.push_back(s.dir.file("report.txt"));
    // A report saved before the test gives the folder a written file whose bytes must also stay
    // the same.
    save_command(s.ctx);
    const std::string path = s.dir.write(c.name, c.text);
    const Workspace before = s.ws;
    const Controls controls_before = s.controls;
    std::map<std::string, std::string> files = folder_bytes(s.dir.path());
    // The writer is built in every case but becomes the progress sink only when the case has one.
    WriterAtWork writer(c.writes, [&] { c.writer(path); });
    if (c.writer) s.ctx.progress = &writer;
    if (c.set) c.set(s.controls);
    std::string shown_path = path;
    // Line feeds in the path are shown as "\n" in messages, so the expected text escapes them the
    // same way.
    for (std::size_t at; (at = shown_path.find('\n')) != std::string::npos;) {
      shown_path.replace(at, 1, "\\n");
    }
    std::string message = c.message;
    if (const std::size_t at = message.find('@'); at != std::string::npos) {
      message.replace(at, 1, shown_path);
    }
    s.dialogs.messages.clear();
    // A note goes to the notes, and the completion message stays as it is.
    std::vector<std::string> notes;
    // A message ending in "\nTask Completed!" marks a successful import: the part before becomes
    // the one expected note.
    if (const std::size_t at = message.rfind("\nTask Completed!"); at != std::string::npos) {
      notes.push_back(message.substr(0, at));
      message = "Task Completed!";
    }
    s.dialogs.notes.clear();
    try {
      s.import(c.kind, path);
      EXPECT_EQ(s.dialogs.messages, std::vector<std::string>{message});
      EXPECT_EQ(s.dialogs.notes, notes);
      EXPECT_EQ(s.ws.StringGrid2.row_count(), c.rows);
    } catch (const AppError& error) {
      EXPECT_EQ(error.what(), message);
      EXPECT_EQ(c.rows, 0) << "refused";
      EXPECT_EQ(s.ws.nspec, 1);
      EXPECT_EQ(s.ws.FileDum, before.FileDum);
      EXPECT_TRUE(s.ws.StringGrid1 == before.StringGrid1);
      EXPECT_TRUE(s.ws.StringGrid2 == before.StringGrid2);
      EXPECT_EQ(s.ws.spectra.y_calc, before.spectra.y_calc);
      EXPECT_EQ(s.controls.Xmin, controls_before.Xmin);
    }
    // No file is written; only the writer at work changes its own.
    std::map<std::string, std::string> after = folder_bytes(s.dir.path());
    // The file the writer changes is dropped from both maps; every other file must keep its bytes.
    if (c.writer) files.erase(path), after.erase(path);
    EXPECT_TRUE(after == files);
  }
}

TEST(Commands, EveryCommandStillWorksAfterEveryKindOfFailure) {
  struct Failure {
    const char* name;
    std::function<void(Session&)> fail;
  };
  const Failure failures[] = {
      {"import of a missing file", [](Session& s) { s.import(kIr, s.dir.file("missing.out")); }},
      {"import without mode blocks",
       [](Session& s) { s.import(kIr, s.dir.write("plain.out", "no modes\n")); }},
      {"redraw with a malformed range",
       [](Session& s) {
         s.controls.Xmin = "x";
         redraw_command(s.ctx);
       }},
      {"redraw over an empty range",
       [](Session& s) {
         s.controls.Xmin = "1000";
         s.controls.Xmax = "1000";
         redraw_command(s.ctx);
       }},
      {"save into a missing directory",
       [](Session& s) {
         s.dialogs.save_answers.push_back(s.dir.file("missing/report.txt"));
         save_command(s.ctx);
       }},
      {"save with a malformed factor",
       [](Session& s) {
         s.controls.Edit1 = "one";
         s.dialogs.save_answers.push_back(s.dir.file("report.txt"));
         save_command(s.ctx);
       }},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Session s;
    s.import(kIr, kIr7);
    const Controls good = s.controls;
    EXPECT_THROW(f.fail(s), AppError);
    // Good controls are restored so a malformed value from the failure does not make the later
    // commands fail too.
    s.controls = good;
    EXPECT_NO_THROW(redraw_command(s.ctx));
    s.dialogs.save_answers.push_back(s.dir.file("after.txt"));
    EXPECT_NO_THROW(save_command(s.ctx));
    EXPECT_TRUE(std::filesystem::exists(s.dir.file("after.txt")));
    EXPECT_NO_THROW(view_redraw_command(s.ctx));
    EXPECT_NO_THROW(reset_all_command(s.ctx));
    EXPECT_NO_THROW(s.import(kRaman, kRaman4));
    EXPECT_EQ(s.ws.nspec, 1);
  }
}

}  // namespace
}  // namespace vibspec
