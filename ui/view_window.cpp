#include "ui/view_window.h"

#include <QtCore/QSettings>
#include <QtGui/QActionGroup>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

#include "core/commands.h"
#include "core/errors.h"
#include "core/measured_commands.h"
#include "core/picture/mode_readout.h"
#include "core/picture/peak_labels.h"
#include "core/picture/readout.h"
#include "core/read/num_text.h"
#include "core/save/atomic_file.h"
#include "core/spectrum/frequency_scale.h"
#include "render/png_file.h"
#include "render/svg_file.h"
#include "ui/command_runner.h"
#include "ui/fonts.h"
#include "ui/plot_view.h"
#include "ui/raman_dialog.h"
#include "ui/scale_dialog.h"

namespace vibspec::ui {
namespace {

constexpr int kClientWidth = 1047;
constexpr int kClientHeight = 585;

// Where the view's choices are remembered between runs.
const char* const kAxesKey = "view/axes";
const char* const kHighToLowKey = "view/high_to_low";
const char* const kLeaveOutImaginaryKey = "spectrum/leave_out_imaginary";
const char* const kScaleKeys[2] = {"spectrum/scale1", "spectrum/scale2"};
const char* const kNormalisationKey = "view/normalisation";
const char* const kSticksKey = "view/sticks";
const char* const kPeakLabelsKey = "view/peak_labels";
const char* const kPeakLabelCountKey = "view/peak_label_count";
// The counts the "Peak labels" submenu offers.
constexpr int kPeakLabelCounts[] = {3, 5, 10, 15, 20, 30, 50};

}  // namespace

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
  HighToLow1->setEnabled(Axes1->isChecked());
  connect(Axes1, &QAction::toggled, this, &TForm2::styleChanged);
  connect(HighToLow1, &QAction::toggled, this, &TForm2::styleChanged);
  buildMarksMenu();
  Plot1->addSeparator();
  LeaveOutImaginary1 = Plot1->addAction(QStringLiteral("Leave out imaginary modes"));
  LeaveOutImaginary1->setObjectName(QStringLiteral("LeaveOutImaginary1"));
  LeaveOutImaginary1->setCheckable(true);
  LeaveOutImaginary1->setToolTip(
      QStringLiteral("Modes with a negative frequency (a transition state's) add no band to the "
                     "spectra of the next import or Update"));
  LeaveOutImaginary1->setChecked(
      settings.value(QLatin1String(kLeaveOutImaginaryKey), false).toBool());
  connect(LeaveOutImaginary1, &QAction::toggled, this,
          [](bool on) { QSettings().setValue(QLatin1String(kLeaveOutImaginaryKey), on); });
  ScaleFactors1 = Plot1->addAction(QStringLiteral("Scale factors\u2026"));
  ScaleFactors1->setObjectName(QStringLiteral("ScaleFactors1"));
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
  Copy1 = Picture1->addAction(QStringLiteral("Copy"));
  Copy1->setObjectName(QStringLiteral("Copy1"));
  connect(SavePng1, &QAction::triggered, this, &TForm2::SavePng1Click);
  connect(SaveSvg1, &QAction::triggered, this, &TForm2::SaveSvg1Click);
  connect(Copy1, &QAction::triggered, this, &TForm2::Copy1Click);
  for (QAction* action : {Axes1, HighToLow1, LeaveOutImaginary1, ScaleFactors1, RamanIntensities1,
                          SavePng1, SaveSvg1, Copy1}) {
    action->setMenuRole(QAction::NoRole);
  }

  StatusBar1 = statusBar();
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);

  connect(PaintBox1, &PlotView::hovered, this, [this](QPoint pixel) { showReadout(pixel); });
  connect(PaintBox1, &PlotView::dragged, this, [this](int from, int to) { zoomTo(from, to); });
  connect(PaintBox1, &PlotView::fullRangeRequested, this,
          [this] { commands_.run([](CommandContext& ctx) { full_range_command(ctx); }); });

  setClientSize(QSize(kClientWidth, kClientHeight));
}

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
  if (PeakLabelCount1->checkedAction() == nullptr) {
    findChild<QAction*>(QStringLiteral("PeakLabelCount%1").arg(kDefaultPeakLabels))
        ->setChecked(true);
  }
  connect(Sticks1, &QAction::toggled, this, &TForm2::marksChanged);
  connect(ShowPeakLabels1, &QAction::toggled, this, &TForm2::marksChanged);
  connect(PeakLabelCount1, &QActionGroup::triggered, this, &TForm2::marksChanged);
}

