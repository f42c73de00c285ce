#pragma once

#include <QtWidgets/QMainWindow>

class QAction;
class QMenuBar;

namespace vibspec::ui {

class PlotView;
class TForm1;

// The resizable view: the plot again, over the whole client area at whatever size the user
// gives the window. It holds no data; its one menu command asks the main window to draw.
class TForm2 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm2(TForm1& form1, QWidget* parent = nullptr);

  // Resizes the window so that the plot surface gets this size.
  void setClientSize(QSize size);

  void Redraw1Click();

  PlotView* PaintBox1;
  QMenuBar* MainMenu1;
  QAction* Redraw1;

 private:
  TForm1& form1_;
};

}  // namespace vibspec::ui
