// sample_workspace.h - a small workspace to try the IDE on: one target and two libraries that hold
// entries of every kind.
#pragma once

#include <string>

// Writes sample.qxw, app.qxt, app.qxl and shared.qxl into the folder (a Windows path), which is made
// when missing. Empty on success, else what failed. When any of those files exists already nothing is
// written: they may be the user's own.
std::u16string WriteSampleWorkspace(const std::u16string& folder);
