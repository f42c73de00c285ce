// The Qt side of the core's ports: message boxes and file dialogs, the progress dialog, and the
// table model over a frequency table.

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

#include "core/text_grid.h"
#include "tests/fakes/temp_dir.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_progress.h"
#include "ui/text_grid_model.h"

using vibspec::ui::QtDialogs;
using vibspec::ui::QtProgress;
using vibspec::ui::TextGridModel;

class QtAdaptersTest : public QObject {
  Q_OBJECT

 private slots:
  void messageIsModalWithOneOkButton();
  void fileDialogs_data();
  void fileDialogs();
  void cancelledDialogGivesNothing();
  void progressStaysHiddenForShortWork();
  void progressDialogCancels();
  void tableModelShowsTheGrid();
};

namespace {

// Runs answer once on the next modal window that opens, as long as the returned timer lives.
std::unique_ptr<QTimer> whenModalOpens(const std::function<void(QWidget*)>& answer) {
  auto timer = std::make_unique<QTimer>();
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, t, [t, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      t->stop();
      answer(modal);
    }
  });
  t->start(20);
  return timer;
}

}  // namespace

void QtAdaptersTest::messageIsModalWithOneOkButton() {
  QWidget parent;
  parent.show();
  QtDialogs dialogs(&parent);
  QString text;
  int buttons = -1;
  bool modal = false;
  auto answering = whenModalOpens([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    QVERIFY(box);
    text = box->text();
    buttons = static_cast<int>(box->buttons().size());
    modal = box->isModal();
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.show_message("Task Completed!");
  QCOMPARE(text, QStringLiteral("Task Completed!"));
  QCOMPARE(buttons, 1);
  QVERIFY(modal);
}

void QtAdaptersTest::fileDialogs_data() {
  QTest::addColumn<bool>("save");
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("asks");
  QTest::newRow("open") << false << int(QFileDialog::ExistingFile) << false;
  QTest::newRow("save") << true << int(QFileDialog::AnyFile) << false;
  QTest::newRow("save asking before replacing") << true << int(QFileDialog::AnyFile) << true;
}

void QtAdaptersTest::fileDialogs() {
  QFETCH(bool, save);
  QFETCH(int, mode);
  QFETCH(bool, asks);
  vibspec::testing::TempDir dir;
  const auto dialog = vibspec::ui::makeFileDialog(nullptr, save, dir.path(), asks);
  QCOMPARE(dialog->directory().absolutePath(), QString::fromStdString(dir.path()));
  QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  QCOMPARE(int(dialog->fileMode()), mode);
  QCOMPARE(dialog->testOption(QFileDialog::DontConfirmOverwrite), !asks);
  QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
  QVERIFY(dialog->defaultSuffix().isEmpty());
  QVERIFY(dialog->nameFilters().size() <= 1);  // at most Qt's own "All Files (*)"
}

void QtAdaptersTest::cancelledDialogGivesNothing() {
  vibspec::testing::TempDir dir;
  QtDialogs dialogs(nullptr);
  auto answering = whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  QVERIFY(!dialogs.open_file(dir.path()).has_value());
}

void QtAdaptersTest::progressStaysHiddenForShortWork() {
  QWidget parent;
  QtProgress progress(&parent, 60 * 1000);
  for (int i = 0; i <= 100; ++i) QVERIFY(progress.advance(i / 100.0));
  QVERIFY(progress.dialog() == nullptr);
}

void QtAdaptersTest::progressDialogCancels() {
  QWidget parent;
  parent.show();
  QtProgress progress(&parent, 0);
  QVERIFY(progress.advance(0.25));
  QVERIFY(progress.dialog());
  QVERIFY(progress.dialog()->isVisible());
  QCOMPARE(progress.dialog()->windowModality(), Qt::ApplicationModal);
  // A message box steps in: the dialog goes and comes back with the next report.
  progress.pause();
  QVERIFY(!progress.dialog()->isVisible());
  progress.resume();
  QVERIFY(progress.advance(0.5));
  QVERIFY(progress.dialog()->isVisible());
  // Cancel pressed just before a message box: the command still learns of it.
  progress.dialog()->cancel();
  progress.pause();
  progress.resume();
  QVERIFY(!progress.advance(0.75));
  QVERIFY(!progress.advance(1.0));  // the command ends; every later report says so again
}

void QtAdaptersTest::tableModelShowsTheGrid() {
  vibspec::TextGrid grid(3);
  grid.set_cell(0, 0, "No.");
  grid.set_cell(1, 0, "Freq.");
  grid.set_cell(1, 1, "3205.9");
  grid.set_cell(2, 2, "\xe9t\xe9");  // Latin-1 bytes from an 8-bit code page
  grid.set_cell(3, 2,
                "\xe3\x80\x80"
                "A");  // UTF-8: an ideographic space, then A
  TextGridModel model(grid);
  QCOMPARE(model.rowCount(), 2);
  QCOMPARE(model.columnCount(), 8);
  QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("No."));
  QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Freq."));
  QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("3205.9"));
  QCOMPARE(model.index(1, 2).data().toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
  QCOMPARE(model.index(1, 3).data().toString(), QString(QChar(0x3000)) + QLatin1Char('A'));
  QVERIFY(!(model.index(0, 0).flags() & Qt::ItemIsEditable));

  // The table shrinks inside a command: until refresh() the old rows read as empty, never past
  // the end.
  grid.set_row_count(1);
  QCOMPARE(model.rowCount(), 2);
  QCOMPARE(model.index(1, 2).data(), QVariant());
  model.refresh();
  QCOMPARE(model.rowCount(), 0);
  grid.set_row_count(55);
  model.refresh();
  QCOMPARE(model.rowCount(), 54);
}

QTEST_MAIN(QtAdaptersTest)
#include "qt_adapters_test.moc"
