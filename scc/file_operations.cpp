// file_operations.cpp - the client's file operations: get, check out, check in, undo check out, add and
// remove, each one provider call per chunk of files, and the multibyte file arrays the provider takes.
#include <scc_api.h>
#include <win/text.h>

#include <cstring>
#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/module_instance.h"
#include "scc/sms_binding.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"

namespace {

constexpr UINT kFileOpNotAuthorized = 7013;
constexpr UINT kFileOpNonspecific = 7014;
constexpr UINT kFileOpAlreadyExists = 7025;
constexpr UINT kFileOpAccessFailed = 7030;
constexpr UINT kFileOpCanceled = 7031;
constexpr UINT kFileOpCheckedOut = 7032;
constexpr UINT kFileOpNotSupported = 7033;
constexpr UINT kFileOpNotControlled = 7034;
constexpr UINT kFileOpNotCheckedOut = 7035;
constexpr UINT kFileOpConflict = 7036;
constexpr UINT kFileOpMergeError = 7037;
constexpr UINT kFileOpProjectNotOpen = 7043;
constexpr UINT kFileOpBadVersion = 7047;

// The provider's merge answers of a check-in, which the API header does not name.
constexpr long kFileOpVerifyMerge = -18;
constexpr long kFileOpFixMerge = -19;
constexpr LONG kFileOpQuietMarker = static_cast<LONG>(0x80000000);
constexpr LONG kFileOpDefaultChunk = 25;
constexpr size_t kFileOpCaseBuffer = 300;
constexpr char16_t kFileOpBatchName[] = u" **Unknown due to batch SCC request** ";

enum class FileOpComment { kNone, kCheckoutLength, kWhole };
enum class FileOpCancel { kEndsSilently, kEndsWithMessage, kGoesOn };

// One operation's row: what differs between the six around the one frame.
struct FileOpRow {
  const char16_t* name;         // "SccCheckout()": the first insert of most messages
  SmsFunction function;
  bool quietMarker;             // an options block starting with 0x80000000 means no window, no options
  FileOpComment comment;
  HRESULT initialResult;        // before the first chunk
  bool successSetsResult;       // Get: a good chunk leaves the result as it is
  FileOpCancel cancel;
  long ownCodes[8];  // the provider codes with their own message, 0 after the last; others take 7014
  bool marksStale;
};

const FileOpRow kFileOpGet{u"SccGetLatest()", kSccGet, false, FileOpComment::kNone, S_OK, false,
                           FileOpCancel::kEndsSilently, {-26, -25, -14, -13, -12, -11, -8}, false};
const FileOpRow kFileOpCheckout{u"SccCheckout()", kSccCheckout, true, FileOpComment::kCheckoutLength, E_FAIL, true,
                                FileOpCancel::kEndsSilently, {-26, -25, -11, -8, -7, -6, -5}, true};
const FileOpRow kFileOpCheckin{u"SccCheckin()", kSccCheckin, true, FileOpComment::kWhole, E_FAIL, true,
                               FileOpCancel::kEndsWithMessage, {-26, -19, -18, -11, -9, -8, -4}, true};
const FileOpRow kFileOpUncheckout{u"SccUncheckout()", kSccUncheckout, true, FileOpComment::kNone, E_FAIL, true,
                                  FileOpCancel::kEndsWithMessage, {-26, -11, -8, -4}, true};
const FileOpRow kFileOpAdd{u"SccAdd()", kSccAdd, true, FileOpComment::kWhole, E_FAIL, true,
                           FileOpCancel::kEndsSilently, {-26, -10, -8}, true};
const FileOpRow kFileOpRemove{u"SccRemove()", kSccRemove, false, FileOpComment::kWhole, E_FAIL, true,
                              FileOpCancel::kGoesOn, {-26, -14, -12, -11, -8}, true};

void FileOpLog(UINT id, LPCWSTR first, LPCWSTR second = nullptr) {
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, id, first, second);
}

bool FileOpOwnCode(const FileOpRow& row, long code) {
  for (long own : row.ownCodes)
    if (own != 0 && own == code) return true;
  return false;
}

