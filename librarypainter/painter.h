// painter.h - the library painter: CPL_Painter binds a painter to its IDE services and its window;
// CPL_LibraryPainter makes the window through the IDE, fills the painter record, keeps the stored layout of
// its views, answers the IDE's private messages and passes every command it does not run to its views.
#pragma once

#include <ide_views.h>
#include <ide_services.h>
#include <painter_exports.h>
#include <qxsys190.h>

#include <atomic>

#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/search/library_search_state.h"
#include "framework/browser/painter_service.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/windows/qx_wnd.h"
#include "scc/painter_view.h"

struct IQX_SourceControlIOObject;

class CPL_View;

class CPL_Painter : public IPL_PainterService, public QXWnd {
 public:
  explicit CPL_Painter(IdeContext* context);
  ~CPL_Painter() override;

  // Only IUnknown is answered; the IDE's container hands the painter out as IPL_PainterService.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // WM_CREATE; the base attaches the layout manager.
  virtual LRESULT Initialise(CREATESTRUCTW* create);
  virtual void OnDestroy() {}
  virtual LRESULT OnCommand(WORD id, HWND control, WORD code) { return 1; }

  LONG OnAttach() override;
  LONG OnFinalMessage() override;

  IdeContext* Context() const { return m_context; }
  IQX_ServiceContainer* Services() const { return m_services.Get(); }
  IVS_LayoutManager* LayoutManager() const { return m_layout.Get(); }
  IQX_Publisher* Publisher() const { return m_publisher.Get(); }
  // The number of painters alive in the process.
  static LONG LiveCount();

 protected:
  IdeContext* m_context;
  InterfacePtr<IVS_LayoutManager> m_layout;
  InterfacePtr<IQX_Publisher> m_publisher;
  InterfacePtr<IUnknown> m_site2;
  InterfacePtr<IUnknown> m_site3;
  InterfacePtr<IQX_ServiceContainer> m_services;

 private:
  std::atomic<LONG> m_references{1};
  bool m_deleting = false;
};

class CPL_LibraryPainter final : public CPL_Painter, public SCC_Painter {
 public:
  explicit CPL_LibraryPainter(IdeContext* context);
  ~CPL_LibraryPainter() override;

  // IUnknown of both interfaces: the base's, and SCC_Painter for the SCC client.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return CPL_Painter::AddRef(); }
  ULONG Release() override { return CPL_Painter::Release(); }
  // SCC_Painter.
  SCC_PainterView* ActiveSccView() override;

  // Makes the painter window through the IDE; its handle, or null when the IDE made none.
  HWND OnCreate(LONG mode, LONG first, LONG second);
  LRESULT Initialise(CREATESTRUCTW* create) override;
  void OnDestroy() override;
  LRESULT OnCommand(WORD id, HWND control, WORD code) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // IPL_PainterService.
  HWND GetPainterWindow() override { return Window(); }
  LONG GetMode() override { return m_record ? m_record->mode : 0; }
  HFONT GetFont() override { return m_record ? m_record->font : nullptr; }
  void* GetContext() override { return &m_painterContext; }
  void ShowMostRecentInSingleViewMode() override;

  // Publishes a painter event to the views; the publisher's answer.
  LONG NotifyPainterSite(IQX_Subscriber* sender, LONG event, LPARAM value);
  void UpdateTitle();
  void LoadLayout();
  void SaveLayout();
  void ShowOptions();
  static HFONT ReadPainterFont(IdeContext* context);
  static void InitPainterRecord(IdeContext* context, PainterRecord* record, HWND window);
  static void ReleasePainterRecord(PainterRecord* record, IQX_ServiceContainer* services);
  // The words of the toolbar list for the request and the context flags; empty for other requests.
  static std::vector<WORD> ToolbarList(WPARAM request, DWORD flags);

  // Views.
  void SetTreeView(CPL_View* view);
  CPL_View* GetTreeView() const { return m_treeView; }
  void AddTreeView() { ++m_treeViews; }
  void RemoveTreeView(CPL_View* view);
  void SetListView(CPL_View* view);
  CPL_View* GetListView() const { return m_listView; }
  void AddListView() { ++m_listViews; }
  void RemoveListView(CPL_View* view);
  void SetActiveView(CPL_View* view) { m_activeView = view; }
  CPL_View* GetActiveView() const { return m_activeView; }
  LONG CountViews() const { return m_treeViews + m_listViews; }
  // The view is going: it is no longer the current tree, current list or active view.
  void ForgetView(CPL_View* view);

  // The browse categories every browser of the painter is given.
  void BuildBrowseCategories();
  std::u16string BuildTypeCategories(UINT typeNameId) const;
  StringObjectPtr& GetObjectTypeConfiguration(StringObjectPtr& holder) const;

  HRESULT RegisterDropTarget(HWND window, IQX_DropTarget* target);
  HRESULT RevokeDropTarget(HWND window);
  HRESULT DoDragDrop(DWORD kind, void* data, DWORD keyState, DWORD allowed, DWORD* effect);
  // The drop menu: 20087 copy, 20086 move, 2 cancel, 0 dismissed.
  UINT ShowDropMenu(DWORD keyState);
  static void SetDefaultMenuItem(HMENU menu, UINT command);

  PainterRecord* Record() const { return m_record; }
  // Source-control commands: the I/O object over disk files; null without the SCC client.
  IQX_SourceControlIOObject* SourceIOFile() const { return m_sourceIOFile; }

 private:
  PainterRecord* m_record = nullptr;
  IQX_SourceControlIOObject* m_sourceIOFile = nullptr;
  IQX_SourceControlIOObject* m_sourceIOLibrary = nullptr;
  StringObjectPtr m_typeConfiguration;
  CPL_View* m_treeView = nullptr;
  CPL_View* m_listView = nullptr;
  CPL_View* m_activeView = nullptr;
  LONG m_treeViews = 0;
  LONG m_listViews = 0;
  InterfacePtr<IQX_DragDropService> m_dragDrop;
  LibrarySearchState m_painterContext = {};
};

namespace qxlib {

// The layout of a fresh profile.
inline constexpr char16_t kDefaultLayout[] =
    u"QXTV{0 _PL_TVBV_{1 [file://?type=Computer][]}36 _PL_LVBV_{1 [file://?type=Computer][][0,tna,][135,105,105,45,550,]}64 }";
inline constexpr char16_t kLayoutKey[] = u"Layout\\Default";
inline constexpr char16_t kLayoutValue[] = u"Library";
inline constexpr char16_t kLayoutStorageKey[] = u"Layout\\Library";
inline constexpr int kStoredLayoutChars = 2048;
inline constexpr LONG kSingleViewMode = 1025;

}  // namespace qxlib

// Whether an item's integer property is there: its value in *value, else *value unchanged.
bool GetItemLongProperty(IUnknown* item, const StringObjectPtr& name, LONG* value);

// The painter factory of the IDE, PL_Create (painter_exports.h): the painter window, or null.
extern "C" __attribute__((visibility("default"))) void WEP(LONG reserved);
// Takes back the painter record that the title gave the SCC provider of the host's workspace.
extern "C" __attribute__((visibility("default"))) void PL_EntrySccSetMode(IUnknown* host, PainterRecord* record);
