// layout_manager.h - the views of one painter window: made by kind through the painter's factory, laid
// out side by side, and kept as one layout text in the profile.
#pragma once

#include <ide_views.h>
#include <qxhost/layout.h>
#include <qxsys190.h>

#include <string>
#include <vector>

#include "com_object.h"

namespace qxhost {

class LayoutManager;

// The site of one view: keeps what the view tells it and tells the manager when the view goes away.
class ViewSite final : public ComObject<IVS_ViewSite> {
 public:
  explicit ViewSite(LayoutManager* manager) : m_manager(manager) {}
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT SetTitle(LPCWSTR title) override;
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT ViewChanged() override;
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT ViewDestroyed() override;
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT SetShortLabel(LPCWSTR label) override;

  void Detach() { m_manager = nullptr; }
  std::u16string title;
  std::u16string shortLabel;
  int changes = 0;
  bool destroyed = false;

 protected:
  void* Answer(REFIID riid) override { return IsSameIid(riid, IID_IVS_ViewSite) ? this : nullptr; }

 private:
  LayoutManager* m_manager;  // null when standing alone or after the manager is gone
};

class LayoutManager final : public ComObject<IVS_LayoutManager> {
 public:
  LayoutManager(IdeContext* context, HWND parent) : m_context(context), m_parent(parent) {}
  HRESULT RegisterViewFactory(IVS_ViewFactory* factory) override;
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT AddView(LPCWSTR kind, LONG placement, LONG* index) override;
  HRESULT ApplyLayout(IStringObject* layout) override;
  HRESULT GetLayout(IStringObject** layout) override;
  HRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT SetLayoutStorage(IStringObject* key, IStringObject* defaultLayout) override;

  // The view framed by the site is gone: it leaves the layout.
  void Forget(ViewSite* site);
  std::vector<ViewDescription> Describe();

 protected:
  void* Answer(REFIID riid) override {
    return IsSameIid(riid, IID_IVS_LayoutManager) ? static_cast<IVS_LayoutManager*>(this) : nullptr;
  }

 private:
  struct Pane {
    Ref<IVS_ViewWindow> view;
    Ref<ViewSite> site;
    std::u16string flags;  // kept as read
    int share = 0;         // percent of the width
  };
  ~LayoutManager() override;
  // A new view of the kind, or a failed result; nothing is added.
  HRESULT MakePane(const std::u16string& kind, Pane& pane);
  void DestroyViews();
  void Arrange();
  std::u16string CurrentText();
  void Store(const std::u16string& text);

  IdeContext* m_context;
  HWND m_parent;
  Ref<IVS_ViewFactory> m_factory;
  std::u16string m_storageKey;
  std::u16string m_defaultLayout;
  std::u16string m_flags = u"0";
  std::vector<Pane> m_panes;
};

}  // namespace qxhost
