#pragma once

#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>

#include "core/commands.h"
#include "core/picture/axes.h"
#include "ui/command_runner.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace vibspec::ui {

class PlotView;
class SpinEdit;
class TextGridModel;
class TForm2;
class TForm3;

// The main window: the plot, the line-shape and sample-grid controls, the difference formula,
// the two frequency tables and the menu. Every command runs through the command runner, which
// the resizable view shares.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // dialogs: where messages and file questions go; nullptr for message boxes and the
  // platform's file dialogs. Tests pass a fake that answers from a queue.
  explicit TForm1(Workspace& ws, Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // The resizable view and the information window, created after this window.
  void setForm2(TForm2* form2) {
    form2_ = form2;
    linkScaleFactors();
    linkRamanInfo();
  }
  void setForm3(TForm3* form3) {
    form3_ = form3;
    linkScaleFactors();
    linkRamanInfo();
  }
  // nullptr: a progress dialog that appears when a command runs longer than half a second.
  void setProgress(Progress* progress) { runner_->setProgress(progress); }
  // How long a command runs before that dialog appears; tests make it 0.
  void setProgressShowAfter(int ms) { runner_->setProgressShowAfter(ms); }
  Dialogs& dialogs() { return *dialogs_; }
  const Workspace& workspace() const { return ws_; }
  bool commandRunning() const { return runner_->running(); }
  // How the resizable view runs its commands and reads the workspace and the controls.
  CommandRunner& commands() { return *runner_; }

  // The parameter controls as the commands read them.
  Controls controls() const;

  // Menu commands.
  void OpenGaussianVibrationIRonly1Click();
  void Open1Click();
  void Save1Click();
  void Exit1Click();
  void Form21Click();
  void Information1Click();
  // Buttons.
  void redrawClick();
  void Button3Click();
  void Redraw2Click();
  // A drag over a plot from one image column to another: Xmin and Xmax become the band's ends
  // and the plot is redrawn without "Task Completed!". view is the plot dragged on, drawn in the
  // given style.
  void zoomTo(const PlotView& view, const PlotStyle& style, int from_column, int to_column);
  // "Full range" on a plot: Xmin and Xmax become the range the latest import showed, and the
  // plot is redrawn without "Task Completed!".
  void fullRangeClick();
  // Change handlers of the spin controls.
  void SpinEdit1Change();
  void SpinEdit5Change();
  void SpinEdit3Change();
  void SpinEdit4Change();

  // Controls, by the names the chemistry code and the users' notes know them by.
  PlotView* PaintBox1;
  QLineEdit* Xmin;
  QLabel* Label2;
  SpinEdit* npoints;
  QLabel* Label1;
  SpinEdit* SpinEdit1;
  QLineEdit* broadening_factor;
  QPushButton* redraw;
  QPushButton* Button3;
  QLineEdit* Xmax;
  QPushButton* Button1;
  QLabel* Label6;
  SpinEdit* SpinEdit5;
  QLineEdit* broadening_lztn;
  QPushButton* Button2;
  QPushButton* Redraw2;
  QLabel* Label7;
  SpinEdit* function_selection;
  QLabel* Label4;
  SpinEdit* SpinEdit3;
  QLabel* Label5;
  SpinEdit* SpinEdit4;
  QLabel* Label3;
  SpinEdit* SpinEdit2;
  QLabel* Label13;
  QLabel* Label10;
  QLineEdit* Edit1;
  QLabel* Label11;
  QLineEdit* Edit2;
  QLabel* Label12;
  QTableView* StringGrid1;
  QTableView* StringGrid2;

  QMenu* File1;
  QAction* OpenGaussianVibrationIRonly1;
  QAction* Open1;
  QAction* Save1;
  QAction* Exit1;
  QAction* Form21;
  QAction* Information1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenu();
  void buildTabOrder();
  void connectHandlers();
  void closeAll();
  // The information window states the view's Raman intensity choice, now and after each change.
  void linkRamanInfo();
  // Runs one command: the controls copied in, every error shown in a message box, the texts the
  // command wrote copied back, the tables and plots shown anew. A command started while another
  // runs (from a progress dialog's event processing) is ignored.
  void run_command(const std::function<void(CommandContext&)>& body);
  // Shows what a command has done so far: written texts, tables, plots.
  void showResults(const Controls& controls);

  Workspace& ws_;
  std::unique_ptr<Dialogs> own_dialogs_;
  Dialogs* dialogs_;
  // Once both exist: the information window states the view's frequency scale factors.
  void linkScaleFactors();
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
  TextGridModel* grid_model1_;
  TextGridModel* grid_model2_;
  std::unique_ptr<CommandRunner> runner_;
};

}  // namespace vibspec::ui
