// entry_menu_inheritance.h - menus whose items inherit from items of their ancestors ("type m_file from
// m_a`m_file within m_b"), checked against the ancestors the session's list holds, and rewritten without the
// items whose ancestor item is gone.
#pragma once

#include <qxshr190.h>

#include <string_view>

#include "source/vm_session.h"

namespace qxvm {

enum class MenuInheritance : LONG { Consistent = 0, OrphanedItems = 1, Inconsistent = 2 };

// The menu of the library by its object name: its source, else its compiled entry. Consistent for anything
// that is not a menu that can be read.
MenuInheritance CheckMenuInheritance(VmSessionRecord* session, std::u16string_view library, std::u16string_view object);
// 0 when the menu holds no orphaned item any more; the error that kept it from being rewritten otherwise.
DWORD RemoveOrphanedMenuItems(VmSessionRecord* session, std::u16string_view library, std::u16string_view object);

}  // namespace qxvm
