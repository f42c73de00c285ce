/*
 * Runs the resizable plot window: it builds the Plot, Experiment and Picture menus, restores their
 * choices from QSettings, and writes each choice back as soon as it changes. The window holds no
 * spectra. Drawing, zooming, fitting, exports and saves all run as commands through the shared
 * CommandRunner and read its workspace and controls. Most toggles store their setting and then
 * call Redraw1Click, but only when spectra are loaded and the window is visible. plotStyle,
 * pictureLayout and normalisation read the menu state again at each drawing. Saves and Copy first
 * call showPicture, which redraws a surface that a resize has blanked. drawStored then paints the
 * stored plot onto whichever surface is given: the screen, an off-screen image, or a vector
 * picture.
 */
#include "ui/view_window.h"

#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtGui/QActionGroup>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/errors.h"
#include "core/fit_commands.h"
#include "core/measured_commands.h"
#include "core/picture/mode_readout.h"
#include "core/picture/peak_labels.h"
#include "core/picture/readout.h"
#include "core/read/num_text.h"
#include "core/save/atomic_file.h"
#include "core/spectrum/frequency_scale.h"
#include "core/spectrum/shown_scores.h"
#include "render/image_surface.h"
#include "render/png_file.h"
#include "render/vector_picture.h"
#include "ui/command_runner.h"
#include "ui/fit_dialog.h"
#include "ui/fonts.h"
#include "ui/picture_size_dialog.h"
#include "ui/plot_view.h"
#include "ui/raman_dialog.h"
#include "ui/scale_dialog.h"
#include "ui/style_dialog.h"

namespace vibspec::ui {
namespace {

// The starting size of the plot surface itself; setClientSize adds the heights of the menu bar and
// the status bar to reach the window size.
constexpr int kClientWidth = 1047;
constexpr int kClientHeight = 585;

// Where the view's choices are remembered between runs.
const char* const kAxesKey = "view/axes";
const char* const kHighToLowKey = "view/high_to_low";
const char* const kLeaveOutImaginaryKey = "spectrum/leave_out_imaginary";
const char* const kScaleKeys[2] = {"spectrum/scale1", "spectrum/scale2"};
const char* const kNormalisationKey = "view/normalisation";
const char* const kPictureSizeKey = "picture/size";  // "window" or "W H mm|px DPI"

const char* const kStyleKey = "picture/style";  // "classic|okabe-ito LINE_WIDTH FONT_SIZE"

PictureStyle saved_style() {
  const QStringList parts =
      QSettings().value(QLatin1String(kStyleKey)).toString().split(QLatin1Char(' '));
  if (parts.size() != 3) return {};
  bool ok[2] = {false, false};
  const PictureStyle saved{parts[1].toDouble(&ok[0]), parts[0] == QLatin1String("okabe-ito"),
                           parts[2].toDouble(&ok[1])};
  if (ok[0] && ok[1] && saved.line_width >= 0.1 && saved.line_width <= 20 && saved.font_size >= 4 &&
      saved.font_size <= 72) {
    return saved;
  }
  return {};
}

// Reads "W H mm|px DPI"; for example, "100 60 mm 300" gives a 100 by 60 mm picture at 300 dpi. A
// stored "window" splits into one field, so it and every malformed value give a
// default-constructed PictureSize. Any unit other than "mm" means pixels. Width and height must be
// at least 1, and the dpi must be 10..2400.
PictureSize saved_picture_size() {
  PictureSize size;
  const QStringList parts =
      QSettings().value(QLatin1String(kPictureSizeKey)).toString().split(QLatin1Char(' '));
  if (parts.size() != 4) return size;
  bool ok[3] = {false, false, false};
  const PictureSize saved{false, parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]),
                          parts[2] == QLatin1String("mm"), parts[3].toInt(&ok[2])};
  if (ok[0] && ok[1] && ok[2] && saved.width >= 1 && saved.height >= 1 && saved.dpi >= 10 &&
      saved.dpi <= 2400) {
    return saved;
  }
  return size;
}

// What the picture size gives a save: pixels, resolution and text scale.
struct SaveSize {
  int width = 0;
  int height = 0;
  int dpi = 96;
  double text_scale = 1;
  double width_mm = 0, height_mm = 0;
};

// At window size, the shown surface's size is used at 96 dpi, and the text scale is the device
// pixel ratio. Otherwise each length becomes pixels, either through pixels_from_mm at the chosen
// dpi or by rounding a pixel count, and the text scale is dpi / 96. For example, 300 dpi gives a
// text scale of 3.125.
SaveSize save_size(const PictureSize& size, QSize shown, double pixel_ratio) {
  if (size.window) return {shown.width(), shown.height(), 96, pixel_ratio, 0, 0};
  auto pixels = [&](double length) {
    const std::int64_t p = size.millimetres ? pixels_from_mm(length, size.dpi)
                                            : static_cast<std::int64_t>(std::lround(length));
    // Clamping in 64 bits before the cast to int keeps every side at least 1 pixel and at most
    // kMostPicturePixels.
    return static_cast<int>(std::clamp<std::int64_t>(p, 1, kMostPicturePixels));
  };
  SaveSize s{pixels(size.width), pixels(size.height), size.dpi, size.dpi / 96.0, 0, 0};
  if (size.millimetres) {
    s.width_mm = size.width;
    s.height_mm = size.height;
  }
  return s;
}

