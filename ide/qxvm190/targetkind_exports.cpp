// targetkind_exports.cpp - the registry of the machine's target kinds and the id tests.
#include "qxvm190/targetkind.h"

namespace {

// The registry and its descriptors live as long as the module: counting references to them would change
// nothing, so they are not counted.
class TargetKindDescriptor final : public IVmTargetKindId {
 public:
  explicit TargetKindDescriptor(const GUID& id) : m_id(id) {}
  const GUID& Id() const { return m_id; }

  // Answers only for IUnknown and IID_IVmTargetKindId; for another id the caller's pointer is set
  // to null before E_NOINTERFACE goes back.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IVmTargetKindId) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  // Must not delete: each descriptor is an element of the registry's array, not a heap object of
  // its own.
  ULONG Release() override { return 1; }
  HRESULT GetId(GUID* id) override {
    if (!id) return E_POINTER;
    *id = m_id;
    return S_OK;
  }

 private:
  GUID m_id;
};

class TargetKindRegistry final : public IVmTargetKindRegistry {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  // Gives a pointer into m_kinds, valid as long as the registry. The result is nulled first, so an
  // unknown kind leaves null along with E_FAIL.
  HRESULT GetKind(REFGUID kind, IUnknown** descriptor) override {
    if (!descriptor) return E_POINTER;
    *descriptor = nullptr;
    // Iterates by reference because the element's address is handed out; a copy would die with the
    // loop step.
    for (auto& known : m_kinds) {
      if (IsEqualGUID(known.Id(), kind)) {
        *descriptor = &known;
        return S_OK;
      }
    }
    return E_FAIL;
  }

 private:
  // The descriptor has no default constructor, so the bound and the initializers must grow
  // together: 11 with ten initializers does not compile.
  TargetKindDescriptor m_kinds[10] = {
      TargetKindDescriptor(VM_TARGET_KIND_TA), TargetKindDescriptor(VM_TARGET_KIND_TB),
      TargetKindDescriptor(VM_TARGET_KIND_TC), TargetKindDescriptor(VM_TARGET_KIND_TD),
      TargetKindDescriptor(VM_TARGET_KIND_TE), TargetKindDescriptor(VM_TARGET_KIND_TF),
      TargetKindDescriptor(VM_TARGET_KIND_TG), TargetKindDescriptor(VM_TARGET_KIND_TH),
      TargetKindDescriptor(VM_TARGET_KIND_TI), TargetKindDescriptor(VM_TARGET_KIND_TJ)};
};

TargetKindRegistry g_targetKinds;

// Null equals nothing, not even another null: (null, null) gives 0.
LONG TargetKindIdsEqual(const GUID* first, const GUID* second) {
  return first && second && IsEqualGUID(*first, *second) ? 1 : 0;
}

}  // namespace

QXVMAPI IVmTargetKindRegistry* VmGetTargetTypeId() { return &g_targetKinds; }

QXVMAPI LONG VmGuidEqual(const GUID* first, const GUID* second) { return TargetKindIdsEqual(first, second); }

// Shares its test with VmGuidEqual, so both exports give the same answer for the same pair.
QXVMAPI LONG VmGuidMatch(const GUID* first, const GUID* second) { return TargetKindIdsEqual(first, second); }
