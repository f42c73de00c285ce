#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vibspec {

class Progress;

// Whether line, after leading characters up to U+0020, begins with prefix damaged by NUL bytes:
// NULs in place of some of its characters (at least half of them left), or NULs between them.
// A crash or a bad copy leaves runs of NULs in a file; a line that was meant to begin with
// prefix must not pass for any other line.
bool damaged_by_nul(std::string_view line, std::string_view prefix);

// Reads a file line by line through a large buffer, keeping the last few lines readable so that
// a caller that recognises a line can still look back at the lines before it. A line ends at a
// line feed; a carriage return before it is dropped. Throws IoError naming the path.
//
// Only regular files are read: a FIFO, a device or a socket is refused before anything blocks.
// The file is read up to the size it had when it was opened; one that shrinks meanwhile ends the
// read with an error.
// A line longer than kMaxLineLength ends the read with an error naming the line: Gaussian writes
// lines of at most a few hundred characters, so no output is refused, and the memory stays
// within a few times the limit whatever the file holds (no line feeds at all, for example).
class LineReader {
 public:
  // Seven: the last line of a Gaussian Raman mode block sees its first line six lines back and
  // the symmetry line above it seven, so a complete block is read without copying its lines.
  // One less than a power of two, as the history is a ring.
  static constexpr int kHistory = 7;
  static_assert((kHistory & (kHistory + 1)) == 0);
  static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

  // progress, when given, hears the share of the file read after every read and may cancel
  // (CancelledError).
  // kind names the files read in the message on a line too long, e.g. "Gaussian output".
  explicit LineReader(std::string path, std::size_t buffer_size = 1 << 20,
                      Progress* progress = nullptr, std::string kind = "Gaussian output");
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Lines end at a carriage return alone, as text files of old Mac OS have them, instead of at a
  // line feed: for next() only (skip_to() looks for line feeds). Set before the first line.
  void use_cr_line_ends() { line_end_ = '\r'; }
  // The next line, valid until the following call; false at the end of the file.
  bool next(std::string_view& line);
  // Skips to the next line whose text, after leading characters up to U+0020, begins with
  // `prefix`, or that damaged_by_nul(line, prefix) says was meant to, and makes it the current
  // line; previous() then gives the lines before it as if every line had been read. Much faster
  // than next() through long stretches of other text. False at the end of the file.
  bool skip_to(std::string_view prefix, std::string_view& line);
  // The line read `back` calls before the current one (1..kHistory), the current line for 0;
  // empty before the first line of the file. Once next() or skip_to() has said false, the last
  // lines of the file.
  std::string_view previous(int back) const;
  // How many bytes of the file, as large as it was when opened, come after the current line.
  long long bytes_left() const { return size_ - bytes_read_ + static_cast<long long>(end_ - pos_); }
  // 1-based number of the current line.
  long long line_number() const { return line_number_; }
  // Whether the file, as far as it has been read, ends with a line feed (or is empty): after the
  // end, false says that the last line was cut off.
  bool ends_with_line_feed() const { return bytes_read_ == 0 || last_byte_ == line_end_; }
  // Whether the current line is the file's last and has no line end: a copy of an output whose
  // job still writes it ends there, perhaps in the middle of a word ("Normal Modes of imag").
  bool at_unterminated_end() const { return bytes_left() == 0 && last_byte_ != line_end_; }

 private:
  void refill();
  // Offset of the start of the line `lines` lines before the line that starts at `from`.
  std::size_t lines_before(std::size_t from, int lines) const;
  // Counts the line feeds in [from, to); nul, when given, is set when a NUL lies there.
  long long count_lines(std::size_t from, std::size_t to, bool* nul = nullptr) const;
  void make_current(std::size_t start, std::size_t stop);
  // Moves past the lines from the read position up to the line start `to`, counting them and
  // remembering the last few as if each had been read.
  void pass_lines(std::size_t to);
  // The same, with the line feeds up to `to` already counted.
  void pass_lines(std::size_t to, long long skipped);
  // Counts the line feeds from the read position up to the line start `to` into skipped; when a
  // line there is damaged_by_nul, makes it the current line instead and returns true.
  bool stop_at_damaged(std::size_t to, std::string_view prefix, long long& skipped);
  // The start of the first line in [from, to) that damaged_by_nul(line, prefix) accepts;
  // std::string_view::npos when none. from is a line start.
  std::size_t find_damaged(std::size_t from, std::size_t to, std::string_view prefix) const;
  // Makes the line at start, which ends before the end of the data read, the current one.
  void stop_at(std::size_t start);

  struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  std::string path_;
  std::string kind_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;  // next unread byte
  std::size_t end_ = 0;  // end of valid data
  bool eof_ = false;
  Progress* progress_ = nullptr;
  long long bytes_read_ = 0;
  long long size_ = 0;
  long long line_number_ = 0;
  char last_byte_ = '\n';
  char line_end_ = '\n';
  Span& history(int back) { return history_[(head_ - back) & kHistory]; }
  const Span& history(int back) const { return history_[(head_ - back) & kHistory]; }
  std::string_view current() const {
    return std::string_view(buffer_.data() + history(0).offset, history(0).length);
  }

  // A ring: history(0) the current line, history(k) the line k calls back.
  Span history_[kHistory + 1];
  int head_ = 0;
  int valid_ = 0;  // how many entries of history_ hold a line
};

}  // namespace vibspec
