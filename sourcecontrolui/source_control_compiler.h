// source_control_compiler.h - the painter's compiler service for the engine: object sources written out of
// the libraries into the working copy, brought back in after a checkout and compiled, and the libraries
// of a workspace or target. One object per engine request.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>

#include <map>
#include <string>
#include <vector>

#include "framework/holders/shared_allocation.h"
#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// Codes that the failing step reports.
inline constexpr LONG kCompilerNoArgument = 300;
inline constexpr LONG kCompilerNoFolder = 301;
inline constexpr LONG kCompilerNoLibrary = 302;
inline constexpr LONG kCompilerNoListBox = 303;
inline constexpr LONG kCompilerNoEntries = 304;
inline constexpr LONG kCompilerNoPath = 305;
inline constexpr LONG kCompilerNoText = 307;
inline constexpr LONG kCompilerNotWritten = 308;
inline constexpr LONG kCompilerNoDot = 311;
inline constexpr LONG kCompilerInUse = 312;
inline constexpr LONG kCompilerApplication = 317;

// Library path to the source files to import into it, libraries in ascending order.
using LibraryImportMap = std::map<std::u16string, std::vector<std::u16string>>;

// What the entry collector is handed during a listing; the collector reads the first three fields.
struct EntryCollectionContext {
  EntryListContext listing;
  WCHAR version[260];
  void* workBlock;
  WCHAR blanks[260];
  WCHAR separators[260];
};

class CSourceControlCompiler final : public ISourceControlCompiler, public qxlib::SharedAllocation {
 public:
  CSourceControlCompiler();

  LONG ExportLibrarySources(LPCWSTR library, LPCWSTR folder, LONG* error, LONG encoding) override;
  LONG ImportAndCompile(IUnknown* ideObject, LONG mode, LPCWSTR path, LPCWSTR target) override;
  LONG ExportEntrySource(LPCWSTR library, LPCWSTR entry, LPCWSTR folder, LONG attributes, LONG* error,
                         BYTE appendTmp, LONG encoding) override;
  LONG ImportAndCompileFile(LPCWSTR source, LPCWSTR library, LONG* error, IUnknown* ideObject,
                            LPCWSTR target) override;
  LONG ReadEntrySource(LPCWSTR library, LPCWSTR entry, LPWSTR* text, LONG* length, LONG* error) override;
  LONG ReadWorkspaceLibraryList(LPCWSTR workspace, LibraryPathCallback callback) override;
  LONG ReadTargetLibraryList(LPCWSTR target, LibraryPathCallback callback) override;
  LONG ListLibraryObjects(LPCWSTR library, ObjectNameCallback callback, void* context) override;
  LONG GetLibraryEntryInfo(LPCWSTR library, LPCWSTR entry, LONG* time, LONG* size, LONG* error) override;
  void Release() override { delete this; }

  // The export names of the library's objects in listing order; false with the code when it cannot be
  // listed (302, 303, 304).
  bool ListExportNames(const std::u16string& library, std::vector<std::u16string>& names, LONG& error);
  // Deletes the compiled entry, the source and the binary companion of an object whose file is gone; 1 when
  // the compiled or the source entry went, else 0 (with a code when the step refused).
  LONG DeleteStaleObject(const std::u16string& exportName, const std::u16string& library, LONG* error);
  // Imports the map's files for the target, compiles, and offers a rollback when that fails.
  LONG CompileImportedSources(IUnknown* ideObject, const LibraryImportMap& map, const std::u16string& target,
                              LONG* error);

  IdeContext* Context() const { return m_context; }

 private:
  // The library set of a target: its list, then its application library; false when the file does not read.
  bool TargetLibraries(const std::u16string& target, std::vector<std::u16string>& libraries);
  // The context whose session compiles the target (the IDE's own when it has one); null when none has one.
  IdeContext* CompileContextOf(IUnknown* ideObject, const std::u16string& target);
  void ImportTarget(IUnknown* ideObject, const std::u16string& target, const std::vector<std::u16string>& libraries,
                    void* sameSource);

  IdeContext* m_context;
  EntryCollectionContext m_collection{};
  LPWSTR m_entrySource = nullptr;
  void* m_targetSession = nullptr;  // tells objects in use while the IDE's context has no session
};

bool FolderExists(const std::u16string& path);

// Writes the library's current source of each record's object into the user's private folder of rollback
// images, a subfolder per library; a record without source is marked as a new object.
void BackupLibrarySources(IdeContext* context, ShrList* records);
// Imports the images of the first count records back into their libraries and logs the outcome.
void RollbackImport(HWND owner, IdeContext* context, LONG count, ShrList* records);

// Writes the text into the file with the attributes and encoding; a file that cannot be created gets the
// message of the workspace's system. The file's previous attributes come back in every case. True when written.
bool WriteSourceFile(IdeContext* context, const std::u16string& path, LPCWSTR text, LONG bytes, DWORD attributes,
                     LONG encoding);

}  // namespace SourceControlNS
