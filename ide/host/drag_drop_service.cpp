// drag_drop_service.cpp - drop targets attached to view windows, and the IDE's own drags.
#include "drag_drop_service.h"

#include <new>
#include <string>
#include <vector>

#include <win/text.h>

namespace qxhost {
namespace {

// Connects views' drop targets to two kinds of drag. For OLE drags an adapter registered with the
// system translates each IDropTarget call into the view's own interface. For the IDE's drags the
// service keeps a map from window to target, guarded by a mutex, and DoDragDrop drives the session
// through two callbacks that find targets in that map. Both routes build the key state the same
// way, so a view sees the same button flags from either.
DWORD ButtonFlag(DWORD buttons) { return (buttons & MK_RBUTTON) ? kDragRightButton : kDragLeftButton; }

// Shift and Control as OLE gives them, plus the button that started the drag: OLE's own key state loses the
// button at the drop, and the views decide by it whether to ask Copy or Move.
DWORD ViewKeys(DWORD keyState, DWORD buttonFlag) { return (keyState & (MK_SHIFT | MK_CONTROL)) | buttonFlag; }

// An OLE drop target of a window that hands the drag to the view's target as a drag of kind 0.
class OleTargetAdapter final : public ComObject<IDropTarget> {
 public:
  explicit OleTargetAdapter(IQX_DropTarget* target) : m_target(target) { m_target->AddRef(); }

  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL at, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    // The button is settled once on entry and kept for the later calls; the platform is asked when
    // the key state shows neither button.
    m_buttonFlag = ButtonFlag(keyState & (MK_LBUTTON | MK_RBUTTON) ? keyState : platform::DragButton());
    return Call(&IQX_DropTarget::DragEnter, data, keyState, at, effect);
  }
  HRESULT DragOver(DWORD keyState, POINTL at, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    return Call(&IQX_DropTarget::DragOver, m_data, keyState, at, effect);
  }
  HRESULT DragLeave() override {
    // OLE passes no effect on leave, so a local one stands in, and the view sees no effect as
    // allowed.
    DWORD none = DROPEFFECT_NONE;
    HRESULT result = Call(&IQX_DropTarget::DragLeave, m_data, 0, POINTL{}, &none);
    m_data = nullptr;
    return result;
  }
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL at, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    HRESULT result = Call(&IQX_DropTarget::Drop, data, keyState, at, effect);
    // The data object is held without a reference, so the pointer must not outlive the drag's stay
    // over the window.
    m_data = nullptr;
    return result;
  }

 protected:
  void* Answer(REFIID riid) override { return IsSameIid(riid, IID_IDropTarget) ? static_cast<IDropTarget*>(this) : nullptr; }

 private:
  ~OleTargetAdapter() override { m_target->Release(); }

  using Operation = HRESULT (IQX_DropTarget::*)(DWORD, void*, DWORD, LONG, LONG, DWORD, DWORD*);
  HRESULT Call(Operation operation, IDataObject* data, DWORD keyState, POINTL at, DWORD* effect) {
    m_data = data;
    // The effect carries the allowed effects in and the chosen one out, so it is read before it is
    // cleared.
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    // The view receives a void pointer, so the conversion to IUnknown has to happen first; a view
    // must cast it back to IUnknown.
    IUnknown* unknown = data;
    return (m_target->*operation)(kDragKindOle, unknown, ViewKeys(keyState, m_buttonFlag), at.x, at.y, allowed,
                                  effect);
  }

  IQX_DropTarget* m_target;
  IDataObject* m_data = nullptr;  // the drag's, while it is over this window
  DWORD m_buttonFlag = kDragLeftButton;
};

}  // namespace

DragDropService::~DragDropService() {
  for (auto& [window, target] : m_ideTargets) target->Release();
}

void* DragDropService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_DragDropService) ? static_cast<IQX_DragDropService*>(this) : nullptr;
}

HRESULT DragDropService::RegisterOleTarget(HWND window, IQX_DropTarget* target) {
  if (!target) return E_INVALIDARG;
  auto* adapter = new (std::nothrow) OleTargetAdapter(target);
  if (!adapter) return E_OUTOFMEMORY;
  HRESULT result = RegisterDragDrop(window, adapter);
  adapter->Release();  // the registration holds it
  return result;
}

