// check_out_guard.cpp - whether source control lets an entry be overwritten or deleted, with the message
// that says why not, and the current source-control user.
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/guards/neighbour_calls.h"
#include "entrydialogs/opening/open_entry.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/source_control_properties.h"

namespace {

// Turns a one-letter source-control status into a go-ahead or a message box. PL_UtilCheckOverwrite
// gets the letter from PL_SccCheckBeforeOpen and maps it to zero or a guard state; zero returns 1
// at once, while a state goes to PL_UtilCheckOutMessage, whose result is passed on. That function
// compares the given user with the one from PL_SccGetCurrentUser and lets MessageOf choose the
// text. A refusal comes back as IDNO, which is not zero, so callers must compare values.
constexpr UINT kGuardTextCaption = 30079;
constexpr UINT kTextOverwriteOtherAsk = 30291;
constexpr UINT kTextCheckedOut = 30298;
constexpr UINT kTextOverwriteSameWarn = 30299;
constexpr UINT kTextNotCheckedOutAsk = 30319;
constexpr UINT kTextNotCheckedOutWarn = 30320;
constexpr UINT kTextDeleteSameAsk = 30330;
constexpr size_t kGuardUserMax = 64;
constexpr size_t kGuardNameMax = 259;

// The user and the deletion matter only for an entry that is checked out. State -20 with the same
// user and a deletion gives 30330 when asking, but 30299 when only warning.
UINT MessageOf(LONG state, bool sameUser, bool ask, bool deleting) {
  if (state == kGuardNotCheckedOut) return ask ? kTextNotCheckedOutAsk : kTextNotCheckedOutWarn;
  if (ask) return sameUser && deleting ? kTextDeleteSameAsk : kTextOverwriteOtherAsk;
  return sameUser ? kTextOverwriteSameWarn : kTextCheckedOut;
}

}  // namespace

// buffer must hold kUserChars (65) units: up to 64 of the name and the terminator.
PL_GUARD_API void PL_SccGetCurrentUser(IUnknown* ideObject, IdeContext*, LPWSTR buffer) {
  if (!buffer) return;
  // Emptied first, so that the early returns below leave an empty name.
  buffer[0] = 0;
  if (!ideObject || !QX_GetSourceControlProperties) return;
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (FAILED(QX_GetSourceControlProperties(ideObject, properties.Out())) || !properties) return;
  StringObjectPtr user;
  if (FAILED(properties->GetUserId(user.Out())) || !user.GetText()) return;
  std::u16string_view name = text::View(user.GetText()).substr(0, kGuardUserMax);
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
}

PL_GUARD_API LONG PL_UtilCheckOutMessage(IdeContext* context, HWND owner, LONG state, UINT operationId, LPCWSTR user,
                                         LONG ask, LONG deleteFlag) {
  std::u16string caption = qxlib::LoadModuleText(kGuardTextCaption, 121);
  std::u16string operation = qxlib::LoadModuleText(operationId, 121);
  WCHAR current[kUserChars] = {};
  PL_SccGetCurrentUser(context ? context->serviceProvider : nullptr, context, current);
  bool sameUser = text::EqualNoCase(text::View(user), current);
  UINT id = MessageOf(state, sameUser, ask != 0, deleteFlag != 0);
  UINT style = ask ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONEXCLAMATION;
  int answer = SysMessageBoxRes(context, owner, caption.c_str(), style, qxlib::ModuleInstance(), id, operation.c_str(),
                                user ? user : u"");
  // A plain warning has only an OK button, so its answer is replaced by IDNO and reads as a
  // refusal.
  return ask ? answer : IDNO;
}

PL_GUARD_API LONG PL_UtilCheckOverwrite(IdeContext* context, HWND owner, UINT operationId, LPCWSTR user,
                                        LPCWSTR entryName, LPCWSTR libraryPath, LONG ask, LONG requireCheckOut,
                                        LONG deleteFlag, LONG* state) {
  if (state) *state = 0;
  std::u16string name(text::View(entryName).substr(0, kGuardNameMax));
  size_t dot = name.rfind(u'.');
  std::u16string suffix = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  if (dot != std::u16string::npos) name.resize(dot);
  std::u16string source = qxlib::SourceSuffixOf(suffix);

  WCHAR letter = u'x';
  PL_SccCheckBeforeOpen(context, owner, nullptr, libraryPath, name.c_str(), source.c_str(), 0, &letter);

  LONG code = 0;
  // An overwrite is stopped only by r, and only with requireCheckOut; a deletion ignores
  // requireCheckOut and is stopped by d, r or a zero letter. So d returns 1 for an overwrite but
  // gives state -20 for a deletion.
  if (!deleteFlag) {
    if (requireCheckOut && letter == u'r') code = kGuardNotCheckedOut;
  } else if (letter == u'd' || letter == u'r' || letter == 0) {
    code = letter == u'r' ? kGuardNotCheckedOut : kGuardCheckedOut;
  }
  if (code == 0) return 1;
  if (state) *state = code;
  std::u16string checkedOutBy(text::View(user).substr(0, kGuardUserMax));
  return PL_UtilCheckOutMessage(context, owner, code, operationId, checkedOutBy.c_str(), ask, deleteFlag);
}
