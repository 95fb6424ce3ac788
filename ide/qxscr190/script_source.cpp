// script_source.cpp - the source text a script window shows, read from the library, and its saving.
#include "script_source.h"

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <qxvm190/compile.h>

#include <cstring>
#include <string>

namespace qxscr {
namespace {

// Reads the raw bytes of an entry in blocks of up to 16384. On failure the bytes may hold the part
// read so far, so callers must go by the result.
bool ReadEntryBytes(const std::u16string& library, const std::u16string& entry, std::string* bytes) {
  bytes->clear();
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return false;
  bool read = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0;
  if (read) {
    char buffer[16384];
    int count = 0;
    while ((count = ShrEntryRead(handle, buffer, sizeof buffer)) > 0) bytes->append(buffer, static_cast<size_t>(count));
    // The loop ends on zero or on a negative count: only zero is the end of the entry, so a read
    // that broke off halfway counts as failed.
    read = count == 0;
    ShrEntryClose(handle);
  }
  // Fetched before the library is closed, because that call may overwrite the thread's last error;
  // it is set again below for the caller.
  DWORD error = GetLastError();
  ShrLibraryClose(handle);
  if (!read) SetLastError(error);
  return read;
}

bool WriteEntryBytes(const std::u16string& library, const std::u16string& entry, const std::string& bytes) {
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!handle) return false;
  // A null comment keeps the entry's own.
  bool written = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_WRITE, nullptr) == 0;
  if (written) {
    // Empty text makes no write call and succeeds on the open and close alone; otherwise a short
    // write is a failure.
    written = bytes.empty() ||
              ShrEntryWrite(handle, bytes.data(), static_cast<DWORD>(bytes.size())) == static_cast<int>(bytes.size());
    // The close stands first in the condition so that it runs even after a failed write, and its
    // own failure makes the whole write fail.
    written = ShrEntryClose(handle) == 0 && written;
  }
  DWORD error = GetLastError();
  ShrLibraryClose(handle);
  if (!written) SetLastError(error);
  return written;
}

std::u16string ErrorText(DWORD code) {
  std::u16string message(512, u'\0');
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                message.data(), static_cast<DWORD>(message.size()), nullptr);
  // FormatMessageW returns the length without the NUL, and 0 when it has no text for the code. The
  // empty string then leads to the fallback, such as "Error 1234" for code 1234.
  message.resize(length);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
    message.pop_back();
  return message.empty() ? u"Error " + text::FromUtf8(std::to_string(code)) : message;
}

// The messages the compile left in the session, one line each.
std::u16string TakeMessages(void* session) {
  LONG count = 0;
  VmCompileMessage* messages = VmTakeCompileMessages(session, &count);
  std::u16string lines;
  for (LONG i = 0; i < count; ++i) {
    if (!lines.empty()) lines += u"\r\n";
    lines += u"Line " + text::FromUtf8(std::to_string(messages[i].line)) + u": " +
             (messages[i].text ? messages[i].text : u"");
  }
  // The lines were copied above, so the message array can go back to the session it came from.
  VmFree(session, messages);
  return lines;
}

}  // namespace

// Gives the last letter of the entry's extension: 1002 gives "w", so the object "main" is read
// from "main.srw". An unknown code gives 0, which the caller must test before building a name.
char16_t SourceLetterOfKind(WORD kindCode) {
  static constexpr std::pair<WORD, char16_t> kLetters[] = {{1000, u'a'}, {1002, u'w'}, {1004, u'm'}, {1006, u'd'},
                                                           {1008, u's'}, {1018, u'f'}, {1022, u'u'}, {1032, u'q'},
                                                           {1064, u'p'}, {1076, u'j'}};
  for (auto [code, letter] : kLetters)
    if (code == kindCode) return letter;
  return 0;
}

bool ReadSourceEntry(const std::u16string& library, const std::u16string& entry, std::u16string* text) {
  text->clear();
  std::string bytes;
  if (!ReadEntryBytes(library, entry, &bytes)) return false;
  // UTF-16 takes two bytes a character, so an odd count cannot be such text.
  if (bytes.size() % 2) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  text->resize(bytes.size() / 2);
  std::memcpy(text->data(), bytes.data(), bytes.size());
  // The mark and any closing NULs are storage, not script: the bytes FF FE 41 00 00 00 become
  // three characters and end up as "A".
  if (!text->empty() && text->front() == u'\uFEFF') text->erase(0, 1);
  while (!text->empty() && text->back() == u'\0') text->pop_back();
  return true;
}

// Writes the text into the library first and compiles it from there, since the compile call is
// given only names. The old bytes are held in memory throughout, to be written back if the compile
// fails.
SaveResult SaveAndCompile(const std::u16string& library, const std::u16string& object, char16_t letter,
                          const std::u16string& text) {
  SaveResult result;
  std::u16string entry = object + u".sr" + letter;
  std::string old;
  if (!ReadEntryBytes(library, entry, &old)) {
    result.errors = ErrorText(GetLastError());
    return result;
  }
  // The source keeps the byte-order mark it had.
  std::u16string stored = old.size() >= 2 && std::memcmp(old.data(), u"\uFEFF", 2) == 0 ? u"\uFEFF" + text : text;
  std::string bytes(stored.size() * sizeof(char16_t), '\0');
  std::memcpy(bytes.data(), stored.data(), bytes.size());
  if (!WriteEntryBytes(library, entry, bytes)) {
    result.errors = ErrorText(GetLastError());
    return result;
  }

  IdeContext* context = SysGetContext();
  // The IDE's session is only borrowed. A session opened here is also held in "own", and only that
  // one is torn down below.
  void* session = context ? context->vm : nullptr;
  void* own = nullptr;
  if (!session) {
    LPCWSTR path = library.c_str();
    own = session = VmOpenSession(nullptr, 0, &path, 1, nullptr, 0, nullptr, nullptr);
  }
  bool compiled = false;
  if (session) {
    compiled = VmRegenerateEntry(session, library.c_str(), entry.c_str()) == 1;
    // Kept before the messages are taken, since those calls may change the last error; it is the
    // fallback when the compiler left no lines.
    DWORD code = GetLastError();
    if (!compiled) {
      result.errors = TakeMessages(session);
      if (result.errors.empty()) result.errors = ErrorText(code);
    }
  } else {
    result.errors = ErrorText(GetLastError());
  }
  if (own) {
    // The process pool never ends: the session's library list goes back before its record.
    VmResetSession(own);
    VmPutLibraryList(own, nullptr, 0, 0);
    ShrHeapFree(nullptr, own);
  }
  // Also reached when no session could be opened. The bytes go back as they were read, mark
  // included, and a failure to do so is added to the errors already gathered.
  if (!compiled) {
    // What does not compile is not kept: the library stays as it was, the edit stays in the window.
    if (!WriteEntryBytes(library, entry, old))
      result.errors += u"\r\nThe old source could not be put back: " + ErrorText(GetLastError());
    return result;
  }
  result.saved = true;
  return result;
}

}  // namespace qxscr
