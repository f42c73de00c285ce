#include "cli/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <new>
#include <optional>
#include <utility>

#include "cli/compare_command.h"
#include "cli/export_command.h"
#include "cli/options.h"
#include "cli/spectrum_command.h"
#include "cli/targets.h"
#include "cli/terminal_progress.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/measured_commands.h"
#include "core/picture/axes.h"
#include "core/picture/plot.h"
#include "core/picture/style.h"
#include "core/ports.h"
#include "core/read/freq_reader.h"
#include "core/read/program_reader.h"
#include "core/save/atomic_file.h"
#include "core/save/report.h"
#include "core/save/save_door.h"
#include "core/spectrum/frequency_scale.h"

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
  void show_note(const std::string& text) override {
    if (progress != nullptr) progress->clear();
    err_ << "note: " << text << '\n';
  }

  std::deque<std::string> files;
  std::optional<std::string> save_path;
  TerminalProgress* progress = nullptr;

 private:
  std::ostream& err_;
};

int run_table(const Options& o, std::ostream& out, std::ostream& err, TerminalProgress* progress) {
  const FrequencyTable table =
      read_program_output(o.files[0], *o.kind, o.program, 1 << 20, progress);
  if (progress != nullptr) progress->clear();
  if (o.info) {
    for (const std::string& line : info_lines(table.origin.info)) err << line << '\n';
  }
  for (const std::string& note : table.notes) err << "note: " << note << '\n';
  // Written in the pieces write_tsv gathers, of about 64 KiB, each checked, as the spectrum
  // command writes its points.
  write_tsv(table.grid, "\n",
            [&](std::string_view bytes) { write_checked(out, bytes, "the table"); });
  return 0;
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
  // Text and lines keep their size on paper at the resolution asked for.
  const PictureStyle style = o.style ? read_style_file(*o.style) : PictureStyle{};
  const double dpi_scale = o.dpi_given ? o.dpi / 96.0 : 1.0;
  const double text_scale = dpi_scale * style.font_size / PictureStyle{}.font_size;
  if (o.png || o.svg || o.pdf) {
    view = make_picture(o.png_width, o.png_height, text_scale);
    if (o.axes || o.svg || o.pdf || o.peak_labels > 0) view->use_text();
    view->set_line_width(dpi_scale * style.line_width);
    ctx.view_surface = &view->surface();
  }
  ctx.view_style = PlotStyle{o.axes, false};
  ctx.view_style.sticks = o.sticks;
  ctx.view_style.peak_labels = o.peak_labels;
  ctx.view_normalisation = o.normalisation;
  ctx.view_layout = o.layout;
  ctx.leave_out_imaginary = o.no_imaginary;
  ctx.frequency_scale = o.frequency_scale;
  ctx.raman_intensity = o.raman_intensity;
  ctx.how_to_leave_out_imaginary = "--no-imaginary leaves them out";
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
  // The view's "Show measured spectrum..." with this file.
  if (o.exp) load_measured(ctx, *o.exp, o.measured_choice);
  const std::optional<Overlay> overlay = plan_overlay(
      ws.spectra, ws.nspec, ws.measured ? &*ws.measured : nullptr, o.normalisation, o.layout);
  // What the view's Redraw shows after these commands.
  auto draw_view = [&](PlotSurface& surface) {
    PlotLabels labels = picture_labels(ws.FileDum[1], ws.FileDum[2], ws.vib_type, o.controls,
                                       ws.separator, o.raman_intensity);
    add_frequency_scales(labels, ws.frequency_scale);
    labels.symmetry = {ws.origin[1].symmetry, ws.origin[2].symmetry};
    if (!style.okabe_ito) {
      draw_picture(surface, ws.spectra, ws.nspec, true, ctx.view_style, labels, overlay);
      return;
    }
    RecolourSurface recoloured(surface, trace_colours(style));
    draw_picture(recoloured, ws.spectra, ws.nspec, true, ctx.view_style, labels, overlay);
  };
  if (o.png) draw_view(*ctx.view_surface);
  // The door checks every target before anything is written, and puts the files in place only
  // when all of them are complete and the copy for standard output has gone out.
  SaveDoor door(read_files(ws));
  for (SaveInput& input : files_read(o)) door.protect(std::move(input));
  AtomicFile* report = nullptr;
  if (o.command == "report") {
    check_report(ws, o.controls);
    report = &open_target(door, out, o.out.value_or("-"), "the report");
  }
  AtomicFile* picture = o.png ? &open_target(door, out, *o.png, "the PNG picture") : nullptr;
  AtomicFile* svg = o.svg ? &open_target(door, out, *o.svg, "the SVG picture") : nullptr;
  AtomicFile* pdf = o.pdf ? &open_target(door, out, *o.pdf, "the PDF picture") : nullptr;
  const ExportFiles exports = open_export_files(door, o, out);
  if (report) write_report_to(*report, ws, o.controls, progress);
  write_export_files(exports, ws, o.controls);
  const std::vector<std::string> about = picture_about(ws, o.controls, VIBSPEC_VERSION, o.layout);
  if (picture) {
    view->set_about(about);
    if (o.dpi_given) view->set_dpi(o.dpi);
    view->write(*picture);
  }
  if (svg || pdf) {
    VectorDrawing drawing;
    drawing.draw = draw_view;
    drawing.spectra = &ws.spectra;
    drawing.nspec = ws.nspec;
    drawing.overlay = overlay;
    drawing.colours = trace_colours(style);
    drawing.line_width = dpi_scale * style.line_width;
    drawing.dpi = o.dpi;
    drawing.size_mm = o.size_mm;
    drawing.creator = "vibspec " VIBSPEC_VERSION;
    drawing.about = about;
    if (svg) view->write_vector(*svg, false, drawing);
    if (pdf) view->write_vector(*pdf, true, drawing);
  }
  door.commit();
  return 0;
}

}  // namespace

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const PictureMaker& make_picture, ImportSynthesis synthesis) {
  // Even these say so when standard output cannot take them (a full disk, a closed pipe).
  const bool help = !args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help");
  if (help || (!args.empty() && args[0] == "--version")) {
    try {
      write_checked(out, help ? kUsage : kVersion, help ? "the usage" : "the version");
    } catch (const AppError& error) {
      err << "vibspec-cli: " << error.what() << '\n';
      return 1;
    }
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
    // `report a.out >> a.out` would add the report to the file it reads; the shell opened the
    // file before the program started, so the descriptor is all there is to check.
    if (&out == &std::cout) {
      if (const std::optional<std::string> what = standard_output_use(o)) {
        refuse_output_into_inputs(STDOUT_FILENO, files_read(o), *what);
      }
    }
    if (o.command == "spectrum") return run_spectrum(o, out, err, shown);
    if (o.command == "compare") return run_compare(o, out, err, shown);
    return o.command == "table" ? run_table(o, out, err, shown)
                                : run_synthesis(o, out, err, shown, make_picture, synthesis);
  } catch (const AppError& error) {
    if (shown != nullptr) shown->clear();
    err << "vibspec-cli: " << error.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    // As the window does: the command stops with its files untouched and says what was too much.
    if (shown != nullptr) shown->clear();
    err << "vibspec-cli: not enough memory for " << o.controls.npoints.text << " samples\n";
    return 1;
  }
}

}  // namespace vibspec
