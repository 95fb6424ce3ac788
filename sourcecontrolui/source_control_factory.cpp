// source_control_factory.cpp - the painter's factory through which the Git/Subversion engine gets its
// painter-side objects, each freed by its own last operation.
#include "sourcecontrolui/source_control_compiler.h"

#include <painter_exports.h>

#include "sourcecontrolui/source_control_file.h"
#include "sourcecontrolui/source_control_user_ui.h"

// 0 the user-interface callbacks, 1 the file and settings object, 2 the compiler service. Null for any other
// type and when there is no memory.
extern "C" __attribute__((visibility("default"))) void* CreateSourceControlInterface(SHORT type) {
  switch (type) {
    case 0: return static_cast<SourceControlNS::ISourceControlUserUI*>(new SourceControlNS::CSourceControlUserUI);
    case 1: return static_cast<SourceControlNS::ISourceControlFile*>(new SourceControlNS::CSourceControlFile);
    case 2: return static_cast<SourceControlNS::ISourceControlCompiler*>(new SourceControlNS::CSourceControlCompiler);
    default: return nullptr;
  }
}
