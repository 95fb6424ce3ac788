// gridlet_description.cpp - finding a Gridlet along a library list and reading its form.
#include "gridlet_description.h"

#include <qxshr190.h>

#include "source/compiled_entry.h"

namespace qxgte {
namespace {

// Walks a library list until one library yields the Gridlet, then wraps its form in a tagged
// description. In each library the source entry is tried before the compiled one, and both readers
// answer with this three-way result. Missing lets the search go on, to the compiled entry or the
// next library, while Read and Damaged both end it.
enum class GridletFound { Missing, Read, Damaged };

// Closes a library on every path out.
class OpenLibrary {
 public:
  explicit OpenLibrary(LPCWSTR path) : m_library(ShrLibraryOpen(nullptr, path, SHR_LIBRARY_READ, 0)) {}
  ~OpenLibrary() {
    if (m_library) ShrLibraryClose(m_library);
  }
  OpenLibrary(const OpenLibrary&) = delete;
  OpenLibrary& operator=(const OpenLibrary&) = delete;
  HLIBRARY Get() const { return m_library; }

 private:
  HLIBRARY m_library;
};

// One entry of the library: Missing when it is not there, Damaged when it is there but does not read.
GridletFound ReadEntry(HLIBRARY library, const std::u16string& entry, std::string* bytes) {
  if (qxvm::ReadLibraryEntry(library, entry.c_str(), bytes)) return GridletFound::Read;
  // The last error is still the one the failed read left, so no other call may come between the
  // two lines.
  return GetLastError() == ERROR_FILE_NOT_FOUND ? GridletFound::Missing : GridletFound::Damaged;
}

GridletFound ReadSource(HLIBRARY library, std::u16string_view name, qxvm::GridletForm* form) {
  std::string bytes;
  GridletFound found = ReadEntry(library, std::u16string(name) + u".srd", &bytes);
  if (found != GridletFound::Read) return found;
  std::u16string text;
  qxvm::SourceError error;
  // Bytes that do not convert to text count as damage, as does text that does not parse; the
  // details in error are dropped.
  if (!qxvm::FormTextFromBytes(bytes.data(), bytes.size(), &text, &error)) return GridletFound::Damaged;
  return qxvm::ParseGridletForm(text, form, &error) ? GridletFound::Read : GridletFound::Damaged;
}

// A library without the source, such as a runtime library, still holds what the source compiled into.
GridletFound ReadCompiled(HLIBRARY library, std::u16string_view name, qxvm::GridletForm* form) {
  std::string bytes;
  GridletFound found = ReadEntry(library, std::u16string(name) + u".gto", &bytes);
  if (found != GridletFound::Read) return found;
  qxvm::CompiledEntry entry;
  // An entry can decode well and still hold another kind of object, whose gridlet member would not
  // be the form asked for.
  if (!qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry) || entry.kind != u'd')
    return GridletFound::Damaged;
  *form = std::move(entry.gridlet);
  return GridletFound::Read;
}

GridletFound ReadFromLibrary(LPCWSTR path, std::u16string_view name, qxvm::GridletForm* form) {
  OpenLibrary library(path);
  // A library that does not open counts as Missing, which sends the search on to the next one.
  if (!library.Get()) return GridletFound::Missing;
  GridletFound found = ReadSource(library.Get(), name, form);
  // A damaged source returns here too, so the compiled entry is not used to cover for it.
  if (found != GridletFound::Missing) return found;
  return ReadCompiled(library.Get(), name, form);
}

}  // namespace

GridletDescription* DescriptionFromHandle(void* handle) {
  auto* description = static_cast<GridletDescription*>(handle);
  // The tag is read through the pointer, so the handle must be null or point to readable memory.
  return description && description->tag == GridletDescription::kTag ? description : nullptr;
}

std::unique_ptr<GridletDescription> ReadGridletDescription(const LPCWSTR* libraries, LONG count,
                                                           std::u16string_view name) {
  for (LONG i = 0; i < count; ++i) {
    LPCWSTR path = libraries[i];
    if (!path || !path[0]) continue;
    auto form = std::make_shared<qxvm::GridletForm>();
    GridletFound found = ReadFromLibrary(path, name, form.get());
    // With the Gridlet absent from the first library, damaged in the second and intact in the
    // third, the answer is null with ERROR_INVALID_DATA; the third is not opened.
    if (found == GridletFound::Missing) continue;
    if (found == GridletFound::Damaged) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    auto description = std::make_unique<GridletDescription>();
    description->library = path;
    description->name = name;
    description->form = std::move(form);
    return description;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

}  // namespace qxgte
