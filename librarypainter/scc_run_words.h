// scc_run_words.h - the per-run arrays of the source-control commands: n zeroed words from ShrAlloc, freed
// with ShrFree when the run ends; texts put into them are freed by their owners first.
#pragma once

#include <qxshr190.h>

#include <cstring>

namespace qxlib {

template <typename T>
struct SccRunWords {
  explicit SccRunWords(LONG n) : count(n > 0 ? n : 1), words(static_cast<T*>(ShrAlloc(sizeof(T) * count))) {
    if (words) std::memset(words, 0, sizeof(T) * count);
  }
  ~SccRunWords() { ShrFree(words); }
  SccRunWords(const SccRunWords&) = delete;
  SccRunWords& operator=(const SccRunWords&) = delete;
  LONG count;  // at least one, so that an empty run still has an array
  T* words;
};

}  // namespace qxlib
