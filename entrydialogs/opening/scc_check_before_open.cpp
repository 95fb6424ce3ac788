// scc_check_before_open.cpp - whether source control lets an entry be opened for changing, asking the user
// when it is checked out by another user or not checked out.
#include "entrydialogs/opening/open_entry.h"

#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/guards/neighbour_calls.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/source_control_client.h"

namespace {

constexpr UINT kTextCheckedOutByOther = 30288;
constexpr UINT kTextNotCheckedOut = 30312;
constexpr LONG kStatusListMode = 4;
// Limits the entry name alone; the dot and the suffix are added after the cut.
constexpr size_t kOpenNameMax = 259;

// The state letter of the entry's source file, "x" when the client cannot tell.
WCHAR StateOfEntry(IQX_SourceControl* client, LPCWSTR libraryPath, LPCWSTR entryName, LPCWSTR suffix) {
  // The library serves as a folder in the path that is built here: library "c:\a.qxl", name
  // "w_main" and suffix "srw" give "c:\a.qxl\w_main.srw". The strings must stay alive as locals
  // until the status call returns, because the arrays below hold pointers into them.
  std::u16string library(libraryPath);
  std::u16string suffixText(text::View(suffix));
  // Entries are asked about by their source file: w_main.win as w_main.srw, a Gridlet's gto as srd.
  if (suffixText.substr(0, 2) != u"sr") suffixText = qxlib::SourceSuffixOf(suffixText);
  std::u16string file = std::u16string(text::View(entryName).substr(0, kOpenNameMax)) + u"." + suffixText;
  std::u16string path = library + u"\\" + file;

  InterfacePtr<IQX_SourceControlOperations> operations;
  if (FAILED(client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(operations.Out()))) ||
      !operations)
    return u'x';
  LPCWSTR paths[] = {path.c_str()};
  LPCWSTR libraries[] = {library.c_str()};
  LPCWSTR names[] = {file.c_str()};
  // The call takes parallel arrays, here with one element each. The version buffer is supplied for
  // the call, but its text is not used.
  LONG status = -1;
  WCHAR version[260] = {};
  LPWSTR versions[] = {version};
  if (FAILED(operations->RefreshStatusList(1, paths, libraries, names, kStatusListMode, 1, &status, versions)))
    return u'x';
  WCHAR letter = u'x';
  // The converter is reached through a pointer that can be null; the letter then stays "x", as it
  // does after a failed query.
  if (SMS_StatusToChars) SMS_StatusToChars(1, &status, &letter);
  return letter;
}

// The buffer has one place more than the reported length for the terminator. The text is then cut
// at its real end, because Windows may report a length greater than that of the text it copies. A
// null window gives an empty string.
std::u16string OwnerWindowText(HWND window) {
  int length = window ? GetWindowTextLengthW(window) : 0;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  if (window) GetWindowTextW(window, text.data(), length + 1);
  text.resize(text::Length(text.c_str()));
  return text;
}

}  // namespace

extern "C" LONG PL_SccCheckBeforeOpen(IdeContext* context, HWND owner, void*, LPCWSTR libraryPath,
                                      LPCWSTR entryName, LPCWSTR suffix, LONG warn, WCHAR* state) {
  WCHAR letter = u'x';
  // The answer starts as "may be opened", and only the letters "d" and "r" can change it. Without
  // a context, a source-control client or a library path the letter stays "x" and the entry opens
  // without a question.
  LONG answer = 1;
  InterfacePtr<IQX_SourceControl> client;
  if (context && QX_GetSourceControl &&
      SUCCEEDED(QX_GetSourceControl(context->serviceProvider, client.Out())) && client) {
    if (libraryPath) letter = StateOfEntry(client.Get(), libraryPath, entryName, suffix);
    if (letter == u'd' || letter == u'r') {
      // Without warn nobody is asked: an entry in either state is refused at once.
      if (!warn) {
        answer = 0;
      } else {
        std::u16string caption = OwnerWindowText(owner);
        std::u16string format = qxlib::LoadModuleText(letter == u'd' ? kTextCheckedOutByOther : kTextNotCheckedOut,
                                                      1024);
        std::u16string message = text::Format(format.c_str(), entryName ? entryName : u"");
        // Only an explicit No refuses the entry; any other result of the box leaves the answer at
        // 1.
        if (SysMessageBoxDontAsk(context, owner, message.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION, u"qx",
                                 u"SCC_SkipOpenWarning") == IDNO)
          answer = 0;
        // The owner is repainted at once, before control returns to the caller, so the area the
        // box covered does not wait for the next paint message.
        if (owner) {
          InvalidateRect(owner, nullptr, TRUE);
          UpdateWindow(owner);
        }
      }
    }
  }
  // The letter is written on every path, also when the entry is refused, so a caller that passes
  // state can tell why.
  if (state) *state = letter;
  return answer;
}
