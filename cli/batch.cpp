#include "cli/batch.h"

#include <unistd.h>

#include <QtGui/QImage>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "core/commands.h"
#include "core/errors.h"
#include "core/freq_reader.h"
#include "core/plot.h"
#include "render/image_surface.h"

namespace vibspec {
namespace {

const char* const kUsage =
    "Usage:\n"
    "  vibspec-cli table --kind ir|raman FILE\n"
    "      Reads FILE as the import command would and prints its frequency table: row 0 (the\n"
    "      header) to the last row, the 8 cells joined by TAB.\n"
    "  vibspec-cli report --kind ir|raman FILE1 [FILE2] [-o OUT] [options] [--png PNG [--size "
    "WxH]]\n"
    "      Imports FILE1 (and FILE2) as the menu commands would, runs Update when --xmin/--xmax\n"
    "      are given, and saves the report to OUT (standard output when absent). With --png it\n"
    "      also writes the picture that the resizable view's Redraw would show (default "
    "1047x585).\n"
    "  vibspec-cli plot --kind ir|raman FILE1 [FILE2] [options] --png PNG [--size WxH]\n"
    "      The same without the report: only the picture.\n"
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
    "Messages that the windows show in message boxes go to standard error.\n"
    "Exit status: 0 done, 1 error, 2 bad usage.\n";

struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Answers the dialogs from the command line and prints messages to standard error.
class BatchDialogs : public Dialogs {
 public:
  explicit BatchDialogs(std::ostream& err) : err_(err) {}
  void show_message(const std::string& text) override { err_ << text << '\n'; }
  std::optional<std::string> open_file(const std::string&) override {
    if (files.empty()) return std::nullopt;
    std::string next = files.front();
    files.pop_front();
    return next;
  }
  std::optional<std::string> save_file(const std::string&) override { return save_path; }

  std::deque<std::string> files;
  std::optional<std::string> save_path;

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
  int png_width = 1047;
  int png_height = 585;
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
    if (a == "--kind") {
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
  if (o.command == "plot" && !o.png) throw Usage("plot needs --png FILE");
  return o;
}

int run_table(const Options& o, std::ostream& out) {
  const FrequencyTable table = read_frequency_output(o.files[0], *o.kind);
  std::string text;
  write_tsv(table.grid, "\n", [&text](std::string_view bytes) { text += bytes; });
  out << text;
  return 0;
}

void copy_file_to(const std::string& path, std::ostream& out) {
  std::ifstream in(path, std::ios::binary);
  out << in.rdbuf();
  out.flush();
  if (!out) throw IoError("cannot write the report to standard output");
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

int run_synthesis(Options& o, std::ostream& out, std::ostream& err) {
  Workspace ws;
  BatchDialogs dialogs(err);
  CommandContext ctx{ws, o.controls, dialogs};
  ctx.remember_directories = false;
  ImageSurface view(o.png_width, o.png_height, QColor(240, 240, 240));
  ctx.view_surface = o.png ? &view : nullptr;
  for (const std::string& file : o.files) {
    dialogs.files.push_back(file);
    import_command(ctx, *o.kind);
  }
  if (o.xmin) {
    o.controls.Xmin = *o.xmin;
    o.controls.Xmax = *o.xmax;
    redraw_command(ctx);
  }
  if (o.png) {
    // What the view's Redraw shows after these commands.
    draw_plot(view, ws.spectra, ws.nspec, true);
  }
  if (o.command == "report") {
    if (o.out) {
      dialogs.save_path = *o.out;
      save_command(ctx);
    } else {
      // Written to a temporary file first, so that a failure prints no partial report.
      const std::filesystem::path temp_dir = temporary_folder();
      std::string temp = (temp_dir / "vibspec-report-XXXXXX").string();
      const int fd = ::mkstemp(temp.data());
      if (fd < 0) {
        throw IoError("cannot create a temporary file for the report in " + temp_dir.string() +
                      ": " + std::strerror(errno) + "; -o OUT writes the report to a file");
      }
      ::close(fd);
      struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
      } remove{temp};
      dialogs.save_path = temp;
      save_command(ctx);
      copy_file_to(temp, out);
    }
  }
  if (o.png && !view.image().save(QString::fromStdString(*o.png), "PNG")) {
    throw IoError("cannot write " + *o.png);
  }
  return 0;
}

}  // namespace

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
  try {
    return o.command == "table" ? run_table(o, out) : run_synthesis(o, out, err);
  } catch (const AppError& error) {
    err << "vibspec-cli: ";
    if (o.command == "table") err << o.files[0] << ": ";
    err << error.what() << '\n';
    return 1;
  }
}

}  // namespace vibspec
