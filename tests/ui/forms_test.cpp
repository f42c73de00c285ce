// The windows as they start: every control's place, size and start-up value, the tab order, the
// menus; the change handlers of the width and share controls; the view and information windows.

#include <QtGui/QActionGroup>
#include <QtGui/QFontInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include "tests/ui/windows_fixture.h"
#include "ui/fonts.h"
#include "ui/plot_view.h"
#include "ui/spin_edit.h"

using vibspec::testing::Windows;
using vibspec::ui::SpinEdit;

// Qt Test slots: each slot ending in _data fills the table for the slot of the same name, and
// every test builds its own Windows fixture rather than sharing one.
class FormsTest : public QObject {
  Q_OBJECT

 private slots:
  void startupControls_data();
  void startupControls();
  void startupSpinRanges_data();
  void startupSpinRanges();
  void mainWindow();
  void frequencyTables();
  void captionsEndBeforeTheNextControl();
  void tabOrderFollowsTheDesign();
  void menus();

  void widthHandlers_data();
  void widthHandlers();
  void shareChain_data();
  void shareChain();
  void sharesFollowArrowKeys();
  void lorentzWidthAboveMaxClampedOnFocusLoss();
  void creatingTheWindowRunsNoHandler();
  void dataPointsShowsEightDigits();

  void resizableViewToggles();
  void viewKeepsItsPlotWhenHiddenAndShown();
  void viewResizeLeavesItBlank();
  void informationWindow();
  void exitHidesEveryWindow();
};

namespace {

// Searches the main window's children by object name, at any depth, and yields null when none
// matches; every caller checks the result with QVERIFY before using it.
QWidget* control(Windows& w, const QString& name) { return w.form1.findChild<QWidget*>(name); }

// Reads the caption of each control kind the table lists; plot views and tables match no cast and
// give an empty string, which is why their rows expect "".
QString textOf(QWidget* widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* spin = qobject_cast<SpinEdit*>(widget)) return spin->text();
  return QString();
}

}  // namespace

// The row tag is the object name that startupControls looks up, so a renamed control fails as a
// missing widget instead of as a wrong value.
void FormsTest::startupControls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("geometry");  // labels: width and height -1, sized to the caption
  QTest::addColumn<QString>("text");

  // Keeps the table one line per control; the kind and text arrive as Latin-1 C strings.
  auto row = [](const char* name, const char* kind, QRect geometry, const char* text) {
    QTest::newRow(name) << QString::fromLatin1(kind) << geometry << QString::fromLatin1(text);
  };
  // Geometry is x, y, width, height in the main window's client coordinates.
  row("PaintBox1", "PlotView", {41, 0, 697, 297}, "");
  row("Xmin", "QLineEdit", {0, 304, 80, 21}, "");
  row("Label2", "QLabel", {92, 309, -1, -1}, "data points");
  row("npoints", "SpinEdit", {152, 305, 67, 22}, "20000");
  row("Label1", "QLabel", {231, 309, -1, -1}, "BF for Gaussian");
  row("SpinEdit1", "SpinEdit", {312, 303, 59, 22}, "200");
  row("broadening_factor", "QLineEdit", {371, 304, 49, 21}, "1");
  row("redraw", "QPushButton", {453, 304, 75, 39}, "Redraw");
  row("Button3", "QPushButton", {562, 311, 75, 25}, "Reset All");
  row("Xmax", "QLineEdit", {696, 304, 80, 21}, "");
  row("Button1", "QPushButton", {0, 324, 80, 20}, "Update");
  row("Label6", "QLabel", {231, 328, -1, -1}, "BF for Lorentz");
  row("SpinEdit5", "SpinEdit", {312, 325, 59, 22}, "200");
  row("broadening_lztn", "QLineEdit", {371, 326, 49, 21}, "1");
  row("Button2", "QPushButton", {696, 324, 80, 20}, "Update");
  row("Redraw2", "QPushButton", {569, 341, 75, 30}, "Redraw2");
  row("Label7", "QLabel", {23, 352, -1, -1}, "Gauss=0, Lorentz=1, GL-Mixed=2");
  row("function_selection", "SpinEdit", {194, 349, 39, 22}, "1");
  row("Label4", "QLabel", {257, 353, -1, -1}, "Gaussian (%)");
  row("SpinEdit3", "SpinEdit", {328, 349, 53, 22}, "50");
  row("Label5", "QLabel", {387, 353, -1, -1}, "Lorentz (%)");
  row("SpinEdit4", "SpinEdit", {453, 349, 59, 22}, "50");
  row("Label3", "QLabel", {76, 380, -1, -1}, "Ycalc_scaling =");
  row("SpinEdit2", "SpinEdit", {153, 377, 50, 22}, "80");
  row("Label13", "QLabel", {209, 380, -1, -1}, "/100");
  row("Label10", "QLabel", {251, 380, -1, -1}, "Subtracted Spectrum =");
  row("Edit1", "QLineEdit", {369, 377, 50, 21}, "1.0000");
  row("Label11", "QLabel", {425, 380, -1, -1}, "x Spectrum(1)  +");
  row("Edit2", "QLineEdit", {513, 377, 50, 21}, "-1.0000");
  row("Label12", "QLabel", {569, 380, -1, -1}, "x Spectrum(2)");
  row("StringGrid1", "QTableView", {41, 401, 697, 104}, "");
  row("StringGrid2", "QTableView", {41, 511, 697, 104}, "");
}

