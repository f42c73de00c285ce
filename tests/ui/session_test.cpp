// Whole sessions through the main window's commands, with the file dialogs and message boxes
// answered by a fake: imports of our own outputs in tests/data, Update, Save, Reset All, the
// admission rules, the resizable view's Redraw, failures, cancelling (also while a file is read)
// and a Save that would destroy an imported output. One test compares a
// saved report with the reference report of two real outputs, where those are present.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTableView>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/fakes/test_data.h"
#include "tests/ui/windows_fixture.h"
#include "ui/info_window.h"
#include "ui/plot_view.h"
#include "ui/raman_dialog.h"
#include "ui/scale_dialog.h"
#include "ui/spin_edit.h"

using vibspec::testing::countPixels;
using vibspec::testing::Windows;

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeSession();
  void viewRedrawDrawsOverExactlyTheViewsSize();
  void failedImportShowsTheMessageAndKeepsEverything();
  void resetAndViewRedrawBeforeAnyImportSayNothing();
  void cancelledImportKeepsEverythingAndSaysNothing();
  void longCommandShowsProgressAndCancels();
  void readingShowsProgressOfTheBytesAndCancels();
  void saveRefusesToReplaceAnImportedOutput();
  void savedReportOfRealOutputsIsAsLongAsTheReference();
  void importNotesReachTheViewAndTheImaginaryChoiceIsRemembered();
  void importsOfOtherProgramsSayWhatWasRead();
  void scaleFactorsRedrawAreRememberedAndShownInTheInformation();
  void ramanIntensityChoiceRedrawsIsStatedAndIsRemembered();
};

namespace {

const QString kTestdata = QStringLiteral(VIBSPEC_TESTDATA);
const QString kFixtures = QStringLiteral(VIBSPEC_FIXTURES);

// Skips the current slot when the real outputs are not beside the repository.
#define NEEDS_REAL_OUTPUTS()                                                                 \
  do {                                                                                       \
    if (vibspec::testing::real_outputs().empty())                                            \
      QSKIP(qPrintable(QString::fromStdString(vibspec::testing::no_real_outputs_reason()))); \
  } while (false)
const QString kDone = QStringLiteral("Task Completed!");

std::string fixtureFile(const char* name) {
  return (kFixtures + QLatin1Char('/') + name).toStdString();
}

// The table as shown: the header row, then every row of modes, cells joined by TAB.
QStringList shownTable(const QTableView* grid) {
  const QAbstractItemModel* model = grid->model();
  QStringList rows;
  QStringList cells;
  for (int c = 0; c < model->columnCount(); ++c) {
    cells << model->headerData(c, Qt::Horizontal).toString();
  }
  rows << cells.join(QLatin1Char('\t'));
  for (int r = 0; r < model->rowCount(); ++r) {
    cells.clear();
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
    rows << cells.join(QLatin1Char('\t'));
  }
  return rows;
}

// The expected table of one of our outputs, from tests/data/expected.
QStringList expectedTable(const char* name) {
  QFile file(kFixtures + QStringLiteral("/expected/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("cannot read ") + file.fileName()};
  QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
  return rows;
}

QStringList emptyTable(int rows) { return QStringList(rows, QString(7, QLatin1Char('\t'))); }

int lineCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return static_cast<int>(file.readAll().count('\n'));
}

bool onlyPlotColours(const QImage& image) {
  const QRgb allowed[] = {QColor(255, 255, 255).rgb(), QColor(0, 0, 255).rgb(),
                          QColor(0, 128, 0).rgb(), QColor(255, 0, 0).rgb()};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::find(std::begin(allowed), std::end(allowed), p) == std::end(allowed)) return false;
    }
  }
  return true;
}

// The messages shown so far, oldest first.
QStringList messages(const Windows& w) {
  QStringList shown;
  for (const std::string& m : w.dialogs.messages) shown << QString::fromStdString(m);
  return shown;
}

void importIr(Windows& w, const std::string& path) {
  w.dialogs.open_answers.push_back(path);
  w.form1.OpenGaussianVibrationIRonly1->trigger();
}

