// print_commands.cpp - the painter's Print commands: the selected entries' descriptions and a library's
// directory go to the IDE's printers, after the environment, the printer and "Print Options" allow it.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <qxudo190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/printoptions/print_options.h"
#include "entrydialogs/search/library_search.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Prints what is selected in the active view, the first selected item deciding between entry
// descriptions and a library directory. For entries it finds a context to print with, copies each
// entry's library and name into a print list, and only then checks for a printer and shows the
// options dialog. The list owns its copies and is freed on every way out after it is made. The
// painter's own context carries the print options, while printing runs on the record, which in a
// workspace comes from a target.
constexpr UINT kPrintNoTargetsText = 30518;
constexpr UINT kPrintNotCurrentApplication = 30271;
constexpr UINT kPrintNoPrinterText = 30502;
constexpr UINT kPrintingStatus = 30116;
constexpr LONG kPrintApplicationKind = 6;
constexpr size_t kPrintEntryNameChars = 259;
constexpr char16_t kPrinterErrorCaption[] = u"Printer Error";

// The context record of the workspace's first target that has settings; null when none has.
IdeContext* GetFirstTargetContext(IQX_Workspace* workspace) {
  InterfacePtr<IEnumObjects> targets;
  if (!workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets) return nullptr;
  for (;;) {
    IUnknown* next = nullptr;
    if (targets->Next(1, &next, nullptr) != S_OK || !next) return nullptr;
    // Adopt takes over the reference that Next handed out, so each target is released as the loop
    // moves on.
    InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
    if (InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(next)) return qxlib::ContextOfTarget(target.Get());
  }
}

// Whether the application entry is the current application of the record, by name and library.
bool IsCurrentApplication(IdeContext* context, std::u16string_view name, LPCWSTR libraryPath) {
  if (!context || !context->targetRecord) return false;
  WCHAR library[DEV_PATH_CHARS] = {};
  DevGetApplicationLibrary(context, library);
  // Cuts the extension from the entry name: "app.x" compares as "app". Without a dot the position
  // is npos and the whole name is kept.
  size_t dot = name.rfind(u'.');
  // Both the name and the library path must match, ignoring case, because applications in
  // different libraries can share a name.
  return text::EqualNoCase(name.substr(0, dot), text::View(context->targetRecord->applicationName)) &&
         text::EqualNoCase(text::View(libraryPath), text::View(library));
}

// The two strings go before the item that points to them, and the nodes go last with the list,
// since the loop still reads node->next after freeing an item.
void FreePrintList(ShrPool* pool, ShrList* list) {
  if (!list) return;
  for (ShrListNode* node = list->first; node; node = node->next) {
    auto* item = static_cast<UdoPrintItem*>(node->data);
    ShrHeapFree(pool, item->library);
    ShrHeapFree(pool, item->name);
    ShrHeapFree(pool, item);
  }
  ShrListDestroy(list);
}

// Copies both texts, because the entry record they come from is freed right after the call. A null
// library is stored as an empty string; false means that there was no memory for the item.
bool AppendPrintItem(ShrPool* pool, ShrList* list, LPCWSTR library, const std::u16string& exportName) {
  auto* item = static_cast<UdoPrintItem*>(ShrHeapAlloc(pool, sizeof(UdoPrintItem), 0));
  if (!item) return false;
  item->library = ShrHeapStrDup(pool, library ? library : u"", 0);
  item->name = ShrHeapStrDup(pool, exportName.c_str(), 0);
  ShrListAppend(list, item);
  return true;
}

// The IDE's idle text on the status line again.
void ShowIdleStatus(IdeContext* context) {
  if (context) SysShowStatus(context, context->statusModule, qxlib::kIdeStatusReady, 0, nullptr);
}

bool HasPrinter() {
  WCHAR name[MAX_PATH] = {};
  WCHAR port[MAX_PATH] = {};
  WCHAR printer[MAX_PATH] = {};
  LONG count = 0;
  ShrGetPrinterInfo(&count, name, port, printer);
  // Only the last buffer counts: it starts empty, so if the query fills in nothing the answer is
  // no printer.
  return printer[0] != 0;
}

}  // namespace

// A mixed selection follows its first item: a library first prints just that library's directory,
// an entry first prints the entries. Other kinds of item do nothing.
void CPL_View::OnPrint() {
  InterfacePtr<IUB_ProviderItem> first;
  if (FAILED(GetFirstSelectedItem(first.Out())) || !first) return;
  if (IsLibraryItem(first.Get()))
    OnPrintDirectory();
  else if (qxlib::ItemUtilities::IsLibraryEntryType(first.Get()))
    OnPrintEntries();
}

