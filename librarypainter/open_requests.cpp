// open_requests.cpp - what the view hands to the IDE instead of changing a library: Inherit, the switch to
// another workspace, class members and structures opened in their painters, entries opened in the script
// editor, and whether a painter holds an entry in its SQL Select mode.
#include <ide_objects.h>
#include <qxscr190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "framework/browser/browser_item.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/run_requests.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Stored in the value field of the request OnInherit sends, next to the entry and library names.
constexpr WORD kRequestInherit = 6;

// The painter that opens an object of the type of a member's or object's URL; null for any other type.
const char16_t* OpenRequestPainterWord(const std::u16string& type) {
  static constexpr struct {
    const char16_t* type;
    const char16_t* word;
  } kWords[] = {{u"Window", u"Window"},           {u"User Object", u"Userobject"}, {u"Structure", u"Structure"},
                {u"Application", u"Application"}, {u"Menu", u"Menu"},             {u"Gridlet", u"Gridlet"},
                {u"Function", u"Function"}};
  // The comparison is exact, case included. "User Object" is the one type whose painter word
  // differs: it becomes "Userobject".
  for (const auto& known : kWords)
    if (type == known.type) return known.word;
  // A null here makes OpenOutlineItem answer 0 before it builds a URL.
  return nullptr;
}

// The script editor's object kind code of an entry kind code.
WORD OpenRequestScriptKind(LONG kindCode) {
  // Code 10 has no case and falls to 0 like other unlisted codes. OpenEntryInScriptEditor still
  // sends its request then, with code 0.
  switch (kindCode) {
    case 6: return 1000;
    case 7: return 1006;
    case 8: return 1018;
    case 9: return 1004;
    case 11: return 1064;
    case 12: return 1076;
    case 13: return 1032;
    case 14: return 1008;
    case 15: return 1022;
    case 16: return 1002;
    default: return 0;
  }
}

// The IDE's name of the open workspace, "(No Workspace)" when none is open.
std::u16string OpenRequestCurrentWorkspaceName(IUnknown* application) {
  // Each step needs the one before it, so the chain stops at the first failure. A null
  // application, a missing workspace or a workspace without a name all end in the "(No Workspace)"
  // text.
  InterfacePtr<IUnknown> workspace;
  InterfacePtr<IQX_WorkspaceInfo> info;
  StringObjectPtr name;
  if (application &&
      SUCCEEDED(application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) &&
      workspace && SUCCEEDED(workspace->QueryInterface(IID_IQX_WorkspaceInfo, reinterpret_cast<void**>(info.Out()))) &&
      info && SUCCEEDED(info->GetName(name.Out())) && name.GetText())
    return std::u16string(text::View(name.GetText()));
  return qxlib::PainterString(qxlib::entrytext::kTextNoWorkspace);
}

}  // namespace

namespace qxlib {

// Drops the extension and puts the folder behind the name: "C:\work\demo.qxw" gives "demo
// (C:\work)". A path without a backslash, such as "demo.qxw", gives just "demo". OpenWorkspaceItem
// compares the result with the IDE's own name for the open workspace, so the two must keep the
// same form.
std::u16string WorkspaceDisplayName(const std::u16string& path) {
  std::u16string base = path.substr(0, path.rfind(u'.'));
  const size_t slash = base.rfind(u'\\');
  if (slash == std::u16string::npos) return base;
  return base.substr(slash + 1) + u" (" + path.substr(0, path.rfind(u'\\')) + u")";
}

std::u16string OpenWorkspaceDisplayName() {
  IdeContext* ide = SysGetContext();
  return OpenRequestCurrentWorkspaceName(ide ? ide->application : nullptr);
}

}  // namespace qxlib

