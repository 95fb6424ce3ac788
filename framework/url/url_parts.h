// url_parts.h - the names of an item URL's parts, its services and the URLs the system itself holds.
#pragma once

#include <windows.h>

namespace qxlib {

// Part names. "service" and "path" are the scheme and the path of the text form; the rest are parameters.
inline constexpr WCHAR kUrlService[] = u"service";
inline constexpr WCHAR kUrlPath[] = u"path";
inline constexpr WCHAR kUrlType[] = u"type";
inline constexpr WCHAR kUrlObject[] = u"object";
inline constexpr WCHAR kUrlTarget[] = u"target";
inline constexpr WCHAR kUrlBrowse[] = u"browse";
inline constexpr WCHAR kUrlSubitem[] = u"subitem";
inline constexpr WCHAR kUrlText[] = u"text";
inline constexpr WCHAR kUrlHost[] = u"host";
inline constexpr WCHAR kUrlParentType[] = u"parentType";
inline constexpr WCHAR kUrlNamespaceName[] = u"nsName";
// In an item's "PluginURL" these are followed by the decimal number n of the plug-in command.
inline constexpr WCHAR kUrlPluginServiceId[] = u"srvcid";
inline constexpr WCHAR kUrlPluginCommandId[] = u"cmdid";

// The parts that say which item a URL names, in the order they are compared. Other parameters ("host",
// "parentType", "nsName", ...) only help the provider build the item.
inline constexpr LPCWSTR kItemIdentityParts[] = {kUrlService, kUrlPath,   kUrlObject,  kUrlType,
                                                 kUrlTarget,  kUrlBrowse, kUrlSubitem, kUrlText};

// Services: files, folders, drives, workspaces, targets and projects; library entries.
inline constexpr WCHAR kFileService[] = u"file";
inline constexpr WCHAR kLibraryService[] = u"qxl";

// The "My Computer" root of the file provider; it has no path.
inline constexpr WCHAR kComputerRootUrl[] = u"file://?type=Computer";
// What the painter views hand to the My Computer factory, which adds the type.
inline constexpr WCHAR kComputerFactoryUrl[] = u"file://";
// Dummy roots a painter layout names when a tree view opens on a Gridlet project or a workspace.
inline constexpr WCHAR kDummyGridletProjectUrl[] = u"file:///Dummy.gtp?type=Gridlet Project";
inline constexpr WCHAR kDummyWorkspaceUrl[] = u"file:///bogus.qxw?type=Workspace";

}  // namespace qxlib
