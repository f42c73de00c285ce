#include "ui/view_window.h"

#include <QtWidgets/QMenuBar>

#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/plot_view.h"

namespace vibspec::ui {
namespace {

constexpr int kClientWidth = 1047;
constexpr int kClientHeight = 585;

}  // namespace

TForm2::TForm2(TForm1& form1, QWidget* parent) : QMainWindow(parent), form1_(form1) {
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

  setClientSize(QSize(kClientWidth, kClientHeight));
}

void TForm2::setClientSize(QSize size) {
  resize(size.width(), size.height() + MainMenu1->sizeHint().height());
}

void TForm2::Redraw1Click() { form1_.Redraw2Click(); }

}  // namespace vibspec::ui
