#include "ui/command_runner.h"

#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "core/errors.h"
#include "ui/qt_progress.h"

namespace vibspec::ui {
namespace {

// Sets a flag for the life of a scope and clears it on every way out.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The dialogs a command sees. Before anything modal opens, the windows show the command's
// results so far ("Task Completed!" appears over the finished plot and tables), and a progress
// dialog steps aside.
class CommandRunner::CommandDialogs : public Dialogs {
 public:
  CommandDialogs(Dialogs& dialogs, const CommandHooks& hooks, const Controls& controls,
                 QtProgress& progress)
      : dialogs_(dialogs), hooks_(hooks), controls_(controls), progress_(progress) {}

  // Shows the results so far and pauses the progress dialog while ask runs.
  template <class Ask>
  auto modal(Ask ask) {
    progress_.pause();
    hooks_.show_results(controls_);
    struct Resume {
      QtProgress& progress;
      ~Resume() { progress.resume(); }
    } resume{progress_};
    return ask();
  }

  void show_message(const std::string& text) override {
    modal([&] { dialogs_.show_message(text); });
  }
  std::optional<std::string> open_file(const std::string& initial_dir) override {
    return modal([&] { return dialogs_.open_file(initial_dir); });
  }
  std::optional<std::string> save_file(const std::string& initial_dir) override {
    return modal([&] { return dialogs_.save_file(initial_dir); });
  }
  std::optional<std::string> save_file_asking(const std::string& initial_dir) override {
    return modal([&] { return dialogs_.save_file_asking(initial_dir); });
  }
  std::optional<std::size_t> choose_item(const std::string& question,
                                         const std::vector<std::string>& items,
                                         std::size_t preselected) override {
    return modal([&] { return dialogs_.choose_item(question, items, preselected); });
  }
  // A note waits for nothing.
  void show_note(const std::string& text) override {
    dialogs_.show_note(text);
    if (hooks_.note) hooks_.note(text);
  }

 private:
  Dialogs& dialogs_;
  const CommandHooks& hooks_;
  const Controls& controls_;
  QtProgress& progress_;
};

CommandRunner::CommandRunner(Workspace& ws, Dialogs& dialogs, QWidget* parent, CommandHooks hooks)
    : ws_(ws), dialogs_(dialogs), parent_(parent), hooks_(std::move(hooks)) {}

void CommandRunner::run(const std::function<void(CommandContext&)>& body) {
  if (running_) return;
  // Cleared however the command ends, so that a failure in what follows never locks a window.
  const FlagScope running(running_);

  Controls controls = hooks_.controls();
  QtProgress qt_progress(parent_, show_after_ms_);
  CommandDialogs dialogs(dialogs_, hooks_, controls, qt_progress);
  CommandContext ctx{ws_, controls, dialogs};
  ctx.progress = progress_ ? progress_ : &qt_progress;
  if (hooks_.prepare) hooks_.prepare(ctx);

  std::optional<std::string> failure;
  try {
    body(ctx);
  } catch (const CancelledError&) {
    // The user asked for it; the workspace is as it was before the command.
  } catch (const AppError& e) {
    failure = e.what();
  } catch (const std::bad_alloc&) {
    failure = "Not enough memory for this command; try fewer data points.";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  qt_progress.pause();
  hooks_.show_results(controls);
  if (failure) dialogs_.show_message(*failure);
}

}  // namespace vibspec::ui
