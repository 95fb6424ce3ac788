// delete_command.cpp - Delete: the selected entries with their companion entries, libraries, folders with all
// they hold, plain files and target files; afterwards the IDE, the source-control engine and the browsers
// are told.
#include <ide_objects.h>
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/browser/browser_item.h"
#include "framework/menus/source_control_engine.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// The mode lives in one variable of OnDelete and is handed to DeleteEntry by pointer, so a "yes to
// all" given for one entry still holds for the next ones.
constexpr LONG kDeleteAskEach = 0;
constexpr LONG kDeleteAskWithYesToAll = 1;
constexpr LONG kDeleteAskNone = 2;
// These two are the answers of SysMessageBoxButtons that let the deletion go on; any other value
// stops the Delete.
constexpr int kYesButton = 21;
constexpr int kYesToAllButton = 22;
constexpr UINT kDeleteAttributeInherited = 0x52;
constexpr UINT kDeleteAttributeOpen = 0x57;
// Marks "no class" both in the result of VmLookupClass and in the id VmResolveObject fills in; it
// must be tested before the value is used as a class.
constexpr WORD kDeleteNoClass = 0xFFFF;
constexpr LONG kRefreshBrowsersEvent = 0x70000057;
constexpr size_t kDeleteNameChars = 259;  // of an entry name, not a path
constexpr UINT kDeleteIdleStatus = 150;  // the IDE's own status text
constexpr UINT kDeleteLibraryCaption = 30081;
constexpr UINT kDeleteInLibraryList = 30260;

// The run-time class code VmDeleteObject takes for an entry kind.
LONG DeleteClassCodeOf(LONG kindCode) {
  // Kinds without a line of their own share 16522, the same code DeleteEntry resolves names with
  // when the kind is not 15.
  switch (kindCode) {
    case 6: return 16518;
    case 8: return 16509;
    case 9: return 16564;
    case 14: return 16510;
    case 15: return 16517;
    case 23: return 16602;
    default: return 16522;
  }
}

std::u16string DeleteLoadText(UINT id) { return qxlib::PainterString(id); }

std::u16string DeleteFormatText(UINT id, LPCWSTR insert) {
  // A null insert becomes an empty text, so callers may pass nullptr for messages that take no
  // insert.
  return text::Format(DeleteLoadText(id).c_str(), insert ? insert : u"");
}

// A platform message box without owner, captioned "Library".
int DeleteLibraryBox(UINT id, LPCWSTR insert, UINT style) {
  const std::u16string caption = DeleteLoadText(qxlib::kPainterTextLibrary);
  return MessageBoxW(nullptr, DeleteFormatText(id, insert).c_str(), caption.c_str(), style);
}

std::u16string DeleteCurrentDirectory() { return qxlib::CurrentDirectoryPath(); }

// The process's current directory by whatever path, links followed.
bool DeleteIsCurrentDirectory(std::u16string_view path) {
  const std::u16string current = DeleteCurrentDirectory();
  // The plain text comparison comes first and also settles the case where no identity can be read;
  // the second test needs both identities.
  if (text::EqualNoCase(path, current)) return true;
  qxlib::FileIdentity folder, currentFolder;
  return qxlib::IdentityOfPath(path, folder) && qxlib::IdentityOfPath(current, currentFolder) &&
         folder == currentFolder;
}

// The current directory goes back to what it was when this goes.
class DeleteDirectoryScope {
 public:
  DeleteDirectoryScope() : m_saved(DeleteCurrentDirectory()) {}
  ~DeleteDirectoryScope() {
    // If the directory could not be read at the start, m_saved is empty and nothing is set back.
    if (!m_saved.empty()) SetCurrentDirectoryW(qxlib::ActingPath(m_saved).c_str());
  }
  DeleteDirectoryScope(const DeleteDirectoryScope&) = delete;
  DeleteDirectoryScope& operator=(const DeleteDirectoryScope&) = delete;

 private:
  std::u16string m_saved;
};

std::u16string DeleteJoinPath(const std::u16string& folder, const std::u16string& name) {
  // "C:\" and "a" give "C:\a", "C:\w" and "a" give "C:\w\a"; with an empty folder the name comes
  // back alone.
  return folder.empty() || folder.back() == u'\\' ? folder + name : folder + u'\\' + name;
}

// Removes a link as a name: what it names stays.
bool DeleteLinkItself(const std::u16string& path, DWORD attributes) {
  // A link to a folder carries the directory attribute and has to go by RemoveDirectoryW, which
  // takes away the link without touching the contents behind it; a link to a file goes like a
  // file.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(qxlib::ActingPath(path).c_str()) != 0;
  return ShrFileDelete(qxlib::ActingPath(path).c_str()) == 0;
}

