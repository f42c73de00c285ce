// The measured spectrum in the resizable view: the fourth trace, its removal, the normalisation
// and its memory, a file that cannot be read, and the batch command's picture of the same.

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/picture/overlay.h"
#include "support/output_generator.h"
#include "tests/cli/batch_run.h"
#include "tests/ui/windows_fixture.h"
#include "ui/plot_view.h"

using vibspec::testing::Windows;

// Qt Test slots on the measured-spectrum overlay; each test builds its own OneSpectrum with a
// fresh fixture.
class OverlayTest : public QObject {
  Q_OBJECT

 private slots:
  void measuredSpectrumIsAFourthTrace();
  void transmittanceIsShownAsAbsorbanceWithANote();
  void badFileSaysWhereAndChangesNothing();
  void normalisationIsRememberedAndRedraws();
  void batchPictureIsTheViews_data();
  void batchPictureIsTheViews();
  void savingOverTheMeasuredFileIsRefused();
};

namespace {

// The colour of the measured trace in the view; tests count these pixels to tell whether the trace
// is drawn.
const QColor kMeasured(204, 102, 0);

// A made-up IR output imported, the view shown at its designed size.
struct OneSpectrum {
  // The output file's path is queued as the open dialog's answer before Open1 runs, because the
  // dialog stub reads its answers from that queue; the message left by the import is then cleared.
  OneSpectrum() {
    vibspec::testing::write_output(w.startup_dir.file("calc.out"), 30, 2);
    w.form1.show();
    w.form1.Form21->trigger();
    w.dialogs.open_answers.push_back(w.startup_dir.file("calc.out"));
    w.form1.Open1->trigger();
    w.dialogs.messages.clear();  // "Task Completed!"
  }
  QImage view() const {
    // Converting to RGB32 lets pictures read from PNG files compare pixel for pixel with the view.
    return w.form2->PaintBox1->surface().image().convertToFormat(QImage::Format_RGB32);
  }
  // A band in the middle of the computed range, written as two columns; unit as given.
  std::string writeMeasured(const char* name, const char* unit = nullptr) {
    const vibspec::Spectra& s = w.form1.workspace().spectra;
    const std::string path = w.startup_dir.file(name);
    FILE* out = std::fopen(path.c_str(), "w");
    if (unit != nullptr) std::fprintf(out, "YUNITS,%s\n", unit);
    for (int i = 0; i <= 200; ++i) {
      const double x = s.gxmin + (s.gxmax - s.gxmin) * i / 200.0;
      const double band = 1 - std::abs(i - 100) / 100.0;
      // At i = 100 the band is 1, giving 100 - 90 = 10 with a unit or 3 without; at i = 0 it is 0,
      // giving 100 or 0.
      std::fprintf(out, "%.6f,%.6f\n", x, unit != nullptr ? 100 - 90 * band : 3 * band);
    }
    std::fclose(out);
    return path;
  }
  void show(const std::string& path) {
    // The path goes into the open-answer queue before ShowMeasured1 runs, as in the constructor.
    w.dialogs.open_answers.push_back(path);
    w.form2->ShowMeasured1->trigger();
  }
  Windows w;
};

}  // namespace

void OverlayTest::measuredSpectrumIsAFourthTrace() {
  OneSpectrum t;
  QCOMPARE(vibspec::testing::countPixels(t.view(), kMeasured), 0);
  // The view without a measured trace; after removal, the picture must match it pixel for pixel.
  const QImage before = t.view();
  QVERIFY(!t.w.form2->RemoveMeasured1->isEnabled());
  t.show(t.writeMeasured("film.csv"));
  QVERIFY2(t.w.dialogs.messages.empty(), t.w.dialogs.messages.front().c_str());
  QVERIFY(vibspec::testing::countPixels(t.view(), kMeasured) > 50);
  // The computed trace is still there.
  QVERIFY(vibspec::testing::countPixels(t.view(), QColor(0, 0, 255)) > 50);
  QVERIFY(t.w.form2->RemoveMeasured1->isEnabled());
  t.w.form2->RemoveMeasured1->trigger();
  QCOMPARE(t.view(), before);
  // Removal also clears the workspace's measured spectrum, not only the picture.
  QVERIFY(!t.w.form1.workspace().measured);
}

void OverlayTest::transmittanceIsShownAsAbsorbanceWithANote() {
  OneSpectrum t;
  t.show(t.writeMeasured("film_t.csv", "TRANSMITTANCE"));
  // The stored spectrum holds the converted values, not the file's values.
  const auto& m = t.w.form1.workspace().measured;
  QVERIFY(m.has_value());
  // 10 % transmittance at the middle is absorbance 1.
  QCOMPARE(m->y[100], 1.0);
  // A note must name both the file and the conversion to absorbance.
  bool said = false;
  for (const std::string& note : t.w.dialogs.notes) {
    said = said || (note.find("film_t.csv") != std::string::npos &&
                    note.find("absorbance") != std::string::npos);
  }
  QVERIFY(said);
}

