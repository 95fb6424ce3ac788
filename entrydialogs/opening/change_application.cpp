// change_application.cpp - asks the IDE to open a library entry in the painter of its kind, in the target
// whose library it is; the current application changes only while no painter is open.
#include <qxdev190.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <qxvm190.h>
#include <win/text.h>

#include <ide_objects.h>

#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/opening/open_entry.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr UINT kTextCannotChangeApplication = 30121;
constexpr size_t kRequestNameMax = 259;

// A row joins a kind code to the message that opens it and the WPARAM sent along. A message of 0
// marks a kind that no painter message opens; PL_UtilChangeApplication still uses the extension of
// such a row for the source-control check before it drops the request.
struct OpenMessage {
  LONG kindCode;
  UINT message;
  WPARAM parameter;
  const char16_t* extension;  // of the exported source, for the source-control check
};

constexpr OpenMessage kOpenMessages[] = {
    {6, 1000, 1012, u"sra"},  {7, 1006, 0, u"srd"},     {8, 1018, 1015, u"srf"},   {9, 1004, 1014, u"srm"},
    {11, 1064, 1035, u"srp"}, {12, 1076, 1036, u"srj"}, {13, 1032, 1029, u"srq"},  {14, 1008, 1022, u"srs"},
    {15, 1022, 1024, u"sru"}, {16, 1002, 1013, u"srw"}, {23, 0, 0, u"srx"},
};

// Returns null for a kind that has no row. The caller then checks source control with an empty
// extension and frees its request without sending anything.
const OpenMessage* OpenMessageOf(LONG kindCode) {
  for (const OpenMessage& entry : kOpenMessages)
    if (entry.kindCode == kindCode) return &entry;
  return nullptr;
}

