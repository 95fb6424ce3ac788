// file_item.cpp - the item of any file that is not a workspace, target or library: label, facts, icon,
// source-control state image and context menu.
#include <cstdlib>
#include <string>

#include "framework/browser/painter_service.h"
#include "framework/menus/source_control_engine.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/item_menu.h"
#include "providers/provider_support.h"

namespace {

constexpr WORD kFileIcon = 8157, kServerPageIcon = 8185;
// {B6932FF1-0F6E-11D3-80F7-00104BA05ED8} and {DAE75590-65B4-4B73-9A49-78393DE94231}: the fallback icons' keys.
constexpr GUID kFileIconKey = {0xB6932FF1, 0x0F6E, 0x11D3, {0x80, 0xF7, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xD8}};
constexpr GUID kServerPageIconKey = {0xDAE75590, 0x65B4, 0x4B73, {0x9A, 0x49, 0x78, 0x39, 0x3D, 0xE9, 0x42, 0x31}};
// Counted in bytes, as the registry does: 250 bytes hold 125 characters. The buffer has one more,
// zeroed, so the text is terminated even if the stored value is not.
constexpr DWORD kRegistryTextBytes = 250;
constexpr size_t kStatusTextCapacity = 261;

// Bits of the source-control status. A status of -1 has all of them set, so it must be ruled out
// before a bit is tested.
constexpr LONG kOtherUser = 0x4, kExclusive = 0x8, kDeleted = 0x40, kCurrentUser = 0x1000;

LONG g_files = 0;

// A text value of the classes root; empty when the key or value is missing.
std::u16string ClassesText(const std::u16string& key, LPCWSTR value) {
  // A null value name reads the key's default value. Text longer than the buffer makes the query
  // fail and so counts as missing, and variables in a REG_EXPAND_SZ text are returned unexpanded.
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
  WCHAR buffer[kRegistryTextBytes / sizeof(WCHAR) + 1] = {};
  DWORD bytes = kRegistryTextBytes, type = 0;
  LONG read = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(opened);
  return read == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::u16string(buffer) : std::u16string();
}

// A menu line before its action object exists. Keeping the lines in this form lets BuildCommands
// change the last one, for instance to put a separator after it, before any action is made.
struct MenuCommand {
  UINT label;
  LONG command;
  bool enabled = true;
  bool separator = false;
};

}  // namespace

// The order matters: the label is set before FindIcon, which takes the extension from it, and the
// icon is settled before it is copied to the other image fields.
CFP_File::CFP_File(IQX_ServiceContainer* services, IStringObject* url, LONG iconIndex) : CUB_ObjectItem(services, url) {
  SetTypeFromString(qxlib::kTextFile);
  m_hasChildren = 0;
  const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
  // Roots built from a display text end in ")" (or ")" and one more character) and keep the whole text.
  const size_t close = path.rfind(u')');
  const size_t slash = path.rfind(u'\\');
  // "C:\src\a.txt" has no ")" and gives "a.txt". In "C:\x\a(1).txt" the ")" is 5 characters from
  // the end, so the label is "a(1).txt". "Disk (C:)" ends in ")", a distance of 1, and is kept
  // whole.
  if ((close == std::u16string::npos || path.size() - close > 2) && slash != std::u16string::npos)
    m_label.Assign(path.c_str() + slash + 1);
  else
    m_label.Assign(path.c_str());
  IdeContext* context = qxlib::IdeContextOf(services);
  m_modificationDate.Assign(qxlib::ModificationDateText(path).c_str());
  m_size.Assign(qxlib::SizeText(context ? context->pool : nullptr, path).c_str());
  m_attributes.Assign(qxlib::ReadOnlyText(path).c_str());
  FindStateImage();
  m_imageIndex = iconIndex;
  // -1 asks the item to find its own icon; any other index from the caller is used as it is.
  if (iconIndex == -1) FindIcon();
  m_selectedImageIndex = m_expandedImageIndex = m_imageIndex;
  ++g_files;
}

CFP_File::~CFP_File() { --g_files; }

LONG CFP_File::LiveCount() { return g_files; }

