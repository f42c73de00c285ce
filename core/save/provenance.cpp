/*
 * Builds the plain "name: value" lines that describe how the workspace's spectra were made, for
 * exported data and picture metadata. provenance gives the program, files, kind, band shape,
 * points, difference formula and range. synthesis_about adds the settings that change the bands,
 * and layout_about describes a layout that differs from the default. Numbers pass through
 * number_to_text with '.', so the lines read the same whatever decimal separator the workspace
 * uses.
 */
#include "core/save/provenance.h"

#include <cmath>
#include <filesystem>

#include "core/read/num_text.h"

namespace vibspec {

std::string base_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::vector<std::string> provenance(const Workspace& ws, const Controls& controls,
                                    const std::string& version) {
  std::vector<std::string> lines;
  lines.push_back("program: vibspec " + version);
  // Slots run from 1 to nspec, so FileDum[0] is never listed here.
  for (int slot = 1; slot <= ws.nspec; ++slot) {
    lines.push_back("spectrum " + std::to_string(slot) + ": " +
                    base_name(ws.FileDum[static_cast<std::size_t>(slot)]));
  }
  lines.push_back(std::string("kind: ") + (ws.vib_type == kRaman ? "Raman" : "IR"));
  // The widths are copied as the controls hold their text, not reformatted.
  const std::string gauss = "Gaussian, sigma " + controls.broadening_factor + " cm-1";
  const std::string lorentz = "Lorentzian, FWHM " + controls.broadening_lztn + " cm-1";
  // Selection 0 gives Gaussian and 2 gives the mixed shape; any other value falls to Lorentzian.
  switch (controls.function_selection.value()) {
    case 0:
      lines.push_back("shape: " + gauss);
      break;
    case 2:
      lines.push_back("shape: mixed, " + controls.SpinEdit3.text + " % " + gauss + ", " +
                      controls.SpinEdit4.text + " % " + lorentz);
      break;
    default:
      lines.push_back("shape: " + lorentz);
      break;
  }
  lines.push_back("points: " + controls.npoints.text);
  if (ws.nspec >= 2) {
    // Edit1 and Edit2 are pasted as typed, so a negative weight reads "+ -1.0000".
    lines.push_back("difference: (" + controls.Edit1 + " x S1 + " + controls.Edit2 + " x S2) x " +
                    controls.SpinEdit2.text + "/100");
  }
  lines.push_back("range: " + number_to_text(ws.spectra.gxmin, '.') + " to " +
                  number_to_text(ws.spectra.gxmax, '.') + " cm-1");
  return lines;
}

std::vector<std::string> synthesis_about(const Workspace& ws, bool always_scales) {
  std::vector<std::string> lines;
  // Index 0 belongs to spectrum 1 and index 1 to spectrum 2.
  if (always_scales || ws.frequency_scale[0] != 1.0 || ws.frequency_scale[1] != 1.0) {
    lines.push_back("frequency scale factors: " + number_to_text(ws.frequency_scale[0], '.') +
                    ", " + number_to_text(ws.frequency_scale[1], '.'));
  }
  if (ws.vib_type == kRaman && ws.raman_intensity) {
    const RamanLaser& laser = *ws.raman_intensity;
    // 532 nm is 1e7 / 532 = 18796.99 cm-1.
    const double laser_cm = std::round(1e9 / laser.wavelength_nm) / 100;
    lines.push_back("Raman intensities: laser " + number_to_text(laser.wavelength_nm, '.') +
                    " nm (" + number_to_text(laser_cm, '.') + " cm-1), " +
                    number_to_text(laser.temperature_k, '.') + " K");
  }
  if (ws.imaginary_left_out) lines.push_back("imaginary modes: left out");
  return lines;
}

std::string layout_about(const PictureLayout& layout) {
  // A layout equal to a default-constructed one gives an empty string, so callers can skip the
  // line.
  if (layout == PictureLayout{}) return {};
  std::string text = "layout: ";
  text += layout.stacked ? "stacked" : "overlaid";
  // The difference is named only when it is left out.
  if (!layout.difference) text += ", difference left out";
  return text;
}

}  // namespace vibspec
