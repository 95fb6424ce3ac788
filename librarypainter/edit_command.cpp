// edit_command.cpp - Edit and Edit Source: library entries open in the painter of their kind (or their
// sources), workspace items switch the IDE to their workspace, files open in the IDE, outline items of an
// entry open at their place; double click and Enter in the views run the same.
#include <ide_objects.h>
#include <qxdev190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "framework/browser/browser_item.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr LONG kEditSource = 1;
// Compared with an entry record's kindCode. kEditSourceOpenMode has the same number but is an
// argument of PL_UtilChangeApplication, so the two must not be merged.
constexpr LONG kEditGridletKind = 7;
constexpr LONG kEditApplicationKind = 6;
constexpr LONG kEditSourceOpenMode = 7;
constexpr char16_t kExistingApplicationRequest[] = u"k00_existingapplication/";
constexpr LONG kQuilletRequest = 111;

// What the menu extender's request 111 carries: open the file in the outside solution editor.
struct EditQuilletRequest {
  // Repeats the number given to Request. The text pointers below are borrowed, so their strings
  // must live until Request returns.
  LONG number;
  LPCWSTR text;
  LPCWSTR itemPath;
  LPCWSTR workspacePath;
};

// The buffer holds 80 characters and the zero, so a longer title is cut. Without a context or
// frame window the title is empty.
std::u16string EditFrameTitle(IdeContext* ide) {
  WCHAR title[81] = {};
  if (ide && ide->frameWindow) GetWindowTextW(ide->frameWindow, title, 81);
  return title;
}

}  // namespace