// Walks the browser's selection and sends the IDE one request for each window, menu or user object
// in it. Selected items that are not library entries are passed over. A missing record or an entry
// outside the library list ends the whole command, not just the current item; requests already
// sent stay sent.
void CPL_View::OnInherit() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  InterfacePtr<IUB_ProviderItem> item;
  while (qxlib::NextItem(selection.Get(), item)) {
    if (!IsLibraryEntryItem(item.Get())) continue;
    IdeContext* environment = painter->context;
    if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
      InterfacePtr<IUB_ProviderItem> first;
      GetFirstSelectedItem(first.Out());
      const std::u16string operation = qxlib::PainterString(qxlib::entrytext::kTextInherit);
      // With a workspace open, the context comes from the selected entries instead of the
      // painter's record. Null means none fits, and the person is told with the label of the
      // current item.
      environment = CollectSelectedEntries(first.Get(), workspace.Get(), operation.c_str(), nullptr, nullptr);
      if (!environment) {
        std::u16string label;
        qxlib::ReadItemText(item.Get(), u"Label", label);
        IdeContext* ide = m_painter->Context();
        PL_UtilNotInLibListMsg(ide ? ide->frameWindow : nullptr, label.c_str(), m_host.Get());
        return;
      }
    }
    // Lives until the end of this pass, so it is gone before the next item reads painter->context
    // again.
    qxlib::PainterContextScope scope(painter, environment);
    LibEntryRecord* record = utilities.NewEntryRecord();
    if (!record) return;
    UpdateEntryState(item.Get(), record);
    // Stays 0 for other kinds of entry. No request is allocated for them, and the pass just frees
    // its record.
    UINT message = 0;
    WPARAM parameter = 0;
    if (IsWindowItem(item.Get())) {
      message = 1002;
      parameter = 1003;
    } else if (IsMenuItem(item.Get())) {
      message = 1004;
      parameter = 1014;
    } else if (IsUserObjectItem(item.Get())) {
      message = 1022;
      parameter = 1023;
    }
    ShrPool* pool = m_painter->Context() ? m_painter->Context()->pool : nullptr;
    // The request and its text are the IDE's once sent.
    auto* request = message ? static_cast<SysOpenEntryRequest*>(ShrHeapAlloc(pool, sizeof(SysOpenEntryRequest), 0))
                            : nullptr;
    // Fields not set below go out as zero.
    if (request) std::memset(request, 0, sizeof(*request));
    const std::u16string name(text::View(record->name));
    // The name is cut at its first dot, so "w_main.srw" is sent as "w_main". If either copy fails,
    // the request is still ours and must be freed here.
    if (request && (!qxlib::CopyRequestPath(name.substr(0, name.find(u'.')), request->entryName, 260) ||
                    !qxlib::CopyRequestPath(std::u16string(text::View(record->key)), request->libraryPath, 260))) {
      ShrHeapFree(pool, request);
      request = nullptr;
    }
    if (request) {
      request->value = kRequestInherit;
      // The text is duplicated in the pool because the record is freed at the end of this pass
      // while the request stays with the IDE. An entry without text sends null.
      request->extraText = record->entryText ? ShrHeapStrDup(pool, record->entryText, 0) : nullptr;
      SysSendIdeMessage(environment, message, parameter, reinterpret_cast<LPARAM>(request));
    }
    utilities.FreeEntryRecords(record);
  }
}

// Switches the IDE to the workspace of the item. The order matters: the tests that can call the
// switch off come first, then the open workspace is closed, then the new one is queried. The "(No
// Workspace)" item has no workspace to switch to and goes to OpenWorkspaceOrAddTarget instead.
void CPL_View::OpenWorkspaceItem(IUnknown* item) {
  if (!IsActive() || !item) return;
  std::u16string label;
  qxlib::ReadItemText(item, u"Label", label);
  if (text::EqualNoCase(label, qxlib::PainterString(qxlib::entrytext::kTextNoWorkspace))) {
    OpenWorkspaceOrAddTarget(0);
    return;
  }
  IdeContext* ide = SysGetContext();
  IUnknown* application = ide ? ide->application : nullptr;
  std::u16string path;
  if (!ide || !qxlib::ReadItemUrlPart(item, u"path", path)) return;
  if (path.size() > 519) path.resize(519);
  // The workspace is already open, so nothing is closed or reopened. Names are compared without
  // regard to case.
  if (text::EqualNoCase(qxlib::WorkspaceDisplayName(path), OpenRequestCurrentWorkspaceName(application))) return;
  // A result other than 0 ends the switch while the current workspace is still open.
  if (SysGetObjectPath(path.c_str(), application) != 0) return;
  InterfacePtr<IUnknown> open;
  // The query just finds out whether a workspace is open; without one there is nothing to close.
  if (application &&
      SUCCEEDED(application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(open.Out()))) && open &&
      ide->closeWorkspace)
    ide->closeWorkspace(ide);
  open.Reset();
  InterfacePtr<IUnknown> opened;
  // The old workspace has been closed by now, so giving up here does not bring it back.
  if (FAILED(SysQueryObject(path.c_str(), application, opened.Out())) || !opened) return;
  InterfacePtr<IQX_WorkspaceInfo> info;
  StringObjectPtr name;
  if (SUCCEEDED(opened->QueryInterface(IID_IQX_WorkspaceInfo, reinterpret_cast<void**>(info.Out()))) && info &&
      SUCCEEDED(info->GetName(name.Out())))
    SysReleaseObject(ide, name.GetText());
  // Runs whether or not the new workspace gave its name above.
  SysGetObjectName(ide, path.c_str());
}