void CPL_View::OnPrintEntries() {
  // Every view receives the command: only the active one answers, so a refusal is shown once.
  if (!m_painter || !IsActive()) return;
  auto* state = static_cast<LibrarySearchState*>(m_painter->GetContext());
  IdeContext* painterContext = state->context;
  HWND owner = state->painterWindow ? state->painterWindow : PainterOwner();
  IdeContext* record = painterContext;
  bool workspaceMode = false;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    // An open workspace replaces the painter's context even when no target has settings; the
    // record is then null and the message below is shown.
    record = GetFirstTargetContext(workspace.Get());
    workspaceMode = true;
  }
  // Whatever the edition's flags.
  if (!record || !record->targetRecord) {
    ShowLibraryMessage(painterContext, owner, kPrintNoTargetsText);
    return;
  }
  // The record may come from a target, so the painter's own context, which the dialog and the
  // options need later, is checked separately.
  if (!painterContext) return;
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  ShrPool* pool = state->pool;
  // Made only after the checks that can refuse the command, so those returns have nothing to free.
  ShrList* printList = ShrListCreate(pool, 0);
  if (!printList) return;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  for (;;) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    // Libraries, folders and other items in the same selection are passed over without a message.
    if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) continue;
    LibEntryRecord* entry = utilities.NewEntryRecord();
    // Without memory for another entry the loop ends, and what was collected so far can still be
    // printed.
    if (!entry) break;
    UpdateEntryState(item.Get(), entry);
    std::u16string name(text::View(entry->name).substr(0, kPrintEntryNameChars));
    LPCWSTR library = entry->link ? entry->link->key : nullptr;
    // Outside a workspace, an application entry other than the current application is left out
    // with a message, while the rest of the selection goes on. In a workspace this check does not
    // apply.
    if (entry->kindCode == kPrintApplicationKind && !workspaceMode && !IsCurrentApplication(painterContext, name, library))
      PL_UtilMessageBoxId(owner, kPrintNotCurrentApplication, MB_OK | MB_ICONEXCLAMATION);
    else
      AppendPrintItem(pool, printList, library, qxlib::SourceEntryName(name));
    utilities.FreeEntryRecords(entry);
  }
  // Nothing printable was collected, so the command ends before the printer check and the dialog.
  if (!printList->first) {
    FreePrintList(pool, printList);
    return;
  }
  if (!HasPrinter()) {
    const std::u16string message = qxlib::LoadModuleText(kPrintNoPrinterText, 256);
    MessageBoxW(nullptr, message.c_str(), kPrinterErrorCaption, MB_OK);
    FreePrintList(pool, printList);
    return;
  }
  {
    qxlib::WaitCursorScope wait;
    // Zero from the dialog means that nothing is printed; the list is freed in either case.
    if (PL_UtilRunDialog(reinterpret_cast<LPARAM>(painterContext), owner, kPrintOptionsTemplate, &PL_UtilPrtBoxProc) != 0) {
      // Without options the number of copies is one.
      const LONG copies = painterContext->printOptions ? painterContext->printOptions[kPrintCopiesWord] : 1;
      UdoPrintObject(record, painterContext->frameWindow, printList, copies);
      // The options are used up by this print; clearing the pointer keeps a later command from
      // reading freed memory.
      ShrHeapFree(painterContext->pool, painterContext->printOptions);
      painterContext->printOptions = nullptr;
      ActivateTargetOfItem(nullptr);
    }
    FreePrintList(pool, printList);
  }
  ShowIdleStatus(painterContext);
}

// Inactive views return at once, as for entries, so one command prints one directory. The library
// path is read from the item's URL.
void CPL_View::OnPrintDirectory() {
  if (!m_painter || !IsActive()) return;
  InterfacePtr<IUB_ProviderItem> first;
  if (FAILED(GetFirstSelectedItem(first.Out())) || !first || !IsLibraryItem(first.Get())) return;
  std::u16string library;
  if (!qxlib::ReadItemUrlPart(first.Get(), u"path", library)) return;
  auto* state = static_cast<LibrarySearchState*>(m_painter->GetContext());
  IdeContext* record = state->context;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) record = QueryItemObject(workspace.Get());
  // Checked before the wait cursor and the status text appear, so a refusal leaves neither behind.
  if (!record || !CheckWorkspaceOrProject(record)) return;
  HWND owner = state->painterWindow ? state->painterWindow : PainterOwner();
  qxlib::WaitCursorScope wait;
  // Shown before the printing call, so the user sees the text while it runs; the idle text
  // replaces it at the end.
  SysShowStatus(record, qxlib::ModuleInstance(), kPrintingStatus, 0, nullptr);
  UdoPrintDirectory(record, owner, library.c_str());
  ActivateTargetOfItem(first.Get());
  ShowIdleStatus(state->context);
}