// The message of a failed chunk: the code's own when the operation lists it, else the nonspecific one.
void FileOpReport(const FileOpRow& row, long code, const SMS_Binding* binding, LPCWSTR* names, LONG done, LONG n) {
  if (!FileOpOwnCode(row, code)) {
    FileOpLog(kFileOpNonspecific, row.name);
    return;
  }
  switch (code) {
    case SCC_E_NOTAUTHORIZED: FileOpLog(kFileOpNotAuthorized, row.name); break;
    case SCC_E_PROJNOTOPEN:
      FileOpLog(kFileOpProjectNotOpen, binding->settings ? binding->settings->projectName : u"");
      break;
    case kFileOpVerifyMerge:
    case kFileOpFixMerge: FileOpLog(kFileOpMergeError, u" "); break;
    case SCC_E_OPNOTSUPPORTED:
      FileOpLog(kFileOpNotSupported, row.function == kSccGet ? u"SccGet()" : row.name);
      break;
    case SCC_E_NOSPECIFIEDVERSION: FileOpLog(kFileOpBadVersion, names[0]); break;
    case SCC_E_FILEISCHECKEDOUT:
    case SCC_E_FILEOUTEXCLUSIVE:
    case SCC_E_FILEISLOCKED:
    case SCC_E_ALREADYCHECKEDOUT: FileOpLog(kFileOpCheckedOut, row.name); break;
    case SCC_E_FILENOTCONTROLLED: FileOpLog(kFileOpNotControlled, row.name); break;
    // The file of a chunk of one, which need not be the request's first.
    case SCC_E_FILEALREADYEXISTS: FileOpLog(kFileOpAlreadyExists, row.name, n == 1 ? names[done] : kFileOpBatchName); break;
    case SCC_E_CHECKINCONFLICT: FileOpLog(kFileOpConflict, u" "); break;
    case SCC_E_ACCESSFAILURE: FileOpLog(kFileOpAccessFailed, row.name); break;
    case SCC_E_NOTCHECKEDOUT: FileOpLog(kFileOpNotCheckedOut, row.name); break;
    default: FileOpLog(kFileOpNonspecific, row.name); break;
  }
}

// The provider's comment: a pool copy, cut to the check-out comment length where the row says so; null for
// none.
char* FileOpComment(const FileOpRow& row, ShrPool* pool, const SMS_Binding* binding, LPCWSTR comment) {
  if (!comment || row.comment == FileOpComment::kNone) return nullptr;
  if (row.comment == FileOpComment::kCheckoutLength && binding->checkoutCommentLength <= 0) return nullptr;
  char* copy = ShrWideToMb(pool, comment, nullptr);
  if (copy && row.comment == FileOpComment::kCheckoutLength &&
      std::strlen(copy) > static_cast<size_t>(binding->checkoutCommentLength))
    copy[binding->checkoutCommentLength] = 0;
  return copy;
}

}  // namespace

// Each operation runs this frame with its row; the call itself differs in its arguments only.
template <typename Call>
static HRESULT RunFileOperation(CQX_SourceControl& client, const FileOpRow& row, LONG count, LPCWSTR* paths,
                                LPCWSTR comment, void* options, Call call) {
  SMS_Connection* connection = client.ConnectionRecord();
  SMS_Binding* binding = connection ? connection->binding : nullptr;
  if (!binding) return E_FAIL;
  if (count < 0 || (count > 0 && !paths)) return E_FAIL;
  if (!binding->functions[row.function]) {
    // The user confirmed the command: a provider without the operation is said, not passed over.
    if (count > 0) FileOpLog(kFileOpNotSupported, row.function == kSccGet ? u"SccGet()" : row.name);
    return E_FAIL;
  }

  HWND window = GetActiveWindow();
  void* providerOptions = options;
  if (row.quietMarker && options && *static_cast<const LONG*>(options) == kFileOpQuietMarker) {
    window = nullptr;
    providerOptions = nullptr;
  }
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  LONG chunk = kFileOpDefaultChunk;
  if (CQX_SourceControlProperties* properties = client.PropertiesObject()) properties->GetMaxArraySize(&chunk);
  // A size below one would never move on.
  if (chunk < 1) chunk = kFileOpDefaultChunk;

  ShrPool* pool = client.IdePool();
  char** files = nullptr;
  client.BuildFileArray(count, paths, &files);
  char* providerComment = FileOpComment(row, pool, binding, comment);

  HRESULT result = row.initialResult;
  bool failed = false;
  bool cancelled = false;
  if (count > 0 && !files) {
    // A name the provider's code page cannot carry: no call at all.
    failed = true;
    result = E_FAIL;
  }
  for (LONG done = 0; files && done < count && !(cancelled && row.cancel != FileOpCancel::kGoesOn);) {
    LONG n = count - done < chunk ? count - done : chunk;
    long code = call(binding, window, n, const_cast<LPCSTR*>(files) + done, providerComment,
                     static_cast<LPCMDOPTS>(providerOptions), done);
    LONG first = done;
    done += n;
    if (code == SCC_OK) {
      if (row.successSetsResult) result = S_OK;
    } else if (code == SCC_I_OPERATIONCANCELED) {
      if (row.cancel == FileOpCancel::kEndsWithMessage) FileOpLog(kFileOpCanceled, row.name);
      cancelled = true;
      result = 1;
    } else {
      FileOpReport(row, code, binding, paths, first, n);
      failed = true;
      result = E_FAIL;
    }
  }
  // A good chunk after a failed one does not hide the failure, unless the user cancelled: then the answer
  // stands as the chunks left it (1, or for Remove the last chunk's).
  if (failed && !cancelled) result = E_FAIL;

  if (providerComment) ShrHeapFree(pool, providerComment);
  client.FreeFileArray(count, files);
  SetCursor(previous);
  if (row.marksStale)
    for (LONG i = 0; i < count; ++i)
      if (paths[i]) client.MarkStatusStale(paths[i]);
  return result;
}

