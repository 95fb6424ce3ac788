// export_import_commands.cpp - Export of the selected entries to export files, and Import of export files
// into the selected library or the one the person picks; a target or folder item takes plain files instead.
#include <ide_services.h>
#include <qxsys190.h>
#include <win/commdlg.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "framework/browser/browser.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/last_file_folder.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Exports the selected library entries and imports files into a library, both through the shared
// painter record. Export walks the browser's selection, opens each entry's library for reading and
// hands entry and handle to PL_LibExportEntries. Import runs one file chooser for source and
// extension files alike, checks that the chosen files exist, then imports into the selected
// library or lets a dialog pick the destination. Record fields such as context, entryName and
// importSelection are lent for one call and put back afterwards, so no pointer to a local or freed
// block stays behind. LastFileFolderScope surrounds each chooser, and browsers are told to refresh
// only after an import that reported success.
constexpr UINT kExportingStatus = 30092;
constexpr UINT kExportOpenFailed = 30255;
constexpr UINT kImportExportFilter = 30213;
constexpr UINT kImportChooserTitle = 30214;
constexpr UINT kGridletImportFilter = 30222;
constexpr UINT kImportFileMissing = 30337;
constexpr UINT kImportNoTargets = 30518;
constexpr UINT kImportNoProject = 30708;
constexpr UINT kExtensionChooserTitle = 30731;
constexpr UINT kExtensionFilter = 30732;
constexpr UINT kExportIdleStatus = 150;
// Ends the loop over the selection. It also stands in for the result when PL_LibExportEntries is
// not available, so the export then stops at the first entry.
constexpr LONG kExportCancelled = 2;
// Explorer style, so that several names come back separated by nulls and a name with blanks stays whole.
constexpr DWORD kImportChooserFlags =
    OFN_ALLOWMULTISELECT | OFN_SHOWHELP | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_EXPLORER;
// One size for the buffer, the chooser's limit and the number in the message about too many files;
// the folder, all names and their terminators share it.
constexpr DWORD kImportFileChars = 4000;
constexpr DWORD kImportTitleChars = 256;

// The painter's own texts keep their pool: a copy for the export's start folder and its last folder.
LPWSTR ExportPoolCopy(ShrPool* pool, LPCWSTR text) { return text ? ShrHeapStrDup(pool, text, 0) : nullptr; }

// The field owns its text: the old block is freed and the new one taken over without a copy, so
// value must come from the same pool and must not be the block the field already holds.
void ReplacePoolText(ShrPool* pool, LPWSTR& field, LPWSTR value) {
  ShrHeapFree(pool, field);
  field = value;
}

void ShowImportProblem(HWND owner, const std::u16string& message) {
  const std::u16string caption = qxlib::LoadModuleText(qxlib::kPainterTextLibrary, kImportTitleChars);
  MessageBoxW(owner, message.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
}

// Whether the library opens for writing; else the person learns which library and why (locked by another
// process, damaged), before choosing files that would each wait for it and then fail.
bool LibraryTakesImport(ShrPool* pool, HWND owner, const std::u16string& library) {
  // The handle is only a probe and is closed at once, so the library is not held open while the
  // person chooses files.
  if (HLIBRARY opened = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READWRITE, 0)) {
    ShrLibraryClose(opened);
    return true;
  }
  WCHAR reason[256];
  // The error code is read before any other call can replace it. Without a text for it the message
  // simply ends after the colon.
  if (!ShrLibraryErrorText(GetLastError(), reason, 256)) reason[0] = 0;
  ShowImportProblem(owner, text::Format(u"Nothing can be imported into %s: %s", library.c_str(), reason));
  return false;
}

// The chooser's filter: the string's "|" separators turned into string ends.
std::u16string ImportChooserFilter(UINT id) {
  std::u16string filter = qxlib::LoadModuleText(id, 121);
  for (char16_t& c : filter)
    if (c == u'|') c = 0;
  // The chooser reads pairs of strings up to an empty one, so two nulls must end the list. A text
  // ending in "|" already has one of them; for a text without it, the null added here and the
  // string's own terminator make the two.
  filter.push_back(0);
  return filter;
}

}  // namespace

