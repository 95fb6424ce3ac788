// library_object_menu.cpp - the context menu of a library entry: edit, search, inherit, the project's
// deploy, publish, run and debug, preview, copy, move, delete, regenerate, export, print, the source-control
// commands by status, the services' commands and properties.
#include <qxdev190.h>
#include <qxsys190/profile.h>
#include <qxvm190/targetkind.h>

#include <atomic>
#include <functional>

#include "framework/browser/painter_service.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/ide_modules.h"
#include "providers/library_object_item.h"
#include "providers/provider_support.h"
#include "sourcecontrolui/command_builders.h"

namespace {

// The kinds of target the project commands test.
constexpr GUID kKindTA = VM_TARGET_KIND_TA, kKindTB = VM_TARGET_KIND_TB, kKindTC = VM_TARGET_KIND_TC,
               kKindTD = VM_TARGET_KIND_TD, kKindTE = VM_TARGET_KIND_TE, kKindTF = VM_TARGET_KIND_TF,
               kKindTG = VM_TARGET_KIND_TG, kKindTH = VM_TARGET_KIND_TH, kKindTI = VM_TARGET_KIND_TI,
               kKindTJ = VM_TARGET_KIND_TJ;

// BuildCommands compares the entry's type text with these through EqualsText, and the matches
// decide which groups of commands an entry gets.
constexpr UINT kTextProxy = 30455, kTextProject = 30453, kTextWindow = 30437, kTextUserObject = 30439,
               kTextMenu = 30435, kTextGridlet = 30445;

// The publish state of a project of a TC target: any failure leaves it 0.
LONG PublishState(IQX_ServiceContainer* services, const qxlib::ItemUrl& url, LPCWSTR library, LPCWSTR label) {
  // The target is looked up by the name held in the entry's URL, so a URL without a target part
  // ends here with 0.
  InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace);
  LPCWSTR targetName = url.GetText(qxlib::kUrlTarget);
  InterfacePtr<IQX_Target> target;
  if (!workspace || !targetName || FAILED(workspace->FindTarget(targetName, target.Out())) || !target) return 0;
  // The target is prepared and reread before its services are requested. Neither result is
  // checked; a target that gives no services is caught just below.
  workspace->PrepareTarget(target.Get());
  workspace->RereadTarget(target.Get());
  InterfacePtr<IQX_ServiceContainer> targetServices;
  if (FAILED(target->GetServices(targetServices.Out())) || !targetServices) return 0;
  IdeContext* context = qxlib::IdeContextOf(targetServices.Get());
  qxlib::IdeModule machine(qxlib::kVirtualMachineModule);
  auto registryOf = QX_EXPORT(machine.Get(), VmGetTargetTypeId);
  if (!context || !registryOf) return 0;
  InterfacePtr<IVmTargetKindRegistry> registry = InterfacePtr<IVmTargetKindRegistry>::Adopt(registryOf());
  InterfacePtr<IUnknown> descriptor;
  InterfacePtr<IVmTargetKindId> kindId;
  GUID id = {};
  // The registry's descriptor for kKindTC must report an id that matches kKindTC before the
  // project is opened; a missing registry, descriptor or id counts as not published.
  if (!registry || FAILED(registry->GetKind(kKindTC, descriptor.Out())) || !descriptor ||
      FAILED(descriptor->QueryInterface(IID_IVmTargetKindId, reinterpret_cast<void**>(kindId.Out()))) ||
      !kindId || FAILED(kindId->GetId(&id)) || !qxlib::TargetKindsMatch(machine, id, kKindTC))
    return 0;
  qxlib::IdeModule development(qxlib::kDevelopmentModule);
  auto query = QX_EXPORT(development.Get(), DevQueryInterface);
  InterfacePtr<IQX_DevProject> project;
  if (!query || FAILED(query(context->application, IID_IQX_DevProject, reinterpret_cast<void**>(project.Out()))) ||
      !project)
    return 0;
  // The publish state is asked of the project object only after OpenProject has succeeded for this
  // library and label. state is returned only when both calls succeed.
  LONG opened = 0, state = 0;
  StringObjectPtr libraryText(library), labelText(label);
  if (FAILED(project->OpenProject(libraryText.Get(), labelText.Get(), 0, 0, 0, &opened))) return 0;
  if (FAILED(project->GetPublishState(&state))) return 0;
  return state;
}

