// library_expansion_item.cpp - the entry-kind node base: the listing record and the has-children probe.
#include "providers/library_expansion_item.h"

#include <optional>
#include <string>

#include "framework/module_instance.h"
#include "providers/ide_modules.h"
#include "providers/provider_support.h"

namespace {

constexpr int kFormatCharacters = 64;
constexpr UINT kTimeTemplate = 30120;
constexpr int kListWindowId = 10059;
constexpr WCHAR kAllEntries[] = u"^.*$";

ShrPool* PoolOf(IQX_ServiceContainer* services) {
  IdeContext* context = qxlib::IdeContextOf(services);
  return context ? context->pool : nullptr;
}

LPWSTR FormatBuffer(ShrPool* pool, LPCWSTR templateText, bool dropBlanks) {
  auto* buffer = static_cast<LPWSTR>(ShrHeapAlloc(pool, kFormatCharacters * sizeof(WCHAR), 0));
  if (!buffer) return nullptr;
  WCHAR formatted[kFormatCharacters] = {};
  ShrFormatDateTime(templateText, formatted, kFormatCharacters);
  int kept = 0;
  for (int i = 0; formatted[i] && kept < kFormatCharacters - 1; ++i)
    if (!dropBlanks || formatted[i] != u' ') buffer[kept++] = formatted[i];
  buffer[kept] = 0;
  return buffer;
}

}  // namespace

CUB_LibraryExpansionItem::CUB_LibraryExpansionItem(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url), m_sourceSuffix(u""), m_entrySuffix(u"") {
  m_listContext = static_cast<EntryListContext*>(ShrAlloc(sizeof(EntryListContext)));
  if (!m_listContext) return;
  ShrPool* pool = PoolOf(services);
  m_listContext->dateFormat = FormatBuffer(pool, u"[GENERAL]", true);
  std::u16string time = qxlib::LoadTextString(kTimeTemplate, qxlib::kShortTextCapacity);
  m_listContext->timeFormat = FormatBuffer(pool, time.c_str(), false);
  m_listContext->listWindow = nullptr;
}

CUB_LibraryExpansionItem::~CUB_LibraryExpansionItem() {
  if (m_listContext) {
    ShrPool* pool = PoolOf(m_services.Get());
    ShrHeapFree(pool, m_listContext->dateFormat);
    ShrHeapFree(pool, m_listContext->timeFormat);
    DestroyListWindow();
    ShrFree(m_listContext);
  }
}

HWND CUB_LibraryExpansionItem::CreateListWindow() {
  if (!m_listContext) return nullptr;
  DestroyListWindow();
  m_listContext->listWindow =
      CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListWindowId)), qxlib::ModuleInstance(), nullptr);
  return m_listContext->listWindow;
}

void CUB_LibraryExpansionItem::DestroyListWindow() {
  if (m_listContext && m_listContext->listWindow) {
    DestroyWindow(m_listContext->listWindow);
    m_listContext->listWindow = nullptr;
  }
}

LPWSTR CUB_LibraryExpansionItem::ReadLine(int index) {
  if (!m_listContext || !m_listContext->listWindow) return nullptr;
  LPWSTR buffer = nullptr;
  if (FAILED(AllocListBoxTextBuffer(m_listContext->listWindow, index, &buffer)) || !buffer) return nullptr;
  SendMessageW(m_listContext->listWindow, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

void CUB_LibraryExpansionItem::FreeLine(LPWSTR line) { ShrHeapFree(PoolOf(m_services.Get()), line); }

HRESULT CUB_LibraryExpansionItem::GetPath(StringObjectPtr& path, HLIBRARY* library) {
  if (library) *library = nullptr;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  path = url.IsValid() ? url.Get(qxlib::kUrlPath) : StringObjectPtr();
  if (!library || !path) return S_OK;
  std::u16string text(text::View(path.GetText()).substr(0, MAX_PATH - 1));
  *library = ShrLibraryOpen(PoolOf(m_services.Get()), text.c_str(), SHR_LIBRARY_READ, 0);
  return S_OK;
}

HRESULT CUB_LibraryExpansionItem::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  return ListEntries(flag, u' ');
}

HRESULT CUB_LibraryExpansionItem::ListEntries(LONG* out, WCHAR test) {
  StringObjectPtr path;
  GetPath(path, nullptr);
  // The machine's listing when the IDE asks for it and the machine has it; the machine's library is freed
  // again before the answer goes out.
  std::optional<qxlib::IdeModule> machine;
  if (qxlib::HasService(m_services.Get(), IID_IQX_EntryListingService)) machine.emplace(qxlib::kVirtualMachineModule);
  if (machine && qxlib::HasListingFunctions(*machine)) {
    void* library = nullptr;
    if (path) OpenLibraryManager(path, &library, machine->Get());
    if (library && CreateListWindow()) {
      ListLibraryEntries(library, kAllEntries, nullptr, m_listContext, machine->Get());
      CloseLibraryManager(library, machine->Get());
      library = nullptr;
      const WCHAR kind = m_sourceSuffix.GetCharAt(2);
      const int count = static_cast<int>(SendMessageW(m_listContext->listWindow, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        LPWSTR line = ReadLine(i);
        if (!line) continue;
        bool match = false;
        if (line[0] == kind) {
          std::u16string_view text(line);
          size_t dot = text.find(u'.');
          match = test == u' ' || (dot != std::u16string_view::npos && dot + 2 < text.size() && text[dot + 2] == test);
        }
        FreeLine(line);
        if (match) {
          m_hasChildren = 1;
          break;
        }
      }
    }
    if (library) CloseLibraryManager(library, machine->Get());
    DestroyListWindow();
  } else {
    HLIBRARY library = nullptr;
    GetPath(path, &library);
    if (library) {
      std::u16string source = u".*" + std::u16string(text::View(m_sourceSuffix.GetText())) + u"$";
      std::u16string entry = u".*" + std::u16string(text::View(m_entrySuffix.GetText())) + u"$";
      int count = ShrLibraryMatchEntries(library, source.c_str(), nullptr);
      if (count <= 0) count = ShrLibraryMatchEntries(library, entry.c_str(), nullptr);
      ShrLibraryClose(library);
      m_hasChildren = count > 0 ? count : 0;
    }
  }
  if (out) *out = m_hasChildren;
  return S_OK;
}
