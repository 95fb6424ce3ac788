// run_requests.h - the request records that hand the IDE a preview, a publish or a deploy.
#pragma once

#include <qxsys190/ide_messages.h>

#include <string>

namespace qxlib {

// A zeroed request from the pool with the object's name and its library and the kind word 2; null when the
// pool has no room, or when the name or the library does not fit the record whole (the person is told which).
SysRunRequest* NewRunRequest(ShrPool* pool, const std::u16string& name, const std::u16string& library);

// Copies the path whole into a request's field of `capacity` characters; false, after telling the person
// which path, when it does not fit: the IDE would act on another library.
bool CopyRequestPath(const std::u16string& path, WCHAR* field, size_t capacity);

}  // namespace qxlib
