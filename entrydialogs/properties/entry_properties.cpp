// entry_properties.cpp - the property sheet of a library entry: its facts, its comment and its source-control
// version.
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/property_sheet.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/properties/property_pages.h"
#include "entrydialogs/properties/property_texts.h"
#include "framework/browser/browser.h"
#include "framework/holders/interface_ptr.h"
#include "framework/menus/source_control_engine.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"

namespace {

// Shows and stores the properties of one library entry on a property sheet page. PL_DlgEntryProp
// packs its arguments into a record, and the shared page code gets that record's show and apply
// handlers from PL_DlgEntryPropProc. Showing reads the source entry for comment, date and version,
// then the compiled entry for size and compile time. Applying goes in a fixed order: comment,
// version, then the export by the source-control engine, each only when the step before it
// succeeded. The version steps are skipped when no client reports version numbers.
constexpr UINT kEntryPageHelp = 63;
constexpr UINT kCommentFailedId = 30250;
constexpr int kVersionChars = 260;

// Entry names are object name, dot, suffix: "w_main" with the suffix "abc" gives "w_main.abc".
std::u16string EntryName(const qxlib::PropertyPageRecord& record, const char16_t* suffix) {
  return std::u16string(text::View(record.objectName)) + u"." + suffix;
}

std::u16string SourceEntryName(const qxlib::PropertyPageRecord& record) {
  return EntryName(record, qxlib::EntryPropertySuffixes(record.kindCode).source);
}

// The buffer has one place more than the limit for the terminator, 261 for 260 characters. Cutting
// it to the returned length removes the unused zeros, which would otherwise count as part of the
// string and make an empty text look filled.
std::u16string ControlText(HWND window, int id, int limit) {
  std::u16string value(static_cast<size_t>(limit) + 1, u'\0');
  int length = GetDlgItemTextW(window, id, value.data(), limit + 1);
  value.resize(static_cast<size_t>(std::max(length, 0)));
  return value;
}

// The workspace's SCC client when its provider reports version numbers (it has the extended status query);
// empty otherwise, and always when the module runs without an SCC client.
InterfacePtr<IQX_SourceControl> VersioningSourceControl(IdeContext* context) {
  // Callers test the returned holder: an empty one means that versions are neither shown nor
  // stored.
  InterfacePtr<IQX_SourceControl> client;
  if (!QX_GetSourceControl) return client;
  // Adopt takes over the reference the call returned, so the holder releases it on each way out.
  auto workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(context));
  if (!workspace || FAILED(QX_GetSourceControl(workspace.Get(), client.Out())) || !client) return {};
  InterfacePtr<IQX_SourceControlOperations> operations;
  LONG versions = 0;
  if (FAILED(client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(operations.Out()))) ||
      !operations || FAILED(operations->IsQueryInfoExSupported(&versions)) || !versions)
    return {};
  return client;
}

// Name and library path are set before the library is opened, so they appear even when it cannot
// be. The version edit starts disabled and is enabled only once the entry was read and a
// versioning client found.
void ShowEntryFacts(HWND window, const qxlib::PropertyPageRecord& record) {
  SetDlgItemTextW(window, qxlib::kPropertyNameText, record.objectName ? record.objectName : u"");
  SetDlgItemTextW(window, qxlib::kEntryLibraryText, record.libraryPath ? record.libraryPath : u"");
  SendDlgItemMessageW(window, qxlib::kEntryCommentEdit, EM_LIMITTEXT, SHR_COMMENT_MAX, 0);
  HWND version = GetDlgItem(window, qxlib::kEntryVersionEdit);
  EnableWindow(version, FALSE);
  if (!record.editable) EnableWindow(GetDlgItem(window, qxlib::kEntryCommentEdit), FALSE);

  HLIBRARY library = record.libraryPath ? ShrLibraryOpen(record.pool, record.libraryPath, SHR_LIBRARY_READ, 0) : nullptr;
  if (!library) return;  // the facts stay empty
  const qxlib::PropertySuffixes suffixes = qxlib::EntryPropertySuffixes(record.kindCode);
  const std::u16string source = EntryName(record, suffixes.source);
  ShrEntryInfo info{};
  if (ShrEntryGetInfo(library, source.c_str(), &info) == 0) {
    // An empty comment is stored as a single blank; trimming turns it back into an empty edit.
    ShrStrTrim(info.comment, SHR_TRIM_BOTH);
    SetDlgItemTextW(window, qxlib::kEntryCommentEdit, info.comment);
    SetDlgItemTextW(window, qxlib::kEntryModifiedText, qxlib::EntryStampText(info.modifiedTime).c_str());
    if (VersioningSourceControl(record.context)) {
      EnableWindow(version, TRUE);
      WCHAR stored[kVersionChars] = {};
      ShrEntryGetSccVersion(record.pool, record.libraryPath, source.c_str(), stored);
      SendMessageW(version, EM_LIMITTEXT, kVersionChars, 0);
      SetWindowTextW(version, stored);
    }
    // A kind that compiles to an entry of its own shows that entry's size and time; one never compiled
    // shows neither.
    bool compiledFacts = true;
    // The second query reuses info and overwrites the source entry's facts, so comment and
    // modification time have to be on the page before it. With an empty compiled suffix there is
    // no second query, and size and time below are those of the source entry.
    if (*suffixes.compiled) {
      const std::u16string compiled = EntryName(record, suffixes.compiled);
      compiledFacts = ShrEntryGetInfo(library, compiled.c_str(), &info) == 0;
    }
    if (compiledFacts) {
      SetDlgItemTextW(window, qxlib::kEntrySizeText, text::Format(u"%lu", static_cast<unsigned long>(info.size)).c_str());
      SetDlgItemTextW(window, qxlib::kEntryCompiledText, qxlib::EntryStampText(info.modifiedTime).c_str());
    }
  }
  ShrLibraryClose(library);
}

