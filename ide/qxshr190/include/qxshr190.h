// qxshr190.h - the IDE's shared services that every part of the system calls by role name.
#pragma once

#include "qxshr190/date_time_text.h"
#include "qxshr190/dates.h"
#include "qxshr190/dialogs.h"
#include "qxshr190/export.h"
#include "qxshr190/file_info.h"
#include "qxshr190/files.h"
#include "qxshr190/library.h"
#include "qxshr190/lists.h"
#include "qxshr190/menus.h"
#include "qxshr190/memory.h"
#include "qxshr190/objects.h"
#include "qxshr190/patterns.h"
#include "qxshr190/printing.h"
#include "qxshr190/services.h"
#include "qxshr190/text.h"
#include "qxshr190/url.h"
