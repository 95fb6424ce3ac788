// view_support.cpp - readers of item properties and URLs for the painter's views.
#include "librarypainter/view_support.h"

#include <ide_objects.h>
#include <win/text.h>

#include "framework/module_instance.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter_texts.h"

namespace qxlib {

// Reads item properties, URL parts, captions, numbers and IDE objects for the views. A part of an
// item's URL is found in two steps: ReadItemText fetches the "URL" property and ReadUrlPart parses
// it. The text readers change the caller's string only when they succeed, so a default put there
// beforehand survives a failure. A target's context is reached through the target's service
// container.
bool ReadItemText(IUnknown* item, LPCWSTR name, std::u16string& out) {
  StringObjectPtr value;
  if (!item || !ItemUtilities::GetItemProperty(item, StringObjectPtr(name), value)) return false;
  out = std::u16string(text::View(value.GetText()));
  return true;
}

bool ReadUrlPart(const std::u16string& url, LPCWSTR part, std::u16string& out) {
  ItemUrl parsed = ItemUrl::Parse(url.c_str());
  if (!parsed.IsValid()) return false;
  LPCWSTR value = parsed.GetText(part);
  if (!value) return false;
  out = value;
  return true;
}

bool ReadItemUrlPart(IUnknown* item, LPCWSTR part, std::u16string& out) {
  std::u16string url;
  return ReadItemText(item, u"URL", url) && ReadUrlPart(url, part, out);
}

std::u16string PainterString(UINT id) { return LoadModuleText(id, 121); }

std::u16string ParentCaptionOf(HWND window) {
  WCHAR caption[121] = {};
  // The size counts the terminating null, which leaves 120 characters. With no window, no parent
  // or an empty caption the buffer stays empty and the default text is used.
  if (HWND parent = window ? GetParent(window) : nullptr) GetWindowTextW(parent, caption, 121);
  return *caption ? std::u16string(caption) : PainterString(kPainterTextLibrary);
}

LONG DecimalValue(std::u16string_view text) {
  LONG value = 0;
  size_t at = !text.empty() && text[0] == u'-' ? 1 : 0;
  // Stops at the first character that is not a digit: "-12ab" starts at 1, builds 1 and then 12,
  // and returns -12, while "x5" returns 0.
  for (size_t digit = at; digit < text.size() && text[digit] >= u'0' && text[digit] <= u'9'; ++digit)
    value = value * 10 + (text[digit] - u'0');
  return at ? -value : value;
}

InterfacePtr<IQX_Workspace> WorkspaceOf(IQX_ServiceContainer* services) {
  return QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace);
}

InterfacePtr<IQX_Target> AsSettingsTarget(IUnknown* object) {
  IQX_Target* target = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&target)))) target = nullptr;
  // The reference from QueryInterface passes to the holder without another being added.
  return InterfacePtr<IQX_Target>::Adopt(target);
}

IdeContext* ContextOfTarget(IQX_Target* target) {
  InterfacePtr<IQX_ServiceContainer> services;
  if (!target || FAILED(target->GetServices(services.Out())) || !services) return nullptr;
  return IdeContextOf(services.Get());
}

}  // namespace qxlib
