// project_target.cpp - the kind of target a project builds, read from the project's own source entry.
#include <new>

#include "qxapl190.h"
#include "source/project_entry.h"

APLAPI LONG AplGetTarget(LONG, LPCWSTR library, LPCWSTR entry, GUID* kind) {
  if (kind) *kind = GUID{};
  if (!library || !entry || !kind) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  try {
    qxvm::ProjectForm form;
    if (DWORD error = qxvm::ReadProjectEntry(text::View(library), text::View(entry), &form); error != ERROR_SUCCESS)
      return static_cast<LONG>(error);
    GUID read{};
    // The form checked the id's shape, so only a project without a TYPE line fails here.
    if (form.targetType.empty() || FAILED(CLSIDFromString(form.targetType.c_str(), &read))) {
      SetLastError(ERROR_INVALID_DATA);
      return ERROR_INVALID_DATA;
    }
    *kind = read;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}
