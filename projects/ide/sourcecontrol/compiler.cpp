// compiler.cpp - keeps a workspace's libraries and their object sources in step, one object at a time.
#include "compiler.h"

#include <module_export.h>
#include <qxsys190/ide_messages.h>
#include <qxshr190/export.h>

#include <new>
#include <utility>
#include <vector>

#include "output/error_texts.h"
#include "helper.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "paths/object_sources.h"
#include "output/output.h"
#include "bridges/painter_bridge.h"
#include "paths/paths.h"
#include "output/resource_strings.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// These two go unchanged to the painter's ExportEntrySource, as its attributes and encoding
// arguments.
constexpr LONG kExportAttributes = 128;
constexpr LONG kExportEncoding = 4;
// The painter's import error that gets its own message in ReportImportFailure, telling the user
// where to repair the source.
constexpr LONG kIllegalCode = 115;
// The entry type ImportFile passes for every file, whatever its suffix. ImportObjects then uses it
// only to check that the type has an export suffix, because the file name is already complete.
constexpr LONG kApplicationEntryType = 1000;


// The guards every operation starts with; 0 lets it go on.
LONG Guard(CHelper*& helper) {
  // The order of the checks decides the answer: a running import gives -1 even when no source
  // control is active. The helper is handed back through the reference, and after a 0 both it and
  // the state's instance are known to exist, which the operations rely on without checking again.
  helper = CHelper::GetInstance();
  if (helper && helper->ImportGuard().load()) return -1;
  if (!helper || !helper->HasContext()) return 1;
  CState* state = CState::GetInstance();
  if (!state || !state->IsActive()) return 14;
  return 0;
}

// The object's export file in the library's source folder, by its export name; false, with the refusal in the
// output window, for a name whose file would not lie directly inside that folder.
bool SourceFileOf(const std::u16string& library, const std::u16string& name, std::u16string& file) {
  if (JoinEntryFile(GetSourceFolderOrDefault(library), name, file)) return true;
  WriteOutputMessage(EntryFileRefusedText(name), kOutputProgress);
  return false;
}

// Whether the library already holds the object as the source file has it.
bool IsSourceUnchanged(CHelper* helper, const std::u16string& source, BYTE exportName, LPCWSTR object) {
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper->GetHostConfig());
  ScopedLibrary system(SystemLibraryName());
  // When the export cannot be found the answer is false, so the caller imports the source again
  // rather than skipping a possible change.
  auto same = QX_EXPORT(system.Get(), QX_IsObjectSrcSame);
  return same && same(workspace.Get(), source.c_str(), exportName, object) != 0;
}

// Error 115 names the object twice and leaves out the number: for w_main the default texts give
// "Illegal code in [ w_main ].Please open the source file of [ w_main ] in the checkout directory,
// ...". Any other error gives a general line with the labelled engine error.
void ReportImportFailure(LONG error, const std::u16string& object) {
  if (error == kIllegalCode) {
    WriteOutputMessage(LoadResourceString(u"Illegal code in [ ", 163) + object +
                           LoadResourceString(u" ].Please open the source file of [ ", 164) + object +
                           LoadResourceString(u" ] in the checkout directory, and locate and fix the illegal code.", 165),
                       kOutputProgress);
    return;
  }
  WriteOutputMessage(LoadResourceString(u"Failed to import file.", 120) + u" " +
                         LabelledErrorText(LoadResourceString(u"Error :", 113), kEngineError, error),
                     kOutputProgress);
}

// The context must be the vector of ListObjects; the cast cannot check it. Null names are skipped
// and so are not counted either.
void CollectName(LPCWSTR name, void* context) {
  if (name) static_cast<std::vector<std::u16string>*>(context)->emplace_back(name);
}

}  // namespace

CCompiler* CCompiler::Create() { return new (std::nothrow) CCompiler(); }

// Only for an object made by Create, since it must come from new; the pointer is dead afterwards.
void CCompiler::Release() { delete this; }

