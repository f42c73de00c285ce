#include "cli/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/options.h"
#include "cli/terminal_progress.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/picture/axes.h"
#include "core/picture/plot.h"
#include "core/ports.h"
#include "core/read/freq_reader.h"
#include "core/read/program_reader.h"
#include "core/save/atomic_file.h"
#include "core/save/report.h"

namespace vibspec {
namespace {

// Answers the dialogs from the command line and prints messages to standard error.
class BatchDialogs : public Dialogs {
 public:
  explicit BatchDialogs(std::ostream& err) : err_(err) {}
  void show_message(const std::string& text) override {
    if (progress != nullptr) progress->clear();
    err_ << text << '\n';
  }
  std::optional<std::string> open_file(const std::string&) override {
    if (files.empty()) return std::nullopt;
    std::string next = files.front();
    files.pop_front();
    return next;
  }
  std::optional<std::string> save_file(const std::string&) override { return save_path; }

  std::deque<std::string> files;
  std::optional<std::string> save_path;
  TerminalProgress* progress = nullptr;

 private:
  std::ostream& err_;
};

int run_table(const Options& o, std::ostream& out, std::ostream& err, TerminalProgress* progress) {
  const FrequencyTable table =
      read_program_output(o.files[0], *o.kind, o.program, 1 << 20, progress);
  if (o.info) {
    if (progress != nullptr) progress->clear();
    for (const std::string& line : info_lines(table.origin.info)) err << line << '\n';
  }
  std::string text;
  write_tsv(table.grid, "\n", [&text](std::string_view bytes) { text += bytes; });
  out << text;
  return 0;
}

// The folder for temporary files (TMPDIR or /tmp); a TMPDIR that names no folder is an error
// that says so instead of a thrown filesystem_error.
std::filesystem::path temporary_folder() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) {
    const char* tmpdir = std::getenv("TMPDIR");
    throw IoError("no folder for temporary files (" +
                  (tmpdir ? "TMPDIR='" + std::string(tmpdir) + "'" : std::string("/tmp")) + ": " +
                  ec.message() + "); -o OUT writes the report to a file");
  }
  return folder;
}

// A file without a name in the temporary directory: the report for standard output is written
// there first, so that a failure prints no partial report and an interruption leaves nothing.
int anonymous_temporary() {
  const std::string directory = temporary_folder().string();
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = directory + "/vibspec-report-XXXXXX";
  const int named = ::mkstemp(name.data());
  if (named < 0) {
    throw IoError("cannot create a temporary file for the report in " + directory + ": " +
                  std::strerror(errno) + "; -o OUT writes the report to a file");
  }
  ::unlink(name.c_str());
  return named;
}

void copy_to(int fd, std::ostream& out) {
  std::vector<char> buffer(1 << 20);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError(std::string("cannot read the report back: ") + std::strerror(errno));
    if (n == 0) break;
    out.write(buffer.data(), n);
    offset += n;
  }
  out.flush();
  if (!out) throw IoError("cannot write the report to standard output");
}

int run_synthesis(Options& o, std::ostream& out, std::ostream& err, TerminalProgress* progress,
                  const PictureMaker& make_picture, ImportSynthesis synthesis) {
  Workspace ws;
  BatchDialogs dialogs(err);
  dialogs.progress = progress;
  CommandContext ctx{ws, o.controls, dialogs};
  ctx.progress = progress;
  ctx.remember_directories = false;
  ctx.program = o.program;
  std::unique_ptr<PictureFile> view;
  if (o.png || o.svg) {
    view = make_picture(o.png_width, o.png_height);
    if (o.axes || o.svg) view->use_text();
    ctx.view_surface = &view->surface();
  }
  ctx.view_style = PlotStyle{o.axes, false};
  for (std::size_t k = 0; k < o.files.size(); ++k) {
    // Each import still reads its file, checks its synthesis and says its messages in turn (a bad
    // cell of file 1 is reported before file 2 is opened); only the last command computes the
    // samples that are kept.
    const bool last = k + 1 == o.files.size() && !o.xmin;
    ctx.samples_replaced_later = synthesis == ImportSynthesis::kOnce && !last;
    dialogs.files.push_back(o.files[k]);
    import_command(ctx, *o.kind);
  }
  ctx.samples_replaced_later = false;
  if (o.xmin) {
    o.controls.Xmin = *o.xmin;
    o.controls.Xmax = *o.xmax;
    redraw_command(ctx);
  }
  // What the view's Redraw shows after these commands.
  auto draw_view = [&](PlotSurface& surface) {
    draw_picture(surface, ws.spectra, ws.nspec, true, ctx.view_style,
                 plot_labels(ws.FileDum[1], ws.FileDum[2], ws.vib_type, o.controls, ws.separator));
  };
  if (o.png) draw_view(*ctx.view_surface);
  // Every target is checked and written before any of them is put in place, so a command that
  // fails changes no file.
  const std::vector<std::string> inputs = imported_files(ws);
  std::optional<AtomicFile> report;
  std::optional<AtomicFile> picture;
  std::optional<AtomicFile> vector_picture;
  int stdout_copy = -1;
  struct Close {
    int& fd;
    ~Close() {
      if (fd >= 0) ::close(fd);
    }
  } close_copy{stdout_copy};
  if (o.command == "report") {
    check_report(ws, o.controls);
    if (!o.out || *o.out == "-") {
      stdout_copy = anonymous_temporary();
      report.emplace(::dup(stdout_copy), "standard output");
    } else {
      refuse_imported_target(*o.out, inputs);
      report.emplace(*o.out);
    }
  }
  if (o.png) {
    refuse_imported_target(*o.png, inputs);
    picture.emplace(*o.png);
  }
  if (o.svg) {
    refuse_imported_target(*o.svg, inputs);
    vector_picture.emplace(*o.svg);
  }
  if (report) write_report_to(*report, ws, o.controls, progress);
  if (picture) view->write(*picture);
  if (vector_picture) view->write_svg(*vector_picture, draw_view);
  for (auto* file : {&report, &picture, &vector_picture}) {
    if (*file) (*file)->finish();
  }
  for (auto* file : {&report, &picture, &vector_picture}) {
    if (*file) (*file)->publish();
  }
  if (stdout_copy >= 0) copy_to(stdout_copy, out);
  return 0;
}

}  // namespace

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const PictureMaker& make_picture, ImportSynthesis synthesis) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    out << kUsage;
    return 0;
  }
  Options o;
  try {
    o = parse_options(args);
  } catch (const Usage& usage) {
    err << "vibspec-cli: " << usage.what() << "\n\n" << kUsage;
    return 2;
  }
  // Only where a person watches: standard error is the terminal's and not asked to be quiet.
  std::optional<TerminalProgress> progress;
  if (!o.quiet && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1) progress.emplace();
  TerminalProgress* shown = progress ? &*progress : nullptr;
  try {
    return o.command == "table" ? run_table(o, out, err, shown)
                                : run_synthesis(o, out, err, shown, make_picture, synthesis);
  } catch (const AppError& error) {
    if (shown != nullptr) shown->clear();
    err << "vibspec-cli: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace vibspec
