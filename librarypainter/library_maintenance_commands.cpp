// library_maintenance_commands.cpp - Optimize and Build Runtime Library on the selected source library.
#include <qxsys190.h>

#include <string>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Runs two commands on the first selected library, provided it is no runtime library. Optimize
// works in the painter's own context and lends the record a scratch list box; the runtime build
// may switch the record to the context of the library's target while its dialog runs. Both take
// the path from the item and undo the loan before they return.
constexpr UINT kBuildRuntimeOperation = 30639;
constexpr UINT kRuntimeNoTargets = 30518;
constexpr UINT kRuntimeBuildDialog = 8130;
constexpr int kOptimizeListId = 10060;

}  // namespace

BOOL CPL_View::IsSourceLibraryItem(IUnknown* item) const {
  return IsLibraryItem(item) && !IsRuntimeLibraryEntry(item) ? 1 : 0;
}

void CPL_View::OnOptimizeLibrary() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsSourceLibraryItem(item.Get())) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item.Get(), u"path", path)) return;
  PainterRecord* record = m_painter->Record();
  if (!record->owner) record->owner = m_painter->Window();
  // Never seen: it has no size and lacks WS_VISIBLE. The optimizer reaches it through the record's
  // scratchList.
  HWND list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, record->owner,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOptimizeListId)), nullptr, nullptr);
  record->scratchList = list;
  PL_LibOptimize(record, record->owner, path.c_str());
  // The target is made current whatever the optimizer reported.
  ActivateTargetOfItem(item.Get());
  DestroyWindow(list);
  // Nothing may reach the destroyed window through the record afterwards.
  record->scratchList = nullptr;
}

void CPL_View::OnBuildRuntimeLibrary() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* record = m_painter->Record();
  IdeContext* remembered = record->context;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsSourceLibraryItem(item.Get())) return;
  IdeContext* environment = remembered;
  // Without a workspace the painter's own context stays in use, and must then have a vm itself.
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    std::u16string operation = qxlib::PainterString(kBuildRuntimeOperation);
    environment = CollectSelectedEntries(item.Get(), workspace.Get(), operation.c_str(), nullptr, nullptr);
  }
  if (!environment || !environment->vm) {
    SysMessageBoxRes(m_painter->Context(), nullptr, MAKEINTRESOURCEW(qxlib::kPainterTextLibrary), MB_ICONEXCLAMATION,
                     m_instance, kRuntimeNoTargets);
    return;
  }
  if (!record->owner) record->owner = m_painter->Window();
  // Exchanged only after the last early return, so that the line at the end always puts the
  // remembered context back.
  record->context = environment;
  std::u16string path;
  if (qxlib::ReadItemUrlPart(item.Get(), u"path", path)) {
    // The record owns this path: the old block is freed first, and the new one stays in the record
    // after the dialog.
    ShrHeapFree(record->pool, record->libraryPath);
    record->libraryPath = ShrHeapStrDup(record->pool, path.c_str(), 0);
    // Only the answer 1 makes the library's target current.
    if (PL_UtilRunDialog(reinterpret_cast<LPARAM>(record), record->owner, kRuntimeBuildDialog, PL_LibDynBoxProc) == 1)
      ActivateTargetOfItem(item.Get());
  }
  record->context = remembered;
}
