// qxsys190.h - the IDE's system library: the context record, the profile, message boxes from string
// resources, and the messages the system sends the IDE.
#pragma once

#include "qxsys190/choosers.h"
#include "qxsys190/compile_presentation.h"
#include "qxsys190/context.h"
#include "qxsys190/db_profiles.h"
#include "qxsys190/file_choosers.h"
#include "qxsys190/ide_messages.h"
#include "qxsys190/painter_requests.h"
#include "qxsys190/painters.h"
#include "qxsys190/profile.h"
#include "qxsys190/targets.h"
#include "qxsys190/workspace_settings.h"
