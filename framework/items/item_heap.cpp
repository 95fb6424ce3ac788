// item_heap.cpp - text buffers on the IDE heap for items that read list-box lines and strings.
#include "framework/items/provider_item.h"
#include "framework/utilities/service_query.h"

namespace {

HRESULT AllocCharacters(IQX_ServiceContainer* services, ULONG length, LPWSTR* buffer) {
  IdeContext* context = qxlib::IdeContextOf(services);
  if (!context) return E_FAIL;  // no IDE heap: the caller would free into the wrong one
  *buffer = static_cast<LPWSTR>(ShrHeapAlloc(context->pool, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR), 0));
  return *buffer ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CUB_ProviderItem::AllocListBoxTextBuffer(HWND listBox, int index, LPWSTR* buffer) {
  if (!buffer) return E_POINTER;
  *buffer = nullptr;
  LRESULT length = SendMessageW(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return E_FAIL;
  return AllocCharacters(m_services.Get(), static_cast<ULONG>(length), buffer);
}

HRESULT CUB_ProviderItem::AllocStringBuffer(StringObjectPtr text, LPWSTR* buffer) {
  if (!buffer) return E_POINTER;
  *buffer = nullptr;
  ULONG length = 0;
  text.GetLength(&length);  // an empty holder has length 0
  return AllocCharacters(m_services.Get(), length, buffer);
}
