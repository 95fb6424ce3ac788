// provider_fakes.cpp - a small stand-in of the file provider's library-list node, which the framework's
// items call until the file provider is linked.
#include "fakes/provider_fakes.h"

#include "framework/items/provider_services.h"

namespace fakes {
namespace {

std::u16string TextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return {};
  return text;
}

}  // namespace

ProviderFakes& Providers() {
  static ProviderFakes fakes;
  return fakes;
}

void ResetProviderFakes() { Providers() = ProviderFakes(); }

}  // namespace fakes

extern "C" HRESULT FP_CreateLibraryListExpansions(IQX_ServiceContainer*, IStringObject* url, REFIID riid, void** out) {
  fakes::ProviderFakes& fakes = fakes::Providers();
  fakes.libraryListUrls.push_back(fakes::TextOf(url));
  *out = nullptr;
  if (!fakes.libraryList) return E_FAIL;
  return fakes.libraryList->QueryInterface(riid, out);
}