LONG CCompiler::ExportObjects(LPCWSTR library, LPCWSTR entry, BYTE exportName) {
  CHelper* helper = nullptr;
  if (LONG guard = Guard(helper); guard != 0) return guard;
  if (!library || !IsLibraryFile(library)) return -1;
  const std::u16string entryName(text::View(entry));
  // A nonzero exportName asks for the entry name to be turned into its export file name; zero
  // means the caller already did that, as ExportSourceFileFromLibrary does.
  const std::u16string name = exportName ? GetExportFileName(entryName) : entryName;
  if (name.empty()) return -1;
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper->GetHostConfig());
  std::u16string folder, file;
  if (!workspace || !GetObjectSourceFolder(library, workspace.Get(), folder)) return -1;
  // The joined path is not used further; the join is here for its check. The painter gets folder
  // and name separately, so a name that leads out of the folder has to be refused before that
  // call.
  if (!JoinEntryFile(folder, name, file)) {
    WriteOutputMessage(EntryFileRefusedText(name), kOutputProgress);
    return -1;
  }
  // Comes after the name check, so a refused name leaves no new folder behind.
  CreateDirectoryTree(folder + u"\\");
  LONG error = 0;
  // A missing painter compiler shares the failure path below; the line then shows error 0, as no
  // export ran.
  auto compiler = CreatePainterCompiler();
  if (compiler && compiler->ExportEntrySource(library, name.c_str(), folder.c_str(), kExportAttributes, &error, 0,
                                              kExportEncoding))
    return 0;
  WriteOutputMessage(LoadResourceString(u"Failed to export file:", 141) + name + u"\t" +
                         LabelledErrorText(LoadResourceString(u"Error:", 113), kEngineError, error),
                     kOutputProgress);
  return -1;
}

LONG CCompiler::ImportObjects(LPCWSTR library, LPCWSTR object, LONG entryType, BYTE exportName, void* value1,
                              void* value2) {
  CHelper* helper = nullptr;
  if (LONG guard = Guard(helper); guard != 0) return guard;
  if (!library) return -1;
  // A source that an update deleted, or no object at all, is nothing to import.
  if (!object || !*object) return 0;
  // An entry type without an export suffix counts as nothing to do, even when exportName is zero
  // and the suffix is not needed for the file name.
  auto suffix = GetExportSuffix(entryType);
  if (!suffix) return 0;
  std::u16string source;
  // With exportName set, the suffix is added here: object w_main and suffix srw give w_main.srw.
  // Otherwise the object is taken as the complete file name.
  if (!SourceFileOf(library, exportName ? std::u16string(object) + u"." + *suffix : std::u16string(object), source))
    return -1;
  if (!IsExistingFile(source) || IsSourceUnchanged(helper, source, exportName, object)) return 0;
  auto compiler = CreatePainterCompiler();
  if (!compiler) return -1;
  LONG error = 0;
  // While the painter imports, Guard answers -1 to every export, import or delete, so calls that
  // the import itself sets off cannot touch the sources. The flag must be cleared before any
  // return, or those operations would stay blocked.
  helper->ImportGuard().store(true);
  LONG imported = compiler->ImportAndCompileFile(source.c_str(), library, &error, static_cast<IUnknown*>(value1),
                                                 static_cast<LPCWSTR>(value2));
  helper->ImportGuard().store(false);
  if (imported) return 0;
  ReportImportFailure(error, object);
  return -1;
}

LONG CCompiler::DeleteObjectSource(LPCWSTR library, LPCWSTR entry) {
  CHelper* helper = nullptr;
  if (LONG guard = Guard(helper); guard != 0) return guard;
  if (!entry || !*entry) return 13;
  if (!library) return -1;
  std::u16string name = GetExportFileName(entry);
  std::u16string source;
  // An entry without an export file name is tried under its own name; the check on the source
  // folder applies either way.
  if (!SourceFileOf(library, name.empty() ? std::u16string(entry) : name, source)) return -1;
  CanonicalizePath(source);
  LONG deleted = -1;
  // The state is used without a null check because Guard has already seen it. Another system type
  // leaves -1 in place and goes straight to the deletion from disk.
  switch (CState::GetInstance()->GetSystemType()) {
    case kSystemGit: deleted = helper->GitDelete(source.c_str()); break;
    case kSystemSubversion: deleted = helper->SvnDelete(source.c_str()); break;
    default: break;
  }
  // Only -1 from the client leads here. The final answer rests on whether the path still exists,
  // so a source that was already gone counts as deleted.
  if (deleted == -1) DeleteFileW(source.c_str());
  // A file that neither delete could remove (a folder in its place, say) is a failure.
  return PathExists(source) ? -1 : 0;
}

// Works without Guard, so it also answers during an import or without active source control.
// Passing null for names gives just the count, which lets a caller size its array first. No buffer
// size is passed: each buffer must hold its name and a terminator.
LONG CCompiler::ListObjects(LPCWSTR path, LPWSTR* names, LONG* count) {
  auto compiler = CreatePainterCompiler();
  if (!compiler || !path) return -1;
  std::vector<std::u16string> found;
  const std::u16string copy = path;
  if (!compiler->ListLibraryObjects(copy.c_str(), &CollectName, &found)) return -1;
  if (count) *count = static_cast<LONG>(found.size());
  if (names) {
    for (size_t i = 0; i < found.size(); ++i) {
      // The string's copy writes no terminator, hence the explicit zero after it.
      found[i].copy(names[i], found[i].size());
      names[i][found[i].size()] = 0;
    }
  }
  return 0;
}

