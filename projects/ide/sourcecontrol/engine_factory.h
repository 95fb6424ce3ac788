// engine_factory.h - the objects the engine hands out by type.
#pragma once

#include <windows.h>

namespace SourceControlNS {

// 0 the source-control facade, 1 the state, 3 the helper (single instances that live until the engine is
// unloaded); 2 a new configuration object and 4 a new compiler object, each freed by its Release. Null for
// any other type or when the object cannot be made.
void* CreateEngineObject(SHORT type);

}  // namespace SourceControlNS