const char* const kSticksKey = "view/sticks";
const char* const kPeakLabelsKey = "view/peak_labels";
const char* const kPeakLabelCountKey = "view/peak_label_count";
const char* const kStackedKey = "view/stacked";
const char* const kDifferenceKey = "view/difference";
// The counts the "Peak labels" submenu offers.
constexpr int kPeakLabelCounts[] = {3, 5, 10, 15, 20, 30, 50};

}  // namespace

// Each item's remembered state is set before its signal is connected, so restoring a choice
// neither writes it back nor triggers a redraw.
TForm2::TForm2(CommandRunner& commands, QWidget* parent)
    : QMainWindow(parent), commands_(commands) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Resizable Window for Spectral Data"));
  setFont(windowFont());

  // The surface follows the client area; every resize leaves it blank until the next Redraw.
  PaintBox1 = new PlotView(QSize(kClientWidth, kClientHeight), true, this);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  setCentralWidget(PaintBox1);

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu1->setNativeMenuBar(false);
  // Redraw sits directly on the menu bar as an action, not inside a menu.
  Redraw1 = MainMenu1->addAction(QStringLiteral("Redraw"));
  Redraw1->setObjectName(QStringLiteral("Redraw1"));
  Redraw1->setMenuRole(QAction::NoRole);
  connect(Redraw1, &QAction::triggered, this, &TForm2::Redraw1Click);

  const QSettings settings;
  Plot1 = MainMenu1->addMenu(QStringLiteral("Plot"));
  Plot1->setObjectName(QStringLiteral("Plot1"));
  Axes1 = Plot1->addAction(QStringLiteral("Axes"));
  Axes1->setObjectName(QStringLiteral("Axes1"));
  Axes1->setCheckable(true);
  Axes1->setChecked(settings.value(QLatin1String(kAxesKey), false).toBool());
  HighToLow1 = Plot1->addAction(QStringLiteral("High to low wavenumber"));
  HighToLow1->setObjectName(QStringLiteral("HighToLow1"));
  HighToLow1->setCheckable(true);
  HighToLow1->setChecked(settings.value(QLatin1String(kHighToLowKey), false).toBool());
  // "High to low wavenumber" only means something with axes; styleChanged keeps this enabling in
  // step afterwards.
  HighToLow1->setEnabled(Axes1->isChecked());
  connect(Axes1, &QAction::toggled, this, &TForm2::styleChanged);
  connect(HighToLow1, &QAction::toggled, this, &TForm2::styleChanged);
  buildMarksMenu();
  buildLayoutMenu();
  Plot1->addSeparator();
  LeaveOutImaginary1 = Plot1->addAction(QStringLiteral("Leave out imaginary modes"));
  LeaveOutImaginary1->setObjectName(QStringLiteral("LeaveOutImaginary1"));
  LeaveOutImaginary1->setCheckable(true);
  LeaveOutImaginary1->setToolTip(
      QStringLiteral("Modes with a negative frequency (a transition state's) add no band to the "
                     "spectra of the next import or Update"));
  LeaveOutImaginary1->setChecked(
      settings.value(QLatin1String(kLeaveOutImaginaryKey), false).toBool());
  // This choice is only stored here. It takes effect when leaveOutImaginary() is read at the next
  // import or Update, so nothing is redrawn now.
  connect(LeaveOutImaginary1, &QAction::toggled, this,
          [](bool on) { QSettings().setValue(QLatin1String(kLeaveOutImaginaryKey), on); });
  ScaleFactors1 = Plot1->addAction(QStringLiteral("Scale factors\u2026"));
  ScaleFactors1->setObjectName(QStringLiteral("ScaleFactors1"));
  // A stored factor that valid_frequency_scale rejects falls back to 1.0 for that spectrum.
  for (std::size_t k = 0; k < 2; ++k) {
    const double factor = settings.value(QLatin1String(kScaleKeys[k]), 1.0).toDouble();
    scales_[k] = valid_frequency_scale(factor) ? factor : 1.0;
  }
  connect(ScaleFactors1, &QAction::triggered, this, &TForm2::ScaleFactors1Click);
  RamanIntensities1 = Plot1->addAction(QStringLiteral("Raman intensities\u2026"));
  RamanIntensities1->setObjectName(QStringLiteral("RamanIntensities1"));
  RamanIntensities1->setToolTip(
      QStringLiteral("Raman spectra as the activities the output prints, or as the intensities "
                     "of a measurement with a given laser and temperature"));
  raman_intensity_ = rememberedRamanChoice();
  connect(RamanIntensities1, &QAction::triggered, this, &TForm2::RamanIntensities1Click);

  buildExperimentMenu();

  Picture1 = MainMenu1->addMenu(QStringLiteral("Picture"));
  Picture1->setObjectName(QStringLiteral("Picture1"));
  SavePng1 = Picture1->addAction(QStringLiteral("Save PNG\u2026"));
  SavePng1->setObjectName(QStringLiteral("SavePng1"));
  SaveSvg1 = Picture1->addAction(QStringLiteral("Save SVG\u2026"));
  SaveSvg1->setObjectName(QStringLiteral("SaveSvg1"));
  SavePdf1 = Picture1->addAction(QStringLiteral("Save PDF\u2026"));
  SavePdf1->setObjectName(QStringLiteral("SavePdf1"));
  PictureSize1 = Picture1->addAction(QStringLiteral("Picture size\u2026"));
  PictureSize1->setObjectName(QStringLiteral("PictureSize1"));
  Style1 = Picture1->addAction(QStringLiteral("Style\u2026"));
  Style1->setObjectName(QStringLiteral("Style1"));
  picture_size_ = saved_picture_size();
  style_ = saved_style();
  Copy1 = Picture1->addAction(QStringLiteral("Copy"));
  Copy1->setObjectName(QStringLiteral("Copy1"));
  connect(SavePng1, &QAction::triggered, this, &TForm2::SavePng1Click);
  connect(SaveSvg1, &QAction::triggered, this, &TForm2::SaveSvg1Click);
  connect(SavePdf1, &QAction::triggered, this, &TForm2::SavePdf1Click);
  connect(PictureSize1, &QAction::triggered, this, &TForm2::PictureSize1Click);
  connect(Style1, &QAction::triggered, this, &TForm2::Style1Click);
  connect(Copy1, &QAction::triggered, this, &TForm2::Copy1Click);
  // NoRole stops Qt from moving items whose text looks like "About" or "Preferences" into the
  // application menu on macOS.
  for (QAction* action : {Axes1, HighToLow1, LeaveOutImaginary1, ScaleFactors1, RamanIntensities1,
                          SavePng1, SaveSvg1, SavePdf1, PictureSize1, Style1, Copy1}) {
    action->setMenuRole(QAction::NoRole);
  }
  buildExportMenu();

  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  // Hidden until afterCommand finds score text to show.
  Scores1 = new QLabel(StatusBar1);
  Scores1->setObjectName(QStringLiteral("Scores1"));
  Scores1->setVisible(false);
  StatusBar1->addPermanentWidget(Scores1);

  // Hovering gives the status-bar readout, a drag zooms to the dragged columns, and a full-range
  // request runs as a command.
  connect(PaintBox1, &PlotView::hovered, this, [this](QPoint pixel) { showReadout(pixel); });
  connect(PaintBox1, &PlotView::dragged, this, [this](int from, int to) { zoomTo(from, to); });
  connect(PaintBox1, &PlotView::fullRangeRequested, this,
          [this] { commands_.run([](CommandContext& ctx) { full_range_command(ctx); }); });

  // Called last, because the menu bar's and status bar's size hints only count once both exist.
  setClientSize(QSize(kClientWidth, kClientHeight));
}