// Checks one control per row: its kind, its place and size, its caption, and that resizing the
// window moves nothing.
void FormsTest::startupControls() {
  QFETCH(QString, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);

  Windows w;
  // The data tag is the control's object name, as written in the table above.
  QWidget* widget = control(w, QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(widget);
  // inherits() compares against the full class name, so a class inside a namespace would not match
  // a bare name like "SpinEdit"; the endsWith test on className() covers that case.
  QVERIFY(widget->inherits(qPrintable(kind)) ||
          QString::fromLatin1(widget->metaObject()->className()).endsWith(kind));
  QCOMPARE(widget->pos(), geometry.topLeft());
  // A width of -1 marks a label whose size is not fixed, so it must equal the size the label asks
  // for; every other control must have exactly the designed size.
  if (geometry.width() >= 0) {
    QCOMPARE(widget->size(), geometry.size());
  } else {
    QCOMPARE(widget->size(), widget->sizeHint());  // sized to its caption
  }
  QCOMPARE(textOf(widget), text);
  // Not anchored: the controls keep their places whatever the window's size.
  w.form1.resize(300, 200);
  QCOMPARE(widget->pos(), geometry.topLeft());
  w.form1.resize(1200, 900);
  QCOMPARE(widget->pos(), geometry.topLeft());
}

// Range and start value of each spin control, keyed by object name like the table above.
void FormsTest::startupSpinRanges_data() {
  QTest::addColumn<int>("min");
  QTest::addColumn<int>("max");
  QTest::addColumn<int>("value");
  QTest::newRow("npoints") << 1000 << 10000000 << 20000;
  QTest::newRow("SpinEdit1") << 1 << 1000000 << 200;
  QTest::newRow("SpinEdit5") << 1 << 1000000 << 200;
  QTest::newRow("function_selection") << 0 << 2 << 1;
  QTest::newRow("SpinEdit3") << 0 << 100 << 50;
  QTest::newRow("SpinEdit4") << 0 << 100 << 50;
  QTest::newRow("SpinEdit2") << 1 << 100000 << 80;
}

void FormsTest::startupSpinRanges() {
  QFETCH(int, min);
  QFETCH(int, max);
  QFETCH(int, value);
  Windows w;
  // qobject_cast yields null if the named control is missing or is not a SpinEdit; the QVERIFY
  // below catches both cases.
  auto* spin = qobject_cast<SpinEdit*>(control(w, QString::fromLatin1(QTest::currentDataTag())));
  QVERIFY(spin);
  QCOMPARE(spin->minValue(), min);
  QCOMPARE(spin->maxValue(), max);
  QCOMPARE(spin->value(), value);
}

// Titles are checked before anything is shown, so the second and third windows exist as soon as
// the fixture is built, even while hidden.
void FormsTest::mainWindow() {
  Windows w;
  QCOMPARE(w.form1.windowTitle(),
           QStringLiteral("Spectrum Simulation with Two Computed Vibrational Data (Tarlow)"));
  QCOMPARE(w.form2->windowTitle(), QStringLiteral("Resizable Window for Spectral Data"));
  QCOMPARE(w.form3->windowTitle(), QStringLiteral("Information"));
  // The two width texts are only written by the handlers, so the user cannot type into them, while
  // the range edits stay editable.
  QVERIFY(w.form1.broadening_factor->isReadOnly());
  QVERIFY(w.form1.broadening_lztn->isReadOnly());
  QVERIFY(!w.form1.Xmin->isReadOnly());

  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  // 782 is also the bound that captionsEndBeforeTheNextControl uses for the last caption.
  QCOMPARE(w.form1.centralWidget()->size(), QSize(782, 623));
  QVERIFY(!w.form2->isVisible());
  QVERIFY(!w.form3->isVisible());
  // Redraw2 has a designed place in the table but starts hidden; tabOrderFollowsTheDesign relies
  // on this.
  QVERIFY(!w.form1.Redraw2->isVisible());

  // The plot surface starts blank in the window's background colour.
  const QImage& plot = w.form1.PaintBox1->surface().image();
  // The surface has the view's designed size, so a count of 697 * 297 = 207009 pixels in the
  // window colour means every pixel is blank.
  QCOMPARE(plot.size(), QSize(697, 297));
  QCOMPARE(vibspec::testing::countPixels(plot, w.form1.palette().color(QPalette::Window)),
           697 * 297);
  // The first table holds the keyboard focus.
  QCOMPARE(w.form1.focusWidget(), static_cast<QWidget*>(w.form1.StringGrid1));
}

// Checks the two mode tables: their shape, column widths, empty cells, headers, and that neither
// the view nor the model allows editing.
void FormsTest::frequencyTables() {
  Windows w;
  for (QTableView* grid : {w.form1.StringGrid1, w.form1.StringGrid2}) {
    // Five rows: the fixed header row and four rows of modes, all empty.
    QCOMPARE(grid->model()->columnCount(), 8);
    // The model holds only the four mode rows; the fifth, fixed row is the horizontal header, so
    // the count is off by one from the design.
    QCOMPARE(grid->model()->rowCount() + 1, 5);
    QCOMPARE(grid->columnWidth(0), 38);
    // 38 + 7 * 90 = 668 pixels of columns, inside the 697-pixel-wide table.
    for (int c = 1; c < 8; ++c) QCOMPARE(grid->columnWidth(c), 90);
    for (int r = 0; r < 4; ++r) {
      QCOMPARE(grid->rowHeight(r), 16);
      for (int c = 0; c < 8; ++c) QCOMPARE(grid->model()->index(r, c).data().toString(), QString());
    }
    for (int c = 0; c < 8; ++c) {
      QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), QString());
    }
    // Before show(), isVisible() is false for every child, so the header is checked only for not
    // being explicitly hidden; the visible check waits until after show().
    QVERIFY(!grid->horizontalHeader()->isHidden());
    QVERIFY(grid->verticalHeader()->isHidden());
    // Editing is refused in two places, the view's triggers and the model's item flags, so neither
    // one alone can let a cell be edited.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(grid->model()->index(0, 0).flags() & Qt::ItemIsEditable));
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  }
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  for (QTableView* grid : {w.form1.StringGrid1, w.form1.StringGrid2}) {
    QVERIFY(grid->horizontalHeader()->isVisible());
    QVERIFY(grid->horizontalHeader()->height() > 0);
  }
  // The cells cannot be edited by the keyboard either.
  w.form1.StringGrid1->setCurrentIndex(w.form1.StringGrid1->model()->index(0, 1));
  QTest::keyClicks(w.form1.StringGrid1, QStringLiteral("123"));
  QTest::keyClick(w.form1.StringGrid1, Qt::Key_F2);
  QCOMPARE(w.ws.StringGrid1.cell(1, 1), std::string());
  QCOMPARE(w.form1.StringGrid1->model()->index(0, 1).data().toString(), QString());
}

