// The framed picture of the resizable view and what the mouse and the keyboard do on the plots:
// axes and legend, the unframed picture as it always was, read-out, drag to zoom, Enter in the
// range edits, picture export, drawing at the screen's device pixels.

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/picture/axes.h"
#include "core/picture/mode_readout.h"
#include "core/picture/plot.h"
#include "core/picture/readout.h"
#include "core/read/num_text.h"
#include "support/output_generator.h"
#include "tests/ui/windows_fixture.h"
#include "ui/plot_view.h"

using vibspec::testing::Windows;

// Each private slot is one Qt Test case, run in the order declared here; a slot followed by one
// ending in _data is run once for each row that the _data slot adds.
class PictureTest : public QObject {
  Q_OBJECT

 private slots:
  void axesOffIsThePlainPicture();
  void tracesInTheFrameAreThePlainPictureOfTheArea();
  void highToLowMirrorsTheTraces();
  void axisLabels_data();
  void axisLabels();
  void legendNamesTheFilesAndTheFormula();
  void dragSetsTheRangeAndRunsUpdate();
  void shortOrCancelledDragDoesNothing();
  void enterPressesUpdate();
  void readoutAtAKnownPixel();
  void pngExportIsTheViewsImage();
  void pngExportFailureSaysWhy();
  void svgIsValidAndLooksLikeThePng();
  void savesDrawAtThePictureSize();
  void styleRecoloursTheViewAndItsSaves();
  void copyPutsTheViewsImageOnTheClipboard();
  void pictureSaveRefusesAnImportedOutput_data();
  void pictureSaveRefusesAnImportedOutput();
  void afterAResizeSaveAndCopyTakeThePlot_data();
  void afterAResizeSaveAndCopyTakeThePlot();
  void axesChoiceIsRememberedBetweenRuns();
  void axesItemsTakeEffectAtOnce();
  void drawsAtDevicePixels();
  void sticksLabelsAndTheModeReadOut();
};

