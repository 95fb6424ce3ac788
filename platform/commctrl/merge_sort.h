// merge_sort.h - the sort behind the sort messages: stable, and safe with any comparator. Whatever a callback
// answers (inconsistent, not antisymmetric, changing between calls), the result is a permutation of the input
// and no index leaves its range; std::sort gives no such promise.
#pragma once

#include <algorithm>
#include <vector>

namespace platform::commctrl {

// compare(a, b) > 0 puts b before a; anything else keeps a first. Bottom-up merges: n log n comparisons.
template <typename T, typename Compare>
void StableMergeSort(std::vector<T>& items, Compare compare) {
  size_t n = items.size();
  if (n < 2) return;
  std::vector<T> merged(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t low = 0; low < n; low += 2 * width) {
      size_t middle = std::min(low + width, n), high = std::min(low + 2 * width, n);
      size_t i = low, j = middle, k = low;
      while (i < middle && j < high) merged[k++] = compare(items[i], items[j]) > 0 ? items[j++] : items[i++];
      while (i < middle) merged[k++] = items[i++];
      while (j < high) merged[k++] = items[j++];
    }
    items.swap(merged);
  }
}

}  // namespace platform::commctrl