void CPL_View::OnExport() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* record = m_painter->Record();
  if (!record->owner) record->owner = m_painter->Window();
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR previous = SetCursor(wait);
  // A copy, not the pointer: the last step of the export frees whatever the field holds by then,
  // which may still be the original block.
  LPWSTR keptLastFolder = ExportPoolCopy(record->pool, record->lastExportDirectory);
  IdeContext* context = record->context;
  InterfacePtr<IEnumObjects> selection;
  if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
    qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
    for (;;) {
      IUnknown* next = nullptr;
      if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
      // Takes over the reference that Next handed out, so each continue and break below releases
      // the item.
      InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
      if (!IsLibraryEntryItem(next)) continue;
      LibEntryRecord* entry = utilities.NewEntryRecord();
      if (!entry) break;
      UpdateEntryState(next, entry);
      PL_UtilShowEntryStatus(context, entry, kExportingStatus, nullptr);
      // Set again for each entry, because a message box shown for an earlier one may have left
      // another cursor.
      SetCursor(wait);
      // The entry's key serves as the library path here; an entry without one is treated like a
      // library that does not open.
      HLIBRARY library = entry->key ? ShrLibraryOpen(record->pool, entry->key, SHR_LIBRARY_READ, 0) : nullptr;
      if (!library) {
        const int answer = SysMessageBoxRes(context, record->owner, MAKEINTRESOURCEW(qxlib::kPainterTextLibrary),
                                            MB_YESNOCANCEL | MB_ICONQUESTION, m_instance, kExportOpenFailed);
        // The entry's record is freed before either way out. Only Cancel ends the whole export;
        // any other answer skips this entry.
        utilities.FreeEntryRecords(entry);
        if (answer == IDCANCEL) break;
        continue;
      }
      // Here the pointer itself can be kept: the field is overwritten without a free, and
      // ReplacePoolText later frees the temporary name and puts this one back.
      LPWSTR keptEntry = record->entryName;
      record->entryName = ExportPoolCopy(record->pool, entry->name);
      record->library = library;
      LONG result = 0;
      {
        // The scope closes before the library does, so the folder the export left as current is
        // stored and the earlier one is back before the next entry. A known last folder becomes
        // the start folder of the export dialog.
        qxlib::LastFileFolderScope lastFolder(qxlib::IdeContextOf(m_host.Get()));
        if (!lastFolder.Folder().empty())
          ReplacePoolText(record->pool, record->exportDialogDirectory,
                          ShrHeapStrDup(record->pool, lastFolder.Folder().c_str(), 0));
        result = PL_LibExportEntries ? PL_LibExportEntries(record) : kExportCancelled;
      }
      ShrLibraryClose(library);
      // The handle and the name are gone with this entry: nothing may read them later.
      record->library = nullptr;
      ReplacePoolText(record->pool, record->entryName, keptEntry);
      utilities.FreeEntryRecords(entry);
      if (result == kExportCancelled) break;
      // Reached for every result but the cancelled one.
      ActivateTargetOfItem(next);
    }
  }
  SetCursor(previous);
  if (context) SysShowStatus(context, context->statusModule, kExportIdleStatus, 0, nullptr);
  SysRefreshIde(context, record->owner);
  // Drops whatever the export stored as its last folder and hands the copy from the start over to
  // the record, also when nothing was selected.
  ReplacePoolText(record->pool, record->lastExportDirectory, keptLastFolder);
}

void CPL_View::OnImport() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> first;
  GetFirstSelectedItem(first.Out());
  // The first selected item alone decides the kind of import, whatever else is selected. Plain
  // files for a target or folder take their own path and skip the refresh below.
  if (first && (IsTargetsItem(first.Get()) || IsFoldersItem(first.Get()))) {
    ImportFilesIntoTarget();
    return;
  }
  // Zero covers a cancelled chooser, a missing file and a failed import alike; the target and the
  // browsers are then left as they are.
  if (!ImportSourceFiles()) return;
  ActivateTargetOfItem(nullptr);
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

