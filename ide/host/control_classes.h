// control_classes.h - the IDE's own tree-view and list-view classes, which painters create their browsers'
// controls with.
#pragma once

namespace qxhost {

// Registers "QXTreeView32_100" and "QXListView32_100" for the whole process, once; they behave as the
// platform's tree and list views.
void RegisterControlClasses();

}  // namespace qxhost
