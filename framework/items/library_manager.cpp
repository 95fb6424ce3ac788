// library_manager.cpp - opening, listing and closing a library through the virtual machine's listing
// functions, looked up by name in its module.
#include <module_export.h>
#include <qxvm190.h>

#include <new>
#include <string>

#include "framework/items/provider_item.h"
#include "framework/utilities/service_query.h"

namespace {

// A text for the machine's multi-byte listing functions, whole. False when the code page cannot carry it:
// the changed text would name another library (or none).
bool NarrowText(LPCWSTR text, std::string& narrow) {
  bool lossy = false;
  narrow = text::ToAnsi(text::View(text), &lossy);
  return !lossy;
}

}  // namespace

HRESULT CUB_ProviderItem::OpenLibraryManager(StringObjectPtr path, void** library, HMODULE vm) {
  if (!library) return E_POINTER;
  *library = nullptr;
  auto openWide = QX_EXPORT(vm, LMI_OpenLibraryW);
  auto open = QX_EXPORT(vm, LMI_OpenLibrary);
  if (!open && !openWide) return E_NOTIMPL;
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  ShrPool* pool = context ? context->pool : nullptr;
  try {
    // The path goes as it stands where the machine takes it so; the multi-byte form only when it is exact.
    SetLastError(0);
    if (openWide) {
      *library = openWide(pool, path.GetText() ? path.GetText() : u"", 1, 0);
    } else {
      std::string narrow;
      if (!NarrowText(path.GetText(), narrow)) return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
      *library = open(pool, narrow.c_str(), 1, 0);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The machine's reason (damaged, locked, missing) goes up with the failure.
  return *library ? S_OK : GetLastError() ? HRESULT_FROM_WIN32(GetLastError()) : E_FAIL;
}

HRESULT CUB_ProviderItem::ListLibraryEntries(void* library, LPCWSTR pattern, void*, void* entryList, HMODULE vm) {
  auto list = QX_EXPORT(vm, LMI_ListEntriesExtended);
  auto collect = QX_EXPORT(vm, LMI_GetLibEntryListInfo);
  if (!list || !collect) return E_NOTIMPL;
  try {
    std::string narrow;
    if (!NarrowText(pattern, narrow)) return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    // A listing that stops part-way fails with its reason; what it listed stays in the list.
    if (list(library, narrow.c_str(), collect, entryList) < 0)
      return GetLastError() ? HRESULT_FROM_WIN32(GetLastError()) : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CUB_ProviderItem::CloseLibraryManager(void* library, HMODULE vm) {
  auto close = QX_EXPORT(vm, LMI_CloseLibrary);
  if (!close) return E_NOTIMPL;
  close(library);
  return S_OK;
}
