// sms_calls.cpp - the provider calls the client makes outside its ordinary operations: the project's file
// list, the differences of one file, the advanced options, adding from the archive, and the text-out
// callback through which the provider reports.
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "scc/sms_binding.h"
#include "scc/source_control_exports.h"

// The destination-library dialog of the entry services; missing, the user is taken to have cancelled.
extern "C" __attribute__((weak)) LONG PL_UtilGetImportLib(void* importContext);

namespace {

// Ids of texts in the module's resources. kTextError to kTextStatus are loaded as labels before a
// provider's line, kTextDeleteFile also as the name of a failed operation; the others are passed
// on by id.
constexpr UINT kTextNotAuthorized = 7013;
constexpr UINT kTextNonspecific = 7014;
constexpr UINT kTextDeleteFile = 7028;
constexpr UINT kTextAccessFailed = 7030;
constexpr UINT kTextNotControlled = 7034;
constexpr UINT kTextError = 7051;
constexpr UINT kTextWarning = 7052;
constexpr UINT kTextInfo = 7053;
constexpr UINT kTextStatus = 7054;
constexpr UINT kTextFileMissing = 7058;
constexpr UINT kTextDiffWait = 7064;
constexpr UINT kTextPlain = 7073;
// Milliseconds, compared with a difference of two GetTickCount readings in SMS_Diff.
constexpr DWORD kDiffWaitLimit = 3000;
constexpr LONG kLodestackCommand = 11;

void LogMessage(UINT id, LPCWSTR insert) { PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, id, insert); }

// A record without a binding counts as unconnected. Callers then use a null binding, for which
// SmsProviderFunction gives a null function, so one test of the function covers the connection,
// the binding and the export.
bool IsConnected(const SMS_Connection* connection) { return connection && connection->binding; }

// The length test comes first because the subtraction is unsigned: a name shorter than the suffix
// would otherwise give a huge start and make substr throw.
bool EndsWithNoCase(std::u16string_view name, std::u16string_view suffix) {
  return name.size() >= suffix.size() && text::EqualNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// A listed name passes when it lies directly inside one of the given folders.
bool IsDirectlyInside(const SMS_BuildListContext& list, std::u16string_view name) {
  for (LONG i = 0; i < list.fileCount; ++i) {
    if (!list.fileNames[i]) continue;
    std::u16string_view folder(list.fileNames[i], static_cast<size_t>(list.nameLengths[i]));
    // The length was measured once by SMS_BuildList and lies at the same index as its name, so the
    // two arrays must stay parallel.
    if (name.size() < folder.size() || !text::EqualNoCase(name.substr(0, folder.size()), folder)) continue;
    // "C:\p2.qxl" is not inside "C:\p": a separator must follow, unless the folder ends in one.
    size_t rest = folder.size();
    if (folder.empty() || folder.back() != u'\\') {
      if (rest >= name.size() || name[rest] != u'\\') continue;
      ++rest;
    }
    if (rest >= name.size()) return false;
    // What follows the separator must hold no further one. With folder "C:\p", "C:\p\a.qxl" leaves
    // "a.qxl" and passes, while "C:\p\sub\a.qxl" leaves "sub\a.qxl" and fails.
    return name.substr(rest).find(u'\\') == std::u16string_view::npos;
  }
  return false;
}

// No collection lets every name through, but an empty one, or one that cannot be enumerated, lets
// none through. One matching suffix is enough; items that are not strings are skipped.
bool PassesSuffixes(ICollectionObject* suffixes, std::u16string_view name) {
  if (!suffixes) return true;
  InterfacePtr<IEnumObjects> items;
  if (FAILED(suffixes->Enumerate(items.Out())) || !items) return false;
  IUnknown* next = nullptr;
  while (items->Next(1, &next, nullptr) == S_OK && next) {
    // Next hands over a reference with the item; adopting it releases it at the end of each turn,
    // the early return and the continue included.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IStringObject> text;
    LPCWSTR buffer = nullptr;
    if (FAILED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()))) || !text ||
        FAILED(text->GetBuffer(&buffer)) || !buffer)
      continue;
    if (EndsWithNoCase(name, buffer)) return true;
  }
  return false;
}