// Follows the registry in two steps: the extension's key names a file type, and that type's
// DefaultIcon names a file and an icon number. If any step yields nothing, one of the module's own
// icons is used.
void CFP_File::FindIcon() {
  const std::u16string label = m_label.GetText() ? m_label.GetText() : u"";
  const size_t dot = label.rfind(u'.');
  const std::u16string extension = dot == std::u16string::npos ? std::u16string() : label.substr(dot);
  if (!extension.empty()) {
    const std::u16string fileType = ClassesText(extension, nullptr);
    const std::u16string icon = fileType.empty() ? std::u16string() : ClassesText(fileType + u"\\DefaultIcon", nullptr);
    // DefaultIcon text such as "app.dll,-3" is split at the first comma into the file "app.dll"
    // and the number -3. Text without a comma leads to the fallback icon.
    const size_t comma = icon.find(u',');
    InterfacePtr<IQX_ShellIconService> shell =
        qxlib::QueryServiceAs<IQX_ShellIconService>(m_services.Get(), IID_IQX_ShellIconService);
    LONG index = -1;
    if (comma != std::u16string::npos && shell) {
      const std::string digits = text::ToUtf8(icon.substr(comma + 1));
      if (SUCCEEDED(shell->GetIconImage(icon.substr(0, comma).c_str(), std::atol(digits.c_str()), &index)) && index >= 0) {
        m_imageIndex = index;
        return;
      }
    }
  }
  const bool serverPage = text::EqualNoCase(extension, u".jsp");
  // One icon is asked for, so the result has one element. Files of the same sort share the image
  // registered under the key, and the index is -1 if the icon could not be added.
  m_imageIndex = qxlib::KeyedIcons(m_services.Get(), serverPage ? kServerPageIconKey : kFileIconKey,
                                   {serverPage ? kServerPageIcon : kFileIcon})[0];
}

// Picks the state image from one of three sources: the source-control engine when there is no
// client, -1 when the file belongs to no target, and otherwise the status the client reports.
// Without a painter service the field keeps the value it had.
void CFP_File::FindStateImage() {
  InterfacePtr<IPL_PainterService> painter =
      qxlib::QueryServiceAs<IPL_PainterService>(m_services.Get(), qxlib::kPainterService);
  if (!painter) return;
  qxlib::SccConnection scc(m_services.Get());
  if (!scc.Client()) {
    m_stateImageIndex = qxlib::EngineStateImage(m_services.Get(), painter.Get(), this);
    return;
  }
  qxlib::ItemUtilities utilities(qxlib::IdeContextOf(m_services.Get()), m_services.Get());
  // The cast goes through one named interface, which makes clear which IUnknown is passed on.
  IUnknown* self = static_cast<IUB_ProviderItem*>(this);
  // The search for the owning target runs only if the path itself is not found as an item.
  if (!utilities.FindItemByPath(self) && !utilities.FindTargetOfItem(self)) {
    m_stateImageIndex = -1;
    return;
  }
  // Starts at -1, so a lookup that leaves it untouched is passed on as -1 and not as a real
  // status.
  LONG status = -1;
  WCHAR version[kStatusTextCapacity] = {};
  utilities.ResolveItemContext(scc.Client(), self, &status, version, 0);
  m_stateImageIndex = qxlib::SccStateImage(status, scc.Multiple());
}

// Gives two items: the parent, then a "Files" node made for the same URL. Both must be created, or
// the call fails with no list.
HRESULT CFP_File::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IUB_ProviderItem> parent, files;
  if (FAILED(CreateParentItem(parent.Out())) || !parent ||
      FAILED(FP_CreateFileExpansions(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem,
                                     reinterpret_cast<void**>(files.Out()))))
    return E_FAIL;
  list.Append(parent.Get());
  list.Append(files.Get());
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CFP_File::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  // The commands go into a list local to this call, so a failure halfway hands out nothing.
  if (!list || FAILED(BuildCommands(list.Get()))) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

