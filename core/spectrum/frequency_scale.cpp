/*
 * Checks and reads the frequency scale factors of the two spectra and turns them into text for the
 * legend, the report's first line and the information window. A factor of exactly 1 adds nothing
 * to the legend or the information lines.
 */
#include "core/spectrum/frequency_scale.h"

#include "core/errors.h"
#include "core/picture/axes.h"
#include "core/read/num_text.h"

namespace vibspec {

bool valid_frequency_scale(double factor) {
  return factor >= kLowestFrequencyScale && factor <= kHighestFrequencyScale;
}

// An unreadable text and a number out of range both end in nullopt, so the caller meets one kind
// of refusal. A NaN fails both comparisons of valid_frequency_scale. For example, "96" reads as
// 96, lies above kHighestFrequencyScale and gives none.
std::optional<double> frequency_scale_from_text(const std::string& text) {
  try {
    const double factor = text_to_number(text, '.');
    if (valid_frequency_scale(factor)) return factor;
  } catch (const ConversionError&) {
  }
  return std::nullopt;
}

void add_frequency_scales(PlotLabels& labels, const FrequencyScales& scales) {
  if (scales[0] != 1.0) labels.name1 += " \u00d7 " + number_to_text(scales[0], labels.separator);
  if (scales[1] != 1.0) labels.name2 += " \u00d7 " + number_to_text(scales[1], labels.separator);
}

std::string report_scale_text(const FrequencyScales& scales, std::int32_t nspec, char separator) {
  // Once any spectrum in use is scaled, every factor in use is printed, a 1 included. Scales
  // {0.9614, 1} with nspec 2 give "first file 0.9614, second file 1".
  const bool scaled = (nspec >= 1 && scales[0] != 1.0) || (nspec >= 2 && scales[1] != 1.0);
  if (!scaled) return {};
  std::string text = "   Frequency scale factors: first file ";
  append_number_text(text, scales[0], separator);
  if (nspec >= 2) {
    text += ", second file ";
    append_number_text(text, scales[1], separator);
  }
  return text;
}

std::vector<std::string> frequency_scale_lines(const FrequencyScales& scales, std::int32_t nspec,
                                               const std::string& file1, const std::string& file2,
                                               char separator) {
  std::vector<std::string> lines;
  for (std::int32_t k = 1; k <= nspec && k <= 2; ++k) {
    const double factor = scales[static_cast<std::size_t>(k - 1)];
    if (factor == 1.0) continue;
    const std::string& file = k == 1 ? file1 : file2;
    lines.push_back("Spectrum " + std::to_string(k) +
                    (file.empty() ? std::string() : " (" + file_label(file) + ")") +
                    ": frequencies multiplied by " + number_to_text(factor, separator) +
                    " before broadening");
  }
  return lines;
}

}  // namespace vibspec
