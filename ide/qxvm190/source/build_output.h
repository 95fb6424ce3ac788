// build_output.h - the library file a build writes: made aside in its folder, renamed into place when whole.
#pragma once

#include <qxshr190.h>

#include <memory>
#include <string>
#include <string_view>

namespace qxvm {

class BuildOutput {
 public:
  // Makes an empty library beside path, of the kind path's extension gives. Null, with last error set, when
  // the library cannot be made, or path is there already, unless replaceLibrary lets a library there (and
  // nothing else) be replaced at the commit: it stays as it was until then, and when the build fails.
  // ERROR_ACCESS_DENIED for a read-only one, ERROR_FILE_EXISTS for anything else there.
  static std::unique_ptr<BuildOutput> Create(ShrPool* pool, const std::u16string& path, LPCWSTR comment,
                                             bool replaceLibrary = false);
  // Discards the file unless it was committed.
  ~BuildOutput();
  BuildOutput(const BuildOutput&) = delete;
  BuildOutput& operator=(const BuildOutput&) = delete;

  [[nodiscard]] bool Write(LPCWSTR name, LPCWSTR comment, const std::string& bytes);
  // Commits what was written and renames the file into place, over the library there when it may be replaced:
  // false, leaving nothing behind, when the file cannot be finished or the name was taken meanwhile.
  [[nodiscard]] bool Commit();

 private:
  BuildOutput(std::u16string path, std::u16string aside, bool replace)
      : m_path(std::move(path)), m_aside(std::move(aside)), m_replace(replace) {}
  void Discard();

  std::u16string m_path;
  std::u16string m_aside;
  HLIBRARY m_library = nullptr;
  bool m_replace = false;
  bool m_committed = false;
};

}  // namespace qxvm
