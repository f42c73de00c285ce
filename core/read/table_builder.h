#pragma once

// What every reader of another program's output shares: the request it gets from the dispatch,
// the table it fills, and word splitting for its rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/read/freq_reader.h"
#include "core/read/program_detect.h"

namespace vibspec {

class Progress;

// One read, as the dispatch hands it to a program's reader.
struct ReadRequest {
  const std::string& path;
  ImportKind kind;
  std::size_t buffer_size;
  Progress* progress;
  Detection detection;  // the program as recognised (or forced), its name and version
};

// The readers, one file each (orca_reader.cpp, ...). Each reads its program's output in one
// pass with a LineReader and fills a TableBuilder.
FrequencyTable read_orca_output(const ReadRequest& request);
FrequencyTable read_qchem_output(const ReadRequest& request);
FrequencyTable read_nwchem_output(const ReadRequest& request);
FrequencyTable read_psi4_output(const ReadRequest& request);
FrequencyTable read_molden_file(const ReadRequest& request);
FrequencyTable read_gamess_output(const ReadRequest& request);
FrequencyTable read_molpro_output(const ReadRequest& request);
FrequencyTable read_turbomole_output(const ReadRequest& request);

// What a mode has, whatever the program calls it. Units in the table: cm-1, amu, mDyne/A,
// km/mol, A^4/amu.
enum class Field {
  kFrequency,      // column 1; imaginary modes negative
  kReducedMass,    // column 2
  kForceConstant,  // column 3
  kIrIntensity,    // column 4, and column 5 of an IR table
  kRamanActivity,  // column 5 of a Raman table
  kDepolarP,       // column 6 of a Raman table: depolarisation ratio, plane-polarised light
  kDepolarU,       // column 7 of a Raman table: depolarisation ratio, unpolarised light
};

// The label of a row of values in a block of modes printed side by side, e.g. "Freq [cm^-1]" (two
// words) above one value for each mode of the block.
struct RowLabel {
  std::string_view text;
  std::size_t words;  // words of the label itself
  Field field;
};

// Collects the modes of an output into the 8 columns of a Gaussian table. An output may hold
// several frequency calculations (an optimisation followed by frequencies, a scan, a compound
// job): each is a listing, and the table is the last complete one.
class TableBuilder {
 public:
  explicit TableBuilder(const ReadRequest& request);

  ImportKind kind() const { return kind_; }
  // The program and version for messages, e.g. "ORCA 6.0.1".
  const std::string& label() const { return label_; }
  ReadInfo& info() { return info_; }

  // A new listing starts at `line`. A listing that was complete stays the one to fall back on.
  void begin_listing(long long line);
  // The current listing holds all its modes.
  void end_listing();
  // The end of the file came inside the current listing, or right after its last mode where the
  // program always prints more (Q-Chem and Psi4 their thermochemistry): the modes read so far
  // end the listing, and the notes say that it may be cut off at `line`, the file's last line (a
  // copy of an output whose job still runs ends anywhere). Where an earlier listing is complete, or
  // the cut one has no modes, the cut one is dropped and the notes say so, as for a listing the
  // end of the file leaves open.
  void end_listing_cut(long long line);
  // The number the program prints for the next mode of the current listing, read on `line`:
  // fails unless it follows the one before it (a mode deleted or repeated in a damaged file).
  // The first number of a listing may be any.
  void number_mode(long long printed, long long line);
  // The program numbers the next part of the listing from its own start (Molpro numbers each of
  // its sections from 1; ORCA its frequency list, IR table and Raman table each): the next number
  // printed may be any.
  void restart_mode_numbers() { current_.numbered = false; }
  // The atoms of the structure whose modes the current listing holds, where the output lists
  // them: a table of other than 3N-6 (3N-5 when linear) modes gets a note naming both numbers.
  void set_atoms(int atoms);
  // The file ends, without a line end, in `last_line`, the file's line `line`: when that may be
  // the start of `heading` ("Normal Mo" of "Normal Modes"), a later listing was cut before it
  // began, and the notes say so.
  void note_cut_heading(std::string_view last_line, long long line, std::string_view heading);
  bool in_listing() const { return open_; }
  // The last complete listing repeats the one before it (Q-Chem prints the harmonic analysis of
  // a VPT2 run twice): it is not counted as a calculation of its own in the notes.
  void listing_repeats_previous() {
    if (complete_count_ > 1) --complete_count_;
  }
  bool has_complete_listing() const { return complete_count_ > 0; }
  int listings_begun() const { return begun_; }

