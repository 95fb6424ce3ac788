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
  // path is there already or the library cannot be made.
  static std::unique_ptr<BuildOutput> Create(ShrPool* pool, const std::u16string& path, LPCWSTR comment);
  // Discards the file unless it was committed.
  ~BuildOutput();
  BuildOutput(const BuildOutput&) = delete;
  BuildOutput& operator=(const BuildOutput&) = delete;

  [[nodiscard]] bool Write(LPCWSTR name, LPCWSTR comment, const std::string& bytes);
  // Commits what was written and renames the file into place: false, leaving nothing behind, when the file
  // cannot be finished or the name was taken meanwhile.
  [[nodiscard]] bool Commit();

 private:
  BuildOutput(std::u16string path, std::u16string aside) : m_path(std::move(path)), m_aside(std::move(aside)) {}
  void Discard();

  std::u16string m_path;
  std::u16string m_aside;
  HLIBRARY m_library = nullptr;
  bool m_committed = false;
};

}  // namespace qxvm