// The call of a provider function that takes a comment and an options word (0) after the files.
template <typename Function>
static auto FileOpWithComment(SmsFunction which) {
  return [which](const SMS_Binding* binding, HWND window, LONG n, LPCSTR* files, LPSTR text, LPCMDOPTS chosen,
                 LONG) -> long {
    return qxlib::SmsProviderFunction<Function>(binding, which)(binding->providerContext, window, n, files, text, 0,
                                                                 chosen);
  };
}

// The call of a provider function that takes only an options word (0) after the files.
template <typename Function>
static auto FileOpWithoutComment(SmsFunction which) {
  return [which](const SMS_Binding* binding, HWND window, LONG n, LPCSTR* files, LPSTR, LPCMDOPTS chosen,
                 LONG) -> long {
    return qxlib::SmsProviderFunction<Function>(binding, which)(binding->providerContext, window, n, files, 0, chosen);
  };
}

HRESULT CQX_SourceControl::Get(LONG count, LPCWSTR* paths, void* options) {
  return RunFileOperation(*this, kFileOpGet, count, paths, nullptr, options,
                          FileOpWithoutComment<decltype(&SccGet)>(kSccGet));
}

HRESULT CQX_SourceControl::Checkout(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) {
  return RunFileOperation(*this, kFileOpCheckout, count, paths, comment, options,
                          FileOpWithComment<decltype(&SccCheckout)>(kSccCheckout));
}

// The files are never kept checked out: the options word stays 0.
HRESULT CQX_SourceControl::Checkin(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) {
  return RunFileOperation(*this, kFileOpCheckin, count, paths, comment, options,
                          FileOpWithComment<decltype(&SccCheckin)>(kSccCheckin));
}

HRESULT CQX_SourceControl::Uncheckout(LONG count, LPCWSTR* paths, void* options) {
  return RunFileOperation(*this, kFileOpUncheckout, count, paths, nullptr, options,
                          FileOpWithoutComment<decltype(&SccUncheckout)>(kSccUncheckout));
}

// Each chunk gets the slice of the caller's per-file flags that matches its files.
HRESULT CQX_SourceControl::Add(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options, LONG* fileFlags) {
  return RunFileOperation(*this, kFileOpAdd, count, paths, comment, options,
                          [fileFlags](const SMS_Binding* binding, HWND window, LONG n, LPCSTR* files, LPSTR text,
                                      LPCMDOPTS chosen, LONG done) -> long {
                            return qxlib::SmsProviderFunction<decltype(&SccAdd)>(binding, kSccAdd)(
                                binding->providerContext, window, n, files, text, fileFlags ? fileFlags + done : nullptr,
                                chosen);
                          });
}

HRESULT CQX_SourceControl::Remove(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) {
  return RunFileOperation(*this, kFileOpRemove, count, paths, comment, options,
                          FileOpWithComment<decltype(&SccRemove)>(kSccRemove));
}

HRESULT CQX_SourceControl::BuildFileArray(LONG count, LPCWSTR* names, char*** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (count <= 0 || !names) return S_OK;
  ShrPool* pool = IdePool();
  auto** files = static_cast<char**>(ShrHeapAlloc(pool, sizeof(char*) * static_cast<size_t>(count), 0));
  if (!files) return S_OK;
  bool whole = true;
  for (LONG i = 0; i < count; ++i) {
    files[i] = nullptr;
    if (!whole) continue;
    LPCWSTR name = names[i] ? names[i] : u"";
    WCHAR onDisk[kFileOpCaseBuffer] = {};
    // A name the case map cannot hold whole is refused (the map says why), never handed on cut.
    if (m_caseSensitive && text::Length(name) >= kFileOpCaseBuffer) {
      whole = false;
      GetCaseSensitiveFileName(name, onDisk);
      continue;
    }
    if (m_caseSensitive && SUCCEEDED(GetCaseSensitiveFileName(name, onDisk))) name = onDisk;
    BOOL lost = FALSE;
    files[i] = ShrWideToMb(pool, name, &lost);
    if (!files[i] || lost) {
      std::u16string line = std::u16string(u"Cannot pass the file name \"") + name +
                            u"\" to the SCC provider: a character is outside the code page.";
      PL_UtilWriteSmsLog(line.c_str(), 1, 1);
      whole = false;
    }
  }
  // A name the provider would read as another file is never handed on: no array at all.
  if (!whole) {
    FreeFileArray(count, files);
    return S_OK;
  }
  *out = files;
  return S_OK;
}

HRESULT CQX_SourceControl::FreeFileArray(LONG count, char** array) {
  if (!array) return S_OK;
  ShrPool* pool = IdePool();
  for (LONG i = 0; i < count; ++i)
    if (array[i]) ShrHeapFree(pool, array[i]);
  ShrHeapFree(pool, array);
  return S_OK;
}
