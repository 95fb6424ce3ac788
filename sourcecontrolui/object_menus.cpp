// object_menus.cpp - the library entry's whole menu under Git or Subversion: the entry commands by kind, the
// SCC provider's by the entry's status, the services' commands and the engine's for an entry of an existing
// library inside the workspace.
#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"
#include "providers/library_object_item.h"
#include "providers/provider_support.h"
#include "sourcecontrolui/command_builders.h"
#include "sourcecontrolui/menu_request.h"
#include "sourcecontrolui/source_control_menus.h"

namespace SourceControlNS {
namespace {

// Text ids of type names. BuildObjectMenu compares each with the entry's "Type" property to choose
// the commands for that kind.
constexpr UINT kTextProxy = 30455, kTextProject = 30453, kTextWindow = 30437, kTextUserObject = 30439,
               kTextMenu = 30435, kTextGridlet = 30445;
// Bits of the provider's status for an entry. The value 0x1000 is also tested against the
// provider's Features() in AddOlderSccBlock, so changing kOutByMe changes that test too.
constexpr LONG kNotControlled = 0x40, kOutByMe = 0x1000, kOutByOther = 0x4;

// A status of -1 is what BuildObjectMenu starts with, so a provider that gave no answer counts as
// uncontrolled. The 0x40 bit outweighs the others: 0x1040 is uncontrolled although its 0x1000 bit
// is set.
bool Uncontrolled(LONG status) { return status == -1 || status == 0 || (status & kNotControlled); }

// Each Disable here belongs to the Add before it, so a new entry must not come between an Add and
// its condition.
void AddOlderSccBlock(qxlib::ItemMenu& menu, const OlderSccState& scc, LONG status) {
  if (Uncontrolled(status)) {
    menu.Add(30547, 20028).Separator();
    return;
  }
  const bool mine = status & kOutByMe;
  menu.Add(LP_CreateGetLatestAction);
  menu.Add(LP_CreateCheckOutAction);
  // Bit 0x40 cannot be set here, because Uncontrolled has already returned for it, so the 0x48
  // test comes down to 0x8. With status 0x4 the entry stays enabled if the connection allows
  // multiple check-outs.
  if (mine || (status & 0x48) || ((status & kOutByOther) && !scc.connection.Multiple())) menu.Disable();
  menu.Add(LP_CreateCheckInAction);
  if (!mine) menu.Disable();
  menu.Add(LP_CreateUndoCheckOutAction).Separator();
  if (!mine) menu.Disable();
  menu.Add(LP_CreateSccRemoveAction).Separator();
  // Unlike check-out, removal is ruled out by another user's check-out even when the connection
  // allows multiple ones.
  if (mine || (status & kOutByOther)) menu.Disable();
  menu.Add(LP_CreateCompareDifferencesAction);
  menu.Add(LP_CreateShowHistoryAction);
  menu.Add(LP_CreateSccPropertiesAction);
  if (!(scc.connection.Features() & kOutByMe)) menu.Disable();
  menu.Add(LP_CreateRefreshStatusAction).Separator();
}

// The lock entry the working copy allows: Get Lock for a lockable file, Release Lock for one it holds.
void AddSvnLockEntry(MenuRequest& request, bool inWorkspace) {
  WCHAR owner[MAX_PATH] = {};
  BYTE lockable = 0, locked = 0;
  // The helper is used without a null test; AddObjectEngineBlock has already returned when there
  // is none. A result other than 0 leaves the lock entry out.
  if (request.Helper()->GetSvnLockInfo(request.Services(), request.Item(), owner, &lockable, &locked) != 0) return;
  // Exactly one of the two flags must be set. Lockable 1 with locked 0 gives Get Lock, 0 with 1
  // gives Release Lock, and equal flags give no entry.
  if (!inWorkspace || (lockable != 0) == (locked != 0)) return;
  request.Add(lockable ? kSvnGetLock : kSvnReleaseLock);
}

// The workspace test is made once and gates every entry of the block, so an item outside the
// workspace gets none of them. The diff and log entries must pass a test of their own as well.
void AddObjectEngineBlock(MenuRequest& request, bool git) {
  if (!request.Helper()) return;
  const bool inWorkspace = request.Passes(HelperTest::kInWorkspace);
  auto add = [&](const EngineEntry& entry) {
    if (inWorkspace) request.Add(entry);
  };
  if (git) {
    for (const EngineEntry& entry : {kGitCommit, kGitRevert, kGitResolve}) add(entry);
    if (request.Passes(HelperTest::kGitDiff)) add(kGitDiff);
    if (request.Passes(HelperTest::kGitLog)) add(kGitShowLog);
  } else {
    for (const EngineEntry& entry : {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve}) add(entry);
    AddSvnLockEntry(request, inWorkspace);
    if (request.Passes(HelperTest::kSvnDiff)) add(kSvnDiff);
    if (request.Passes(HelperTest::kSvnLog)) add(kSvnShowLog);
  }
  add(kRefresh);
  if (inWorkspace) request.Add(kOpenContainingFolder).Separator();
}

void AddProjectEntries(MenuRequest& request, const std::u16string& library, bool git) {
  qxlib::ItemMenu& menu = request.Menu();
  StringObjectPtr label = StringObjectPtr::Share(request.Label());
  // One read supplies all the flags below, so the entries reflect a single state of the project.
  const qxlib::ProjectCommands project =
      qxlib::ReadProjectCommands(request.Services(), request.Url(), library.c_str(), label.GetText());
  menu.Add(AddDeployAction);
  // The separator closes the deploy group: directly after Deploy when nothing can be published,
  // otherwise after Publish.
  if (!project.publishable) menu.Separator();
  if (project.publishable) {
    menu.Add(AddPublishAction).Separator();
    if (project.published == 0) menu.Disable();
  }
  // Debug depends on run: a project with debug set but run clear gets neither entry.
  if (!project.run) return;
  menu.Add(AddRunObjectAction);
  if (project.debug) menu.Add(AddDebugObjectAction);
  if (git) menu.Separator();
}

// Builds the menu in display order, so moving a call moves its entries. Without services it fails
// before anything is added.
HRESULT BuildObjectMenu(IUnknown* item, IUnknown* commands, bool git) {
  MenuRequest request(item);
  if (!request.HasServices()) return E_FAIL;
  IQX_ServiceContainer* services = request.Services();
  IdeContext* context = request.Context();
  const DWORD flags = request.Flags();
  const bool full = flags & qxlib::kFlagsFullIde, fullOrGridlet = flags & qxlib::kFlagsFullOrGridlet;
  const int previewSwitch = qxlib::PreviewSwitch(context);
  const std::u16string library = request.Path();
  // A runtime library's entry skips all the commands below; the request is handed over at once.
  if (ShrObjectKind(context ? context->pool : nullptr, library.c_str()) == SHR_KIND_RUNTIME_LIBRARY)
    return request.HandOver(commands);

  OlderSccState scc(services);
  qxlib::ItemUtilities utilities(context, services);
  // Stays -1 when the provider does not answer, which Uncontrolled treats as not controlled.
  LONG status = -1;
  if (scc.Answered()) utilities.ResolveItemContext(scc.connection.Client(), item, &status, nullptr, 0);

  StringObjectPtr type;
  const bool typeKnown = qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(u"Type"), type) && type;
  // With an unreadable type every comparison is false, so the entry is treated as neither proxy
  // nor project, and the commands tied to a kind drop out.
  auto is = [&](UINT id) { return typeKnown && qxlib::EqualsText(type, id); };
  const bool proxy = is(kTextProxy), project = is(kTextProject);

