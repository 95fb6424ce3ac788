// copy_move_commands.cpp - Copy and Move of library entries into another library: the source-control state
// of each entry, the current application, the replace question, the companion entries of each kind, and the
// source-control engine told afterwards so that exported sources follow.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <string>
#include <utility>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/browser/browser_item.h"
#include "framework/menus/source_control_engine.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr WORD kCopyCommand = 1262;
constexpr LONG kCopyMoveFailed = -3;
constexpr LONG kCopyMoveRefreshEvent = 0x70000057;
constexpr UINT kCopyMoveIdleStatus = 150;  // the IDE's own status text
constexpr size_t kCopyMoveNameChars = 260;
constexpr int kCopyMoveTitleChars = 512;
constexpr int kCopyMoveTextChars = 512;
constexpr LONG kCopyMoveLibraryKind = 1;
constexpr LONG kCopyMoveLibraryDialog = 6;
constexpr DWORD kCopyDialogFlags = 0x45;
constexpr DWORD kMoveDialogFlags = 0x47;
constexpr LONG kCopyMoveStatusUncontrolled = 0x40;

enum CopyMoveText : UINT {
  kTextCopying = 30087,
  kTextMoving = 30088,
  kTextCopyCaption = 30295,
  kTextMoveCaption = 30296,
  kTextCopyFailed = 30251,
  kTextMoveFailed = 30252,
  kTextCurrentApplicationMove = 30262,
  kTextControlledMove = 30613,
  kTextControlledCopy = 30614,
  kTextNotLibrary = 30698,
};

bool IsCopy(LONG command) { return command == kCopyCommand; }

// The name as the command works with it: at most 260 characters, nothing after the three-letter suffix.
std::u16string CopyMoveEntryName(LPCWSTR name) {
  std::u16string entry(text::View(name).substr(0, kCopyMoveNameChars - 1));
  const size_t dot = entry.rfind(u'.');
  if (dot != std::u16string::npos && entry.size() > dot + 4) entry.resize(dot + 4);
  return entry;
}

std::u16string CopyMoveObjectName(const std::u16string& entry) { return entry.substr(0, entry.rfind(u'.')); }

WCHAR CopyMoveKindLetter(const std::u16string& entry) {
  const size_t dot = entry.rfind(u'.');
  return dot == std::u16string::npos ? 0 : qxlib::KindLetterOfSuffix(std::u16string_view(entry).substr(dot + 1));
}

// The object's name with the suffix of a name form of its kind ("d_orders" and 3 give "d_orders.srd").
std::u16string CopyMoveFormName(const std::u16string& object, WCHAR letter, LONG form) {
  WCHAR suffix[8] = {};
  PL_SetName(suffix, 8, letter, form);
  return object + u'.' + suffix;
}

LONG CopyOrMoveOne(ShrPool* pool, LONG command, const std::u16string& name, LPCWSTR source, LPCWSTR destination) {
  const int result = IsCopy(command) ? ShrEntryCopy(pool, name.c_str(), nullptr, source, destination)
                                     : ShrEntryMove(pool, name.c_str(), nullptr, source, destination);
  return result == 0 ? 0 : kCopyMoveFailed;
}

// The two results of a Gridlet: the entry itself and its exported source. The compiled companion follows
// without a result of its own.
struct CopyMoveResults {
  LONG main = 0;
  LONG companion = 0;
  bool Succeeded() const { return main == 0 && companion == 0; }
};

CopyMoveResults CopyOrMoveGridletEntries(ShrPool* pool, HWND owner, LONG command, const std::u16string& entry,
                                         LPCWSTR source, LPCWSTR destination, HLIBRARY heldDestination,
                                         bool* declined) {
  CopyMoveResults results;
  if (!CPL_View::ConfirmReplaceEntry(pool, owner, source, destination, entry.c_str(), IsCopy(command) ? 1 : 0,
                                     heldDestination)) {
    *declined = true;
    return {kCopyMoveFailed, kCopyMoveFailed};
  }
  const std::u16string object = CopyMoveObjectName(entry);
  results.main = CopyOrMoveOne(pool, command, entry, source, destination);
  results.companion = CopyOrMoveOne(pool, command, CopyMoveFormName(object, u'd', kNameSourceSuffix), source,
                                    destination);
  CopyOrMoveOne(pool, command, CopyMoveFormName(object, u'd', kNameCompanionSuffix), source, destination);
  return results;
}

