// commctrl.h - the common controls, one header each: image lists, tree view, header and list view, tab control,
// progress bar, property sheets and wizards, task dialogs. Text is UTF-16: the names without a W suffix are the
// UTF-16 ones.
#pragma once

#include "win/common_controls.h"
#include "win/header_control.h"
#include "win/image_list.h"
#include "win/list_view.h"
#include "win/progress_bar.h"
#include "win/property_sheet.h"
#include "win/tab_control.h"
#include "win/task_dialog.h"
#include "win/tree_view.h"