// Whether `path` is `folder` or lies below it (without regard to case).
bool DeletePathLiesIn(std::u16string_view path, std::u16string_view folder) {
  // An empty folder must be refused here, since an empty prefix would match whatever path is
  // given.
  if (folder.empty() || path.size() < folder.size() || !text::EqualNoCase(path.substr(0, folder.size()), folder))
    return false;
  // The prefix has to end at a name boundary: with folder "C:\lib", the path "C:\lib\a" has a
  // backslash at position 6 and lies in it, while "C:\library" has an "r" there and does not. A
  // folder that ends in a backslash, such as "C:\", already ends at a boundary.
  return path.size() == folder.size() || folder.back() == u'\\' || path[folder.size()] == u'\\';
}

// The files the open workspace uses: its own file, its targets' files and every listed library of every
// target. They are kept by identity, so that no second path to one of them (a link, a folder target bound to
// the workspace's folder, another case) deletes it.
class DeleteWorkspaceFiles {
 public:
  explicit DeleteWorkspaceFiles(IQX_Workspace* workspace) {
    // Without a workspace the list stays empty, and both Holds and LieIn answer false. The list is
    // a snapshot; the methods below build a new one for each item they are asked to delete.
    if (!workspace) return;
    StringObjectPtr file;
    if (SUCCEEDED(workspace->GetFileObject(file.Out())) && file.GetText()) Add(text::View(file.GetText()));
    InterfacePtr<IEnumObjects> targets;
    if (FAILED(workspace->EnumTargets(targets.Out())) || !targets) return;
    for (;;) {
      InterfacePtr<IUnknown> next;
      if (targets->Next(1, next.Out(), nullptr) != S_OK || !next) return;
      InterfacePtr<IQX_Target> target;
      // An element that is no target is passed over without ending the walk, so the targets after
      // it are still collected.
      if (FAILED(next->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target) continue;
      StringObjectPtr targetFile;
      if (SUCCEEDED(target->GetPath(targetFile.Out())) && targetFile.GetText()) Add(text::View(targetFile.GetText()));
      AddLibraries(target.Get());
    }
  }

  // Whether path reaches one of the files.
  bool Holds(std::u16string_view path) const {
    qxlib::FileIdentity identity;
    // A path whose identity cannot be read counts as not held; there is no fallback to comparing
    // texts here, unlike in LieIn.
    if (!qxlib::IdentityOfPath(path, identity)) return false;
    for (const Kept& kept : m_files)
      if (kept.known && kept.identity == identity) return true;
    return false;
  }

  // Whether the folder holds one of the files, at any depth, by its path or by any other.
  bool LieIn(std::u16string_view folder) const {
    qxlib::FileIdentity identity;
    const bool known = qxlib::IdentityOfPath(folder, identity);
    for (const Kept& kept : m_files) {
      // The text test works without identities, so a kept file whose identity could not be read
      // still protects the folder named in its path.
      if (DeletePathLiesIn(kept.path, folder)) return true;
      if (!known || !kept.known) continue;
      // Each folder on the file's way, links followed, is compared with the one to go.
      for (size_t slash = kept.path.rfind(u'\\'); slash != std::u16string::npos && slash > 0;
           slash = kept.path.rfind(u'\\', slash - 1)) {
        // For "D:\w\lib\a.x" the walk tries "D:\w\lib", then "D:\w", then "D:\". The loop ends at
        // slash 0 because slash - 1 would wrap around there and start the search from the end
        // again.
        std::u16string above = kept.path.substr(0, slash);
        // "D:" alone means the current directory of that drive, not its root, so the backslash is
        // put back.
        if (!above.empty() && above.back() == u':') above += u'\\';
        qxlib::FileIdentity aboveIdentity;
        if (qxlib::IdentityOfPath(above, aboveIdentity) && aboveIdentity == identity) return true;
      }
    }
    return false;
  }

 private:
  struct Kept {
    std::u16string path;
    qxlib::FileIdentity identity;
    // False when the identity could not be read when the file was added; identity must then not be
    // compared.
    bool known = false;
  };

  void Add(std::u16string_view path) {
    if (path.empty()) return;
    Kept kept{std::u16string(path), {}, false};
    kept.known = qxlib::IdentityOfPath(path, kept.identity);
    m_files.push_back(std::move(kept));
  }

  void AddLibraries(IQX_Target* target) {
    InterfacePtr<ICollectionObject> libraries;
    InterfacePtr<IEnumObjects> each;
    if (FAILED(target->GetLibraryList(libraries.Out())) || !libraries || FAILED(libraries->Enumerate(each.Out())) ||
        !each)
      return;
    for (;;) {
      InterfacePtr<IUnknown> element;
      if (each->Next(1, element.Out(), nullptr) != S_OK || !element) return;
      InterfacePtr<IStringObject> library;
      LPCWSTR text = nullptr;
      if (FAILED(element->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(library.Out()))) || !library ||
          FAILED(library->GetBuffer(&text)) || !text)
        continue;
      // A list may hold several ";"-separated paths in one text.
      std::u16string_view list(text);
      // For "a;;b" the pieces are 0 to 1, the empty one at 2, which is skipped, and 3 to 4; start
      // then becomes 5, past the size of 4, and the loop ends. Moving start past the separator
      // each time guarantees that it ends.
      for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(u';', start);
        if (end == std::u16string_view::npos) end = list.size();
        if (end > start) Add(list.substr(start, end - start));
        start = end + 1;
      }
    }
  }

  std::vector<Kept> m_files;
};

