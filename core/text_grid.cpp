#include "core/text_grid.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace vibspec {
namespace {

// A new chunk's buffer starts at the size the chunk before it reached: the rows of one output
// hold texts of much the same length, so its buffer rarely grows.
constexpr std::size_t kFirstChunkText = 4096;

}  // namespace

TextGrid::TextGrid(const TextGrid& other) { *this = other; }

TextGrid& TextGrid::operator=(const TextGrid& other) {
  if (this == &other) return *this;
  // The copy packs each chunk's text: the text that edited cells held before is left behind.
  TextGrid copy;
  copy.chunks_.clear();
  copy.rows_ = other.rows_;
  copy.chunks_.reserve(other.chunks_.size());
  for (const auto& from : other.chunks_) {
    auto to = std::make_unique<Chunk>();
    std::size_t size = 0;
    for (const Cell& c : from->cells) size += c.length;
    to->text = std::make_unique_for_overwrite<char[]>(size + kSlack);
    to->capacity = size;
    for (std::size_t k = 0; k < from->cells.size(); ++k) {
      const Cell& c = from->cells[k];
      if (c.length == 0) continue;
      to->cells[k] = Cell{static_cast<std::uint32_t>(to->size), c.length};
      std::memcpy(to->text.get() + to->size, from->text.get() + c.offset, c.length);
      to->size += c.length;
    }
    copy.chunks_.push_back(std::move(to));
  }
  return *this = std::move(copy);
}

TextGrid::TextGrid(TextGrid&& other) noexcept
    : chunks_(std::move(other.chunks_)), rows_(std::exchange(other.rows_, 0)) {
  other.chunks_.clear();
}

TextGrid& TextGrid::operator=(TextGrid&& other) noexcept {
  if (this != &other) {
    chunks_ = std::move(other.chunks_);
    rows_ = std::exchange(other.rows_, 0);
    other.chunks_.clear();
  }
  return *this;
}

std::unique_ptr<TextGrid::Chunk> TextGrid::new_chunk() const {
  auto chunk = std::make_unique<Chunk>();
  chunk->capacity =
      chunks_.empty() ? kFirstChunkText : std::max(chunks_.back()->size, kFirstChunkText);
  chunk->text = std::make_unique_for_overwrite<char[]>(chunk->capacity + kSlack);
  return chunk;
}

TextGrid::Cell TextGrid::append(Chunk& chunk, std::string_view text) {
  constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
  // The text may lie in the buffer that is about to be replaced.
  const std::string kept(text);
  std::size_t live = 0;
  for (const Cell& c : chunk.cells) live += c.length;
  if (kept.size() > kLimit - std::min(live, kLimit)) {
    throw std::length_error("a table's text is longer than 4 GiB per 256 rows");
  }
  // Offsets are 32 bits: a buffer that would pass that is packed, leaving behind the text of
  // edited cells. Otherwise it doubles.
  const bool pack = chunk.size + kept.size() > kLimit;
  const std::size_t used = pack ? live : chunk.size;
  const std::size_t capacity =
      std::min(std::max(2 * chunk.capacity, used + kept.size()), std::max(kLimit, used));
  auto text_buffer = std::make_unique_for_overwrite<char[]>(capacity + kSlack);
  if (pack) {
    std::size_t size = 0;
    for (Cell& c : chunk.cells) {
      if (c.length == 0) continue;
      std::memcpy(text_buffer.get() + size, chunk.text.get() + c.offset, c.length);
      c.offset = static_cast<std::uint32_t>(size);
      size += c.length;
    }
  } else if (chunk.size > 0) {
    std::memcpy(text_buffer.get(), chunk.text.get(), chunk.size);
  }
  chunk.text = std::move(text_buffer);
  chunk.capacity = capacity;
  chunk.size = used;
  const Cell cell{static_cast<std::uint32_t>(chunk.size), static_cast<std::uint32_t>(kept.size())};
  std::memcpy(chunk.text.get() + chunk.size, kept.data(), kept.size());
  chunk.size += kept.size();
  return cell;
}

void TextGrid::set_row_count(int rows) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(rows, 1));
  const std::size_t chunks = (wanted + kChunkRows - 1) / kChunkRows;
  // Rows that go but whose chunk stays are emptied, so that a later growth finds empty cells.
  const std::size_t kept = std::min(rows_, chunks * kChunkRows);
  for (std::size_t r = wanted; r < kept; ++r) {
    Chunk& chunk = *chunks_[r / kChunkRows];
    for (int col = 0; col < kColumns; ++col) {
      chunk.cells[cell_index(col, static_cast<int>(r))] = Cell{};
    }
  }
  chunks_.resize(std::min(chunks_.size(), chunks));
  while (chunks_.size() < chunks) chunks_.push_back(new_chunk());
  rows_ = wanted;
}

void TextGrid::grow_for(std::size_t rows) {
  const std::size_t chunks = (rows + kChunkRows - 1) / kChunkRows;
  while (chunks_.size() < chunks) chunks_.push_back(new_chunk());
  rows_ = chunks * kChunkRows;
}

void TextGrid::clear_cells() {
  for (auto& chunk : chunks_) {
    chunk->cells.fill(Cell{});
    chunk->size = 0;
  }
}

bool operator==(const TextGrid& a, const TextGrid& b) {
  if (a.rows_ != b.rows_) return false;
  for (int r = 0; r < a.row_count(); ++r) {
    for (int c = 0; c < TextGrid::kColumns; ++c) {
      if (a.cell(c, r) != b.cell(c, r)) return false;
    }
  }
  return true;
}

}  // namespace vibspec
