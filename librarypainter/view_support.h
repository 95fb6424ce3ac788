// view_support.h - small readers the painter's views share: an item's text property, a URL's part, and the
// module's strings as the views compare them.
#pragma once

#include <ide_services.h>
#include <qxsys190/context.h>

#include <string>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"

namespace qxlib {

// The item's property as text; false when the item has no property set or no such property.
bool ReadItemText(IUnknown* item, LPCWSTR name, std::u16string& out);
// The part of the item's "URL"; false when the URL does not parse or lacks the part.
bool ReadItemUrlPart(IUnknown* item, LPCWSTR part, std::u16string& out);
// The part of a URL text; false when it does not parse or lacks the part.
bool ReadUrlPart(const std::u16string& url, LPCWSTR part, std::u16string& out);
// The module's string, loaded into room for 120 characters.
std::u16string PainterString(UINT id);
// The caption of the painter's message boxes: the text of the window's parent (at most 120 characters), or
// "Library" when there is none, so that no box is captioned as an error.
std::u16string ParentCaptionOf(HWND window);
// The number at the start of a decimal text (an optional "-" first); 0 when it has none.
LONG DecimalValue(std::u16string_view text);
// The IDE's workspace the container answers; empty when none.
InterfacePtr<IQX_Workspace> WorkspaceOf(IQX_ServiceContainer* services);
// The object as a target with settings (a library list); empty when it is none.
InterfacePtr<IQX_Target> AsSettingsTarget(IUnknown* object);
// The context record of a target, from its service container; null when it has none.
IdeContext* ContextOfTarget(IQX_Target* target);

}  // namespace qxlib