  qxlib::ItemMenu& menu = request.Menu();
  if (typeKnown && !proxy) {
    menu.Add(30459, 1630);
    if (project) menu.Separator();
  }
  if (fullOrGridlet && !proxy && !project) menu.Add(30580, 20109).Separator();
  if (fullOrGridlet && full) menu.Add(30473, 1612).Separator();
  if (fullOrGridlet && project) AddProjectEntries(request, library, git);
  if (fullOrGridlet && !project && (is(kTextWindow) || is(kTextUserObject) || is(kTextMenu)))
    menu.Add(AddInheritFromAction).Separator();
  // A gridlet gets the preview in any IDE mode; a window needs the full IDE or a preview switch of
  // 0.
  if (is(kTextGridlet) || (is(kTextWindow) && (full || previewSwitch == 0))) menu.Add(AddRunPreviewAction).Separator();
  menu.Add(30457, 1262);
  menu.Add(30458, 1618).Disable();
  menu.Add(30460, 1266).Separator();
  // Applies to entry 30460 just added: it is disabled for an entry under the provider's control
  // and stays enabled for a status of -1 or 0.
  if (scc.Answered() && !Uncontrolled(status)) menu.Disable();
  menu.Add(AddRegenerateAction);
  if (fullOrGridlet) menu.Add(AddExportAction).Separator();
  if (full) menu.Add(AddPrintAction).Separator();
  // The provider's block needs all of these: the full IDE, an answering and connected provider, a
  // resolved path and no pending state.
  if (full && scc.Answered() && utilities.ResolveItemUrlPath(item) && scc.connection.Connected() && !scc.Pending())
    AddOlderSccBlock(menu, scc, status);
  request.SeparateLast();
  request.AppendServiceCommands(u"QXObject");
  if (full && IsExistingLibraryFile(library.c_str())) AddObjectEngineBlock(request, git);
  menu.Add(30464, 20025);
  return request.HandOver(commands);
}

}  // namespace

// True for an existing file, not a directory, whose last four characters compare equal to ".qxl".
bool IsExistingLibraryFile(LPCWSTR path) {
  const size_t length = text::Length(path);
  // Keeps length - 4 below from wrapping around. For "a.qxl" the length is 5, so four characters
  // are taken from position 1.
  if (length < 4) return false;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  StringObjectPtr whole(path), extension(u".qxl");
  InterfacePtr<IStringObject> held(whole.Get()), tail, wanted(extension.Get());
  if (FAILED(held.GetWithOutParam(static_cast<ULONG>(length - 4), 4, tail.Out()))) return false;
  // Starts as different, so a comparison that writes no result counts as no match.
  LONG different = -1;
  tail.Op4Deref(&wanted, &different);
  return different == 0;
}

HRESULT CGitObjectMenu::BuildMenu(IUnknown* item, IUnknown* commands) { return BuildObjectMenu(item, commands, true); }
HRESULT CSvnObjectMenu::BuildMenu(IUnknown* item, IUnknown* commands) { return BuildObjectMenu(item, commands, false); }

}  // namespace SourceControlNS