// The VM sessions whose libraries stay open while one Delete goes through its entries; each is ended before
// anything else may replace or remove a library file, and when the Delete ends.
class DeleteRuns {
 public:
  // Points the view's m_deleteRuns at this object's own list, where DeleteEntry enters the
  // sessions it begins. Since the view holds the bare address, the destructor must set it back to
  // null.
  explicit DeleteRuns(std::vector<void*>*& current) : m_current(current) { m_current = &m_sessions; }
  ~DeleteRuns() {
    EndAll();
    m_current = nullptr;
  }
  DeleteRuns(const DeleteRuns&) = delete;
  DeleteRuns& operator=(const DeleteRuns&) = delete;
  void EndAll() {
    for (void* session : m_sessions) VmEndEntryRun(session);
    // Once the list is empty, DeleteEntry no longer finds the session and begins a new run for the
    // next entry, so EndAll may be called in the middle of the walk and again at its end.
    m_sessions.clear();
  }

 private:
  std::vector<void*>*& m_current;
  std::vector<void*> m_sessions;
};

}  // namespace

void CPL_View::OnDelete() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  // With a single item the box offers Yes, No and Cancel; with several it also offers "yes to
  // all".
  LONG state = CountSelectedItems() > 1 ? kDeleteAskWithYesToAll : kDeleteAskEach;
  LONG stop = 0;
  // The rows of the objects deleted whole; anything else deleted makes every browser read its items again.
  std::vector<InterfacePtr<IUB_ProviderItem>> goneRows;
  // Works together with m_deleteChangedMore, which DeleteEntry sets. The short refresh further
  // down needs this one true and that one false.
  bool onlyRowsWent = true;
  m_deleteChangedMore = false;
  {
    qxlib::WaitCursorScope wait;
    InterfacePtr<IEnumObjects> selection;
    DeleteRuns runs(m_deleteRuns);
    if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
      qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
      InterfacePtr<IUB_ProviderItem> item;
      while (!stop && qxlib::NextItem(selection.Get(), item)) {
        StringObjectPtr detail;
        if (qxlib::ItemUtilities::GetItemProperty(item.Get(), StringObjectPtr(u".NetDetail"), detail)) continue;
        if (IsFileItem(item.Get()) || IsTargetsItem(item.Get())) {
          // A session may still hold open the very library file about to go, so the runs end
          // before files, libraries or folders are touched.
          runs.EndAll();
          // Cleared before the outcome is known: even a deletion the user then declines leads to
          // the full refresh.
          onlyRowsWent = false;
          DeleteFileOrTarget(item.Get());
          continue;
        }
        if (IsLibraryItem(item.Get())) {
          runs.EndAll();
          onlyRowsWent = false;
          DeleteLibrary(item.Get());
          continue;
        }
        if (IsFoldersItem(item.Get())) {
          runs.EndAll();
          onlyRowsWent = false;
          DeleteFolder(item.Get());
          continue;
        }
        // Only library entries come past this line; files, targets, libraries and folders were
        // handled above.
        if (IsRuntimeLibraryEntry(item.Get()) || !qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) continue;
        // An entry open in a painter is passed over and the walk goes on, whereas the check inside
        // DeleteEntry for objects in use ends the whole Delete.
        if (IsEntryOpenInPainter(item.Get())) {
          SysMessageBoxRes(m_painter->Context(), m_painter->Record()->owner,
                           MAKEINTRESOURCEW(qxlib::kPainterTextLibrary), MB_ICONEXCLAMATION | MB_OK, m_instance,
                           qxlib::entrytext::kTextDeleteOpenInPainter);
          continue;
        }
        LibEntryRecord* record = utilities.NewEntryRecord();
        if (!record) break;
        UpdateEntryState(item.Get(), record);
        // Both stop and state are shared by the entries of this walk; report is 1, so a failure is
        // shown to the user.
        const LONG deleted = DeleteEntry(record, &stop, &state, 1);
        // A result of 1 can come together with stop: when only one of a Gridlet's two entries
        // went, DeleteEntry still returns 1, and No or Cancel in the failure box sets stop.
        if (deleted == 1 && !stop) {
          // The engine removes the entry's source file from the workspace's folder.
          if (CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory()) {
            if (auto* compiler = static_cast<SourceControlNS::ICompiler*>(factory(4))) {
              compiler->DeleteObjectSource(record->key ? record->key : u"", record->name ? record->name : u"");
              compiler->Release();
            }
          }
          ActivateTargetOfItem(item.Get());
          AnnounceDeletedObject(item.Get());
          // The reference taken here keeps the item alive until DropDeletedRows has used it below.
          goneRows.push_back(item);
        } else if (deleted == 1) {
          // Deleted, then the walk was stopped at the failure box: what the library holds now is read again.
          onlyRowsWent = false;
        }
        // No path between creating the record and this line leaves the loop body, so the record is
        // freed whatever DeleteEntry answered.
        utilities.FreeEntryRecords(record);
      }
    }
    // The libraries are released before the browsers are told to read them again.
    runs.EndAll();
    // When the list only had to lose the deleted rows it already shows the change: the refresh is published
    // as its own, which the publisher does not hand back to it, instead of having it read the whole library
    // again. Every other browser refreshes as before.
    InterfacePtr<IQX_Subscriber> list;
    // DropDeletedRows changes the list, so it stands last and runs only when the other conditions
    // hold. If it fails, list stays null and the refresh goes out without a sender, to this list
    // too.
    if (onlyRowsWent && !m_deleteChangedMore && !goneRows.empty() && DropDeletedRows(goneRows))
      m_browser->QueryInterface(IID_IQX_Subscriber, reinterpret_cast<void**>(list.Out()));
    // The event source of the host is preferred; m_publisher serves only when the host has none.
    if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
      events->Publish(list.Get(), kRefreshBrowsersEvent, 0, nullptr);
    else if (m_publisher)
      m_publisher->Publish(list.Get(), kRefreshBrowsersEvent, 0, nullptr);
  }
  IdeContext* context = m_painter->Context();
  // Replaces the "deleting" status text that DeleteEntry left for the last entry.
  if (context) SysShowStatus(context, context->statusModule, kDeleteIdleStatus, 0, nullptr);
  SysRefreshIde(context, m_painter->Record()->owner);
}