// Answers 1 when an open painter shows the entry and reports SQL Select mode. Null, workspaces,
// targets, libraries and other items that are not library entries give 0 before a record is made.
BOOL CPL_View::IsEntryInSqlSelectMode(IUnknown* item) {
  if (!item || IsWorkspacesItem(item) || IsTargetsItem(item) || IsLibraryItem(item) || !m_painter ||
      !qxlib::ItemUtilities::IsLibraryEntryType(item))
    return 0;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  LibEntryRecord* record = utilities.NewEntryRecord();
  if (!record) return 0;
  UpdateEntryState(item, record);
  BOOL selectMode = 0;
  // Entries of other kinds answer 0 without a painter window being asked.
  if (record->kindCode == 7 || record->kindCode == 16) {
    std::u16string name(text::View(record->name));
    name = name.substr(0, name.find(u'.'));
    const std::u16string library(text::View(record->key));
    // The order of the two tests matters: a painter that shows another entry is never sent the
    // message.
    selectMode = qxlib::VisitObjectPainterWindows(m_painter->Context(), [&](HWND painter) {
                   return qxlib::ObjectPainterShows(painter, name, library) &&
                          SendMessageW(painter, qxlib::kMessageSqlSelectMode, 0, 0) != 0;
                 })
                     ? 1
                     : 0;
  }
  utilities.FreeEntryRecords(record);
  return selectMode;
}

// Opens the object an outline item belongs to, at the member if there is one, by way of an item
// URL. Returns 1 when the item is dealt with and 0 when nothing could be made of it. The item must
// really be an IUB_ProviderItem, as the cast below does not check it.
LONG CPL_View::OpenOutlineItem(IUnknown* item) {
  InterfacePtr<IUB_ProviderItem> parent;
  if (!item || !m_browser ||
      FAILED(m_browser->GetParentItem(static_cast<IUB_ProviderItem*>(item), parent.Out())) || !parent)
    return 0;
  std::u16string parentLabel, parentType, label;
  qxlib::ReadItemText(parent.Get(), u"Label", parentLabel);
  qxlib::ReadItemText(parent.Get(), u"Type", parentType);
  qxlib::ReadItemText(item, u"Label", label);
  std::u16string memberWord;
  // The category above the item decides what kind of member it is. Below "Properties", or below a
  // parent that is no category, the word stays empty and the object opens without a member. Other
  // categories are refused.
  if (parentType == u"Category") {
    if (text::EqualNoCase(parentLabel, u"Events"))
      memberWord = u"event";
    else if (text::EqualNoCase(parentLabel, u"functions"))
      memberWord = u"function";
    else if (!text::EqualNoCase(parentLabel, u"Properties"))
      return 0;
  }
  std::u16string url, path, object, type, subitem, member;
  qxlib::ReadItemText(item, u"URL", url);
  qxlib::ReadUrlPart(url, u"path", path);
  qxlib::ReadUrlPart(url, u"object", object);
  qxlib::ReadUrlPart(url, u"type", type);
  qxlib::ReadUrlPart(url, u"subitem", subitem);
  qxlib::ReadUrlPart(url, u"text", member);
  const char16_t* painterWord = OpenRequestPainterWord(type);
  if (!painterWord) return 0;
  // Keeps the bare name: "of_init (integer)" becomes "of_init". Without a space the text stays
  // whole.
  member = member.substr(0, member.find(u' '));
  qxlib::ItemUrl request = qxlib::ItemUrl::Create();
  if (!request.IsValid()) return 0;
  request.Set(u"service", painterWord);
  request.Set(u"path", path.c_str());
  request.Set(u"action", u"open");
  request.Set(u"entry", object.c_str());
  // Such an item counts as dealt with: the caller gets 1, and the request is dropped without being
  // sent.
  if (subitem == u"object") return 1;
  // An event "clicked" of the control "cb_ok" adds event=clicked, line=1 and control=cb_ok.
  // Functions also carry the item's label, uncut.
  if (!member.empty() && !memberWord.empty()) {
    request.Set(memberWord.c_str(), member.c_str());
    request.Set(u"line", u"1");
    if (!subitem.empty()) request.Set(u"control", subitem.c_str());
    if (memberWord == u"function") request.Replace(u"itemlabel", label.c_str());
  }
  StringObjectPtr text;
  if (FAILED(request.Format(text.Out())) || !text.GetText()) return 0;
  SysOpenItemUrl(m_painter ? m_painter->Context() : SysGetContext(), text.GetText());
  return 1;
}