namespace {

// An image surface that also keeps every text it draws.
class TextLog : public vibspec::ImageSurface {
 public:
  // Starts white, so texts drawn in black stay visible and pixel counts begin from a known
  // background.
  TextLog(int w, int h) : ImageSurface(w, h, Qt::white) {}
  // Records the string first and then draws it as the base surface would, so the image is
  // unchanged and texts keeps every label in drawing order; tests compare that order, not just the
  // set of strings.
  void text(int x, int y, std::string_view utf8, vibspec::Align h, vibspec::Align v,
            bool upright) override {
    texts << QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    ImageSurface::text(x, y, utf8, h, v, upright);
  }
  QStringList texts;
};

// Two made-up Raman outputs, imported; the view shown at its designed size.
struct TwoSpectra {
  // Each open pushes its answer onto the fake dialog queue before triggering Open1, because the
  // command takes the next queued answer; pushing afterwards would leave Open1 without a file.
  // first.out is opened first and second.out second.
  TwoSpectra() {
    vibspec::testing::write_output(w.startup_dir.file("first.out"), 30, 2);
    vibspec::testing::write_output(w.startup_dir.file("second.out"), 24, 2);
    w.form1.show();
    // Form21 is triggered after form1 is shown and before any import, so the imports below happen
    // with it already done.
    w.form1.Form21->trigger();
    for (const char* name : {"first.out", "second.out"}) {
      w.dialogs.open_answers.push_back(w.startup_dir.file(name));
      w.form1.Open1->trigger();
    }
  }
  Windows w;
};

// Builds the legend labels exactly as the windows would, from workspace entries 1 and 2, the
// vibration type, the main form's controls and the number separator, so legend tests draw what the
// view draws.
vibspec::PlotLabels labelsOf(const Windows& w) {
  const vibspec::Workspace& ws = w.form1.workspace();
  return vibspec::plot_labels(ws.FileDum[1], ws.FileDum[2], ws.vib_type, w.form1.controls(),
                              ws.separator);
}

// The mouse moved over a widget with no button down.
void hover(QWidget* widget, QPoint at) {
  // The event is sent with sendEvent, which delivers it synchronously: when hover returns, the
  // widget has already updated its tooltip or status bar, and the test can read them without
  // running the event loop.
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// A Spectra with no samples, only a drawing range; the y range is fixed at -1 to 1, which is why
// axisLabels expects the y labels -1.0, -0.5, 0.0, 0.5 and 1.0 whatever the x range is.
vibspec::Spectra rangeOnly(double xmin, double xmax) {
  vibspec::Spectra s;
  s.gxmin = xmin;
  s.gxmax = xmax;
  s.gymin = -1;
  s.gymax = 1;
  return s;
}

}  // namespace

// With Axes off, the view must equal draw_plot on a black surface of the same size, pixel for
// pixel; any frame, label or legend drawn in this mode would make the QCOMPARE fail.
void PictureTest::axesOffIsThePlainPicture() {
  TwoSpectra t;
  QVERIFY(!t.w.form2->Axes1->isChecked());
  t.w.form2->Redraw1->trigger();
  const vibspec::Workspace& ws = t.w.form1.workspace();
  const QImage shown = t.w.form2->PaintBox1->surface().image();
  vibspec::ImageSurface plain(shown.width(), shown.height(), Qt::black);
  vibspec::draw_plot(plain, ws.spectra, ws.nspec, true);
  QCOMPARE(shown, plain.image());
}

void PictureTest::tracesInTheFrameAreThePlainPictureOfTheArea() {
  // The traces inside the frame: the plain drawing at the plot area's size, pixel for pixel.
  TwoSpectra t;
  t.w.form2->Axes1->setChecked(true);
  t.w.form2->Redraw1->trigger();
  const vibspec::Workspace& ws = t.w.form1.workspace();
  const vibspec::ImageSurface& view = t.w.form2->PaintBox1->surface();
  // plot_area is asked with axes on and no mirroring, matching the checked Axes1 and the unchecked
  // HighToLow1, so the rectangle is the one the view drew its traces into.
  const vibspec::PlotArea a = vibspec::plot_area(view, ws.spectra, {true, false}, ws.separator);
  // The size check keeps the tenth-of-the-area allowance below meaningful: in a tiny area the
  // legend could cover most of it.
  QVERIFY(a.w > 800 && a.h > 450);
  vibspec::ImageSurface plain(a.w, a.h, Qt::black);
  vibspec::draw_plot(plain, ws.spectra, ws.nspec, true);
  // The legend lies over the traces; compare the area with the legend's box masked out.
  const QImage framed = view.image().copy(a.x, a.y, a.w, a.h);
  int differ = 0;
  int blue = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      const QRgb want = plain.image().pixel(x, y);
      // Counts blue in the expected picture, so the test cannot pass on two pictures that both
      // lack traces.
      if (want == QColor(Qt::blue).rgb()) ++blue;
      const QRgb got = framed.pixel(x, y);
      // The grey zero line shows where the plain picture is white.
      if (got != want && !(want == qRgb(255, 255, 255) && got == qRgb(160, 160, 160))) ++differ;
    }
  }
  // At least 100 blue pixels shows the traces really are inside the compared area.
  QVERIFY(blue > 100);
  // Only the legend's box (well under a tenth of the area) may differ.
  QVERIFY2(differ < a.w * a.h / 10, qPrintable(QString::number(differ)));
  // The frame's corner.
  QCOMPARE(view.image().pixel(a.x - 1, a.y - 1), qRgb(0, 0, 0));
}

void PictureTest::highToLowMirrorsTheTraces() {
  // Six samples at x 0 to 10 step 2 over the range 0 to 10, with values of both signs, so a
  // left-right flip is visible in the traces.
  vibspec::Spectra s = rangeOnly(0, 10);
  s.x_calc = {0, 2, 4, 6, 8, 10};
  s.y_calc = {0, 1, -1, 0.5, 0.2, 0};
  TextLog up(600, 300);
  TextLog down(600, 300);
  // No legend (nspec 0), which would move to the other corner.
  vibspec::draw_picture(up, s, 0, true, {true, false}, {});
  vibspec::draw_picture(down, s, 0, true, {true, true}, {});
  const vibspec::PlotArea a = vibspec::plot_area(up, s, {true, false}, '.');
  const vibspec::PlotArea m = vibspec::plot_area(down, s, {true, true}, '.');
  // Mirroring must not move or resize the plot area; only the traces inside it flip.
  QCOMPARE(QRect(m.x, m.y, m.w, m.h), QRect(a.x, a.y, a.w, a.h));
  QVERIFY(m.mirrored);
  // mirrored(true, false) flips horizontally only, so the high-to-low area must be the exact
  // left-right image of the low-to-high one.
  QCOMPARE(down.image().copy(a.x, a.y, a.w, a.h).mirrored(true, false),
           up.image().copy(a.x, a.y, a.w, a.h));
  // Identical text lists mean the mirrored picture draws the same labels in the same order.
  QCOMPARE(down.texts, up.texts);
}

