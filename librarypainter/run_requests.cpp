// run_requests.cpp - the request records that hand the IDE a preview, a publish or a deploy.
#include "librarypainter/run_requests.h"

#include <win/text.h>

#include <cstring>
#include <iterator>

#include "framework/utilities/path_policy.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"

namespace qxlib {

// Builds the request record in two stages: both texts are copied into a zeroed record on the
// stack, and only when both fit is pool memory taken and the record copied over. A text that
// doesn't fit ends in a message box and a null result, with nothing to give back to the pool.
bool CopyRequestPath(const std::u16string& path, WCHAR* field, size_t capacity) {
  if (CopyWholePath(path, field, capacity)) return true;
  MessageBoxW(nullptr, PathTooLongText(path).c_str(), PainterString(kPainterTextLibrary).c_str(),
              MB_ICONEXCLAMATION | MB_OK);
  return false;
}

SysRunRequest* NewRunRequest(ShrPool* pool, const std::u16string& name, const std::u16string& library) {
  SysRunRequest request = {};
  if (!CopyRequestPath(name, request.objectName, std::size(request.objectName)) ||
      !CopyRequestPath(library, request.libraryPath, std::size(request.libraryPath)))
    return nullptr;
  auto* made = static_cast<SysRunRequest*>(ShrHeapAlloc(pool, sizeof(SysRunRequest), 0));
  if (!made) return nullptr;
  request.kind = 2;
  std::memcpy(made, &request, sizeof(SysRunRequest));
  return made;
}

}  // namespace qxlib