// First decides which lines the menu has and which are enabled, from the folder flag, the owning
// target and the source-control status, then turns the lines into actions in that order.
HRESULT CFP_File::BuildCommands(ICollectionObject* commands) {
  IQX_ServiceContainer* services = m_services.Get();
  std::vector<MenuCommand> menu;
  if (m_folderFlag) {
    menu = {{30814, 6026, true, true}, {30793, 6007}};
  } else {
    const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
    IdeContext* context = qxlib::IdeContextOf(services);
    const bool full = context && (context->ContextFlags & qxlib::kFlagsFullIde);
    qxlib::ItemUtilities utilities(context, services);
    IUnknown* self = static_cast<IUB_ProviderItem*>(this);
    InterfacePtr<IUnknown> byPath, ofItem;
    const bool targetFolder = utilities.FindItemByPath(self, byPath.Out());
    // If the path itself was found, the second search is skipped and ofItem stays null. That is
    // why the loop below tests each pointer before using it.
    const bool inTarget = targetFolder || utilities.FindTargetOfItem(self, ofItem.Out());
    // The IDE prepares the target that holds the file before its commands are offered.
    if (InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace)) {
      for (IUnknown* found : {byPath.Get(), ofItem.Get()}) {
        InterfacePtr<IQX_Target> target;
        if (found && SUCCEEDED(found->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) && target)
          workspace->PrepareTarget(target.Get());
      }
    }
    qxlib::SccConnection scc(services);
    const bool connected = scc.Client() != nullptr;
    // Evaluated left to right: the connection is asked for its state only once a client is known
    // to exist.
    const bool sccUsable = full && inTarget && connected && scc.Connected() && !scc.Busy();
    // Stays 0 when source control cannot be used. The file then counts as not controlled, and the
    // two commands that depend on underControl are enabled.
    LONG status = 0;
    if (sccUsable) {
      WCHAR version[kStatusTextCapacity] = {};
      utilities.ResolveItemContext(scc.Client(), self, &status, version, 0);
    }
    // 0x1000 is controlled and 0x1040 is not, as the deleted bit is set. -1 is excluded by name.
    const bool controlled = status != -1 && status != 0 && !(status & kDeleted);
    const bool underControl = connected && controlled;
    if (SysOpenFile(path.c_str(), 0)) menu.push_back({30459, 20103, true, true});
    menu.push_back({30536, 20101, !underControl});
    menu.push_back({30460, 20105, !underControl});
    // The separator belongs to the last line added, so the flag goes on the line before the new
    // group. The list cannot be empty here, because two lines are added without a condition above.
    if (inTarget) {
      menu.back().separator = true;
      menu.push_back({30537, 20102});
      if (targetFolder) menu.push_back({30516, 20092});
    }
    if (sccUsable) {
      menu.back().separator = true;
      const bool multiple = scc.Multiple();
      const bool mine = status & kCurrentUser;
      if (!controlled) {
        menu.push_back({30547, 20028});
        menu.push_back({30668, 20058});
      } else {
        menu.push_back({30540, 20104, !mine});
        // Status 0x4 alone disables this line when Multiple() is false and leaves it enabled when
        // it is true. The current-user and exclusive bits disable it in both cases.
        menu.push_back({30475, 1624,
                        !(mine || (status & kExclusive) || (status & kDeleted) || ((status & kOtherUser) && !multiple))});
        menu.push_back({30474, 1622, mine});
        menu.push_back({30539, 20023, mine, true});
        menu.push_back({30677, 20030, !(mine || (status & kOtherUser)), true});
        menu.push_back({30476, 1632});
        menu.push_back({30477, 20036});
        menu.push_back({30676, 20110, (scc.Features() & 0x1000) != 0});
        menu.push_back({30668, 20058});
      }
    }
    // Marks whichever line came last in the branches above, so the final command stands apart in
    // every variant of the menu.
    menu.back().separator = true;
    menu.push_back({30464, 20025});
  }
  // One action that cannot be made fails the whole call. Actions appended before it stay in the
  // collection, which the caller then discards.
  for (const MenuCommand& entry : menu) {
    InterfacePtr<IQX_PropertySet> action;
    if (FAILED(LP_CreatePainterAction(services, m_url.Get(), entry.label, entry.command, IID_IQX_PropertySet,
                                      reinterpret_cast<void**>(action.Out()))) ||
        !action)
      return E_FAIL;
    // The property is written only to disable a line, so an enabled one keeps what
    // LP_CreatePainterAction gave it.
    if (!entry.enabled) action->SetLongProperty(StringObjectPtr(u"IsEnabled").Get(), 0);
    if (entry.separator) action->SetLongProperty(StringObjectPtr(u"InsertSeparatorAfter").Get(), 1);
    commands->Append(action.Get());
  }
  return S_OK;
}

HRESULT FP_CreateFileItem(IQX_ServiceContainer* services, IStringObject* url, LONG iconIndex, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_File>(riid, out, services, url, iconIndex);
}