  // Appends a mode to the current listing and returns its index (0-based).
  int add_mode();
  // Modes of the current listing.
  int modes() const { return current_.modes; }
  // Sets a field of mode `mode` of the current listing, read from file line `line`. Fields that
  // the kind's table has no column for are dropped.
  void set(int mode, Field field, std::string_view text, long long line);
  bool has(int mode, Field field) const;
  // The irreducible representation the output prints for mode `mode` of the current listing
  // ("B2U", "a"); kept beside the table for the read-out and the peak labels. A word that is no
  // label (is_symmetry_label, up to 8 characters), or none, leaves the mode without one.
  void set_symmetry(int mode, std::string_view label);
  // Sets the values of one labelled row of a block of `count` modes, the first being `first`,
  // from its words (label included), read from file line `line`. Fails when the row has not one
  // value for each mode or a value is no number. imaginary_suffix: a value "52.1i" is the
  // imaginary frequency -52.1.
  void set_block_row(const RowLabel& label, const std::vector<std::string_view>& words, int first,
                     int count, long long line, bool imaginary_suffix = false);

  // Throws IoError "path:line: what"; fail_row names the mode too.
  [[noreturn]] void fail(long long line, const std::string& what) const;

  // The table of the last complete listing, its rows numbered 1..n. When the last listing was
  // cut off by the end of the file the one before it is taken and the notes say so. Fails when
  // no listing is complete, and when a mode lacks its frequency or the intensity the kind sums
  // (the Raman activity of a Raman table): a Raman read of an IR-only run says so.
  // The file's last line is `last_line`; line_feed_at_end false says that it has no line end
  // (LineReader::ends_with_line_feed()): when the table's values reach that line they may be cut
  // short ("0.2634" read as "0.26"), and the notes say so.
  FrequencyTable finish(long long last_line, bool line_feed_at_end = true);

 private:
  struct Listing {
    TextGrid grid{1};
    std::vector<std::array<std::int64_t, TextGrid::kColumns>> lines{1};
    std::vector<std::string> symmetry;  // [mode], as far as any was set
    int modes = 0;
    long long first_line = 0;
    long long last_set_line = 0;  // the last line a value of the listing came from
    long long last_number = 0;    // the last mode number the program printed; 0 before any
    bool numbered = false;
    long long cut_at = 0;  // the line at which the end of the file cut the listing
    int atoms = 0;         // as the output lists them; 0 when it does not
    void clear();
  };
  int column(Field field) const;

  const std::string& path_;
  ImportKind kind_;
  std::string label_;
  ReadInfo info_;
  Listing current_;
  Listing complete_;
  bool open_ = false;
  int begun_ = 0;
  int complete_count_ = 0;
  long long cut_line_ = 0;  // first line of a listing the end of the file cut off
};

// The note on a table of `modes` modes whose structure has `atoms` atoms, e.g. "the table holds 53
// modes, where the 20 atoms the output lists have 54 vibrations (3N-6; 55 if linear)"; empty when
// the count is 3N-6 or 3N-5, or the atoms are not known (0).
std::string mode_count_note(int modes, int atoms);

// Splits a line at blanks (spaces and tabs) into words; returns how many.
std::size_t split_words(std::string_view line, std::vector<std::string_view>& words);

// Reads a number as programs print it ("-12.5", "1.0E-03", "1.0D-03", ".5"); false for anything
// else, the whole text taken.
bool parse_number(std::string_view text, double& value);

// A mode number as programs print it, e.g. "12": up to nine digits and nothing else; -1 for any
// other word.
long long mode_number(std::string_view word);

// Whether the text is a number as parse_number reads it.
bool is_number(std::string_view text);

}  // namespace vibspec