// The engine writes the entry's source into the destination's folder and, for a move, removes it from the
// source's.
void TellEngineOfCopyOrMove(LONG command, LPCWSTR source, LPCWSTR destination, const std::u16string& entry) {
  CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory();
  if (!factory) return;
  if (auto* compiler = static_cast<SourceControlNS::ICompiler*>(factory(4))) {
    compiler->ExportObjects(destination, entry.c_str(), 1);
    compiler->Release();
  }
  if (IsCopy(command)) return;
  if (auto* compiler = static_cast<SourceControlNS::ICompiler*>(factory(4))) {
    compiler->DeleteObjectSource(source, entry.c_str());
    compiler->Release();
  }
}

// 1 when the target's library list names the library, compared without regard to case.
bool TargetListsLibrary(IQX_Target* target, LPCWSTR library) {
  InterfacePtr<IStringObject> list;
  if (FAILED(target->GetLibraryListText(list.Out())) || !list) return false;
  std::u16string libraries(text::View(StringObjectPtr::Share(list.Get()).GetText()));
  if (libraries.find(u';') == std::u16string::npos)
    return text::EqualNoCase(libraries.substr(0, kCopyMoveNameChars), text::View(library));
  size_t start = 0;
  while (start <= libraries.size()) {
    size_t end = libraries.find(u';', start);
    if (end == std::u16string::npos) end = libraries.size();
    if (text::EqualNoCase(std::u16string_view(libraries).substr(start, end - start), text::View(library)))
      return true;
    start = end + 1;
  }
  return false;
}

// A source-controlled entry's refusal, on the IDE frame with the frame's title as caption.
int RefuseControlledEntry(IdeContext* current, UINT id, const std::u16string& object) {
  HWND frame = current ? current->frameWindow : nullptr;
  WCHAR title[kCopyMoveTitleChars] = {};
  if (frame) GetWindowTextW(frame, title, kCopyMoveTitleChars);
  const std::u16string question = text::Format(qxlib::LoadModuleText(id, kCopyMoveTextChars).c_str(), object.c_str());
  return MessageBoxW(frame, question.c_str(), title, MB_YESNO | MB_ICONEXCLAMATION);
}

}  // namespace

void CPL_View::OnCopyOrMoveEntries(WORD command) {
  PainterRecord* painter = m_painter ? m_painter->Record() : nullptr;
  if (!painter) return;
  IdeContext* remembered = painter->context;
  std::u16string url;
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> first;
  if (SUCCEEDED(GetFirstSelectedItem(first.Out())) && first) qxlib::ReadItemText(first.Get(), u"URL", url);

  IdeContext* object = remembered;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get()))
    object = QueryItemObject(workspace.Get());
  if (!object || !CheckWorkspaceOrProject(object)) return;

  painter->context = object;
  WCHAR destination[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(object, destination);
  if (ShrGetFileNameDialog(object, painter->owner, kCopyMoveLibraryDialog, destination, DEV_PATH_CHARS,
                           IsCopy(command) ? kCopyDialogFlags : kMoveDialogFlags)) {
    if (ShrObjectKind(object, destination) == kCopyMoveLibraryKind)
      CopyOrMoveSelection(painter, painter->owner, destination, command);
    else
      PL_UtilMessageBoxId(painter->owner, kTextNotLibrary, MB_ICONEXCLAMATION);
  }
  SysRefreshIde(object, painter->owner);
  painter->context = remembered;
  if (!url.empty() && m_browser) m_browser->SelectURL(StringObjectPtr(url.c_str()).Get(), 0);
}

