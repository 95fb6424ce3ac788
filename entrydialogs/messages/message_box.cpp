// message_box.cpp - message boxes of the module's strings, the dialog runner and the entry status text.
#include <qxshr190.h>
#include <qxsys190.h>

#include <string_view>

#include "entrydialogs/messages/entry_messages.h"
#include "framework/module_instance.h"

namespace {

// Shows this module's string resources to the user as message boxes and IDE status texts, and
// starts its modal dialogs. For a status text, an insert is first composed in the context's pool,
// from a plain text or from an entry's library and name, then passed to SysShowStatus and freed.
// The functions share no state beyond the module instance that strings and templates come from.
constexpr UINT kMessageBoxCaptionId = 30079;
constexpr int kMessageBoxCaptionCapacity = 121;
constexpr int kMessageBoxTextCapacity = 240;
constexpr size_t kStatusNameLimit = 259;
constexpr LONG kStatusLibraryKind = 18;

// A copy in the context's pool, which the status call reads; null without memory.
LPWSTR PoolCopy(ShrPool* pool, std::u16string_view text) {
  auto* copy = static_cast<LPWSTR>(ShrHeapAlloc(pool, (text.size() + 1) * sizeof(WCHAR), 0));
  if (!copy) return nullptr;
  text.copy(copy, text.size());
  // Copying from a view adds no terminator, so it is set here in the extra character allocated
  // above.
  copy[text.size()] = 0;
  return copy;
}

// The entry's own key is used for kind 18, for an entry without a link, and when the link's key is
// null or empty.
std::u16string_view LibraryPartOf(const LibEntryRecord& entry) {
  if (entry.kindCode == kStatusLibraryKind || !entry.link) return text::View(entry.key);
  if (entry.link->key && *entry.link->key) return entry.link->key;
  return text::View(entry.key);
}

std::u16string_view NamePartOf(const LibEntryRecord& entry) {
  std::u16string_view name = text::View(entry.name);
  // The length limit is applied before the extension is looked for, so a dot beyond 259 characters
  // plays no part. Only the last dot counts: "a.b.c" gives "a.b".
  if (name.size() > kStatusNameLimit) name = name.substr(0, kStatusNameLimit);
  if (size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) name = name.substr(0, dot);
  return name;
}

}  // namespace

QX_ENTRY_EXPORT int PL_UtilMessageBoxId(HWND owner, UINT id, UINT style) {
  WCHAR caption[kMessageBoxCaptionCapacity] = {};
  WCHAR message[kMessageBoxTextCapacity] = {};
  LoadStringW(qxlib::ModuleInstance(), kMessageBoxCaptionId, caption, kMessageBoxCaptionCapacity);
  // Text beyond 239 characters is cut; a string that is not found leaves the message empty.
  LoadStringW(qxlib::ModuleInstance(), id, message, kMessageBoxTextCapacity);
  int button = MessageBoxW(owner, message, caption, style);
  // Repaints the area the box covered at once, before the caller goes on with work that may hold
  // up painting.
  if (owner) UpdateWindow(owner);
  return button;
}

QX_ENTRY_EXPORT INT_PTR PL_UtilRunDialog(LPARAM parameter, HWND owner, UINT templateId, DLGPROC procedure) {
  // Left as it is afterwards: the dialog's own messages set the cursor again.
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return ShrDialogBoxModal(qxlib::ModuleInstance(), templateId, owner, procedure, parameter);
}

QX_ENTRY_EXPORT void PL_UtilShowEntryStatus(IdeContext* context, LibEntryRecord* entry, UINT id, LPCWSTR text) {
  if (!context) return;
  LPWSTR insert = nullptr;
  if (!entry) {
    insert = PoolCopy(context->pool, text::View(text));
  } else {
    std::u16string_view library = LibraryPartOf(*entry);
    std::u16string_view name = NamePartOf(*entry);
    // One block for both texts, the brackets and the terminator.
    size_t length = library.size() + name.size() + 2;
    // "app.qxl" and "w_main" make 7 + 6 + 2 = 15 characters, so 16 are allocated with the
    // terminator, for "app.qxl(w_main)".
    insert = static_cast<LPWSTR>(ShrHeapAlloc(context->pool, (length + 1) * sizeof(WCHAR), 0));
    if (insert) {
      LPWSTR at = insert + library.copy(insert, library.size());
      *at++ = u'(';
      at += name.copy(at, name.size());
      *at++ = u')';
      *at = 0;
    }
  }
  // Without memory the status is left unchanged and the caller is not told.
  if (!insert) return;
  SysShowStatus(context, qxlib::ModuleInstance(), id, 0, insert);
  ShrHeapFree(context->pool, insert);
}