// Builds the list of commands, stopping at the first that cannot be made.
class EntryMenu {
 public:
  // The services and URL pointers are borrowed and the list is held by reference, so all three
  // must outlive the menu object.
  EntryMenu(IQX_ServiceContainer* services, IStringObject* url, ListObjectPtr& list)
      : m_services(services), m_url(url), m_list(list) {}

  using Creator = std::function<HRESULT(IQX_ServiceContainer*, IStringObject*, REFIID, void**)>;

  // The first failure is kept in m_result, and every later Add returns it without calling its
  // creator. Callers can therefore chain Adds unchecked and test Result() once at the end.
  HRESULT Add(const Creator& create) {
    if (FAILED(m_result)) return m_result;
    InterfacePtr<IUnknown> action;
    m_result = create(m_services, m_url, IID_IQX_Action, reinterpret_cast<void**>(action.Out()));
    if (SUCCEEDED(m_result)) {
      m_list.Append(action.Get());
      // Remembered so that Separator and Grey, called after an Add, act on the command just
      // appended.
      m_last = action;
    }
    return m_result;
  }
  HRESULT Add(UINT label, LONG command) {
    return Add([label, command](IQX_ServiceContainer* s, IStringObject* u, REFIID riid, void** out) {
      return LP_CreatePainterAction(s, u, label, command, riid, out);
    });
  }
  // Does nothing when no command has been added yet or the last one has no property set. It never
  // changes m_result, so a property that cannot be set does not fail the menu.
  void Set(LPCWSTR name, LONG value) {
    InterfacePtr<IQX_PropertySet> properties;
    if (m_last && SUCCEEDED(m_last->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))))
      properties->SetLongProperty(StringObjectPtr(name).Get(), value);
  }
  // A separator is a property of the last command, not a list entry of its own, so calling this
  // twice in a row still marks the same command once.
  void Separator() { Set(u"InsertSeparatorAfter", 1); }
  // Grey(false) leaves the command's state as its creator made it; it does not enable it.
  void Grey(bool grey) {
    if (grey) Set(u"IsEnabled", 0);
  }
  HRESULT Result() const { return m_result; }

 private:
  IQX_ServiceContainer* m_services;
  IStringObject* m_url;
  ListObjectPtr& m_list;
  InterfacePtr<IUnknown> m_last;
  HRESULT m_result = S_OK;
};

// -1 means not read yet. Stored values are kept within 0 to 9, so a negative value can only mean
// that first state.
std::atomic<int> g_previewSwitch{-1};  // "LPPREVIEWNOTWORK", read once per process

}  // namespace

// The context matters only until a value is stored; later calls return the stored number whatever
// context they pass. Threads racing on the first call may each read the setting, which is why the
// store is atomic.
int qxlib::PreviewSwitch(IdeContext* context) {
  int value = g_previewSwitch.load();
  if (value >= 0) return value;
  WCHAR text[2] = {};
  SysReadProfileString(context, u"QX", u"LPPREVIEWNOTWORK", u"0", text, 2);
  // Only the first character counts. "3" gives 3, while "x" gives 120 - 48 = 72, which the range
  // check below turns into 0.
  value = static_cast<int>(std::u16string_view(text) == u"" ? 0 : text[0] - u'0');
  if (value < 0 || value > 9) value = 0;
  g_previewSwitch = value;
  return value;
}