// The current workspace's operations interface, where the names are made multibyte.
InterfacePtr<IQX_SourceControlOperations> WorkspaceOperations() {
  // The result stays empty when there is no workspace or the accessor is not linked in;
  // SMS_BuildList then falls back to its own conversion.
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (workspace && QX_GetSourceControlOperations) QX_GetSourceControlOperations(workspace.Get(), operations.Out());
  return operations;
}

}  // namespace

extern "C" void SMS_NoOp(void*) {}

// Answers from the table kept in the binding, without calling the provider, so it is cheap enough
// to ask repeatedly.
extern "C" LONG SMS_HasAdvancedOptions(SMS_Connection* connection, LONG command) {
  if (!connection || !connection->binding) return 0;
  // Pairs an SCC command with its place in advancedOptions, as the two orders differ: command 7
  // reads place 5, command 0 reads place 6. A command not listed, such as 6, gets 0.
  static constexpr struct {
    LONG command;
    int place;
  } kPlaces[] = {{4, 0}, {5, 1}, {2, 2}, {1, 3}, {3, 4}, {7, 5}, {0, 6}, {10, 7}};
  for (const auto& place : kPlaces)
    if (place.command == command) return connection->binding->advancedOptions[place.place];
  return 0;
}

// Answers 1 for SCC_OK alone, so a cancelled dialog and a failed call look the same to the caller.
extern "C" LONG SMS_ShowAdvancedOptions(SMS_Connection* connection, LONG command, LPCMDOPTS* options) {
  SMS_Binding* binding = IsConnected(connection) ? connection->binding : nullptr;
  auto show = qxlib::SmsProviderFunction<decltype(&SccGetCommandOptions)>(binding, kSccGetCommandOptions);
  if (!show || !binding->providerContext) return 0;
  return show(binding->providerContext, GetActiveWindow(), command, options) == SCC_OK ? 1 : 0;
}

// Writes one letter per status, so letters must have room for count characters. A file the user
// has checked out gets a zero character, which means the result cannot be read as a terminated
// string.
extern "C" LONG SMS_StatusToChars(LONG count, const LONG* statuses, WCHAR* letters) {
  for (LONG i = 0; i < count; ++i) {
    LONG status = statuses[i];
    // The order of the tests decides when several bits are set: deleted wins over checked out, and
    // the user's own check-out wins over somebody else's.
    if (status == kSccStatusInvalid || status == 0 || (status & kSccDeleted))
      letters[i] = u'x';
    else if (status & kSccOutByUser)
      letters[i] = 0;
    else if (status & kSccOutOther)
      letters[i] = u'd';
    else
      letters[i] = u'r';
  }
  return 1;
}

extern "C" LONG SMS_AddFromScc(SMS_Connection* connection) {
  SMS_Binding* binding = IsConnected(connection) ? connection->binding : nullptr;
  auto add = qxlib::SmsProviderFunction<decltype(&SccAddFromScc)>(binding, kSccAddFromScc);
  // An exported function is not enough; the provider must also have declared the capability. The
  // function is tested first, which keeps a null binding from being read.
  if (!add || !connection->importContext || !(binding->capabilities & SCC_CAP_ADDFROMSCC)) return 0;
  // The user chooses the destination library before the provider is asked, so a cancel here ends
  // the operation without a provider call.
  if (!PL_UtilGetImportLib || !PL_UtilGetImportLib(connection->importContext)) return 0;
  LONG count = 0;
  LPCSTR* names = nullptr;
  add(binding->providerContext, GetActiveWindow(), &count, &names);
  return 0;
}

namespace {
// Set while the client asks for a provider's lines instead of only logging them.
thread_local std::vector<std::u16string>* t_capturedText = nullptr;

// Strips blanks, tabs and line ends from both ends; null or all-blank text gives an empty string.
// For "  Checked out\r\n" first is 2 and last is 12, so 11 characters remain.
std::u16string TrimmedProviderText(LPCSTR text) {
  std::u16string body = text::FromAnsi(text ? text : "");
  const size_t first = body.find_first_not_of(u" \t\r\n");
  const size_t last = body.find_last_not_of(u" \t\r\n");
  return first == std::u16string::npos ? std::u16string() : body.substr(first, last - first + 1);
}
}  // namespace

