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

template <class T>
void advise_large_pages(const std::vector<T>& array) {
  advise_large_pages(array.data(), array.capacity() * sizeof(T));
}

// array.resize(n, value), the room for a larger array advised as above before it is filled: an
// array that grows with a file (a row per mode of an output of a million modes) faults its
// memory in as large pages.
template <class T>
void resize_large(std::vector<T>& array, std::size_t n, const T& value = T()) {
  if (n > array.capacity()) {
    std::vector<T> grown;
    grown.reserve(n);
    advise_large_pages(grown);
    grown.insert(grown.end(), std::make_move_iterator(array.begin()),
                 std::make_move_iterator(array.end()));
    array.swap(grown);
  }
  array.resize(n, value);
}

}  // namespace vibspec
