// dna_walk.cpp - the tree of an assembly walked as the browsers walk it.
#include "dna_walk.h"

#include <module_export.h>

namespace dnatest {
namespace {

// Walks the types below an entry and turns them into lines of text, and makes such an entry
// through the library's export. RenderEntry fetches the types, and RenderType adds a type's header
// and its members to one vector that the whole walk shares, calling itself for nested types with
// two more blanks of indent. Nodes and collections are released by the function that walks them,
// the nodes before their collection.
std::u16string Number(LONG value) { return text::FromUtf8(std::to_string(value)); }

// A collection operation of a node (8 nested types, 14 properties, 22 methods); null when it gives none.
IUnknown* NodeCollection(IUnknown* node, int slot, const IID& id) {
  // Stays null when the operation fails or succeeds without a collection, so RenderType skips that
  // section in either case.
  IUnknown* collection = nullptr;
  return SUCCEEDED(CallSlot<HRESULT>(node, slot, &id, &collection)) ? collection : nullptr;
}

void RenderType(IUnknown* node, const std::u16string& indent, std::vector<std::u16string>& lines) {
  bool isEnum = HasProperty(node, u"Enum");
  bool isStruct = HasProperty(node, u"Struct");
  // Enum is asked before Struct: a node with both properties reads as an enum, one with neither as
  // a class.
  lines.push_back(indent + (isEnum ? u"enum " : isStruct ? u"struct " : u"class ") + NodeText(node, 3) + u" = " +
                  NodeText(node, 4));
  if (IUnknown* properties = NodeCollection(node, 14, IID_IQX_DNAProperties)) {
    for (IUnknown* property : Nodes(properties)) {
      lines.push_back(indent + u"  property " + NodeText(property, 3) + u" | " + NodeText(property, 9) + u" | " +
                      NodeText(property, 4));
      property->Release();
    }
    properties->Release();
  }
  if (IUnknown* methods = NodeCollection(node, 22, IID_IQX_DNAMethods)) {
    for (IUnknown* method : Nodes(methods)) {
      lines.push_back(indent + u"  method " + NodeText(method, 9) + u" | " + NodeText(method, 4));
      method->Release();
    }
    methods->Release();
  }
  LONG count = 0;
  // A type without fields, or one whose count fails, allocates no array.
  if (SUCCEEDED(CallSlot<HRESULT>(node, 23, &count)) && count > 0) {
    // The caller's array, from the shared allocator, as the browsers allocate it.
    auto* records = static_cast<QX_DNAFieldRecord*>(ShrAlloc(sizeof(QX_DNAFieldRecord) * count));
    if (SUCCEEDED(CallSlot<HRESULT>(node, 24, count, records))) {
      for (LONG i = 0; i < count; ++i) {
        LPCWSTR name = nullptr;
        records[i].text->GetBuffer(&name);
        lines.push_back(indent + u"  field " + name + u" = " + Number(records[i].value));
      }
    }
    ShrFree(records);
  }
  if (IUnknown* nested = NodeCollection(node, 8, IID_IQX_DNANestedTypes)) {
    for (IUnknown* type : Nodes(nested)) {
      RenderType(type, indent + u"  ", lines);
      type->Release();
    }
    nested->Release();
  }
}

}  // namespace

std::vector<std::u16string> RenderEntry(IUnknown* entry) {
  std::vector<std::u16string> lines;
  IUnknown* types = nullptr;
  if (FAILED(CallSlot<HRESULT>(entry, 6, LONG{1}, &types)) || !types) return {u"<no types>"};
  for (IUnknown* type : Nodes(types)) {
    RenderType(type, u"", lines);
    type->Release();
  }
  types->Release();
  return lines;
}

// The result starts as E_UNEXPECTED, which is what the caller sees when the library does not load
// or lacks the export. The entry is handed out after FreeLibrary, so the caller uses it without
// this function's hold on the library.
IQX_DNAEntry* CreateEntryAsTheBrowsersDo(const std::u16string& path, HRESULT* result) {
  *result = E_UNEXPECTED;
  HMODULE module = LoadLibraryW(u"qxmt190.dll");
  if (!module) return nullptr;
  auto create = QX_EXPORT(module, QX_CreateDNTargetDNAEntry);
  IQX_DNAEntry* entry = nullptr;
  if (create) *result = create(nullptr, u"sales.qxm", path.c_str(), &entry);
  Sleep(0);
  FreeLibrary(module);
  return entry;
}

}  // namespace dnatest
