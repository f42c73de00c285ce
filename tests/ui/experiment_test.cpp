// Comparing with a measured spectrum in the resizable view: the scores in the status bar (the
// numbers of vibspec-cli compare), the fitted scale factors, and "Export data" (the bytes of
// vibspec-cli export).

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/read/jcamp_reader.h"
#include "core/spectrum/shown_scores.h"
#include "tests/cli/batch_run.h"
#include "tests/fakes/jcamp_writer.h"
#include "tests/fakes/test_data.h"
#include "tests/ui/windows_fixture.h"
#include "ui/fit_dialog.h"
#include "ui/spin_edit.h"

using vibspec::testing::Windows;

class ExperimentTest : public QObject {
  Q_OBJECT

 private slots:
  void scoresAreCompareNumbersAndFollowTheView();
  void fitFindsTheFactorAndUsesIt();
  void exportIsTheBatchCommandsAndRefusesTheInputs();
};

namespace {

// The options that give the batch command the view's spectra: Lorentzian FWHM 10 cm-1 and
// 40000 points, so that the fit resolves the factor to 2e-5 as compare's does.
const std::vector<std::string> kOptions{"--lorentz-fwhm", "10", "--points", "40000"};

std::vector<std::string> with_options(std::vector<std::string> args) {
  args.insert(args.end(), kOptions.begin(), kOptions.end());
  return args;
}

// Formaldehyde imported into the view, widths and points as kOptions, and a "measured" spectrum
// made from its bands at a scale factor of 0.96 (the spectrum report prints with --scale1 0.96).
struct Formaldehyde {
  Formaldehyde() {
    // A copy: the refusals below aim at it.
    calc = w.startup_dir.write(
        "formaldehyde.out",
        vibspec::testing::read_file(vibspec::testing::fixture("formaldehyde_hpmodes.out")));
    w.form1.show();
    w.form1.Form21->trigger();
    w.form1.SpinEdit5->setValue(1000);
    w.form1.npoints->setValue(40000);
    w.dialogs.open_answers.push_back(calc);
    w.form1.OpenGaussianVibrationIRonly1->trigger();
    w.dialogs.messages.clear();  // "Task Completed!"

    const vibspec::testing::BatchRun made = vibspec::testing::run_cli(
        with_options({"report", "--kind", "ir", calc, "--scale1", "0.96"}));
    std::vector<double> x, y;
    std::istringstream lines(made.out);
    for (std::string line; std::getline(lines, line) && line != "\r";) {
      double xv = 0, yv = 0, y2 = 0, y3 = 0;
      if (std::sscanf(line.c_str(), "%lf\t%lf\t%lf\t%lf", &xv, &yv, &y2, &y3) == 4) {
        x.push_back(xv);
        y.push_back(yv);
      }
    }
    measured = w.startup_dir.write("measured.jdx", vibspec::testing::jcamp_xypoints(x, y));
  }
  void showMeasured() {
    w.dialogs.open_answers.push_back(measured);
    w.form2->ShowMeasured1->trigger();
  }
  const vibspec::Workspace& ws() const { return w.form1.workspace(); }

