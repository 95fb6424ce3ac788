// project_exports.cpp - the entry points for a target's projects and .NET assemblies: the project object of an
// application object, and the texts of an assembly record.
#include <qxdev190.h>
#include <qxmt190.h>

#include <string_view>

#include "guarded.h"
#include "library_list.h"
#include "project_object.h"

DEVAPI HRESULT DevQueryInterface(IUnknown* application, REFIID id, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!application) return E_INVALIDARG;
  if (!IsEqualIID(id, IID_IQX_DevProject)) return application->QueryInterface(id, out);
  return qxdev::Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    return qxdev::CreateProjectObject(application, reinterpret_cast<IQX_DevProject**>(out));
  });
}

DEVAPI LONG DevGetProjectInfo(const QX_DotNetAssemblyRecord* entry, LPWSTR target, LPWSTR path) {
  if (target) target[0] = u'\0';
  if (path) path[0] = u'\0';
  if (!entry || !entry->target || !entry->path || !target || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view targetText = entry->target, pathText = entry->path;
  if (targetText.size() >= DEV_ASSEMBLY_TEXT_CHARS || pathText.size() >= DEV_ASSEMBLY_TEXT_CHARS) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  qxdev::CopyToBuffer(target, DEV_ASSEMBLY_TEXT_CHARS, targetText);
  qxdev::CopyToBuffer(path, DEV_ASSEMBLY_TEXT_CHARS, pathText);
  return 1;
}