// Answers every advance() with false: the user pressed Cancel at once.
class CancellingProgress : public vibspec::Progress {
 public:
  bool advance(double) override {
    ++calls;
    return false;
  }
  int calls = 0;
};

}  // namespace

void SessionTest::wholeSession() {
  Windows w;
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  const QImage blank_view = w.form2->PaintBox1->surface().image();

  // Two IR outputs: both tables, three traces on the main plot and on the hidden view.
  importIr(w, fixtureFile("acetylene_ir.out"));          // 7 modes, 551.2987 to 3516.9133
  importIr(w, fixtureFile("formaldehyde_hpmodes.out"));  // 6 modes, 1190.9951 to 2921.6847
  QCOMPARE(messages(w), (QStringList{kDone, kDone}));
  QCOMPARE(w.dialogs.initial_dirs.at(0), w.startup_dir.path());
  QCOMPARE(QDir(QString::fromStdString(w.dialogs.initial_dirs.at(1))), QDir(kFixtures));
  QCOMPARE(shownTable(w.form1.StringGrid1), expectedTable("acetylene_ir.out.ir.tsv"));
  QCOMPARE(shownTable(w.form1.StringGrid2), expectedTable("formaldehyde_hpmodes.out.ir.tsv"));
  QVERIFY(!w.form1.Xmin->text().isEmpty());
  QVERIFY(w.form1.Xmin->text().toDouble() < w.form1.Xmax->text().toDouble());
  for (const QImage& plot :
       {w.form1.PaintBox1->surface().image(), w.form2->PaintBox1->surface().image()}) {
    QVERIFY(countPixels(plot, Qt::blue) > 0);
    QVERIFY(countPixels(plot, QColor(0, 128, 0)) > 0);
    QVERIFY(countPixels(plot, Qt::red) > 0);
    QVERIFY(onlyPlotColours(plot));
  }
  if (const QByteArray shot = qgetenv("VIBSPEC_SCREENSHOT"); !shot.isEmpty()) {
    w.form1.StringGrid1->scrollToTop();
    QTest::qWait(100);
    QVERIFY(w.form1.grab().save(QString::fromLocal8Bit(shot)));
  }

  // Update with a narrowed range: the typed range stays and the plot is drawn anew.
  const QImage before_update = w.form1.PaintBox1->surface().image();
  w.form1.Xmin->setText(QStringLiteral("1000"));
  w.form1.Xmax->setText(QStringLiteral("2000"));
  QTest::mouseClick(w.form1.Button1, Qt::LeftButton);
  QCOMPARE(messages(w).back(), kDone);
  QCOMPARE(w.form1.Xmin->text(), QStringLiteral("1000"));
  QCOMPARE(w.form1.Xmax->text(), QStringLiteral("2000"));
  QVERIFY(w.form1.PaintBox1->surface().image() != before_update);
  QVERIFY(countPixels(w.form1.PaintBox1->surface().image(), Qt::blue) > 0);

  // Save into a directory of its own; the next dialog starts there.
  vibspec::testing::TempDir out;
  const std::string report = out.file("spectra.txt");
  w.dialogs.save_answers.push_back(report);
  const std::size_t messages_before_save = w.dialogs.messages.size();
  w.form1.Save1->trigger();
  QCOMPARE(w.dialogs.messages.size(), messages_before_save);
  QVERIFY(QFileInfo::exists(QString::fromStdString(report)));
  // The grid spans the range of table 1 widened by a tenth at each end, 254.73724 to 3813.47476,
  // so all 20001 samples lie within 0 to 4000: five heading lines, the samples, then each table
  // after three empty lines, its title and an empty line.
  QCOMPARE(lineCount(QString::fromStdString(report)), 5 + 20001 + (5 + 8) + (5 + 7));

  // Raman after IR is refused before any dialog.
  const std::size_t dialogs_before = w.dialogs.initial_dirs.size();
  w.form1.Open1->trigger();
  QCOMPARE(messages(w).back(),
           QStringLiteral("Error!! You have imported the IR data for the first spectrum!!"));
  QCOMPARE(w.dialogs.initial_dirs.size(), dialogs_before);

  // A third IR import re-reads the second slot.
  importIr(w, fixtureFile("hcn_ts.out"));  // 3 modes
  const QString xmin = w.form1.Xmin->text();
  QCOMPARE(w.dialogs.initial_dirs.back(), out.path());
  QCOMPARE(messages(w).mid(messages(w).size() - 2),
           (QStringList{
               QStringLiteral("Re-reading the Second Spectrum!! If not the case, Reset All Data!!"),
               kDone}));
  QCOMPARE(shownTable(w.form1.StringGrid2), expectedTable("hcn_ts.out.ir.tsv"));

  // Reset All: both tables emptied (table 1 sized to the last import's modes), the main plot
  // and the view white, no message.
  const QImage view_before_reset = w.form2->PaintBox1->surface().image();
  const std::size_t messages_before_reset = w.dialogs.messages.size();
  QTest::mouseClick(w.form1.Button3, Qt::LeftButton);
  QCOMPARE(w.dialogs.messages.size(), messages_before_reset);
  QCOMPARE(shownTable(w.form1.StringGrid1), emptyTable(4));
  QCOMPARE(shownTable(w.form1.StringGrid2), emptyTable(4));
  const QImage& main_plot = w.form1.PaintBox1->surface().image();
  QCOMPARE(countPixels(main_plot, Qt::white), main_plot.width() * main_plot.height());
  QVERIFY(view_before_reset != blank_view);
  const QImage& view_after_reset = w.form2->PaintBox1->surface().image();
  QCOMPARE(countPixels(view_after_reset, Qt::white),
           view_after_reset.width() * view_after_reset.height());
  QCOMPARE(w.form1.Xmin->text(), xmin);

  // After Reset All a Raman import is accepted into the first slot.
  w.dialogs.open_answers.push_back(fixtureFile("co2_raman.out"));
  w.form1.Open1->trigger();
  QCOMPARE(messages(w).back(), kDone);
  QCOMPARE(shownTable(w.form1.StringGrid1), expectedTable("co2_raman.out.raman.tsv"));
  QCOMPARE(w.ws.nspec, 1);
  QVERIFY(!w.form1.commandRunning());
}

