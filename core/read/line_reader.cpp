#include "core/read/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/errors.h"
#include "core/message_text.h"
#include "core/ports.h"
#include "core/read/line_count.h"
#include "core/read/text_form.h"

namespace vibspec {
namespace {

std::string not_regular_reason(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* what = S_ISFIFO(mode)   ? "a FIFO (named pipe)"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a special file";
  return std::string("it is ") + what + ", not a regular file";
}

int open_regular_file(const std::string& path) {
  // Only a regular file has an end: a FIFO, a device or a socket could block the open or the
  // reads for ever, or never end. They are refused before anything blocks: the mode is looked
  // at first, and the open does not wait for a FIFO's writer should the file change meanwhile.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw IoError("cannot open " + file_name(path) + ": " + not_regular_reason(st.st_mode));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw IoError("cannot open " + file_name(path) + ": " + std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    ::close(fd);
    throw IoError("cannot open " + file_name(path) + ": " +
                  (S_ISREG(st.st_mode) ? std::strerror(error) : not_regular_reason(st.st_mode)));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool damaged_by_nul(std::string_view line, std::string_view prefix) {
  std::size_t begin = 0;
  while (begin < line.size() && static_cast<unsigned char>(line[begin]) <= 0x20) ++begin;
  const std::string_view text = line.substr(begin);
  if (text.substr(0, prefix.size() + prefix.size()).find('\0') == std::string_view::npos) {
    return false;
  }
  // NULs in place of characters.
  if (text.size() >= prefix.size()) {
    std::size_t kept = 0;
    bool same = true;
    for (std::size_t k = 0; k < prefix.size() && same; ++k) {
      if (text[k] == '\0') continue;
      same = text[k] == prefix[k];
      ++kept;
    }
    if (same && kept < prefix.size() && 2 * kept >= prefix.size()) return true;
  }
  // NULs between the characters.
  std::size_t matched = 0;
  bool skipped = false;
  for (std::size_t k = 0; k < text.size() && matched < prefix.size(); ++k) {
    if (text[k] == '\0') {
      skipped = true;
    } else if (text[k] == prefix[matched]) {
      ++matched;
    } else {
      return false;
    }
  }
  return skipped && matched == prefix.size();
}

LineReader::LineReader(std::string path, std::size_t buffer_size, Progress* progress,
                       std::string kind)
    : path_(std::move(path)),
      kind_(std::move(kind)),
      buffer_(std::max<std::size_t>(buffer_size, 64)),
      progress_(progress) {
  fd_ = open_regular_file(path_);
  struct stat st {};
  if (::fstat(fd_, &st) == 0) size_ = static_cast<long long>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t LineReader::lines_before(std::size_t from, int lines) const {
  std::size_t start = from;
  for (int k = 0; k < lines && start > 0; ++k) {
    // start - 1 is the line feed that ends the line before; find the one before that.
    const void* feed = start >= 2 ? ::memrchr(buffer_.data(), line_end_, start - 1) : nullptr;
    start = feed == nullptr
                ? 0
                : static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
  }
  return start;
}

long long LineReader::count_lines(std::size_t from, std::size_t to, bool* nul) const {
  return count_line_feeds(buffer_.data() + from, buffer_.data() + to, nul);
}

void LineReader::refill() {
  // Keep the unfinished current line and the lines before it that a caller may still look back
  // at; move them to the front and read behind them. A line longer than the buffer makes the
  // buffer grow. The buffer's start is always a line start, so the scan back is well defined.
  const std::size_t keep_from = lines_before(pos_, kHistory + 1);
  if (keep_from > 0) {
    std::memmove(buffer_.data(), buffer_.data() + keep_from, end_ - keep_from);
    for (int k = 0; k < valid_; ++k) {
      Span& span = history(k);
      span.offset = span.offset >= keep_from ? span.offset - keep_from : 0;
    }
    pos_ -= keep_from;
    end_ -= keep_from;
  }
  if (end_ == buffer_.size()) {
    // Only the line being read can make the buffer full; the lines kept before it are shorter
    // than the limit, so the buffer stays within a few times the limit.
    if (end_ - pos_ > kMaxLineLength) {
      const std::string_view line(buffer_.data() + pos_, end_ - pos_);
      if (has_cr_line_ends(line)) throw IoError(file_name(path_) + cr_line_ends_advice());
      throw IoError(file_name(path_) + ": line " + std::to_string(line_number_ + 1) +
                    " is longer than 1 MiB; no " + kind_ + " has such lines");
    }
    buffer_.resize(buffer_.size() * 2);
  }
  // The file is read up to the size it had when it was opened: a job still writing its output
  // cannot keep the reader going for ever, and a file cut meanwhile is said to be cut, not read
  // as if it had ended there.
  const std::size_t room = buffer_.size() - end_;
  const std::size_t want = static_cast<std::size_t>(
      std::min<long long>(static_cast<long long>(room), size_ - bytes_read_));
  for (;;) {
    ssize_t n = want == 0 ? 0 : ::read(fd_, buffer_.data() + end_, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError("cannot read " + file_name(path_) + " after line " +
                    std::to_string(line_number_) + ": " + std::strerror(errno));
    }
    if (n == 0) {
      if (bytes_read_ < size_) {
        throw IoError(file_name(path_) + " shrank while it was read (" +
                      std::to_string(bytes_read_) + " of " + std::to_string(size_) +
                      " bytes); is a job still writing it?");
      }
      eof_ = true;
    }
    end_ += static_cast<std::size_t>(n);
    bytes_read_ += n;
    if (n > 0) last_byte_ = buffer_[end_ - 1];
    if (progress_ != nullptr && size_ > 0 &&
        !progress_->advance(static_cast<double>(bytes_read_) / static_cast<double>(size_))) {
      throw CancelledError();
    }
    return;
  }
}

bool LineReader::next(std::string_view& line) {
  std::size_t start = pos_;
  std::size_t scanned = pos_;
  const char* newline = nullptr;
  for (;;) {
    newline =
        static_cast<const char*>(std::memchr(buffer_.data() + scanned, line_end_, end_ - scanned));
    if (newline != nullptr || eof_) break;
    const std::size_t scanned_length = end_ - start;
    refill();
    start = pos_;
    scanned = start + scanned_length;
  }
  std::size_t stop;
  if (newline != nullptr) {
    stop = static_cast<std::size_t>(newline - buffer_.data());
    pos_ = stop + 1;
  } else {
    if (start == end_) return false;  // nothing after the last line feed
    stop = end_;
    pos_ = end_;
  }
  make_current(start, stop);
  line = current();
  return true;
}

void LineReader::make_current(std::size_t start, std::size_t stop) {
  std::size_t length = stop - start;
  if (length > 0 && buffer_[start + length - 1] == '\r') --length;
  head_ = (head_ + 1) & kHistory;
  history_[head_] = Span{start, length};
  valid_ = std::min(valid_ + 1, kHistory + 1);
  ++line_number_;
}

void LineReader::pass_lines(std::size_t to) { pass_lines(to, count_lines(pos_, to)); }

void LineReader::pass_lines(std::size_t to, long long skipped) {
  const int known = static_cast<int>(std::min<long long>(skipped, kHistory + 1));
  line_number_ += skipped - known;
  std::size_t line_start = lines_before(to, known);
  for (int k = 0; k < known; ++k) {
    const void* feed = std::memchr(buffer_.data() + line_start, '\n', to - line_start);
    const std::size_t line_stop =
        static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data());
    make_current(line_start, line_stop);
    line_start = line_stop + 1;
  }
  pos_ = to;
}

bool LineReader::skip_to(std::string_view prefix, std::string_view& line) {
  for (;;) {
    const std::string_view data(buffer_.data() + pos_, end_ - pos_);
    std::size_t from = 0;
    for (;;) {
      const std::size_t hit = data.find(prefix, from);
      if (hit == std::string_view::npos) break;
      const std::size_t at = pos_ + hit;
      // The hit counts only at the start of a line, after blanks and control characters.
      const void* feed = at > pos_ ? ::memrchr(buffer_.data() + pos_, '\n', at - pos_) : nullptr;
      const std::size_t start =
          feed == nullptr
              ? pos_
              : static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
      bool at_line_start = true;
      for (std::size_t k = start; k < at; ++k) {
        if (static_cast<unsigned char>(buffer_[k]) > 0x20) {
          at_line_start = false;
          break;
        }
      }
      if (!at_line_start) {
        from = hit + 1;
        continue;
      }
      const void* end_feed = std::memchr(buffer_.data() + at, '\n', end_ - at);
      if (end_feed == nullptr && !eof_) break;  // the line goes on past the buffer
      long long skipped = 0;
      if (stop_at_damaged(start, prefix, skipped)) {
        line = current();
        return true;
      }
      // Account for the skipped lines, then let the history show the lines before this one.
      pass_lines(start, skipped);
      const std::size_t stop =
          end_feed == nullptr
              ? end_
              : static_cast<std::size_t>(static_cast<const char*>(end_feed) - buffer_.data());
      pos_ = end_feed == nullptr ? end_ : stop + 1;
      make_current(start, stop);
      line = current();
      return true;
    }
    const void* last_feed =
        end_ > pos_ ? ::memrchr(buffer_.data() + pos_, '\n', end_ - pos_) : nullptr;
    const std::size_t whole_lines_end =
        eof_ ? end_
        : last_feed == nullptr
            ? pos_
            : static_cast<std::size_t>(static_cast<const char*>(last_feed) - buffer_.data()) + 1;
    long long skipped = 0;
    if (stop_at_damaged(whole_lines_end, prefix, skipped)) {
      line = current();
      return true;
    }
    if (eof_) {
      // No more hits: pass the rest as if it had been read, so that the line numbers and the
      // last lines of the file are known, then stop. The last line, when it has no line feed,
      // adds none to the count.
      if (last_feed != nullptr) {
        pass_lines(
            static_cast<std::size_t>(static_cast<const char*>(last_feed) - buffer_.data()) + 1,
            skipped);
      }
      if (pos_ < end_) make_current(pos_, end_);
      pos_ = end_;
      return false;
    }
    // Move up to the start of the last whole line, so a hit cut by the buffer's end is found
    // after the refill; keep the history in step on the way.
    if (last_feed != nullptr) pass_lines(whole_lines_end, skipped);
    refill();
  }
}

bool LineReader::stop_at_damaged(std::size_t to, std::string_view prefix, long long& skipped) {
  // The lines are counted anyway; NULs are looked for in the same pass, and only where there are
  // some are their lines looked at.
  bool nul = false;
  skipped = count_lines(pos_, to, &nul);
  if (!nul) return false;
  const std::size_t damaged = find_damaged(pos_, to, prefix);
  if (damaged == std::string_view::npos) return false;
  stop_at(damaged);
  return true;
}

std::size_t LineReader::find_damaged(std::size_t from, std::size_t to,
                                     std::string_view prefix) const {
  // NULs are rare in an output: one scan for them, and a look at each line that holds one.
  while (from < to) {
    const void* nul = std::memchr(buffer_.data() + from, '\0', to - from);
    if (nul == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.data());
    const void* before = at > from ? ::memrchr(buffer_.data() + from, '\n', at - from) : nullptr;
    const std::size_t start =
        before == nullptr
            ? from
            : static_cast<std::size_t>(static_cast<const char*>(before) - buffer_.data()) + 1;
    const void* after = std::memchr(buffer_.data() + at, '\n', end_ - at);
    const std::size_t stop =
        after == nullptr
            ? end_
            : static_cast<std::size_t>(static_cast<const char*>(after) - buffer_.data());
    if (damaged_by_nul(std::string_view(buffer_.data() + start, stop - start), prefix)) {
      return start;
    }
    from = stop + 1;
  }
  return std::string_view::npos;
}

void LineReader::stop_at(std::size_t start) {
  pass_lines(start);
  const void* feed = std::memchr(buffer_.data() + start, '\n', end_ - start);
  const std::size_t stop =
      feed == nullptr ? end_
                      : static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data());
  make_current(start, stop);
  pos_ = feed == nullptr ? end_ : stop + 1;
}

std::string_view LineReader::previous(int back) const {
  if (back < 0 || back > kHistory || back >= valid_) return {};
  return std::string_view(buffer_.data() + history(back).offset, history(back).length);
}

}  // namespace vibspec