void OverlayTest::badFileSaysWhereAndChangesNothing() {
  OneSpectrum t;
  t.show(t.writeMeasured("good.csv"));
  const QImage shown = t.view();
  // A JCAMP-DX file whose third line, the data type, is the line the message must point to as
  // "bad.jdx:3".
  const std::string bad = t.w.startup_dir.file("bad.jdx");
  FILE* out = std::fopen(bad.c_str(), "w");
  std::fputs("##TITLE= bad\n##JCAMP-DX= 5.01\n##DATA TYPE= NMR SPECTRUM\n##END=\n", out);
  std::fclose(out);
  t.w.dialogs.messages.clear();
  t.show(bad);
  QCOMPARE(t.w.dialogs.messages.size(), std::size_t{1});
  const std::string& message = t.w.dialogs.messages[0];
  QVERIFY2(message.find("bad.jdx:3") != std::string::npos, message.c_str());
  // The refused file changes neither the picture nor the stored spectrum, which still comes from
  // good.csv.
  QCOMPARE(t.view(), shown);
  QCOMPARE(t.w.form1.workspace().measured->path, t.w.startup_dir.file("good.csv"));
}

void OverlayTest::normalisationIsRememberedAndRedraws() {
  OneSpectrum t;
  t.show(t.writeMeasured("film.csv"));
  QVERIFY(t.w.form2->NormaliseNone1->isChecked());
  const QImage plain = t.view();
  t.w.form2->NormaliseHighest1->trigger();
  QVERIFY(t.view() != plain);
  QCOMPARE(t.w.form2->normalisation(), vibspec::Normalisation::kHighest);
  // A new view built from the same commands starts with the choice made here, so the normalisation
  // is kept beyond one view.
  vibspec::ui::TForm2 next(t.w.form1.commands());
  QVERIFY(next.NormaliseHighest1->isChecked());
  QCOMPARE(next.normalisation(), vibspec::Normalisation::kHighest);
}

void OverlayTest::batchPictureIsTheViews_data() {
  QTest::addColumn<QString>("normalisation");
  QTest::newRow("none") << "none";
  QTest::newRow("max") << "max";
  QTest::newRow("area") << "area";
}

// The batch command draws at the view's size, once without and once with the measured file; the
// second picture must equal the view, and the first must differ from it.
void OverlayTest::batchPictureIsTheViews() {
  QFETCH(QString, normalisation);
  OneSpectrum t;
  const std::string measured = t.writeMeasured("film.csv");
  t.show(measured);
  QAction* choice = normalisation == "max"    ? t.w.form2->NormaliseHighest1
                    : normalisation == "area" ? t.w.form2->NormaliseArea1
                                              : t.w.form2->NormaliseNone1;
  choice->trigger();
  // Redraw makes the view match the chosen normalisation before its size and pixels are read.
  t.w.form2->Redraw1->trigger();
  const QSize size = t.w.form2->PaintBox1->surface().image().size();
  const std::string with = t.w.startup_dir.file("with.png");
  const std::string without = t.w.startup_dir.file("without.png");
  std::vector<std::string> args{
      "plot",        "--kind",
      "ir",          t.w.startup_dir.file("calc.out"),
      "--size",      std::to_string(size.width()) + "x" + std::to_string(size.height()),
      "--normalise", normalisation.toStdString(),
      "--png"};
  args.push_back(without);
  const auto plain = vibspec::testing::run_cli(args);
  QCOMPARE(plain.code, 0);
  // The same arguments are reused: only the output path changes and --exp is added.
  args.back() = with;
  args.insert(args.end(), {"--exp", measured});
  const auto run = vibspec::testing::run_cli(args);
  QVERIFY2(run.code == 0, run.err.c_str());
  const QImage batch = QImage(QString::fromStdString(with)).convertToFormat(QImage::Format_RGB32);
  QCOMPARE(batch, t.view());
  QVERIFY(batch != QImage(QString::fromStdString(without)).convertToFormat(QImage::Format_RGB32));
}

void OverlayTest::savingOverTheMeasuredFileIsRefused() {
  OneSpectrum t;
  const std::string measured = t.writeMeasured("film.csv");
  t.show(measured);
  // The file's bytes are read before the save, to prove afterwards that the save did not change
  // them.
  const QByteArray before = [&] {
    QFile f(QString::fromStdString(measured));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  t.w.dialogs.messages.clear();
  // The save dialog's answer is the measured file itself, which the save must refuse with exactly
  // one message naming it.
  t.w.dialogs.save_answers.push_back(measured);
  t.w.form2->SavePng1->trigger();
  QCOMPARE(t.w.dialogs.messages.size(), std::size_t{1});
  QVERIFY2(t.w.dialogs.messages[0].find("film.csv") != std::string::npos,
           t.w.dialogs.messages[0].c_str());
  QFile f(QString::fromStdString(measured));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), before);
}

QTEST_MAIN(OverlayTest)
#include "overlay_test.moc"
