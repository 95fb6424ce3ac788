// sample_workspace.h - a small workspace to try the IDE on: one target, two libraries that hold entries of
// every kind, the two style libraries that generated executables inherit from, and a .NET assembly.
#pragma once

#include <string>

// Writes sample.qxw, app.qxt, app.qxl, shared.qxl, dxstyletradition190.qxl, dxstylecontemp190.qxl and the
// assembly's metadata file orders.qxm into the folder (a Windows path), which is made when missing; the target
// lists the traditional style library last and references the assembly.
// Empty on success, else what failed. When any of those files exists already nothing is written: they may be
// the user's own.
std::u16string WriteSampleWorkspace(const std::u16string& folder);