// Gets its lines by redirecting SMS_TextOut for the length of one provider call, which is why the
// text-out capability is required besides the properties one.
bool qxlib::SmsPropertyLines(SMS_Connection* connection, LPCWSTR path, std::vector<std::u16string>& lines) {
  SMS_Binding* binding = IsConnected(connection) ? connection->binding : nullptr;
  auto properties = qxlib::SmsProviderFunction<decltype(&SccProperties)>(binding, kSccProperties);
  if (!properties || !path || !(binding->capabilities & SCC_CAP_PROPERTIES) ||
      !(binding->capabilities & SCC_CAP_TEXTOUT))
    return false;
  BOOL lost = FALSE;
  LPSTR name = ShrWideToMb(connection->pool, path, &lost);
  // A lost character would make the name stand for a different file, so the provider is not asked
  // at all.
  if (!name || lost) {
    ShrHeapFree(connection->pool, name);
    return false;
  }
  std::vector<std::u16string> captured;
  // SMS_TextOut finds this vector through a thread-local pointer, so lines are captured when the
  // provider reports on the calling thread. The pointer must be cleared before the vector goes out
  // of scope, or a later report would write into a dead object.
  t_capturedText = &captured;
  // Without a window the provider reports the properties through its text-out.
  const long code = properties(binding->providerContext, nullptr, name);
  t_capturedText = nullptr;
  ShrHeapFree(connection->pool, name);
  // Lines reach the caller's vector after success alone; a failure leaves it as it was, and
  // success adds to what it already held.
  if (code != SCC_OK) return false;
  for (std::u16string& line : captured)
    if (!line.empty()) lines.push_back(std::move(line));
  return true;
}

// Every path answers SCC_MSG_RTN_OK, even when nothing could be logged, so a missing context or
// properties object does not tell the provider to stop its operation.
extern "C" LONG SMS_TextOut(LPCSTR text, DWORD kind) {
  // A captured line is the caller's to log.
  if (t_capturedText) {
    t_capturedText->push_back(TrimmedProviderText(text));
    return SCC_MSG_RTN_OK;
  }
  // The callback receives just a text and its kind, no connection record, so the provider's name
  // and the log level are fetched through the current context.
  IdeContext* context = SysGetContext();
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (!context || !QX_GetSourceControlProperties ||
      FAILED(QX_GetSourceControlProperties(context->application, properties.Out())) || !properties)
    return SCC_MSG_RTN_OK;
  std::u16string line;
  InterfacePtr<IStringObject> provider;
  LPCWSTR name = nullptr;
  if (SUCCEEDED(properties->GetProvider(provider.Out())) && provider && SUCCEEDED(provider->GetBuffer(&name)) && name) {
    line = name;
    if (line.size() > 519) line.resize(519);
    line += u' ';
  }
  // The result of the query is not tested; 1 is the level used if the call leaves the variable
  // alone.
  LONG level = 1;
  properties->GetTextOutLevel(&level);
  UINT label = kind == SCC_MSG_INFO ? kTextInfo
               : kind == SCC_MSG_WARNING ? kTextWarning
               : kind == SCC_MSG_ERROR ? kTextError
               : kind == SCC_MSG_STATUS ? kTextStatus
                                        : 0;
  // An unknown kind has no label and gets a bare colon: provider "PVCS" with the text "done" gives
  // "PVCS : done".
  line += label ? qxlib::LoadModuleText(label, 40) : std::u16string(u": ");
  const std::u16string body = TrimmedProviderText(text);
  line += body;
  PL_UtilWriteSmsLog(line.c_str(), level, 1);
  // Status texts also go to the status line, there without the provider's name and label.
  if (kind == SCC_MSG_STATUS) SysShowStatus(context, qxlib::ModuleInstance(), kTextPlain, 0, body.c_str());
  return SCC_MSG_RTN_OK;
}

