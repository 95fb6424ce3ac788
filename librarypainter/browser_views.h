// browser_views.h - the painter's two views: the tree pane (kind "_PL_TVBV_") and the list pane
// ("_PL_LVBV_"), each holding one universal browser rooted at the computer, keeping the painter's
// bookkeeping of current and active views and saving its state into the painter's layout.
#pragma once

#include "librarypainter/view.h"

class CPL_TreeBrowserView final : public CPL_View {
 public:
  // A new view registered with the painter, its window made under the parent; its IVS_ViewWindow.
  static HRESULT Create(IQX_ServiceContainer* host, IVS_ViewSite* site, HWND parent, CPL_LibraryPainter* painter,
                        HINSTANCE instance, IVS_ViewWindow** out);

  LRESULT OnCreate(CREATESTRUCTW* create) override;
  void OnDestroy() override;
  HRESULT GetViewFlags(DWORD* flags) override;
  HRESULT GetViewKind(IStringObject** kind) override;
  HRESULT SaveState(IStringObject** state) override;
  HRESULT LoadState(IStringObject* state) override;
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  void Activate() override;
  void MakeCurrent() override;
  // Drops: files into folders and targets, entries into libraries, other painter items selected.
  HRESULT DragOver(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;
  HRESULT Drop(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;

 private:
  using CPL_View::CPL_View;
  ~CPL_TreeBrowserView() override;
  // Double click or Enter on an item of the view's own tree; the answer word, when given, says it was handled.
  void OnActivation(IUB_ProviderItem* item, LONG event, LONG* answer);
};

class CPL_ListBrowserView final : public CPL_View {
 public:
  static HRESULT Create(IQX_ServiceContainer* host, IVS_ViewSite* site, HWND parent, CPL_LibraryPainter* painter,
                        HINSTANCE instance, IVS_ViewWindow** out);

  LRESULT OnCreate(CREATESTRUCTW* create) override;
  void OnDestroy() override;
  LRESULT OnCommand(WORD id, HWND control, WORD code) override;
  HRESULT GetViewFlags(DWORD* flags) override;
  HRESULT GetViewKind(IStringObject** kind) override;
  HRESULT SaveState(IStringObject** state) override;
  HRESULT LoadState(IStringObject* state) override;
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  void Activate() override;
  void MakeCurrent() override;
  bool DropDeletedRows(const std::vector<InterfacePtr<IUB_ProviderItem>>& gone) override;
  bool ShowsOtherLibraryThan(LPCWSTR library) override;
  // The columns as the painter's display options choose them.
  void ResetColumns();
  // The "ColumnLayout" and "ColumnWidths" texts for the display options of the record.
  static void BuildColumns(const struct PainterRecord& record, std::u16string& layout, std::u16string& widths);
  // Drops: files into folders and targets, entries into the library under the cursor or shown, other painter
  // items opened.
  HRESULT DragOver(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;
  HRESULT Drop(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;

 private:
  using CPL_View::CPL_View;
  ~CPL_ListBrowserView() override;
  // A dropped painter item opened as the list's root; DROPEFFECT_LINK when shown, else none.
  DWORD OpenDroppedItem(IUnknown* dragged, CPL_LibraryPainter* source);
};