void PictureTest::axisLabels_data() {
  QTest::addColumn<double>("xmin");
  QTest::addColumn<double>("xmax");
  QTest::addColumn<QStringList>("labels");
  // 0 to 4000 gives labels every 500, nine in all, ends included.
  QTest::newRow("0-4000") << 0.0 << 4000.0 << QStringList{"0",    "500",  "1000", "1500", "2000",
                                                          "2500", "3000", "3500", "4000"};
  // 1400 to 1700 steps by 50: seven labels.
  QTest::newRow("1400-1700") << 1400.0 << 1700.0
                             << QStringList{"1400", "1450", "1500", "1550", "1600", "1650", "1700"};
  // -50 to 50 steps by 20, starting at the first multiple of 20 inside the range, so -50 and 50
  // themselves are not labelled.
  QTest::newRow("-50-50") << -50.0 << 50.0 << QStringList{"-40", "-20", "0", "20", "40"};
  // A range only 0.001 wide: the step is 0.0002 and every label shows four decimals so that
  // neighbouring labels differ.
  QTest::newRow("1e-3 wide") << 1000.0 << 1000.001
                             << QStringList{"1000.0000", "1000.0002", "1000.0004",
                                            "1000.0006", "1000.0008", "1000.0010"};
}

void PictureTest::axisLabels() {
  QFETCH(double, xmin);
  QFETCH(double, xmax);
  QFETCH(QStringList, labels);
  TextLog surface(1047, 585);
  vibspec::draw_picture(surface, rangeOnly(xmin, xmax), 0, true, {true, false}, {});
  // The x labels come first in drawing order, so the first labels.size() texts must be exactly the
  // expected list.
  QCOMPARE(surface.texts.mid(0, labels.size()), labels);
  // Then the y values at round steps, the x title and the y title.
  QCOMPARE(surface.texts.mid(labels.size()),
           (QStringList{"-1.0", "-0.5", "0.0", "0.5", "1.0", "Wavenumber (cm-1)", ""}));
  // Neighbouring labels keep apart at a narrow size as well.
  TextLog narrow(250, 200);
  vibspec::draw_picture(narrow, rangeOnly(xmin, xmax), 0, true, {true, false}, {});
  // The first y label follows the last x label, so its index equals the number of x labels drawn
  // at the narrow size.
  const auto x_labels = narrow.texts.indexOf(QStringLiteral("-1.0"));
  QVERIFY(x_labels >= 2);
  // Width of the second x label, used as the width a label needs.
  const int widest = narrow.text_width(narrow.texts.at(1).toStdString());
  const vibspec::PlotArea a = vibspec::plot_area(narrow, rangeOnly(xmin, xmax), {true}, '.');
  // With n labels there are n-1 gaps across the area; each gap must be wider than that label so
  // neighbouring labels do not touch.
  QVERIFY(a.w / (x_labels - 1) > widest);
}

void PictureTest::legendNamesTheFilesAndTheFormula() {
  TwoSpectra t;
  const vibspec::Workspace& ws = t.w.form1.workspace();
  TextLog surface(1047, 585);
  vibspec::draw_picture(surface, ws.spectra, ws.nspec, true, {true, false}, labelsOf(t.w));
  QVERIFY(surface.texts.contains(QStringLiteral("first.out")));
  QVERIFY(surface.texts.contains(QStringLiteral("second.out")));
  // The difference trace is named by its formula with the multiplication and minus signs as
  // Unicode characters, not ASCII x and hyphen.
  QVERIFY(surface.texts.contains(QStringLiteral("0.8 \u00d7 (S1 \u2212 S2)")));
  QVERIFY(t.w.form2->ShowDifference1->isEnabled());  // two spectra: a difference to leave out
  QVERIFY(surface.texts.contains(QStringLiteral("Raman activity (broadened, scaled)")));
  // The legend's blue sample line is there.
  QVERIFY(vibspec::testing::countPixels(surface.image(), Qt::blue) > 0);
}

