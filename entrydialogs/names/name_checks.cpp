// name_checks.cpp - object names and executable names.
#include "entrydialogs/names/name_checks.h"

#include <qxcmp190.h>
#include <qxshr190/files.h>
#include <qxshr190/text.h>

#include <algorithm>
#include <string>

#include "framework/module_instance.h"

namespace {

constexpr size_t kLongestObjectName = 255;
constexpr UINT kFirstReservedTypeName = 7101;
constexpr UINT kLastReservedTypeName = 7124;
constexpr int kReservedTypeNameCapacity = 260;

// The wait cursor for as long as the check runs.
class NameCheckWaitCursor {
 public:
  NameCheckWaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~NameCheckWaitCursor() { SetCursor(m_previous); }
  NameCheckWaitCursor(const NameCheckWaitCursor&) = delete;
  NameCheckWaitCursor& operator=(const NameCheckWaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

bool IsNameCharacterAllowed(WCHAR c, bool allowAtSign) {
  // The blank, "!" and the double quote fall below "#" and are never allowed.
  if (c < u'#') return false;
  if (IsCharAlphaNumericW(c)) return true;
  switch (c) {
    case u'#':
    case u'$':
    case u'%':
    case u'-':
    case u'_':
      return true;
    case u'@':
      return allowAtSign;
    default:
      return false;
  }
}

bool IsReservedTypeName(LPCWSTR name) {
  for (UINT id = kFirstReservedTypeName; id <= kLastReservedTypeName; ++id) {
    std::u16string typeName = qxlib::LoadModuleText(id, kReservedTypeNameCapacity);
    if (!typeName.empty() && text::EqualNoCase(typeName, text::View(name))) return true;
  }
  return false;
}

LONG ValidateNameText(IdeContext* context, LPWSTR name, bool allowAtSign) {
  if (!name || text::Length(name) > kLongestObjectName) return 0;
  NameCheckWaitCursor wait;
  ShrStrTrim(name, SHR_TRIM_BOTH);
  if (!IsCharAlphaW(name[0]) && name[0] != u'_') return 0;
  for (LPCWSTR c = name + 1; *c; ++c)
    if (!IsNameCharacterAllowed(*c, allowAtSign)) return 0;
  auto* compiler = context ? static_cast<CmpCompiler*>(context->compiler) : nullptr;
  if (CmpIsReservedWord(compiler, name) != 0) return 0;
  return IsReservedTypeName(name) ? 0 : 1;
}

bool EndsWithExeExtension(LPCWSTR path) {
  std::u16string_view text = text::View(path);
  size_t dot = text.rfind(u'.');
  return dot != std::u16string_view::npos && text::EqualNoCase(text.substr(dot), u".exe");
}

INT_PTR OpenExeWithStyle(LPCWSTR path, UINT style) {
  ShrFileRecord record{};
  return ShrOpenFile(path, &record, style);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG PL_ValidateObjectName(IdeContext* context, LPWSTR name,
                                                                             LONG allowAtSign, LONG) {
  return ValidateNameText(context, name, allowAtSign != 0);
}

LONG PL_ValidateObjectNameForImport(IdeContext* context, LPWSTR name, LONG allowAtSign) {
  if (!name || text::Length(name) > kLongestObjectName) return 0;
  ShrStrTrim(name, SHR_TRIM_BOTH);
  // An object in a namespace (sales::w_customers) is exported under its whole name: each part must be a name.
  const std::u16string_view whole = text::View(name);
  for (size_t from = 0;;) {
    const size_t end = std::min(whole.find(u"::", from), whole.size());
    std::u16string part(whole.substr(from, end - from));
    // A blank around a part would be trimmed away by the check: such a part is no name either.
    if (!ValidateNameText(context, part.data(), allowAtSign != 0) || text::Length(part.c_str()) != part.size())
      return 0;
    if (end == whole.size()) return 1;
    from = end + 2;
  }
}

LONG PL_UtilCheckExeName(LPCWSTR path) {
  if (!path || !EndsWithExeExtension(path)) return 0;
  if (OpenExeWithStyle(path, OF_EXIST) != -1) return 1;
  INT_PTR created = OpenExeWithStyle(path, OF_CREATE);
  if (created == -1) return 0;
  CloseHandle(reinterpret_cast<HANDLE>(created));
  // Written and taken away again: the folder takes the file, and no trace of the test stays.
  if (OpenExeWithStyle(path, OF_EXIST) == -1 || OpenExeWithStyle(path, OF_DELETE) == -1) return 0;
  return 1;
}
