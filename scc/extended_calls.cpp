// extended_calls.cpp - the extended status query, the extended check-out, check-in and undo, the callback
// they share, the entry-list update with their revision texts, and the capability probes.
#include "scc/extended_calls.h"

#include <qxshr190.h>
#include <win/text.h>

#include <atomic>
#include <cstring>
#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/module_instance.h"
#include "scc/sms_binding.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"

namespace {

// Splits a caller's file list into chunks and passes each to one of the provider's extended
// functions, with a callback that files the answers in the caller's arrays. A working record is
// aimed at each chunk's slice, so the callback sees only that chunk while its writes land in the
// whole request. The callback format found by the first answer is stored on the client and reused
// by later chunks and calls. Check-in, check-out and undo share one frame driven by a row of
// constants, while the status query has its own loop. After the last chunk the collected texts are
// copied into the request's entry list, if it has one. The capability probes run these same
// operations on a made-up file name and drop a function the provider does not support.
constexpr LONG kExtendedDefaultChunk = 25;
// As an HRESULT this has the high bit set, so FAILED() holds. Its low word is 0xFFF2, the value
// ProbeExtended looks for.
constexpr HRESULT kExtendedNotSupported = static_cast<HRESULT>(0xFFFFFFF2);  // the provider's -14 itself
// Positive, so FAILED() is false: a cancelled operation is not recorded as a failure.
constexpr HRESULT kExtendedCancelled = 1;
constexpr size_t kExtendedNameLimit = 260;

constexpr UINT kExtendedNotAuthorized = 7013;
constexpr UINT kExtendedNonspecific = 7014;
constexpr UINT kExtendedAccessFailed = 7030;
constexpr UINT kExtendedCanceled = 7031;
constexpr UINT kExtendedCheckedOut = 7032;
constexpr UINT kExtendedNotControlled = 7034;
constexpr UINT kExtendedNotCheckedOut = 7035;
constexpr UINT kExtendedConflict = 7036;
constexpr UINT kExtendedMergeError = 7037;
constexpr UINT kExtendedProjectNotOpen = 7043;

// How a provider code is reported: its message and insert, and whether it is logged at once rather than kept
// pending for the chunks after it.
enum class ExtendedInsert { kOperation, kProject, kSpace };
struct ExtendedMessage {
  long code;
  // Zero marks an unused slot of a row's table.
  UINT id;
  ExtendedInsert insert;
  // When false, the message stays pending and is logged again after each later chunk until another
  // replaces it or a not-supported answer clears it.
  bool atOnce;
};

// One extended operation's row; codes not listed take 7014 with the operation's name.
struct ExtendedRow {
  const char16_t* name;     // "SccCheckinEx()"
  // Without parentheses, because LogCallbackCount adds its own text after the name.
  const char16_t* logName;  // "SccCheckinEx"
  SmsFunction function;
  // Copied to the working record for the callback: 1 makes it take the answer's secondText, and
  // any other value takes revision.
  LONG textChoice;
  // Slots beyond the listed ones are zero-filled, which ExtendedMessageOf relies on to skip them.
  // Check-out uses nine of the ten.
  ExtendedMessage messages[10];
};

const ExtendedRow kExtendedCheckin{
    u"SccCheckinEx()", u"SccCheckinEx", kSccCheckinEx, 1,
    {{-26, kExtendedNotAuthorized, ExtendedInsert::kOperation, false},
     {-19, kExtendedMergeError, ExtendedInsert::kSpace, false},
     {-18, kExtendedMergeError, ExtendedInsert::kSpace, false},
     {-9, kExtendedConflict, ExtendedInsert::kSpace, false},
     {-8, kExtendedAccessFailed, ExtendedInsert::kOperation, false},
     {-4, kExtendedNotCheckedOut, ExtendedInsert::kOperation, false}}};
const ExtendedRow kExtendedCheckout{
    u"SccCheckoutEx()", u"SccCheckoutEx", kSccCheckoutEx, 2,
    {{-26, kExtendedNotAuthorized, ExtendedInsert::kOperation, false},
     {-25, kExtendedProjectNotOpen, ExtendedInsert::kProject, false},
     {-19, kExtendedMergeError, ExtendedInsert::kSpace, false},
     {-18, kExtendedMergeError, ExtendedInsert::kSpace, false},
     {-11, kExtendedNotControlled, ExtendedInsert::kOperation, true},
     {-8, kExtendedAccessFailed, ExtendedInsert::kOperation, false},
     {-7, kExtendedCheckedOut, ExtendedInsert::kOperation, true},
     {-6, kExtendedCheckedOut, ExtendedInsert::kOperation, true},
     {-5, kExtendedCheckedOut, ExtendedInsert::kOperation, true}}};
const ExtendedRow kExtendedUncheckout{
    u"SccUncheckoutEx()", u"SccUncheckoutEx", kSccUncheckoutEx, 3,
    {{-26, kExtendedNotAuthorized, ExtendedInsert::kOperation, false},
     {-11, kExtendedNotControlled, ExtendedInsert::kOperation, true},
     {-8, kExtendedAccessFailed, ExtendedInsert::kOperation, false}}};

// Finds the code in the row by linear search and returns the message by value. A code the row does
// not list gets a message built on the spot: -4 is "not checked out" for a check-in, but falls
// through to the nonspecific message for an undo.
ExtendedMessage ExtendedMessageOf(const ExtendedRow& row, long code) {
  for (const ExtendedMessage& message : row.messages)
    if (message.id != 0 && message.code == code) return message;
  return {code, kExtendedNonspecific, ExtendedInsert::kOperation, false};
}

void LogExtendedMessage(const ExtendedRow& row, const ExtendedMessage& message, LONG level,
                        const SMS_Binding* binding) {
  LPCWSTR insert = row.name;
  if (message.insert == ExtendedInsert::kSpace) insert = u" ";
  // The binding is read for this insert only; a binding without settings gives an empty project
  // name.
  if (message.insert == ExtendedInsert::kProject) insert = binding->settings ? binding->settings->projectName : u"";
  PL_UtilLogMessageId(qxlib::ModuleInstance(), level, 1, message.id, insert);
}

// The default stands when there is no properties object, since GetMaxArraySize is then not called
// to overwrite it.
LONG ChunkSize(CQX_SourceControl& client) {
  LONG chunk = kExtendedDefaultChunk;
  if (CQX_SourceControlProperties* properties = client.PropertiesObject()) properties->GetMaxArraySize(&chunk);
  // A size below one would never move on.
  return chunk < 1 ? kExtendedDefaultChunk : chunk;
}

// Reads back the level that ProbeExtended sets on the same properties object; this is how a probe
// changes the level of the messages its trial logs.
LONG MessageLevel(CQX_SourceControl& client) {
  LONG level = 1;
  if (CQX_SourceControlProperties* properties = client.PropertiesObject()) properties->GetTextOutLevel(&level);
  return level;
}

// The working record of one call, pointed at a chunk of the caller's arrays.
void AimAtChunk(QueryInfoExCallbackRecord& working, const QueryInfoExCallbackRecord& request, char** files, LONG done,
                LONG n, LONG format) {
  // Index i in the chunk is index done + i in the caller's arrays. With 60 files and a chunk of
  // 25, done runs 0, 25, 50 and the last n is 10. The pool and the text choice are left alone, as
  // they hold for the whole call.
  working.count = n;
  // Must restart at zero for each chunk: it is both the count that gets logged and the place where
  // FindAnsweredFile begins.
  working.processed = 0;
  // An array the caller did not supply stays null; adding an offset to it would defeat the
  // callback's null tests.
  working.answered = request.answered ? request.answered + done : nullptr;
  working.versions = request.versions ? request.versions + done : nullptr;
  working.files = files + done;
  working.format = format;
}

// Byte texts compared as they stand, ignoring the case of ASCII letters.
bool SameMultibyteName(const char* a, const char* b) {
  // Unsigned bytes keep values above 0x7F out of the letter ranges. Such bytes are not folded, so
  // they must match exactly.
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    // Both bytes are equal here, so a zero means both names ended together.
    if (!x) return true;
  }
}

