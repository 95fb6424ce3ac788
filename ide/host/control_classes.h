// control_classes.h - the IDE's own control classes, which the painters' views create by name.
#pragma once

namespace qxhost {

// "QXTreeView32_100": the platform's tree view under the IDE's class name, for every module of the
// process. Registered once; false when it cannot be.
bool RegisterIdeControlClasses();

}  // namespace qxhost