void TForm2::marksChanged() {
  QSettings settings;
  settings.setValue(QLatin1String(kSticksKey), Sticks1->isChecked());
  settings.setValue(QLatin1String(kPeakLabelsKey), ShowPeakLabels1->isChecked());
  settings.setValue(QLatin1String(kPeakLabelCountKey),
                    PeakLabelCount1->checkedAction()->data().toInt());
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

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
  connect(ShowMeasured1, &QAction::triggered, this, &TForm2::ShowMeasured1Click);
  connect(RemoveMeasured1, &QAction::triggered, this, &TForm2::RemoveMeasured1Click);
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
  const Normalisation start = remembered.value_or(Normalisation::kNone);
  (start == Normalisation::kHighest ? NormaliseHighest1
   : start == Normalisation::kArea  ? NormaliseArea1
                                    : NormaliseNone1)
      ->setChecked(true);
  connect(Normalisation1, &QActionGroup::triggered, this, &TForm2::normalisationChanged);
  for (QAction* action : {ShowMeasured1, RemoveMeasured1}) action->setMenuRole(QAction::NoRole);
}

Normalisation TForm2::normalisation() const {
  if (NormaliseHighest1->isChecked()) return Normalisation::kHighest;
  if (NormaliseArea1->isChecked()) return Normalisation::kArea;
  return Normalisation::kNone;
}