// Returns the index within the chunk, or -1. The search starts at the number of answers so far and
// wraps round, so a provider answering in order costs one comparison per file. With count 3 and
// processed 1 it looks at 1, 2, then 0.
LONG FindAnsweredFile(const QueryInfoExCallbackRecord& record, const char* name) {
  auto* const* files = static_cast<char* const*>(record.files);
  if (!files || !name) return -1;
  // Clamped because processed also counts answers that matched no file, and can pass the chunk's
  // size if the provider calls back more often than it has files.
  const LONG from = record.processed < record.count ? record.processed : record.count;
  for (LONG i = from; i < record.count; ++i)
    if (files[i] && SameMultibyteName(files[i], name)) return i;
  for (LONG i = 0; i < from; ++i)
    if (files[i] && SameMultibyteName(files[i], name)) return i;
  return -1;
}

// Reached when the answered name is not in the chunk, or when it is but the chosen text is null.
void LogUnprocessedRevision(const SccRevisionInfo& info) {
  std::u16string line = u"Unable to process revision information for ";
  if (info.fileName) {
    std::u16string name = text::FromAnsi(info.fileName);
    // Keeps a provider's overlong name from swelling the log line; the limit counts UTF-16 units
    // after conversion.
    if (name.size() > kExtendedNameLimit) name.resize(kExtendedNameLimit);
    line += name;
  } else {
    line += u"<Bad lpFileName pointer>";
  }
  if (!info.revision) line += u"  <NULL revision number>";
  PL_UtilWriteSmsLog(line.c_str(), 0, 1);
}