void SessionTest::viewRedrawDrawsOverExactlyTheViewsSize() {
  Windows w;
  w.form1.show();
  importIr(w, fixtureFile("acetylene_ir.out"));
  importIr(w, fixtureFile("formaldehyde_hpmodes.out"));
  w.form1.Form21->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(w.form2.get()));
  w.form2->setClientSize(QSize(500, 200));
  QTRY_COMPARE(w.form2->PaintBox1->size(), QSize(500, 200));
  // The resize left the view blank in the window colour.
  QCOMPARE(countPixels(w.form2->PaintBox1->surface().image(),
                       w.form2->palette().color(QPalette::Window)),
           500 * 200);

  const std::size_t messages = w.dialogs.messages.size();
  w.form2->Redraw1->trigger();
  QCOMPARE(w.dialogs.messages.size(), messages);
  const QImage plot = w.form2->PaintBox1->surface().image();
  QCOMPARE(plot.size(), QSize(500, 200));
  QCOMPARE(w.ws.gwidth, 500);
  QCOMPARE(w.ws.gheight, 200);
  // Every pixel was cleared or drawn: nothing of the window colour is left.
  QVERIFY(onlyPlotColours(plot));
  QVERIFY(countPixels(plot, Qt::blue) > 0);
  QVERIFY(countPixels(plot, QColor(0, 128, 0)) > 0);
  QVERIFY(countPixels(plot, Qt::red) > 0);
  // The picture on screen is the surface's.
  QTRY_COMPARE(w.form2->PaintBox1->grab().toImage().convertToFormat(plot.format()), plot);
}

