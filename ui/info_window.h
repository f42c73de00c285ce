#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QLabel;
class QPlainTextEdit;

namespace vibspec::ui {

// The information window: what the tool is for and how its line shapes are computed. The text
// is editable; whatever the user types stays until the program ends.
class TForm3 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);

  // The 43 lines the window starts with.
  static QStringList informationLines();

  // What the imports read (program, version, scaling, notes), below the text; hidden while
  // empty, so the window starts as it always has.
  void setStatusLine(const QString& text);

  QPlainTextEdit* Memo1;
  QLabel* StatusLine;
};

}  // namespace vibspec::ui