// Each count action carries its count in data(). The action group makes the counts exclusive, so
// exactly one is checked once the fallback below has run.
void TForm2::buildMarksMenu() {
  const QSettings settings;
  Sticks1 = Plot1->addAction(QStringLiteral("Sticks"));
  Sticks1->setObjectName(QStringLiteral("Sticks1"));
  Sticks1->setCheckable(true);
  Sticks1->setToolTip(
      QStringLiteral("Each mode as a line at its frequency under the curves; the tallest stick "
                     "of a spectrum reaches its curve's highest point"));
  Sticks1->setChecked(settings.value(QLatin1String(kSticksKey), false).toBool());
  Sticks1->setMenuRole(QAction::NoRole);
  PeakLabels1 = Plot1->addMenu(QStringLiteral("Peak labels"));
  PeakLabels1->setObjectName(QStringLiteral("PeakLabels1"));
  ShowPeakLabels1 = PeakLabels1->addAction(QStringLiteral("Show"));
  ShowPeakLabels1->setObjectName(QStringLiteral("ShowPeakLabels1"));
  ShowPeakLabels1->setCheckable(true);
  ShowPeakLabels1->setChecked(settings.value(QLatin1String(kPeakLabelsKey), false).toBool());
  ShowPeakLabels1->setMenuRole(QAction::NoRole);
  PeakLabels1->addSeparator();
  PeakLabelCount1 = new QActionGroup(this);
  PeakLabelCount1->setObjectName(QStringLiteral("PeakLabelCount1"));
  const int remembered =
      settings.value(QLatin1String(kPeakLabelCountKey), kDefaultPeakLabels).toInt();
  for (int count : kPeakLabelCounts) {
    QAction* action =
        PeakLabels1->addAction(QStringLiteral("%1 strongest per spectrum").arg(count));
    action->setObjectName(QStringLiteral("PeakLabelCount%1").arg(count));
    action->setCheckable(true);
    action->setData(count);
    action->setActionGroup(PeakLabelCount1);
    action->setMenuRole(QAction::NoRole);
    action->setChecked(count == remembered);
  }
  // Guarantees a checked count, which marksChanged and plotStyle dereference. The lookup by object
  // name needs kDefaultPeakLabels to be one of kPeakLabelCounts.
  if (PeakLabelCount1->checkedAction() == nullptr) {
    findChild<QAction*>(QStringLiteral("PeakLabelCount%1").arg(kDefaultPeakLabels))
        ->setChecked(true);
  }
  connect(Sticks1, &QAction::toggled, this, &TForm2::marksChanged);
  connect(ShowPeakLabels1, &QAction::toggled, this, &TForm2::marksChanged);
  // The group's triggered signal fires only on a user's choice, not on the setChecked calls above.
  connect(PeakLabelCount1, &QActionGroup::triggered, this, &TForm2::marksChanged);
}

