// open_failures.cpp - what the user is told when an object does not open, or when an ancestor's name is
// defined by objects of different types.
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "framework/module_instance.h"

namespace {

// The version state of a session that met an entry of an older format not yet migrated.
constexpr LONG kVersionMustMigrate = 5;

struct FailureKind {
  LONG kind;
  const char16_t* suffix;
  const char16_t* label;
};

constexpr FailureKind kFailureKinds[] = {
    {0, u"apl", u"Application"}, {2, u"fun", u"Function"},       {7, u"men", u"Menu"},
    {9, u"str", u"Structure"},   {15, u"udo", u"User Object"},   {23, u"win", u"Form"},
    {34, u"pip", u"Data Pipeline"}, {35, u"jjj", u"Project"},    {36, u"xxy", u"Proxy"},
};
constexpr FailureKind kOtherKind = {-1, u"win", u"Window"};

const FailureKind& FindFailureKind(LONG kind) {
  for (const FailureKind& row : kFailureKinds)
    if (row.kind == kind) return row;
  return kOtherKind;
}

UINT FailureReason(IdeContext* context, LPCWSTR library, const std::u16string& entry) {
  // The state as the session stood: the machine marks it for migration on meeting this very entry.
  LONG state = VmGetVersionState(context->vm);
  LONG flag = 0;
  LONG answer = VmGetEntryInfo(context->vm, library, entry.c_str(), &flag);
  if (flag != 1 || answer != 0) return qxlib::kTextPossibleCauses;
  return state == kVersionMustMigrate ? qxlib::kTextMustMigrate : qxlib::kTextMustRegenerate;
}

}  // namespace

QX_ITEM_EXPORT void PL_OpenObjectError(IdeContext* context, LONG kind, HWND owner, LPCWSTR name, LPCWSTR library) {
  if (!context || !name || !library) return;
  const FailureKind& row = FindFailureKind(kind);
  std::u16string entry = text::Format(u"%s.%s", name, row.suffix);
  std::u16string caption = std::u16string(u"Select ") + row.label;
  std::u16string reason = qxlib::LoadModuleText(FailureReason(context, library, entry), 1024);
  SysMessageBoxRes(context, owner, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(),
                   qxlib::kTextOpenFailed, row.label, name, reason.c_str());
}

QX_ITEM_EXPORT void PL_InheritTypeError(IdeContext* context, LONG kind, HWND owner, LPCWSTR name) {
  if (!context || !name) return;
  UINT caption = kind == 7    ? qxlib::kTextInheritFromMenu
                 : kind == 15 ? qxlib::kTextInheritFromUserObject
                              : qxlib::kTextInheritFromWindow;
  SysMessageBoxRes(context, owner, MAKEINTRESOURCEW(caption), MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(),
                   qxlib::kTextAmbiguousAncestor, name);
}
