// provider_fakes.cpp - a small stand-in of the file provider's library-list node for the framework's item
// tests. The module's own creator is weak, so this one takes its place in the test program; the file
// provider's items reach the real node without the export.
#include "fakes/provider_fakes.h"

#include <qxshr190/services.h>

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