void CPL_View::OnCommand1642() {
  if (!IsActive() || !ImportExtensionFiles()) return;
  ActivateTargetOfItem(nullptr);
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

int CPL_View::ImportSourceFiles() { return ImportChosenFiles(false); }

int CPL_View::ImportExtensionFiles() { return ImportChosenFiles(true); }

// Returns 0 when nothing was imported. Every early return comes before the record's context is
// exchanged; from there on control must reach the end, where the context is put back.
int CPL_View::ImportChosenFiles(bool extensions) {
  if (!m_painter || !m_painter->Record()) return 0;
  PainterRecord* record = m_painter->Record();
  if (!record->owner) record->owner = m_painter->Window();
  IdeContext* own = record->context;
  // Without a context the flags are 0, so full is false and the missing environment is caught by
  // the test further down, not here.
  const DWORD flags = own ? own->ContextFlags : 0;
  const bool full = (flags & kContextFullMask) != 0;
  auto noTargets = [&] {
    SysMessageBoxRes(own, record->owner, MAKEINTRESOURCEW(qxlib::kPainterTextLibrary), MB_ICONEXCLAMATION, m_instance,
                     kImportNoTargets);
    return 0;
  };
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace && full) return noTargets();

  InterfacePtr<IUB_ProviderItem> item;
  GetFirstSelectedItem(item.Out());
  std::u16string library;
  // The library is acted on whole: a cut path names another library.
  if (item && IsLibraryItem(item.Get())) qxlib::ReadItemUrlPart(item.Get(), u"path", library);
  // The context the import works in. It stays the painter's own unless a library is selected in a
  // full context; then CollectSelectedEntries supplies it, and a null from there ends in the
  // message about targets.
  IdeContext* environment = own;
  if (item && IsLibraryItem(item.Get()) && full)
    environment = CollectSelectedEntries(item.Get(), workspace.Get(), nullptr, nullptr, nullptr);
  if (!environment || (full && !environment->vm)) return noTargets();
  if ((flags & kContextGridletProject) &&
      !qxlib::QueryServiceAs<IUnknown>(m_host.Get(), IID_IQX_IdeProject)) {
    SysMessageBoxRes(own, record->owner, MAKEINTRESOURCEW(qxlib::kPainterTextLibrary), MB_ICONEXCLAMATION, m_instance,
                     kImportNoProject);
    return 0;
  }

  // Without a selected library there is nothing to test yet: the destination is chosen in a dialog
  // after the files.
  if (!library.empty() && !LibraryTakesImport(environment->pool, record->owner, library)) return 0;

  record->context = environment;
  std::u16string title =
      qxlib::LoadModuleText(extensions ? kExtensionChooserTitle : kImportChooserTitle, kImportTitleChars);
  std::u16string filter =
      ImportChooserFilter(extensions ? kExtensionFilter : full ? kImportExportFilter : kGridletImportFilter);
  // Filled with nulls because the chooser takes the text it finds here as the initial file name.
  std::u16string files(kImportFileChars, u'\0');
  WCHAR fileTitle[kImportTitleChars] = {};
  FileDialogHookRecord hook{environment, environment->pool, 0, nullptr};
  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof(chooser);
  chooser.hwndOwner = record->owner;
  chooser.hInstance = qxlib::ModuleInstance();
  chooser.lpstrFilter = filter.c_str();
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = files.data();
  chooser.nMaxFile = kImportFileChars;
  chooser.lpstrFileTitle = fileTitle;
  chooser.nMaxFileTitle = kImportTitleChars;
  chooser.lpstrTitle = title.c_str();
  chooser.Flags = kImportChooserFlags;
  chooser.lpfnHook = extensions ? PL_ImportExtensionHookProc : PL_DlgImpBoxProc;
  // The hook record lives on the stack, which is enough because the chooser is modal. The title,
  // filter and name buffers must outlive the call in the same way.
  chooser.lCustData = reinterpret_cast<LPARAM>(&hook);

  int result = 0;
  {
    // The scope spans the import as well as the chooser, so the earlier current directory returns
    // only after the files have been read.
    qxlib::LastFileFolderScope lastFolder(qxlib::IdeContextOf(m_host.Get()));
    const bool chosen = ShrBrowseForFile(&chooser) != 0;
    // More names than the chooser's buffer holds come back as no choice at all: the person is told.
    if (!chosen && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
      ShowImportProblem(record->owner, text::Format(u"The files chosen do not fit in one import (%u characters at "
                                                    u"most): nothing was imported. Choose fewer files.",
                                                    static_cast<unsigned>(kImportFileChars)));
      SysNotifyIde(environment, kIdeNoticeWorkFailed, 0);
    }
    if (chosen) {
      // Several names come back as the folder and then each name, with nulls between them; the
      // list gives one node to test for each file.
      ShrList* paths = ShrSplitFileSelection(record->pool, files.c_str());
      bool allThere = paths != nullptr;
      for (ShrListNode* node = paths ? paths->first : nullptr; node; node = node->next) {
        if (ShrFileExists(qxlib::ActingPath(text::View(static_cast<LPCWSTR>(node->data))).c_str())) continue;
        SysMessageBoxRes(environment, record->nodeList, title.c_str(), MB_ICONEXCLAMATION, m_instance,
                         kImportFileMissing, static_cast<LPCWSTR>(node->data));
        SysNotifyIde(environment, kIdeNoticeWorkFailed, kImportFileMissing);
        // One missing file drops the whole import, including the files that were found.
        allThere = false;
        break;
      }
      if (extensions) {
        // The extension service reports each file itself; without a library nothing is imported. Only an
        // import that added something activates the target and refreshes the browsers.
        if (allThere && !library.empty())
          result = PL_ImportExtension(m_host.Get(), record, environment, library.c_str(), paths) > 0 ? 1 : 0;
        // From here the flag means that the ordinary import is still to run; clearing it keeps
        // extension files out of that branch.
        allThere = false;
      }
      // The list served the checks and the extension import only. The ordinary import reads the
      // chooser's raw buffer through importSelection.
      ShrListDestroyAll(paths);
      if (allThere) {
        LPWSTR keptSelection = record->importSelection;
        record->importSelection = files.data();
        if (!library.empty())
          result = PL_LibImportFiles(record, Window(), library.c_str());
        else
          result = PL_UtilRunDialog(reinterpret_cast<LPARAM>(record), GetActiveWindow(), qxlib::kImportDestinationBox,
                                    PL_DlgImpBoxProc2) == 1
                       ? 1
                       : 0;
        // The chooser's buffer goes with this command.
        record->importSelection = keptSelection;
      }
    }
  }
  // Runs while the record still points at the import's environment; the painter's own context
  // comes back after it.
  SysRefreshIde(environment, record->owner);
  record->context = own;
  return result;
}