void TForm2::normalisationChanged() {
  const Normalisation n = normalisation();
  const char* const name = n == Normalisation::kHighest ? "max"
                           : n == Normalisation::kArea  ? "area"
                                                        : "none";
  QSettings().setValue(QLatin1String(kNormalisationKey), QLatin1String(name));
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

std::optional<Overlay> TForm2::overlay() const {
  const Workspace& ws = commands_.workspace();
  return plan_overlay(ws.spectra, ws.nspec, ws.measured ? &*ws.measured : nullptr, normalisation());
}

void TForm2::ShowMeasured1Click() {
  commands_.run([](CommandContext& ctx) { show_measured_command(ctx); });
  RemoveMeasured1->setEnabled(commands_.workspace().measured.has_value());
  PaintBox1->update();
}

void TForm2::RemoveMeasured1Click() {
  commands_.run([](CommandContext& ctx) { remove_measured_command(ctx); });
  RemoveMeasured1->setEnabled(commands_.workspace().measured.has_value());
  PaintBox1->update();
}

void TForm2::setClientSize(QSize size) {
  resize(size.width(),
         size.height() + MainMenu1->sizeHint().height() + StatusBar1->sizeHint().height());
}

PlotStyle TForm2::plotStyle() const {
  PlotStyle style{Axes1->isChecked(), Axes1->isChecked() && HighToLow1->isChecked()};
  style.sticks = Sticks1->isChecked();
  style.peak_labels =
      ShowPeakLabels1->isChecked() ? PeakLabelCount1->checkedAction()->data().toInt() : 0;
  return style;
}

bool TForm2::leaveOutImaginary() const { return LeaveOutImaginary1->isChecked(); }

void TForm2::showNote(const QString& text) { StatusBar1->showMessage(text); }

void TForm2::ScaleFactors1Click() {
  ScaleDialog dialog(scales_, this);
  if (dialog.exec() != QDialog::Accepted || dialog.scales() == scales_) return;
  scales_ = dialog.scales();
  QSettings settings;
  for (std::size_t k = 0; k < 2; ++k) {
    settings.setValue(QLatin1String(kScaleKeys[k]), scales_[k]);
  }
  emit frequencyScalesChanged(scales_);
  // The bands move at once over the range shown, without "Task Completed!".
  if (commands_.workspace().nspec > 0) {
    commands_.run([](CommandContext& ctx) {
      const std::string xmin = ctx.controls.Xmin, xmax = ctx.controls.Xmax;
      zoom_command(ctx, xmin, xmax);
    });
  }
}

void TForm2::RamanIntensities1Click() {
  RamanDialog dialog(raman_intensity_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  rememberRamanChoice(dialog.choice(),
                      RamanLaser{dialog.LaserNm1->value(), dialog.Temperature1->value()});
  applyRamanIntensity(dialog.choice());
}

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

void TForm2::styleChanged() {
  HighToLow1->setEnabled(Axes1->isChecked());
  QSettings settings;
  settings.setValue(QLatin1String(kAxesKey), Axes1->isChecked());
  settings.setValue(QLatin1String(kHighToLowKey), HighToLow1->isChecked());
  // The frame follows the item at once, not only at the next Redraw.
  if (commands_.workspace().nspec > 0 && isVisible()) Redraw1Click();
}

void TForm2::showReadout(QPoint pixel) {
  const Workspace& ws = commands_.workspace();
  const auto sample = ws.nspec > 0 ? sample_at(ws.spectra,
                                               plot_area(PaintBox1->surface(), ws.spectra,
                                                         plotStyle(), ws.separator, overlay()),
                                               pixel.x())
                                   : std::nullopt;
  if (!sample) {
    StatusBar1->clearMessage();
    return;
  }
  const PlotArea area =
      plot_area(PaintBox1->surface(), ws.spectra, plotStyle(), ws.separator, overlay());
  std::string text = readout_text_to_pixel(ws.spectra, ws.nspec, *sample, area, ws.separator);
  // The measured value at the same wavenumber, as read (absorbance for a transmittance).
  if (ws.measured && *sample < ws.spectra.x_calc.size()) {
    if (const auto v = measured_at(*ws.measured, ws.spectra.x_calc[*sample])) {
      text += "   measured = " + number_to_text(*v, ws.separator);
    }
  }
  // Near a stick or a band's maximum: which mode it is.
  if (const auto hit = mode_near(ws.spectra, ws.nspec, area, pixel.x())) {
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

void TForm2::zoomTo(int from_column, int to_column) {
  const Workspace& ws = commands_.workspace();
  if (commands_.running() || ws.nspec == 0) return;
  const PlotArea area =
      plot_area(PaintBox1->surface(), ws.spectra, plotStyle(), ws.separator, overlay());
  const auto range = zoom_range(ws.spectra, area, from_column, to_column, ws.separator);
  if (!range) return;
  commands_.run([&range](CommandContext& ctx) { zoom_command(ctx, range->first, range->second); });
}

void TForm2::drawStored(PlotSurface& surface) const {
  const Workspace& ws = commands_.workspace();
  const Controls controls = commands_.controls();
  try {
    PlotLabels labels = picture_labels(ws.FileDum[1], ws.FileDum[2], ws.vib_type, controls,
                                       ws.separator, raman_intensity_);
    add_frequency_scales(labels, ws.frequency_scale);
    labels.symmetry = {ws.origin[1].symmetry, ws.origin[2].symmetry};
    draw_picture(surface, ws.spectra, ws.nspec, true, plotStyle(), labels, overlay());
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

void TForm2::writePng(AtomicFile& file) const { write_png(PaintBox1->surface().image(), file); }

void TForm2::writeSvg(AtomicFile& file) const {
  const ImageSurface& shown = PaintBox1->surface();
  write_svg(
      shown.width(), shown.height(), PaintBox1->pixelRatio(),
      [this](PlotSurface& surface) { drawStored(surface); }, file);
}

void TForm2::savePicture(void (TForm2::*write)(AtomicFile&) const) {
  commands_.run([this, write](CommandContext& ctx) {
    showPicture();
    save_picture_command(ctx, [this, write](AtomicFile& file) { (this->*write)(file); });
  });
}

void TForm2::SavePng1Click() { savePicture(&TForm2::writePng); }

void TForm2::SaveSvg1Click() { savePicture(&TForm2::writeSvg); }

void TForm2::Copy1Click() {
  showPicture();
  QGuiApplication::clipboard()->setImage(PaintBox1->surface().image());
}

}  // namespace vibspec::ui
