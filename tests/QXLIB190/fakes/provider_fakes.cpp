// provider_fakes.cpp - small stand-ins of the providers' creators that the items call. They are weak, as
// the module's declarations are: the providers' own take over once they are linked.
#include "fakes/provider_fakes.h"

#include "fakes/counted.h"
#include "framework/items/expansion_item.h"
#include "framework/items/provider_services.h"

namespace fakes {
namespace {

std::u16string TextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return {};
  return text;
}

// Answers IQX_PropertySet; SetLongProperty is written through to the action's record.
class FakeAction final : public Counted<IQX_PropertySet> {
 public:
  explicit FakeAction(size_t index) : m_index(index) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_PropertySet) && !IsEqualIID(riid, IID_IQX_Action))
      return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  HRESULT GetProperty(IStringObject*, IStringObject**) override { return E_FAIL; }
  HRESULT SetProperty(IStringObject*, IStringObject*) override { return E_NOTIMPL; }
  HRESULT Reserved5(void*) override { return E_NOTIMPL; }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  HRESULT GetLongProperty(IStringObject*, LONG*) override { return E_FAIL; }
  HRESULT SetLongProperty(IStringObject* name, LONG value) override {
    if (TextOf(name) != u"InsertSeparatorAfter") return E_FAIL;
    Providers().actions.at(m_index).separatorAfter = value;
    return S_OK;
  }
  HRESULT Reserved9(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved10(void*, void*) override { return E_NOTIMPL; }

 private:
  size_t m_index;
};

}  // namespace

ProviderFakes& Providers() {
  static ProviderFakes fakes;
  return fakes;
}

void ResetProviderFakes() { Providers() = ProviderFakes(); }

}  // namespace fakes

extern "C" HRESULT PL_CreateParentExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                             void** out) {
  fakes::Providers().parentUrls.push_back(fakes::TextOf(url));
  auto* node = new CUB_ExpansionItem(services, url);
  if (!node) return E_OUTOFMEMORY;
  HRESULT result = node->QueryInterface(riid, out);
  node->Release();
  return result;
}

extern "C" HRESULT LP_CreateLibraryPainterActionFromLabel(IQX_ServiceContainer*, IStringObject* itemUrl,
                                                          IStringObject* label, LONG commandId, REFIID riid,
                                                          void** out) {
  fakes::ProviderFakes& fakes = fakes::Providers();
  if (fakes.actionsBeforeFailure == 0) return E_OUTOFMEMORY;
  if (fakes.actionsBeforeFailure > 0) --fakes.actionsBeforeFailure;
  fakes.actions.push_back({fakes::TextOf(itemUrl), fakes::TextOf(label), commandId, 0});
  auto* action = new fakes::FakeAction(fakes.actions.size() - 1);
  HRESULT result = action->QueryInterface(riid, out);
  action->Release();
  return result;
}

extern "C" HRESULT FP_CreateLibraryListExpansions(IQX_ServiceContainer*, IStringObject* url, REFIID riid, void** out) {
  fakes::ProviderFakes& fakes = fakes::Providers();
  fakes.libraryListUrls.push_back(fakes::TextOf(url));
  *out = nullptr;
  if (!fakes.libraryList) return E_FAIL;
  return fakes.libraryList->QueryInterface(riid, out);
}
