/*
 * Reads a file one line at a time and hands each line out as a string_view into its own buffer,
 * without the trailing carriage return. next() looks for a line feed in the buffered bytes and
 * calls refill() while none is found and the file has more. refill() moves the bytes still needed
 * to the front, grows the buffer when it is full, and reads more. A view lasts only until a later
 * next() refills, since the bytes may be moved or reallocated.
 */
#include "core/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace vibspec {

LineReader::LineReader(std::string path, std::size_t buffer_size)
    : path_(std::move(path)), buffer_(std::max<std::size_t>(buffer_size, 64)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw IoError("cannot open " + path_ + ": " + std::strerror(errno));
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LineReader::refill() {
  // Keep the bytes of the remembered lines and of the unfinished current line; move them to the
  // front and read behind them. A line longer than the buffer makes the buffer grow.
  std::size_t keep_from = pos_;
  // The earliest offset still in use is the current line's start or any remembered line's, so
  // previous() keeps working after the move.
  for (int k = 0; k < valid_; ++k) keep_from = std::min(keep_from, history_[k].offset);
  if (keep_from > 0) {
    std::memmove(buffer_.data(), buffer_.data() + keep_from, end_ - keep_from);
    for (int k = 0; k < valid_; ++k) history_[k].offset -= keep_from;
    pos_ -= keep_from;
    end_ -= keep_from;
  }
  // A buffer still full after the move holds one unfinished line, so it doubles to make room for
  // the read, e.g. 64 kept bytes in a buffer of 64 grow it to 128.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError("cannot read " + path_ + " after line " + std::to_string(line_number_) + ": " +
                    std::strerror(errno));
    }
    if (n == 0) eof_ = true;
    end_ += static_cast<std::size_t>(n);
    return;
  }
}

bool LineReader::next(std::string_view& line) {
  std::size_t start = pos_;
  std::size_t scanned = pos_;
  const char* newline = nullptr;
  for (;;) {
    newline = static_cast<const char*>(std::memchr(buffer_.data() + scanned, '\n', end_ - scanned));
    if (newline != nullptr || eof_) break;
    // refill() shifts the offsets, so the length already scanned is kept relative to the line's
    // start and the search resumes just past it.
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
  std::size_t length = stop - start;
  if (length > 0 && buffer_[start + length - 1] == '\r') --length;
  for (int k = kHistory; k > 0; --k) history_[k] = history_[k - 1];
  history_[0] = Span{start, length};
  valid_ = std::min(valid_ + 1, kHistory + 1);
  ++line_number_;
  line = std::string_view(buffer_.data() + start, length);
  return true;
}

std::string_view LineReader::previous(int back) const {
  // back counts from the line last returned; back >= valid_ asks for lines not read yet, e.g.
  // after two lines only back 1 answers.
  if (back < 1 || back > kHistory || back >= valid_) return {};
  return std::string_view(buffer_.data() + history_[back].offset, history_[back].length);
}

}  // namespace vibspec