// The chunk's answer count against its size, in the log.
void LogCallbackCount(const char16_t* logName, LONG n, LONG processed, LONG logLevel, const char16_t* prefix) {
  // A mismatch is logged whatever the log level, a match only from level 2 up. The count is of
  // callbacks, not distinct files, so two answers for one file and none for another still look
  // equal.
  if (processed != n) {
    std::u16string line = std::u16string(prefix) + logName +
                          text::Format(u" called with %d files.  %d callbacks processed.", n, processed);
    PL_UtilWriteSmsLog(line.c_str(), 2, 1);
  } else if (logLevel >= 2) {
    std::u16string line = std::u16string(logName) + text::Format(u"(): %d files.", n);
    PL_UtilWriteSmsLog(line.c_str(), 2, 3);
  }
}

// The four functions in the order of the binding's probed words.
int ProbeIndex(SmsFunction function) { return function - kSccQueryInfoEx; }

// Shared by all bindings and threads of the process. The atomic increment gives concurrent probes
// different numbers, and the process id in the name separates processes.
std::atomic<unsigned> g_probeSerial{0};

// A file of the local project folder that no file there has: the trials do change what they touch.
std::u16string ProbeFileName(const SMS_Binding& binding) {
  std::u16string folder = binding.settings ? std::u16string(binding.settings->localProjectPath) : std::u16string();
  if (folder.size() > MAX_PATH) folder.resize(MAX_PATH);
  for (;;) {
    std::u16string path = folder + u"\\" +
                          text::Format(u"testscc-%lx-%x.txt", static_cast<unsigned long>(GetCurrentProcessId()),
                                       ++g_probeSerial);
    // Also true when the attributes cannot be read for another reason, such as a missing folder,
    // so the loop ends there too. An existing file costs one more round with the next serial.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
  }
}

}  // namespace

