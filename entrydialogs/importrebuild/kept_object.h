// kept_object.h - the entries of an object as they were before an import, kept in a scratch library so that
// an import whose object does not compile can put them back: the library then holds exactly what it held.
#pragma once

#include <qxshr190.h>

#include <string>
#include <vector>

namespace qxlib {

class KeptObject {
 public:
  // The object's entries by name (source, binary, compiled) in the library.
  KeptObject(ShrPool* pool, LPCWSTR library, std::vector<std::u16string> names);
  ~KeptObject();
  KeptObject(const KeptObject&) = delete;
  KeptObject& operator=(const KeptObject&) = delete;

  // Copies the entries that exist aside: false when one cannot be kept, and then nothing may be replaced.
  [[nodiscard]] bool Keep();
  // True when the library held any of the entries before.
  bool Existed() const { return !m_kept.empty(); }
  // Puts the kept entries back, comment and time included, and deletes those that were not there, in one
  // batch: false when that failed (the library is then as the import left it).
  [[nodiscard]] bool PutBack();

 private:
  ShrPool* m_pool;
  std::u16string m_library;
  std::vector<std::u16string> m_names;
  std::vector<std::u16string> m_kept;
  std::u16string m_scratch;
};

}  // namespace qxlib
