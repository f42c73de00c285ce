#pragma once

#include <QtWidgets/QMainWindow>

#include <array>
#include <optional>
#include <string>

#include "core/export_commands.h"
#include "core/picture/axes.h"
#include "core/picture/overlay.h"
#include "core/picture/style.h"
#include "core/spectrum/raman_intensity.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace vibspec {
class AtomicFile;
}

namespace vibspec::ui {

class PlotView;
class CommandRunner;

// The resizable view: the plot again, over the whole client area at whatever size the user
// gives the window. It holds no data; its menu asks the main window to draw, frames the picture
// with axes and a legend, and saves or copies what it shows.
class TForm2 : public QMainWindow {
  Q_OBJECT

 public:
  // commands: how the view runs its commands and reads the workspace and the controls (the main
  // window's runner).
  explicit TForm2(CommandRunner& commands, QWidget* parent = nullptr);

  // Resizes the window so that the plot surface gets this size.
  void setClientSize(QSize size);

  // How the next drawing frames the picture: the "Axes" and "High to low wavenumber" items.
  PlotStyle plotStyle() const;
  // The "Leave out imaginary modes" item: the spectra of the next import or Update.
  bool leaveOutImaginary() const;
  // The frequency scale factors of spectrum 1 and 2 that "Scale factors…" set (remembered).
  std::array<double, 2> frequencyScales() const { return scales_; }
  // The "Raman intensities…" choice: a laser when Raman spectra are drawn as intensities.
  std::optional<RamanLaser> ramanIntensity() const { return raman_intensity_; }
  // Takes a new choice: remembers it, says so, and recomputes shown Raman spectra.
  void applyRamanIntensity(const std::optional<RamanLaser>& choice);
  // The "Experiment" menu's normalisation of the traces.
  Normalisation normalisation() const;
  // The "Layout" submenu of the Plot menu: overlaid or stacked traces, the difference or not.
  PictureLayout pictureLayout() const;
  // Shows a command's note in the status bar until the mouse reads out a sample.
  void showNote(const QString& text);

  void Redraw1Click();
  void SavePng1Click();
  void SaveSvg1Click();
  void SavePdf1Click();
  // "Picture size…": the size the saves draw at (remembered).
  void PictureSize1Click();
  void setPictureSize(const PictureSize& size);
  // "Style…": palette, line width and font size (remembered); the plot is redrawn.
  void Style1Click();
  void setPictureStyle(const PictureStyle& style);
  void Copy1Click();
  // "Scale factors…": the dialog, then the plot redrawn with the factors taken.
  void ScaleFactors1Click();
  void RamanIntensities1Click();
  void ShowMeasured1Click();
  void RemoveMeasured1Click();
  // "Fit scale factors…": the dialog; its "Use these factors" takes them as "Scale factors…"
  // does.
  void FitScales1Click();
  // The "Export data" items: the shown samples as CSV, or a spectrum as JCAMP-DX.
  void exportData(DataExport what);
  // After every command: the scores in the status bar and the items that depend on what is
  // shown.
  void afterCommand();

  // The picture as PNG, and the same drawing as SVG, into a file the save door opened.
  void writePng(AtomicFile& file) const;
  void writeSvg(AtomicFile& file) const;
  void writePdf(AtomicFile& file) const;

  PlotView* PaintBox1;
  QMenuBar* MainMenu1;
  QAction* Redraw1;
  QMenu* Plot1;
  QAction* Axes1;
  QAction* HighToLow1;
  QAction* LeaveOutImaginary1;
  QAction* Sticks1;
  QMenu* PeakLabels1;
  QAction* ShowPeakLabels1;
  QActionGroup* PeakLabelCount1;
  QMenu* Layout1;
  QActionGroup* Stacking1;
  QAction* Overlaid1;
  QAction* Stacked1;
  QAction* ShowDifference1;
  QAction* ScaleFactors1;
  QAction* RamanIntensities1;
  QMenu* Experiment1;
  QAction* ShowMeasured1;
  QAction* RemoveMeasured1;
  QAction* FitScales1;
  QActionGroup* Normalisation1;
  QAction* NormaliseNone1;
  QAction* NormaliseHighest1;
  QAction* NormaliseArea1;
  QMenu* Picture1;
  QAction* SavePng1;
  QAction* SaveSvg1;
  QAction* SavePdf1;
  QAction* PictureSize1;
  QAction* Style1;
  QAction* Copy1;
  QMenu* ExportData1;
  QAction* ExportCsv1;
  QAction* ExportJcamp1;
  QAction* ExportJcamp2;
  QStatusBar* StatusBar1;
  // The match scores against the measured spectrum, while one is shown.
  QLabel* Scores1;

 private:
  // The measured trace and the normalisation of the stored spectra, as the pictures add them.
  std::optional<Overlay> overlay() const;
  void buildExperimentMenu();
  void buildExportMenu();
  // Takes new frequency scale factors: remembered, said, and the spectra recomputed.
  void applyScales(const std::array<double, 2>& scales);
  // "Sticks" and the "Peak labels" submenu of the Plot menu.
  void buildMarksMenu();
  void marksChanged();
  // The "Layout" submenu of the Plot menu.
  void buildLayoutMenu();
  void layoutChanged();
  void normalisationChanged();
  // The stored samples as the view's Redraw draws them, axes as set.
  void drawStored(PlotSurface& surface) const;
  void styleChanged();
  void showReadout(QPoint pixel);
  // A drag from one image column to another: the band's ends become the plot range.
  void zoomTo(int from_column, int to_column);
  // Draws the stored plot when a resize has left the surface blank.
  void showPicture();
  // The command behind Save PNG and Save SVG: asks for a file name and writes it with write.
  void savePicture(void (TForm2::*write)(AtomicFile&) const);
  // SVG or PDF of the stored plot at the picture size.
  void writeVector(AtomicFile& file, bool pdf) const;

  CommandRunner& commands_;
  std::array<double, 2> scales_ = {1.0, 1.0};
  std::optional<RamanLaser> raman_intensity_;
  PictureSize picture_size_;
  PictureStyle style_;

 signals:
  // The factors changed in the dialog.
  void frequencyScalesChanged(const std::array<double, 2>& scales);
  // The line the information window shows for the choice; empty for activities.
  void ramanIntensityChanged(const QString& line);
};

}  // namespace vibspec::ui
