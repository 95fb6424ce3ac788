// control_classes.h - the IDE's own control classes, which the painters' views create by name.
#pragma once

namespace qxhost {

// "QXTreeView32_100", "QXListView32_100" and "QXTabControl32_100": the platform's tree, list and tab views under the IDE's class
// names, for every module of the process. Registered once; false when they cannot be.
bool RegisterIdeControlClasses();

}  // namespace qxhost
