#pragma once

// Frequency scale factors: a computed spectrum's frequencies multiplied by a factor for the
// method (harmonic frequencies of most methods lie a few percent above the measured
// fundamentals; 0.9614 is a common factor for B3LYP/6-31G(d)). The factor moves the bands and
// the data range; the mode tables keep the frequencies as the file gives them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vibspec {

struct PlotLabels;

// The factors of spectrum 1 and spectrum 2.
using FrequencyScales = std::array<double, 2>;

// The factors a user may choose: wide enough for every method in use (published factors lie
// between 0.85 and 1.05), narrow enough that a typing slip (96 for 0.96) is refused.
inline constexpr double kLowestFrequencyScale = 0.5;
inline constexpr double kHighestFrequencyScale = 2.0;

// Whether factor is a number from kLowestFrequencyScale to kHighestFrequencyScale.
bool valid_frequency_scale(double factor);

// The factor read from text in the C locale ("0.9614"), or none when it is no number in range.
std::optional<double> frequency_scale_from_text(const std::string& text);

// The legend entries of scaled spectra name their factor, e.g. "dvb_ir.out × 0.9614"; a
// factor of 1 leaves the entry as it is.
void add_frequency_scales(PlotLabels& labels, const FrequencyScales& scales);

// The words added to the report's first line when a spectrum in use (nspec of them) is scaled,
// e.g. "   Frequency scale factors: first file 0.9614, second file 1"; empty when none is.
std::string report_scale_text(const FrequencyScales& scales, std::int32_t nspec, char separator);

// One line per spectrum in use whose factor is not 1, for the information window, e.g.
// "Spectrum 1 (dvb_ir.out): frequencies multiplied by 0.9614 before broadening"; an empty file
// name leaves out the parenthesis.
std::vector<std::string> frequency_scale_lines(const FrequencyScales& scales, std::int32_t nspec,
                                               const std::string& file1, const std::string& file2,
                                               char separator);

}  // namespace vibspec
