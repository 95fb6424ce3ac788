// namespace_listing.cpp - the target's libraries, the entry name of a listing line and the namespaces of a
// target's entries.
#include "providers/namespace_listing.h"

#include <ide_services.h>
#include <qxsys190/context.h>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "providers/file_facts.h"

namespace qxlib {
namespace {

// The kinds that may lie in a namespace, by their exported sources.
constexpr LPCWSTR kNamespacedPatterns[] = {u".*srw$", u".*srs$", u".*sru$", u".*srf$", u".*srm$"};
// Longer namespace names are cut to this many characters before they are collected, so two that
// agree up to there become one.
constexpr size_t kNamespaceCapacity = 514;

// The length test comes first so that a text shorter than the prefix is refused; an empty prefix
// fits any text.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Adds the name to the sorted list unless the list holds it already in any letter case.
void AddOnce(HWND names, const std::u16string& name) {
  // Starting at -1 makes the list box search from its first line; LB_ERR means that no line equals
  // the name.
  if (SendMessageW(names, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) ==
      LB_ERR)
    SendMessageW(names, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

}  // namespace

HRESULT FindTargetLibraries(LPCWSTR target, std::vector<std::u16string>* libraries) {
  // Cleared before anything can fail, so a failed call leaves no libraries of an earlier target
  // behind.
  libraries->clear();
  IdeContext* context = SysGetContext();
  InterfacePtr<IQX_Workspace> workspace;
  if (!context || !context->application ||
      FAILED(context->application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) ||
      !workspace)
    return E_FAIL;
  InterfacePtr<IQX_Target> found;
  if (!target || FAILED(workspace->FindTarget(target, found.Out())) || !found) return E_FAIL;
  LONG offered = 0;
  StringObjectPtr list;
  // A flag or list that cannot be read is treated like a target without a library list: success
  // and no libraries.
  if (FAILED(found->GetLibraryListFlag(&offered)) || !offered || FAILED(found->GetLibraryListText(list.Out())))
    return S_OK;
  *libraries = SplitLibraryList(text::View(list.GetText()));
  return S_OK;
}

std::u16string_view ListedEntryName(std::u16string_view line) {
  if (line.empty()) return {};
  std::u16string_view rest = line.substr(1);
  const size_t dot = rest.find(u'.');
  // The blank is sought from the dot on. In the rest "a::w_one.win ( )" the dot is at 8 and the
  // blank at 12, which leaves "a::w_one.win". Without a dot the first blank ends the name, and
  // without a blank the whole rest is kept. The result is a view into the line, which must outlive
  // it.
  return rest.substr(0, rest.find(u' ', dot == std::u16string_view::npos ? 0 : dot));
}

std::u16string_view ListedObjectName(std::u16string_view line) {
  std::u16string_view name = ListedEntryName(line);
  return name.substr(0, name.find(u'.'));
}

bool LiesDirectlyIn(std::u16string_view object, std::u16string_view prefix) {
  if (prefix.empty()) return object.find(u"::") == std::u16string_view::npos;
  // The search starts behind the prefix so that the prefix's own "::" does not count. With "a::",
  // the name "A::w_one" lies directly inside and "a::b::w_one" does not.
  return StartsWithNoCase(object, prefix) && object.find(u"::", prefix.size()) == std::u16string_view::npos;
}

std::vector<std::u16string> ListNestedNamespaces(ShrPool* pool, const std::vector<std::u16string>& libraries,
                                                 std::u16string_view prefix) {
  HiddenListBox names;
  EntryListContext listing = {const_cast<LPWSTR>(u""), const_cast<LPWSTR>(u""), nullptr};
  for (const auto& path : libraries) {
    HLIBRARY library = ShrLibraryOpen(pool, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) continue;
    HiddenListBox entries;
    // The list box is new for each library, so the shared context has to be pointed at it again
    // before listing.
    listing.listWindow = entries.Get();
    for (LPCWSTR pattern : kNamespacedPatterns) ShrLibraryListEntriesEx(library, pattern, ShrCollectEntry, &listing);
    ShrLibraryClose(library);
    for (int i = 0, count = entries.Count(); i < count; ++i) {
      // The line needs a name of its own, because object and inner are views into it.
      const std::u16string line = entries.Line(i);
      const std::u16string_view object = ListedObjectName(line);
      if (!StartsWithNoCase(object, prefix)) continue;
      // With the prefix "a::", "a::b::c::w_one" leaves "b::c::w_one"; the next "::" is at 1, so
      // "b" is collected and the deeper "c" is not.
      const std::u16string_view inner = object.substr(prefix.size());
      const size_t end = inner.find(u"::");
      // An entry directly in the namespace names no namespace inside it.
      if (end == std::u16string_view::npos || end == 0) continue;
      AddOnce(names.Get(), std::u16string(inner.substr(0, std::min(end, kNamespaceCapacity))));
    }
  }
  std::vector<std::u16string> found;
  for (int i = 0, count = names.Count(); i < count; ++i) found.push_back(names.Line(i));
  return found;
}

}  // namespace qxlib
