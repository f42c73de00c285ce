#pragma once

#include <iosfwd>

namespace vibspec {

struct Options;
class TerminalProgress;

// vibspec-cli compare --kind ir|raman --exp FILE CALC1 [CALC2] [options] [--range LO:HI]
// [--fit-scale [--fit-range LO:HI]]: scores each computed spectrum, broadened alone with its
// scale factor, against the measured spectrum (core/spectrum/score.h) and prints the TSV table
// "spectrum<TAB>pearson<TAB>cosine<TAB>scale", one line per CALC. With --fit-scale the factor is
// fitted (core/spectrum/scale_fit.h) and the scores are those that compare --scale1 F prints
// for the fitted factor F. What was converted, the range scored, the fit with its own range and
// why its factor is doubtful (at a bound of the factor range, a poor match) go to err as notes,
// with the messages of each import as report prints them. Returns 0; throws AppError.
int run_compare(const Options& options, std::ostream& out, std::ostream& err,
                TerminalProgress* progress);

}  // namespace vibspec
