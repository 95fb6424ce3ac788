// command_builders.cpp - the shared entry-menu commands, one table of label and command.
#include "sourcecontrolui/command_builders.h"

namespace {

// Turns a fixed set of menu commands into painter actions that differ only in label and command
// number. A BuiltCommand value is the row index into kBuiltCommands; Build looks up the row and
// makes the action, and a macro generates one thin function per command that fixes the index. The
// enumerators and the table rows must therefore stay in the same order.
enum BuiltCommand { kRegenerate, kExport, kPrint, kRunPreview, kInheritFrom, kPublish, kRunObject, kDebugObject,
                    kProperties, kToSourceControl, kDeploy, kIncrementalBuild, kFullBuild, kRun, kDebug, kClose,
                    kImport, kImportExtension, kImportFolder, kSearchLibrary, kLibraryList, kNetAssemblies, kMigrate,
                    kMigrateWeb, kDeployToEP };

struct CommandText {
  UINT label;
  LONG command;
};

// Rows are matched by position alone: kRegenerate is 0 and takes {30465, 1620}, kClose is 15 and
// takes {30538, 114}. Add, move or remove a row only together with its enumerator, or every later
// command gets its neighbour's label and number.
constexpr CommandText kBuiltCommands[] = {
    {30465, 1620},  {30466, 1614},  {30467, 1438},  {30479, 1122},  {30496, 1116},
    {30787, 20310}, {30740, 20300}, {30741, 20303}, {30464, 20025}, {30547, 20028},
    {30516, 20092}, {30524, 20093}, {30525, 20094}, {30522, 20095}, {30523, 20096}, {30538, 114},
    {30468, 1616},  {30730, 1642},  {30623, 20112}, {30473, 20090}, {30785, 20308}, {30786, 20309},
    {30526, 20106}, {30711, 20123}, {30709, 20122},
};

// The index is used as it comes, so which must be one of the enumerators. The result and the out
// pointer are whatever the painter call gives.
HRESULT Build(BuiltCommand which, IQX_ServiceContainer* services, IStringObject* itemUrl, REFIID riid, void** out) {
  const CommandText& command = kBuiltCommands[which];
  return LP_CreatePainterAction(services, itemUrl, command.label, command.command, riid, out);
}

}  // namespace

// The signature here must stay the same as the one QX_DECLARE_COMMAND_BUILDER declares in the
// header, or the declared functions are left without a definition.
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
QX_DEFINE_COMMAND_BUILDER(AddDeployAction, kDeploy)
QX_DEFINE_COMMAND_BUILDER(AddIncrementalBuildAction, kIncrementalBuild)
QX_DEFINE_COMMAND_BUILDER(AddFullBuildAction, kFullBuild)
QX_DEFINE_COMMAND_BUILDER(AddRunAction, kRun)
QX_DEFINE_COMMAND_BUILDER(AddDebugAction, kDebug)
QX_DEFINE_COMMAND_BUILDER(AddCloseAction, kClose)
QX_DEFINE_COMMAND_BUILDER(AddImportAction, kImport)
QX_DEFINE_COMMAND_BUILDER(AddImportExtensionAction, kImportExtension)
QX_DEFINE_COMMAND_BUILDER(AddImportFolderAction, kImportFolder)
QX_DEFINE_COMMAND_BUILDER(AddSearchLibraryAction, kSearchLibrary)
QX_DEFINE_COMMAND_BUILDER(AddLibraryListAction, kLibraryList)
QX_DEFINE_COMMAND_BUILDER(AddNetAssembliesAction, kNetAssemblies)
QX_DEFINE_COMMAND_BUILDER(AddMigrateAction, kMigrate)
QX_DEFINE_COMMAND_BUILDER(AddMigrateWebAction, kMigrateWeb)
QX_DEFINE_COMMAND_BUILDER(AddDeployToEPAction, kDeployToEP)
#undef QX_DEFINE_COMMAND_BUILDER
