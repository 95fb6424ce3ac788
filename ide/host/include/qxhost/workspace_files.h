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
};

struct WorkspaceDefinition {
  std::u16string path;
  std::vector<std::u16string> targets;  // full paths, in file order
  std::u16string currentTarget;         // empty: the first target
};

// Each reader answers an empty text when the file was read, else what is wrong with it.
QXHOST_API std::u16string ReadWorkspaceFile(const std::u16string& path, WorkspaceDefinition& out);
QXHOST_API std::u16string ReadTargetFile(const std::u16string& path, TargetDefinition& out);
// The writers store paths relative to the file's folder. False with last error set when writing failed.
QXHOST_API bool WriteWorkspaceFile(const WorkspaceDefinition& workspace);
QXHOST_API bool WriteTargetFile(const TargetDefinition& target);

// "C:\w\x" for "C:\w\x.qxw".
QXHOST_API std::u16string WithoutExtension(const std::u16string& path);

}  // namespace qxhost