// Each selected item takes the first branch that fits, so the order matters: workspaces and files
// are settled before the target lookup, and only what is left gets an entry record. A mode of
// kEditSource opens the source, any other the painter.
void CPL_View::EditSelectedEntries(LONG mode) {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  // A running build refuses the command as a whole, before the selection is read.
  if (m_building) {
    SysMessageBoxRes(m_painter->Context(), m_painter->Window(), MAKEINTRESOURCEW(qxlib::kPainterTextLibrary),
                     MB_ICONEXCLAMATION | MB_OK, m_instance, qxlib::entrytext::kTextEditDuringBuild);
    return;
  }
  IdeContext* ide = SysGetContext();
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  InterfacePtr<IUB_ProviderItem> item;
  while (qxlib::NextItem(selection.Get(), item)) {
    std::u16string type;
    qxlib::ReadItemText(item.Get(), u"Type", type);
    if (IsWorkspacesItem(item.Get())) {
      InterfacePtr<IUB_ProviderItem> root;
      // A workspace item that is itself the view's root ends the command for the whole selection,
      // not just for this item.
      if (SUCCEEDED(m_browser->GetRootItem(root.Out())) && root.Get() == item.Get()) return;
      std::u16string path;
      if (!qxlib::ReadItemUrlPart(item.Get(), u"path", path)) continue;
      if (path.size() > 520) path.resize(520);
      // The workspace already open is left alone. Display names are compared, ignoring case, not
      // the full paths.
      if (!text::EqualNoCase(qxlib::WorkspaceDisplayName(path), qxlib::OpenWorkspaceDisplayName()))
        OpenWorkspaceItem(item.Get());
      continue;
    }
    if (text::EqualNoCase(type, qxlib::PainterString(30511))) {
      OpenFileItem(item.Get());
      continue;
    }
    if (!utilities.ResolveItemUrlPath(item.Get())) {
      // An application no target holds may become a target of its own.
      if (!IsApplicationItem(item.Get()) || IsEntryOpenInPainter(item.Get()) || !ide || !ide->application) continue;
      InterfacePtr<IUnknown> workspace;
      if (FAILED(ide->application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) ||
          !workspace)
        continue;
      // These two parts name the application in the request: the library C:\app\main.lib and the
      // label main give k00_existingapplication/C:\app\main.lib\main.
      std::u16string label, library;
      qxlib::ReadItemText(item.Get(), u"Label", label);
      qxlib::ReadItemUrlPart(item.Get(), u"path", library);
      const std::u16string title = EditFrameTitle(ide);
      if (SysMessageBoxRes(ide, nullptr, title.c_str(), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, m_instance,
                           qxlib::entrytext::kTextAddTarget, label.c_str()) != IDYES)
        continue;
      // The request is as long as its parts: a long library path must not be cut or overrun.
      const std::u16string request = std::u16string(kExistingApplicationRequest) + library.substr(0, 519) + u"\\" +
                                     label.substr(0, 255);
      auto adder = qxlib::QueryServiceAs<IQX_AddTargetService>(m_host.Get(), IID_IQX_AddTargetService);
      LONG added = 0;
      // Success of the call is not enough: the target must also be reported as added, otherwise
      // the item is passed over.
      if (adder && SUCCEEDED(adder->AddTarget(request.c_str(), &added)) && added) {
        // The same selection once more: the application now opens in the target just added.
        EditSelectedEntries(mode);
        // The inner call has walked the whole selection itself, so going on here would open the
        // remaining items a second time.
        return;
      }
      continue;
    }
    if (type == u"TextItem") {
      OpenOutlineItem(item.Get());
      continue;
    }
    // Only a category directly below the category "Structures" is a structure to open. Any other
    // one falls through to the library entry test.
    if (type == u"Category") {
      InterfacePtr<IUB_ProviderItem> parent;
      std::u16string parentType, parentLabel;
      if (SUCCEEDED(m_browser->GetParentItem(item.Get(), parent.Out())) && parent &&
          qxlib::ReadItemText(parent.Get(), u"Type", parentType) && text::EqualNoCase(parentType, u"Category") &&
          qxlib::ReadItemText(parent.Get(), u"Label", parentLabel) && text::EqualNoCase(parentLabel, u"Structures")) {
        OpenObjectStructure(item.Get());
        continue;
      }
    }
    if (!IsLibraryEntryItem(item.Get())) continue;

    qxlib::WaitCursorScope wait;
    // Freed at the end of this pass. From here on there is no continue or return, and one added in
    // between would have to free the record first.
    LibEntryRecord* record = utilities.NewEntryRecord();
    if (!record) continue;
    // Must come before the name, key and kind of the record are read below.
    UpdateEntryState(item.Get(), record);
    std::u16string objectName(text::View(record->name));
    // Cuts the last extension only: w_main.win becomes w_main, and a.b.win becomes a.b. Without a
    // dot rfind gives npos and the whole name stays.
    objectName = objectName.substr(0, objectName.rfind(u'.'));
    const std::u16string libraryPath(text::View(record->key));
    IdeContext* target = nullptr;
    LONG refused = 0;
    if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
      const std::u16string open = qxlib::PainterString(qxlib::kPainterTextOpen);
      target = CollectSelectedEntries(item.Get(), workspace.Get(), open.c_str(), objectName.c_str(), &refused);
      // An application for which no target was found is not opened at all, not even in the script
      // editor.
      if (!target && IsApplicationItem(item.Get())) refused = 1;
    }
    // An application may be opened only as the one its target runs: both its name and its library
    // must match the target's, ignoring case. Otherwise the user is told and the entry is refused.
    if (target && record->kindCode == kEditApplicationKind && target->targetRecord) {
      WCHAR applicationLibrary[1025] = {};
      std::u16string parentLibrary(text::View(record->link ? record->link->key : nullptr));
      // Cut to the 1024 characters that applicationLibrary can hold beside its zero.
      if (parentLibrary.size() > 1024) parentLibrary.resize(1024);
      DevGetApplicationLibrary(target, applicationLibrary);
      if (!text::EqualNoCase(text::View(target->targetRecord->applicationName), objectName) ||
          !text::EqualNoCase(text::View(applicationLibrary), parentLibrary)) {
        const std::u16string title = EditFrameTitle(ide);
        SysMessageBoxRes(ide, nullptr, title.c_str(), MB_ICONINFORMATION | MB_TASKMODAL, m_instance,
                         qxlib::kPainterTextNotApplication, objectName.c_str());
        refused = 1;
      }
    }
    const DWORD flags = ide ? ide->ContextFlags : 0;
    // Without a target and with none of these context bits set, the entry goes to the script
    // editor whatever the mode. Otherwise it goes on to its painter or its source.
    if (!(flags & 0x0E) && !target) {
      if (!refused) OpenEntryInScriptEditor(item.Get());
    } else if (!refused) {
      bool open = true;
      if (mode == kEditSource) {
        if (IsEntryOpenInPainter(item.Get())) {
          SysMessageBoxRes(ide, painter->owner, qxlib::PainterString(qxlib::entrytext::kTextEditSourceCaption).c_str(),
                           MB_ICONEXCLAMATION | MB_OK, m_instance, qxlib::entrytext::kTextEditSourceOpen);
          open = false;
        }
      } else if (record->kindCode == kEditGridletKind && IsEntryInSqlSelectMode(item.Get())) {
        // The entry stays closed in each case; the flags only choose the message. With none of the
        // tested bits set it is refused without one.
        open = false;
        if (flags & kContextFullMask)
          SysMessageBoxRes(ide, painter->owner, qxlib::PainterString(qxlib::entrytext::kTextGridletSqlCaption).c_str(),
                           MB_ICONEXCLAMATION | MB_OK, m_instance, qxlib::entrytext::kTextGridletSql);
        else if (flags & 0x0E)
          SysMessageBoxRes(ide, painter->owner, qxlib::PainterString(qxlib::entrytext::kTextReportSqlCaption).c_str(),
                           MB_ICONEXCLAMATION | MB_OK, m_instance, qxlib::entrytext::kTextReportSql);
      }
      // PL_UtilChangeApplication is a pointer that may be null, and then nothing is opened.
      if (open && PL_UtilChangeApplication) {
        // May be null: the context bits alone are enough to get here without a target.
        IUnknown* targetObject = reinterpret_cast<IUnknown*>(target);
        PL_UtilChangeApplication(painter->context, libraryPath.c_str(), objectName.c_str(), record->kindCode, 1, nullptr,
                                 mode == kEditSource ? kEditSourceOpenMode : 0, targetObject);
      }
    }
    utilities.FreeEntryRecords(record);
  }
}

