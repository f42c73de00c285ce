#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace vibspec {

// Asks the system to back the reserved room of a large array with 2 MiB pages where it can
// (Linux's transparent huge pages on request), before anything is written to it. Filling a
// fresh array faults its memory in one page at a time, and a 4 KiB page costs microseconds on a
// virtual machine: the 16 MB of a million measured points fault in about 8x faster this way.
// Only the whole 2 MiB pages inside the room are asked for; smaller arrays, other systems and a
// refusal leave everything as it was. The values are not touched.
void advise_large_pages(const void* data, std::size_t bytes);

// array.reserve(n), the new room advised as above before anything is written to it: an array
// that a reader fills from a file (a million measured points, a row per mode of a large output)
// faults its memory in as large pages.
template <class T>
void reserve_large(std::vector<T>& array, std::size_t n) {
  if (n <= array.capacity()) return;
  std::vector<T> grown;
  grown.reserve(n);
  advise_large_pages(grown.data(), grown.capacity() * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(array.begin()),
               std::make_move_iterator(array.end()));
  array.swap(grown);
}

// array.resize(n, value) into room reserved as reserve_large does.
template <class T>
void resize_large(std::vector<T>& array, std::size_t n, const T& value = T()) {
  reserve_large(array, n);
  array.resize(n, value);
}

}  // namespace vibspec