// All three settings are written whatever changed. A hidden or empty window is not redrawn, and
// plotStyle picks the marks up at the next Redraw.
void TForm2::marksChanged() {
  QSettings settings;
  settings.setValue(QLatin1String(kSticksKey), Sticks1->isChecked());
  settings.setValue(QLatin1String(kPeakLabelsKey), ShowPeakLabels1->isChecked());
  settings.setValue(QLatin1String(kPeakLabelCountKey),
                    PeakLabelCount1->checkedAction()->data().toInt());
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

// Overlaid and Stacked are exclusive through Stacking1; Difference is an independent check item in
// the same submenu.
void TForm2::buildLayoutMenu() {
  const QSettings settings;
  Layout1 = Plot1->addMenu(QStringLiteral("Layout"));
  Layout1->setObjectName(QStringLiteral("Layout1"));
  Layout1->setToolTipsVisible(true);
  Stacking1 = new QActionGroup(this);
  Stacking1->setObjectName(QStringLiteral("Stacking1"));
  auto item = [this](const char* name, const QString& text, const QString& tip) {
    QAction* action = Layout1->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setToolTip(tip);
    action->setMenuRole(QAction::NoRole);
    return action;
  };
  Overlaid1 = item("Overlaid1", QStringLiteral("Overlaid"),
                   QStringLiteral("All traces over the whole height, on one intensity scale"));
  Stacked1 = item("Stacked1", QStringLiteral("Stacked"),
                  QStringLiteral("Each trace in a band of its own, spectrum 1 on top, each band "
                                 "on its own scale; the y axis has no numbers"));
  Overlaid1->setActionGroup(Stacking1);
  Stacked1->setActionGroup(Stacking1);
  (settings.value(QLatin1String(kStackedKey), false).toBool() ? Stacked1 : Overlaid1)
      ->setChecked(true);
  Layout1->addSeparator();
  ShowDifference1 =
      item("ShowDifference1", QStringLiteral("Difference"),
           QStringLiteral("The weighted difference of the two spectra (red) and its legend entry"));
  // Without a stored setting, the difference starts shown.
  ShowDifference1->setChecked(settings.value(QLatin1String(kDifferenceKey), true).toBool());
  ShowDifference1->setEnabled(false);  // until two spectra are shown
  connect(Stacking1, &QActionGroup::triggered, this, &TForm2::layoutChanged);
  connect(ShowDifference1, &QAction::toggled, this, &TForm2::layoutChanged);
}

// Read from the menu at each call, so a drawing always follows the current check marks.
PictureLayout TForm2::pictureLayout() const {
  return PictureLayout{Stacked1->isChecked(), ShowDifference1->isChecked()};
}

void TForm2::layoutChanged() {
  QSettings settings;
  settings.setValue(QLatin1String(kStackedKey), Stacked1->isChecked());
  settings.setValue(QLatin1String(kDifferenceKey), ShowDifference1->isChecked());
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

// Remove and Fit start disabled: the measured-spectrum handlers keep Remove in step, and
// afterCommand keeps Fit in step.
void TForm2::buildExperimentMenu() {
  Experiment1 = MainMenu1->addMenu(QStringLiteral("Experiment"));
  Experiment1->setObjectName(QStringLiteral("Experiment1"));
  ShowMeasured1 = Experiment1->addAction(QStringLiteral("Show measured spectrum\u2026"));
  ShowMeasured1->setObjectName(QStringLiteral("ShowMeasured1"));
  ShowMeasured1->setToolTip(
      QStringLiteral("A JCAMP-DX or two-column text file drawn as a fourth trace; "
                     "transmittance is shown as absorbance"));
  RemoveMeasured1 = Experiment1->addAction(QStringLiteral("Remove measured spectrum"));
  RemoveMeasured1->setObjectName(QStringLiteral("RemoveMeasured1"));
  RemoveMeasured1->setEnabled(false);
  FitScales1 = Experiment1->addAction(QStringLiteral("Fit scale factors\u2026"));
  FitScales1->setObjectName(QStringLiteral("FitScales1"));
  FitScales1->setToolTip(
      QStringLiteral("The frequency scale factor of each computed spectrum that matches the "
                     "measured one best over the shown range"));
  FitScales1->setEnabled(false);
  connect(ShowMeasured1, &QAction::triggered, this, &TForm2::ShowMeasured1Click);
  connect(RemoveMeasured1, &QAction::triggered, this, &TForm2::RemoveMeasured1Click);
  connect(FitScales1, &QAction::triggered, this, &TForm2::FitScales1Click);
  Experiment1->addSeparator();
  Normalisation1 = new QActionGroup(this);
  Normalisation1->setObjectName(QStringLiteral("Normalisation1"));
  auto choice = [this](const char* name, const QString& text) {
    QAction* action = Experiment1->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setActionGroup(Normalisation1);
    action->setMenuRole(QAction::NoRole);
    return action;
  };
  NormaliseNone1 = choice("NormaliseNone1", QStringLiteral("No normalisation"));
  NormaliseHighest1 =
      choice("NormaliseHighest1", QStringLiteral("Highest point in the shown range = 1"));
  NormaliseArea1 = choice("NormaliseArea1", QStringLiteral("Area in the shown range = 1"));
  const QString saved = QSettings().value(QLatin1String(kNormalisationKey)).toString();
  const auto remembered = normalisation_from_name(saved.toStdString());
  // A stored name that normalisation_from_name does not recognise, or no setting at all, starts
  // with no normalisation.
  const Normalisation start = remembered.value_or(Normalisation::kNone);
  (start == Normalisation::kHighest ? NormaliseHighest1
   : start == Normalisation::kArea  ? NormaliseArea1
                                    : NormaliseNone1)
      ->setChecked(true);
  connect(Normalisation1, &QActionGroup::triggered, this, &TForm2::normalisationChanged);
  for (QAction* action : {ShowMeasured1, RemoveMeasured1, FitScales1}) {
    action->setMenuRole(QAction::NoRole);
  }
}

// Each item's lambda captures its own DataExport value, so all three share exportData. Spectrum 2
// stays disabled until afterCommand sees two spectra.
void TForm2::buildExportMenu() {
  ExportData1 = Picture1->addMenu(QStringLiteral("Export data"));
  ExportData1->setObjectName(QStringLiteral("ExportData1"));
  ExportData1->setToolTip(QStringLiteral("The samples of the shown range, for other programs"));
  ExportData1->setToolTipsVisible(true);
  auto item = [this](const char* name, const QString& text, const QString& tip, DataExport what) {
    QAction* action = ExportData1->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(tip);
    action->setMenuRole(QAction::NoRole);
    connect(action, &QAction::triggered, this, [this, what] { exportData(what); });
    return action;
  };
  ExportCsv1 = item("ExportCsv1", QStringLiteral("Samples as CSV\u2026"),
                    QStringLiteral("Wavenumber, spectrum 1, spectrum 2, the difference and the "
                                   "measured spectrum where one is shown"),
                    DataExport::kCsv);
  ExportJcamp1 =
      item("ExportJcamp1", QStringLiteral("Spectrum 1 as JCAMP-DX\u2026"),
           QStringLiteral("The blue spectrum as a JCAMP-DX 5.01 file"), DataExport::kJcamp1);
  ExportJcamp2 =
      item("ExportJcamp2", QStringLiteral("Spectrum 2 as JCAMP-DX\u2026"),
           QStringLiteral("The green spectrum as a JCAMP-DX 5.01 file"), DataExport::kJcamp2);
  ExportJcamp2->setEnabled(false);
}

void TForm2::exportData(DataExport what) {
  commands_.run([what](CommandContext& ctx) { export_data_command(ctx, what, VIBSPEC_VERSION); });
}

// Refreshes state that depends on the workspace after a command has changed it. An empty scores
// text hides the label, so no space is left over when no measured spectrum is shown.
void TForm2::afterCommand() {
  const Workspace& ws = commands_.workspace();
  const ShownScores scores =
      shown_scores(ws.spectra, ws.nspec, ws.measured ? &*ws.measured : nullptr, ws.separator);
  Scores1->setText(QString::fromStdString(scores.text));
  Scores1->setToolTip(QString::fromStdString(scores.details));
  Scores1->setVisible(!scores.text.empty());
  FitScales1->setEnabled(ws.measured.has_value() && ws.nspec > 0);
  ExportJcamp2->setEnabled(ws.nspec >= 2);
  // One spectrum has no difference to show or leave out; the choice itself is kept.
  ShowDifference1->setEnabled(ws.nspec >= 2);
}

// The dialog gets a callback that runs fit_scales_command through the runner for the range it asks
// about. The callback returns nullopt if the command never stored a result. Only an accepted
// dialog with at least one fit changes anything; fitted_factors combines the fits with the current
// scales_ before applyScales.
void TForm2::FitScales1Click() {
  FitDialog dialog(
      [this](double lo, double hi) {
        std::optional<std::vector<ScaleFit>> fits;
        commands_.run([&](CommandContext& ctx) { fits = fit_scales_command(ctx, lo, hi); });
        return fits;
      },
      commands_.workspace().separator, this);
  if (dialog.exec() != QDialog::Accepted || dialog.fits().empty()) return;
  applyScales(fitted_factors(dialog.fits(), scales_));
}

// The action group keeps exactly one of the three checked; kNone is the fallback.
Normalisation TForm2::normalisation() const {
  if (NormaliseHighest1->isChecked()) return Normalisation::kHighest;
  if (NormaliseArea1->isChecked()) return Normalisation::kArea;
  return Normalisation::kNone;
}

void TForm2::normalisationChanged() {
  const Normalisation n = normalisation();
  // These are the names stored under kNormalisationKey.
  const char* const name = n == Normalisation::kHighest ? "max"
                           : n == Normalisation::kArea  ? "area"
                                                        : "none";
  QSettings().setValue(QLatin1String(kNormalisationKey), QLatin1String(name));
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

std::optional<Overlay> TForm2::overlay() const {
  const Workspace& ws = commands_.workspace();
  // A null measured pointer tells plan_overlay that no measured trace is shown.
  return plan_overlay(ws.spectra, ws.nspec, ws.measured ? &*ws.measured : nullptr, normalisation(),
                      pictureLayout());
}

void TForm2::ShowMeasured1Click() {
  commands_.run([](CommandContext& ctx) { show_measured_command(ctx); });
  // Enabled from the workspace after the command, so a cancelled or failed load leaves it as the
  // workspace says.
  RemoveMeasured1->setEnabled(commands_.workspace().measured.has_value());
  PaintBox1->update();
}

void TForm2::RemoveMeasured1Click() {
  commands_.run([](CommandContext& ctx) { remove_measured_command(ctx); });
  RemoveMeasured1->setEnabled(commands_.workspace().measured.has_value());
  PaintBox1->update();
}

// With the default client size, the window becomes 1047 wide and 585 high plus the menu bar and
// status bar heights.
void TForm2::setClientSize(QSize size) {
  resize(size.width(),
         size.height() + MainMenu1->sizeHint().height() + StatusBar1->sizeHint().height());
}

PlotStyle TForm2::plotStyle() const {
  // High-to-low counts only together with axes, even if its item stays checked while disabled.
  PlotStyle style{Axes1->isChecked(), Axes1->isChecked() && HighToLow1->isChecked()};
  style.sticks = Sticks1->isChecked();
  style.peak_labels =
      ShowPeakLabels1->isChecked() ? PeakLabelCount1->checkedAction()->data().toInt() : 0;
  return style;
}

bool TForm2::leaveOutImaginary() const { return LeaveOutImaginary1->isChecked(); }

// With no timeout the note stays until showReadout replaces it or clears it.
void TForm2::showNote(const QString& text) { StatusBar1->showMessage(text); }

void TForm2::ScaleFactors1Click() {
  ScaleDialog dialog(scales_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  applyScales(dialog.scales());
}

// An identical pair returns at once, with no settings write, no signal and no recomputation.
void TForm2::applyScales(const std::array<double, 2>& scales) {
  if (scales == scales_) return;
  scales_ = scales;
  QSettings settings;
  for (std::size_t k = 0; k < 2; ++k) {
    settings.setValue(QLatin1String(kScaleKeys[k]), scales_[k]);
  }
  emit frequencyScalesChanged(scales_);
  // The bands move at once over the range shown, without "Task Completed!".
  if (commands_.workspace().nspec > 0) {
    // The current range texts are copied first, so zoom_command gets its own strings rather than
    // references into the controls it is handed.
    commands_.run([](CommandContext& ctx) {
      const std::string xmin = ctx.controls.Xmin, xmax = ctx.controls.Xmax;
      zoom_command(ctx, xmin, xmax);
    });
  }
}

void TForm2::RamanIntensities1Click() {
  RamanDialog dialog(raman_intensity_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The dialog's laser wavelength and temperature are remembered even when activities are chosen,
  // so the dialog can offer them again next time.
  rememberRamanChoice(dialog.choice(),
                      RamanLaser{dialog.LaserNm1->value(), dialog.Temperature1->value()});
  applyRamanIntensity(dialog.choice());
}

// With no laser chosen, the previously remembered laser is kept alongside the activities choice.
// The signal is emitted even when the choice is unchanged, but spectra are recomputed only when it
// changed, spectra are loaded and they are Raman.
void TForm2::applyRamanIntensity(const std::optional<RamanLaser>& choice) {
  rememberRamanChoice(choice, choice.value_or(rememberedRamanLaser()));
  const bool changed = choice != raman_intensity_;
  raman_intensity_ = choice;
  emit ramanIntensityChanged(choice ? ramanInfoLine(*choice) : QString());
  // Shown Raman spectra are recomputed over the typed range, without a message: the user sees
  // the new plot at once. IR spectra do not use the choice.
  const Workspace& ws = commands_.workspace();
  if (!changed || ws.nspec == 0 || ws.vib_type != kRaman) return;
  commands_.run([](CommandContext& ctx) {
    const std::string xmin = ctx.controls.Xmin;
    const std::string xmax = ctx.controls.Xmax;
    zoom_command(ctx, xmin, xmax);
  });
}

// Runs for both Axes and High-to-low; HighToLow's stored state is kept even while it is disabled.
void TForm2::styleChanged() {
  HighToLow1->setEnabled(Axes1->isChecked());
  QSettings settings;
  settings.setValue(QLatin1String(kAxesKey), Axes1->isChecked());
  settings.setValue(QLatin1String(kHighToLowKey), HighToLow1->isChecked());
  // The frame follows the item at once, not only at the next Redraw.
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

// The plot area is recomputed on each move from the current surface, style and overlay, so the
// readout matches the picture at any window size. A pointer outside any sample clears the status
// bar, and with it any note from showNote.
void TForm2::showReadout(QPoint pixel) {
  const Workspace& ws = commands_.workspace();
  const std::optional<Overlay> shown = ws.nspec > 0 ? overlay() : std::nullopt;
  const PlotArea area =
      plot_area(PaintBox1->surface(), ws.spectra, plotStyle(), ws.separator, shown);
  const auto sample = ws.nspec > 0 ? sample_at(ws.spectra, area, pixel.x()) : std::nullopt;
  if (!sample) {
    StatusBar1->clearMessage();
    return;
  }
  std::string text =
      readout_text_to_pixel(ws.spectra, ws.nspec, *sample, area, ws.separator, shown);
  // The measured value at the same wavenumber, as read (absorbance for a transmittance).
  if (ws.measured && *sample < ws.spectra.x_calc.size()) {
    if (const auto v = measured_at(*ws.measured, ws.spectra.x_calc[*sample])) {
      text += "   measured = " + number_to_text(*v, ws.separator);
    }
  }
  // Near a stick or a band's maximum: which mode it is.
  // Stacked, the pointer over spectrum 1's or spectrum 2's band names a mode of that spectrum.
  std::optional<int> only;
  // trace_at_row gives a band index only when the layout is stacked. Bands 0 and 1 are the two
  // computed spectra and restrict the mode search to that spectrum; other bands leave it
  // unrestricted.
  if (const auto band = trace_at_row(shown, ws.nspec, area.h, pixel.y() - area.y)) {
    if (*band < 2) only = static_cast<int>(*band);
  }
  if (const auto hit = mode_near(ws.spectra, ws.nspec, area, pixel.x(), only)) {
    // origin is indexed from 1 while frequency_scale is indexed from 0. For example, a hit on
    // spectrum 0 gives slot 1, so it uses StringGrid1, origin[1] and frequency_scale[0].
    const std::size_t slot = static_cast<std::size_t>(hit->spectrum) + 1;
    text += "   |   " + mode_text(*hit, slot == 1 ? ws.StringGrid1 : ws.StringGrid2,
                                  ws.origin[slot].symmetry, ws.frequency_scale[slot - 1],
                                  ws.vib_type, raman_intensity_.has_value(), ws.separator);
  }
  StatusBar1->showMessage(QString::fromStdString(text));
}

void TForm2::Redraw1Click() {
  commands_.run([](CommandContext& ctx) { view_redraw_command(ctx); });
}

// A drag is ignored while a command is running or when nothing is plotted. zoom_range converts the
// two columns into range texts, and nullopt from it means no zoom.
void TForm2::zoomTo(int from_column, int to_column) {
  const Workspace& ws = commands_.workspace();
  if (commands_.running() || ws.nspec == 0) return;
  const PlotArea area =
      plot_area(PaintBox1->surface(), ws.spectra, plotStyle(), ws.separator, overlay());
  const auto range = zoom_range(ws.spectra, area, from_column, to_column, ws.separator);
  if (!range) return;
  commands_.run([&range](CommandContext& ctx) { zoom_command(ctx, range->first, range->second); });
}

// Shared by the screen, the PNG image and the vector picture, so all three show the same labels,
// marks and overlay. For Okabe-Ito, the surface is wrapped in RecolourSurface with the style's
// trace colours. A FloatError means an empty plot range, and then the surface is only cleared.
void TForm2::drawStored(PlotSurface& surface) const {
  const Workspace& ws = commands_.workspace();
  const Controls controls = commands_.controls();
  try {
    PlotLabels labels = picture_labels(ws.FileDum[1], ws.FileDum[2], ws.vib_type, controls,
                                       ws.separator, raman_intensity_);
    add_frequency_scales(labels, ws.frequency_scale);
    labels.symmetry = {ws.origin[1].symmetry, ws.origin[2].symmetry};
    if (style_.okabe_ito) {
      RecolourSurface recoloured(surface, trace_colours(style_));
      draw_picture(recoloured, ws.spectra, ws.nspec, true, plotStyle(), labels, overlay());
    } else {
      draw_picture(surface, ws.spectra, ws.nspec, true, plotStyle(), labels, overlay());
    }
  } catch (const FloatError&) {
    // An empty plot range: the view shows no trace either.
    clear_plot(surface, ws.spectra);
  }
}

void TForm2::showPicture() {
  // A resize leaves the surface blank until the next Redraw; what is saved or copied is the plot
  // at the size the window has now, drawn here and shown too.
  if (!PaintBox1->surface().blank()) return;
  drawStored(PaintBox1->surface());
  PaintBox1->update();
}

// At window size, the image is the screen surface exactly as shown, with only the metadata added.
// Otherwise a fresh image is drawn at the computed size. A null image means it could not be
// allocated, which becomes an IoError.
void TForm2::writePng(AtomicFile& file) const {
  const std::vector<std::string> about =
      picture_about(commands_.workspace(), commands_.controls(), VIBSPEC_VERSION, pictureLayout());
  if (picture_size_.window) {
    QImage shown = PaintBox1->surface().image();
    set_png_about(shown, about);
    write_png(shown, file);
    return;
  }
  const SaveSize size = save_size(picture_size_, QSize(), 1.0);
  ImageSurface surface(size.width, size.height, QColor(240, 240, 240));
  if (surface.image().isNull()) {
    throw IoError("not enough memory for a " + std::to_string(size.width) + "\xC3\x97" +
                  std::to_string(size.height) + " picture");
  }
  // Example: at 192 dpi, size.text_scale is 2, and a font size twice the default makes the text
  // scale 4.
  surface.set_text_scale(size.text_scale * style_.font_size / PictureStyle{}.font_size);
  // Line widths grow with the dpi in the same way as the text.
  surface.set_trace_width(size.text_scale * style_.line_width);
  drawStored(surface);
  QImage image = surface.image();
  set_png_about(image, about);
  set_png_dpi(image, size.dpi);
  write_png(image, file);
}

void TForm2::writeVector(AtomicFile& file, bool pdf) const {
  const ImageSurface& shown = PaintBox1->surface();
  // At window size, the vector picture takes the shown surface's pixel size and uses its pixel
  // ratio as the text scale.
  const SaveSize size =
      save_size(picture_size_, QSize(shown.width(), shown.height()), PaintBox1->pixelRatio());
  const Workspace& ws = commands_.workspace();
  VectorPicture picture;
  picture.width = size.width;
  picture.height = size.height;
  picture.dpi = size.dpi;
  picture.width_mm = size.width_mm;
  picture.height_mm = size.height_mm;
  picture.text_scale = size.text_scale * style_.font_size / PictureStyle{}.font_size;
  picture.creator = "vibspec " VIBSPEC_VERSION;
  picture.about = picture_about(ws, commands_.controls(), VIBSPEC_VERSION, pictureLayout());
  // The traces go to the vector writer as a separate source with their colours and width;
  // drawStored, passed as a callback, draws the rest of the picture.
  VectorTraceSource source{&ws.spectra, ws.nspec, overlay(), trace_colours(style_),
                           size.text_scale * style_.line_width};
  write_vector_picture(
      pdf ? VectorFormat::kPdf : VectorFormat::kSvg, picture, source,
      [this](PlotSurface& surface) { drawStored(surface); }, file);
}

void TForm2::writeSvg(AtomicFile& file) const { writeVector(file, false); }

void TForm2::writePdf(AtomicFile& file) const { writeVector(file, true); }

// Inside the command, showPicture runs first, so a window-size save never writes a blank surface.
// The member pointer picks the format, and save_picture_command calls it with the file it opened.
void TForm2::savePicture(void (TForm2::*write)(AtomicFile&) const) {
  commands_.run([this, write](CommandContext& ctx) {
    showPicture();
    save_picture_command(ctx, [this, write](AtomicFile& file) { (this->*write)(file); });
  });
}

void TForm2::SavePng1Click() { savePicture(&TForm2::writePng); }

void TForm2::SaveSvg1Click() { savePicture(&TForm2::writeSvg); }

void TForm2::SavePdf1Click() { savePicture(&TForm2::writePdf); }

void TForm2::PictureSize1Click() {
  PictureSizeDialog dialog(picture_size_, this);
  if (dialog.exec() == QDialog::Accepted) setPictureSize(dialog.size());
}

void TForm2::Style1Click() {
  StyleDialog dialog(style_, this);
  if (dialog.exec() == QDialog::Accepted) setPictureStyle(dialog.style());
}

void TForm2::setPictureStyle(const PictureStyle& style) {
  style_ = style;
  // Stored in the same three-field form that saved_style reads back.
  QSettings().setValue(
      QLatin1String(kStyleKey),
      QStringLiteral("%1 %2 %3")
          .arg(style.okabe_ito ? QStringLiteral("okabe-ito") : QStringLiteral("classic"))
          .arg(style.line_width)
          .arg(style.font_size));
  // The shown picture takes the palette at once.
  if (commands_.workspace().nspec > 0 && !commands_.running()) {
    drawStored(PaintBox1->surface());
    PaintBox1->update();
  }
}

void TForm2::setPictureSize(const PictureSize& size) {
  picture_size_ = size;
  const PictureSize& p = picture_size_;
  // Stored either as "window" or as "W H mm|px DPI", the forms saved_picture_size reads back.
  QSettings().setValue(QLatin1String(kPictureSizeKey),
                       p.window
                           ? QStringLiteral("window")
                           : QStringLiteral("%1 %2 %3 %4")
                                 .arg(p.width)
                                 .arg(p.height)
                                 .arg(p.millimetres ? QStringLiteral("mm") : QStringLiteral("px"))
                                 .arg(p.dpi));
}

// Copy always takes the screen surface at its current size, whatever the picture size setting is,
// and does not run as a command.
void TForm2::Copy1Click() {
  showPicture();
  QGuiApplication::clipboard()->setImage(PaintBox1->surface().image());
}

}  // namespace vibspec::ui