void SessionTest::failedImportShowsTheMessageAndKeepsEverything() {
  Windows w;
  importIr(w, fixtureFile("acetylene_ir.out"));
  const QStringList table1 = shownTable(w.form1.StringGrid1);
  const QString xmin = w.form1.Xmin->text();
  const QImage plot = w.form1.PaintBox1->surface().image();

  vibspec::testing::TempDir dir;
  w.dialogs.open_answers.push_back(dir.write("notes.txt", "no normal modes in here\n"));
  w.form1.OpenGaussianVibrationIRonly1->trigger();
  QCOMPARE(messages(w).size(), 2);
  QVERIFY2(messages(w).back() != kDone, qPrintable(messages(w).back()));
  QVERIFY(!messages(w).back().isEmpty());
  QCOMPARE(shownTable(w.form1.StringGrid1), table1);
  QCOMPARE(shownTable(w.form1.StringGrid2), emptyTable(5));
  QCOMPARE(w.form1.Xmin->text(), xmin);
  QCOMPARE(w.form1.PaintBox1->surface().image(), plot);
  QVERIFY(!w.form1.commandRunning());

  // A text in the way of the synthesis: the conversion error is shown, nothing changes.
  w.form1.Xmin->setText(QStringLiteral("abc"));
  QTest::mouseClick(w.form1.redraw, Qt::LeftButton);
  QVERIFY2(messages(w).back().contains(QStringLiteral("abc")), qPrintable(messages(w).back()));
  QCOMPARE(w.form1.PaintBox1->surface().image(), plot);
}

void SessionTest::resetAndViewRedrawBeforeAnyImportSayNothing() {
  Windows w;
  QTest::mouseClick(w.form1.Button3, Qt::LeftButton);
  w.form2->Redraw1->trigger();
  QCOMPARE(messages(w), QStringList());
  // Reset All sizes table 1 to the modes of the latest import, none yet: the header row alone.
  QCOMPARE(shownTable(w.form1.StringGrid1), emptyTable(1));
  QCOMPARE(shownTable(w.form1.StringGrid2), emptyTable(5));
  const QImage& main_plot = w.form1.PaintBox1->surface().image();
  QCOMPARE(countPixels(main_plot, Qt::white), main_plot.width() * main_plot.height());
  // Saving without data is refused before any dialog.
  w.form1.Save1->trigger();
  QCOMPARE(messages(w), QStringList{QStringLiteral("Error!! No data imported yet!!")});
  QVERIFY(w.dialogs.initial_dirs.empty());
}

void SessionTest::cancelledImportKeepsEverythingAndSaysNothing() {
  Windows w;
  importIr(w, fixtureFile("acetylene_ir.out"));
  const QStringList table1 = shownTable(w.form1.StringGrid1);
  const QImage plot = w.form1.PaintBox1->surface().image();

  // Progress is reported by the window's own thread between the blocks of samples it sums; a
  // million samples make enough blocks that it runs some whichever way the helpers share them.
  w.form1.npoints->setText(QStringLiteral("1000000"));
  CancellingProgress progress;
  w.form1.setProgress(&progress);
  importIr(w, fixtureFile("formaldehyde_hpmodes.out"));
  QVERIFY(progress.calls > 0);
  QCOMPARE(messages(w), QStringList{kDone});
  QCOMPARE(shownTable(w.form1.StringGrid1), table1);
  QCOMPARE(shownTable(w.form1.StringGrid2), emptyTable(5));
  QCOMPARE(w.form1.PaintBox1->surface().image(), plot);
  QVERIFY(!w.form1.commandRunning());
}

void SessionTest::longCommandShowsProgressAndCancels() {
  // With the dialog's delay at 0 ms every command counts as long: the progress dialog comes up
  // at the first step, blocks other commands, and its Cancel ends the import with everything as
  // it was.
  Windows w;
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  importIr(w, fixtureFile("acetylene_ir.out"));
  const QStringList table2 = shownTable(w.form1.StringGrid2);
  const QString xmax = w.form1.Xmax->text();
  w.form1.setProgressShowAfter(0);
  w.form1.npoints->setText(QStringLiteral("1000000"));  // enough blocks, as above

  bool progress_shown = false;
  bool modal = false;
  QTimer watch;
  connect(&watch, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    watch.stop();
    progress_shown = true;
    modal = dialog->windowModality() == Qt::ApplicationModal;
    QVERIFY(w.form1.commandRunning());
    w.form1.redraw->click();  // ignored while the import runs
    dialog->cancel();
  });
  watch.start(0);  // runs at the first chance the running command gives the event loop
  importIr(w, fixtureFile("formaldehyde_hpmodes.out"));
  watch.stop();

  QVERIFY(progress_shown);
  QVERIFY(modal);
  QCOMPARE(messages(w), QStringList{kDone});
  QCOMPARE(shownTable(w.form1.StringGrid2), table2);
  QCOMPARE(w.form1.Xmax->text(), xmax);
  QCOMPARE(w.ws.nspec, 1);
  QVERIFY(!w.form1.commandRunning());
}