// Matches the answer to a file of the current chunk, marks it answered and stores a copy of its
// text. Null arguments and, in the sized format, records whose kind is not 1 are passed over
// without being counted.
LONG QueryInfoExCallback(LPVOID callerData, const SccRevisionInfo* info) {
  auto* record = static_cast<QueryInfoExCallbackRecord*>(callerData);
  if (!record || !info) return 1;
  // Decided once, from the first record's size field. The operation loops save the result on the
  // client, so the test is skipped from then on.
  if (record->format == kSccCallbackFormatUnknown)
    record->format = info->size == SCC_REVISION_INFO_SIZE ? kSccCallbackFormatSized : kSccCallbackFormatOlder;
  // The kind field is read only once the record is known to have the sized layout.
  if (record->format == kSccCallbackFormatSized && info->kind != 1) return 1;
  const LONG found = FindAnsweredFile(*record, info->fileName);
  LPCSTR chosen = record->textChoice == 1 ? info->secondText : info->revision;
  if (found >= 0) {
    // Set before the text is examined, so a file answered without a text still counts as answered,
    // though it is logged as unprocessed below.
    if (record->answered) record->answered[found] = 1;
    if (chosen) {
      if (record->versions) {
        // A second answer for the same file replaces the first. The slots must therefore hold null
        // or memory from the request's pool when the call begins.
        ShrHeapFree(record->pool, record->versions[found]);
        record->versions[found] = ShrHeapStrDupMultiByte(record->pool, chosen);
      }
      ++record->processed;
      return 1;
    }
  }
  LogUnprocessedRevision(*info);
  // Unmatched answers are counted too, which also moves the starting point of the next search.
  ++record->processed;
  return 1;
}

// Uses the request's own count, not a chunk's, so both names and versions must have at least that
// many elements.
LONG UpdateEntryVersions(CQX_SourceControl*, QueryInfoExCallbackRecord* request, LPCWSTR* names) {
  if (!request || !request->records || !request->versions || !names) return 0;
  LONG matched = 0;
  for (LONG i = 0; i < request->count; ++i) {
    // A file without an answer or with an empty text leaves its entry's existing version as it is.
    LPCWSTR revision = request->versions[i];
    if (!revision || !*revision || !names[i]) continue;
    // The walk starts at the first node not yet matched in order: names in the list's order cost one look each.
    LONG position = 0;
    // matched is the number of leading nodes already taken in order. For a list A, B, C and names
    // C, A, B, C is found at position 2 and matched stays 0; A then raises it to 1 and B to 2.
    // Raising it on every hit would make the walk skip nodes whose names come later.
    ShrListNode* node = request->records->first;
    for (; node && position < matched; node = node->next) ++position;
    for (; node; node = node->next, ++position) {
      auto* entry = static_cast<SccFileRecord*>(node->data);
      if (!entry || !entry->fullPath || lstrcmpiW(entry->fullPath, names[i]) != 0) continue;
      ShrHeapFree(request->pool, entry->version);
      // A separate copy: the entry and the request's text array each own their string, so either
      // can be freed alone.
      entry->version = ShrHeapStrDup(request->pool, revision, 0);
      if (position == matched) ++matched;
      break;
    }
  }
  return 0;
}

LONG CQX_SourceControl::CallbackFormat() const { return m_callbackFormat.load(); }

// Atomic like the read, but the loops load and store around a whole provider call, not as one
// step.
void CQX_SourceControl::SetCallbackFormat(LONG format) { m_callbackFormat = format; }

