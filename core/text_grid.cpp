#include "core/text_grid.h"

#include <algorithm>
#include <mutex>

namespace vibspec {
namespace {

// At most 64 MB of empty rows are kept for later tables.
constexpr std::size_t kStoredChunks = 256;

struct ChunkStore {
  std::mutex mutex;
  std::vector<std::array<std::string, TextGrid::kColumns>*> chunks;
  ~ChunkStore() {
    for (auto* rows : chunks) delete[] rows;
  }
};

ChunkStore& chunk_store() {
  static ChunkStore store;
  return store;
}

}  // namespace

void TextGrid::ChunkReturn::operator()(Row* rows) const {
  for (std::size_t r = 0; r < kChunkRows; ++r) {
    for (auto& text : rows[r]) {
      // Long texts give their memory back; short ones live inside the string itself.
      if (text.capacity() > 15) {
        std::string().swap(text);
      } else {
        text.clear();
      }
    }
  }
  ChunkStore& store = chunk_store();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.chunks.size() < kStoredChunks) {
      store.chunks.push_back(rows);
      return;
    }
  }
  delete[] rows;
}

TextGrid::Chunk TextGrid::new_chunk() {
  ChunkStore& store = chunk_store();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.chunks.empty()) {
      Row* rows = store.chunks.back();
      store.chunks.pop_back();
      return Chunk(rows);
    }
  }
  return Chunk(new Row[kChunkRows]);
}

TextGrid::TextGrid(const TextGrid& other) { *this = other; }

TextGrid& TextGrid::operator=(const TextGrid& other) {
  if (this == &other) return *this;
  chunks_.clear();
  rows_ = 0;
  set_row_count(other.row_count());
  for (std::size_t r = 0; r < rows_; ++r) at(r) = other.at(r);
  return *this;
}

void TextGrid::set_row_count(int rows) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(rows, 1));
  // Rows that go are emptied, so that a later growth finds empty cells.
  for (std::size_t r = wanted; r < rows_; ++r) at(r) = Row{};
  const std::size_t chunks = (wanted + kChunkRows - 1) / kChunkRows;
  while (chunks_.size() < chunks) chunks_.push_back(new_chunk());
  chunks_.resize(chunks);
  rows_ = wanted;
}

void TextGrid::clear_cells() {
  for (std::size_t r = 0; r < rows_; ++r) {
    for (auto& text : at(r)) text.clear();
  }
}

bool operator==(const TextGrid& a, const TextGrid& b) {
  if (a.rows_ != b.rows_) return false;
  for (std::size_t r = 0; r < a.rows_; ++r) {
    if (a.at(r) != b.at(r)) return false;
  }
  return true;
}

}  // namespace vibspec
