// style_path.cpp - finding the style library: in the IDE's library list, else beside the IDE's program.
#include "style_path.h"

#include <qxdev190.h>

#include "context_target.h"

namespace qxdev {
namespace {

std::u16string_view FileNameOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool IsLibraryFile(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Where the IDE is installed: its program's folder.
std::u16string ProgramFolder() {
  WCHAR program[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string path(program, length);
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

}  // namespace

bool IsStyleLibrary(std::u16string_view path) {
  std::u16string_view name = FileNameOf(path);
  return text::EqualNoCase(name, DEV_STYLE_TRADITIONAL) || text::EqualNoCase(name, DEV_STYLE_CONTEMPORARY);
}

std::u16string FindStyleLibrary() {
  // The list decides: the last style library in it is the one its objects were made against.
  if (void* session = SessionOf(SysGetContext())) {
    auto libraries = SessionLibraries(session);
    for (auto library = libraries.rbegin(); library != libraries.rend(); ++library)
      if (IsStyleLibrary(*library)) return *library;
  }
  std::u16string folder = ProgramFolder();
  if (folder.empty()) return {};
  std::u16string installed = folder + DEV_STYLE_TRADITIONAL;
  return IsLibraryFile(installed) ? installed : std::u16string();
}

}  // namespace qxdev