// Releases a list together with the names and items its nodes point to. The name goes before its
// item, which holds the only pointer to it, and the list itself goes last because the loop walks
// its nodes.
extern "C" void SMS_FreeList(SMS_Connection* connection, ShrList* list) {
  if (!list) return;
  // Items come from the connection's pool; without a connection the list's own pool stands in,
  // which is the same one for lists made by SMS_BuildList.
  ShrPool* pool = connection ? connection->pool : list->pool;
  for (ShrListNode* node = list->first; node; node = node->next) {
    auto* item = static_cast<SMS_ListItem*>(node->data);
    if (!item) continue;
    ShrHeapFree(pool, item->fileName);
    ShrHeapFree(pool, item);
  }
  ShrListDestroy(list);
}

// Called by the provider for each file while SMS_BuildList runs. TRUE lets the listing go on, so
// filtered files answer TRUE too; FALSE ends it and is kept for an item that cannot be allocated
// or appended.
extern "C" BOOL SMS_PopulateListCallback(LPVOID callerData, BOOL addKeep, LONG status, LPCSTR fileName) {
  auto* connection = static_cast<SMS_Connection*>(callerData);
  if (status == 0 || status == kSccStatusInvalid) return TRUE;
  // The context exists just while a build is running; a call at another time is ignored.
  if (!IsConnected(connection) || !connection->binding->buildListContext || !fileName) return TRUE;
  auto& list = *static_cast<SMS_BuildListContext*>(connection->binding->buildListContext);
  LPWSTR name = ShrMbToWide(connection->pool, fileName);
  if (!name) return TRUE;
  std::u16string_view view(name);
  // The folder test applies when the caller passed directories; otherwise the suffixes alone
  // decide.
  bool keep = (!(list.flags & kSmsListDirectories) || IsDirectlyInside(list, view)) && PassesSuffixes(list.suffixes, view);
  if (!keep) {
    ShrHeapFree(connection->pool, name);
    return TRUE;
  }
  auto* item = static_cast<SMS_ListItem*>(ShrHeapAlloc(connection->pool, sizeof(SMS_ListItem), 0));
  // The list stores the item's address, so the item can be filled after it is appended. From then
  // on the list owns both item and name; when the append fails, neither is reachable from it and
  // both are freed here.
  if (!item || !ShrListAppend(list.results, item)) {
    if (item) ShrHeapFree(connection->pool, item);
    ShrHeapFree(connection->pool, name);
    return FALSE;
  }
  *item = SMS_ListItem{addKeep, status, name};
  return TRUE;
}

