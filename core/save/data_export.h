#pragma once

// The samples behind a picture, for other programs: a CSV table of the shown range and each
// computed spectrum as a JCAMP-DX file. Numbers are written in the shortest form that reads back
// to the same double, with a point as the decimal separator whatever the locale.

#include <cstddef>
#include <string>
#include <vector>

#include "core/spectrum/spectra.h"

namespace vibspec {

class AtomicFile;
struct MeasuredTrace;

// The samples [first, last) of the grid that lie in the shown range [min(gxmin, gxmax),
// max(...)]; first == last when none does.
struct SampleRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
SampleRange shown_samples(const Spectra& spectra);

// CSV (RFC 4180, "\r\n" line ends): a header line "wavenumber_cm-1,S1" or, with two spectra,
// "wavenumber_cm-1,S1,S2,difference", then one line per sample of range. With a measured
// spectrum a last column "measured": its value at the sample's wavenumber, interpolated as the
// match scores interpolate it (shown_scores.h), and empty outside its range and for a peak
// table, which has no values between its lines. Throws ConversionError naming the measured file
// when its x turns back. Each of comments goes before the header as a line "# comment", as
// pandas (comment='#'), numpy.loadtxt, gnuplot and R's read.csv(comment.char = "#") pass them
// over, and the measured-spectrum reader takes them for header lines; without comments the
// file starts with the header.
void write_samples_csv(AtomicFile& file, const Spectra& spectra, int nspec, SampleRange range,
                       const MeasuredTrace* measured = nullptr,
                       const std::vector<std::string>& comments = {});

// What a JCAMP-DX file says about the spectrum besides its samples.
struct JcampText {
  std::string title;                  // ##TITLE=, one line
  bool raman = false;                 // ##DATA TYPE=RAMAN SPECTRUM, else INFRARED SPECTRUM
  std::vector<std::string> comments;  // $$ lines: how the spectrum was made
};

// JCAMP-DX 5.01, one spectrum: ##XYDATA=(X++(Y..Y)) in AFFN with factors of 1, x in 1/CM,
// y in ARBITRARY UNITS, lines of at most 80 characters. The samples [range.first, range.last) of
// x and y, at least one.
void write_jcamp(AtomicFile& file, const std::vector<double>& x, const std::vector<double>& y,
                 SampleRange range, const JcampText& text);

}  // namespace vibspec