void SessionTest::readingShowsProgressOfTheBytesAndCancels() {
  // A large output: seven megabytes of other text before the modes, read a megabyte at a time.
  // The first step of the command is the first read, so the dialog comes up while the file is
  // being read, showing the share of its bytes; Cancel there leaves everything as it was.
  vibspec::testing::TempDir dir;
  const std::string modes = vibspec::testing::read_file(fixtureFile("hcn_ts.out"));
  std::string text;
  while (text.size() < (std::size_t{7} << 20)) text += " Standard basis: 6-31G(d) (6D, 7F)\n";
  const std::string large = dir.write("large.out", text + modes);

  Windows w;
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  importIr(w, fixtureFile("acetylene_ir.out"));
  const QStringList table1 = shownTable(w.form1.StringGrid1);
  const QStringList table2 = shownTable(w.form1.StringGrid2);
  const QString xmin = w.form1.Xmin->text();
  const QString xmax = w.form1.Xmax->text();
  const QImage plot = w.form1.PaintBox1->surface().image();
  w.form1.setProgressShowAfter(0);

  int shown_value = -1;
  QTimer watch;
  connect(&watch, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    watch.stop();
    shown_value = dialog->value() * 1000 / dialog->maximum();
    dialog->cancel();
  });
  watch.start(0);
  importIr(w, large);
  watch.stop();

  // One megabyte of a little over seven read: about 140 of 1000.
  QVERIFY2(shown_value > 100 && shown_value < 200, qPrintable(QString::number(shown_value)));
  QCOMPARE(messages(w), QStringList{kDone});
  QCOMPARE(shownTable(w.form1.StringGrid1), table1);
  QCOMPARE(shownTable(w.form1.StringGrid2), table2);
  QCOMPARE(w.form1.Xmin->text(), xmin);
  QCOMPARE(w.form1.Xmax->text(), xmax);
  QCOMPARE(w.form1.PaintBox1->surface().image(), plot);
  QCOMPARE(w.ws.nspec, 1);
  QVERIFY(!w.form1.commandRunning());

  // Without Cancel the same file is read to its end.
  w.form1.setProgressShowAfter(60000);
  importIr(w, large);
  QCOMPARE(messages(w), (QStringList{kDone, kDone}));
  QCOMPARE(w.ws.nspec, 2);
}

void SessionTest::saveRefusesToReplaceAnImportedOutput() {
  // Saving the report under the name of an output read in this session, or under another name
  // of the same file, would destroy the calculation: the message names both, and the output
  // stays as it was.
  vibspec::testing::TempDir dir;
  const std::string output =
      dir.write("acetylene.out", vibspec::testing::read_file(fixtureFile("acetylene_ir.out")));
  const std::string alias = dir.file("alias.out");
  QVERIFY(::link(output.c_str(), alias.c_str()) == 0);
  const std::string before = vibspec::testing::read_file(output);

  Windows w;
  importIr(w, output);
  for (const std::string& target : {output, alias}) {
    w.dialogs.messages.clear();
    w.dialogs.save_answers.push_back(target);
    w.form1.Save1->trigger();
    QCOMPARE(messages(w), QStringList{QString::fromStdString("cannot write " + target +
                                                             ": it is the imported output " +
                                                             output + "; choose another name")});
    QCOMPARE(vibspec::testing::read_file(output), before);
  }
  QCOMPARE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden),
           (QStringList{QStringLiteral("acetylene.out"), QStringLiteral("alias.out")}));
}

void SessionTest::savedReportOfRealOutputsIsAsLongAsTheReference() {
  NEEDS_REAL_OUTPUTS();
  Windows w;
  importIr(w, (kTestdata + QStringLiteral("/dvb_ir.g09.out")).toStdString());
  importIr(w, (kTestdata + QStringLiteral("/dvb_ir.g16.out")).toStdString());
  vibspec::testing::TempDir out;
  const std::string report = out.file("spectra.txt");
  w.dialogs.save_answers.push_back(report);
  w.form1.Save1->trigger();
  QCOMPARE(messages(w), (QStringList{kDone, kDone}));
  QCOMPARE(lineCount(QString::fromStdString(report)),
           lineCount(kTestdata + QStringLiteral("/expected/report.dvb_ir.g09+g16.default.txt")));
}