  Windows w;
  std::string calc;
  std::string measured;
};

std::string exact(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

}  // namespace

void ExperimentTest::scoresAreCompareNumbersAndFollowTheView() {
  Formaldehyde t;
  QVERIFY(!t.w.form2->Scores1->isVisibleTo(t.w.form2.get()));
  QVERIFY(!t.w.form2->FitScales1->isEnabled());
  t.showMeasured();
  const vibspec::ShownScores shown =
      vibspec::shown_scores(t.ws().spectra, t.ws().nspec, &*t.ws().measured, t.ws().separator);
  QCOMPARE(t.w.form2->Scores1->text(), QString::fromStdString(shown.text));
  QVERIFY(t.w.form2->Scores1->isVisibleTo(t.w.form2.get()));
  QVERIFY2(shown.text.starts_with("S1: Pearson -0.0") &&
               shown.text.find(", cosine 0.0") != std::string::npos,
           shown.text.c_str());  // bands 4 % apart barely overlap
  QVERIFY(t.w.form2->FitScales1->isEnabled());

  // vibspec-cli compare over the same range scores the same samples with the same rule.
  const vibspec::WavenumberRange range = vibspec::shown_range(t.ws().spectra);
  const vibspec::testing::BatchRun compared = vibspec::testing::run_cli(
      with_options({"compare", "--kind", "ir", "--exp", t.measured, t.calc, "--range",
                    exact(range.lo) + ":" + exact(range.hi)}));
  QCOMPARE(compared.code, 0);
  const std::size_t row = compared.out.find('\n') + 1 + t.calc.size();
  double pearson = 0, cosine = 0;
  QCOMPARE(std::sscanf(compared.out.c_str() + row, "\t%lf\t%lf", &pearson, &cosine), 2);
  QVERIFY(shown.scores[0].has_value());
  QVERIFY(std::abs(shown.scores[0]->pearson - pearson) <= 1e-14);
  QVERIFY(std::abs(shown.scores[0]->cosine - cosine) <= 1e-14);

  // A zoom scores the new range; removing the measured spectrum takes the scores away.
  t.w.form1.Xmin->setText(QStringLiteral("1000"));
  t.w.form1.Xmax->setText(QStringLiteral("2000"));
  t.w.form1.Button1->click();
  const QString zoomed = t.w.form2->Scores1->toolTip();
  QVERIFY2(zoomed.contains(QStringLiteral(" to 2000 cm-1 (")), qPrintable(zoomed));
  QVERIFY(t.w.form2->Scores1->text() != QString::fromStdString(shown.text));
  t.w.form2->RemoveMeasured1->trigger();
  QVERIFY(!t.w.form2->Scores1->isVisibleTo(t.w.form2.get()));
  QVERIFY(!t.w.form2->FitScales1->isEnabled());
}

void ExperimentTest::fitFindsTheFactorAndUsesIt() {
  Formaldehyde t;
  t.showMeasured();
  QString result;
  QTimer::singleShot(0, t.w.form2.get(), [&] {
    auto* dialog = t.w.form2->findChild<vibspec::ui::FitDialog*>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->FitLow1->value(), 0.85);
    QCOMPARE(dialog->FitHigh1->value(), 1.1);
    QVERIFY(!dialog->UseFactors1->isEnabled());
    dialog->FitButton1->click();
    result = dialog->FitResult1->text();
    QVERIFY(dialog->UseFactors1->isDefault());
    dialog->UseFactors1->click();
  });
  t.w.form2->FitScales1->trigger();
  QVERIFY2(t.w.dialogs.messages.empty(), t.w.dialogs.messages.front().c_str());
  QVERIFY2(result.startsWith(QStringLiteral("Spectrum 1: factor 0.96")), qPrintable(result));
  const double fitted = t.w.form2->frequencyScales()[0];
  QVERIFY2(std::abs(fitted - 0.96) <= 2e-5, qPrintable(QString::number(fitted, 'g', 17)));
  QCOMPARE(t.w.form2->frequencyScales()[1], 1.0);
  // Taken as "Scale factors…" takes them: the spectra recomputed, the factor remembered.
  QCOMPARE(t.ws().frequency_scale[0], fitted);
  QCOMPARE(QSettings().value(QStringLiteral("spectrum/scale1")).toDouble(), fitted);
  QVERIFY2(t.w.form2->Scores1->text().startsWith(QStringLiteral("S1: Pearson 1.000")),
           qPrintable(t.w.form2->Scores1->text()));