// The gaps depend on caption widths in pixels, so the test runs only with a font whose width
// matches the design and is skipped otherwise.
void FormsTest::captionsEndBeforeTheNextControl() {
  const QString family = QFontInfo(vibspec::ui::windowFont()).family();
  if (!family.startsWith(QStringLiteral("Tahoma")) &&
      !family.startsWith(QStringLiteral("DejaVu Sans Condensed")) &&
      !family.startsWith(QStringLiteral("Nimbus Sans"))) {
    QSKIP("no font of Tahoma's width installed (fonts-dejavu-extra has DejaVu Sans Condensed)");
  }
  Windows w;
  // Each pair is a caption and the control to its right; Label13 is followed by another caption,
  // Label10, in the formula row.
  const std::pair<QWidget*, QWidget*> rows[] = {
      {w.form1.Label2, w.form1.npoints},   {w.form1.Label1, w.form1.SpinEdit1},
      {w.form1.Label6, w.form1.SpinEdit5}, {w.form1.Label7, w.form1.function_selection},
      {w.form1.Label4, w.form1.SpinEdit3}, {w.form1.Label5, w.form1.SpinEdit4},
      {w.form1.Label3, w.form1.SpinEdit2}, {w.form1.Label13, w.form1.Label10},
      {w.form1.Label10, w.form1.Edit1},    {w.form1.Label11, w.form1.Edit2},
  };
  for (const auto& [label, next] : rows) {
    // right() is the last pixel column, x + width - 1. Label2 at 92 must therefore end by 151,
    // before npoints at 152, which allows a width of at most 60.
    QVERIFY2(label->geometry().right() < next->x(), qPrintable(label->objectName()));
  }
  // The last caption of the formula stays inside the window.
  QVERIFY(w.form1.Label12->geometry().right() < 782);
}

