// dna_nodes.cpp - the entry, collections and nodes over a read assembly.
#include "dna_nodes.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace qxmt {
namespace {

using AssemblyRef = std::shared_ptr<const MetaAssembly>;

// The out pointer is cleared before the string is made, so a caller does not see a stale value on
// failure.
HRESULT GiveText(const std::u16string& text, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return ShrStringCreate(text.c_str(), out);
}

// The view borrows the string object's buffer and is good only while that object lives. A null
// object or a failed read gives an empty view, which matches no property name.
std::u16string_view TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  if (!text || FAILED(text->GetBuffer(&buffer)) || !buffer) return {};
  return buffer;
}

// Nothing thrown inside crosses to the caller: running out of memory is a result.
template <typename Function>
HRESULT Guarded(Function function) {
  try {
    return function();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// What a node stands for: a type, or a method or property.
struct NodeSource {
  // Exactly one of the two is set, and a set type decides how the node answers. Both point into
  // the assembly's own vectors, so whoever keeps a source must keep the assembly too.
  const MetaType* type = nullptr;
  const MetaMember* member = nullptr;
};

class DnaNode final : public IQX_DNANode, public IQX_PropertySet {
 public:
  DnaNode(AssemblyRef assembly, NodeSource source) : m_assembly(std::move(assembly)), m_source(source) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown goes through the IQX_DNANode base because the object has two bases, and COM wants
    // the same pointer for it on each request.
    if (IsEqualIID(riid, IID_IUnknown)) *out = static_cast<IQX_DNANode*>(this);
    if (IsEqualIID(riid, IID_IQX_PropertySet)) *out = static_cast<IQX_PropertySet*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    // Acquire and release ordering makes the other threads' last writes to the node visible to the
    // thread that deletes it.
    ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  // Without a type the member is read unchecked, which relies on NodeSource having one of the two
  // set.
  HRESULT GetName(IStringObject** out) override { return GiveText(Type() ? Type()->name : Member()->name, out); }
  HRESULT GetFullName(IStringObject** out) override {
    return GiveText(Type() ? Type()->fullName : Member()->fullName, out);
  }
  HRESULT GetText(IStringObject** out) override { return GiveText(Type() ? Type()->fullName : Member()->text, out); }
  HRESULT GetNestedTypes(REFIID id, IQX_DNACollection** out) override;
  HRESULT GetProperties(REFIID id, IQX_DNACollection** out) override;
  HRESULT GetMethods(REFIID id, IQX_DNACollection** out) override;
  HRESULT GetFieldCount(LONG* count) override;
  HRESULT GetFields(LONG count, QX_DNAFieldRecord* records) override;

  HRESULT GetProperty(IStringObject* name, IStringObject** value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    // The flag properties exist only where they hold: "Enum" on an enum gives "1", on a struct or
    // a method E_FAIL. Names compare with regard to case.
    return HasProperty(TextOf(name)) ? ShrStringCreate(u"1", value) : E_FAIL;
  }
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override {
    if (!value) return E_POINTER;
    *value = 0;
    if (!HasProperty(TextOf(name))) return E_FAIL;
    *value = 1;
    return S_OK;
  }
  HRESULT SetProperty(IStringObject*, IStringObject*) override { return E_NOTIMPL; }
  HRESULT SetLongProperty(IStringObject*, LONG) override { return E_NOTIMPL; }

// Covers the slots without parameters; those that take pointers are separate overloads and are
// written out below.
#define QXMT_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
  QXMT_RESERVED(5)
  QXMT_RESERVED(6)
  QXMT_RESERVED(7)
  QXMT_RESERVED(10)
  QXMT_RESERVED(11)
  QXMT_RESERVED(12)
  QXMT_RESERVED(13)
  QXMT_RESERVED(15)
  QXMT_RESERVED(16)
  QXMT_RESERVED(17)
  QXMT_RESERVED(18)
  QXMT_RESERVED(19)
  QXMT_RESERVED(20)
  QXMT_RESERVED(21)
#undef QXMT_RESERVED
  HRESULT Reserved5(void*) override { return E_NOTIMPL; }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  HRESULT Reserved9(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved10(void*, void*) override { return E_NOTIMPL; }

 private:
  // Private, so that a node can end only through Release.
  ~DnaNode() {
    for (IStringObject* text : m_fieldTexts) text->Release();
  }
  const MetaType* Type() const { return m_source.type; }
  const MetaMember* Member() const { return m_source.member; }
  bool HasProperty(std::u16string_view name) const {
    if (!Type()) return false;
    return (name == u"Enum" && Type()->kind == MetaKind::Enum) ||
           (name == u"Struct" && Type()->kind == MetaKind::Struct);
  }
  HRESULT GiveCollection(std::vector<NodeSource> sources, IQX_DNACollection** out);

  // Starts at 1, the reference of whoever receives the new node, so Next hands it out without
  // AddRef.
  std::atomic<ULONG> m_refs{1};
  AssemblyRef m_assembly;
  NodeSource m_source;
  // Guards the making of m_fieldTexts when several threads ask for fields at once.
  std::mutex m_lock;
  std::vector<IStringObject*> m_fieldTexts;  // made on the first GetFields, released with the node
};

class DnaCollection final : public platform::ComObject<DnaCollection, IQX_DNACollection> {
 public:
  DnaCollection(AssemblyRef assembly, std::vector<NodeSource> sources)
      : m_assembly(std::move(assembly)), m_sources(std::move(sources)) {}

  HRESULT Next(ULONG count, IQX_DNANode** out, ULONG* fetched) override {
    // Both outputs are reset before the checks, so a refused call and the end of the list leave 0
    // and null. Over two sources, three calls give S_OK, S_OK and S_FALSE.
    if (fetched) *fetched = 0;
    if (!out) return E_POINTER;
    *out = nullptr;
    // One node at a time is what callers ask; more would need an array the interface does not have.
    if (count != 1) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    if (m_next >= m_sources.size()) return S_FALSE;
    auto* node = new (std::nothrow) DnaNode(m_assembly, m_sources[m_next]);
    if (!node) return E_OUTOFMEMORY;
    // Advanced only once the node exists, so a call that ran out of memory can be repeated without
    // skipping an element.
    ++m_next;
    *out = node;
    if (fetched) *fetched = 1;
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reset() override {
    std::lock_guard guard(m_lock);
    // Nodes are not kept, so a second walk makes new objects over the same sources.
    m_next = 0;
    return S_OK;
  }

 private:
  AssemblyRef m_assembly;
  std::vector<NodeSource> m_sources;
  std::mutex m_lock;
  size_t m_next = 0;
};

// Takes the addresses of the elements, so it must be given the assembly's own vector and not a
// temporary copy.
std::vector<NodeSource> TypeSources(const std::vector<MetaType>& types) {
  std::vector<NodeSource> sources;
  for (const auto& type : types) sources.push_back({&type, nullptr});
  return sources;
}

// Serves properties and methods alike; the node made from such a source does not know which of the
// two it is.
std::vector<NodeSource> MemberSources(const std::vector<MetaMember>& members) {
  std::vector<NodeSource> sources;
  for (const auto& member : members) sources.push_back({nullptr, &member});
  return sources;
}

HRESULT DnaNode::GiveCollection(std::vector<NodeSource> sources, IQX_DNACollection** out) {
  // An empty list is a failure here, unlike in GetTypes, which hands out an empty collection.
  if (sources.empty()) return E_FAIL;
  *out = new (std::nothrow) DnaCollection(m_assembly, std::move(sources));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT DnaNode::GetNestedTypes(REFIID id, IQX_DNACollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The id must be the one that belongs to this call, though all three calls return the same
  // collection interface.
  if (!IsEqualIID(id, IID_IQX_DNANestedTypes)) return E_NOINTERFACE;
  if (!Type()) return E_FAIL;
  return Guarded([&] { return GiveCollection(TypeSources(Type()->nested), out); });
}

HRESULT DnaNode::GetProperties(REFIID id, IQX_DNACollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(id, IID_IQX_DNAProperties)) return E_NOINTERFACE;
  if (!Type()) return E_FAIL;
  return Guarded([&] { return GiveCollection(MemberSources(Type()->properties), out); });
}

HRESULT DnaNode::GetMethods(REFIID id, IQX_DNACollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(id, IID_IQX_DNAMethods)) return E_NOINTERFACE;
  if (!Type()) return E_FAIL;
  return Guarded([&] { return GiveCollection(MemberSources(Type()->methods), out); });
}

HRESULT DnaNode::GetFieldCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  // Fields are offered for enums only; a struct or a member gets E_FAIL and a count of 0.
  if (!Type() || Type()->kind != MetaKind::Enum) return E_FAIL;
  *count = static_cast<LONG>(Type()->fields.size());
  return S_OK;
}

HRESULT DnaNode::GetFields(LONG count, QX_DNAFieldRecord* records) {
  if (!Type() || Type()->kind != MetaKind::Enum) return E_FAIL;
  const auto& fields = Type()->fields;
  // Fewer than all is allowed: of 3 fields a count of 2 fills the first two records, though texts
  // are made for all 3. A count of 0 needs no records.
  if (count < 0 || static_cast<size_t>(count) > fields.size()) return E_INVALIDARG;
  if (count > 0 && !records) return E_POINTER;
  std::lock_guard guard(m_lock);
  if (m_fieldTexts.empty()) {
    HRESULT made = Guarded([&] {
      // With the room reserved up front, push_back below cannot throw, so a text just created is
      // not lost before it is stored.
      m_fieldTexts.reserve(fields.size());
      for (const auto& field : fields) {
        IStringObject* text = nullptr;
        if (FAILED(ShrStringCreate(field.name.c_str(), &text))) return E_OUTOFMEMORY;
        m_fieldTexts.push_back(text);
      }
      return S_OK;
    });
    if (FAILED(made)) {
      // An empty vector is the mark for "not made yet". A partly filled one would pass for
      // complete on the next call and be indexed past its end, so it is emptied and that call
      // starts over.
      for (IStringObject* text : m_fieldTexts) text->Release();
      m_fieldTexts.clear();
      return made;
    }
  }
  // The texts go out without AddRef: the reference stays with the node, and the pointers are good
  // only as long as it lives.
  for (LONG i = 0; i < count; ++i) records[i] = {m_fieldTexts[i], fields[i].value};
  return S_OK;
}

class DnaEntry final : public platform::ComObject<DnaEntry, IQX_DNAEntry> {
 public:
  explicit DnaEntry(AssemblyRef assembly) : m_assembly(std::move(assembly)) {}

  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT GetTypes(LONG kind, IQX_DNACollection** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Type lists are asked for with kind 1; other values are refused with a null collection.
    if (kind != 1) return E_INVALIDARG;
    // An assembly without types still has its (empty) list of them.
    return Guarded([&] {
      *out = new (std::nothrow) DnaCollection(m_assembly, TypeSources(m_assembly->types));
      return *out ? S_OK : E_OUTOFMEMORY;
    });
  }

 private:
  AssemblyRef m_assembly;
};

}  // namespace

// A null assembly gives null, the same answer as running out of memory.
IQX_DNAEntry* CreateEntry(std::shared_ptr<const MetaAssembly> assembly) {
  return assembly ? new (std::nothrow) DnaEntry(std::move(assembly)) : nullptr;
}

}  // namespace qxmt
