// run_requests.h - the request records that hand the IDE a preview, a publish or a deploy.
#pragma once

#include <qxsys190/ide_messages.h>

#include <string>

namespace qxlib {

// A zeroed request from the pool with the object's name and its library (each cut to 259 characters) and the
// kind word 2; null when the pool has no room.
SysRunRequest* NewRunRequest(ShrPool* pool, const std::u16string& name, const std::u16string& library);

}  // namespace qxlib
