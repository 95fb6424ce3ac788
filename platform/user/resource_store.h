// resource_store.h - the resources modules registered, as the layer's own functions read them.
#pragma once

#include <optional>

#include "win/resources.h"

namespace platform::user {

// Copies, so that a module unloading meanwhile cannot pull them away.
std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE instance, const ResourceName& name);
std::optional<std::vector<MenuEntry>> FindMenuTemplate(HINSTANCE instance, const ResourceName& name);
std::optional<std::vector<ACCEL>> FindAcceleratorTemplate(HINSTANCE instance, const ResourceName& name);
// IMAGE_ICON, IMAGE_CURSOR or IMAGE_BITMAP; sets the resource error code when there is none.
std::optional<ImageResource> FindImageResource(HINSTANCE instance, UINT type, const ResourceName& name);

// Sets the error code a failed lookup of that type leaves.
void SetResourceNotFound(HINSTANCE instance, const ResourceName& type);

}  // namespace platform::user
