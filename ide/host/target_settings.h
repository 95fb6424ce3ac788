// target_settings.h - the settings object of a target (ide_target_settings.h), over the target's context.
#pragma once

#include <ide_target_settings.h>

#include <functional>

#include "com_object.h"
#include "target_environment.h"

namespace qxhost {

// The context whose settings the object stands for when asked; empty when there is none.
using TargetSettingsSource = std::function<Ref<TargetEnvironment>()>;

// A target's label: its file name without extension.
std::u16string FileLabel(const std::u16string& path);

// A settings object with one reference for the caller, or null when it cannot be made.
IUnknown* NewTargetSettings(TargetSettingsSource source);
// The settings of one target's context, as a container answers them: E_OUTOFMEMORY when it cannot be made.
HRESULT CreateTargetSettings(Ref<TargetEnvironment> environment, void** out);

}  // namespace qxhost