void CPL_View::CopyOrMoveSelection(PainterRecord* painter, HWND owner, LPCWSTR destinationLibrary, LONG command) {
  LONG cancel = 0;
  LONG changed = 0;
  bool everyEntryWent = true;
  {
    qxlib::WaitCursorScope wait;
    // One run of the session that compiles in the destination for the whole selection: it keeps the libraries
    // open and its classes read from one entry to the next.
    IdeContext* target = TargetContextListing(destinationLibrary);
    if (!target && painter) target = painter->context;
    void* session = target ? target->vm : nullptr;
    const bool run = session && VmBeginEntryRun(session) == 1;
    // Read between the entries' own transactions only, so it sees each as it commits.
    HLIBRARY outerDestination = std::exchange(
        m_copyDestination, ShrLibraryOpen(painter ? painter->pool : nullptr, destinationLibrary, SHR_LIBRARY_READ, 0));
    std::u16string outerPath = std::exchange(m_copyDestinationPath, std::u16string(text::View(destinationLibrary)));
    InterfacePtr<IEnumObjects> selection;
    if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
      InterfacePtr<IUB_ProviderItem> item;
      while (!cancel && qxlib::NextItem(selection.Get(), item)) {
        if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) continue;
        if (!CopyMoveWithSccCheck(painter, owner, destinationLibrary, command, item.Get(), &cancel, &changed, 1))
          everyEntryWent = false;
      }
    }
    if (m_copyDestination) ShrLibraryClose(m_copyDestination);
    m_copyDestination = outerDestination;
    m_copyDestinationPath = std::move(outerPath);
    if (run) VmEndEntryRun(session);
  }
  if (changed) {
    // A copy that went whole into another library than the one this list shows left every row as it was: the
    // refresh is published as the list's own, which the publisher does not hand back to it, instead of having
    // it read the whole library again. Anything else, and every other browser, refreshes as before.
    InterfacePtr<IQX_Subscriber> list;
    if (IsCopy(command) && everyEntryWent && !cancel && m_browser && ShowsOtherLibraryThan(destinationLibrary))
      m_browser->QueryInterface(IID_IQX_Subscriber, reinterpret_cast<void**>(list.Out()));
    if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
      events->Publish(list.Get(), kCopyMoveRefreshEvent, 0, nullptr);
    else if (m_publisher)
      m_publisher->Publish(list.Get(), kCopyMoveRefreshEvent, 0, nullptr);
  }
  IdeContext* current = painter ? painter->context : nullptr;
  if (current) SysShowStatus(current, current->statusModule, kCopyMoveIdleStatus, 0, nullptr);
}

