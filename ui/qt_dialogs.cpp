/*
 * Serves the core's Dialogs port with Qt: messages in a modal box, file questions through one
 * shared dialog builder, and notes in a window made when the first note arrives. Paths cross
 * between Qt and the core through QFile's encodeName and decodeName, so the core works with the
 * file system's bytes.
 */
#include "ui/qt_dialogs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <cmath>

#include "ui/notes_window.h"

namespace vibspec::ui {
namespace {

// When no application name is set, the message title is vibspec.
QString messageTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("vibspec") : name;
}

}  // namespace

std::string toLocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString fromLocalPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

void QtDialogs::show_message(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, messageTitle(), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, bool save,
                                            const std::string& initial_dir,
                                            bool ask_before_replacing) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), fromLocalPath(initial_dir));
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The option is the negation: with ask_before_replacing false, a save dialog returns an existing
  // file without asking.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, !ask_before_replacing);
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog;
}

std::optional<std::string> QtDialogs::runFileDialog(bool save, const std::string& initial_dir,
                                                    bool ask_before_replacing) {
  const std::unique_ptr<QFileDialog> dialog =
      makeFileDialog(parent_, save, initial_dir, ask_before_replacing);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  // An accepted dialog with no selection, or with an empty one, counts as cancelled.
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return toLocalPath(chosen.front());
}

std::optional<std::string> QtDialogs::open_file(const std::string& initial_dir) {
  return runFileDialog(false, initial_dir);
}

std::optional<std::string> QtDialogs::save_file(const std::string& initial_dir) {
  return runFileDialog(true, initial_dir);
}

void QtDialogs::show_note(const std::string& text) {
  // notes_ is a QPointer, so it becomes null if the window is destroyed, and the next note then
  // builds a fresh window, a child of parent_.
  if (notes_ == nullptr) notes_ = new NotesWindow(parent_);
  notes_->addNote(QString::fromStdString(text));
}

std::optional<std::string> QtDialogs::save_file_asking(const std::string& initial_dir) {
  return runFileDialog(true, initial_dir, true);
}

std::optional<std::size_t> QtDialogs::choose_item(const std::string& question,
                                                  const std::vector<std::string>& items,
                                                  std::size_t preselected) {
  QStringList list;
  for (const std::string& item : items) list << QString::fromStdString(item);
  bool ok = false;
  // The preselected index is clamped to the last item, so 5 with three items selects index 2; with
  // no items it is 0.
  const QString chosen = QInputDialog::getItem(
      parent_, QCoreApplication::applicationName(), QString::fromStdString(question), list,
      static_cast<int>(std::min(preselected, items.empty() ? 0 : items.size() - 1)), false, &ok);
  if (!ok) return std::nullopt;
  // The chosen text is mapped back by its first match, so with duplicate item texts the first of
  // them is returned.
  const auto at = list.indexOf(chosen);
  if (at < 0) return std::nullopt;
  return static_cast<std::size_t>(at);
}

}  // namespace vibspec::ui
