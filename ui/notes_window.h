#pragma once

#include <QtWidgets/QWidget>

class QPlainTextEdit;

namespace vibspec::ui {

// The notes of the commands: what the user should know about an import or a spectrum that does
// not stop the command (imaginary modes, bands narrower than the samples). It shows itself,
// without taking the focus, when a note arrives, and keeps the notes of the session.
class NotesWindow : public QWidget {
  Q_OBJECT

 public:
  explicit NotesWindow(QWidget* parent = nullptr);

  void addNote(const QString& text);

  QPlainTextEdit* Notes1;
};

}  // namespace vibspec::ui