// Stores the version text, or clears a stored one when the text is empty, and tells the client. False when
// the library refused.
bool StoreVersion(IQX_SourceControl* client, const qxlib::PropertyPageRecord& record, const std::u16string& entry,
                  const std::u16string& version) {
  // The client knows an entry by its library path and name, as in "C:\app\main.lib\w_main.abc".
  std::u16string key = text::Format(u"%s%s%s", record.libraryPath, u"\\", entry.c_str());
  LONG status = 0;
  // The status is read only to be handed back unchanged with the new version; it stays 0 if the
  // call does not set it.
  client->GetStatus(key.c_str(), &status, 0);
  if (!version.empty()) {
    if (ShrEntrySetSccVersion(record.pool, record.libraryPath, entry.c_str(), version.c_str()) != 0) return false;
    client->SetRefreshStatus(key.c_str(), status, version.c_str());
    return true;
  }
  WCHAR stored[kVersionChars] = {};
  if (ShrEntryGetSccVersion(record.pool, record.libraryPath, entry.c_str(), stored) != 0) return false;
  // Clears only when a version is stored, so an entry without one does not depend on the clear
  // call succeeding.
  if (stored[0] && ShrEntryClearSccVersion(record.pool, record.libraryPath, entry.c_str()) != 0) return false;
  // The client is given a blank, not an empty string, for "no version".
  client->SetRefreshStatus(key.c_str(), status, u" ");
  return true;
}

// The Git/Subversion engine writes the entry's source to the workspace's files; when it did, the browsers
// refresh.
void TellEngine(const qxlib::PropertyPageRecord& record, const std::u16string& entry) {
  // Without an engine factory, or when it makes no compiler object, nothing is exported and nobody
  // is told.
  CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory();
  auto* compiler = factory ? static_cast<SourceControlNS::ICompiler*>(
                                 factory(static_cast<SHORT>(qxlib::EngineObjectType::kCompiler)))
                           : nullptr;
  if (!compiler) return;
  LONG exported = compiler->ExportObjects(record.libraryPath, entry.c_str(), 0);
  // Released before the result is looked at, so that no return below leaks it.
  compiler->Release();
  // 0 is the engine's answer for a written export; other results send no refresh.
  if (exported != 0 || !record.context) return;
  auto events =
      qxlib::QueryServiceAs<IQX_Publisher>(record.context->serviceProvider, IID_IQX_IdeEventSource);
  if (events) events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

// Stores what the page shows; false when the library could not take it (the user has been told).
bool ApplyEntryChanges(HWND window, const qxlib::PropertyPageRecord& record) {
  // A read-only sheet counts as applied without touching the library.
  if (!record.editable) return true;
  std::u16string comment = ControlText(window, qxlib::kEntryCommentEdit, SHR_COMMENT_MAX);
  // ShrStrTrim works in place and its result is taken as the new length; the string object would
  // otherwise keep the old length with leftovers at its end.
  comment.resize(static_cast<size_t>(ShrStrTrim(comment.data(), SHR_TRIM_BOTH)));
  if (comment.empty()) comment = u" ";
  const std::u16string version = ControlText(window, qxlib::kEntryVersionEdit, kVersionChars);
  const std::u16string source = SourceEntryName(record);

  // Stays false when there is no path or the library does not open for writing, which leads to the
  // message below.
  bool stored = false;
  if (HLIBRARY library =
          record.libraryPath ? ShrLibraryOpen(record.pool, record.libraryPath, SHR_LIBRARY_WRITE, 0) : nullptr) {
    stored = ShrEntryWriteComment(library, source.c_str(), comment.c_str()) == 0;
    if (stored) {
      // A version that cannot be stored fails the whole apply, though the comment is already
      // written by then.
      if (InterfacePtr<IQX_SourceControl> client = VersioningSourceControl(record.context))
        stored = StoreVersion(client.Get(), record, source, version);
    }
    // Closed before the engine runs, since the engine is given the library's path and not this
    // handle.
    ShrLibraryClose(library);
    if (stored) TellEngine(record, source);
  }
  if (!stored) PL_UtilMessageBoxId(window, kCommentFailedId, MB_ICONEXCLAMATION);
  return stored;
}

}  // namespace

// The record keeps the caller's name and path pointers without copying, so both strings must stay
// valid until the sheet returns. The result is 1 only for a positive sheet result; 0 and negative
// ones become 0.
QX_ENTRY_EXPORT LONG PL_DlgEntryProp(IdeContext* context, HWND owner, LPCWSTR objectName, LPCWSTR libraryPath,
                                     LONG kindCode, LONG readOnly) {
  qxlib::PropertyPageRecord record{};
  record.editable = readOnly == 0;
  record.libraryPath = libraryPath;
  record.objectName = objectName;
  record.kindCode = kindCode;
  record.context = context;
  record.pool = context ? context->pool : nullptr;
  return qxlib::RunPropertySheet(record, owner, qxlib::kEntryPropertyPage, PL_DlgEntryPropProc) > 0 ? 1 : 0;
}

// The table gives the shared page code this page's show and apply handlers and its help topic. The
// last place, where the file page has its painting handler, is empty.
QX_ENTRY_EXPORT INT_PTR PL_DlgEntryPropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr qxlib::PropertyPageHandlers kEntryPage{ShowEntryFacts, ApplyEntryChanges, kEntryPageHelp, nullptr};
  return qxlib::HandlePropertyPage(kEntryPage, window, message, wParam, lParam);
}
