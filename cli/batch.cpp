#include "cli/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>

#include "core/commands.h"
#include "core/errors.h"
#include "core/picture/axes.h"
#include "core/picture/plot.h"
#include "core/ports.h"
#include "core/read/freq_reader.h"
#include "core/save/atomic_file.h"
#include "core/save/report.h"

namespace vibspec {
namespace {

const char* const kUsage =
    "Usage:\n"
    "  vibspec-cli table --kind ir|raman FILE\n"
    "      Reads FILE as the import command would and prints its frequency table: row 0 (the\n"
    "      header) to the last row, the 8 cells joined by TAB.\n"
    "  vibspec-cli report --kind ir|raman FILE1 [FILE2] [-o OUT] [options] [--png PNG] [--svg "
    "SVG]\n"
    "                    [--size WxH] [--axes]\n"
    "      Imports FILE1 (and FILE2) as the menu commands would, runs Update when --xmin/--xmax\n"
    "      are given, and saves the report to OUT (standard output when absent or '-'). With\n"
    "      --png it also writes the picture that the resizable view's Redraw would show (default\n"
    "      1047x585). All files are put in place together, only when all of them succeeded.\n"
    "  vibspec-cli plot --kind ir|raman FILE1 [FILE2] [options] --png PNG|--svg SVG [--size WxH]\n"
    "                  [--axes]\n"
    "      The same without the report: only the picture. --svg writes it as a vector picture,\n"
    "      --axes frames it with wavenumber and intensity axes and a legend, as the view's\n"
    "      \"Axes\" item does.\n"
    "  vibspec-cli --help\n"
    "\n"
    "Options (the main window's controls; defaults are their start-up values):\n"
    "  --shape gauss|lorentz|mixed   line shape (default lorentz)\n"
    "  --gauss-sigma TEXT            Gaussian width sigma in cm-1 (default 1)\n"
    "  --lorentz-fwhm TEXT           Lorentzian full width at half maximum in cm-1 (default 1)\n"
    "  --gauss-percent P             Gaussian share of the mixed shape, 0..100 (default 50)\n"
    "  --points N                    sample intervals, 1000..10000000 (default 20000)\n"
    "  --scaling P                   scaling percentage of the difference, 1..100000 (default 80)\n"
    "  --factor1 TEXT, --factor2 TEXT  factors of spectrum 1 and 2 (default 1.0000, -1.0000)\n"
    "  --xmin TEXT --xmax TEXT       plot range typed before Update\n"
    "  --quiet, -q                   no progress line (shown on standard error at a terminal\n"
    "                                while long work runs)\n"
    "Messages that the windows show in message boxes go to standard error.\n"
    "Exit status: 0 done, 1 error, 2 bad usage.\n";

// A progress line on standard error while long work runs at a terminal: it appears after a
// second, changes a few times a second and is wiped before any message and at the end.
class TerminalProgress : public Progress {
 public:
  ~TerminalProgress() override { clear(); }
  bool advance(double fraction) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) {
      return true;
    }
    last_ = now;
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    std::fprintf(stderr, "\rvibspec-cli: working... %3d%%", static_cast<int>(share * 100));
    std::fflush(stderr);
    shown_ = true;
    return true;
  }
  void clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
  bool shown_ = false;
};

struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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

int parse_int(const std::string& option, const std::string& text, int low, int high) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < low || v > high) {
    throw Usage(option + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + text + "'");
  }
  return v;
}

struct Options {
  std::string command;
  std::optional<ImportKind> kind;
  std::vector<std::string> files;
  std::optional<std::string> out;
  std::optional<std::string> png;
  std::optional<std::string> svg;
  bool axes = false;
  int png_width = 1047;
  int png_height = 585;
  bool quiet = false;
  std::optional<std::string> xmin, xmax;
  Controls controls;
};

