// user.h - the user-interface half of the layer: windows, messages, input, menus, resources and dialogs.
#pragma once

#include "win/messages.h"
#include "win/window.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/resources.h"
#include "win/dialogs.h"