// Deletes one entry and returns 1 if it counts as deleted, otherwise 0. A 0 alone means "go on
// with the next"; *stop set to 1 means that the rest of the selection is to be left alone. The
// checks run before anything is removed: overwrite permission, current application, objects in
// use, then the user's confirmation. With report 0 a failure stays silent, as the calls for
// numbered parts need.
LONG CPL_View::DeleteEntry(LibEntryRecord* record, LONG* stop, LONG* state, LONG report) {
  PainterRecord* painter = m_painter ? m_painter->Record() : nullptr;
  if (!record || !record->name || !painter || !stop || !state) return 0;
  IdeContext* environment = nullptr;
  // The workspace's environment is used when there is a workspace, the painter's own context
  // otherwise.
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get()))
    environment = QueryItemObject(workspace.Get());
  else
    environment = painter->context;
  if (!environment || !CheckWorkspaceOrProject(environment)) return 0;

  qxlib::PainterContextScope scope(painter, environment);
  const std::u16string caption = qxlib::ParentCaptionOf(painter->owner);
  WCHAR user[kUserChars] = {};
  PL_SccGetCurrentUser(environment->serviceProvider, environment, user);
  PL_UtilShowEntryStatus(environment, record, qxlib::entrytext::kTextDeleting, nullptr);

  std::u16string entryName(text::View(record->name).substr(0, kDeleteNameChars));
  const size_t dot = entryName.rfind(u'.');
  // The suffix is cut to three characters: "w_main.win_x" has its dot at 6 and 12 characters, more
  // than 10, so it becomes "w_main.win". The last dot counts here.
  if (dot != std::u16string::npos && entryName.size() > dot + 4) entryName.resize(dot + 4);
  const std::u16string libraryPath(text::View(record->key));
  LONG allowed = PL_UtilCheckOverwrite(environment, painter->owner, qxlib::entrytext::kTextDeletionOperation, user,
                                       entryName.c_str(), libraryPath.c_str(), 1, 1, 1, nullptr);
  // No gives up the whole Delete; any other answer but 1 passes over this entry only.
  if (allowed == IDNO) *stop = 1;
  if (allowed != 1) return 0;
  // The name without suffix is what the VM calls, the messages and the companion names below are
  // built from; without a dot the letter is 0, and the entry takes the VM path.
  const std::u16string objectName = dot == std::u16string::npos ? entryName : entryName.substr(0, dot);
  const WCHAR letter =
      dot == std::u16string::npos ? 0 : qxlib::KindLetterOfSuffix(std::u16string_view(entryName).substr(dot + 1));

  // The current application stays.
  if (letter == u'a' && environment->targetRecord && record->link && record->link->key) {
    WCHAR applicationLibrary[DEV_PATH_CHARS] = {};
    DevGetApplicationLibrary(environment, applicationLibrary);
    // Name and library must both match: an application of the same name in another library may go.
    if (objectName == text::View(environment->targetRecord->applicationName) &&
        text::View(record->link->key) == text::View(applicationLibrary)) {
      // The application stays whatever the answer; Yes merely lets the Delete go on with the next
      // entry.
      if (PL_UtilMessageBoxId(painter->owner, qxlib::entrytext::kTextCurrentApplication, MB_YESNO | MB_ICONQUESTION) != IDYES)
        *stop = 1;
      return 0;
    }
  }

  // An object open in a painter, or one an open object inherits from, stays.
  void* session = environment->vm;
  // The session keeps the library open from this entry to the next of the same Delete.
  if (m_deleteRuns && session &&
      std::find(m_deleteRuns->begin(), m_deleteRuns->end(), session) == m_deleteRuns->end()) {
    // The session is listed before its run begins and taken off again if the run is refused, so
    // EndAll ends exactly the runs that were begun.
    m_deleteRuns->push_back(session);
    if (VmBeginEntryRun(session) != 1) m_deleteRuns->pop_back();
  }
  WORD lookedUp = VmLookupClass(session, libraryPath.c_str(), entryName.c_str());
  // A class group other than 0 is enough to count the object as held; the attribute tests below
  // are then skipped.
  LONG group = lookedUp != kDeleteNoClass ? VmGetClassGroup(session, lookedUp) : 0;
  WORD resolvedId = kDeleteNoClass;
  DWORD resolved = VmResolveObject(session, objectName.c_str(), libraryPath.c_str(), &resolvedId,
                                   record->kindCode == 15 ? 16517 : 16522);
  bool held = group != 0;
  // A high word of 0xC000 marks a failed resolve, so the result is no class handle and must not be
  // asked for attributes.
  if (!held && HIWORD(resolved) != 0xC000 && resolvedId != kDeleteNoClass)
    held = VmClassHasAttribute(session, resolved, kDeleteAttributeInherited) ||
           VmClassHasAttribute(session, resolved, kDeleteAttributeOpen);
  if (held) {
    // Something held ends the whole Delete, not just this entry.
    SysMessageBoxRes(environment, painter->owner, caption.c_str(), MB_ICONHAND | MB_OK, m_instance, qxlib::entrytext::kTextDescendantOpen,
                     objectName.c_str());
    *stop = 1;
    return 0;
  }

  // With confirmOnDelete off, neither this question nor the one with "yes to all" is asked. The
  // second button, No, is the default, so a hasty Enter deletes nothing.
  if (*state == kDeleteAskEach && painter->confirmOnDelete) {
    int answer = SysMessageBoxRes(environment, painter->owner, caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
                                  m_instance, qxlib::entrytext::kTextConfirmDelete, objectName.c_str());
    if (answer != IDYES) {
      // An answer that is neither Yes, No nor Cancel, such as 0 when the box could not be shown,
      // skips this entry without ending the walk.
      if (answer == IDNO || answer == IDCANCEL) *stop = 1;
      return 0;
    }
  } else if (*state == kDeleteAskWithYesToAll && painter->confirmOnDelete) {
    const std::u16string question = DeleteFormatText(qxlib::entrytext::kTextConfirmDelete, objectName.c_str());
    const std::u16string boxCaption = DeleteLoadText(qxlib::entrytext::kTextConfirmDeleteCaption);
    const std::u16string buttons = DeleteLoadText(qxlib::entrytext::kTextConfirmDeleteButtons);
    int answer = SysMessageBoxButtons(environment, painter->owner, question.c_str(), boxCaption.c_str(),
                                      buttons.c_str(), MB_DEFBUTTON3 | MB_ICONQUESTION);
    // The new mode matches neither branch of this test, so the entries that follow are deleted
    // without a question.
    if (answer == kYesToAllButton) {
      *state = kDeleteAskNone;
    } else if (answer != kYesButton) {
      *stop = 1;
      return 0;
    }
  }

  // In the report-only edition a form takes its numbered Gridlet parts with it, up to the first missing one.
  IdeContext* own = m_painter->Context();
  if (own && !(own->ContextFlags & kContextFullMask) && record->kindCode == 16) {
    const LONG confirm = painter->confirmOnDelete;
    // The user has already been asked about the form, or has switched the question off, so the
    // parts are not asked about; the setting is put back after the loop.
    painter->confirmOnDelete = 0;
    for (int part = 1; !*stop; ++part) {
      const std::u16string suffix = text::Format(u"@%d", part);
      LibEntryRecord* partRecord = MakePartRecord(record, suffix.c_str());
      if (!partRecord) break;
      LONG partState = kDeleteAskNone;
      // The loop finds the end of the numbering by failing on a part, so report is 0: that
      // expected failure must not bring up the failure box. The part's own state keeps the
      // caller's mode untouched.
      const LONG deleted = DeleteEntry(partRecord, stop, &partState, 0);
      qxlib::ItemUtilities(own, m_host.Get()).FreeEntryRecords(partRecord);
      if (!deleted) break;
      // The parts have no row in goneRows, so dropping the selected rows would not show the whole
      // change.
      m_deleteChangedMore = true;
    }
    painter->confirmOnDelete = confirm;
  }

  LONG result = 0;
  bool failed = true;
  // These four kinds are deleted as entries of the library file itself, the other kinds by the VM.
  // If the library cannot be opened for writing, result stays 0 and failed stays true.
  if (letter == u'd' || letter == u'j' || letter == u'p' || letter == u'q') {
    if (HLIBRARY library = ShrLibraryOpen(painter->pool, libraryPath.c_str(), SHR_LIBRARY_WRITE, 0)) {
      WCHAR suffix[8] = {};
      // Starts as true so that for j, p and q, which have no .gto entry to delete here, only the
      // source decides.
      bool objectDeleted = true;
      if (letter == u'd') objectDeleted = ShrEntryDelete(library, (objectName + u".gto").c_str()) == 0;
      PL_SetName(suffix, 8, letter, kNameSourceSuffix);
      const bool sourceDeleted = ShrEntryDelete(library, (objectName + u"." + suffix).c_str()) == 0;
      PL_SetName(suffix, 8, letter, kNameCompanionSuffix);
      // The result is ignored on purpose: whether the companion entry went does not count as
      // success or failure.
      ShrEntryDelete(library, (objectName + u"." + suffix).c_str());
      // Closed before the failure box below can appear, so the library is not held open for
      // writing while the user thinks.
      ShrLibraryClose(library);
      // A data entry counts as deleted only when its source went (a Gridlet: or its compiled entry).
      result = letter == u'd' ? (objectDeleted || sourceDeleted ? 1 : 0) : (sourceDeleted ? 1 : 0);
      // Stricter than result: a Gridlet whose .gto went but whose source did not gives result 1
      // and failed true, so the user sees the failure box and the caller still learns that
      // something was deleted.
      failed = !sourceDeleted || !objectDeleted;
    }
  } else {
    result = VmDeleteObject(session, libraryPath.c_str(), objectName.c_str(), DeleteClassCodeOf(record->kindCode)) == 1
                 ? 1
                 : 0;
    failed = result == 0;
  }
  // A failure may have removed part of the object, so the list must read the library again. This
  // is noted even when report is 0.
  if (failed) m_deleteChangedMore = true;
  if (report && failed) {
    int answer = PL_UtilMessageBoxId(painter->owner, qxlib::entrytext::kTextDeletionFailed, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Yes goes on with the next entry; the result is returned unchanged either way.
    if (answer == IDNO || answer == IDCANCEL) *stop = 1;
  }
  return result;
}