// Answers 1 and passes the list to the caller, who releases it with SMS_FreeList; the list may be
// empty. On 0, *out is null. The provider delivers the files through SMS_PopulateListCallback,
// which finds its state in the binding.
QX_SCC_EXPORT LONG SMS_BuildList(SMS_Connection* connection, LONG count, LPCWSTR* names, LONG flags,
                                 ICollectionObject* suffixes, ShrList** out) {
  if (out) *out = nullptr;
  SMS_Binding* binding = IsConnected(connection) ? connection->binding : nullptr;
  auto populate = qxlib::SmsProviderFunction<decltype(&SccPopulateList)>(binding, kSccPopulateList);
  if (!binding || !(binding->capabilities & SCC_CAP_POPULATELIST) || !populate) return 0;
  ShrPool* pool = connection->pool;
  // The binding has room for one context, so builds on one connection must not overlap. One still
  // present here is taken as left over and released.
  if (auto* left = static_cast<SMS_BuildListContext*>(binding->buildListContext)) {
    SMS_FreeList(connection, left->results);
    ShrHeapFree(pool, left->nameLengths);
    ShrHeapFree(pool, left);
    binding->buildListContext = nullptr;
  }
  auto* list = static_cast<SMS_BuildListContext*>(ShrHeapAlloc(pool, sizeof(SMS_BuildListContext), 0));
  if (!list) return 0;
  // A count without names, or a negative one, becomes zero, so no loop below touches names.
  LONG files = count > 0 && names ? count : 0;
  *list = SMS_BuildListContext{files, names, flags, ShrListCreate(pool, 0), nullptr, suffixes};
  if (files) list->nameLengths = static_cast<LONG*>(ShrHeapAlloc(pool, sizeof(LONG) * static_cast<size_t>(files), 0));
  if (!list->results || (files && !list->nameLengths)) {
    ShrListDestroy(list->results);
    ShrHeapFree(pool, list->nameLengths);
    ShrHeapFree(pool, list);
    return 0;
  }
  for (LONG i = 0; i < files; ++i) list->nameLengths[i] = names[i] ? static_cast<LONG>(text::Length(names[i])) : 0;
  // Must be set before the provider is called: the callback receives the connection alone and
  // reaches the filters and the result list through it.
  binding->buildListContext = list;

  // The workspace's operations make the names multibyte; without them the names are made here, since a
  // count with no names would have the provider read a list that is not there.
  InterfacePtr<IQX_SourceControlOperations> operations = files ? WorkspaceOperations() : InterfacePtr<IQX_SourceControlOperations>();
  char** multibyte = nullptr;
  bool own = false;
  bool converted = true;
  if (operations) {
    if (FAILED(operations->BuildFileArray(files, names, &multibyte))) multibyte = nullptr;
  }
  if (files && !multibyte) {
    // Remembers who made the array, because the pool's and the workspace's are released in
    // different ways.
    own = true;
    multibyte = static_cast<char**>(ShrHeapAlloc(pool, sizeof(char*) * static_cast<size_t>(files), 0));
    converted = multibyte != nullptr;
    for (LONG i = 0; converted && i < files; ++i) {
      multibyte[i] = nullptr;
      BOOL lost = FALSE;
      // A null name is passed as an empty string, so the provider meets no null pointer and the
      // positions still match the caller's.
      multibyte[i] = ShrWideToMb(pool, names[i] ? names[i] : u"", &lost);
      if (!multibyte[i] || lost) {
        std::u16string line = std::u16string(u"Cannot pass the file name \"") + (names[i] ? names[i] : u"") +
                              u"\" to the SCC provider: a character is outside the code page.";
        PL_UtilWriteSmsLog(line.c_str(), 1, 1);
        converted = false;
      }
    }
  }
  // Starts as a failure so that a name that could not be converted, which skips the provider call,
  // is not taken for success.
  LONG result = SCC_E_NONSPECIFICERROR;
  if (converted) {
    bool lodestack = std::u16string_view(binding->providerName) == u"Lodestack";
    result = populate(binding->providerContext, lodestack ? kLodestackCommand : SCC_COMMAND_GET, files,
                      const_cast<LPCSTR*>(multibyte), &SMS_PopulateListCallback, connection, nullptr, flags);
  }
  if (own && multibyte) {
    for (LONG i = 0; i < files; ++i)
      if (multibyte[i]) ShrHeapFree(pool, multibyte[i]);
    ShrHeapFree(pool, multibyte);
  } else if (operations && multibyte) {
    operations->FreeFileArray(files, multibyte);
  }
  LONG answer = 0;
  if (result == SCC_OK) {
    if (out) *out = list->results;
    // Ownership has passed to the caller; without clearing the pointer, the clean-up below would
    // free the list just handed out.
    list->results = nullptr;
    answer = 1;
  } else if (converted) {
    LogMessage(kTextNonspecific, u"SccPopulateList()");
  }
  if (list->results) SMS_FreeList(connection, list->results);
  ShrHeapFree(pool, list->nameLengths);
  ShrHeapFree(pool, list);
  binding->buildListContext = nullptr;
  return answer;
}

// Takes the error code first, as a later call may overwrite it; callers must therefore come here
// straight after the failed one. Deleting a file that is already gone is not reported.
extern "C" void SMS_ReportFileError(SMS_Connection*, UINT operation) {
  DWORD error = GetLastError();
  if (operation == kTextDeleteFile && error == ERROR_FILE_NOT_FOUND) return;
  // The operation is itself the id of a text, which is inserted into the message beside the error
  // code.
  std::u16string name = qxlib::LoadModuleText(operation, 41);
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, 7029, static_cast<long>(error), name.c_str());
}

