// counted.h - reference counting for the fakes: one count for all the interfaces a fake implements, and
// the last Release deletes it. Each fake answers its own interface queries.
#pragma once

#include <windows.h>

#include <atomic>

namespace fakes {

template <typename... Interfaces>
class Counted : public Interfaces... {
 public:
  virtual ~Counted() = default;
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> m_references{1};
};

}  // namespace fakes