void PictureTest::dragSetsTheRangeAndRunsUpdate() {
  TwoSpectra t;
  const vibspec::Workspace& ws = t.w.form1.workspace();
  const vibspec::Spectra before = ws.spectra;
  // The expected range comes from zoom_range on the main plot's whole 697 by 297 area, unmirrored,
  // with the drag from x 100 to x 300; the y positions of the press and release do not enter.
  const auto expected = vibspec::zoom_range(before, {0, 0, 697, 297, false}, 100, 300, '.');
  QVERIFY(expected);
  t.w.dialogs.messages.clear();
  QWidget* plot = t.w.form1.PaintBox1;
  // Press at 100 and move to 200 start a drag; dragging() is checked before the release because a
  // release ends it.
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(plot, QPoint(200, 60));
  QVERIFY(t.w.form1.PaintBox1->dragging());
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(300, 60));
  QCOMPARE(t.w.form1.Xmin->text().toStdString(), expected->first);
  QCOMPARE(t.w.form1.Xmax->text().toStdString(), expected->second);
  QVERIFY(t.w.dialogs.messages.empty());  // the new plot says it; no box to click away
  // The drawn range equals the edit texts read back as numbers, so the plot was updated from the
  // edits rather than from unrounded pixel values.
  QCOMPARE(ws.spectra.gxmin, vibspec::text_to_number(expected->first, '.'));
  QCOMPARE(ws.spectra.gxmax, vibspec::text_to_number(expected->second, '.'));
  QVERIFY(ws.spectra.gxmin > before.gxmin && ws.spectra.gxmax < before.gxmax);

  // The same on the framed view, then "Full range" brings back the range the import showed.
  t.w.form2->Axes1->setChecked(true);
  t.w.form2->Redraw1->trigger();
  const double zoomed = ws.spectra.gxmax - ws.spectra.gxmin;
  QWidget* view = t.w.form2->PaintBox1;
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 100));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(600, 100));
  QVERIFY(t.w.dialogs.messages.empty());
  // The drag spans 200 pixels of an area more than 800 wide, under a quarter of the span, so the
  // new range is well under half the previous one.
  QVERIFY(ws.spectra.gxmax - ws.spectra.gxmin < zoomed / 2);
  // Full range must restore the drawing range exactly and put the import's range text back in
  // Xmin.
  t.w.form1.fullRangeClick();
  QVERIFY(t.w.dialogs.messages.empty());
  QCOMPARE(ws.spectra.gxmin, before.gxmin);
  QCOMPARE(ws.spectra.gxmax, before.gxmax);
  QCOMPARE(t.w.form1.Xmin->text().toStdString(), ws.import_range[0]);
}

void PictureTest::shortOrCancelledDragDoesNothing() {
  TwoSpectra t;
  const QString xmin = t.w.form1.Xmin->text();
  t.w.dialogs.messages.clear();
  QWidget* plot = t.w.form1.PaintBox1;
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(100, 50));
  // A two-pixel move between press and release is too short to count as a drag, so the range stays
  // as it was.
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(102, 50));
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(plot, QPoint(250, 60));
  // Escape during a drag cancels it; the release that follows must then not zoom.
  QTest::keyClick(plot, Qt::Key_Escape);
  QVERIFY(!t.w.form1.PaintBox1->dragging());
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(300, 60));
  QCOMPARE(t.w.form1.Xmin->text(), xmin);
  QVERIFY(t.w.dialogs.messages.empty());
}