void CPL_View::OpenFileItem(IUnknown* item) {
  if (!IsActive() || !item) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item, u"path", path)) return;
  InterfacePtr<IQxFolderQuilletExt> solution;
  BYTE flag = 0;
  // All three must hold: the item has the interface, the flag can be read, and it is not zero.
  // Otherwise the path is handed to the IDE below.
  if (SUCCEEDED(item->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(solution.Out()))) && solution &&
      SUCCEEDED(solution->GetFlag(&flag)) && flag) {
    OnOpenInQuillet();
    return;
  }
  SysSetOutputText(path.c_str(), 1);
}

void CPL_View::OnOpenInQuillet() {
  // Every view receives the command: the active one asks the IDE, once.
  if (!IsActive()) return;
  IdeContext* ide = SysGetContext();
  auto* extender = reinterpret_cast<IQX_MenuExtender*>(SysGetMenuExtender(ide));
  if (!extender) return;
  // Stays empty when there is no workspace or it has no file; the request is sent all the same.
  std::u16string workspacePath;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    StringObjectPtr file;
    if (SUCCEEDED(workspace->GetFileObject(file.Out())) && file.GetText())
      workspacePath = std::u16string(text::View(file.GetText())).substr(0, 2047);
  }
  std::u16string itemPath;
  InterfacePtr<IUB_ProviderItem> first;
  // With nothing selected, or an item without a path, the request carries an empty path.
  if (SUCCEEDED(GetFirstSelectedItem(first.Out()))) qxlib::ReadItemUrlPart(first.Get(), u"path", itemPath);
  // Points into the two local strings above, so neither may be changed or leave scope before
  // Request has returned.
  EditQuilletRequest request{kQuilletRequest, extender->Text(), itemPath.c_str(), workspacePath.c_str()};
  extender->Request(kQuilletRequest, &request);
}