// Walks the whole tab chain from the first table and checks that it returns to that table.
void FormsTest::tabOrderFollowsTheDesign() {
  Windows w;
  w.form1.show();
  w.form1.activateWindow();  // there may be no window manager to do it
  QVERIFY(QTest::qWaitForWindowActive(&w.form1));
  // QTRY polls, because focus reaches the table through events only after the window becomes
  // active.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.form1.StringGrid1));

  // Twenty entries are recorded after nineteen Tab presses, so the final StringGrid1 proves that
  // the chain wraps; the hidden Redraw2 must never appear in it.
  const QStringList expected{"StringGrid1",
                             "SpinEdit1",
                             "broadening_factor",
                             "Xmin",
                             "Xmax",
                             "npoints",
                             "SpinEdit2",
                             "redraw",
                             "Button1",
                             "Button2",
                             "function_selection",
                             "SpinEdit3",
                             "SpinEdit4",
                             "SpinEdit5",
                             "broadening_lztn",
                             "StringGrid2",
                             "Edit1",
                             "Edit2",
                             "Button3",
                             "StringGrid1"};
  QStringList visited;
  for (int i = 0; i < expected.size(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // A spin control's caret lives in its editor.
    auto* spin = qobject_cast<SpinEdit*>(focus->parentWidget());
    visited << (spin ? spin->objectName() : focus->objectName());
    // Tab goes to the widget that currently has focus, so each step starts from wherever the
    // previous press left the focus.
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  QCOMPARE(visited, expected);
  QVERIFY(!w.form1.Redraw2->isVisible());
}

// Checks the main window's bar and File menu, then the view's bar and every sub-menu, including
// which entries start checked or enabled.
void FormsTest::menus() {
  Windows w;
  QMenuBar* bar = w.form1.menuBar();
  const QList<QAction*> top = bar->actions();
  QCOMPARE(top.size(), 3);
  QCOMPARE(top[0]->text(), QStringLiteral("File"));
  QCOMPARE(top[0]->menu(), w.form1.File1);
  // ResizableView and Information are commands on the bar itself, without sub-menu or check.
  QCOMPARE(top[1], w.form1.Form21);
  QCOMPARE(top[1]->text(), QStringLiteral("ResizableView"));
  QCOMPARE(top[2], w.form1.Information1);
  QCOMPARE(top[2]->text(), QStringLiteral("Information"));
  for (QAction* a : {top[1], top[2]}) {
    QVERIFY(!a->menu());
    QVERIFY(!a->isCheckable());
  }

  const QList<QAction*> file = w.form1.File1->actions();
  const QStringList captions{"Open Gaussian IR (Freq=Default)", "Open Gaussian Raman (Freq=Raman)",
                             "Save Calculated Spectra", "Exit"};
  const QStringList names{"OpenGaussianVibrationIRonly1", "Open1", "Save1", "Exit1"};
  QCOMPARE(file.size(), 4);
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(file[i]->text(), captions[i]);
    QCOMPARE(file[i]->objectName(), names[i]);
    // No entry in the File menu has a keyboard shortcut.
    QVERIFY(file[i]->shortcut().isEmpty());
  }

  // Redraw first, as the window has always had it; then the picture's menus.
  const QList<QAction*> view = w.form2->menuBar()->actions();
  QCOMPARE(view.size(), 4);
  QCOMPARE(view[0], w.form2->Redraw1);
  QCOMPARE(view[0]->text(), QStringLiteral("Redraw"));
  QVERIFY(!view[0]->menu());
  QCOMPARE(view[1]->menu(), w.form2->Plot1);
  const QList<QAction*> plot = w.form2->Plot1->actions();
  // The entries in order: Axes, HighToLow, Sticks, Peak labels, Layout, a separator,
  // LeaveOutImaginary, ScaleFactors, RamanIntensities.
  QCOMPARE(plot.size(), 9);
  QCOMPARE(plot[0], w.form2->Axes1);
  QCOMPARE(plot[1], w.form2->HighToLow1);
  QCOMPARE(plot[2], w.form2->Sticks1);
  QCOMPARE(w.form2->Sticks1->text(), QStringLiteral("Sticks"));
  QVERIFY(w.form2->Sticks1->isCheckable() && !w.form2->Sticks1->isChecked());  // off at first
  QCOMPARE(plot[3]->menu(), w.form2->PeakLabels1);
  QCOMPARE(w.form2->PeakLabels1->title(), QStringLiteral("Peak labels"));
  QVERIFY(!w.form2->ShowPeakLabels1->isChecked());
  // The label count is an action group whose checked entry holds the count in its data, 10 at
  // start.
  QCOMPARE(w.form2->PeakLabelCount1->checkedAction()->data().toInt(), 10);  // the default count
  // The style reports 0 labels while the show toggle is off and the group's count, 10, once it is
  // on; the toggle is turned off again afterwards.
  QCOMPARE(w.form2->plotStyle().peak_labels, 0);
  w.form2->ShowPeakLabels1->setChecked(true);
  QCOMPARE(w.form2->plotStyle().peak_labels, 10);
  w.form2->ShowPeakLabels1->setChecked(false);
  // At first start the pictures as they always were: overlaid, the difference drawn.
  QCOMPARE(plot[4]->menu(), w.form2->Layout1);
  QStringList layout;
  for (QAction* a : w.form2->Layout1->actions()) layout << a->text();
  // The empty string is the separator's text, between the layout choices and the Difference
  // toggle.
  QCOMPARE(layout, (QStringList{QStringLiteral("Overlaid"), QStringLiteral("Stacked"), QString(),
                                QStringLiteral("Difference")}));
  QVERIFY(w.form2->Overlaid1->isChecked() && w.form2->ShowDifference1->isChecked());
  QVERIFY(!w.form2->ShowDifference1->isEnabled());  // no difference before two spectra
  // The default-constructed layout must match the start-up menu state checked just above.
  QVERIFY(w.form2->pictureLayout() == vibspec::PictureLayout{});
  QVERIFY(plot[5]->isSeparator());
  QCOMPARE(plot[6], w.form2->LeaveOutImaginary1);
  QCOMPARE(w.form2->LeaveOutImaginary1->text(), QStringLiteral("Leave out imaginary modes"));
  QVERIFY(!w.form2->LeaveOutImaginary1->isChecked());  // off at first start: bands as printed
  QCOMPARE(plot[7], w.form2->ScaleFactors1);
  QCOMPARE(w.form2->ScaleFactors1->text(), QStringLiteral("Scale factors\u2026"));
  QCOMPARE(plot[8], w.form2->RamanIntensities1);
  QCOMPARE(w.form2->RamanIntensities1->text(), QStringLiteral("Raman intensities\u2026"));
  QVERIFY(!w.form2->Axes1->isChecked());  // off at first start
  QVERIFY(!w.form2->HighToLow1->isEnabled());
  QCOMPARE(w.form2->HighToLow1->text(), QStringLiteral("High to low wavenumber"));
  QCOMPARE(view[2]->menu(), w.form2->Experiment1);
  QStringList experiment;
  for (QAction* a : w.form2->Experiment1->actions()) experiment << a->text();
  // The empty entry is a separator: three commands first, then the three normalisation choices.
  QCOMPARE(experiment, (QStringList{QStringLiteral("Show measured spectrum\u2026"),
                                    QStringLiteral("Remove measured spectrum"),
                                    QStringLiteral("Fit scale factors\u2026"), QString(),
                                    QStringLiteral("No normalisation"),
                                    QStringLiteral("Highest point in the shown range = 1"),
                                    QStringLiteral("Area in the shown range = 1")}));
  QVERIFY(w.form2->NormaliseNone1->isChecked());  // at first start: the traces as they are
  QCOMPARE(view[3]->menu(), w.form2->Picture1);
  QStringList pictures;
  for (QAction* a : w.form2->Picture1->actions()) pictures << a->text();
  QCOMPARE(pictures,
           (QStringList{QStringLiteral("Save PNG\u2026"), QStringLiteral("Save SVG\u2026"),
                        QStringLiteral("Save PDF\u2026"), QStringLiteral("Picture size\u2026"),
                        QStringLiteral("Style\u2026"), QStringLiteral("Copy"),
                        QStringLiteral("Export data")}));
  QStringList exports;
  // ExportData1 is the sub-menu behind the last Picture entry, "Export data".
  for (QAction* a : w.form2->ExportData1->actions()) exports << a->text();
  QCOMPARE(exports, (QStringList{QStringLiteral("Samples as CSV\u2026"),
                                 QStringLiteral("Spectrum 1 as JCAMP-DX\u2026"),
                                 QStringLiteral("Spectrum 2 as JCAMP-DX\u2026")}));
}

// Each row gives a spin control, the texts set into it in order, the workspace's decimal
// separator, the two width texts expected afterwards and the messages expected.
void FormsTest::widthHandlers_data() {
  QTest::addColumn<QString>("spin");
  QTest::addColumn<QStringList>("texts");  // set one after the other, as a paste would
  QTest::addColumn<char>("separator");
  QTest::addColumn<QString>("factor");
  QTest::addColumn<QString>("lztn");
  QTest::addColumn<QStringList>("messages");

  // One row per binding of the window to the core's handlers (their values are the core's
  // tests): each spin control that raises a width handler, the window's decimal separator and
  // its message box.
  QTest::newRow("SpinEdit1 sets the Gaussian width")
      << "SpinEdit1" << QStringList{"150"} << '.' << "1.5"
      << "1" << QStringList{};
  // With SpinEdit1 still at 200, a change elsewhere computes the width 2; across the rows the
  // width is the spin value / 100, so 150 gives 1.5 and 250 gives 2.5.
  QTest::newRow("npoints re-reads the Gaussian width")
      << "npoints" << QStringList{"20001"} << '.' << "2"
      << "1" << QStringList{};
  QTest::newRow("SpinEdit2 re-reads the Gaussian width")
      << "SpinEdit2" << QStringList{"81"} << '.' << "2"
      << "1" << QStringList{};
  QTest::newRow("SpinEdit5 sets the Lorentzian width")
      << "SpinEdit5" << QStringList{"250"} << '.' << "1"
      << "2.5" << QStringList{};
  // Only the separator differs from the first row, so 1.5 has to be written as "1,5".
  QTest::newRow("the window's decimal separator")
      << "SpinEdit1" << QStringList{"150"} << ',' << "1,5"
      << "1" << QStringList{};
  // The second text, 10001, is refused with the message, and the width keeps the 1.5 that the
  // first text set.
  QTest::newRow("refusal shown, width kept")
      << "SpinEdit1" << QStringList{"150", "10001"} << '.' << "1.5"
      << "1" << QStringList{QStringLiteral("Maximum allowed value = 10000")};
}

// The separator is set on the workspace before any text changes, so every handler run in this test
// formats with it.
void FormsTest::widthHandlers() {
  QFETCH(QString, spin);
  QFETCH(QStringList, texts);
  QFETCH(char, separator);
  QFETCH(QString, factor);
  QFETCH(QString, lztn);
  QFETCH(QStringList, messages);

  Windows w;
  w.ws.separator = separator;
  auto* control = w.form1.findChild<SpinEdit*>(spin);
  QVERIFY(control);
  // setText is applied once per entry, so each text runs the handler in turn, as a paste would.
  for (const QString& text : texts) control->setText(text);
  QCOMPARE(w.form1.broadening_factor->text(), factor);
  QCOMPARE(w.form1.broadening_lztn->text(), lztn);
  QStringList shown;
  // The dialog stub records message texts instead of showing boxes; they are compared in order.
  for (const auto& m : w.dialogs.messages) shown << QString::fromStdString(m);
  QCOMPARE(shown, messages);
}

// In every row the two shares end up summing to 100.
void FormsTest::shareChain_data() {
  QTest::addColumn<QString>("spin");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("edit3");
  QTest::addColumn<QString>("edit4");
  // One row per binding: SpinEdit3's handler, whose change of SpinEdit4 runs SpinEdit4's in turn
  // ("150" leaves -50, brought to 0, which sends 100 back); SpinEdit4's handler; and a change at
  // every keystroke, where the lone sign reads 0 and is rewritten before the digits follow.
  QTest::newRow("150 into SpinEdit3, the chain") << "SpinEdit3"
                                                 << "150"
                                                 << "100"
                                                 << "0";
  // SpinEdit4's handler gives SpinEdit3 the rest: 100 - 30 = 70.
  QTest::newRow("30 into SpinEdit4") << "SpinEdit4"
                                     << "30"
                                     << "70"
                                     << "30";
  QTest::newRow("-20 into SpinEdit4, key by key") << "SpinEdit4"
                                                  << "-20"
                                                  << "80"
                                                  << "20";
}

// Types into a share control's editor and checks both shares once the typing ends, with no message
// along the way.
void FormsTest::shareChain() {
  QFETCH(QString, spin);
  QFETCH(QString, typed);
  QFETCH(QString, edit3);
  QFETCH(QString, edit4);

  Windows w;
  auto* control = w.form1.findChild<SpinEdit*>(spin);
  QVERIFY(control);
  // Selecting all makes the first typed character replace the start value of 50 instead of adding
  // to it.
  control->editor()->selectAll();
  QTest::keyClicks(control->editor(), typed);  // the handlers run at every keystroke
  QCOMPARE(w.form1.SpinEdit3->text(), edit3);
  QCOMPARE(w.form1.SpinEdit4->text(), edit4);
  QVERIFY(w.dialogs.messages.empty());
}

// One Up on SpinEdit3 gives 51 and leaves 49 for SpinEdit4. Two Ups on SpinEdit4 then take it from
// 49 to 51, and SpinEdit3 drops to 49.
void FormsTest::sharesFollowArrowKeys() {
  Windows w;
  QTest::keyClick(w.form1.SpinEdit3->editor(), Qt::Key_Up);
  QCOMPARE(w.form1.SpinEdit3->value(), 51);
  QCOMPARE(w.form1.SpinEdit4->value(), 49);
  QTest::keyClick(w.form1.SpinEdit4->editor(), Qt::Key_Up);
  QTest::keyClick(w.form1.SpinEdit4->editor(), Qt::Key_Up);
  QCOMPARE(w.form1.SpinEdit3->value(), 49);
  QCOMPARE(w.form1.SpinEdit4->value(), 51);
}

// The window must be active and the editor focused, because the clamp happens only when focus
// leaves the control.
void FormsTest::lorentzWidthAboveMaxClampedOnFocusLoss() {
  Windows w;
  w.form1.show();
  w.form1.activateWindow();  // there may be no window manager to do it
  QVERIFY(QTest::qWaitForWindowActive(&w.form1));
  w.form1.SpinEdit5->setFocus(Qt::TabFocusReason);
  // QTRY polls, because focus passes from the SpinEdit to its editor through events.
  QTRY_VERIFY(w.form1.SpinEdit5->editor()->hasFocus());
  w.form1.SpinEdit5->editor()->selectAll();
  QTest::keyClicks(w.form1.SpinEdit5->editor(), QStringLiteral("1000001"));
  // The message comes while typing, at the keystroke that passes the maximum of 1000000.
  QCOMPARE(w.dialogs.messages.back(), std::string("Maximum allowed value = 1000000"));
  // Leaving the control brings it to its maximum, whose change sets the width.
  QTest::keyClick(w.form1.SpinEdit5->editor(), Qt::Key_Tab);
  QCOMPARE(w.form1.SpinEdit5->text(), QStringLiteral("1000000"));
  // The clamped 1000000 / 100 gives the width 10000.
  QCOMPARE(w.form1.broadening_lztn->text(), QStringLiteral("10000"));
}

void FormsTest::creatingTheWindowRunsNoHandler() {
  // The spin controls start at 200 while both width texts show 1: no handler ran.
  Windows w;
  QCOMPARE(w.form1.SpinEdit1->value(), 200);
  QCOMPARE(w.form1.broadening_factor->text(), QStringLiteral("1"));
  QCOMPARE(w.form1.broadening_lztn->text(), QStringLiteral("1"));
  QVERIFY(w.dialogs.messages.empty());
  // The first change of a control bound to the Gaussian handler reads SpinEdit1 as it stands.
  QTest::keyClick(w.form1.npoints->editor(), Qt::Key_Up);
  QCOMPARE(w.form1.broadening_factor->text(), QStringLiteral("2"));
  // While SpinEdit1 holds more than 10000, each such change repeats the message.
  w.form1.SpinEdit1->setValue(20000);
  QTest::keyClick(w.form1.npoints->editor(), Qt::Key_Up);
  QTest::keyClick(w.form1.SpinEdit2->editor(), Qt::Key_Up);
  QCOMPARE(w.dialogs.messages.size(), std::size_t{3});
  QCOMPARE(w.form1.broadening_factor->text(), QStringLiteral("2"));
}

void FormsTest::dataPointsShowsEightDigits() {
  // The largest sample count fits the field whole, at its designed size.
  Windows w;
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  // 10000000 is npoints' maximum, the longest value the field can hold.
  w.form1.npoints->setText(QStringLiteral("10000000"));
  QCOMPARE(w.form1.npoints->geometry(), QRect(152, 305, 67, 22));
  // Scrolled text would put the first digit's edge left of the field: the distance between
  // the cursor at the end and at the start is then less than the text's width.
  QLineEdit* editor = w.form1.npoints->editor();
  // end(false) and home(false) move the caret without selecting, so only the caret's position
  // changes between the two readings.
  editor->end(false);
  const int at_end = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  editor->home(false);
  const int at_start = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  QCOMPARE(at_end - at_start, editor->fontMetrics().horizontalAdvance(editor->text()));
}

// Opening, hiding and reopening the view through the ResizableView command.
void FormsTest::resizableViewToggles() {
  Windows w;
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  w.form1.Form21->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(w.form2.get()));
  // The plot fills the client area directly below the view's menu bar.
  QCOMPARE(w.form2->PaintBox1->size(), QSize(1047, 585));
  QCOMPARE(w.form2->PaintBox1->pos(), QPoint(0, w.form2->menuBar()->height()));
  QCOMPARE(w.form1.Form21->text(), QStringLiteral("ResizableView"));
  // The command stays a plain command; the view's visibility alone holds the state.
  QVERIFY(!w.form1.Form21->isChecked());

  // Minimised or not, the command hides a shown view.
  w.form2->showMinimized();
  w.form1.Form21->trigger();
  QVERIFY(!w.form2->isVisible());
  w.form2->showNormal();
  w.form2->close();  // the close box only hides the view
  QVERIFY(!w.form2->isVisible());
  w.form1.Form21->trigger();
  QVERIFY(w.form2->isVisible());
  w.form1.Form21->trigger();
  QVERIFY(!w.form2->isVisible());
}