LibEntryRecord* CPL_View::MakePartRecord(LibEntryRecord* record, LPCWSTR partSuffix) {
  // Returns a new record, which the caller must give back with FreeEntryRecords, or null when none
  // can be made.
  if (!record || !record->name || !m_painter) return nullptr;
  IdeContext* context = m_painter->Context();
  qxlib::ItemUtilities utilities(context, m_host.Get());
  LibEntryRecord* part = utilities.NewEntryRecord();
  if (!part) return nullptr;
  std::u16string name(text::View(record->name));
  const size_t dot = name.find(u'.');
  if (dot == std::u16string::npos)
    name += std::u16string(text::View(partSuffix)) + u".gto";
  else
    name = name.substr(0, dot) + std::u16string(text::View(partSuffix)) + u".gto" + name.substr(std::min(name.size(), dot + 4));
  ShrPool* pool = context ? context->pool : nullptr;
  part->kindCode = 7;
  // Name and key are duplicated, so the part can be freed while the record it was made from lives
  // on.
  part->name = ShrHeapStrDup(pool, name.c_str(), 0);
  part->key = record->key ? ShrHeapStrDup(pool, record->key, 0) : nullptr;
  return part;
}

BOOL CPL_View::IsEntryOpenInPainter(IUnknown* item) {
  // Rows for workspaces, targets and libraries are no painter objects and answer no.
  if (!item || IsWorkspacesItem(item) || IsTargetsItem(item) || IsLibraryItem(item) || !m_painter) return 0;
  std::u16string objectName, path;
  if (IsFileItem(item)) {
    // For a file objectName stays empty, and the painter windows are compared with an empty name
    // and the path.
    if (!qxlib::ReadItemUrlPart(item, u"path", path)) return 0;
  } else {
    if (!qxlib::ItemUtilities::IsLibraryEntryType(item)) return 0;
    qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
    LibEntryRecord* record = utilities.NewEntryRecord();
    if (!record) return 0;
    UpdateEntryState(item, record);
    objectName = std::u16string(text::View(record->name));
    objectName = objectName.substr(0, objectName.find(u'.'));
    path = std::u16string(text::View(record->key));
    // The record can go here because name and path have been copied into strings of their own.
    utilities.FreeEntryRecords(record);
    // An empty name would pass for a file item in the comparison below, so it is turned away.
    if (objectName.empty()) return 0;
  }
  IdeContext* ide = m_painter->Context() ? m_painter->Context() : SysGetContext();
  return qxlib::VisitObjectPainterWindows(
             ide, [&](HWND painter) { return qxlib::ObjectPainterShows(painter, objectName, path); })
             ? 1
             : 0;
}

