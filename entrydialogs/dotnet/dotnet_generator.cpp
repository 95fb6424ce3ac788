// dotnet_generator.cpp - runs the developer proxy's generator over the workspace's targets and brings the
// generated sources into the target's library; the generated files never stay behind.
#include "entrydialogs/dotnet/dotnet_generator.h"

#include <module_export.h>
#include <qxdevproxy190.h>
#include <ide_services.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/records/entry_records.h"
#include "entrydialogs/regenerate/regenerate.h"
#include "framework/browser/painter_service.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

// Runs the developer proxy's generator once for the current workspace and turns its output into
// library entries. The targets are flattened into one text, which the proxy answers with a library
// path and a list of files. The files that exist become pool records, which the import and rebuild
// step reads as its own items and marks with a message number on failure. Those records carry the
// results back, so they must stay alive until the failures are reported. The generated files are
// deleted only after the import has read them, and the proxy is released before its module is
// unloaded.
constexpr UINT kTextNotUnderControl = 7034;
constexpr UINT kTextCompileFailed = 7076;
constexpr UINT kTextGenerationFailed = 30265;
constexpr LONG kFailed = -1;
// Both ends are included: a record whose messageId is 7077, 7078 or 7079 is logged with that same
// number as its text resource.
constexpr INT_PTR kFirstPhaseFailure = 7077;
constexpr INT_PTR kLastPhaseFailure = 7079;
constexpr size_t kCompileFailedChars = 250;
constexpr LONG kLogLevel = 1;
constexpr LONG kLogAppend = 1;

// Copies the characters, so the result stays valid after the string object is released. A null
// object, a failed call and a null buffer give an empty text.
std::u16string StringText(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return {};
  return text;
}

// The result is empty when there is no workspace or it lacks the interface, so callers test it
// before use. QueryInterface returns a counted reference, which Adopt takes over; found is set
// back to null on failure so that nothing stale is adopted.
InterfacePtr<IQX_Workspace> DotNetWorkspaceOf(IdeContext* context) {
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(context));
  IQX_Workspace* found = nullptr;
  if (!workspace || FAILED(workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&found))))
    found = nullptr;
  return InterfacePtr<IQX_Workspace>::Adopt(found);
}

// The target's file, then its library list.
std::u16string DotNetDescribeTarget(IUnknown* item) {
  // The reference gained here is handed to a holder at once, so the later returns release it. The
  // item itself still belongs to the caller, which releases it after the description.
  IQX_Target* target = nullptr;
  if (FAILED(item->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&target))) || !target) return {};
  InterfacePtr<IQX_Target> held = InterfacePtr<IQX_Target>::Adopt(target);
  InterfacePtr<IStringObject> path;
  held->GetPath(path.Out());
  std::u16string group = StringText(path.Get());
  InterfacePtr<ICollectionObject> libraries;
  InterfacePtr<IEnumObjects> each;
  if (SUCCEEDED(held->GetLibraryList(libraries.Out())) && libraries && SUCCEEDED(libraries->Enumerate(each.Out())) &&
      each) {
    IUnknown* library = nullptr;
    ULONG fetched = 0;
    // Next hands out one counted reference per call and stops answering S_OK at the end. The
    // pointer is released and cleared in the loop so that a call that writes nothing cannot bring
    // the previous library back.
    while (each->Next(1, &library, &fetched) == S_OK && library) {
      InterfacePtr<IStringObject> text;
      library->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()));
      // A target file a.tgt with the libraries x.pbl and y.pbl gives "a.tgt;x.pbl;y.pbl"; without
      // a library list the group is just "a.tgt".
      group += u';' + StringText(text.Get());
      library->Release();
      library = nullptr;
    }
  }
  return group;
}

bool DotNetFileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

LPWSTR DotNetPoolText(ShrPool* pool, const std::u16string& text) { return ShrHeapStrDup(pool, text.c_str(), 0); }

// One record per file that exists; null when the pool runs out.
ShrList* DotNetImportList(ShrPool* pool, const std::u16string& library, const std::vector<std::u16string>& files) {
  ShrList* list = ShrListCreate(pool, 0);
  if (!list) return nullptr;
  for (const std::u16string& file : files) {
    if (!DotNetFileExists(file)) continue;
    auto* record = static_cast<DotNetImportRecord*>(ShrHeapAlloc(pool, sizeof(DotNetImportRecord), 0));
    if (!record) break;
    *record = DotNetImportRecord{};
    // The three texts are copied into the pool because the records must not depend on the caller's
    // strings. For C:\gen\n_a.sru the entry name is n_a.sru, while filePath keeps the whole path.
    record->entryName = DotNetPoolText(pool, qxlib::DotNetFileNameOf(file));
    record->libraryPath = DotNetPoolText(pool, library);
    record->filePath = DotNetPoolText(pool, file);
    // messageId stays 0 from the clearing above, which is how a record without a failure is told
    // apart later.
    record->status = 1;
    record->flags = 1;
    ShrListAppend(list, record);
  }
  return list;
}

