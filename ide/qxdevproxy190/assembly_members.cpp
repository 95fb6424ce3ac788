// assembly_members.cpp - walks the node tree the metadata library builds from an assembly's metadata file.
#include "assembly_members.h"

#include <qxmt190.h>

namespace qxdevproxy {
namespace {

// Nested types deeper than the metadata library gives are not walked.
constexpr int kMaxTypeDepth = 64;

// Holds one reference the metadata library handed out.
template <typename T>
class Held {
 public:
  Held() = default;
  ~Held() { Reset(); }
  // A copy would release the same reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Lets go of the object held so far before a new one is stored. The loops below pass the same
  // holder to Next again and again, and without this each earlier node would leak.
  T** Out() {
    Reset();
    return &m_object;
  }
  T* operator->() const { return m_object; }
  T* Get() const { return m_object; }
  void Reset() {
    if (m_object) m_object->Release();
    m_object = nullptr;
  }

 private:
  T* m_object = nullptr;
};

// Takes the getter as a member pointer, so full names and method texts share the same checks. The
// characters are copied into out because the string object that lends the buffer is released on
// return. On failure out is left as it was.
bool Text(IQX_DNANode* node, HRESULT (IQX_DNANode::*read)(IStringObject**), std::u16string* out) {
  Held<IStringObject> text;
  LPCWSTR buffer = nullptr;
  if (FAILED((node->*read)(text.Out())) || !text.Get() || FAILED(text->GetBuffer(&buffer)) || !buffer) return false;
  *out = buffer;
  return true;
}

// Appends types in depth-first order, an enclosing type before its nested ones: Order with a
// nested Line, followed by Customer, gives Order, Line, Customer. The list is flat, so nesting
// shows only in the full names. Too great a depth ends that branch without failing the read,
// whereas a name or text that cannot be read fails it as a whole.
bool ReadTypes(IQX_DNACollection* collection, int depth, std::vector<AssemblyType>* types) {
  if (depth > kMaxTypeDepth) return true;
  for (Held<IQX_DNANode> node; collection->Next(1, node.Out(), nullptr) == S_OK && node.Get();) {
    AssemblyType type;
    if (!Text(node.Get(), &IQX_DNANode::GetFullName, &type.fullName)) return false;
    // A type without methods (an enumeration among them) answers no collection.
    Held<IQX_DNACollection> methods;
    if (SUCCEEDED(node->GetMethods(IID_IQX_DNAMethods, methods.Out())) && methods.Get()) {
      for (Held<IQX_DNANode> method; methods->Next(1, method.Out(), nullptr) == S_OK && method.Get();) {
        AssemblyMethod read;
        if (!Text(method.Get(), &IQX_DNANode::GetFullName, &read.fullName) ||
            !Text(method.Get(), &IQX_DNANode::GetText, &read.text))
          return false;
        type.methods.push_back(std::move(read));
      }
    }
    // Has to come before the recursion, which appends the nested types to the same list.
    types->push_back(std::move(type));
    Held<IQX_DNACollection> nested;
    if (SUCCEEDED(node->GetNestedTypes(IID_IQX_DNANestedTypes, nested.Out())) && nested.Get() &&
        !ReadTypes(nested.Get(), depth + 1, types))
      return false;
  }
  return true;
}

}  // namespace

bool ReadAssemblyTypes(const std::u16string& metadataPath, std::vector<AssemblyType>* types) {
  types->clear();
  Held<IQX_DNAEntry> entry;
  if (FAILED(QX_CreateDNTargetDNAEntry(nullptr, metadataPath.c_str(), metadataPath.c_str(), entry.Out())) ||
      !entry.Get())
    return false;
  Held<IQX_DNACollection> top;
  if (FAILED(entry->GetTypes(1, top.Out())) || !top.Get()) return false;
  // Types are collected apart and moved out at the end, so a failure midway leaves the caller's
  // list empty, not half filled.
  std::vector<AssemblyType> read;
  if (!ReadTypes(top.Get(), 0, &read)) return false;
  *types = std::move(read);
  return true;
}

}  // namespace qxdevproxy