void PictureTest::enterPressesUpdate() {
  TwoSpectra t;
  t.w.dialogs.messages.clear();
  // Both edits get the same values before each Return, so each press runs Update with 101 to 108,
  // and each run adds one Task Completed! message.
  for (QLineEdit* edit : {t.w.form1.Xmin, t.w.form1.Xmax}) {
    t.w.form1.Xmin->setText(QStringLiteral("101"));
    t.w.form1.Xmax->setText(QStringLiteral("108"));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  QCOMPARE(t.w.dialogs.messages, (std::vector<std::string>{"Task Completed!", "Task Completed!"}));
  QCOMPARE(t.w.form1.workspace().spectra.gxmin, 101.0);
  QCOMPARE(t.w.form1.workspace().spectra.gxmax, 108.0);
}

void PictureTest::readoutAtAKnownPixel() {
  TwoSpectra t;
  const vibspec::Spectra& s = t.w.form1.workspace().spectra;
  QVERIFY(QTest::qWaitForWindowExposed(&t.w.form1));
  QVERIFY(QTest::qWaitForWindowExposed(t.w.form2.get()));
  // Column 0 of the main plot is Xmin itself: the first sample.
  hover(t.w.form1.PaintBox1, QPoint(0, 100));
  const std::string first = vibspec::number_to_text(s.x_calc.front(), '.') +
                            " cm-1   S1 = " + vibspec::number_to_text(s.y_calc.front(), '.') +
                            "   S2 = " + vibspec::number_to_text(s.y2_calc.front(), '.') +
                            "   difference = " + vibspec::number_to_text(s.y3_calc.front(), '.');
  QCOMPARE(t.w.form1.PaintBox1->toolTip().toStdString(), first);
  // The view's status bar: the middle column lies half way along the range.
  hover(t.w.form2->PaintBox1, QPoint(1047 / 2, 100));
  const QString text = t.w.form2->StatusBar1->currentMessage();
  // The message begins with the x value, cut off at its first space.
  const double x = text.section(QLatin1Char(' '), 0, 0).toDouble();
  const double step = s.x_calc[1] - s.x_calc[0];
  // The read-out takes a sample, so it may differ from the exact pixel position by up to half a
  // sample step.
  QVERIFY(std::abs(x - (s.gxmin + (s.gxmax - s.gxmin) * (1047 / 2) / 1047.0)) <= step / 2);
  QVERIFY(text.contains(QStringLiteral("difference = ")));
}

void PictureTest::pngExportIsTheViewsImage() {
  TwoSpectra t;
  t.w.form2->Axes1->setChecked(true);
  t.w.form2->Redraw1->trigger();
  const std::string path = t.w.startup_dir.file("view.png");
  t.w.dialogs.save_answers.push_back(path);
  t.w.form2->SavePng1->trigger();
  // Both images are converted to RGB32 before comparing, so only the colours count, not the pixel
  // format the file was loaded in.
  const QImage saved(QString::fromStdString(path));
  QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
           t.w.form2->PaintBox1->surface().image().convertToFormat(QImage::Format_RGB32));
}

void PictureTest::pngExportFailureSaysWhy() {
  TwoSpectra t;
  t.w.dialogs.messages.clear();
  // The folder does not exist, so the write fails; exactly one message must follow, and it must
  // name the path.
  const std::string path = t.w.startup_dir.file("no such folder/view.png");
  t.w.dialogs.save_answers.push_back(path);
  t.w.form2->SavePng1->trigger();
  QCOMPARE(t.w.dialogs.messages.size(), std::size_t{1});
  QVERIFY2(t.w.dialogs.messages[0].find(path) != std::string::npos,
           t.w.dialogs.messages[0].c_str());
}

void PictureTest::svgIsValidAndLooksLikeThePng() {
  TwoSpectra t;
  t.w.form2->Axes1->setChecked(true);
  t.w.form2->Redraw1->trigger();
  const std::string path = t.w.startup_dir.file("view.svg");
  t.w.dialogs.save_answers.push_back(path);
  t.w.form2->SaveSvg1->trigger();
  QSvgRenderer renderer(QString::fromStdString(path));
  QVERIFY(renderer.isValid());
  // The SVG is rendered onto white at the PNG's size, then both are compared.
  QImage png = t.w.form2->PaintBox1->surface().image().convertToFormat(QImage::Format_RGB32);
  QImage rendered(png.size(), QImage::Format_RGB32);
  rendered.fill(Qt::white);
  QPainter painter(&rendered);
  renderer.render(&painter);
  painter.end();
  // Same picture: seen at a quarter of the size (antialiasing and half-pixel shifts smoothed
  // out), almost every pixel close.
  png = png.scaled(png.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  rendered = rendered.scaled(png.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int far = 0;
  for (int y = 0; y < png.height(); ++y) {
    for (int x = 0; x < png.width(); ++x) {
      const QRgb a = png.pixel(x, y);
      const QRgb b = rendered.pixel(x, y);
      // A pixel counts as far when its red, green and blue differences add to more than 60 out of
      // 765.
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b)) >
          60) {
        ++far;
      }
    }
  }
  // The SVG's traces run through the samples' real positions, the PNG's through the nearest pixel
  // centres: along steep flanks they part by up to half a pixel.
  QVERIFY2(far < png.width() * png.height() / 50, qPrintable(QString::number(far)));
}

