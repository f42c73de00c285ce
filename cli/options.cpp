/*
 * Turns the batch command's arguments into Options and holds the usage and version texts.
 * parse_options reads the command word, then walks the remaining arguments once. It accepts each
 * option only for the commands it belongs to and hands values to small parsers that throw Usage
 * naming the option. Anything else starting with '-' is refused, and the rest become files. After
 * the walk it checks what depends on several options together: required options, file counts,
 * millimetre sizes turned into pixels at the final --dpi, and which targets write standard output
 * or name the same file.
 */
#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/picture/peak_labels.h"
#include "core/picture/style.h"
#include "core/read/measured_spectrum.h"
#include "core/read/num_text.h"
#include "core/spectrum/frequency_scale.h"

namespace vibspec {
namespace {

// from_chars must consume the whole text: '12a', ' 12', '+12' and numbers too large for int all
// fail. So does a value outside low..high; for example, parse_int("--dpi", "5", 10, 2400) throws
// Usage.
int parse_int(const std::string& option, const std::string& text, int low, int high) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < low || v > high) {
    throw Usage(option + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + text + "'");
  }
  return v;
}

// A width below the smallest the window's spin control offers (one hundredth of a cm-1) is
// refused before any work: 0 gives no band or a division by zero, and a negative width a
// negative spectrum. A text that is no number is left to the command, which names it as the
// window does.
const std::string& checked_width(const std::string& option, const std::string& text,
                                 const SpinControl& spin) {
  double width = 0;
  try {
    width = text_to_number(text, '.');
  } catch (const ConversionError&) {
    // A text that is no number is passed on unchanged; only numbers are bounded here.
    return text;
  }
  // MinValue counts hundredths of a cm-1, so dividing by 100 gives the width bound in cm-1.
  const double low = spin.MinValue / 100.0;
  // Written as !(width >= low) so that NaN, which compares false with everything, is refused along
  // with widths below the bound.
  if (!(width >= low)) {
    throw Usage(option + " is a width of at least " + number_to_text(low, '.') +
                " cm-1 (the smallest the window offers), not '" + text + "'");
  }
  return text;
}

// "LO:HI", two numbers with LO < HI, e.g. "400:1800".
std::array<double, 2> parse_range(const std::string& option, const std::string& text) {
  // Only the first colon splits, so everything after it is handed to parse_decimal as HI.
  const std::size_t colon = text.find(':');
  double lo = 0, hi = 0;
  if (colon == std::string::npos || !parse_decimal(std::string_view(text).substr(0, colon), lo) ||
      !parse_decimal(std::string_view(text).substr(colon + 1), hi) || !(lo < hi)) {
    throw Usage(option + " is LO:HI, two numbers with LO below HI, not '" + text + "'");
  }
  return {lo, hi};
}

// "1047x585" in pixels, or "180x110mm" in millimetres (turned into pixels at the --dpi given
// anywhere on the line, so after all options are read).
void parse_size(const std::string& option, const std::string& text, Options& o) {
  std::string_view s = text;
  // The suffix needs something before it, so a bare 'mm' is read as pixels and then fails for lack
  // of an x.
  const bool mm = s.size() > 2 && s.substr(s.size() - 2) == "mm";
  if (mm) s.remove_suffix(2);
  const std::size_t x = s.find('x');
  if (x == std::string_view::npos) {
    throw Usage(option + " is WIDTHxHEIGHT in pixels or WIDTHxHEIGHTmm, e.g. 1047x585 or " +
                "180x110mm, not '" + text + "'");
  }
  if (!mm) {
    // Pixel sides are whole numbers from 1 to 20000; 1047x585 sets the width and height directly.
    o.png_width = parse_int(option, std::string(s.substr(0, x)), 1, 20000);
    o.png_height = parse_int(option, std::string(s.substr(x + 1)), 1, 20000);
    // A pixel size clears an earlier millimetre size, so when --size is given several times, the
    // last one wins.
    o.size_mm.reset();
    return;
  }
  double w = 0, h = 0;
  // A failed parse, zero, a negative value, NaN or a side over 10000 mm is refused. Pixels are
  // worked out after the loop, once --dpi is known.
  if (!parse_decimal(s.substr(0, x), w) || !parse_decimal(s.substr(x + 1), h) || !(w > 0) ||
      !(h > 0) || !(w <= 10000) || !(h <= 10000)) {
    throw Usage(option + " in mm needs two sizes above 0 and up to 10000, not '" + text + "'");
  }
  o.size_mm = std::array<double, 2>{w, h};
}

