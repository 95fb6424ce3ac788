// compiler.h - keeps a workspace's libraries and their object sources in step, one object at a time,
// through the painter's compiler service.
#pragma once

#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// Results of the operations: 0 done or nothing to do, 1 the engine is not initialised, 13 no entry name,
// 14 no active source control, -1 any other failure.
class CCompiler final : public ICompiler {
 public:
  static CCompiler* Create();

  // Writes the entry's source into the library's source folder.
  LONG ExportObjects(LPCWSTR library, LPCWSTR entry, BYTE exportName) override;
  // Imports the object's source file into the library and compiles it, unless the library already holds
  // that source. value1 and value2 go to the painter as the IDE object and the target.
  LONG ImportObjects(LPCWSTR library, LPCWSTR object, LONG entryType, BYTE exportName, void* value1,
                     void* value2) override;
  LONG Reserved2() override { return -1; }
  LONG Reserved3() override { return -1; }
  // Deletes the entry's source file through the workspace's client, or from the disk.
  LONG DeleteObjectSource(LPCWSTR library, LPCWSTR entry) override;
  // The export names of the library's objects, copied into the caller's buffers.
  LONG ListObjects(LPCWSTR path, LPWSTR* names, LONG* count) override;
  void Release() override;
};

// Writes the object of a source file out of its library again (before a commit); 1 when asked, else 0.
int ExportSourceFileFromLibrary(const std::u16string& sourceFile, ICompiler& compiler);
// Imports one source file into the library (after a pull or an update) with the item's target; 0 when it
// was imported or nothing was to be done, -1 on failure (with a line).
int ImportFile(IUnknown* ideObject, const std::u16string& path, ICompiler& compiler, IUnknown* item,
               const std::u16string& library);
// Has the painter import the changed sources of the source folder's library for the item's target; 0 when
// the path is no library's source folder, else 1.
LONG ImportLibrarySources(const std::u16string& sourcePath, IUnknown* item, IUnknown* ideObject);
// The libraries of every target of the IDE object's workspace; 1.
int ReadWorkspaceTargets(std::vector<std::u16string>& list, IUnknown* ideObject);
// The libraries of the target's library list; 1.
int ReadTargetLibraries(std::vector<std::u16string>& list, const std::u16string& target);
// The libraries of the first selected item that has a path; 0 when none has.
int ReadSelectionLibraries(IQX_EnumObjects* selection, IUnknown* ideObject, std::vector<std::u16string>& list);

}  // namespace SourceControlNS
