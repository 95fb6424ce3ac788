// source_options_support.h - small pieces the command dialog's object lists share: the workspace's service
// container, item URLs taken apart and rewritten, and the log.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/library_list.h"

struct IQX_SourceControl;

namespace qxlib::scc {

// The container the dialog's workspace object is, with a reference; empty when it is none.
InterfacePtr<IQX_ServiceContainer> ServicesOf(IUnknown* workspace);

// The parsed "URL" of the item; empty when it has none or it does not parse.
InterfacePtr<IPropertySetObject> UrlPartsOf(IUnknown* item);
// The text of a part; empty when absent.
std::u16string UrlPartText(IPropertySetObject* parts, LPCWSTR name);
// Removes the part, then sets it, so that it is written last; false when it cannot be set.
bool ReplaceUrlPart(IPropertySetObject* parts, LPCWSTR name, std::u16string_view value);
// The parts written back as a URL; empty when they cannot be.
StringObjectPtr FormatUrl(IPropertySetObject* parts);

// The pieces of a target's library list.
using qxlib::SplitLibraryList;

// The entries of the client's map of the file (flags as GetTargetMap takes them), read without checking the
// map file out, by their keys; empty when there is no map or it cannot be read.
InterfacePtr<IPropertySetObject> ReadMapEntries(IQX_SourceControl* client, IUnknown* owner, const std::u16string& mapPath,
                                                LONG flags);

// One line to the source-management log.
void WriteSccLog(const std::u16string& text, LONG level, LONG mode);

// How a line's status is asked of the client: the status cache updated, the provider asked even while the
// request queue refreshes (its cache would answer nothing for what it has not reached yet), and the
// workspace's difference strategy.
inline constexpr LONG kLineStatusMode = 0x04 | 0x20;
inline constexpr LONG kLineStatusDiffMode = 1;

}  // namespace qxlib::scc