void CPL_View::DeleteFileOrTarget(IUnknown* item) {
  if (!IsActive() || !m_painter) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item, u"path", path)) return;
  if (IsTargetsItem(item)) {
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
    // The workspace is first asked for the target by its path; the identity check below then
    // catches the same file reached by another path.
    if (workspace && SUCCEEDED(workspace->FindTarget(path.c_str(), target.Out())) && target) {
      DeleteLibraryBox(qxlib::entrytext::kTextTargetInWorkspace, nullptr, MB_ICONEXCLAMATION | MB_OK);
      return;
    }
  }
  // A file the workspace uses stays, whatever path reaches it.
  if (DeleteWorkspaceFiles(qxlib::WorkspaceOf(m_host.Get()).Get()).Holds(path)) {
    DeleteLibraryBox(IsTargetsItem(item) ? qxlib::entrytext::kTextTargetInWorkspace : kDeleteInLibraryList, nullptr,
                     MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  // This question does not depend on confirmOnDelete: a file on disk is confirmed each time.
  if (DeleteLibraryBox(qxlib::entrytext::kTextDeleteFile, path.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  if (ShrFileDelete(qxlib::ActingPath(path).c_str()) != 0) DeleteLibraryBox(qxlib::entrytext::kTextFileAccessDenied, path.c_str(), MB_ICONEXCLAMATION | MB_OK);
}

void CPL_View::DeleteFolder(IUnknown* item) {
  if (!IsActive() || !m_painter) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item, u"path", path)) return;
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  // Neither the current directory nor a folder that holds a file the open workspace uses may go.
  if (DeleteIsCurrentDirectory(path) || DeleteWorkspaceFiles(qxlib::WorkspaceOf(m_host.Get()).Get()).LieIn(path)) {
    SysMessageBoxRes(m_painter->Context(), nullptr, DeleteLoadText(qxlib::entrytext::kTextDeleteDirectoryCaption).c_str(),
                     MB_ICONEXCLAMATION | MB_OK, m_instance, qxlib::entrytext::kTextFolderInWorkspace);
    return;
  }
  // Parent and name come from the path itself: a label may be shown otherwise than the folder is named.
  const size_t slash = path.rfind(u'\\');
  // A drive root ends here: "C:\" has its last backslash at 2, and 3 is not less than its size, so
  // there is no name to delete.
  if (slash == std::u16string::npos || slash + 1 >= path.size()) return;
  std::u16string parent = path.substr(0, slash);
  const std::u16string name = path.substr(slash + 1);
  // For "C:\old" the parent comes out as "C:", which would mean the drive's current directory;
  // "C:\" is its root.
  if (!parent.empty() && parent.back() == u':') parent += u'\\';
  {
    DeleteDirectoryScope back;
    // DeleteDirectoryTree takes a bare name and completes it with the current directory, so the
    // parent has to be current first. If that fails nothing is deleted, since the name would then
    // point elsewhere.
    if (!SetCurrentDirectoryW(qxlib::ActingPath(parent).c_str())) return;
    DeleteDirectoryTree(name.c_str());
  }
  // Sent whatever the tree deletion answered, because it may have stopped with part of the
  // contents already gone.
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, kRefreshBrowsersEvent, 0, nullptr);
}

