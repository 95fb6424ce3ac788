// list_support.h - string numbers and small questions the list browser's files share; the texts are loaded
// with the menus' loader (framework/menus/menu_texts.h).
#pragma once

#include <windows.h>

#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"

namespace qxlib::list {

// String resources of the list browser.
inline constexpr UINT kNameString = 30006;
inline constexpr UINT kSizeString = 30003;
inline constexpr UINT kTypeString = 30562;
inline constexpr UINT kModificationDateString = 30001;
inline constexpr UINT kAttributesString = 30563;
inline constexpr UINT kNoLabelString = 30076;
inline constexpr UINT kBackToString = 30074;
inline constexpr UINT kForwardToString = 30075;
inline constexpr UINT kBackString = 30077;
inline constexpr UINT kForwardString = 30078;
inline constexpr UINT kFoldersString = 30428;
inline constexpr UINT kLibrariesString = 30430;
inline constexpr UINT kLibraryString = 30431;
inline constexpr UINT kWorkspacesString = 30503;
inline constexpr UINT kTargetsString = 30507;
inline constexpr UINT kFilesString = 30510;
inline constexpr UINT kFileString = 30511;
inline constexpr UINT kNetAssembliesString = 30746;
inline constexpr UINT kNetAssemblyString = 30747;

// The item's string property, or an empty holder.
StringObjectPtr ItemText(IUnknown* item, LPCWSTR name);
// Whether the item's "Type" is the text of the string resource (exact comparison).
bool ItemTypeIs(IUnknown* item, UINT typeString);

}  // namespace qxlib::list