Options parse(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) throw Usage("no command given");
  o.command = args[0];
  if (o.command != "table" && o.command != "report" && o.command != "plot") {
    throw Usage("unknown command '" + o.command + "'");
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw Usage(a + " needs a value");
      return args[++i];
    };
    const bool synthesis = o.command != "table";
    if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (a == "--kind") {
      const std::string& k = value();
      if (k == "ir") {
        o.kind = kIr;
      } else if (k == "raman") {
        o.kind = kRaman;
      } else {
        throw Usage("--kind is ir or raman, not '" + k + "'");
      }
    } else if (synthesis && a == "--shape") {
      const std::string& s = value();
      const char selection = s == "gauss" ? '0' : s == "lorentz" ? '1' : s == "mixed" ? '2' : '\0';
      if (selection == '\0') throw Usage("--shape is gauss, lorentz or mixed, not '" + s + "'");
      o.controls.function_selection.text.assign(1, selection);
    } else if (synthesis && a == "--gauss-sigma") {
      o.controls.broadening_factor = value();
    } else if (synthesis && a == "--lorentz-fwhm") {
      o.controls.broadening_lztn = value();
    } else if (synthesis && a == "--gauss-percent") {
      const int p = parse_int(a, value(), 0, 100);
      o.controls.SpinEdit3.text = std::to_string(p);
      o.controls.SpinEdit4.text = std::to_string(100 - p);
    } else if (synthesis && a == "--points") {
      o.controls.npoints.text = std::to_string(parse_int(a, value(), 1000, 10000000));
    } else if (synthesis && a == "--scaling") {
      o.controls.SpinEdit2.text = std::to_string(parse_int(a, value(), 1, 100000));
    } else if (synthesis && a == "--factor1") {
      o.controls.Edit1 = value();
    } else if (synthesis && a == "--factor2") {
      o.controls.Edit2 = value();
    } else if (synthesis && a == "--xmin") {
      o.xmin = value();
    } else if (synthesis && a == "--xmax") {
      o.xmax = value();
    } else if (o.command == "report" && (a == "-o" || a == "--output")) {
      o.out = value();
    } else if (synthesis && a == "--png") {
      o.png = value();
    } else if (synthesis && a == "--svg") {
      o.svg = value();
    } else if (synthesis && a == "--axes") {
      o.axes = true;
    } else if (synthesis && a == "--size") {
      const std::string& s = value();
      const auto x = s.find('x');
      if (x == std::string::npos) throw Usage("--size is WIDTHxHEIGHT, e.g. 1047x585");
      o.png_width = parse_int(a, s.substr(0, x), 1, 20000);
      o.png_height = parse_int(a, s.substr(x + 1), 1, 20000);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      throw Usage("unknown option '" + a + "'");
    } else {
      o.files.push_back(a);
    }
  }
  if (!o.kind) throw Usage("--kind ir|raman is required");
  const std::size_t most = o.command == "table" ? 1 : 2;
  if (o.files.empty() || o.files.size() > most) {
    throw Usage(o.command == "table" ? "table reads exactly one FILE"
                                     : "give FILE1 and optionally FILE2");
  }
  if (o.xmin.has_value() != o.xmax.has_value()) throw Usage("--xmin and --xmax go together");
  if (o.command == "plot" && !o.png && !o.svg) throw Usage("plot needs --png FILE or --svg FILE");
  if (o.out && o.png && *o.out == *o.png) throw Usage("-o and --png name the same file");
  if (o.out && o.svg && *o.out == *o.svg) throw Usage("-o and --svg name the same file");
  if (o.png && o.svg && *o.png == *o.svg) throw Usage("--png and --svg name the same file");
  return o;
}

int run_table(const Options& o, std::ostream& out, TerminalProgress* progress) {
  const FrequencyTable table = read_frequency_output(o.files[0], *o.kind, 1 << 20, progress);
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
    o = parse(args);
  } catch (const Usage& usage) {
    err << "vibspec-cli: " << usage.what() << "\n\n" << kUsage;
    return 2;
  }
  // Only where a person watches: standard error is the terminal's and not asked to be quiet.
  std::optional<TerminalProgress> progress;
  if (!o.quiet && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1) progress.emplace();
  TerminalProgress* shown = progress ? &*progress : nullptr;
  try {
    return o.command == "table" ? run_table(o, out, shown)
                                : run_synthesis(o, out, err, shown, make_picture, synthesis);
  } catch (const AppError& error) {
    if (shown != nullptr) shown->clear();
    err << "vibspec-cli: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace vibspec