// Works like OpenOutlineItem, but takes the structure's name from the subitem part and needs no
// parent. Without a subitem there is no structure to open and the answer is 0.
LONG CPL_View::OpenObjectStructure(IUnknown* item) {
  std::u16string url, path, object, type, subitem;
  if (!qxlib::ReadItemText(item, u"URL", url)) return 0;
  qxlib::ReadUrlPart(url, u"path", path);
  qxlib::ReadUrlPart(url, u"object", object);
  qxlib::ReadUrlPart(url, u"type", type);
  qxlib::ReadUrlPart(url, u"subitem", subitem);
  if (subitem.empty()) return 0;
  qxlib::ItemUrl request = qxlib::ItemUrl::Create();
  if (!request.IsValid()) return 0;
  // Just "User Object" is rewritten here. Other types go into the URL as they stand, so unlike in
  // OpenOutlineItem an unknown type is not refused.
  request.Set(u"service", type == u"User Object" ? u"Userobject" : type.c_str());
  request.Set(u"path", path.c_str());
  request.Set(u"action", u"open");
  request.Set(u"entry", object.c_str());
  request.Set(u"structure", subitem.c_str());
  StringObjectPtr text;
  if (FAILED(request.Format(text.Out())) || !text.GetText()) return 0;
  SysOpenItemUrl(m_painter ? m_painter->Context() : SysGetContext(), text.GetText());
  return 1;
}

void CPL_View::OpenEntryInScriptEditor(IUnknown* item) {
  if (!item || !m_painter) return;
  qxlib::WaitCursorScope wait;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  LibEntryRecord* record = utilities.NewEntryRecord();
  if (!record) return;
  UpdateEntryState(item, record);
  IdeRunRequest request = {};
  std::u16string name(text::View(record->name));
  // The name is cut at its last dot: "a.b.srw" gives "a.b".
  const bool fits = qxlib::CopyRequestPath(name.substr(0, name.rfind(u'.')), request.objectName, 260) &&
                    qxlib::CopyRequestPath(std::u16string(text::View(record->key)), request.libraryPath, 260);
  request.use = SCR_REQUEST_SCRIPT;
  request.code = OpenRequestScriptKind(record->kindCode);
  // Freed before the test of fits, so both ways out leave no record behind. The request holds its
  // own copies of the name and library by then.
  utilities.FreeEntryRecords(record);
  if (!fits) return;
  IdeContext* ide = SysGetContext();
  // The editor reads the request while it opens; nothing of it is kept.
  ScrOpenScript(nullptr, SCR_OPEN_OBJECT_SCRIPT, 0, &request, ide ? ide->application : nullptr);
}
