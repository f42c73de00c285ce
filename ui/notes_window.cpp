/*
 * A top-level window around one read-only text area; addNote appends each note below the earlier
 * ones and shows the window when it is hidden.
 */
#include "ui/notes_window.h"

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "ui/fonts.h"

namespace vibspec::ui {

NotesWindow::NotesWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("NotesWindow"));
  setWindowTitle(QStringLiteral("Notes"));
  setFont(windowFont());
  // Showing on a new note must not pull the focus away from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  Notes1 = new QPlainTextEdit(this);
  Notes1->setObjectName(QStringLiteral("Notes1"));
  Notes1->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Notes1);
  resize(560, 180);
}

void NotesWindow::addNote(const QString& text) {
  Notes1->appendPlainText(text);
  if (!isVisible()) show();
}

}  // namespace vibspec::ui
