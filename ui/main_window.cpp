/*
 * Builds the main window by hand, at fixed pixel places, together with its menu, tab order and
 * signal wiring, and runs every command through a CommandRunner. The runner's hooks read the
 * controls into a Controls value, write results back, and hand the main plot surface and the
 * resizable view's choices to the command. The view (form2_) and the information window (form3_)
 * are attached from outside, and each use checks them for null. The spin controls' change handlers
 * call the core handlers on a fresh copy of the controls and write back only the fields those
 * handlers change.
 */
#include "ui/main_window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolTip>

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/picture/readout.h"
#include "core/read/num_text.h"
#include "ui/fonts.h"
#include "ui/info_window.h"
#include "ui/plot_view.h"
#include "ui/qt_dialogs.h"
#include "ui/raman_dialog.h"
#include "ui/spin_edit.h"
#include "ui/text_grid_model.h"
#include "ui/view_window.h"

namespace vibspec::ui {
namespace {

// Size of the area below the menu bar; the constructor adds the menu bar's height.
constexpr int kClientWidth = 782;
constexpr int kClientHeight = 623;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->move(left, top);
  label->adjustSize();  // sized to its caption
  return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(geometry);
  return edit;
}

// Each button is placed at a fixed rectangle and never becomes a default button on its own.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  return button;
}

// The SpinEdit receives its bounds and starting value directly; the text it shows is what
// controls() copies into the command.
SpinEdit* makeSpin(QWidget* parent, const char* name, int min_value, int max_value, int value,
                   QRect geometry) {
  auto* spin = new SpinEdit(min_value, max_value, value, parent);
  spin->setObjectName(QLatin1String(name));
  spin->setGeometry(geometry);
  return spin;
}

}  // namespace

