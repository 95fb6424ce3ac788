// command_builders.h - the menu commands the entry menus share: each a library-painter action with a fixed
// label and command number.
#pragma once

#include "providers/actions.h"

#define QX_DECLARE_COMMAND_BUILDER(name) \
  QX_PROVIDER_API HRESULT name(IQX_ServiceContainer* services, IStringObject* itemUrl, REFIID riid, void** out);
QX_DECLARE_COMMAND_BUILDER(AddRegenerateAction)
QX_DECLARE_COMMAND_BUILDER(AddExportAction)
QX_DECLARE_COMMAND_BUILDER(AddPrintAction)
QX_DECLARE_COMMAND_BUILDER(AddRunPreviewAction)
QX_DECLARE_COMMAND_BUILDER(AddInheritFromAction)
QX_DECLARE_COMMAND_BUILDER(AddPublishAction)
QX_DECLARE_COMMAND_BUILDER(AddRunObjectAction)
QX_DECLARE_COMMAND_BUILDER(AddDebugObjectAction)
QX_DECLARE_COMMAND_BUILDER(AddPropertiesAction)
QX_DECLARE_COMMAND_BUILDER(AddToSourceControlAction)
#undef QX_DECLARE_COMMAND_BUILDER