void FormsTest::viewKeepsItsPlotWhenHiddenAndShown() {
  // The surface is a backing image: what a command drew stays until the next drawing, also
  // when it was drawn while the view was hidden.
  Windows w;
  // Drawing happens before the view is first shown, so the line must survive the first show.
  auto& surface = w.form2->PaintBox1->surface();
  surface.set_pen(vibspec::kBlue);
  surface.move_to(0, 10);
  surface.line_to(100, 10);
  w.form1.Form21->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(w.form2.get()));
  QCOMPARE(surface.image().pixel(50, 10), QColor(Qt::blue).rgb());
  // grab() renders the widget as it is painted on screen, so the line must also be on the screen,
  // not only in the backing image.
  const QImage shown = w.form2->PaintBox1->grab().toImage();
  QCOMPARE(shown.pixel(50, 10), QColor(Qt::blue).rgb());
}

// Resizing the view replaces the backing image with a blank one of the new size, and the line
// drawn earlier is lost.
void FormsTest::viewResizeLeavesItBlank() {
  Windows w;
  w.form1.Form21->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(w.form2.get()));
  auto& surface = w.form2->PaintBox1->surface();
  surface.set_pen(vibspec::kBlue);
  surface.move_to(0, 10);
  surface.line_to(100, 10);
  w.form2->setClientSize(QSize(500, 200));
  // QTRY waits, because the new client size reaches the plot through layout and resize events.
  QTRY_COMPARE(w.form2->PaintBox1->size(), QSize(500, 200));
  QCOMPARE(surface.image().size(), QSize(500, 200));
  QCOMPARE(vibspec::testing::countPixels(surface.image(), Qt::blue), 0);
}