qxlib::ProjectCommands qxlib::ReadProjectCommands(IQX_ServiceContainer* services, IStringObject* url,
                                                  LPCWSTR library, LPCWSTR label) {
  ProjectCommands commands;
  GUID kind = {};
  IdeModule application(kApplicationModule);
  IdeModule machine(kVirtualMachineModule);
  // When the project's kind cannot be found, kind stays all zero, so known guards each flag below
  // and the result offers nothing.
  const bool known = ProjectTargetKind(application, library, label, &kind);
  commands.publishable = known && TargetKindsEqual(machine, kind, kKindTC);
  // The publish state is read only for a kKindTC target, since getting it means finding the target
  // and opening the project.
  if (commands.publishable) commands.published = PublishState(services, ItemUrl::Parse(url), library, label);
  auto is = [&](const GUID& other) { return TargetKindsEqual(machine, kind, other); };
  commands.run = known && (TargetKindsMatch(machine, kind, kKindTA) || is(kKindTB) || is(kKindTC) || is(kKindTD) ||
                           is(kKindTE) || is(kKindTF) || is(kKindTG) || is(kKindTH) || is(kKindTI) || is(kKindTJ));
  // Debug is offered for the runnable kinds less four: a kKindTH project, for example, gets run
  // but not debug. kKindTA is tested with TargetKindsMatch both times, the others with
  // TargetKindsEqual, so the two lists must be kept in step.
  commands.debug = commands.run &&
                   !(TargetKindsMatch(machine, kind, kKindTA) || is(kKindTH) || is(kKindTI) || is(kKindTJ));
  return commands;
}

// On failure the partly filled list is dropped and out stays null. A successful but empty menu
// still goes out as an enumerator.
HRESULT CUB_LibraryObjectItem::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  HRESULT result = BuildCommands(list);
  if (FAILED(result)) return result;
  return qxlib::HandOutEnumerator(list, out);
}

