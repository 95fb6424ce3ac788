// drag_drop_service.h - the IDE's drag-and-drop service: views' drop targets for OLE drags and for the IDE's
// own drags of painter items, which run like OLE drags without a data object.
#pragma once

#include <ide_views.h>

#include <map>
#include <mutex>

#include "com_object.h"

namespace qxhost {

class DragDropService final : public ComObject<IQX_DragDropService> {
 public:
  HRESULT RegisterOleTarget(HWND window, IQX_DropTarget* target) override;
  HRESULT RevokeOleTarget(HWND window) override;
  HRESULT DoDragDrop(DWORD kind, void* data, DWORD keyState, DWORD allowed, DWORD* effect) override;
  HRESULT RegisterIdeTarget(HWND window, IQX_DropTarget* target) override;
  HRESULT RevokeIdeTarget(HWND window) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  ~DragDropService() override;
  // The IDE drag target of the window or of its nearest ancestor that has one, with a reference.
  Ref<IQX_DropTarget> IdeTargetOf(HWND window);

  std::mutex m_lock;
  std::map<HWND, IQX_DropTarget*> m_ideTargets;
};

}  // namespace qxhost
