#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <array>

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

  // One line per frequency scale factor that is not 1, after the text; none with both at 1. The
  // lines said before are replaced where the text still ends with them, and what the user typed
  // stays.
  void showFrequencyScales(const std::array<double, 2>& scales);
  // Adds a line at the end of the text, replacing the one added before; an empty line removes
  // it. What the user typed elsewhere stays.
  void showRamanIntensity(const QString& line);

  QPlainTextEdit* Memo1;

 private:
  QString scale_lines_;  // the lines showFrequencyScales added, each after a line feed
  QString raman_line_;
};

}  // namespace vibspec::ui