// Prefers the painter's window, so that message boxes and the import belong to what the user is
// working in, and falls back to the IDE frame. A null context gives a null owner, which Windows
// accepts.
HWND DotNetOwnerOf(IdeContext* context) {
  auto painter =
      qxlib::QueryServiceAs<IPL_PainterService>(context ? context->serviceProvider : nullptr, qxlib::kPainterService);
  if (painter && painter->GetPainterWindow()) return painter->GetPainterWindow();
  return context ? context->frameWindow : nullptr;
}

// The context record of the named target, else of the current one, with a session to compile in.
IdeContext* DotNetCompileTarget(IdeContext* context, const std::u16string& name) {
  // Tries three sources in turn: the target of that name, the workspace's current target, and the
  // runtime path lookup. The result can still be null, in which case DotNetImportGenerated
  // compiles in its own context.
  InterfacePtr<IQX_Workspace> workspace = DotNetWorkspaceOf(context);
  InterfacePtr<IQX_Target> target;
  if (workspace && FAILED(workspace->FindTarget(name.c_str(), target.Out())))
    workspace->GetCurrentTargetToo(target.Out());
  IdeContext* record = nullptr;
  if (target) {
    InterfacePtr<IQX_ServiceContainer> services;
    if (SUCCEEDED(target->GetServices(services.Out())) && services)
      record = PL_UtilGetInterface(reinterpret_cast<IUnknown*>(services.Get()));
  }
  // A context record without a virtual machine has no session to compile in, so it is treated like
  // a missing one.
  if (!record || !record->vm) record = PL_UtilGetRuntimePath(context, name.c_str(), 1);
  return record;
}

void DotNetReportFailures(IdeContext* context, ShrList* list) {
  // The list keeps its own walking position, and the import may have left it anywhere; clearing it
  // makes the walk start at the first record.
  list->cursor = nullptr;
  while (auto* record = static_cast<DotNetImportRecord*>(ShrListNext(list))) {
    // This text takes the entry name alone, while the phase failures take the library and then the
    // entry. Records with another number, 0 included, add no log line, but the box below is shown
    // once in any case.
    if (record->messageId == kTextNotUnderControl)
      PL_UtilLogMessageId(qxlib::ModuleInstance(), kLogLevel, kLogAppend, kTextNotUnderControl, record->entryName);
    else if (record->messageId >= kFirstPhaseFailure && record->messageId <= kLastPhaseFailure)
      PL_UtilLogMessageId(qxlib::ModuleInstance(), kLogLevel, kLogAppend, static_cast<UINT>(record->messageId),
                          record->libraryPath, record->entryName);
  }
  // Nothing is rolled back here, so the box offers no Cancel that would claim to.
  std::u16string text = qxlib::LoadModuleText(kTextCompileFailed, kCompileFailedChars);
  MessageBoxW(context ? context->frameWindow : nullptr, text.c_str(), u"Compile failure", MB_OK | MB_ICONEXCLAMATION);
}

// Deletes the files first and then tries the folder of the last one, C:\gen for C:\gen\a.sru.
// RemoveDirectoryW takes an empty folder only, so a folder that still holds something else stays.
void DotNetDeleteGenerated(const std::vector<std::u16string>& files) {
  for (const std::u16string& file : files) DeleteFileW(file.c_str());
  if (files.empty()) return;
  const std::u16string& last = files.back();
  size_t slash = last.rfind(u'\\');
  if (slash == std::u16string::npos) slash = last.rfind(u'/');
  if (slash != std::u16string::npos && slash > 0) RemoveDirectoryW(last.substr(0, slash).c_str());
}

}  // namespace

