#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "ui/notes_window.h"

class QFileDialog;
class QWidget;

namespace vibspec::ui {

// Paths travel through the core as the bytes the file system uses.
std::string toLocalPath(const QString& path);
QString fromLocalPath(const std::string& path);

// The open (save == false) or save dialog as the commands use it: the platform's dialog, no
// title of its own, no filter, no default extension, starting in initial_dir. The report's save
// dialog asks nothing before an existing file is replaced; ask_before_replacing makes the
// dialog ask, as Qt's dialogs do by default (the view's pictures).
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, bool save,
                                            const std::string& initial_dir,
                                            bool ask_before_replacing = false);

// Modal message boxes with one OK button, the file dialogs above, and notes in a window of their
// own that shows itself without taking the focus.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}
  void show_message(const std::string& text) override;
  std::optional<std::string> open_file(const std::string& initial_dir) override;
  std::optional<std::string> save_file(const std::string& initial_dir) override;
  void show_note(const std::string& text) override;
  // The notes window, once a note has made it.
  NotesWindow* notesWindow() const { return notes_; }
  std::optional<std::string> save_file_asking(const std::string& initial_dir) override;
  // A list dialog (QInputDialog) of the items, the question above it.
  std::optional<std::size_t> choose_item(const std::string& question,
                                         const std::vector<std::string>& items,
                                         std::size_t preselected) override;

 private:
  std::optional<std::string> runFileDialog(bool save, const std::string& initial_dir,
                                           bool ask_before_replacing = false);

  QWidget* parent_;
  QPointer<NotesWindow> notes_;
};

}  // namespace vibspec::ui
