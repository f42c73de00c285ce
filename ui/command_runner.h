#pragma once

#include <QtCore/QObject>

#include <functional>
#include <string>

#include "core/commands.h"

class QWidget;

namespace vibspec::ui {

// What the runner asks of the windows around a command.
struct CommandHooks {
  // The controls as they stand, copied into the command at its start.
  std::function<Controls()> controls;
  // The texts the command wrote, the tables and the plots shown anew.
  std::function<void(const Controls&)> show_results;
  // The plot surfaces and the view's choices put into the command's context.
  std::function<void(CommandContext&)> prepare;
  // Where a note shows besides the dialogs' own place for notes (the view's status bar).
  std::function<void(const std::string&)> note;
};

// The one way a window runs a command, shared by the main window and the resizable view: the
// controls copied in, a progress dialog with Cancel for long work, every failure shown in one
// message box, the written texts copied back and the tables and plots shown anew. A command
// started while another runs (from a progress dialog's event processing) is ignored.
class CommandRunner {
 public:
  CommandRunner(Workspace& ws, Dialogs& dialogs, QWidget* parent, CommandHooks hooks);

  void run(const std::function<void(CommandContext&)>& body);

  const Workspace& workspace() const { return ws_; }
  Controls controls() const { return hooks_.controls(); }
  Dialogs& dialogs() { return dialogs_; }
  bool running() const { return running_; }

  // nullptr: a progress dialog that appears when a command runs longer than show_after_ms.
  void setProgress(Progress* progress) { progress_ = progress; }
  void setProgressShowAfter(int ms) { show_after_ms_ = ms; }

 private:
  class CommandDialogs;

  Workspace& ws_;
  Dialogs& dialogs_;
  QWidget* parent_;
  CommandHooks hooks_;
  Progress* progress_ = nullptr;
  int show_after_ms_ = 500;
  bool running_ = false;
};

}  // namespace vibspec::ui