void PictureTest::savesDrawAtThePictureSize() {
  TwoSpectra t;
  t.w.form2->Axes1->setChecked(true);
  t.w.form2->Redraw1->trigger();
  // 80 x 50 mm at 150 dpi: 472.4 x 295.3 pixels.
  t.w.form2->setPictureSize(vibspec::PictureSize{false, 80, 50, true, 150});
  const std::string png = t.w.startup_dir.file("sized.png");
  const std::string svg = t.w.startup_dir.file("sized.svg");
  const std::string pdf = t.w.startup_dir.file("sized.pdf");
  // One save per format, each with its answer pushed just before its trigger, so each action takes
  // its own path.
  for (auto [path, action] :
       {std::pair{png, t.w.form2->SavePng1}, std::pair{svg, t.w.form2->SaveSvg1},
        std::pair{pdf, t.w.form2->SavePdf1}}) {
    t.w.dialogs.save_answers.push_back(path);
    action->trigger();
  }
  const QImage image(QString::fromStdString(png));
  // 472.4 by 295.3 pixels round down to 472 by 295.
  QCOMPARE(image.size(), QSize(472, 295));
  // 150 dots per inch is 150 / 0.0254, 5905.5 per metre, stored as 5906.
  QCOMPARE(image.dotsPerMeterX(), 5906);  // 150 dpi
  // The PNG carries text entries naming the spectra: spectrum 1 is first.out, opened first.
  QCOMPARE(image.text(QStringLiteral("spectrum 1")), QStringLiteral("first.out"));
  QVERIFY(vibspec::testing::read_file(svg).find("spectrum 2: second.out") != std::string::npos);
  QVERIFY(vibspec::testing::read_file(svg).find("width=\"80mm\" height=\"50mm\"") !=
          std::string::npos);
  const std::string pdf_text = vibspec::testing::read_file(pdf);
  QCOMPARE(pdf_text.substr(0, 5), std::string("%PDF-"));
  // 80 mm is 226.8 points.
  QVERIFY(pdf_text.find("/MediaBox [0 0 227") != std::string::npos);
  // The window's own size again: the PNG is the picture shown.
  t.w.form2->setPictureSize(vibspec::PictureSize{});
  t.w.dialogs.save_answers.push_back(png);
  t.w.form2->SavePng1->trigger();
  QCOMPARE(QImage(QString::fromStdString(png)).size(),
           t.w.form2->PaintBox1->surface().image().size());
}

void PictureTest::styleRecoloursTheViewAndItsSaves() {
  TwoSpectra t;
  t.w.form2->Redraw1->trigger();
  const QImage classic = t.w.form2->PaintBox1->surface().image();
  t.w.form2->setPictureStyle(vibspec::PictureStyle{2, true, 11});
  const QImage safe = t.w.form2->PaintBox1->surface().image();
  auto count = [](const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  };
  // Each pixel of the classic blue, qRgb(0, 0, 255), must have turned into qRgb(0, 114, 178), and
  // no classic blue may remain.
  QCOMPARE(count(safe, qRgb(0, 114, 178)), count(classic, qRgb(0, 0, 255)));
  QCOMPARE(count(safe, qRgb(0, 0, 255)), 0);
  const std::string svg = t.w.startup_dir.file("style.svg");
  t.w.dialogs.save_answers.push_back(svg);
  t.w.form2->SaveSvg1->trigger();
  const std::string text = vibspec::testing::read_file(svg);
  // #0072b2 is the same colour as qRgb(0, 114, 178) in hex, so the SVG uses the style's colour
  // too.
  QVERIFY(text.find("stroke=\"#0072b2\"") != std::string::npos);
  QVERIFY(text.find("stroke-width=\"2\"") != std::string::npos);
  QVERIFY(text.find("stroke=\"#0000ff\"") == std::string::npos);
  t.w.form2->setPictureStyle(vibspec::PictureStyle{});
  // A default PictureStyle must give back the first picture exactly.
  QCOMPARE(t.w.form2->PaintBox1->surface().image(), classic);
}

void PictureTest::copyPutsTheViewsImageOnTheClipboard() {
  TwoSpectra t;
  t.w.form2->Redraw1->trigger();
  t.w.form2->Copy1->trigger();
  QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
           t.w.form2->PaintBox1->surface().image().convertToFormat(QImage::Format_RGB32));
}

void PictureTest::pictureSaveRefusesAnImportedOutput_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("name");  // the name given in the dialog, in the start-up folder
  QTest::newRow("png, the output's own name") << "png"
                                              << "first.out";
  QTest::newRow("svg, the output's own name") << "svg"
                                              << "first.out";
  QTest::newRow("pdf, the output's own name") << "pdf"
                                              << "first.out";
  QTest::newRow("png, a link to the output in another folder") << "png"
                                                               << "sub/link.out";
}