// Deletes the folder of that name in the current directory and returns 1 only when it is gone. It
// calls itself for each subfolder and asks again there; a No or an error further down returns 0
// through the levels above, and what was deleted until then stays deleted.
LONG CPL_View::DeleteDirectoryTree(LPCWSTR name) {
  if (!name || !*name) return 0;
  const std::u16string full = DeleteJoinPath(DeleteCurrentDirectory(), name);
  if (DeleteLibraryBox(qxlib::entrytext::kTextDeleteDirectory, full.c_str(), MB_YESNO | MB_ICONHAND) != IDYES) return 0;
  const DWORD attributes = GetFileAttributesW(qxlib::ActingPath(full).c_str());
  // A link chosen is removed as a link: what it names stays.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (DeleteLinkItself(full, attributes)) return 1;
    DeleteLibraryBox(qxlib::entrytext::kTextDirectoryAccessDenied, full.c_str(), MB_ICONEXCLAMATION | MB_OK);
    return 0;
  }
  // A read-only folder is refused before anything in it is touched.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    DeleteLibraryBox(qxlib::entrytext::kTextDirectoryAccessDenied, full.c_str(), MB_ICONEXCLAMATION | MB_OK);
    return 0;
  }
  {
    // Makes this folder current so that the calls for subfolders can pass bare names. The scope
    // must end before the folder is removed below, since Windows does not remove a directory that
    // is the process's current one.
    DeleteDirectoryScope back;
    if (!SetCurrentDirectoryW(qxlib::ActingPath(full).c_str())) return 0;
    WIN32_FIND_DATAW found = {};
    HANDLE listing = FindFirstFileW(qxlib::ActingPath(DeleteJoinPath(full, u"*.*")).c_str(), &found);
    // If the listing cannot be opened, nothing is deleted inside, and RemoveDirectoryW below
    // decides: an empty folder goes, a full one brings up the message.
    if (listing != INVALID_HANDLE_VALUE) {
      bool ok = true;
      do {
        const std::u16string child(text::View(found.cFileName));
        // These two stand for the folder itself and its parent; going into them would delete
        // outside the subtree. In a do-while, continue still runs the condition, so the next name
        // is fetched.
        if (child == u"." || child == u"..") continue;
        const std::u16string childPath = DeleteJoinPath(full, child);
        // Tested before the directory attribute, because a link to a folder carries both and would
        // otherwise be walked into.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          // A link is never followed: it goes, what it names stays.
          if (!DeleteLinkItself(childPath, found.dwFileAttributes)) {
            DeleteLibraryBox(qxlib::entrytext::kTextFileAccessDenied, childPath.c_str(), MB_ICONEXCLAMATION | MB_OK);
            ok = false;
          }
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          // The call puts the current directory back to this folder when it returns, so the next
          // subfolder's name is again completed correctly.
          ok = DeleteDirectoryTree(child.c_str()) != 0;
        } else if (ShrFileDelete(qxlib::ActingPath(childPath).c_str()) != 0) {
          DeleteLibraryBox(qxlib::entrytext::kTextFileAccessDenied, childPath.c_str(), MB_ICONEXCLAMATION | MB_OK);
          ok = false;
        }
      } while (ok && FindNextFileW(listing, &found));
      // The search handle keeps the directory open and must be closed before RemoveDirectoryW.
      FindClose(listing);
      // No further box here: errors have been reported where they occurred, and a declined
      // subfolder needs no report.
      if (!ok) return 0;
    }
  }
  if (RemoveDirectoryW(qxlib::ActingPath(full).c_str())) return 1;
  DeleteLibraryBox(qxlib::entrytext::kTextDirectoryNotEmpty, full.c_str(), MB_ICONEXCLAMATION | MB_OK);
  return 0;
}