int ImportFile(IUnknown* ideObject, const std::u16string& path, ICompiler& compiler, IUnknown* item,
               const std::u16string& library) {
  ScopedLibrary painter(PainterLibraryName());
  if (!painter.Get()) return -1;
  WCHAR target[MAX_PATH + 1] = {};
  bool haveTarget = false;
  if (auto file = CreatePainterFile()) haveTarget = file->GetItemTarget(item, target) != 0 && target[0];
  // The painter takes the fifth value for the target path: the one fetched, or none.
  LONG answer = compiler.ImportObjects(library.c_str(), GetFileNamePart(path).c_str(), kApplicationEntryType, 0,
                                       ideObject, haveTarget ? target : nullptr);
  // Only negative answers are failures. The positive refusals of Guard, 1 and 14, pass as success
  // without a line.
  if (answer >= 0) return 0;
  // The number shown is always -1, because ImportObjects keeps the painter's own error to itself
  // and reports it in a separate line.
  WriteOutputMessage(LoadResourceString(u"Failed to import file:", 122) + path + u". " +
                         LabelledErrorText(LoadResourceString(u"Error :", 113), kEngineError, -1),
                     kOutputProgress);
  return -1;
}

LONG ImportLibrarySources(const std::u16string& sourcePath, IUnknown* item, IUnknown* ideObject) {
  const std::u16string library = GetLibraryOfSourceFile(sourcePath);
  if (library.empty()) return 0;
  auto file = CreatePainterFile();
  WCHAR target[MAX_PATH + 1] = {};
  if (!file || !file->GetItemTarget(item, target)) return 1;
  // The outcome of the import is not passed on: 1 only says that the path belongs to a library.
  if (auto compiler = CreatePainterCompiler()) compiler->ImportAndCompile(ideObject, 3, library.c_str(), target);
  return 1;
}

namespace {
// The painter's list callbacks carry no context of their own; each reader collects on its own thread.
thread_local std::vector<std::u16string>* t_collected = nullptr;

// Relies on the painter calling back on the thread that started the read and before the read
// returns; at other times the slot is null and the library is dropped. The second argument is not
// needed.
void CollectLibrary(LPCWSTR library, LPCWSTR) {
  if (t_collected && library) t_collected->emplace_back(library);
}

// Points this thread's slot at the list for the length of one read, then restores the earlier
// value, so a read started inside another does not disturb the outer list. Found libraries are
// appended to what the list already holds. Without a compiler the list stays as it was and the
// answer is still 1.
template <typename Read>
int CollectLibraries(std::vector<std::u16string>& list, Read&& read) {
  auto compiler = CreatePainterCompiler();
  if (!compiler) return 1;
  std::vector<std::u16string>* outer = std::exchange(t_collected, &list);
  read(*compiler);
  t_collected = outer;
  return 1;
}
}  // namespace

int ReadWorkspaceTargets(std::vector<std::u16string>& list, IUnknown* ideObject) {
  std::u16string workspace;
  QueryIdeItem(ideObject, workspace);
  return CollectLibraries(list, [&](ISourceControlCompiler& compiler) {
    compiler.ReadWorkspaceLibraryList(workspace.c_str(), &CollectLibrary);
  });
}

int ReadTargetLibraries(std::vector<std::u16string>& list, const std::u16string& target) {
  return CollectLibraries(list, [&](ISourceControlCompiler& compiler) {
    compiler.ReadTargetLibraryList(target.c_str(), &CollectLibrary);
  });
}

int ReadSelectionLibraries(IQX_EnumObjects* selection, IUnknown* ideObject, std::vector<std::u16string>& list) {
  std::u16string path;
  if (!selection || !CollectItemPaths(ideObject, selection, path)) return 0;
  return ReadTargetLibraries(list, path);
}

int ExportSourceFileFromLibrary(const std::u16string& sourceFile, ICompiler& compiler) {
  CreateDirectoryTree(sourceFile);
  std::u16string folder = sourceFile;
  if (!ResolveFolderPath(folder)) return 0;
  const std::u16string library = GetLibraryOfSourceFile(folder);
  // The file of a namespaced entry stands for its export name ("sales~~w.srw" for "sales::w.srw").
  const std::u16string name = ExportNameOfFile(GetNameAfterSeparator(sourceFile));
  if (library.empty() || !IsExistingFile(library) || name.empty()) return 0;
  // Zero for exportName, as the name is already in export form. A failed export writes its own
  // line and does not change the 1 returned here.
  compiler.ExportObjects(library.c_str(), name.c_str(), 0);
  return 1;
}

}  // namespace SourceControlNS