void SessionTest::importNotesReachTheViewAndTheImaginaryChoiceIsRemembered() {
  const std::string ts = vibspec::testing::fixture("hcn_ts.out");
  {
    Windows w;
    importIr(w, ts);
    QCOMPARE(messages(w), QStringList{kDone});  // the note needs no click
    QCOMPARE(w.dialogs.notes.size(), std::size_t{1});
    QVERIFY(w.form2->StatusBar1->currentMessage().contains(
        QStringLiteral("1 imaginary mode (-1134.5432 cm-1); it is drawn as a band")));
    QVERIFY(w.form2->StatusBar1->currentMessage().contains(
        QStringLiteral("\"Leave out imaginary modes\"")));
    w.form2->LeaveOutImaginary1->trigger();
    w.form1.Button1->click();  // Update
    QVERIFY(w.ws.spectra.dxmin > 0);
  }
  // The next start keeps the choice: the import leaves the mode out at once.
  Windows w;
  QVERIFY(w.form2->LeaveOutImaginary1->isChecked() == false);  // each fixture starts afresh
  w.form2->LeaveOutImaginary1->setChecked(true);
  const auto form2 = std::make_unique<vibspec::ui::TForm2>(w.form1.commands());
  QVERIFY(form2->LeaveOutImaginary1->isChecked());
  importIr(w, ts);
  QVERIFY(QString::fromStdString(w.dialogs.notes.at(0))
              .endsWith(QStringLiteral("it is left out of the spectrum")));
  QVERIFY(w.ws.spectra.dxmin > 0);
}

void SessionTest::importsOfOtherProgramsSayWhatWasRead() {
  Windows w;
  importIr(w, fixtureFile("orca5_water_two_jobs.out"));
  importIr(w, fixtureFile("psi4_ammonia_ts_ir.out"));
  QCOMPARE(messages(w), (QStringList{kDone, kDone}));  // "Task Completed!" as ever
  QCOMPARE(shownTable(w.form1.StringGrid2), expectedTable("psi4_ammonia_ts_ir.out.ir.tsv"));
  // The information window keeps its text; what was read goes to the notes.
  QCOMPARE(w.dialogs.notes.at(0), fixtureFile("orca5_water_two_jobs.out") +
                                      ": program: ORCA 5.0.4; note: read the last of 2 frequency "
                                      "calculations, from line 67");
  QVERIFY(QString::fromStdString(w.dialogs.notes.at(1))
              .endsWith(QStringLiteral("psi4_ammonia_ts_ir.out: program: Psi4 1.7")));
  // A Gaussian output says nothing more than it always has.
  w.dialogs.notes.clear();
  w.form1.Button3->click();  // Reset All
  importIr(w, fixtureFile("acetylene_ir.out"));
  QVERIFY(w.dialogs.notes.empty());
}