// With no dialogs given, the window owns Qt dialogs parented to itself; the test fixture passes
// fakes instead. The hooks read the widgets only when a command runs, so the runner can be made
// before buildControls creates them.
TForm1::TForm1(Workspace& ws, Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), ws_(ws), dialogs_(dialogs) {
  if (dialogs_ == nullptr) {
    own_dialogs_ = std::make_unique<QtDialogs>(this);
    dialogs_ = own_dialogs_.get();
  }
  CommandHooks hooks;
  hooks.controls = [this] { return controls(); };
  hooks.show_results = [this](const Controls& c) { showResults(c); };
  hooks.prepare = [this](CommandContext& ctx) {
    // The main plot surface is always set; the view's fields stay at the context's defaults when
    // no view is attached.
    ctx.main_surface = &PaintBox1->surface();
    if (form2_ == nullptr) return;
    ctx.view_surface = &form2_->PaintBox1->surface();
    ctx.view_style = form2_->plotStyle();
    ctx.view_normalisation = form2_->normalisation();
    ctx.view_layout = form2_->pictureLayout();
    ctx.leave_out_imaginary = form2_->leaveOutImaginary();
    ctx.frequency_scale = form2_->frequencyScales();
    ctx.raman_intensity = form2_->ramanIntensity();
    ctx.how_to_leave_out_imaginary =
        "the resizable view's Plot menu has \"Leave out imaginary modes\"";
  };
  // Notes reach the view's status bar only while a view is attached.
  hooks.note = [this](const std::string& text) {
    if (form2_ != nullptr) form2_->showNote(QString::fromStdString(text));
  };
  runner_ = std::make_unique<CommandRunner>(ws_, *dialogs_, this, std::move(hooks));
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Spectrum Simulation with Two Computed Vibrational Data (Tarlow)"));
  setFont(windowFont());
  buildControls();
  buildMenu();
  buildTabOrder();
  connectHandlers();
  // The menu bar's height is added so that the area below it keeps the designed size.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

TForm1::~TForm1() = default;

void TForm1::buildControls() {
  // Fixed places at 96 dpi, no layout: enlarging the window adds background at the right and
  // bottom, shrinking it cuts controls off.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);

  // The main plot, fixed at 697 by 297 pixels and placed 41 pixels from the left, in line with
  // both tables.
  PaintBox1 = new PlotView(QSize(697, 297), false, client);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->move(41, 0);

  Xmin = makeEdit(client, "Xmin", QString(), {0, 304, 80, 21});
  Label2 = makeLabel(client, "Label2", QStringLiteral("data points"), 92, 309);
  // From 1000 to 10000000 samples, starting at 20000.
  npoints = makeSpin(client, "npoints", 1000, 10000000, 20000, {152, 305, 67, 22});
  // All eight digits of 10000000 within the designed width: a slightly narrower face, and the
  // line edit's own padding inside the frame taken back.
  QFont digits = npoints->editor()->font();
  digits.setStretch(QFont::SemiCondensed);
  npoints->editor()->setFont(digits);
  npoints->editor()->setTextMargins(-2, 0, -2, 0);
  Label1 = makeLabel(client, "Label1", QStringLiteral("BF for Gaussian"), 231, 309);
  SpinEdit1 = makeSpin(client, "SpinEdit1", 1, 1000000, 200, {312, 303, 59, 22});
  broadening_factor =
      makeEdit(client, "broadening_factor", QStringLiteral("1"), {371, 304, 49, 21});
  // Read-only: only SpinEdit1Change and the commands' written results change this text.
  broadening_factor->setReadOnly(true);
  redraw = makeButton(client, "redraw", QStringLiteral("Redraw"), {453, 304, 75, 39});
  Button3 = makeButton(client, "Button3", QStringLiteral("Reset All"), {562, 311, 75, 25});
  Xmax = makeEdit(client, "Xmax", QString(), {696, 304, 80, 21});

  Button1 = makeButton(client, "Button1", QStringLiteral("Update"), {0, 324, 80, 20});
  Label6 = makeLabel(client, "Label6", QStringLiteral("BF for Lorentz"), 231, 328);
  SpinEdit5 = makeSpin(client, "SpinEdit5", 1, 1000000, 200, {312, 325, 59, 22});
  broadening_lztn = makeEdit(client, "broadening_lztn", QStringLiteral("1"), {371, 326, 49, 21});
  broadening_lztn->setReadOnly(true);
  Button2 = makeButton(client, "Button2", QStringLiteral("Update"), {696, 324, 80, 20});
  // Holds the view's drawing command for the view's menu; the user never sees it.
  Redraw2 = makeButton(client, "Redraw2", QStringLiteral("Redraw2"), {569, 341, 75, 30});
  Redraw2->setVisible(false);

  Label7 = makeLabel(client, "Label7", QStringLiteral("Gauss=0, Lorentz=1, GL-Mixed=2"), 23, 352);
  // From 0 to 2, as the caption beside it lists; it starts at 1.
  function_selection = makeSpin(client, "function_selection", 0, 2, 1, {194, 349, 39, 22});
  Label4 = makeLabel(client, "Label4", QStringLiteral("Gaussian (%)"), 257, 353);
  SpinEdit3 = makeSpin(client, "SpinEdit3", 0, 100, 50, {328, 349, 53, 22});
  Label5 = makeLabel(client, "Label5", QStringLiteral("Lorentz (%)"), 387, 353);
  SpinEdit4 = makeSpin(client, "SpinEdit4", 0, 100, 50, {453, 349, 59, 22});

  // The difference formula, read from left to right.
  Label3 = makeLabel(client, "Label3", QStringLiteral("Ycalc_scaling ="), 76, 380);
  // Read with the "/100" label after it, so the starting 80 stands for a scaling of 0.80.
  SpinEdit2 = makeSpin(client, "SpinEdit2", 1, 100000, 80, {153, 377, 50, 22});
  Label13 = makeLabel(client, "Label13", QStringLiteral("/100"), 209, 380);
  Label10 = makeLabel(client, "Label10", QStringLiteral("Subtracted Spectrum ="), 251, 380);
  Edit1 = makeEdit(client, "Edit1", QStringLiteral("1.0000"), {369, 377, 50, 21});
  Label11 = makeLabel(client, "Label11", QStringLiteral("x Spectrum(1)  +"), 425, 380);
  Edit2 = makeEdit(client, "Edit2", QStringLiteral("-1.0000"), {513, 377, 50, 21});
  Label12 = makeLabel(client, "Label12", QStringLiteral("x Spectrum(2)"), 569, 380);

  // Views over the workspace's two text grids; showResults refreshes them after each command.
  grid_model1_ = new TextGridModel(ws_.StringGrid1, this);
  grid_model2_ = new TextGridModel(ws_.StringGrid2, this);
  StringGrid1 = makeFrequencyTable(grid_model1_, client);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(41, 401, 697, 104);
  StringGrid2 = makeFrequencyTable(grid_model2_, client);
  StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
  StringGrid2->setGeometry(41, 511, 697, 104);
  // The first table holds the keyboard focus when the window first appears.
  StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TForm1::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // Keeps the menu inside the window on platforms with a global menu bar, so the height added in
  // the constructor is real.
  bar->setNativeMenuBar(false);

  File1 = bar->addMenu(QStringLiteral("File"));
  File1->setObjectName(QStringLiteral("File1"));
  OpenGaussianVibrationIRonly1 =
      File1->addAction(QStringLiteral("Open Gaussian IR (Freq=Default)"));
  OpenGaussianVibrationIRonly1->setObjectName(QStringLiteral("OpenGaussianVibrationIRonly1"));
  Open1 = File1->addAction(QStringLiteral("Open Gaussian Raman (Freq=Raman)"));
  Open1->setObjectName(QStringLiteral("Open1"));
  Save1 = File1->addAction(QStringLiteral("Save Calculated Spectra"));
  Save1->setObjectName(QStringLiteral("Save1"));
  Exit1 = File1->addAction(QStringLiteral("Exit"));
  Exit1->setObjectName(QStringLiteral("Exit1"));

  // Commands straight on the menu bar, without a sub-menu.
  Form21 = bar->addAction(QStringLiteral("ResizableView"));
  Form21->setObjectName(QStringLiteral("Form21"));
  Information1 = bar->addAction(QStringLiteral("Information"));
  Information1->setObjectName(QStringLiteral("Information1"));

  for (QAction* action :
       {OpenGaussianVibrationIRonly1, Open1, Save1, Exit1, Form21, Information1}) {
    // Stops Qt from moving actions such as Exit into a platform's application menu by their
    // captions.
    action->setMenuRole(QAction::NoRole);
  }
}

void TForm1::buildTabOrder() {
  // Redraw2 stays last and, hidden, is never visited.
  QWidget* const order[] = {StringGrid1,
                            SpinEdit1,
                            broadening_factor,
                            Xmin,
                            Xmax,
                            npoints,
                            SpinEdit2,
                            redraw,
                            Button1,
                            Button2,
                            function_selection,
                            SpinEdit3,
                            SpinEdit4,
                            SpinEdit5,
                            broadening_lztn,
                            StringGrid2,
                            Edit1,
                            Edit2,
                            Button3,
                            Redraw2};
  // A spin control stands in for its editor, which Qt puts in its place.
  QWidget* previous = nullptr;
  // Chains each widget to the next in the array.
  for (QWidget* widget : order) {
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void TForm1::connectHandlers() {
  connect(OpenGaussianVibrationIRonly1, &QAction::triggered, this,
          &TForm1::OpenGaussianVibrationIRonly1Click);
  connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
  connect(Save1, &QAction::triggered, this, &TForm1::Save1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
  connect(Form21, &QAction::triggered, this, &TForm1::Form21Click);
  connect(Information1, &QAction::triggered, this, &TForm1::Information1Click);

  connect(redraw, &QPushButton::clicked, this, &TForm1::redrawClick);
  // Both Update buttons run the same redraw command as Redraw.
  connect(Button1, &QPushButton::clicked, this, &TForm1::redrawClick);
  connect(Button2, &QPushButton::clicked, this, &TForm1::redrawClick);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Redraw2, &QPushButton::clicked, this, &TForm1::Redraw2Click);
  // Enter in a range edit presses the Update button beside it.
  connect(Xmin, &QLineEdit::returnPressed, Button1, &QPushButton::click);
  connect(Xmax, &QLineEdit::returnPressed, Button2, &QPushButton::click);

  // The plot: read-out as a tooltip, drag to zoom, "Full range".
  connect(PaintBox1, &PlotView::hovered, this, [this](QPoint pixel, QPoint global) {
    // A read-out exists only when spectra are loaded and the pointer lies over a sample. The
    // default PlotStyle matches the one used for zooming, so pixels map to the same wavenumbers in
    // both.
    const auto sample =
        ws_.nspec > 0
            ? sample_at(ws_.spectra,
                        plot_area(PaintBox1->surface(), ws_.spectra, PlotStyle{}, ws_.separator),
                        pixel.x())
            : std::nullopt;
    const QString text =
        sample
            ? QString::fromStdString(readout_text(ws_.spectra, ws_.nspec, *sample, ws_.separator))
            : QString();
    // The tooltip is set and shown at once, following the pointer; an empty text hides it when the
    // pointer is off the data.
    PaintBox1->setToolTip(text);
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(global, text, PaintBox1);
    }
  });
  connect(PaintBox1, &PlotView::dragged, this,
          [this](int from, int to) { zoomTo(*PaintBox1, PlotStyle{}, from, to); });
  connect(PaintBox1, &PlotView::fullRangeRequested, this, &TForm1::fullRangeClick);

  // Any change of the Gaussian width, the sample count or the scaling re-reads the Gaussian
  // width.
  connect(SpinEdit1, &SpinEdit::changed, this, &TForm1::SpinEdit1Change);
  connect(npoints, &SpinEdit::changed, this, &TForm1::SpinEdit1Change);
  connect(SpinEdit2, &SpinEdit::changed, this, &TForm1::SpinEdit1Change);
  connect(SpinEdit5, &SpinEdit::changed, this, &TForm1::SpinEdit5Change);
  connect(SpinEdit3, &SpinEdit::changed, this, &TForm1::SpinEdit3Change);
  connect(SpinEdit4, &SpinEdit::changed, this, &TForm1::SpinEdit4Change);
}

// Spin controls are copied as text with their bounds, not as values, so a half-typed entry reaches
// the command as it stands.
Controls TForm1::controls() const {
  auto spin = [](const SpinEdit* edit) {
    return SpinControl{edit->minValue(), edit->maxValue(), edit->text().toStdString()};
  };
  Controls c;
  c.SpinEdit1 = spin(SpinEdit1);
  c.broadening_factor = broadening_factor->text().toStdString();
  c.SpinEdit5 = spin(SpinEdit5);
  c.broadening_lztn = broadening_lztn->text().toStdString();
  c.function_selection = spin(function_selection);
  c.SpinEdit3 = spin(SpinEdit3);
  c.SpinEdit4 = spin(SpinEdit4);
  c.npoints = spin(npoints);
  c.SpinEdit2 = spin(SpinEdit2);
  c.Edit1 = Edit1->text().toStdString();
  c.Edit2 = Edit2->text().toStdString();
  c.Xmin = Xmin->text().toStdString();
  c.Xmax = Xmax->text().toStdString();
  return c;
}

// Only the range and width texts are written back; the tables are refreshed and both plots
// repainted, and the view is told that a command has ended.
void TForm1::showResults(const Controls& controls) {
  Xmin->setText(QString::fromStdString(controls.Xmin));
  Xmax->setText(QString::fromStdString(controls.Xmax));
  broadening_factor->setText(QString::fromStdString(controls.broadening_factor));
  broadening_lztn->setText(QString::fromStdString(controls.broadening_lztn));
  grid_model1_->refresh();
  grid_model2_->refresh();
  PaintBox1->update();
  if (form2_) {
    form2_->PaintBox1->update();
    form2_->afterCommand();
  }
}

// Shows the current factors first, then follows changes; a unique connection keeps repeated calls
// from adding duplicate slots. Does nothing until both windows are attached.
void TForm1::linkScaleFactors() {
  if (form2_ == nullptr || form3_ == nullptr) return;
  form3_->showFrequencyScales(form2_->frequencyScales());
  connect(form2_, &TForm2::frequencyScalesChanged, form3_, &TForm3::showFrequencyScales,
          Qt::UniqueConnection);
}

// Every command goes through the runner, which ignores a start while another command is running.
void TForm1::run_command(const std::function<void(CommandContext&)>& body) { runner_->run(body); }

void TForm1::OpenGaussianVibrationIRonly1Click() {
  run_command([](CommandContext& ctx) { import_command(ctx, kIr); });
}

void TForm1::Open1Click() {
  run_command([](CommandContext& ctx) { import_command(ctx, kRaman); });
}

void TForm1::Save1Click() {
  run_command([](CommandContext& ctx) { save_command(ctx); });
}

void TForm1::redrawClick() {
  run_command([](CommandContext& ctx) { redraw_command(ctx); });
}

void TForm1::Button3Click() {
  run_command([](CommandContext& ctx) { reset_all_command(ctx); });
}

void TForm1::Redraw2Click() {
  run_command([](CommandContext& ctx) { view_redraw_command(ctx); });
}

// Ignored while a command runs or when nothing is loaded. Without a usable range from the two
// columns, no command starts. The lambda holds range by reference, which works because run returns
// only after the command ends.
void TForm1::zoomTo(const PlotView& view, const PlotStyle& style, int from_column, int to_column) {
  if (runner_->running() || ws_.nspec == 0) return;
  const PlotArea area = plot_area(view.surface(), ws_.spectra, style, ws_.separator);
  const auto range = zoom_range(ws_.spectra, area, from_column, to_column, ws_.separator);
  if (!range) return;
  run_command([&range](CommandContext& ctx) { zoom_command(ctx, range->first, range->second); });
}

void TForm1::fullRangeClick() {
  run_command([](CommandContext& ctx) { full_range_command(ctx); });
}

// Hides the view and information windows with this one; it destroys none of them.
void TForm1::closeAll() {
  if (form2_) form2_->hide();
  if (form3_) form3_->hide();
  hide();
}

// Shows the current Raman choice at once; with none chosen, the empty line removes any earlier one
// from the text.
void TForm1::linkRamanInfo() {
  if (form2_ == nullptr || form3_ == nullptr) return;
  connect(form2_, &TForm2::ramanIntensityChanged, form3_, &TForm3::showRamanIntensity,
          Qt::UniqueConnection);
  const std::optional<RamanLaser> choice = form2_->ramanIntensity();
  form3_->showRamanIntensity(choice ? ramanInfoLine(*choice) : QString());
}

void TForm1::Exit1Click() {
  // No question, nothing saved: every window goes and the event loop ends.
  closeAll();
  // Ends the event loop with exit code 0.
  QCoreApplication::exit(0);
}

// Accepted even while a command runs, so the program always ends.
void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, also while the other windows are open.
  event->accept();
  closeAll();
  QCoreApplication::quit();
}

void TForm1::Form21Click() {
  if (!form2_) return;
  // The menu item shows the view when it is hidden and hides it when it is visible.
  form2_->setVisible(!form2_->isVisible());
}

void TForm1::Information1Click() {
  if (!form3_) return;
  // A minimised information window is restored, then brought to the front and given focus.
  if (form3_->isMinimized()) form3_->showNormal();
  form3_->show();
  form3_->raise();
  form3_->activateWindow();
}

// The handlers work on the controls as they stand and write back what they changed. A share
// handler's set fires the other control's change signal, so the pair follows each other until
// a set leaves a text as it was.
void TForm1::SpinEdit1Change() {
  // Called for npoints and SpinEdit2 as well; it always re-reads the Gaussian width.
  Controls c = controls();
  // The core handler may show a message through the dialogs; only the Gaussian width text comes
  // back to the window.
  vibspec::SpinEdit1Change(c, *dialogs_, ws_.separator);
  broadening_factor->setText(QString::fromStdString(c.broadening_factor));
}

void TForm1::SpinEdit5Change() {
  Controls c = controls();
  // The same pattern for the Lorentz width: only broadening_lztn is written back.
  vibspec::SpinEdit5Change(c, *dialogs_, ws_.separator);
  broadening_lztn->setText(QString::fromStdString(c.broadening_lztn));
}

void TForm1::SpinEdit3Change() {
  Controls c = controls();
  // The partner control is written only when the core handler reports a change, which ends the
  // back-and-forth between the two shares.
  if (vibspec::SpinEdit3Change(c)) SpinEdit4->setText(QString::fromStdString(c.SpinEdit4.text));
}

void TForm1::SpinEdit4Change() {
  Controls c = controls();
  // The mirror of SpinEdit3Change, writing the Gaussian share instead.
  if (vibspec::SpinEdit4Change(c)) SpinEdit3->setText(QString::fromStdString(c.SpinEdit3.text));
}

}  // namespace vibspec::ui