void CPL_View::DeleteLibrary(IUnknown* item) {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  IdeContext* environment = nullptr;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    // The environment is sought in three steps: the one belonging to the selected item, then the
    // workspace's, and, when neither has a target record, the painter's own context.
    environment = CollectSelectedEntries(item, workspace.Get(), nullptr, nullptr, nullptr);
    if (!environment) environment = QueryItemObject(workspace.Get());
  }
  if (!environment || !environment->targetRecord) environment = painter->context;
  if (!environment || !CheckWorkspaceOrProject(environment)) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item, u"path", path)) return;
  // A library the workspace uses stays, whatever path reaches it.
  if (DeleteWorkspaceFiles(qxlib::WorkspaceOf(m_host.Get()).Get()).Holds(path)) {
    SysMessageBoxRes(environment, painter->owner, DeleteLoadText(kDeleteLibraryCaption).c_str(),
                     MB_OK | MB_ICONEXCLAMATION, m_instance, kDeleteInLibraryList);
    return;
  }
  qxlib::PainterContextScope scope(painter, environment);
  // Relies on OnDelete having ended the VM runs before the call, so that none of them still has
  // the library open.
  PL_LibDelete(painter, path.c_str());
}

void CPL_View::AnnounceDeletedObject(IUnknown* item) {
  std::u16string type;
  qxlib::ReadItemText(item, u"Type", type);
  const WORD kind = qxlib::ObjectKindOfType(type);
  IdeContext* ide = m_painter ? m_painter->Context() : SysGetContext();
  // Without a known kind or a frame window there is no one to tell, and this returns before
  // anything is allocated.
  if (!kind || !ide || !ide->frameWindow) return;
  // Each notice carries a record of its own: the IDE reads it when the message arrives and frees it then.
  auto* record = static_cast<qxlib::ObjectShownRecord*>(ShrAlloc(sizeof(qxlib::ObjectShownRecord)));
  if (!record) return;
  std::memset(record, 0, sizeof(*record));
  std::u16string label, path;
  qxlib::ReadItemText(item, u"Label", label);
  qxlib::ReadItemUrlPart(item, u"path", path);
  // Copies at most 259 characters and adds the terminating zero; longer labels and paths are cut.
  lstrcpynW(record->objectName, label.c_str(), 260);
  lstrcpynW(record->path, path.c_str(), 260);
  record->objectKind = kind;
  // PostMessageW returns before the message is handled, so after success the record belongs to the
  // receiver and must not be touched here. Only when posting fails is it still ours to free.
  if (!PostMessageW(ide->frameWindow, qxlib::kMessageRefreshRequest, qxlib::kNoticeObjectDeleted,
                    reinterpret_cast<LPARAM>(record)))
    ShrFree(record);
}