HRESULT CQX_SourceControl::QueryInfoEx(LONG count, LPCWSTR* paths, LONG* statuses,
                                       QueryInfoExCallbackRecord* request) {
  SMS_Connection* connection = ConnectionRecord();
  SMS_Binding* binding = connection ? connection->binding : nullptr;
  auto query = qxlib::SmsProviderFunction<decltype(&SccQueryInfoEx)>(binding, kSccQueryInfoEx);
  // Rejects an empty request, so the loop below runs at least once and always sets the result.
  if (!paths || !statuses || !request || !query || count <= 0) return E_FAIL;

  QueryInfoExCallbackRecord working{};
  // The text choice stays zero, so a status query stores the revision field.
  working.pool = request->pool;
  const LONG chunk = ChunkSize(*this);
  char** files = nullptr;
  BuildFileArray(count, paths, &files);
  // BuildFileArray also returns S_OK when it refuses a name, so the array itself has to be tested,
  // not its result.
  if (!files) return E_FAIL;

  HRESULT result = E_FAIL;
  bool failed = false;
  for (LONG done = 0; done < count;) {
    const LONG n = count - done < chunk ? count - done : chunk;
    AimAtChunk(working, *request, files, done, n, CallbackFormat());
    const long code = query(binding->providerContext, n, const_cast<LPCSTR*>(files) + done, statuses + done,
                            QueryInfoExCallback, &working);
    // Saved after every chunk, so the next one starts with the format its predecessor's callbacks
    // found.
    SetCallbackFormat(working.format);
    LogCallbackCount(u"SccQueryInfoEx", n, working.processed, binding->logLevel, u"Info: ");
    // A later good chunk does not hide a failed one; the first failure stands.
    if (code != SCC_OK && !failed) {
      // Forces the high bit so that a positive code fails as well: 1 becomes 0x80000001, while -14
      // is already 0xFFFFFFF2 and stays unchanged for the probe to recognise.
      result = static_cast<HRESULT>(static_cast<ULONG>(code) | 0x80000000u);
      failed = true;
    } else if (!failed) {
      result = S_OK;
    }
    done += n;
  }
  // Runs after a failed chunk too, so the texts that did arrive reach the entries.
  if (request->records) UpdateEntryVersions(this, request, paths);
  FreeFileArray(count, files);
  return result;
}

// The frame of the extended check-in, check-out and undo; the call differs in its arguments only.
template <typename Call>
static HRESULT RunExtendedOperation(CQX_SourceControl& client, const ExtendedRow& row, LONG count, LPCWSTR* paths,
                                    LPCWSTR comment, QueryInfoExCallbackRecord* request, Call call) {
  SMS_Connection* connection = client.ConnectionRecord();
  SMS_Binding* binding = connection ? connection->binding : nullptr;
  // Tested before the wait cursor is set and anything is allocated, so this return has nothing to
  // undo.
  if (!paths || !request || !binding || !binding->functions[row.function] || count < 0) return E_FAIL;

  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  HWND window = GetActiveWindow();
  QueryInfoExCallbackRecord working{};
  working.pool = request->pool;
  working.textChoice = row.textChoice;
  const LONG chunk = ChunkSize(client);
  // Holds the comment copy only; the revision texts come from the request's pool, which may be a
  // different one.
  ShrPool* pool = client.IdePool();
  char** files = nullptr;
  client.BuildFileArray(count, paths, &files);
  char* providerComment = comment ? ShrWideToMb(pool, comment, nullptr) : nullptr;
  const LONG messageLevel = MessageLevel(client);

  HRESULT result = E_FAIL;
  HRESULT firstFailure = S_OK;
  bool cancelled = false;
  // Null or pointing at pendingMessage, which holds the copy because the looked-up message is
  // local to one pass.
  const ExtendedMessage* pending = nullptr;
  ExtendedMessage pendingMessage{};
  for (LONG done = 0; files && done < count && !cancelled;) {
    const LONG n = count - done < chunk ? count - done : chunk;
    AimAtChunk(working, *request, files, done, n, client.CallbackFormat());
    const long code = call(binding, window, n, const_cast<LPCSTR*>(files) + done, providerComment, &working);
    client.SetCallbackFormat(working.format);
    LogCallbackCount(row.logName, n, working.processed, binding->logLevel, u"");

    // Preset for the cancel branch, the only one that does not assign a result itself.
    result = kExtendedCancelled;
    if (code == SCC_OK) {
      result = S_OK;
    } else if (code == SCC_I_OPERATIONCANCELED) {
      cancelled = true;
      pendingMessage = {code, kExtendedCanceled, ExtendedInsert::kOperation, false};
      pending = &pendingMessage;
    } else if (code == SCC_E_OPNOTSUPPORTED) {
      result = kExtendedNotSupported;
      // Nothing is logged for an unsupported operation, and an earlier pending message is dropped.
      // The loop still goes on to the next chunk.
      pending = nullptr;
    } else {
      result = E_FAIL;
      ExtendedMessage message = ExtendedMessageOf(row, code);
      // NOTE: logged at the message level too, so that a probe's trial stays out of the pane.
      if (message.atOnce) {
        // Leaves an earlier pending message in place, so that one is logged again just below.
        LogExtendedMessage(row, message, messageLevel, binding);
      } else {
        pendingMessage = message;
        pending = &pendingMessage;
      }
    }
    if (pending) LogExtendedMessage(row, *pending, messageLevel, binding);
    if (FAILED(result) && firstFailure == S_OK) firstFailure = result;
    done += n;
  }
  // A good chunk after a failed one does not hide the failure, unless the user cancelled.
  if (!cancelled && FAILED(firstFailure)) result = firstFailure;
  if (!files && count > 0) result = E_FAIL;

  if (request->records) UpdateEntryVersions(&client, request, paths);
  // Done for the whole request whatever the outcome, since a failed or cancelled run may already
  // have changed some of the files.
  for (LONG i = 0; i < count; ++i)
    if (paths[i]) client.MarkStatusStale(paths[i]);
  client.FreeFileArray(count, files);
  if (providerComment) ShrHeapFree(pool, providerComment);
  SetCursor(previous);
  return result;
}

