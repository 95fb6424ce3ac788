// namespace_listing.h - what the namespace items, their kind folders and a target's "Files" node share: the
// libraries of a workspace target, the entry name that a listing line carries, and the namespaces found in
// a target's libraries.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/utilities/library_list.h"

namespace qxlib {

// The label of the namespace item that stands for the entries without a namespace.
inline constexpr UINT kTextNoNamespaceItems = 30716;

// The libraries of the open workspace's target named by a label or path: E_FAIL without an open workspace
// or when the workspace does not know the target; S_OK and no libraries for a target without a library list.
// Only the workspace's look-up is used: nothing in the workspace changes.
HRESULT FindTargetLibraries(LPCWSTR target, std::vector<std::u16string>* libraries);

// The entry name field of a listing line, its type character left out: "a::w_one.win" of
// "wa::w_one.win ( ) (12) 2026-12-13 10:00:00 a comment". The comment that follows may hold anything, "."
// and "::" included, so nothing after the first blank that follows the name's "." is read.
std::u16string_view ListedEntryName(std::u16string_view line);
// The object name of that field: up to its first ".", namespaces included ("a::w_one").
std::u16string_view ListedObjectName(std::u16string_view line);

// Whether an object name lies directly in the namespace whose prefix ("a::b::", compared without regard to
// case) is given; with an empty prefix, whether it lies in no namespace.
bool LiesDirectlyIn(std::u16string_view object, std::u16string_view prefix);

// The namespaces directly inside the one of the prefix ("" for the top level) that the windows, structures,
// user objects, functions and menus of the libraries name, in sorted order, each once whatever its letter
// case (the first met stays). Libraries that do not open add nothing.
std::vector<std::u16string> ListNestedNamespaces(ShrPool* pool, const std::vector<std::u16string>& libraries,
                                                 std::u16string_view prefix);

}  // namespace qxlib
