// source_options_support.cpp - the command dialog's object lists: services, URLs, map paths and the log.
#include "scc/source_options_support.h"

#include <win/text.h>

#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib::scc {

// A null workspace skips the query and gives an empty holder. Adopt takes over the reference
// QueryInterface added, so nothing here calls AddRef or Release.
InterfacePtr<IQX_ServiceContainer> ServicesOf(IUnknown* workspace) {
  IQX_ServiceContainer* services = nullptr;
  if (workspace && FAILED(workspace->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(&services))))
    services = nullptr;
  return InterfacePtr<IQX_ServiceContainer>::Adopt(services);
}

InterfacePtr<IPropertySetObject> UrlPartsOf(IUnknown* item) {
  StringObjectPtr url;
  InterfacePtr<IPropertySetObject> parts;
  // The tests run left to right, so the parser is reached only with a URL object in hand. An item
  // without a URL and one whose URL does not parse look the same to the caller.
  if (!item || !ItemUtilities::GetItemProperty(item, StringObjectPtr(u"URL"), url) || !url.Get() ||
      FAILED(ShrUrlParse(url.Get(), parts.Out())))
    return {};
  return parts;
}

std::u16string UrlPartText(IPropertySetObject* parts, LPCWSTR name) {
  InterfacePtr<IUnknown> value;
  if (!parts || FAILED(parts->Get(name, value.Out())) || !value) return {};
  InterfacePtr<IStringObject> text;
  LPCWSTR characters = nullptr;
  // A part stored as something other than a string object reads as empty, just as an absent one
  // does.
  if (FAILED(value->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()))) || !text ||
      FAILED(text->GetBuffer(&characters)) || !characters)
    return {};
  return characters;
}

bool ReplaceUrlPart(IPropertySetObject* parts, LPCWSTR name, std::u16string_view value) {
  if (!parts) return false;
  // The result is ignored because the part may not be there yet. When Set fails afterwards the old
  // value is already gone, so on false the parts no longer describe the original URL.
  parts->Remove(name);
  // The view need not end in a null, so it is copied into a string that does.
  StringObjectPtr text(std::u16string(value).c_str());
  return text.Get() && SUCCEEDED(parts->Set(name, text.Get()));
}

StringObjectPtr FormatUrl(IPropertySetObject* parts) {
  StringObjectPtr url;
  if (!parts || FAILED(ShrUrlFormat(parts, url.Out()))) return {};
  return url;
}

void WriteSccLog(const std::u16string& text, LONG level, LONG mode) { PL_UtilWriteSmsLog(text.c_str(), level, mode); }

}  // namespace qxlib::scc