LONG CPL_View::CopyMoveWithSccCheck(PainterRecord* painter, HWND owner, LPCWSTR destinationLibrary, LONG command,
                                    IUnknown* item, LONG* cancel, LONG* changed, LONG askOnFailure) {
  if (!painter || !item || !destinationLibrary || !cancel || !changed || !m_painter) return 0;
  IdeContext* ide = m_painter->Context();
  IdeContext* current = painter->context;
  qxlib::ItemUtilities utilities(ide, m_host.Get());
  LibEntryRecord* record = utilities.NewEntryRecord();
  if (!record) return 0;
  UpdateEntryState(item, record);
  WCHAR user[kUserChars] = {};
  PL_SccGetCurrentUser(current ? current->serviceProvider : nullptr, current, user);
  PL_UtilShowEntryStatus(current, record, IsCopy(command) ? kTextCopying : kTextMoving, nullptr);
  std::u16string entry = CopyMoveEntryName(record->name);
  const std::u16string object = CopyMoveObjectName(entry);
  const std::u16string source(text::View(record->key));
  const UINT caption = IsCopy(command) ? kTextCopyCaption : kTextMoveCaption;
  auto endEntry = [&](LONG result) {
    utilities.FreeEntryRecords(record);
    return result;
  };

  // Source control decides first: a controlled entry is never moved, nor copied beside itself.
  if (ide && (ide->ContextFlags & kContextFullMask)) {
    InterfacePtr<IUnknown> host;
    if (FAILED(QueryHostObject(host.Out())) || !host) {
      *cancel = 1;
      return endEntry(0);
    }
    InterfacePtr<IQX_SourceControl> client;
    if (QX_GetSourceControl && SUCCEEDED(QX_GetSourceControl(host.Get(), client.Out())) && client) {
      LONG status = -1;
      WCHAR version[qxlib::kEntryPartCapacity] = {};
      utilities.ResolveItemContext(client.Get(), item, &status, version, 0);
      LONG answer = 0;
      if (status == -1 || status == 0 || (status & kCopyMoveStatusUncontrolled))
        answer = PL_UtilCheckOverwrite(current, owner, caption, user, entry.c_str(), destinationLibrary, 1, 1,
                                       IsCopy(command) ? 0 : 1, nullptr);
      else if (!IsCopy(command))
        answer = RefuseControlledEntry(current, kTextControlledMove, object);
      else if (text::EqualNoCase(source, text::View(destinationLibrary)))
        answer = RefuseControlledEntry(current, kTextControlledCopy, object);
      else
        answer = PL_UtilCheckOverwrite(current, owner, caption, user, entry.c_str(), destinationLibrary, 1, 1, 0,
                                       nullptr);
      if (answer != 1) {
        if (answer == IDNO) *cancel = 1;
        return endEntry(0);
      }
    }
  }

  const WCHAR letter = CopyMoveKindLetter(entry);
  CopyMoveResults results;
  UINT failure = IsCopy(command) ? kTextCopyFailed : kTextMoveFailed;
  bool currentApplication = false;
  if (letter == u'a' && !IsCopy(command) && current && current->targetRecord) {
    WCHAR applicationLibrary[DEV_PATH_CHARS] = {};
    DevGetApplicationLibrary(current, applicationLibrary);
    currentApplication = text::EqualNoCase(object, text::View(current->targetRecord->applicationName)) &&
                         text::EqualNoCase(source, text::View(applicationLibrary));
  }
  if (currentApplication) {
    results = {kCopyMoveFailed, kCopyMoveFailed};
    failure = kTextCurrentApplicationMove;
  }

  // A declined replace ends the entry without a further question: the user was asked already.
  bool declined = false;
  const LONG copy = IsCopy(command) ? 1 : 0;
  if (letter == u'd') {
    results = CopyOrMoveGridletEntries(painter->pool, owner, command, entry, source.c_str(), destinationLibrary,
                                       HeldCopyDestination(destinationLibrary), &declined);
  } else if (letter == u'j' || letter == u'p' || letter == u'q') {
    // These live in the library as their exported source only.
    entry = CopyMoveFormName(object, letter, kNameSourceSuffix);
    if (!ConfirmReplaceEntry(painter->pool, owner, source.c_str(), destinationLibrary, entry.c_str(), copy,
                             HeldCopyDestination(destinationLibrary))) {
      results = {kCopyMoveFailed, kCopyMoveFailed};
      declined = true;
    } else {
      results.companion = CopyOrMoveOne(painter->pool, command, entry, source.c_str(), destinationLibrary);
    }
  } else if (!currentApplication) {
    if (!ConfirmReplaceEntry(painter->pool, owner, source.c_str(), destinationLibrary, entry.c_str(), copy,
                             HeldCopyDestination(destinationLibrary))) {
      results = {kCopyMoveFailed, kCopyMoveFailed};
      declined = true;
    } else {
      // The session of the target that lists the destination compiles the object there.
      IdeContext* target = TargetContextListing(destinationLibrary);
      if (!target) target = current;
      if (!target || !CheckWorkspaceOrProject(target)) return endEntry(0);
      const LONG done = IsCopy(command) ? VmCopyEntry(target->vm, entry.c_str(), source.c_str(), destinationLibrary)
                                        : VmMoveEntry(target->vm, entry.c_str(), source.c_str(), destinationLibrary);
      if (done != 1) results = {kCopyMoveFailed, kCopyMoveFailed};
    }
  }

  // Outside workspaces a window's numbered Gridlet parts go along, up to the first that does not.
  if (letter == u'w' && results.main == 0 && !(ide && (ide->ContextFlags & kContextFullMask))) {
    for (int part = 1; !*cancel; ++part) {
      LibEntryRecord* companion = MakePartRecord(record, text::Format(u"@%d", part).c_str());
      if (!companion) break;
      const LONG done = CopyOrMoveGridletCompanion(painter, owner, destinationLibrary, command, companion, cancel,
                                                   changed, 0);
      utilities.FreeEntryRecords(companion);
      if (!done) break;
    }
  }

  // A Gridlet whose own entry went counts even when its exported source did not follow: the libraries
  // changed, and the engine must hear of it.
  if (!declined && results.main == 0 && (results.companion == 0 || letter == u'd')) {
    *changed = 1;
    TellEngineOfCopyOrMove(command, source.c_str(), destinationLibrary, entry);
  }
  if (!declined && !results.Succeeded() && askOnFailure &&
      PL_UtilMessageBoxId(owner, failure, MB_YESNO | MB_ICONQUESTION) == IDNO)
    *cancel = 1;
  return endEntry(results.Succeeded() ? 1 : 0);
}

