// browser_update.cpp - the Browser's subscriber to the IDE's events: the target list changed, the Browser closed.
#include <ide_services.h>
#include <qxsys190.h>

#include <atomic>
#include <new>
#include <utility>

#include "objectbrowser/browser_dialog.h"

namespace qxlib::browser {

struct CBrowserUpdate final : IQX_Subscriber {
  CBrowserUpdate(IUnknown* ideObject, HWND dialog) : m_ideObject(ideObject), m_dialog(dialog) {
    if (m_ideObject) m_ideObject->AddRef();
  }

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_count); }
  ULONG Release() override {
    LONG count = --m_count;
    if (count == 0) Free();
    return static_cast<ULONG>(count < 0 ? 0 : count);
  }
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    if (event == kEventTargetListChanged) {
      auto* targets = reinterpret_cast<IQX_TargetListService*>(Globals().targetList);
      if (targets) targets->FillCombo(m_dialog, GetDlgItem(m_dialog, 10159), 0x3F800);
    } else if (event == 0x70000065) {
      // Unsubscribing drops the publisher's reference, the only one: hold one for the rest of the call.
      AddRef();
      if (IQX_Publisher* publisher = Publisher()) {
        publisher->Unsubscribe(this);
        publisher->Release();
      }
      if (IUnknown* object = std::exchange(m_ideObject, nullptr)) object->Release();
      Release();
    }
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }

  // The IDE object is a service container: its operation 3 answers services.
  IQX_Publisher* Publisher() {
    auto* services = reinterpret_cast<IQX_ServiceContainer*>(m_ideObject);
    IQX_Publisher* publisher = nullptr;
    if (!services || FAILED(services->QueryService(IID_IQX_IdeEventSource, reinterpret_cast<void**>(&publisher))))
      return nullptr;
    return publisher;
  }
  void Subscribe() {
    if (IQX_Publisher* publisher = Publisher()) {
      publisher->Subscribe(this);
      publisher->Release();
    }
  }
  void Free() {
    if (m_ideObject) m_ideObject->Release();
    this->~CBrowserUpdate();
    ShrFree(this);
  }

  std::atomic<LONG> m_count{0};
  IUnknown* m_ideObject;
  HWND m_dialog;
};

CBrowserUpdate* CreateBrowserUpdate(IUnknown* ideObject, HWND dialog) {
  void* block = ShrAlloc(sizeof(CBrowserUpdate));
  if (!block) return nullptr;
  auto* update = new (block) CBrowserUpdate(ideObject, dialog);
  update->Subscribe();
  return update;
}

// The dialog's end: a subscriber that no publisher holds goes with it.
void FreeBrowserUpdate(IUnknown* subscriber) {
  auto* update = static_cast<CBrowserUpdate*>(reinterpret_cast<IQX_Subscriber*>(subscriber));
  if (update && update->m_count.load() == 0) update->Free();
}

}  // namespace qxlib::browser
