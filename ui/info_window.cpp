/*
 * Builds the information window, a single editable text box filled with the fixed description, and
 * keeps two added pieces at the end of that text in step with the view: the frequency scale lines
 * and the Raman intensity line. Each piece is remembered in a member. On a change, its last
 * occurrence in the current text is cut out before the new piece is appended, so whatever the user
 * typed elsewhere stays. Input equal to the remembered piece returns at once, leaving the text
 * untouched.
 */
#include "ui/info_window.h"

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "core/spectrum/frequency_scale.h"
#include "ui/fonts.h"

namespace vibspec::ui {
namespace {

// Starting size of the window in pixels; the text box fills it without margins.
constexpr int kClientWidth = 650;
constexpr int kClientHeight = 346;

}  // namespace

// The two empty strings at the end make the joined text end in two line feeds, so lines appended
// later sit below a gap.
QStringList TForm3::informationLines() {
  return {
      QStringLiteral("Spectral Simulator for the Gaussian Vibrational Data "),
      QString(),
      QStringLiteral("Released 2018-11-23"),
      QString(),
      QStringLiteral("Prof. Dr. Tarlow"),
      QStringLiteral("Contact: see the project README"),
      QString(),
      QStringLiteral("Developed for doing subtraction of vibrational spectra with certain scaling "
                     "factors multiplied for "),
      QStringLiteral("both spectra."),
      QString(),
      QStringLiteral("Gaussian Function"),
      QStringLiteral("Lorentzian Function"),
      QStringLiteral("G/L Mixed Function"),
      QString(),
      QStringLiteral("are available as follow:"),
      QString(),
      // The line-shape routine, 25 lines.
      QStringLiteral("function gaus(x, xpos: double): double;"),
      QStringLiteral("{ x: sample wavenumber, xpos: band centre, both in cm-1 }"),
      QStringLiteral("var value, func1, func2: double;"),
      QStringLiteral("begin"),
      QStringLiteral(
          "  sigma  := StrToFloat(broadening_factor.Text);  { Gaussian: standard deviation }"),
      QStringLiteral("  sigma2 := StrToFloat(broadening_lztn.Text);    { Lorentzian: FWHM }"),
      QStringLiteral("  value := (x - xpos) * (x - xpos) / 2 / sigma / sigma;"),
      QStringLiteral("  case function_selection.Value of"),
      QStringLiteral("    0: { Gaussian }"),
      QStringLiteral("      Result := exp(-value) * (1 / (sqrt(2 * pi) / sigma));"),
      QStringLiteral("    1: { Lorentzian }"),
      QStringLiteral("      Result := (sigma2 / pi / 2) /"),
      QStringLiteral("        ((x - xpos) * (x - xpos) + (sigma2 / 2) * (sigma2 / 2));"),
      QStringLiteral("    2: { G/L mixed: Gaussian (%) and Lorentz (%) as set }"),
      QStringLiteral("      begin"),
      QStringLiteral("        func1 := exp(-value) * (1 / (sqrt(2 * pi) / sigma));"),
      QStringLiteral("        func2 := (sigma2 / pi / 2) /"),
      QStringLiteral("          ((x - xpos) * (x - xpos) + (sigma2 / 2) * (sigma2 / 2));"),
      QStringLiteral("        Result := SpinEdit4.Value * func2 / 100"),
      QStringLiteral("                + SpinEdit3.Value * func1 / 100;"),
      QStringLiteral("      end;"),
      QStringLiteral("  end;"),
      QStringLiteral("end;"),
      QStringLiteral("{ Each band is gaus times the mode's intensity; the spectrum is their sum,"),
      QStringLiteral("  sampled at npoints + 1 evenly spaced wavenumbers. }"),
      QString(),
      QString(),
  };
}

TForm3::TForm3(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Information"));
  setFont(windowFont());

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(memoFont());
  // Wraps at the box width, breaking inside a word only when the word is longer than a line.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Left editable: the user may type into the text, and the two update methods work around those
  // edits.
  Memo1->setReadOnly(false);
  Memo1->setPlainText(informationLines().join(QLatin1Char('\n')));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Memo1);

  resize(kClientWidth, kClientHeight);
}

void TForm3::showFrequencyScales(const std::array<double, 2>& scales) {
  QString lines;
  // Each line is put after a line feed, so the stored piece can be found and removed whole.
  for (const std::string& line : frequency_scale_lines(scales, 2, {}, {}, '.')) {
    lines += QLatin1Char('\n') + QString::fromStdString(line);
  }
  if (lines == scale_lines_) return;
  QString text = Memo1->toPlainText();
  // The lines said before are taken out where they still are (another note may follow them).
  if (const qsizetype at = scale_lines_.isEmpty() ? -1 : text.lastIndexOf(scale_lines_); at >= 0) {
    text.remove(at, scale_lines_.size());
  }
  scale_lines_ = lines;
  // The new lines always go at the very end, even when the old ones were followed by other text.
  Memo1->setPlainText(text + lines);
}

void TForm3::showRamanIntensity(const QString& line) {
  if (line == raman_line_) return;
  QString text = Memo1->toPlainText();
  // Stored without its line feed, so the search looks for the line feed that was added together
  // with it.
  const QString added = QLatin1Char('\n') + raman_line_;
  if (const qsizetype at = raman_line_.isEmpty() ? -1 : text.lastIndexOf(added); at >= 0) {
    text.remove(at, added.size());
  }
  // An empty line only removes the old one and adds nothing.
  if (!line.isEmpty()) text += QLatin1Char('\n') + line;
  raman_line_ = line;
  Memo1->setPlainText(text);
}

}  // namespace vibspec::ui