LONG CPL_View::CopyOrMoveGridletCompanion(PainterRecord* painter, HWND owner, LPCWSTR destinationLibrary,
                                          LONG command, LibEntryRecord* record, LONG* cancel, LONG* changed,
                                          LONG askOnFailure) {
  if (!painter || !record || !destinationLibrary || !cancel || !changed) return 0;
  IdeContext* current = painter->context;
  PL_UtilShowEntryStatus(current, record, IsCopy(command) ? kTextCopying : kTextMoving, nullptr);
  const std::u16string entry = CopyMoveEntryName(record->name);
  const std::u16string source(text::View(record->link && record->link->key ? record->link->key : record->key));
  CopyMoveResults results{kCopyMoveFailed, kCopyMoveFailed};
  bool declined = false;
  if (CopyMoveKindLetter(entry) == u'd') {
    results = CopyOrMoveGridletEntries(painter->pool, owner, command, entry, source.c_str(), destinationLibrary,
                                       HeldCopyDestination(destinationLibrary), &declined);
    if (declined) return 0;
  }
  if (!results.Succeeded() && askOnFailure &&
      PL_UtilMessageBoxId(owner, IsCopy(command) ? kTextCopyFailed : kTextMoveFailed, MB_YESNO | MB_ICONQUESTION) ==
          IDNO)
    *cancel = 1;
  return results.Succeeded() ? 1 : 0;
}

LONG CPL_View::MoveEntryTo(IUnknown* targetItem, IUnknown* sourceItem) {
  return CopyOrMoveDroppedEntry(targetItem, sourceItem, 1618);
}

LONG CPL_View::CopyEntryTo(IUnknown* targetItem, IUnknown* sourceItem) {
  return CopyOrMoveDroppedEntry(targetItem, sourceItem, kCopyCommand);
}

LONG CPL_View::CopyOrMoveDroppedEntry(IUnknown* targetItem, IUnknown* sourceItem, LONG command) {
  PainterRecord* painter = m_painter ? m_painter->Record() : nullptr;
  if (!painter) return 0;
  qxlib::WaitCursorScope wait;
  LONG cancel = 0;
  LONG changed = 0;
  std::u16string destination;
  if (qxlib::ReadItemUrlPart(targetItem, u"path", destination))
    CopyMoveWithSccCheck(painter, painter->owner, destination.c_str(), command, sourceItem, &cancel, &changed, 1);
  return changed;
}

HLIBRARY CPL_View::HeldCopyDestination(LPCWSTR library) const {
  return m_copyDestination && library && m_copyDestinationPath == text::View(library) ? m_copyDestination : nullptr;
}

IdeContext* CPL_View::TargetContextListing(LPCWSTR library) const {
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IEnumObjects> targets;
  if (!workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets) return nullptr;
  for (;;) {
    IUnknown* next = nullptr;
    if (targets->Next(1, &next, nullptr) != S_OK || !next) return nullptr;
    InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(next);
    if (target && TargetListsLibrary(target.Get(), library)) return PL_UtilGetInterface(target.Get());
  }
}