  // A factor at a bound of its range is cautioned: still on offer, but Close is the default;
  // the dialog grows to show every line.
  QTimer::singleShot(0, t.w.form2.get(), [&] {
    auto* dialog = t.w.form2->findChild<vibspec::ui::FitDialog*>();
    dialog->FitLow1->setValue(0.965);
    dialog->FitHigh1->setValue(1.05);
    dialog->FitButton1->click();
    const QString text = dialog->FitResult1->text();
    QVERIFY2(text.contains(QStringLiteral("Caution: the factor 0.965 lies within 1 % of the lower "
                                          "bound of the factor range 0.965 to 1.05")),
             qPrintable(text));
    QVERIFY(dialog->UseFactors1->isEnabled());
    QVERIFY(!dialog->UseFactors1->isDefault());
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons->button(QDialogButtonBox::Close)->isDefault());
    QVERIFY(dialog->FitResult1->height() >=
            dialog->FitResult1->heightForWidth(dialog->FitResult1->width()));
    dialog->reject();
  });
  t.w.form2->FitScales1->trigger();
  QCOMPARE(t.w.form2->frequencyScales()[0], fitted);

  // A factor range that holds no factor is refused with a message, and nothing is taken.
  t.w.dialogs.messages.clear();
  QTimer::singleShot(0, t.w.form2.get(), [&] {
    auto* dialog = t.w.form2->findChild<vibspec::ui::FitDialog*>();
    dialog->FitLow1->setValue(1.0);
    dialog->FitHigh1->setValue(0.9);
    dialog->FitButton1->click();
    QVERIFY(!dialog->UseFactors1->isEnabled());
    dialog->reject();
  });
  t.w.form2->FitScales1->trigger();
  QCOMPARE(t.w.dialogs.messages.size(), std::size_t{1});
  QVERIFY2(t.w.dialogs.messages[0].find("factor range") != std::string::npos,
           t.w.dialogs.messages[0].c_str());
  QCOMPARE(t.w.form2->frequencyScales()[0], fitted);
}

void ExperimentTest::exportIsTheBatchCommandsAndRefusesTheInputs() {
  Formaldehyde t;
  t.showMeasured();
  QVERIFY(!t.w.form2->ExportJcamp2->isEnabled());
  QVERIFY(!t.w.form2->ShowDifference1->isEnabled());  // one spectrum: no difference
  const std::string view_csv = t.w.startup_dir.file("view.csv");
  t.w.dialogs.save_answers.push_back(view_csv);
  t.w.form2->ExportCsv1->trigger();
  const std::string view_jdx = t.w.startup_dir.file("view.jdx");
  t.w.dialogs.save_answers.push_back(view_jdx);
  t.w.form2->ExportJcamp1->trigger();
  QVERIFY2(t.w.dialogs.messages.empty(), t.w.dialogs.messages.front().c_str());

  const std::string cli_csv = t.w.startup_dir.file("cli.csv");
  const std::string cli_jdx = t.w.startup_dir.file("cli.jdx");
  const vibspec::testing::BatchRun exported =
      vibspec::testing::run_cli(with_options({"export", "--kind", "ir", t.calc, "--exp", t.measured,
                                              "--csv", cli_csv, "--jcamp", cli_jdx}));
  QCOMPARE(exported.code, 0);
  const std::string csv = vibspec::testing::read_file(view_csv);
  QVERIFY(csv == vibspec::testing::read_file(cli_csv));
  QVERIFY(vibspec::testing::read_file(view_jdx) == vibspec::testing::read_file(cli_jdx));
  QVERIFY2(csv.starts_with("wavenumber_cm-1,S1,measured\r\n"), csv.substr(0, 60).c_str());

  // Read back: every sample of the shown range, the measured column where the trace covers it.
  const vibspec::Spectra& s = t.ws().spectra;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  std::size_t rows = 0, measured_values = 0;
  while (std::getline(lines, line)) {
    double x = 0, y = 0, m = 0;
    const int read = std::sscanf(line.c_str(), "%lf,%lf,%lf", &x, &y, &m);
    QVERIFY(read >= 2);
    QCOMPARE(x, s.x_calc[rows]);
    QCOMPARE(y, s.y_calc[rows]);
    if (read == 3) ++measured_values;
    ++rows;
  }
  QCOMPARE(rows, s.x_calc.size());
  QVERIFY(measured_values > rows / 2);
  const vibspec::MeasuredSpectrum back = vibspec::read_jcamp(view_jdx);
  QCOMPARE(back.y, s.y_calc);

  // The imported output and the measured file are refused by name, and left as they were.
  for (const std::string& target : {t.calc, t.measured}) {
    const std::string before = vibspec::testing::read_file(target);
    t.w.dialogs.messages.clear();
    t.w.dialogs.save_answers.push_back(target);
    t.w.form2->ExportCsv1->trigger();
    QCOMPARE(t.w.dialogs.messages.size(), std::size_t{1});
    QVERIFY2(t.w.dialogs.messages[0].find("cannot write " + target) != std::string::npos,
             t.w.dialogs.messages[0].c_str());
    QVERIFY(vibspec::testing::read_file(target) == before);
  }
}

QTEST_MAIN(ExperimentTest)
#include "experiment_test.moc"
