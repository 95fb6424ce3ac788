// drag_drop.cpp - drags without a mouse: automation is told about the drag and its script moves it over
// windows, drops it or lets it go. DoDragDrop delivers to the drop targets of RegisterDragDrop; storage media
// are released here too.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "user/modal_hook.h"
#include "ole/drag_state.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/text.h"
#include "win/window.h"

namespace platform::ole {
namespace {

thread_local std::vector<DragSession*> t_drags;

std::mutex g_targetsLock;
std::map<HWND, IDropTarget*>& Targets() {
  static std::map<HWND, IDropTarget*> targets;
  return targets;
}

// The target of the window or of its nearest ancestor that has one, with a reference for the caller.
IDropTarget* TargetOf(HWND window) {
  std::lock_guard guard(g_targetsLock);
  for (HWND at = window; at && IsWindow(at); at = GetParent(at)) {
    auto found = Targets().find(at);
    if (found != Targets().end()) {
      found->second->AddRef();
      return found->second;
    }
  }
  return nullptr;
}

std::u16string FormatName(CLIPFORMAT format) {
  switch (format) {
    case CF_TEXT: return u"CF_TEXT";
    case CF_UNICODETEXT: return u"CF_UNICODETEXT";
    case CF_HDROP: return u"CF_HDROP";
    case CF_BITMAP: return u"CF_BITMAP";
    case CF_DIB: return u"CF_DIB";
    default: break;
  }
  WCHAR name[256] = {};
  if (GetClipboardFormatNameW(format, name, 256) > 0) return name;
  return text::Format(u"format %u", static_cast<unsigned>(format));
}

// What the drag carries, for the script and for a report of an unexpected drag.
std::u16string Describe(IDataObject* data, DWORD allowed) {
  std::u16string out = text::Format(u"effects 0x%X\n", allowed);
  IEnumFORMATETC* formats = nullptr;
  if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats)) || !formats) return out;
  FORMATETC format;
  ULONG fetched = 0;
  while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) out += FormatName(format.cfFormat) + u"\n";
  formats->Release();
  return out;
}

// An OLE drag's way to the windows' targets: enter, over and leave as the pointer moves, then the drop.
class OleDelivery {
 public:
  OleDelivery(IDataObject* data, IDropSource* source, DWORD allowed)
      : m_data(data), m_source(source), m_allowed(allowed) {}
  ~OleDelivery() { Leave(); }
  OleDelivery(const OleDelivery&) = delete;
  OleDelivery& operator=(const OleDelivery&) = delete;

  DWORD Deliver(HWND window, POINT screen, DWORD keyState, bool drop) {
    IDropTarget* target = TargetOf(window);
    POINTL point{screen.x, screen.y};
    DWORD effect = m_allowed;
    if (target != m_current) {
      Leave();
      m_current = target;
      if (m_current) {
        m_current->AddRef();
        m_current->DragEnter(m_data, keyState, point, &effect);
      }
    } else if (m_current && !drop) {
      m_current->DragOver(keyState, point, &effect);
    }
    if (target) target->Release();
    if (!m_current) return DROPEFFECT_NONE;
    if (drop) {
      effect = m_allowed;
      m_current->Drop(m_data, keyState, point, &effect);
      m_current->Release();
      m_current = nullptr;
    } else {
      m_source->GiveFeedback(effect & m_allowed);
    }
    return effect & m_allowed;
  }

  void Leave() {
    if (!m_current) return;
    m_current->DragLeave();
    m_current->Release();
    m_current = nullptr;
  }

 private:
  IDataObject* m_data;
  IDropSource* m_source;
  DWORD m_allowed;
  IDropTarget* m_current = nullptr;
};

}  // namespace

DragSession* CurrentDragSession() { return t_drags.empty() ? nullptr : t_drags.back(); }

}  // namespace platform::ole

namespace platform {

void RunDragSession(DragSession& session) {
  ole::t_drags.push_back(&session);
  platform::ModalWindow modal;
  modal.kind = platform::ModalKind::Drag;
  modal.caption = u"Drag";
  modal.text = session.description;
  modal.cancel = [&session] { session.dropped = false; };
  platform::user::AnnounceModal(modal);
  ole::t_drags.pop_back();
  if (!session.dropped && session.leave) session.leave();
}

DWORD DragButton() { return (GetKeyState(VK_RBUTTON) & 0x8000) ? MK_RBUTTON : MK_LBUTTON; }

}  // namespace platform

WINBASEAPI HRESULT WINAPI DoDragDrop(LPDATAOBJECT data, LPDROPSOURCE source, DWORD allowedEffects, LPDWORD effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  const DWORD button = platform::DragButton();
  // The button is still down as the drag starts; the source may give it up at once.
  if (source->QueryContinueDrag(FALSE, button) == DRAGDROP_S_CANCEL) return DRAGDROP_S_CANCEL;
  platform::ole::OleDelivery delivery(data, source, allowedEffects);
  platform::DragSession session;
  session.data = data;
  session.allowedEffects = allowedEffects;
  session.buttons = button;
  session.description = platform::ole::Describe(data, allowedEffects);
  session.deliver = [&delivery](HWND window, POINT screen, DWORD keyState, bool drop) {
    return delivery.Deliver(window, screen, keyState, drop);
  };
  session.leave = [&delivery] { delivery.Leave(); };
  platform::RunDragSession(session);
  DWORD chosen = session.effect & allowedEffects;
  if (!session.dropped || (chosen == DROPEFFECT_NONE && !session.onTarget)) {
    source->QueryContinueDrag(TRUE, 0);  // as Escape: the source learns the drag is over
    return DRAGDROP_S_CANCEL;
  }
  source->GiveFeedback(chosen);
  if (source->QueryContinueDrag(FALSE, 0) == DRAGDROP_S_CANCEL) return DRAGDROP_S_CANCEL;
  *effect = chosen;
  return DRAGDROP_S_DROP;
}

WINBASEAPI HRESULT WINAPI RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  std::lock_guard guard(platform::ole::g_targetsLock);
  auto [found, added] = platform::ole::Targets().try_emplace(window, target);
  if (!added) return DRAGDROP_E_ALREADYREGISTERED;
  target->AddRef();
  return S_OK;
}

WINBASEAPI HRESULT WINAPI RevokeDragDrop(HWND window) {
  IDropTarget* target = nullptr;
  {
    std::lock_guard guard(platform::ole::g_targetsLock);
    auto found = platform::ole::Targets().find(window);
    if (found == platform::ole::Targets().end()) return DRAGDROP_E_NOTREGISTERED;
    target = found->second;
    platform::ole::Targets().erase(found);
  }
  target->Release();  // outside the lock: the target may go away now
  return S_OK;
}

WINBASEAPI void WINAPI ReleaseStgMedium(LPSTGMEDIUM medium) {
  if (!medium) return;
  IUnknown* owner = medium->pUnkForRelease;
  if (owner) {
    owner->Release();  // the data belongs to whoever handed it out
  } else {
    switch (medium->tymed) {
      case TYMED_HGLOBAL: GlobalFree(medium->hGlobal); break;
      case TYMED_ISTREAM:
      case TYMED_ISTORAGE:
        if (medium->pstm) medium->pstm->Release();
        break;
      case TYMED_FILE:
        if (medium->lpszFileName) {
          DeleteFileW(medium->lpszFileName);
          CoTaskMemFree(medium->lpszFileName);
        }
        break;
      case TYMED_GDI: DeleteObject(medium->hBitmap); break;
      default: break;
    }
  }
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}