// The options block goes unchanged to every chunk, and the provider's own options word is 0.
HRESULT CQX_SourceControl::CheckinEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                                     QueryInfoExCallbackRecord* request) {
  return RunExtendedOperation(*this, kExtendedCheckin, count, paths, comment, request,
                              [options](const SMS_Binding* binding, HWND window, LONG n, LPCSTR* files, LPSTR text,
                                        QueryInfoExCallbackRecord* working) -> long {
                                return qxlib::SmsProviderFunction<decltype(&SccCheckinEx)>(binding, kSccCheckinEx)(
                                    binding->providerContext, window, n, files, text, 0,
                                    static_cast<LPCMDOPTS>(options), QueryInfoExCallback, working);
                              });
}

// The whole comment goes along: the provider's check-out comment length does not cut it here.
HRESULT CQX_SourceControl::CheckoutEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                                      QueryInfoExCallbackRecord* request) {
  return RunExtendedOperation(*this, kExtendedCheckout, count, paths, comment, request,
                              [options](const SMS_Binding* binding, HWND window, LONG n, LPCSTR* files, LPSTR text,
                                        QueryInfoExCallbackRecord* working) -> long {
                                return qxlib::SmsProviderFunction<decltype(&SccCheckoutEx)>(binding, kSccCheckoutEx)(
                                    binding->providerContext, window, n, files, text, 0,
                                    static_cast<LPCMDOPTS>(options), QueryInfoExCallback, working);
                              });
}

HRESULT CQX_SourceControl::UncheckoutEx(LONG count, LPCWSTR* paths, void* options,
                                        QueryInfoExCallbackRecord* request) {
  // Undo has no comment: null goes in here and the lambda leaves its text parameter unnamed.
  return RunExtendedOperation(*this, kExtendedUncheckout, count, paths, nullptr, request,
                              [options](const SMS_Binding* binding, HWND window, LONG n, LPCSTR* files, LPSTR,
                                        QueryInfoExCallbackRecord* working) -> long {
                                return qxlib::SmsProviderFunction<decltype(&SccUncheckoutEx)>(
                                    binding, kSccUncheckoutEx)(binding->providerContext, window, n, files, 0,
                                                               static_cast<LPCMDOPTS>(options), QueryInfoExCallback,
                                                               working);
                              });
}

