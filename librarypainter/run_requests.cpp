// run_requests.cpp - the request records that hand the IDE a preview, a publish or a deploy.
#include "librarypainter/run_requests.h"

#include <win/text.h>

#include <cstring>

namespace qxlib {

SysRunRequest* NewRunRequest(ShrPool* pool, const std::u16string& name, const std::u16string& library) {
  auto* request = static_cast<SysRunRequest*>(ShrHeapAlloc(pool, sizeof(SysRunRequest), 0));
  if (!request) return nullptr;
  std::memset(request, 0, sizeof(SysRunRequest));
  lstrcpynW(request->objectName, name.c_str(), 260);
  lstrcpynW(request->libraryPath, library.c_str(), 260);
  request->kind = 2;
  return request;
}

}  // namespace qxlib