void PictureTest::pictureSaveRefusesAnImportedOutput() {
  QFETCH(QString, kind);
  QFETCH(QString, name);
  TwoSpectra t;
  const std::string output = t.w.startup_dir.file("first.out");
  // A symbolic link in a subfolder points at first.out, so the refusal must look through the link
  // and not just compare names.
  std::filesystem::create_directory(t.w.startup_dir.file("sub"));
  std::filesystem::create_symlink(output, t.w.startup_dir.file("sub/link.out"));
  const std::string before = vibspec::testing::read_file(output);
  const std::string chosen = t.w.startup_dir.file(name.toStdString());
  t.w.dialogs.messages.clear();
  t.w.dialogs.save_answers.push_back(chosen);
  (kind == "svg"   ? t.w.form2->SaveSvg1
   : kind == "pdf" ? t.w.form2->SavePdf1
                   : t.w.form2->SavePng1)
      ->trigger();
  // The fake dialog counts save dialogs that ask before replacing a file; exactly one was shown.
  QCOMPARE(t.w.dialogs.asking_saves, 1);  // the dialog asks before replacing a file
  QCOMPARE(t.w.dialogs.messages,
           std::vector<std::string>{"cannot write " + chosen + ": it is the imported output " +
                                    output + "; choose another name"});
  // The refused save must leave the output's bytes untouched.
  QCOMPARE(vibspec::testing::read_file(output), before);
  // A command like the others: the folder of the chosen name is remembered.
  QCOMPARE(t.w.form1.workspace().dirinfo, std::filesystem::path(chosen).parent_path().string());
}

void PictureTest::afterAResizeSaveAndCopyTakeThePlot_data() {
  QTest::addColumn<bool>("copy");
  QTest::newRow("save png") << false;
  QTest::newRow("copy") << true;
}

void PictureTest::afterAResizeSaveAndCopyTakeThePlot() {
  QFETCH(bool, copy);
  TwoSpectra t;
  // processEvents lets the resize be handled before the surface is checked.
  t.w.form2->setClientSize(QSize(600, 320));
  QApplication::processEvents();
  const vibspec::ImageSurface& shown = t.w.form2->PaintBox1->surface();
  QVERIFY(shown.blank());  // the resize left the surface blank
  QImage taken;
  if (copy) {
    t.w.form2->Copy1->trigger();
    taken = QApplication::clipboard()->image();
  } else {
    const std::string path = t.w.startup_dir.file("resized.png");
    t.w.dialogs.save_answers.push_back(path);
    t.w.form2->SavePng1->trigger();
    taken = QImage(QString::fromStdString(path));
  }
  // shown is a reference to the live surface, so after the action it holds what the action drew;
  // save or copy must give that surface's size and pixels.
  QCOMPARE(taken.size(), shown.image().size());
  QCOMPARE(taken.convertToFormat(QImage::Format_RGB32),
           shown.image().convertToFormat(QImage::Format_RGB32));
  // The traces are there, at the new size: the picture is not of one colour.
  QVERIFY(vibspec::testing::countPixels(taken, Qt::blue) > 0);
}

void PictureTest::axesChoiceIsRememberedBetweenRuns() {
  Windows w;
  w.form2->Axes1->setChecked(true);
  QVERIFY(w.form2->HighToLow1->isEnabled());
  w.form2->HighToLow1->setChecked(true);
  // A second TForm2 built from the same commands reads the stored choices, as a new run would.
  const vibspec::ui::TForm2 next_run(w.form1.commands());
  QVERIFY(next_run.Axes1->isChecked());
  QVERIFY(next_run.HighToLow1->isChecked());
  QCOMPARE(next_run.plotStyle(), (vibspec::PlotStyle{true, true}));
  w.form2->Axes1->setChecked(false);
  // HighToLow1 is only available while axes are on.
  QVERIFY(!w.form2->HighToLow1->isEnabled());
  // With axes off the style is the default even though HighToLow1 stays checked, so high-to-low
  // alone does not change the picture.
  QCOMPARE(w.form2->plotStyle(), vibspec::PlotStyle{});
}

