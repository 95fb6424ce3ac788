// tree_path.h - naming a browser node the way the orvanta commands' TREEPATH arguments do.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The parts of a TREEPATH: node names between "/".
std::vector<std::u16string> SplitTreePath(const std::u16string& path);

// A part names a node by its label, or by the file name the label holds, with or without its extension, in any
// case; a label shown with its folder ("app.qxl (T:\demo)") names its file by what comes before the folder.
bool NamesNode(const std::u16string& part, const std::u16string& label);

// The text in lower case, as names are compared.
std::u16string LowerText(std::u16string value);

// The label of a node of a tree control.
std::u16string TreeNodeText(HWND tree, HTREEITEM node);
