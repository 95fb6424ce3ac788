// action_interface.h - IQX_Action: a command of an item's context menu. Reached by slot: 0 QueryInterface,
// 1 AddRef, 2 Release, then these.
#pragma once

#include <windows.h>

#include "framework/items/item_interfaces.h"

struct IQX_Action : IUnknown {
  // 3
  virtual HRESULT Execute() = 0;
  // 4
  virtual HRESULT CanExecute(LONG* can) = 0;
};