// "532" or "785:77": the laser wavelength in nm and, after a colon, the temperature in K.
RamanLaser parse_raman_laser(const std::string& option, const std::string& text) {
  // Without a colon, substr(0, npos) takes the whole text, and temperature_k keeps the value
  // RamanLaser starts with.
  const auto colon = text.find(':');
  RamanLaser laser;
  try {
    laser.wavelength_nm = text_to_number(text.substr(0, colon), '.');
    if (colon != std::string::npos)
      laser.temperature_k = text_to_number(text.substr(colon + 1), '.');
  } catch (const ConversionError&) {
    throw Usage(option + " is LASER_NM[:T_K], e.g. 532 or 785:77, not '" + text + "'");
  }
  // Numbers that parse but that raman_laser_problem rejects are reported with its own message
  // after the option name.
  if (const std::string problem = raman_laser_problem(laser); !problem.empty()) {
    throw Usage(option + ": " + problem);
  }
  return laser;
}

}  // namespace

// The version string is the VIBSPEC_VERSION macro joined to the literals at compile time.
const char* const kVersion = "vibspec " VIBSPEC_VERSION "\n";

// The ranges stated here are the ones the parsers below enforce, for example --points
// 1000..10000000, --gauss-percent 0..100 and --scaling 1..100000.
const char* const kUsage =
    "Usage:\n"
    "  vibspec-cli table --kind ir|raman FILE [--info]\n"
    "      Reads FILE as the import command would and prints its frequency table: row 0 (the\n"
    "      header) to the last row, the 8 cells joined by TAB. --info first writes what was\n"
    "      read to standard error: the program and version, a scaling the program applied,\n"
    "      notes such as which of several frequency calculations the table holds.\n"
    "  vibspec-cli report --kind ir|raman FILE1 [FILE2] [-o OUT] [options] [--png PNG] [--svg "
    "SVG]\n"
    "                    [--pdf PDF] [--size WxH|WxHmm] [--dpi DPI] [--style FILE] [--axes]\n"
    "                    [--sticks] [--labels N] [--exp MEASURED] [--normalise none|max|area]\n"
    "                    [--stacked] [--no-difference]\n"
    "      Imports FILE1 (and FILE2) as the menu commands would, runs Update when --xmin/--xmax\n"
    "      are given, and saves the report to OUT (standard output when absent or '-'). With\n"
    "      --png it also writes the picture that the resizable view's Redraw would show (default\n"
    "      1047x585). All files are put in place together, only when all of them succeeded.\n"
    "  vibspec-cli plot --kind ir|raman FILE1 [FILE2] [options] --png PNG|--svg SVG|--pdf PDF\n"
    "                  [--size WxH|WxHmm] [--dpi DPI] [--style FILE] [--axes] [--sticks]\n"
    "                  [--labels N] [--exp MEASURED] [--normalise none|max|area] [--stacked]\n"
    "                  [--no-difference]\n"
    "      The same without the report: only the picture. --svg and --pdf write it as a vector\n"
    "      picture: curves in real coordinates, clipped to the frame, text as text, and how it\n"
    "      was made (program, files, shape, widths, points, range, scale factors) in its\n"
    "      metadata, as in the PNG's text chunks. --size is in pixels (default 1047x585) or,\n"
    "      ending in mm, in millimetres at --dpi (default 96): 180x110mm --dpi 300 is a PNG of\n"
    "      2126x1299 pixels and an SVG or PDF of 180 x 110 mm. With --dpi text and lines grow\n"
    "      by DPI/96, keeping their size on paper. --style FILE reads \"key = value\" lines ('#'\n"
    "      starts a comment): palette = classic|okabe-ito (the colour-blind-safe palette of\n"
    "      Okabe and Ito for the traces), line-width = W (of the traces, in pixels at 96\n"
    "      dpi, 0.1..20, default 1; in a PNG rounded to whole pixels), font-size = S (4..72,\n"
    "      default 11).\n"
    "      --axes frames it with wavenumber and intensity axes and a legend, as the view's\n"
    "      \"Axes\" item does. --sticks draws each mode as a line at its (scaled) frequency\n"
    "      under the curves, the tallest stick of a spectrum reaching its curve's highest point\n"
    "      in the range; --labels N writes the wavenumber (and the mode's symmetry, where the\n"
    "      output prints one) over the N strongest maxima of each computed spectrum (0 to 100),\n"
    "      strongest first, moved up or left out where they would overlap.\n"
    "      --exp draws the measured spectrum MEASURED (JCAMP-DX or two columns of text, as\n"
    "      'spectrum' reads it) as a fourth trace in dark orange, transmittance as absorbance,\n"
    "      a peak table as sticks; the report's text stays the same. --normalise (or\n"
    "      --normalize) brings each drawn trace to a highest point of 1 (max) or an area of 1\n"
    "      (area) within the plot range; a trace with nothing above zero there stays as it is.\n"
    "      Both are the resizable view's \"Experiment\" menu.\n"
    "      --stacked draws each trace in a band of its own, one above the other: spectrum 1 on\n"
    "      top, then spectrum 2, the difference and, lowest, the measured spectrum; each band is\n"
    "      scaled to its trace and has its own zero line, sticks and labels follow their band,\n"
    "      and the y axis has no numbers (with --normalise max each trace's highest point\n"
    "      reaches the top of its band). --no-difference leaves the weighted difference out: no\n"
    "      red trace and no legend entry, the y range that of the traces drawn; it needs FILE2.\n"
    "      Both are the view's Plot > Layout menu and need --png, --svg or --pdf.\n"
    "  vibspec-cli export --kind ir|raman FILE1 [FILE2] [options] [--csv OUT] [--jcamp OUT]\n"
    "                    [--jcamp2 OUT2] [--exp MEASURED]\n"
    "      Imports as report does and writes the samples of the shown range: --csv the\n"
    "      wavenumber, spectrum 1 and, with FILE2, spectrum 2 and the difference as CSV, and\n"
    "      with --exp a last column \"measured\": the measured spectrum (absorbance for a\n"
    "      transmittance) interpolated linearly at each wavenumber inside its range, empty\n"
    "      outside it and for a peak table; --jcamp spectrum 1 and --jcamp2 spectrum 2 as\n"
    "      JCAMP-DX 5.01 files (AFFN, with $$ lines that say how the spectrum was made).\n"
    "      Numbers read back exactly. The view's Picture > Export data writes the same.\n"
    "  vibspec-cli spectrum FILE [--absorbance] [--block N] [--x-column C] [--y-column C]\n"
    "      Reads FILE as a measured spectrum (JCAMP-DX, or two columns of text) and prints what\n"
    "      was read: the line \"wavenumber_cm-1<TAB>UNIT\" (the file's y unit), then one line a\n"
    "      point in file order, x in cm-1 and y as the file gives it after its factors.\n"
    "      --absorbance converts transmittance to absorbance, -log10(T), T below 1e-6 giving 6.\n"
    "      Notes on what was converted go to standard error.\n"
    "      --block N reads the Nth IR or Raman spectrum of a compound JCAMP-DX file (a file of\n"
    "      several is refused without it, naming them); --x-column C and --y-column C read x\n"
    "      and y from the columns C (a number from 1, or the column's heading) of a text file\n"
    "      of three or more columns (default 1 and 2). The three go with every --exp as well.\n"
    "  vibspec-cli compare --kind ir|raman --exp FILE CALC1 [CALC2] [options] [--range LO:HI]\n"
    "                     [--fit-scale [--fit-range LO:HI]]\n"
    "      Scores each computed spectrum (CALC1, CALC2, each broadened alone with the options\n"
    "      and its --scale1/--scale2 factor) against the measured spectrum FILE: the Pearson\n"
    "      correlation and the cosine similarity over the common range (narrowed to --range, in\n"
    "      cm-1), the measured values interpolated linearly onto the computed grid; transmittance\n"
    "      is converted to absorbance first. Prints \"spectrum<TAB>pearson<TAB>cosine<TAB>scale\"\n"
    "      and one line per CALC; \"nan\" where a score is undefined (a constant spectrum).\n"
    "      --fit-scale finds the factor in --fit-range (default 0.85:1.1) that maximises the\n"
    "      Pearson correlation, every factor scored over the same range (the measured one,\n"
    "      narrowed to --range and to what the factors' grids cover), and prints the scores at\n"
    "      that factor as --scale1 prints them; notes say when the factor lies within 1 % of a\n"
    "      bound of --fit-range or the Pearson correlation is below 0.5.\n"
    "  vibspec-cli --help\n"
    "  vibspec-cli --version\n"
    "      Prints this text, or the version of vibspec.\n"
    "\n"
    "FILE is the output of Gaussian, ORCA, Q-Chem, NWChem, Psi4, GAMESS (GAMESS-US, Firefly,\n"
    "PC GAMESS), Molpro or Turbomole (aoforce's output or the vibspectrum file), or a Molden\n"
    "file: the program is recognised from the text (its banner, else its mode tables), never\n"
    "from the file name; a file of none of them is read as a Gaussian output.\n"
    "  --program NAME                read every FILE with this program's reader: gaussian,\n"
    "                                orca, qchem, nwchem, psi4, gamess (or firefly, pcgamess),\n"
    "                                molpro, turbomole, molden\n"
    "\n"
    "Options (the main window's controls; defaults are their start-up values):\n"
    "  --shape gauss|lorentz|mixed   line shape (default lorentz)\n"
    "  --gauss-sigma TEXT            Gaussian width sigma in cm-1, at least 0.01 (default 1)\n"
    "  --lorentz-fwhm TEXT           Lorentzian full width at half maximum in cm-1, at least\n"
    "                                0.01 (default 1)\n"
    "  --gauss-percent P             Gaussian share of the mixed shape, 0..100 (default 50)\n"
    "  --points N                    sample intervals, 1000..10000000 (default 20000)\n"
    "  --scaling P                   scaling percentage of the difference, 1..100000 (default 80)\n"
    "  --factor1 TEXT, --factor2 TEXT  factors of spectrum 1 and 2 (default 1.0000, -1.0000)\n"
    "  --xmin TEXT --xmax TEXT       plot range typed before Update\n"
    "  --scale1 F, --scale2 F        frequency scale factors of spectrum 1 and 2, 0.5..2\n"
    "                                (default 1): the frequencies are multiplied by F before\n"
    "                                broadening; the tables keep them as read\n"
    "  --no-imaginary                leave modes with a negative frequency (imaginary modes) out\n"
    "                                of the spectra; the tables keep them\n"
    "  --raman-intensity LASER_NM[:T_K]  with --kind raman: draw intensities, not activities:\n"
    "                                I = 1e-13 (nu0 - nu)^4 S / (nu [1 - exp(-h c nu / k T)]),\n"
    "                                nu0 = 1e7/LASER_NM cm-1, T default 298.15 K; laser 100..2000\n"
    "                                nm, 0 < T <= 10000 K; modes at or below 0 cm-1 or at or "
    "above\n"
    "                                nu0 get 0. The mode tables keep the activities\n"
    "  --quiet, -q                   no progress line (shown on standard error at a terminal\n"
    "                                while long work runs)\n"
    "A file to write given as - is standard output (one of them at most; ./- is a file named -).\n"
    "Messages that the windows show in message boxes go to standard error.\n"
    "Exit status: 0 done, 1 error, 2 bad usage.\n";

