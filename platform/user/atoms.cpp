// atoms.cpp - the global and local atom tables: reference-counted 16-bit numbers for case-insensitive names.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "user/window_internal.h"
#include "win/error.h"
#include "win/text.h"

namespace {

// Gives names 16-bit numbers in two separate tables, one global and one local, behind the exported
// atom calls. Integer atoms, numbers below 0xC000, stand for themselves and are never stored. For
// string atoms, m_index leads from the upper-cased name to the number, and m_entries from the
// number to the names and the reference count. The two maps change together under m_mutex, so each
// entry in one has its partner in the other.
constexpr ATOM kFirstStringAtom = 0xC000;
constexpr size_t kMaxAtomName = 255;

class AtomTable {
 public:
  // Returns 0 with an error set on failure. Adding "Foo" and then "FOO" gives the same atom with a
  // count of 2, and Name keeps answering "Foo", the spelling that came first.
  ATOM Add(LPCWSTR name) {
    if (ATOM integer; IntegerAtom(name, &integer)) return integer;
    std::u16string_view view(name);
    if (view.empty() || view.size() > kMaxAtomName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::lock_guard lock(m_mutex);
    auto key = text::ToUpper(view);
    if (auto found = m_index.find(key); found != m_index.end()) {
      ++m_entries[found->second].references;
      return found->second;
    }
    // The lowest free number, so that a name added again after its deletion may get a different value.
    ATOM atom = kFirstStringAtom;
    // 0xFFFF is the last number tried; one step further would wrap the 16-bit value to 0.
    while (m_entries.count(atom)) {
      if (atom == 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
      }
      ++atom;
    }
    // The index takes its copy of the key first, because the next line moves the key away.
    m_index[key] = atom;
    m_entries[atom] = Entry{std::move(key), std::u16string(view), 1};
    return atom;
  }

  // Success is 0 and failure is the atom itself. Each successful Add of a string needs its own
  // Delete, as the name goes only when the count reaches 0.
  ATOM Delete(ATOM atom) {
    if (atom < kFirstStringAtom) return atom ? 0 : atom;
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(atom);
    if (it == m_entries.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return atom;
    }
    if (--it->second.references == 0) {
      m_index.erase(it->second.key);
      m_entries.erase(it);
    }
    return 0;
  }

  ATOM Find(LPCWSTR name) {
    if (ATOM integer; IntegerAtom(name, &integer)) return integer;
    return FindName(text::View(name));
  }

  // A name that is no integer atom. ASCII names, what windows name their properties with, are folded without
  // an allocation.
  ATOM FindName(std::u16string_view name) {
    // Both buffers are declared out here because key only points into one of them and must stay
    // valid for the lookup.
    char16_t folded[kMaxAtomName];
    std::u16string upper;
    std::u16string_view key;
    if (name.size() <= kMaxAtomName && std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; })) {
      for (size_t i = 0; i < name.size(); ++i)
        folded[i] = name[i] >= u'a' && name[i] <= u'z' ? static_cast<char16_t>(name[i] - (u'a' - u'A')) : name[i];
      key = std::u16string_view(folded, name.size());
    } else {
      upper = text::ToUpper(name);
      key = upper;
    }
    std::lock_guard lock(m_mutex);
    if (auto found = m_index.find(key); found != m_index.end()) return found->second;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }

  UINT Name(ATOM atom, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::u16string name;
    if (atom == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (atom < kFirstStringAtom) {
      name = text::Format(u"#%u", static_cast<unsigned>(atom));
    } else {
      std::lock_guard lock(m_mutex);
      auto it = m_entries.find(atom);
      if (it == m_entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
      }
      name = it->second.name;
    }
    // Cuts the name to size - 1 characters plus the terminator and returns the length after the
    // cut: "Window" with a size of 4 gives "Win" and 3.
    lstrcpynW(buffer, name.c_str(), size);
    return static_cast<UINT>(lstrlenW(buffer));
  }

 private:
  struct Entry {
    std::u16string key;
    std::u16string name;
    int references = 0;
  };
  // Window properties look their names up on every message: by key, not by a walk over every atom.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>{}(key); }
  };
  std::unordered_map<std::u16string, ATOM, KeyHash, std::equal_to<>> m_index;

  // MAKEINTATOM values and "#123" names stand for themselves.
  static bool IntegerAtom(LPCWSTR name, ATOM* atom) {
    uintptr_t value;
    // Null ends as 0 and is refused below, which keeps it from reaching the string code in Add and
    // Find.
    if (!name) {
      value = 0;
    } else if (IS_INTRESOURCE(name)) {
      value = reinterpret_cast<uintptr_t>(name);
    } else if (name[0] == u'#') {
      value = 0;
      for (const char16_t* p = name + 1; *p; ++p) {
        if (*p < u'0' || *p > u'9' || value > 0xFFFF) return false;
        value = value * 10 + static_cast<uintptr_t>(*p - u'0');
      }
      if (!name[1]) return false;
    } else {
      return false;
    }
    // True means only that the name had the form of an integer atom; out of range it yields atom 0
    // with the error set. "#123" gives 123, while "#49152" is refused, since 49152 is 0xC000, the
    // first string atom.
    if (value == 0 || value >= kFirstStringAtom) {
      SetLastError(ERROR_INVALID_PARAMETER);
      *atom = 0;
      return true;
    }
    *atom = static_cast<ATOM>(value);
    return true;
  }

  std::mutex m_mutex;
  std::map<ATOM, Entry> m_entries;
};

AtomTable& GlobalAtoms() {
  static auto* table = new AtomTable;
  return *table;
}

AtomTable& LocalAtoms() {
  static auto* table = new AtomTable;
  return *table;
}

}  // namespace

namespace platform::user {

ATOM FindGlobalAtom(std::u16string_view name) {
  if (name.starts_with(u'#')) {  // "#123" stands for itself
    // Find reads up to a terminator, which a view need not have.
    std::u16string copy(name);
    return GlobalAtoms().Find(copy.c_str());
  }
  return GlobalAtoms().FindName(name);
}

}  // namespace platform::user

WINBASEAPI ATOM WINAPI GlobalAddAtomW(LPCWSTR name) { return GlobalAtoms().Add(name); }
WINBASEAPI ATOM WINAPI GlobalDeleteAtom(ATOM atom) { return GlobalAtoms().Delete(atom); }
WINBASEAPI ATOM WINAPI GlobalFindAtomW(LPCWSTR name) { return GlobalAtoms().Find(name); }
WINBASEAPI UINT WINAPI GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size) {
  return GlobalAtoms().Name(atom, buffer, size);
}
WINBASEAPI ATOM WINAPI AddAtomW(LPCWSTR name) { return LocalAtoms().Add(name); }
WINBASEAPI ATOM WINAPI DeleteAtom(ATOM atom) { return LocalAtoms().Delete(atom); }
WINBASEAPI ATOM WINAPI FindAtomW(LPCWSTR name) { return LocalAtoms().Find(name); }
WINBASEAPI UINT WINAPI GetAtomNameW(ATOM atom, LPWSTR buffer, int size) { return LocalAtoms().Name(atom, buffer, size); }
