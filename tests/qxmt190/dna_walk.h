// dna_walk.h - what the assembly tests share: metadata files on the test's drive, the entry made as the
// browsers make it, and the tree walked through the operations by their numbers.
#pragma once

#include <qxmt190.h>

#include <string>
#include <vector>

#include "framework/items/item_interfaces.h"
#include "testkit/testkit.h"

namespace dnatest {

// A metadata file with every kind of declaration, nested.
inline constexpr char kSales[] =
    "\xEF\xBB\xBF// The orders of the sales office\r\n"
    "assembly Sales.Orders\r\n"
    "namespace Sales\r\n"
    "  class Order\r\n"
    "    property string Customer\r\n"
    "    property int Count\r\n"
    "    method GetTotal(int currency, string code) returns decimal\r\n"
    "    method Clear( )\r\n"
    "    class Line\r\n"
    "      property int Quantity\r\n"
    "    end class\r\n"
    "    struct Money\r\n"
    "      property decimal Amount\r\n"
    "    end struct\r\n"
    "    enum State\r\n"
    "      field Open\r\n"
    "      field Shipped = 5\r\n"
    "      field Closed\r\n"
    "    end enum\r\n"
    "  end class\r\n"
    "\r\n"
    "  namespace Reports\r\n"
    "    struct Period\r\n"
    "      property DateTime From\r\n"
    "      method Days() returns int\r\n"
    "    end struct\r\n"
    "  end namespace\r\n"
    "  enum Channel\r\n"
    "    field Web = -1\r\n"
    "    field Shop\r\n"
    "  end enum\r\n"
    "  enum Empty\r\n"
    "  end enum\r\n"
    "end namespace\r\n"
    "class Global\r\n"
    "end class\r\n"
    "end assembly\r\n";

using testkit::CallSlot;

// The text of a string object the caller holds a reference to, which it gives up; "<none>" for none.
inline std::u16string Take(IStringObject* text) {
  if (!text) return u"<none>";
  LPCWSTR buffer = nullptr;
  std::u16string copy = SUCCEEDED(text->GetBuffer(&buffer)) && buffer ? buffer : u"<none>";
  text->Release();
  return copy;
}

// A text operation of a node (3 short name, 4 full name, 9 display text).
inline std::u16string NodeText(IUnknown* node, int slot) {
  IStringObject* text = nullptr;
  return SUCCEEDED(CallSlot<HRESULT>(node, slot, &text)) ? Take(text) : u"<failed>";
}

// Whether the node's property set has the property with a value.
inline bool HasProperty(IUnknown* node, const char16_t* name) {
  IQX_PropertySet* properties = nullptr;
  if (FAILED(node->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(&properties)))) return false;
  IStringObject* key = nullptr;
  IStringObject* value = nullptr;
  ShrStringCreate(name, &key);
  bool has = SUCCEEDED(properties->GetProperty(key, &value)) && value;
  if (value) value->Release();
  key->Release();
  properties->Release();
  return has;
}

// Every node of a collection, from its start (operation 5, then operation 3 until it answers S_FALSE).
inline std::vector<IUnknown*> Nodes(IUnknown* collection) {
  std::vector<IUnknown*> nodes;
  if (FAILED(CallSlot<HRESULT>(collection, 5))) return nodes;
  for (;;) {
    IUnknown* node = nullptr;
    if (CallSlot<HRESULT>(collection, 3, ULONG{1}, &node, static_cast<ULONG*>(nullptr)) != S_OK || !node) break;
    nodes.push_back(node);
  }
  return nodes;
}

// The tree below an entry as lines, each type with its kind, name and full name, then its properties, methods,
// fields and nested types, indented by depth.
std::vector<std::u16string> RenderEntry(IUnknown* entry);

// The entry made as the browsers make it: the library loaded by its file name, its export called, the library
// freed again. Null when the export gives none; *result gets its result.
IQX_DNAEntry* CreateEntryAsTheBrowsersDo(const std::u16string& path, HRESULT* result);

class AssemblyTest : public testkit::DriveSandbox {
 protected:
  // Writes the metadata file and answers its Windows path.
  std::u16string WriteMetadata(const std::string& name, std::string_view contents) {
    MakeFile(name, contents);
    return Path(text::FromUtf8(name));
  }
};

}  // namespace dnatest