extern "C" LONG SMS_DeleteFile(SMS_Connection* connection, LPCWSTR path) {
  if (!IsConnected(connection) || !connection->binding->deleteAllowed || !path) return 0;
  // DeleteFileW refuses a read-only file, so the attribute is cleared first. A failure here needs
  // no test, since the deletion reports its own.
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  BOOL deleted = DeleteFileW(path);
  if (!deleted) SMS_ReportFileError(connection, kTextDeleteFile);
  return deleted ? 1 : 0;
}

// Answers 1 for equal, 2 for different and -1 when there is no verdict. Mode 1 is a quick
// comparison of contents without a report; mode 0 lets the provider show the differences and
// reports failures to the user.
extern "C" LONG SMS_Diff(SMS_Connection* connection, LPCWSTR path, LONG deleteAfter, LONG mode) {
  SMS_Binding* binding = IsConnected(connection) ? connection->binding : nullptr;
  auto diff = qxlib::SmsProviderFunction<decltype(&SccDiff)>(binding, kSccDiff);
  LONG answer = -1;
  if (diff && path) {
    std::u16string_view provider(binding->providerName);
    BOOL lost = FALSE;
    LPSTR name = ShrWideToMb(connection->pool, path, &lost);
    if (!name || lost) {
      std::u16string line = std::u16string(u"Cannot pass the file name \"") + path +
                            u"\" to the SCC provider: a character is outside the code page.";
      PL_UtilWriteSmsLog(line.c_str(), 1, 1);
    } else {
      LONG flags = mode == 1 ? (provider == u"MKS Source Integrity" ? SCC_DIFF_QD_CONTENTS
                                                                     : SCC_DIFF_QD_CONTENTS | SCC_DIFF_IGNORESPACE)
                             : 0;
      DWORD started = GetTickCount();
      LONG result = diff(binding->providerContext, GetActiveWindow(), name, flags, nullptr);
      // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100
      // gives 0x200, that is 512 ms.
      DWORD took = GetTickCount() - started;
      bool logged = false;
      if (result == SCC_OK) {
        answer = 1;
      } else if (result == SCC_I_FILEDIFFERS) {
        answer = 2;
      } else if (result == SCC_E_FILENOTCONTROLLED) {
        // Logged in both modes, unlike the failures below, which a quick comparison shows through
        // its -1 alone.
        LogMessage(kTextNotControlled, u"SccDiff()");
        logged = true;
      } else if (mode == 0) {
        logged = true;
        if (result == SCC_E_FILENOTEXIST)
          LogMessage(kTextFileMissing, path);
        else
          LogMessage(result == SCC_E_NOTAUTHORIZED  ? kTextNotAuthorized
                     : result == SCC_E_ACCESSFAILURE ? kTextAccessFailed
                                                     : kTextNonspecific,
                     u"SccDiff()");
      }
      if (binding->logLevel >= 2) {
        std::u16string line = u"SccDiff(" + std::u16string(path) + u"):   " + u"RC=" + text::Format(u"%d", result);
        PL_UtilWriteSmsLog(line.c_str(), 2, 3);
      }
      // These providers show their report in a window of their own and return at once: wait for the user.
      bool ownReport = provider == u"PVCS" || provider == u"MKS Source Integrity";
      // The box holds back the deletion below while the user reads the report. A call that took
      // 200 ms brings it up; one of 5000 ms is taken to have waited by itself.
      if (mode == 0 && !logged && ownReport && took < kDiffWaitLimit)
        SysMessageBoxRes(qxlib::SmsIdeContext(connection), GetActiveWindow(), binding->title, 0x30,
                         qxlib::ModuleInstance(), kTextDiffWait);
    }
    if (name) ShrHeapFree(connection->pool, name);
  }
  // Runs whatever the comparison gave, even when the provider has no diff function or the name
  // could not be converted, so the caller's file does not stay behind.
  if (binding && deleteAfter && binding->deleteAllowed && path) {
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path) && mode == 0) SMS_ReportFileError(connection, kTextDeleteFile);
  }
  return answer;
}
