// rename_properties_commands.cpp - renaming files and folders in place, and the property sheets of the
// selected entries, files, folders and libraries.
#include <ide_target_settings.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/properties/property_pages.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/command_queries.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Longer labels are cut to this before the file and folder sheets get them.
constexpr size_t kPropertyLabelChars = 259;

// The page kind of the entry sheet for an entry's kind code.
LONG EntryPropertyPageKind(LONG kindCode) {
  // For example, kind 9 opens page 7; a code without a case, such as 10, gets page 16.
  switch (kindCode) {
    case 6: return 0;
    case 7: return 1;
    case 8: return 2;
    case 9: return 7;
    case 11: return 34;
    case 12: return 35;
    case 13: return 26;
    case 14: return 9;
    case 15: return 15;
    case 23: return 36;
    default: return 16;
  }
}

}  // namespace

// The IDE's own settings sheet of a workspace, target or Gridlet project item; a change accepted there
// refreshes the painter (and makes a target the active one).
void CPL_View::RunIdeSettingsSheet(IUnknown* item) {
  // Picks the sheet by item type; whatever is neither a workspace nor a target is taken as the
  // host's project. A sheet that returns 0 counts as unchanged and causes no refresh.
  HWND owner = m_painter->Window();
  LONG changed = 0;
  if (IsWorkspacesItem(item)) {
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
    if (auto settings = qxlib::QueryAs<IQX_WorkspaceInfo>(workspace.Get(), IID_IQX_WorkspaceInfo))
      changed = settings->RunSettingsSheet(owner);
  } else if (IsTargetsItem(item)) {
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
    InterfacePtr<IQX_Target> target = TargetOfItem(item, workspace.Get());
    auto settings = qxlib::QueryAs<IQX_TargetName>(target.Get(), IID_IQX_TargetName);
    // Leaves here if the sheet changed nothing, so the target becomes active only after an
    // accepted change.
    if (!settings || !settings->RunSettingsSheet(owner)) return;
    workspace->ActivateTarget(target.Get());
    changed = 1;
  } else {
    auto project = qxlib::QueryServiceAs<IQX_IdeProject>(m_host.Get(), IID_IQX_IdeProject);
    if (auto settings = qxlib::QueryAs<IQX_ProjectDeployment>(project.Get(), IID_IQX_ProjectInfo))
      changed = settings->RunSettingsSheet(owner);
  }
  if (changed) ForwardToPainter(nullptr, qxlib::kPainterEventRefresh, 3);
}

// Only opens the label for editing in the browser; the new name is not handled here. Items other
// than files and folders are ignored.
void CPL_View::OnRename() {
  if (!IsActive() || !m_browser) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  if (IsFileItem(item.Get()) || IsFoldersItem(item.Get())) m_browser->EditLabel(item.Get());
}

void CPL_View::OnLibraryProperties() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsSourceLibraryItem(item.Get())) return;
  PainterRecord* record = m_painter->Record();
  // Filled only if still empty; an owner set earlier is kept.
  if (!record->owner) record->owner = m_painter->Window();
  std::u16string path;
  qxlib::ReadItemUrlPart(item.Get(), u"path", path);
  // The record owns its library path, so the old one goes back to the pool before the copy
  // replaces it. The sheet reads the path from the record, which is why this precedes
  // PL_LibPropSheet.
  ShrHeapFree(record->pool, record->libraryPath);
  record->libraryPath = ShrHeapStrDup(record->pool, path.c_str(), 0);
  if (PL_LibPropSheet(record) == 1) ActivateTargetOfItem(item.Get());
}

// Walks the selection, but a settings, file or folder sheet ends the walk after that one item.
// Only library entries are shown one after another.
void CPL_View::OnEntryProperties() {
  if (!IsActive() || !m_painter || !m_browser) return;
  InterfacePtr<IEnumObjects> selection;
  if (FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  IdeContext* context = m_painter->Context();
  HWND owner = m_painter->Window();
  qxlib::ItemUtilities utilities(context, m_host.Get());
  bool changed = false;
  for (;;) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    // A workspace or target listed below a folder, a drive or the Targets node is treated as a
    // file on disk and gets the file sheet instead of the IDE's settings sheet.
    bool asFile = false;
    if (IsWorkspacesItem(next) || IsTargetsItem(next)) {
      InterfacePtr<IUB_ProviderItem> parent;
      if (SUCCEEDED(m_browser->GetParentItem(static_cast<IUB_ProviderItem*>(next), parent.Out())) && parent) {
        std::u16string type;
        qxlib::ReadItemText(parent.Get(), u"Type", type);
        asFile = type == u"Folders" || type == u"Drive" || type == u"Targets";
      }
      if (!asFile) {
        RunIdeSettingsSheet(next);
        break;
      }
    }
    if (IsGridletProjectItem(next)) {
      RunIdeSettingsSheet(next);
      break;
    }
    if (asFile || IsFileItem(next) || IsFoldersItem(next)) {
      std::u16string path, label;
      qxlib::ReadItemUrlPart(next, u"path", path);
      qxlib::ReadItemText(next, u"Label", label);
      if (label.size() > kPropertyLabelChars) label.resize(kPropertyLabelChars);
      // Drops the label and the separator before it: "C:\work\app.txt" has 15 characters and its
      // label 7, so the first 7 remain, "C:\work". A path no longer than its label gives an empty
      // folder.
      std::u16string folder = path.size() > label.size() ? path.substr(0, path.size() - label.size() - 1) : u"";
      LONG image = 0;
      GetItemLongProperty(next, StringObjectPtr(u"ImageIndex"), &image);
      // asFile takes precedence, so the folder sheet appears only for real folder items.
      if (IsFoldersItem(next) && !asFile)
        PL_DlgDirProp(context, owner, folder.c_str(), label.c_str(), image);
      else
        PL_DlgFileProp(context, owner, folder.c_str(), label.c_str(), image);
      ActivateTargetOfItem(next);
      break;
    }
    // Entries of runtime libraries and items of other kinds are passed over without ending the
    // walk.
    if (!IsLibraryEntryItem(next) || IsRuntimeLibraryEntry(next)) continue;
    LibEntryRecord* entry = utilities.NewEntryRecord();
    if (!entry) break;
    UpdateEntryState(next, entry);
    std::u16string object(text::View(entry->name));
    // Cuts at the last dot, so earlier dots stay part of the object name.
    if (size_t dot = object.rfind(u'.'); dot != std::u16string::npos) object.resize(dot);
    LONG answer = PL_DlgEntryProp(context, owner, object.c_str(), entry->key ? entry->key : u"",
                                  EntryPropertyPageKind(entry->kindCode), 0);
    // Freed before the answer is looked at, so that the break below does not leave the record
    // behind.
    utilities.FreeEntryRecords(entry);
    // An answer of 0 ends the walk; the remaining entries get no sheet, but changes from earlier
    // ones still lead to the refresh.
    if (answer == 0) break;
    ActivateTargetOfItem(next);
    changed = true;
  }
  // One refresh for all the entries shown, after the selection has been walked.
  if (changed) ForwardToPainter(nullptr, qxlib::kPainterEventRefresh, 3);
}
