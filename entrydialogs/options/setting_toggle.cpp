// setting_toggle.cpp - one boolean setting of the library painter, changed from a check box or a menu item and
// kept in the painter record and the profile.
#include <qxsys190.h>

#include <string>

#include "entrydialogs/options/library_options.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"

namespace {

// Settles one yes/no setting of the library painter from a dialog's box or a menu item. The toggle
// first works out the wanted value, compares it with the caller's field and stops when they agree,
// so the profile is written only for a real change. The field is thus both the old value and the
// place of the new one, and it has to hold the stored state before the call.
constexpr UINT kLibrarySection = 30079;
constexpr UINT kMessagesSection = 30097;
constexpr int kKeyCapacity = 64;

}  // namespace

namespace qxlib {

bool FullEnvironment(const PainterRecord& painter) {
  return painter.context && (painter.context->ContextFlags & kContextFullMask) != 0;
}

HWND PainterWindow(const PainterRecord& painter) { return painter.owner ? GetParent(painter.owner) : nullptr; }

}  // namespace qxlib

QX_ENTRY_EXPORT LONG PL_OptToggleSetting(PainterRecord* painter, HWND dialog, LONG* field, int controlId, LONG,
                                         LONG fromDialog, UINT menuId) {
  if (!painter || !field) return 0;
  LONG value = 0;
  if (fromDialog) {
    value = IsDlgButtonChecked(dialog, controlId) == BST_CHECKED ? 1 : 0;
  } else {
    HMENU menu = SysGetPainterMenu(painter->context);
    UINT state = menu ? GetMenuState(menu, menuId, MF_BYCOMMAND) : static_cast<UINT>(-1);
    // GetMenuState answers -1 for a missing item; taken as flags, that would have MF_CHECKED set
    // and read as a checked item.
    if (state == static_cast<UINT>(-1)) return 0;
    // The state is the one before the click, so a checked item gives 0 and loses its mark.
    value = (state & MF_CHECKED) ? 0 : 1;
    CheckMenuItem(menu, menuId, MF_BYCOMMAND | (value ? MF_CHECKED : MF_UNCHECKED));
  }
  if (value == *field) return 0;
  bool messages = controlId == qxlib::kInformationMessagesBox || controlId == qxlib::kObsoleteMessagesBox;
  std::u16string section = qxlib::LoadModuleText(messages ? kMessagesSection : kLibrarySection, kKeyCapacity);
  std::u16string key = qxlib::LoadModuleText(static_cast<UINT>(controlId), kKeyCapacity);
  SysWriteProfileString(painter->context, section.c_str(), key.c_str(), value ? u"1" : u"0");
  *field = value;
  return 1;
}

QX_ENTRY_EXPORT void PL_DlgCheckIf(HWND dialog, LONG flag, int controlId) {
  // A zero flag leaves the box as it is; nothing is unchecked here.
  if (flag) CheckDlgButton(dialog, controlId, BST_CHECKED);
}
