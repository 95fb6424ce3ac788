// command_builders.cpp - the shared entry-menu commands, one table of label and command.
#include "sourcecontrolui/command_builders.h"

namespace {

enum BuiltCommand { kRegenerate, kExport, kPrint, kRunPreview, kInheritFrom, kPublish, kRunObject, kDebugObject,
                    kProperties, kToSourceControl };

struct CommandText {
  UINT label;
  LONG command;
};

constexpr CommandText kBuiltCommands[] = {
    {30465, 1620},  {30466, 1614},  {30467, 1438},  {30479, 1122},  {30496, 1116},
    {30787, 20310}, {30740, 20300}, {30741, 20303}, {30464, 20025}, {30547, 20028},
};

HRESULT Build(BuiltCommand which, IQX_ServiceContainer* services, IStringObject* itemUrl, REFIID riid, void** out) {
  const CommandText& command = kBuiltCommands[which];
  return LP_CreatePainterAction(services, itemUrl, command.label, command.command, riid, out);
}

}  // namespace

#define QX_DEFINE_COMMAND_BUILDER(name, which)                                                   \
  HRESULT name(IQX_ServiceContainer* services, IStringObject* itemUrl, REFIID riid, void** out) { \
    return Build(which, services, itemUrl, riid, out);                                           \
  }
QX_DEFINE_COMMAND_BUILDER(AddRegenerateAction, kRegenerate)
QX_DEFINE_COMMAND_BUILDER(AddExportAction, kExport)
QX_DEFINE_COMMAND_BUILDER(AddPrintAction, kPrint)
QX_DEFINE_COMMAND_BUILDER(AddRunPreviewAction, kRunPreview)
QX_DEFINE_COMMAND_BUILDER(AddInheritFromAction, kInheritFrom)
QX_DEFINE_COMMAND_BUILDER(AddPublishAction, kPublish)
QX_DEFINE_COMMAND_BUILDER(AddRunObjectAction, kRunObject)
QX_DEFINE_COMMAND_BUILDER(AddDebugObjectAction, kDebugObject)
QX_DEFINE_COMMAND_BUILDER(AddPropertiesAction, kProperties)
QX_DEFINE_COMMAND_BUILDER(AddToSourceControlAction, kToSourceControl)
#undef QX_DEFINE_COMMAND_BUILDER