// Tries the function once per binding on a file of the local project folder; a provider that answers that
// the operation is not supported loses the function for the binding's life.
static HRESULT ProbeExtended(CQX_SourceControl& client, SmsFunction function, LONG* supported) {
  if (!supported) return E_FAIL;
  *supported = 0;
  SMS_Connection* connection = client.ConnectionRecord();
  SMS_Binding* binding = connection ? connection->binding : nullptr;
  // A missing binding or function is an answer, not an error: S_OK with zero. The acquire load
  // pairs with the release store that removes the function below.
  if (!binding || !__atomic_load_n(&binding->functions[function], __ATOMIC_ACQUIRE)) return S_OK;
  // Set before the trial: a probe of the same function meanwhile answers that it is there.
  if (InterlockedExchange(&binding->probed[ProbeIndex(function)], 1) != 0) {
    *supported = 1;
    // Later calls end here as well: the function survived its trial or the trial is still running,
    // while a removed one was already answered above.
    return S_OK;
  }
  const std::u16string path = ProbeFileName(*binding);
  LPCWSTR names[] = {path.c_str()};
  LONG answered = 0;
  LPWSTR revision = nullptr;
  // The entry list stays null, so the trial does not run UpdateEntryVersions.
  QueryInfoExCallbackRecord record{};
  record.pool = client.IdePool();
  record.count = 1;
  record.answered = &answered;
  record.versions = &revision;

  CQX_SourceControlProperties* properties = client.PropertiesObject();
  // Has to precede the trial, because the operation frame reads the level once before its first
  // chunk.
  if (properties) properties->SetTextOutLevel(3);
  HRESULT result = E_FAIL;
  LONG status = 0;
  switch (function) {
    case kSccQueryInfoEx: result = client.QueryInfoEx(1, names, &status, &record); break;
    case kSccCheckoutEx: result = client.CheckoutEx(1, names, nullptr, nullptr, &record); break;
    case kSccCheckinEx: result = client.CheckinEx(1, names, nullptr, nullptr, &record); break;
    default: result = client.UncheckoutEx(1, names, nullptr, &record); break;
  }
  if (properties) properties->SetTextOutLevel(1);
  // Releases the text the callback may have stored for the trial file.
  ShrHeapFree(record.pool, revision);

  // Only the not-supported answer counts against the function. E_FAIL is 0x80004005 with low word
  // 0x4005, so a provider that merely rejects the unknown file is still reported as supporting the
  // call.
  if (FAILED(result) && (static_cast<ULONG>(result) & 0xFFFFu) == 0xFFF2u) {
    // From here on the operation itself returns E_FAIL at its opening test for this binding,
    // without reaching the provider.
    __atomic_store_n(&binding->functions[function], nullptr, __ATOMIC_RELEASE);
    return S_OK;
  }
  *supported = 1;
  return S_OK;
}

// The answer is in available; the HRESULT fails only when that pointer is null. The first call for
// a binding runs a real provider call, as in the three methods below.
HRESULT CQX_SourceControl::IsQueryInfoExSupported(LONG* available) {
  return ProbeExtended(*this, kSccQueryInfoEx, available);
}

HRESULT CQX_SourceControl::IsCheckoutExSupported(LONG* available) {
  return ProbeExtended(*this, kSccCheckoutEx, available);
}

HRESULT CQX_SourceControl::IsCheckinExSupported(LONG* available) {
  return ProbeExtended(*this, kSccCheckinEx, available);
}

HRESULT CQX_SourceControl::IsUncheckoutExSupported(LONG* available) {
  return ProbeExtended(*this, kSccUncheckoutEx, available);
}