namespace qxlib {

void DotNetImportGenerated(IdeContext* context, const std::u16string& library,
                           const std::vector<std::u16string>& files) {
  // Without a library, files or a context there is nothing to import, and neither the browsers nor
  // the IDE are told.
  if (library.empty() || files.empty() || !context) return;
  ShrList* list = DotNetImportList(context->pool, library, files);
  if (!list) return;
  HWND owner = DotNetOwnerOf(context);
  std::u16string targetName;
  if (auto workspace = DotNetWorkspaceOf(context)) {
    InterfacePtr<IQX_Target> current;
    InterfacePtr<IStringObject> label;
    if (SUCCEEDED(workspace->GetCurrentTargetToo(current.Out())) && current && SUCCEEDED(current->GetLabel(label.Out())))
      targetName = StringText(label.Get());
  }
  // The list is empty when none of the files exists; the import is then skipped, but the
  // notification and the refresh still run.
  if (list->count > 0) {
    IdeContext* target = DotNetCompileTarget(context, targetName);
    if (!PL_UtilImportAndRebuild(target ? target : context, nullptr, owner, static_cast<LONG>(list->count), list,
                                 kRebuildNone))
      DotNetReportFailures(context, list);
  }
  qxlib::PublishEntriesChanged(context);
  SysRefreshIde(context, owner);
  // Must come last: the import and the failure report both read the records and their texts.
  PL_UtilFreeRecordList(context->pool, list);
}

// Two targets give "<a.tgt;x.pbl>|<b.tgt>|". A target that cannot be described still adds "<>|",
// so the text is empty only when no item was enumerated.
std::u16string DotNetCollectTargets(IdeContext* context) {
  InterfacePtr<IQX_Workspace> workspace = DotNetWorkspaceOf(context);
  InterfacePtr<IEnumObjects> items;
  if (!workspace || FAILED(workspace->EnumTargets(items.Out())) || !items) return {};
  std::u16string description;
  IUnknown* item = nullptr;
  ULONG fetched = 0;
  while (items->Next(1, &item, &fetched) == S_OK && item) {
    description += u'<' + DotNetDescribeTarget(item) + u">|";
    item->Release();
    item = nullptr;
  }
  return description;
}

std::vector<std::u16string> DotNetSplitFileList(std::u16string_view files) {
  std::vector<std::u16string> paths;
  while (!files.empty()) {
    // find answers the largest possible number when no separator is left, and min turns that into
    // the end of the text. "a;;b;" gives a and b: the empty piece is dropped, and removing the
    // separator together with its piece lets the loop end.
    size_t end = std::min(files.find(u';'), files.size());
    std::u16string_view path = files.substr(0, end);
    if (!path.empty()) paths.emplace_back(path);
    files.remove_prefix(end == files.size() ? end : end + 1);
  }
  return paths;
}

std::u16string DotNetFileNameOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qxlib

QX_ENTRY_EXPORT LONG PL_OpenDotNetCodeGenerator(IdeContext* context) {
  // A proxy that cannot be loaded or made fails the command as a failed generation does, never silently.
  auto failed = [context](HMODULE module) {
    // The module is unloaded before the box opens, so callers must have released the proxy by
    // then. A null module means that loading itself failed.
    if (module) FreeLibrary(module);
    PL_UtilMessageBoxId(DotNetOwnerOf(context), kTextGenerationFailed, MB_OK | MB_ICONEXCLAMATION);
    return kFailed;
  };
  HMODULE module = LoadLibraryW(u"qxdevproxy190.dll");
  if (!module) return failed(nullptr);
  auto create = QX_EXPORT(module, CreateDevProxyInterface);
  if (!create) return failed(module);
  // No targets: nothing to generate, which is no failure.
  std::u16string description = qxlib::DotNetCollectTargets(context);
  // Checked before the proxy is created, so a workspace without targets costs no more than loading
  // the module.
  if (description.empty()) {
    FreeLibrary(module);
    return 0;
  }
  IQX_DevProxy* proxy = create(1);
  if (!proxy) return failed(module);
  LPWSTR library = nullptr;
  LPCWSTR files = nullptr;
  const bool generatedOk = SUCCEEDED(proxy->Generate(description.c_str(), &library, &files));
  if (generatedOk) {
    std::vector<std::u16string> generated;
    // The list is split into copies while the proxy is still alive, since the text comes from it
    // and is not freed here.
    if (files) generated = qxlib::DotNetSplitFileList(files);
    qxlib::DotNetImportGenerated(context, library ? library : u"", generated);
    DotNetDeleteGenerated(generated);
  }
  // The proxy's code lives in the module, so it is released before either path below unloads it. A
  // failed generation also passes through here, which is why the failure is reported only after
  // this cleanup.
  proxy->Release();
  ShrFree(library);
  if (!generatedOk) return failed(module);
  FreeLibrary(module);
  return 0;
}

// The record list is passed to the import without conversion. A changed size or a moved messageId
// or flags field would make it read and write the wrong words, so such a change stops the build
// here.
static_assert(sizeof(DotNetImportRecord) == sizeof(ImportItem) &&
                  offsetof(DotNetImportRecord, messageId) == offsetof(ImportItem, statusMessage) &&
                  offsetof(DotNetImportRecord, flags) == offsetof(ImportItem, flags),
              "the import reads the generator's records as its items");
