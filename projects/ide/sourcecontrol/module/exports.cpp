// exports.cpp - the engine's only export.
#include <new>
#include <painter_exports.h>

#include "engine_factory.h"

extern "C" __attribute__((visibility("default"))) void* CreateSourceControlInterface(SHORT type) {
  try {
    return SourceControlNS::CreateEngineObject(type);
  } catch (...) {
    return nullptr;  // nothing thrown leaves the engine
  }
}