// Each entry pairs a target option with a pointer to its optional file name and the words naming
// it. parse_options walks them in this order when assigning standard output, so the first '-'
// found keeps it and any later one is reported against it.
std::array<TargetOption, 7> target_options(const Options& o) {
  return {{{"-o", &o.out, "the report"},
           {"--png", &o.png, "the PNG picture"},
           {"--svg", &o.svg, "the SVG picture"},
           {"--pdf", &o.pdf, "the PDF picture"},
           {"--csv", &o.csv, "the CSV"},
           {"--jcamp", &o.jcamp, "the JCAMP-DX of spectrum 1"},
           {"--jcamp2", &o.jcamp2, "the JCAMP-DX of spectrum 2"}}};
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) throw Usage("no command given");
  // args[0] is always taken as the command, so an option placed before it is refused as an unknown
  // command.
  o.command = args[0];
  if (o.command != "table" && o.command != "report" && o.command != "plot" &&
      o.command != "spectrum" && o.command != "export" && o.command != "compare") {
    throw Usage("unknown command '" + o.command + "'");
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // value() advances i past the value it returns, so the loop does not read that value again as
    // an option or file. At the last argument it throws "... needs a value" instead.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw Usage(a + " needs a value");
      return args[++i];
    };
    // synthesis covers the commands that broaden and write pictures or data; broadening adds
    // compare, which broadens but draws nothing. An option used with a command it does not belong
    // to falls through to "unknown option".
    const bool compare = o.command == "compare";
    const bool synthesis = o.command == "report" || o.command == "plot" || o.command == "export";
    const bool broadening = synthesis || compare;
    if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (o.command != "spectrum" && a == "--program") {
      const std::string& name = value();
      o.program = program_from_name(name);
      if (!o.program)
        throw Usage("--program is one of " + program_choices() + ", not '" + name + "'");
    } else if (o.command == "table" && a == "--info") {
      o.info = true;
    } else if (o.command == "spectrum" && a == "--absorbance") {
      o.absorbance = true;
    } else if (o.command != "spectrum" && a == "--kind") {
      const std::string& k = value();
      if (k == "ir") {
        o.kind = kIr;
      } else if (k == "raman") {
        o.kind = kRaman;
      } else {
        throw Usage("--kind is ir or raman, not '" + k + "'");
      }
    } else if (broadening && a == "--shape") {
      const std::string& s = value();
      // The shape is stored as one character, '0', '1' or '2'; a NUL marks an unknown name and is
      // refused on the next line.
      const char selection = s == "gauss" ? '0' : s == "lorentz" ? '1' : s == "mixed" ? '2' : '\0';
      if (selection == '\0') throw Usage("--shape is gauss, lorentz or mixed, not '" + s + "'");
      o.controls.function_selection.text.assign(1, selection);
    } else if (broadening && a == "--gauss-sigma") {
      // Both widths are kept as the text given; checked_width only enforces the lower bound when
      // the text is a number.
      o.controls.broadening_factor = checked_width(a, value(), o.controls.SpinEdit1);
    } else if (broadening && a == "--lorentz-fwhm") {
      o.controls.broadening_lztn = checked_width(a, value(), o.controls.SpinEdit5);
    } else if (broadening && a == "--no-imaginary") {
      o.no_imaginary = true;
    } else if (broadening && a == "--raman-intensity") {
      o.raman_intensity = parse_raman_laser(a, value());
    } else if (broadening && a == "--gauss-percent") {
      // The two shares always add to 100: --gauss-percent 30 sets 30 and 70.
      const int p = parse_int(a, value(), 0, 100);
      o.controls.SpinEdit3.text = std::to_string(p);
      o.controls.SpinEdit4.text = std::to_string(100 - p);
    } else if (broadening && a == "--points") {
      o.controls.npoints.text = std::to_string(parse_int(a, value(), 1000, 10000000));
    } else if (synthesis && a == "--scaling") {
      o.controls.SpinEdit2.text = std::to_string(parse_int(a, value(), 1, 100000));
    } else if (synthesis && a == "--factor1") {
      o.controls.Edit1 = value();
    } else if (synthesis && a == "--factor2") {
      o.controls.Edit2 = value();
    } else if (broadening && (a == "--scale1" || a == "--scale2")) {
      const std::string& text = value();
      // An empty result means the text is no number or lies outside the factor range quoted in the
      // message.
      const std::optional<double> factor = frequency_scale_from_text(text);
      if (!factor) {
        throw Usage(a + " is a frequency scale factor from " +
                    number_to_text(kLowestFrequencyScale, '.') + " to " +
                    number_to_text(kHighestFrequencyScale, '.') + ", not '" + text + "'");
      }
      // Index 0 holds spectrum 1 and index 1 spectrum 2; repeating an option overwrites the
      // earlier factor.
      o.frequency_scale[a == "--scale1" ? 0 : 1] = *factor;
    } else if ((compare || synthesis) && a == "--exp") {
      o.exp = value();
    } else if (a == "--block" && o.command != "table") {
      o.measured_choice.block = parse_int(a, value(), 1, 1000000);
    } else if ((a == "--x-column" || a == "--y-column") && o.command != "table") {
      const std::string& column = value();
      if (column.empty()) throw Usage(a + " needs a column's number (from 1) or heading");
      // A column made only of zeros, such as '0' or '000', would be column 0 and is refused. Any
      // text containing a non-digit passes unchanged as a heading.
      if (column.find_first_not_of("0123456789") == std::string::npos &&
          column.find_first_not_of('0') == std::string::npos) {
        throw Usage(a + " counts the columns from 1, not '" + column + "'");
      }
      (a == "--x-column" ? o.measured_choice.x_column : o.measured_choice.y_column) = column;
    } else if (compare && a == "--range") {
      o.range = parse_range(a, value());
    } else if (compare && a == "--fit-scale") {
      o.fit_scale = true;
    } else if (compare && a == "--fit-range") {
      // Both ends must also be valid frequency scale factors. args[i] in the message is the value,
      // because value() has already advanced i.
      o.fit_range = parse_range(a, value());
      if (!valid_frequency_scale((*o.fit_range)[0]) || !valid_frequency_scale((*o.fit_range)[1])) {
        throw Usage(a + " lies within the frequency scale factors " +
                    number_to_text(kLowestFrequencyScale, '.') + " to " +
                    number_to_text(kHighestFrequencyScale, '.') + ", not '" + args[i] + "'");
      }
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
    } else if (synthesis && a == "--pdf") {
      o.pdf = value();
    } else if (o.command == "export" && a == "--csv") {
      o.csv = value();
    } else if (o.command == "export" && a == "--jcamp") {
      o.jcamp = value();
    } else if (o.command == "export" && a == "--jcamp2") {
      o.jcamp2 = value();
    } else if (synthesis && a == "--axes") {
      o.axes = true;
    } else if (synthesis && a == "--sticks") {
      o.sticks = true;
    } else if (synthesis && a == "--labels") {
      // kMostPeakLabels is the upper bound; 0 asks for no labels.
      o.peak_labels = parse_int(a, value(), 0, kMostPeakLabels);
    } else if (synthesis && (a == "--normalise" || a == "--normalize")) {
      const std::string& n = value();
      const auto chosen = normalisation_from_name(n);
      if (!chosen) throw Usage(a + " is none, max or area, not '" + n + "'");
      o.normalisation = *chosen;
    } else if (synthesis && a == "--stacked") {
      o.layout.stacked = true;
    } else if (synthesis && a == "--no-difference") {
      // The difference is drawn unless this clears it; the check after the loop then requires
      // FILE2.
      o.layout.difference = false;
    } else if (synthesis && a == "--size") {
      parse_size(a, value(), o);
    } else if (synthesis && a == "--style") {
      o.style = value();
    } else if (synthesis && a == "--dpi") {
      // dpi_given records that the option was written, separately from the value it holds.
      o.dpi = parse_int(a, value(), 10, 2400);
      o.dpi_given = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      throw Usage("unknown option '" + a + "'");
    } else {
      // Files keep their command-line order: the first is FILE1 (or CALC1), the second FILE2 (or
      // CALC2).
      o.files.push_back(a);
    }
  }
  // spectrum needs only its single FILE and returns before the checks below.
  if (o.command == "spectrum") {
    if (o.files.size() != 1) throw Usage("spectrum reads exactly one FILE");
    return o;
  }
  // For every other command, choosing a block or columns makes sense only within a measured
  // spectrum given by --exp.
  if (!o.exp && (o.measured_choice.block != 0 || o.measured_choice.columns_chosen())) {
    throw Usage(
        "--block, --x-column and --y-column choose within the measured spectrum: give --exp FILE");
  }
  if (!o.kind) throw Usage("--kind ir|raman is required");
  // compare returns after its own checks, so the rules below on --xmin/--xmax, layouts, sizes and
  // targets are not applied to it.
  if (o.command == "compare") {
    if (!o.exp) throw Usage("compare needs --exp FILE, the measured spectrum");
    if (o.files.empty() || o.files.size() > 2) throw Usage("give CALC1 and optionally CALC2");
    if (o.fit_range && !o.fit_scale) throw Usage("--fit-range goes with --fit-scale");
    return o;
  }
  // table takes exactly one FILE; report, plot and export take one or two.
  const std::size_t most = o.command == "table" ? 1 : 2;
  if (o.files.empty() || o.files.size() > most) {
    throw Usage(o.command == "table" ? "table reads exactly one FILE"
                                     : "give FILE1 and optionally FILE2");
  }
  if (o.raman_intensity && *o.kind != kRaman) {
    throw Usage("--raman-intensity converts Raman activities; it needs --kind raman");
  }
  if (o.xmin.has_value() != o.xmax.has_value()) throw Usage("--xmin and --xmax go together");
  if (o.command == "plot" && !o.png && !o.svg && !o.pdf) {
    throw Usage("plot needs --png FILE, --svg FILE or --pdf FILE");
  }
  // Each pair holds whether a layout option was given and its name. Either option lays out a
  // picture, so it needs a picture target.
  for (const auto& [asked, name] : {std::pair{o.layout.stacked, "--stacked"},
                                    std::pair{!o.layout.difference, "--no-difference"}}) {
    if (asked && !o.png && !o.svg && !o.pdf) {
      throw Usage(std::string(name) + " lays out a picture: give --png, --svg or --pdf");
    }
  }
  if (!o.layout.difference && o.files.size() < 2) {
    throw Usage("--no-difference leaves out the difference of two spectra: give FILE2");
  }
  if (o.size_mm) {
    // 180 mm at 300 dpi: 180 / 25.4 * 300 = 2125.98, 2126 pixels.
    const std::int64_t w = pixels_from_mm((*o.size_mm)[0], o.dpi);
    const std::int64_t h = pixels_from_mm((*o.size_mm)[1], o.dpi);
    // Checked on the 64-bit count before the cast to int below. For example, 10000 mm at 2400 dpi
    // gives about 944882 pixels and is refused if that exceeds kMostPicturePixels.
    if (!(w >= 1 && w <= kMostPicturePixels && h >= 1 && h <= kMostPicturePixels)) {
      throw Usage("--size " + number_to_text((*o.size_mm)[0], '.') + "x" +
                  number_to_text((*o.size_mm)[1], '.') + "mm at " + std::to_string(o.dpi) +
                  " dpi is " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels; each side is 1 to " + std::to_string(kMostPicturePixels));
    }
    // Reached only when the last --size was in millimetres, since a pixel --size clears size_mm;
    // these values replace any earlier pixel size.
    o.png_width = static_cast<int>(w);
    o.png_height = static_cast<int>(h);
  }
  if (o.command == "export" && !o.csv && !o.jcamp && !o.jcamp2) {
    throw Usage("export needs --csv OUT, --jcamp OUT or --jcamp2 OUT2");
  }
  // Spectrum 2 exists only when a second FILE was given.
  if (o.jcamp2 && o.files.size() < 2) throw Usage("--jcamp2 writes spectrum 2: give FILE2");
  // An empty name is refused for every target, for example --png "".
  for (const auto* target : {&o.out, &o.png, &o.svg, &o.pdf, &o.csv, &o.jcamp, &o.jcamp2}) {
    if (*target && (*target)->empty()) throw Usage("a file name to write may not be empty");
  }
  if (o.exp && o.exp->empty()) throw Usage("--exp needs a file name");
  // "-" is standard output, which takes one file: the report without -o counts as one.
  std::string to_standard_output = o.command == "report" && !o.out ? "the report (no -o)" : "";
  for (const TargetOption& target : target_options(o)) {
    if (!*target.file || **target.file != "-") continue;
    if (!to_standard_output.empty()) {
      throw Usage(to_standard_output + " and " + target.option +
                  " - both write to standard output; give one of them a file name (./- for a "
                  "file named -)");
    }
    // The first '-' target now holds standard output. A second one is reported against it, as in
    // "--png - and --svg - both write to standard output".
    to_standard_output = std::string(target.option) + " -";
  }
  // The report and picture targets are compared in pairs as exact strings: -o out.txt --png
  // out.txt is refused.
  const std::pair<const char*, const std::optional<std::string>*> targets[] = {
      {"-o", &o.out}, {"--png", &o.png}, {"--svg", &o.svg}, {"--pdf", &o.pdf}};
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    for (std::size_t k = i + 1; k < std::size(targets); ++k) {
      const auto& [name1, file1] = targets[i];
      const auto& [name2, file2] = targets[k];
      if (*file1 && *file2 && **file1 == **file2) {
        throw Usage(std::string(name1) + " and " + name2 + " name the same file");
      }
    }
  }
  return o;
}

}  // namespace vibspec
