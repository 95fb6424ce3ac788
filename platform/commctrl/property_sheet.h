// property_sheet.h - the state of a property sheet or wizard, shared by its creation and its dialog procedure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/commctrl.h"
#include "win/resources.h"

namespace platform::commctrl {

// What HPROPSHEETPAGE names: a copy of the caller's page record.
struct PageRecord {
  PROPSHEETPAGEW page{};
  std::vector<BYTE> extra;  // the caller's record beyond ours, kept for a page proc that reads it
  bool created = false;     // PSPCB_CREATE was asked
};

struct SheetPage {
  std::shared_ptr<PageRecord> record;
  bool fromHandle = false;  // given as HPROPSHEETPAGE: the sheet destroys it at the end
  HWND window = nullptr;    // made when the page is first shown
  bool changed = false;     // PSM_CHANGED without PSM_UNCHANGED since
  DialogTemplate dialog;
  std::u16string title;
  bool refused = false;  // PSPCB_CREATE said no
};

struct Sheet {
  PROPSHEETHEADERW header{};
  bool wizard = false;
  std::vector<SheetPage> pages;
  HWND window = nullptr;
  HWND tab = nullptr;
  int current = -1;
  bool applied = false;    // an Apply (or OK) went through: the sheet reports a change
  INT_PTR result = 0;      // ID_PSRESTARTWINDOWS or ID_PSREBOOTSYSTEM asked by a page
  bool ended = false;
  SIZE pageSize{};         // in dialog units
};

// The dialog procedure of every sheet; lParam of WM_INITDIALOG is the Sheet, which HoldSheet must have been
// given: the sheet window keeps it alive until the window goes.
INT_PTR CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void HoldSheet(const std::shared_ptr<Sheet>& sheet);
// A sheet whose window never came: its pages are released now.
void DropSheet(Sheet* sheet);
// Called when the window of a sheet goes, for a modeless sheet to release its pages.
void ReleasePages(Sheet& sheet);

// Page template and title of a record; false when the template cannot be found.
bool LoadPage(const PageRecord& record, DialogTemplate* dialog, std::u16string* title);
std::shared_ptr<PageRecord> RecordOf(HPROPSHEETPAGE page);
void ReleaseRecord(const std::shared_ptr<PageRecord>& record);

}  // namespace platform::commctrl