void SessionTest::ramanIntensityChoiceRedrawsIsStatedAndIsRemembered() {
  const QString info = vibspec::ui::TForm3::informationLines().join(QLatin1Char('\n'));
  const vibspec::RamanLaser laser{785, 77};
  {
    Windows w;
    QVERIFY(!w.form2->ramanIntensity());  // activities at first start
    QCOMPARE(w.form3->Memo1->toPlainText(), info);
    w.dialogs.open_answers.push_back(fixtureFile("co2_raman.out"));
    w.form1.Open1->trigger();
    const std::vector<double> activities = w.ws.spectra.y_calc;
    const QStringList table = shownTable(w.form1.StringGrid1);

    // Intensities: the spectrum is recomputed at once and silently, the table stays, the
    // information window says so.
    w.form2->applyRamanIntensity(laser);
    QCOMPARE(messages(w), QStringList{kDone});
    QVERIFY(w.ws.spectra.y_calc != activities);
    QCOMPARE(shownTable(w.form1.StringGrid1), table);
    QCOMPARE(w.form3->Memo1->toPlainText(),
             info + QStringLiteral("\nRaman spectra: intensities for a 785 nm, 77 K measurement, "
                                   "converted from the activities"));

    // Back to activities: the same samples as before, the information text as it started.
    w.form2->applyRamanIntensity(std::nullopt);
    QVERIFY(w.ws.spectra.y_calc == activities);
    QCOMPARE(w.form3->Memo1->toPlainText(), info);
  }
  // A later start (a new view and information window) keeps the choice, and the dialog opens on
  // it.
  Windows w;
  w.form2->applyRamanIntensity(laser);
  const auto form2 = std::make_unique<vibspec::ui::TForm2>(w.form1.commands());
  QVERIFY(form2->ramanIntensity() == laser);
  vibspec::ui::TForm3 form3;
  w.form1.setForm3(&form3);
  QVERIFY(form3.Memo1->toPlainText().endsWith(
      QStringLiteral("785 nm, 77 K measurement, converted from the activities")));
  const vibspec::ui::RamanDialog dialog(form2->ramanIntensity());
  QVERIFY(dialog.Intensity1->isChecked());
  QCOMPARE(dialog.LaserNm1->value(), 785.0);
  QVERIFY(dialog.choice() == laser);
  dialog.Activity1->setChecked(true);
  QVERIFY(!dialog.choice());
  QVERIFY(!dialog.LaserNm1->isEnabled());
  // A remembered laser out of range (a settings file edited by hand) reads as activities.
  QSettings().setValue(QStringLiteral("spectrum/raman_laser_nm"), 5.0);
  QVERIFY(!vibspec::ui::rememberedRamanChoice());
}

QTEST_MAIN(SessionTest)
// Answers the scale dialog that the next event loop opens: the factors typed, then OK.
void answerScaleDialog(Windows& w, double scale1, double scale2) {
  QTimer::singleShot(0, w.form2.get(), [&w, scale1, scale2] {
    auto* dialog = w.form2->findChild<vibspec::ui::ScaleDialog*>();
    QVERIFY(dialog != nullptr);
    dialog->Scale1->setValue(scale1);
    dialog->Scale2->setValue(scale2);
    dialog->accept();
  });
  w.form2->ScaleFactors1->trigger();
}

void SessionTest::scaleFactorsRedrawAreRememberedAndShownInTheInformation() {
  const QString information = vibspec::ui::TForm3::informationLines().join(QLatin1Char('\n'));
  {
    Windows w;
    importIr(w, fixtureFile("acetylene_ir.out"));
    const QStringList table = shownTable(w.form1.StringGrid1);
    const double dxmax = w.ws.spectra.dxmax;
    QCOMPARE(w.form3->Memo1->toPlainText(), information);
    answerScaleDialog(w, 0.95, 1.0);
    // Redrawn at once without a message; the table keeps the frequencies as read.
    QCOMPARE(messages(w), QStringList{kDone});
    QCOMPARE(w.ws.frequency_scale[0], 0.95);
    QVERIFY(std::fabs(w.ws.spectra.dxmax - 0.95 * dxmax) < 1e-9 * dxmax);
    QCOMPARE(shownTable(w.form1.StringGrid1), table);
    QCOMPARE(w.form3->Memo1->toPlainText(),
             information +
                 QStringLiteral("\nSpectrum 1: frequencies multiplied by 0.95 before broadening"));
  }
  // The next start keeps the factors; 1 again takes the line away.
  Windows w;
  QCOMPARE(w.form2->frequencyScales()[0], 1.0);  // each fixture starts afresh
  answerScaleDialog(w, 0.97, 1.02);
  const auto form2 = std::make_unique<vibspec::ui::TForm2>(w.form1.commands());
  QCOMPARE(form2->frequencyScales()[0], 0.97);
  QCOMPARE(form2->frequencyScales()[1], 1.02);
  QCOMPARE(w.form3->Memo1->toPlainText().count(QStringLiteral("frequencies multiplied")), 2);
  answerScaleDialog(w, 1.0, 1.0);
  QCOMPARE(w.form3->Memo1->toPlainText(), information);
}

#include "session_test.moc"
