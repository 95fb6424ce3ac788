// derived_items.cpp - what the object and expansion item bases add to the item base.
#include <string_view>

#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"

LONG_PTR CUB_ObjectItem::GetObjectData() { return 0; }

HRESULT CUB_ExpansionItem::GetLongProperty(IStringObject* name, LONG* value) {
  LPCWSTR wanted = nullptr;
  if (name && SUCCEEDED(name->GetBuffer(&wanted)) && text::View(wanted) == u"IsDefaultParents") {
    if (!value) return E_POINTER;
    LONG position = 0;
    StringObjectPtr caret(u"^");
    *value = m_type && m_type.Get()->Find(0, caret.Get(), &position) == S_OK && position > 0 ? 1 : 0;
    return S_OK;
  }
  return CUB_ProviderItem::GetLongProperty(name, value);
}
