// The spin control's contract: value from text, stepping with clamping, clamping only when the
// focus leaves, a change signal for every change of the text and for nothing else.

#include <QtGui/QFocusEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "ui/spin_edit.h"

using vibspec::ui::SpinEdit;

class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  void contract_data();
  void contract();
  void startValueOutsideRangeIsClamped();
};

namespace {

void sendFocusOut(QWidget* editor, Qt::FocusReason reason) {
  QFocusEvent event(QEvent::FocusOut, reason);
  QCoreApplication::sendEvent(editor, &event);
}

// Steps: "select" (select all), "type:TEXT" (one key press per character), "backspace", "up",
// "down" (keys), "arrowup", "arrowdown" (clicks on the arrow buttons), "set:N" (setValue),
// "focusout" (Tab to another control), "focusout:window" (a message box takes the keyboard).
void run(SpinEdit& spin, const QStringList& steps) {
  for (const QString& step : steps) {
    if (step == QLatin1String("select")) {
      spin.editor()->selectAll();
    } else if (step.startsWith(QLatin1String("type:"))) {
      QTest::keyClicks(spin.editor(), step.mid(5));
    } else if (step == QLatin1String("backspace")) {
      QTest::keyClick(spin.editor(), Qt::Key_Backspace);
    } else if (step == QLatin1String("up")) {
      QTest::keyClick(spin.editor(), Qt::Key_Up);
    } else if (step == QLatin1String("down")) {
      QTest::keyClick(spin.editor(), Qt::Key_Down);
    } else if (step == QLatin1String("arrowup")) {
      QTest::mouseClick(spin.upButton(), Qt::LeftButton);
    } else if (step == QLatin1String("arrowdown")) {
      QTest::mouseClick(spin.downButton(), Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("set:"))) {
      spin.setValue(step.mid(4).toInt());
    } else if (step == QLatin1String("focusout")) {
      sendFocusOut(spin.editor(), Qt::TabFocusReason);
    } else if (step == QLatin1String("focusout:window")) {
      sendFocusOut(spin.editor(), Qt::ActiveWindowFocusReason);
    } else {
      QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
  }
}

}  // namespace

void SpinEditTest::contract_data() {
  QTest::addColumn<int>("min");
  QTest::addColumn<int>("max");
  QTest::addColumn<int>("start");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("changes");

  // Typing: every keystroke is a change, nothing is clamped while typing.
  QTest::newRow("typed text above max kept while typing")
      << 0 << 100 << 50 << QStringList{"select", "type:150"} << "150" << 150 << 3;
  QTest::newRow("typed text below min kept while typing")
      << 1 << 1000000 << 200 << QStringList{"select", "type:-5"} << "-5" << -5 << 2;
  QTest::newRow("empty text reads min")
      << 1 << 1000000 << 200 << QStringList{"select", "backspace"} << "" << 1 << 1;
  QTest::newRow("lone sign reads min")
      << 1000 << 10000000 << 20000 << QStringList{"select", "type:-"} << "-" << 1000 << 1;
  QTest::newRow("beyond 32 bits reads min")
      << 1 << 100000 << 80 << QStringList{"select", "type:99999999999"} << "99999999999" << 1 << 11;
  QTest::newRow("letters read min")
      << 0 << 2 << 1 << QStringList{"select", "type:x"} << "x" << 0 << 1;

  // Leaving the control brings a value outside the range to the nearer bound.
  QTest::newRow("focus loss clamps to max")
      << 0 << 100 << 50 << QStringList{"select", "type:150", "focusout"} << "100" << 100 << 4;
  QTest::newRow("focus loss clamps to min")
      << 1 << 1000000 << 200 << QStringList{"select", "type:-5", "focusout"} << "1" << 1 << 3;
  QTest::newRow("focus loss keeps an in-range value")
      << 0 << 100 << 50 << QStringList{"select", "type:42", "focusout"} << "42" << 42 << 2;
  QTest::newRow("focus loss keeps an empty text")
      << 1 << 1000000 << 200 << QStringList{"select", "backspace", "focusout"} << "" << 1 << 1;
  QTest::newRow("message box taking the keyboard clamps nothing")
      << 1 << 1000000 << 200 << QStringList{"select", "type:2000000", "focusout:window"}
      << "2000000" << 2000000 << 7;

  // Keys and arrows step by one within the range; a step that changes nothing is silent.
  QTest::newRow("up key") << 0 << 100 << 50 << QStringList{"up"} << "51" << 51 << 1;
  QTest::newRow("down key") << 0 << 100 << 50 << QStringList{"down", "down"} << "48" << 48 << 2;
  QTest::newRow("up key at max") << 0 << 100 << 100 << QStringList{"up"} << "100" << 100 << 0;
  QTest::newRow("down key at min") << 0 << 2 << 0 << QStringList{"down"} << "0" << 0 << 0;
  QTest::newRow("up arrow button") << 0 << 2 << 1 << QStringList{"arrowup"} << "2" << 2 << 1;
  QTest::newRow("down arrow button") << 0 << 2 << 1 << QStringList{"arrowdown"} << "0" << 0 << 1;
  QTest::newRow("step from a typed value above max")
      << 0 << 100 << 50 << QStringList{"select", "type:150", "up"} << "100" << 100 << 4;
  QTest::newRow("step from an empty text starts at min")
      << 1 << 1000000 << 200 << QStringList{"select", "backspace", "up"} << "2" << 2 << 2;
  QTest::newRow("step from the top of int")
      << 1 << 1000000 << 200 << QStringList{"select", "type:2147483647", "up"} << "1000000"
      << 1000000 << 11;

  // Sets from code are clamped and fire only when the text changes.
  QTest::newRow("set clamps below") << 0 << 100 << 50 << QStringList{"set:-50"} << "0" << 0 << 1;
  QTest::newRow("set clamps above")
      << 1 << 1000000 << 200 << QStringList{"set:2000000"} << "1000000" << 1000000 << 1;
  QTest::newRow("set to the same text is silent")
      << 0 << 100 << 50 << QStringList{"set:50"} << "50" << 50 << 0;
  QTest::newRow("set replaces a typed text of the same value")
      << 0 << 100 << 50 << QStringList{"select", "type:+7", "set:7"} << "7" << 7 << 3;
}

void SpinEditTest::contract() {
  QFETCH(int, min);
  QFETCH(int, max);
  QFETCH(int, start);
  QFETCH(QStringList, steps);
  QFETCH(QString, text);
  QFETCH(int, value);
  QFETCH(int, changes);

  SpinEdit spin(min, max, start);
  spin.resize(60, 22);
  spin.show();
  QVERIFY(QTest::qWaitForWindowExposed(&spin));
  QSignalSpy spy(&spin, &SpinEdit::changed);

  run(spin, steps);

  QCOMPARE(spin.text(), text);
  QCOMPARE(spin.value(), value);
  QCOMPARE(spy.count(), changes);
}

void SpinEditTest::startValueOutsideRangeIsClamped() {
  SpinEdit spin(0, 2, 7);
  QCOMPARE(spin.text(), QStringLiteral("2"));
  QCOMPARE(spin.minValue(), 0);
  QCOMPARE(spin.maxValue(), 2);
}

QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
