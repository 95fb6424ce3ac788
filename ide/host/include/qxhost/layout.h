// layout.h - what the host can tell about the views a layout manager holds.
#pragma once

#include <ide_views.h>
#include <qxhost/workspace_files.h>

#include <string>
#include <vector>

namespace qxhost {

struct ViewDescription {
  std::u16string kind;
  std::u16string title;       // as the view gave it to its site
  std::u16string shortLabel;  // as the view gave it to its site
  int share = 0;              // percent of the width
  int changes = 0;            // times the view told its site it changed
  RECT rect = {};             // in the parent's client coordinates
};

// The views of a layout manager the host made, in their order; empty for any other object.
QXHOST_API std::vector<ViewDescription> DescribeViews(IVS_LayoutManager* manager);

// The section the layout text is kept under, and the key inside it.
inline constexpr char16_t kLayoutValueName[] = u"Layout";

}  // namespace qxhost