// The target whose display text names the library inside its brackets ("name (library)"), held so that its
// context record stays alive; the context record through *context.
InterfacePtr<IQX_Target> TargetOfLibrary(IdeContext* painter, LPCWSTR libraryPath, IdeContext** context) {
  *context = nullptr;
  // The empty holder returned here and on the other failures leaves *context null, which is how
  // the caller learns that it must fall back to the painter.
  if (!painter) return {};
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(painter->serviceProvider, IID_IQX_IdeWorkspace);
  InterfacePtr<IEnumObjects> targets;
  if (!workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets) return {};
  // The loop ends at the first match or when the enumerator returns anything but S_OK. The holders
  // are declared inside the body, so each pass hands fresh ones to the Out() calls; an item that
  // is no target, has no label or names another library is passed over.
  for (;;) {
    InterfacePtr<IUnknown> item;
    if (targets->Next(1, item.Out(), nullptr) != S_OK || !item) return {};
    InterfacePtr<IQX_Target> target;
    if (FAILED(item->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target) continue;
    StringObjectPtr label;
    if (FAILED(target->GetLabel(label.Out())) || !label.GetText()) continue;
    std::u16string_view display(label.GetText());
    size_t open = display.find(u'(');
    if (open == std::u16string_view::npos || display.size() < open + 2) continue;
    // The count drops the bracket and the last character. For "sales (c:\a.qxl)" the size is 16
    // and open is 6, so 8 characters are taken from position 7, giving "c:\a.qxl". The size check
    // above keeps the subtraction from wrapping below zero.
    std::u16string_view library = display.substr(open + 1, display.size() - open - 2);
    if (!text::EqualNoCase(library, text::View(libraryPath))) continue;
    *context = PL_UtilGetInterface(target.Get());
    // A matching target without a context record does not end the search, so a later target with
    // the same library can still be returned.
    if (*context) return target;
  }
}

// The destination must have room for 260 characters: up to 259 of text and the terminator, which
// is written by hand because copy() adds none. Longer text is cut without notice.
void CopyRequestText(WCHAR* to, LPCWSTR from) {
  std::u16string_view text = text::View(from).substr(0, kRequestNameMax);
  text.copy(to, text.size());
  to[text.size()] = 0;
}

// Application entries are refused while painters are open, unless it is the current application already.
bool MayChangeApplication(IdeContext* painter, IdeContext* target, LPCWSTR libraryPath, LPCWSTR entryName) {
  // Refresh the painter's list of application libraries, as the IDE's file query does.
  std::u16string pattern(text::View(libraryPath));
  // Only what follows the last dot is replaced, so "c:\lib\sales.qxl" becomes "c:\lib\sales.*"; a
  // path without a dot is used as it is.
  size_t dot = pattern.rfind(u'.');
  if (dot != std::u16string::npos) pattern.replace(dot + 1, std::u16string::npos, u"*");
  // The current directory is saved before the listing and put back after it, so that the process
  // keeps the directory it had.
  WCHAR current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  ShrDirListToListBox(painter->frameWindow, pattern.c_str(), 10059, 10061, DDL_DIRECTORY);
  SetCurrentDirectoryW(current);

  void* vm = target ? target->vm : nullptr;
  LPCWSTR library = nullptr;
  LPCWSTR name = nullptr;
  VmGetApplication(vm, &library, &name);
  std::u16string_view entry = text::View(entryName);
  // The extension is cut before the name comparison, so "app.v2.abc" is compared as "app.v2".
  // Without a dot, rfind gives npos and the whole name is kept.
  entry = entry.substr(0, entry.rfind(u'.'));
  // Library and name must both match, ignoring case: an application of the same name in another
  // library counts as a different one.
  bool same = text::EqualNoCase(text::View(library), text::View(libraryPath)) && text::EqualNoCase(text::View(name), entry);
  return same || !VmIsPainterOpen(vm);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PL_UtilChangeApplication(void* contextRecord, LPCWSTR libraryPath, LPCWSTR entryName, LONG kindCode,
                                         LONG check, LPCWSTR extraText, WORD value, IUnknown* targetContext) {
  auto* painter = static_cast<IdeContext*>(contextRecord);
  if (!painter || !libraryPath || !entryName) return;
  auto* target = reinterpret_cast<IdeContext*>(targetContext);
  // The holder is declared at function level because target may point to the context record of the
  // target it holds, and that record is used until the message has been sent.
  InterfacePtr<IQX_Target> heldTarget;
  if (!target) heldTarget = TargetOfLibrary(painter, libraryPath, &target);
  // The context is chosen in this order: the one passed in, the target that owns the library, then
  // the painter itself. From here on target is not null.
  if (!target) target = painter;

  if (PL_UtilIsLibraryInList(target, libraryPath)) DevGetObjectName(target, libraryPath);

  const OpenMessage* open = OpenMessageOf(kindCode);
  if (check) {
    HWND owner = painter->dialogParent ? painter->dialogParent : painter->frameWindow;
    HWND parent = owner ? GetParent(owner) : nullptr;
    // The check runs before the request is allocated, so a refusal can return with nothing to
    // free. The 1 asks for a prompt instead of a silent refusal, and the final null means that the
    // state letter is not wanted.
    if (!PL_SccCheckBeforeOpen(target, parent ? parent : owner, nullptr, libraryPath, entryName,
                               open ? open->extension : u"", 1, nullptr))
      return;
  }

  // The request and its extra text are two allocations from the painter's pool. Each path below
  // must either send the request, which hands it to the IDE, or free both, the text first because
  // its pointer is stored in the request.
  auto* request = static_cast<OpenEntryRequest*>(ShrHeapAlloc(painter->pool, sizeof(OpenEntryRequest), 0));
  if (!request) return;
  CopyRequestText(request->entryName, entryName);
  CopyRequestText(request->libraryPath, libraryPath);
  request->value = value;
  if (extraText) request->extraText = ShrHeapStrDup(painter->pool, extraText, 0);

  if (!open || open->message == 0) {
    // Nothing takes this request: free it here rather than leave it in the pool.
    ShrHeapFree(painter->pool, request->extraText);
    ShrHeapFree(painter->pool, request);
    return;
  }
  bool reduced = (painter->ContextFlags & (kContextReducedA | kContextReducedB)) != 0;
  // The lambda captures by reference but is called only inside this function. The request must not
  // be touched or freed after a send, since the IDE owns it by then.
  auto send = [&](IdeContext* to, UINT message, WPARAM parameter) {
    SysSendIdeMessage(to, message, parameter, reinterpret_cast<LPARAM>(request));
  };
  if (kindCode == kKindApplication) {
    if (!MayChangeApplication(painter, target, libraryPath, entryName)) {
      PL_UtilMessageBoxId(painter->frameWindow, kTextCannotChangeApplication, MB_OK | MB_ICONEXCLAMATION);
      ShrHeapFree(painter->pool, request->extraText);
      ShrHeapFree(painter->pool, request);
      return;
    }
    send(target, open->message, open->parameter);
  } else if (kindCode == 7 && reduced) {
    // In a reduced mode this pair replaces the 1006 and 0 of the table row.
    send(target, 1034, 1028);
  } else if (kindCode == 16 && reduced) {
    // Kind 16 in a reduced mode differs in its receiver too: the message goes to the painter's own
    // context, not to the target's.
    send(painter, 1030, 1027);
  } else {
    send(target, open->message, open->parameter);
  }
}
