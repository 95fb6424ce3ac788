// list_properties.cpp - the list browser's property set: its kind, and the column state the hosting view
// saves and restores.
#include "framework/list/list_browser.h"

namespace {

// Answers a list browser's string properties and takes its column state by name, Is comparing the
// given name with each known one. Reading formats the text into a local holder and hands it out
// through Answer. Writing passes the value to the matching Apply method, whose BOOL becomes S_OK
// or E_FAIL. ColumnLayout can only be set here, BrowserType only read.
bool Is(IStringObject* name, LPCWSTR wanted) {
  StringObjectPtr given = StringObjectPtr::Share(name);
  return given && given.Equals(StringObjectPtr(wanted));
}

// The holder lets go of its own reference on return, so the caller is given one to release; an
// empty holder leaves *value null.
HRESULT Answer(StringObjectPtr text, IStringObject** value) {
  *value = text.Get();
  if (!*value) return E_FAIL;
  (*value)->AddRef();
  return S_OK;
}

}  // namespace

HRESULT CUB_ListBrowser::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  StringObjectPtr text;
  if (Is(name, u"BrowserType")) return Answer(StringObjectPtr(u"List"), value);
  if (Is(name, u"ColumnWidths")) return FormatColumnWidths(text) ? Answer(text, value) : E_FAIL;
  if (Is(name, u"ColumnSortingInfo")) return FormatSortingInfo(text) ? Answer(text, value) : E_FAIL;
  return E_FAIL;
}

HRESULT CUB_ListBrowser::SetProperty(IStringObject* name, IStringObject* value) {
  StringObjectPtr text = StringObjectPtr::Share(value);
  BOOL applied = FALSE;
  if (Is(name, u"ColumnLayout"))
    applied = ApplyColumnLayout(value);
  else if (Is(name, u"ColumnWidths"))
    applied = ApplyColumnWidths(text.GetText());
  else if (Is(name, u"ColumnSortingInfo"))
    applied = ApplySortingInfo(text.GetText());
  return applied ? S_OK : E_FAIL;
}

HRESULT CUB_ListBrowser::GetLongProperty(IStringObject*, LONG*) { return E_NOTIMPL; }

HRESULT CUB_ListBrowser::SetLongProperty(IStringObject* name, LONG value) {
  if (Is(name, u"AutoFitColumnWidth")) return AutoFitColumn(value) ? S_OK : E_FAIL;
  return CUB_Browser::SetLongProperty(name, value);
}
