#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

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

  // Adds a line at the end of the text, replacing the one added before; an empty line removes
  // it. What the user typed elsewhere stays.
  void showRamanIntensity(const QString& line);

  QPlainTextEdit* Memo1;

 private:
  QString raman_line_;
};

}  // namespace vibspec::ui
