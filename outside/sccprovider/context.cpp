// context.cpp - the provider's settings from its registry key, names against the local project folder, and
// messages to the caller.
#include "context.h"

#include <fcntl.h>
#include <unistd.h>
#include <windows.h>

namespace sccprovider {

namespace {

constexpr char16_t kProviderRoot[] = u"SOFTWARE\\SourceCodeControlProvider";

// The value must be a REG_SZ that fits the 1024-unit buffer. A longer one makes the query fail and
// counts as absent, and value stays as it was on every false answer.
bool ReadText(HKEY key, const char16_t* name, std::u16string& value) {
  WCHAR buffer[1024];
  DWORD size = sizeof buffer, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  // The size comes back in bytes and includes a stored terminator: "abc" with its end is 8 bytes,
  // so 4 units are assigned and the loop below drops the last.
  value.assign(buffer, size / sizeof(WCHAR));
  while (!value.empty() && value.back() == 0) value.pop_back();
  return true;
}

bool ReadNumber(HKEY key, const char16_t* name, DWORD& value) {
  DWORD data = 0, size = sizeof data, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return false;
  value = data;
  return true;
}

}  // namespace

// Defaults go in first, so a missing key or value leaves a usable setting. The lookup takes two
// steps: the root key's ProviderRegKey names the key that holds the real values.
void Context::ReadSettings() {
  settings = ProviderSettings();
  settings.capabilities = kDefaultCapabilities;
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProviderRoot, 0, KEY_READ, &root) != ERROR_SUCCESS) return;
  std::u16string keyPath;
  bool named = ReadText(root, u"ProviderRegKey", keyPath);
  RegCloseKey(root);
  HKEY key = nullptr;
  if (!named || RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::u16string name;
  if (ReadText(key, u"ProviderName", name)) settings.name = text::ToAnsi(name);
  DWORD number = 0;
  if (ReadNumber(key, u"Capabilities", number)) settings.capabilities = static_cast<LONG>(number);
  if (ReadNumber(key, u"CheckoutCommentLength", number)) settings.checkoutCommentLength = static_cast<LONG>(number);
  if (ReadNumber(key, u"CommentLength", number)) settings.commentLength = static_cast<LONG>(number);
  // Only 2 selects the older layout; another number means the current one.
  if (ReadNumber(key, u"CallbackFormat", number)) settings.olderCallbackFormat = number == 2;
  if (ReadNumber(key, u"ReverseCallbacks", number)) settings.reverseCallbacks = number != 0;
  if (ReadNumber(key, u"SkipCallbacks", number)) settings.skipCallbacks = number;
  if (ReadNumber(key, u"Extended", number)) settings.extended = number != 0;
  if (ReadNumber(key, u"InitializeResult", number)) settings.initializeResult = static_cast<LONG>(number);
  if (ReadNumber(key, u"JournalArguments", number)) settings.journalArguments = number != 0;
  RegCloseKey(key);
}

long Context::Resolve(LPCSTR name, FileName& file) const {
  if (!name) return SCC_E_INVALIDFILEPATH;
  file.shown = name;
  if (!platform::FullPath(text::FromAnsi(name), file.full)) return SCC_E_INVALIDFILEPATH;
  size_t rootLength = localRoot.size();
  // With root C:\proj (7 units), C:\proj\a.c has its separator at index 7 and gives the archive
  // name a.c. C:\proj2\a.c has a 2 there and is refused, as is the root itself.
  if (file.full.size() <= rootLength + 1 || file.full[rootLength] != u'\\' ||
      !text::EqualNoCase(std::u16string_view(file.full).substr(0, rootLength), localRoot))
    return SCC_E_INVALIDFILEPATH;
  std::u16string archive = file.full.substr(rootLength + 1);
  file.archive = text::ToUtf8(archive);
  file.key = config.caseSensitive ? file.archive : text::ToUtf8(text::ToLower(archive));
  return SCC_OK;
}

void Context::Report(DWORD kind, const std::string& utf8) const {
  if (textOut && (settings.capabilities & SCC_CAP_TEXTOUT)) textOut(text::ToAnsi(text::FromUtf8(utf8)).c_str(), kind);
}

// A failure without a code still has to be non-zero, because callers treat 0 as success.
long Context::Fail(const ServerError& error) const {
  if (!error.message.empty()) Report(SCC_MSG_ERROR, error.message);
  return error.code ? error.code : SCC_E_NONSPECIFICERROR;
}

CommandOptions Context::TakeOptions(LONG command) {
  // The command indexes the options array, so it is checked first. Out of range answers an empty
  // choice.
  if (command < 0 || command > SCC_COMMAND_OPTIONS) return {};
  CommandOptions taken = options[command];
  options[command] = CommandOptions();
  return taken;
}

Context::~Context() {
  if (localRootFd >= 0) ::close(localRootFd);
}

// An earlier folder's descriptor is closed before the new one is opened. localRootFd stays -1 when
// the path has no host form or the folder cannot be opened, so users of it must allow for that.
void Context::SetLocalRoot(const std::u16string& full) {
  localRoot = full;
  localRootUtf8 = text::ToUtf8(full);
  if (localRootFd >= 0) ::close(localRootFd);
  localRootFd = -1;
  if (!platform::ToHostPath(full, localRootHost)) localRootHost.clear();
  if (!localRootHost.empty()) localRootFd = ::open(localRootHost.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Context* AsContext(LPVOID context) { return static_cast<Context*>(context); }

}  // namespace sccprovider