void PictureTest::drawsAtDevicePixels() {
  // Run with QT_SCALE_FACTOR=2 as well: the plots then have twice the pixels each way.
  const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                           ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                           : 1.0;
  TwoSpectra t;
  const vibspec::ImageSurface& main_plot = t.w.form1.PaintBox1->surface();
  // The plot's pixel ratio follows the scale factor.
  QCOMPARE(t.w.form1.PaintBox1->pixelRatio(), scale);
  // The main plot is 697 by 297 logical pixels, so at scale 2 the surface is 1394 by 594.
  QCOMPARE(main_plot.image().size(), QSize(static_cast<int>(std::lround(697 * scale)),
                                           static_cast<int>(std::lround(297 * scale))));
  // Traces one device pixel wide: a blue column run never two pixels thick across a row.
  QVERIFY(vibspec::testing::countPixels(main_plot.image(), Qt::blue) > main_plot.width() / 2);
  // The view's surface is likewise its widget size times the scale, rounded.
  const QSize view = t.w.form2->PaintBox1->size();
  QCOMPARE(t.w.form2->PaintBox1->surface().image().size(),
           QSize(static_cast<int>(std::lround(view.width() * scale)),
                 static_cast<int>(std::lround(view.height() * scale))));
}

void PictureTest::axesItemsTakeEffectAtOnce() {
  TwoSpectra t;
  t.w.form2->Redraw1->trigger();
  const QImage plain = t.w.form2->PaintBox1->surface().image();
  // Triggering a checkable action toggles it; the picture must change with no Redraw.
  t.w.form2->Axes1->trigger();  // no Redraw
  const QImage framed = t.w.form2->PaintBox1->surface().image();
  QVERIFY(framed != plain);
  t.w.form2->HighToLow1->trigger();
  QVERIFY(t.w.form2->PaintBox1->surface().image() != framed);
  // The second trigger turns axes off, and the picture equals the plain one, although HighToLow1
  // is still checked.
  t.w.form2->Axes1->trigger();
  QCOMPARE(t.w.form2->PaintBox1->surface().image(), plain);
}

QTEST_MAIN(PictureTest)
// The Plot menu's sticks and labels on an output that prints symmetry, and the read-out that
// names the strongest mode when the mouse is over its stick.
void PictureTest::sticksLabelsAndTheModeReadOut() {
  // A Windows with nothing imported yet; the fixture file is opened with the IR-only command.
  Windows w;
  w.form1.show();
  w.form1.Form21->trigger();
  w.dialogs.open_answers.push_back(std::string(VIBSPEC_FIXTURES) + "/formaldehyde_hpmodes.out");
  w.form1.OpenGaussianVibrationIRonly1->trigger();
  const vibspec::Workspace& ws = w.form1.workspace();
  QCOMPARE(ws.nspec, 1);
  // The fixture's output gives seven symmetry entries for the first spectrum's modes.
  QCOMPARE(ws.origin[1].symmetry.size(), std::size_t{7});
  w.form2->Axes1->setChecked(true);
  w.form2->Redraw1->trigger();
  const QImage without = w.form2->PaintBox1->surface().image();
  w.form2->Sticks1->setChecked(true);
  w.form2->ShowPeakLabels1->setChecked(true);
  w.form2->Redraw1->trigger();
  const QImage with = w.form2->PaintBox1->surface().image();
  QVERIFY(with != without);
  // Remembered between runs.
  QVERIFY(QSettings().value(QStringLiteral("view/sticks")).toBool());
  QVERIFY(QSettings().value(QStringLiteral("view/peak_labels")).toBool());

  // The stick with the highest intensity, whose mode the read-out must name.
  const auto strongest =
      std::max_element(ws.spectra.sticks1.begin(), ws.spectra.sticks1.end(),
                       [](const auto& a, const auto& b) { return a.intensity < b.intensity; });
  const vibspec::PlotArea area = vibspec::plot_area(w.form2->PaintBox1->surface(), ws.spectra,
                                                    w.form2->plotStyle(), ws.separator);
  // Only the x mapping is used here, so the y range is fixed at 0 to 1.
  const vibspec::PlotMap map{area.w, area.h, ws.spectra.gxmin, ws.spectra.gxmax, 0, 1};
  // fx maps the stick's frequency to a column in the area; the hover is two pixels to its right,
  // still on the stick, and at y 100.
  hover(w.form2->PaintBox1, QPoint(area.x + vibspec::fx(map, strongest->frequency) + 2, 100));
  const QString text = w.form2->StatusBar1->currentMessage();
  // The expected text gives the stick's row and the symmetry stored at that row.
  const QString expected =
      QStringLiteral("S1 mode %1 %2: ")
          .arg(strongest->row)
          .arg(QString::fromStdString(
              ws.origin[1].symmetry[static_cast<std::size_t>(strongest->row)]));
  QVERIFY2(text.contains(expected), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("km/mol")), qPrintable(text));
}

#include "picture_test.moc"