HRESULT DragDropService::RevokeOleTarget(HWND window) { return RevokeDragDrop(window); }

HRESULT DragDropService::RegisterIdeTarget(HWND window, IQX_DropTarget* target) {
  if (!target) return E_INVALIDARG;
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  std::lock_guard guard(m_lock);
  auto [found, added] = m_ideTargets.try_emplace(window, target);
  if (!added) return DRAGDROP_E_ALREADYREGISTERED;
  // The map's reference is taken only once the entry is really added; a window that already has a
  // target keeps it.
  target->AddRef();
  return S_OK;
}

HRESULT DragDropService::RevokeIdeTarget(HWND window) {
  IQX_DropTarget* target = nullptr;
  {
    std::lock_guard guard(m_lock);
    auto found = m_ideTargets.find(window);
    if (found == m_ideTargets.end()) return DRAGDROP_E_NOTREGISTERED;
    target = found->second;
    m_ideTargets.erase(found);
  }
  // Released outside the lock, because a target destroyed here could call back into the service
  // and the mutex is not recursive.
  target->Release();
  return S_OK;
}

Ref<IQX_DropTarget> DragDropService::IdeTargetOf(HWND window) {
  std::lock_guard guard(m_lock);
  for (HWND at = window; at && IsWindow(at); at = GetParent(at)) {
    auto found = m_ideTargets.find(at);
    if (found != m_ideTargets.end()) {
      // The reference is taken under the lock, so a revoke running at the same time cannot destroy
      // the target before the caller has it.
      found->second->AddRef();
      return Ref<IQX_DropTarget>(found->second);
    }
  }
  return {};
}

// The drag goes where automation moves it, as an OLE drag does; each target it passes gets enter, over and
// leave, the last one the drop.
HRESULT DragDropService::DoDragDrop(DWORD kind, void* data, DWORD keyState, DWORD allowed, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  platform::DragSession session;
  session.allowedEffects = allowed;
  session.buttons = platform::DragButton();
  session.description = text::Format(u"kind 0x%X\neffects 0x%X\n", kind, allowed);
  const DWORD buttonFlag = ButtonFlag(session.buttons);
  Ref<IQX_DropTarget> current;
  auto call = [&](IQX_DropTarget* target, auto operation, DWORD keys, POINT at) {
    // Each call starts from no effect, and whatever the target answers is cut down to the allowed
    // effects.
    DWORD answer = DROPEFFECT_NONE;
    (target->*operation)(kind, data, ViewKeys(keys | keyState, buttonFlag), at.x, at.y, allowed, &answer);
    return answer & allowed;
  };
  session.deliver = [&](HWND window, POINT screen, DWORD keys, bool drop) -> DWORD {
    Ref<IQX_DropTarget> target = IdeTargetOf(window);
    DWORD answer = DROPEFFECT_NONE;
    // Moving from target A to target B sends A a leave and B an enter. Moving between two child
    // windows under the same target changes nothing here and counts as over.
    if (target.Get() != current.Get()) {
      if (current) call(current.Get(), &IQX_DropTarget::DragLeave, keys, screen);
      current = std::move(target);
      if (current) answer = call(current.Get(), &IQX_DropTarget::DragEnter, keys, screen);
    } else if (current && !drop) {
      answer = call(current.Get(), &IQX_DropTarget::DragOver, keys, screen);
    }
    if (!current) return DROPEFFECT_NONE;
    // A drop on a target not yet entered follows the enter above, so the view has its enter before
    // its drop.
    if (drop) {
      answer = call(current.Get(), &IQX_DropTarget::Drop, keys, screen);
      current = {};
    }
    return answer;
  };
  session.leave = [&] {
    if (current) call(current.Get(), &IQX_DropTarget::DragLeave, 0, POINT{});
    current = {};
  };
  platform::RunDragSession(session);
  // A session that ends without a drop reports cancel and leaves the caller's effect at none.
  if (!session.dropped) return DRAGDROP_S_CANCEL;
  *effect = session.effect & allowed;
  return DRAGDROP_S_DROP;
}

}  // namespace qxhost