// Checks the Information window's size, its text line by line, the text box's settings, and that a
// second command reuses the same window.
void FormsTest::informationWindow() {
  Windows w;
  w.form1.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form1));
  w.form1.Information1->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(w.form3.get()));
  QCOMPARE(w.form3->size(), QSize(650, 346));
  // The text box fills the whole window.
  QCOMPARE(w.form3->Memo1->geometry(), w.form3->rect());

  QPlainTextEdit* memo = w.form3->Memo1;
  QCOMPARE(memo->document()->blockCount(), 43);
  const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
  // Splitting by newline gives as many parts as there are blocks, so the text has no extra empty
  // block at its end.
  QCOMPARE(lines.size(), 43);
  QCOMPARE(lines[0], QStringLiteral("Spectral Simulator for the Gaussian Vibrational Data "));
  QCOMPARE(lines[2], QStringLiteral("Released 2018-11-23"));
  QCOMPARE(lines[4], QStringLiteral("Prof. Dr. Tarlow"));
  QVERIFY(!lines[5].isEmpty());
  QCOMPARE(lines[7], QStringLiteral("Developed for doing subtraction of vibrational spectra with "
                                    "certain scaling factors multiplied for "));
  QCOMPARE(lines[8], QStringLiteral("both spectra."));
  QCOMPARE(lines[10], QStringLiteral("Gaussian Function"));
  QCOMPARE(lines[11], QStringLiteral("Lorentzian Function"));
  QCOMPARE(lines[12], QStringLiteral("G/L Mixed Function"));
  QCOMPARE(lines[14], QStringLiteral("are available as follow:"));
  for (int i : {1, 3, 6, 9, 13, 15, 41, 42}) QVERIFY2(lines[i].isEmpty(), qPrintable(lines[i]));
  for (int i = 16; i <= 40; ++i) QVERIFY2(!lines[i].isEmpty(), qPrintable(QString::number(i)));
  QVERIFY(lines[16].contains(QStringLiteral("gaus")));

  QVERIFY(!memo->isReadOnly());
  QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(memo->font().pixelSize(), 15);

  // What the user types stays after closing; a second Information shows the same window.
  memo->moveCursor(QTextCursor::Start);
  QTest::keyClicks(memo, QStringLiteral("note: "));
  w.form3->close();
  QVERIFY(!w.form3->isVisible());
  w.form1.Information1->trigger();
  // After two commands in a row the window is still shown; the command does not toggle the window
  // as ResizableView does.
  w.form1.Information1->trigger();
  QVERIFY(w.form3->isVisible());
  QVERIFY(memo->toPlainText().startsWith(QStringLiteral("note: Spectral Simulator")));
  // Counting visible top-level windows titled Information proves that no second window was
  // created.
  int information_windows = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowTitle() == QStringLiteral("Information") && top->isVisible()) {
      ++information_windows;
    }
  }
  QCOMPARE(information_windows, 1);
}

// Opens all three windows, then Exit must hide every one of them without showing any message.
void FormsTest::exitHidesEveryWindow() {
  Windows w;
  w.form1.show();
  w.form1.Form21->trigger();
  w.form1.Information1->trigger();
  QVERIFY(QTest::qWaitForWindowExposed(w.form3.get()));
  w.form1.Exit1->trigger();
  QVERIFY(!w.form1.isVisible());
  QVERIFY(!w.form2->isVisible());
  QVERIFY(!w.form3->isVisible());
  QVERIFY(w.dialogs.messages.empty());
}

QTEST_MAIN(FormsTest)
#include "forms_test.moc"
