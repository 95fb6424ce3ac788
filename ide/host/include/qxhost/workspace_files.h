// workspace_files.h - workspace (".qxw") and target (".qxt") files as the host writes and reads them.
#pragma once

#include <string>
#include <vector>

#define QXHOST_API __attribute__((visibility("default")))

namespace qxhost {

// Longest line the readers take, in characters, line end excluded.
inline constexpr size_t kMaxLineLength = 10240;

struct TargetDefinition {
  std::u16string path;             // the target file
  std::u16string applicationName;  // lower case, as the system's reader sees it
  std::u16string applicationLibrary;
  std::vector<std::u16string> libraries;  // the library list, application library included where listed
  std::vector<std::u16string> assemblies = {};  // the metadata files of the .NET assemblies it references
  long kind = 0;                // "kind": the kind of target; 0 an application
  std::u16string folder = {};   // "folder": a target bound to a folder has its files there and no library list
};

// A Gridlet project file (".gtp"): one library path per line, relative to the file's folder or full.
struct ProjectDefinition {
  std::u16string path;
  std::vector<std::u16string> libraries;
};

struct WorkspaceDefinition {
  std::u16string path;
  std::vector<std::u16string> targets;  // full paths, in file order
  std::u16string currentTarget;         // empty: the first target
};

// Each reader answers an empty text when the file was read, else what is wrong with it.
QXHOST_API std::u16string ReadWorkspaceFile(const std::u16string& path, WorkspaceDefinition& out);
QXHOST_API std::u16string ReadTargetFile(const std::u16string& path, TargetDefinition& out);
QXHOST_API std::u16string ReadProjectFile(const std::u16string& path, ProjectDefinition& out);
// The writers store paths relative to the file's folder; the library list names a library on another drive
// by its full path. A workspace's targets and a target's application library must lie on the file's drive,
// which is all the system's readers take (ERROR_NOT_SAME_DEVICE otherwise). False with last error set when
// writing failed.
QXHOST_API bool WriteWorkspaceFile(const WorkspaceDefinition& workspace);
QXHOST_API bool WriteTargetFile(const TargetDefinition& target);
QXHOST_API bool WriteProjectFile(const ProjectDefinition& project);

// How messages name a file: by its Windows path, or, once the program asks for it, by the host path that
// the user knows. The Windows path stays what every other part of the host works with.
QXHOST_API void NameFilesByHostPath(bool on);
QXHOST_API std::u16string ShownPath(const std::u16string& path);

// "C:\w\x" for "C:\w\x.qxw".
QXHOST_API std::u16string WithoutExtension(const std::u16string& path);

}  // namespace qxhost