// Commands appear in the order they are added, and each Separator or Grey belongs to the Add
// before it, so moving a line can change which command it affects.
HRESULT CUB_LibraryObjectItem::BuildCommands(ListObjectPtr& list) {
  IQX_ServiceContainer* services = m_services.Get();
  IdeContext* context = qxlib::IdeContextOf(services);
  const DWORD flags = context ? context->ContextFlags : 0;
  const bool full = flags & qxlib::kFlagsFullIde, fullOrGridlet = flags & qxlib::kFlagsFullOrGridlet;
  const int previewSwitch = qxlib::PreviewSwitch(context);
  qxlib::ItemUtilities utilities(context, services);
  IUnknown* self = static_cast<IUB_ProviderItem*>(this);
  const bool painter = qxlib::HasService(services, qxlib::kPainterService);
  // Without the painter service the path is not resolved and current is false, which keeps the
  // source-control group at the end out of the menu.
  const bool current = painter && utilities.ResolveItemUrlPath(self);

  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string library = qxlib::UrlText(url, qxlib::kUrlPath);
  // Entries of a runtime library get an empty menu, reported as success.
  if (ShrObjectKind(context ? context->pool : nullptr, library.c_str()) == SHR_KIND_RUNTIME_LIBRARY) return S_OK;

  InterfacePtr<IQX_SourceControl> client;
  if (!QX_GetSourceControl || FAILED(QX_GetSourceControl(services, client.Out()))) client.Reset();
  // -1 stands for no known status and remains when there is no client.
  LONG status = -1;
  if (client) utilities.ResolveItemContext(client.Get(), self, &status, nullptr, 0);

  EntryMenu menu(services, m_url.Get(), list);
  const bool typeKnown = static_cast<bool>(m_type);
  const bool proxy = typeKnown && qxlib::EqualsText(m_type, kTextProxy);
  const bool project = typeKnown && qxlib::EqualsText(m_type, kTextProject);
  if (typeKnown && !proxy) {
    menu.Add(30459, 1630);
    if (project) menu.Separator();
  }
  if (fullOrGridlet) {
    // An entry whose type is unknown is neither proxy nor project, so it gets this command too.
    if (!proxy && !project) {
      menu.Add(30580, 20109);
      menu.Separator();
    }
    if (full) {
      menu.Add(30473, 1612);
      menu.Separator();
    }
    if (typeKnown && project) {
      const qxlib::ProjectCommands commands =
          qxlib::ReadProjectCommands(services, m_url.Get(), library.c_str(), m_label.GetText());
      menu.Add(30516, 20092);
      // The separator closes the group: it follows this command when there is no publish command,
      // otherwise the publish command.
      if (!commands.publishable) menu.Separator();
      if (commands.publishable) {
        menu.Add(AddPublishAction);
        menu.Separator();
        menu.Grey(commands.published == 0);
      }
      if (commands.run) {
        menu.Add(AddRunObjectAction);
        if (commands.debug) menu.Add(AddDebugObjectAction);
        menu.Separator();
      }
    } else if (typeKnown && (qxlib::EqualsText(m_type, kTextWindow) || qxlib::EqualsText(m_type, kTextUserObject) ||
                             qxlib::EqualsText(m_type, kTextMenu))) {
      menu.Add(AddInheritFromAction);
      menu.Separator();
    }
  }
  // A gridlet entry always gets the preview. A window entry gets it in the full IDE, or elsewhere
  // only while the switch is 0.
  if (typeKnown && (qxlib::EqualsText(m_type, kTextGridlet) ||
                    (qxlib::EqualsText(m_type, kTextWindow) && (full || previewSwitch == 0)))) {
    menu.Add(AddRunPreviewAction);
    menu.Separator();
  }
  menu.Add(30457, 1262);
  menu.Add(30458, 1618);
  menu.Add(30460, 1266);
  menu.Separator();
  // Greys the third command of this group for an entry that has a source-control status: 0x1000
  // greys it, while -1, 0 or 0x1040 do not. The same test, reversed, chooses below between adding
  // to source control and the full set of commands.
  menu.Grey(client && status != -1 && status != 0 && !(status & 0x40));
  menu.Add(AddRegenerateAction);
  if (fullOrGridlet) {
    menu.Add(AddExportAction);
    menu.Separator();
  }
  if (full) {
    menu.Add(AddPrintAction);
    if (client) menu.Separator();
    QX_SccConnection* connection = nullptr;
    if (current && client && SUCCEEDED(client->GetConnection(&connection)) && connection &&
        connection->connected != 2 && connection->connected != 3) {
      if (status == -1 || status == 0 || (status & 0x40)) {
        menu.Add(AddToSourceControlAction);
      } else {
        LONG multiple = 0;
        // A failed query counts as no multiple check-out, the stricter case.
        if (FAILED(client->IsMultiCheckout(&multiple))) multiple = 0;
        const bool mine = status & 0x1000, other = status & 0x4;
        menu.Add(LP_CreateGetLatestAction);
        menu.Add(LP_CreateCheckOutAction);
        // With only bit 0x4 set and no multiple check-out, this is greyed. With 0x1000 set it is
        // greyed as well, while check-in and undo stay enabled.
        menu.Grey(mine || (status & 0x48) || (other && multiple == 0));
        menu.Add(LP_CreateCheckInAction);
        menu.Grey(!mine);
        menu.Add(LP_CreateUndoCheckOutAction);
        menu.Separator();
        // Still applies to the undo command, because Separator adds nothing to the list.
        menu.Grey(!mine);
        menu.Add(LP_CreateSccRemoveAction);
        menu.Separator();
        menu.Grey(mine || other);
        menu.Add(LP_CreateCompareDifferencesAction);
        menu.Add(LP_CreateShowHistoryAction);
        menu.Add(LP_CreateSccPropertiesAction);
        auto* provider = static_cast<QX_SccProviderRecord*>(connection->provider);
        // This 0x1000 is a bit of the provider's features, unrelated to the status bit of the same
        // value tested above.
        menu.Grey(!provider || !(provider->features & 0x1000));
        menu.Add(LP_CreateRefreshStatusAction);
      }
    }
  }
  if (FAILED(menu.Result())) return menu.Result();
  // Set before the services' commands are appended, as those go straight into the list and are
  // never the menu's last command.
  menu.Separator();
  AppendServiceCommands(list.Get(), u"QXObject");
  menu.Add(AddPropertiesAction);
  return menu.Result();
}
