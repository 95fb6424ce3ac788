// scc_api.h - the source code control provider interface: the functions a provider exports, their result
// codes, capability and status bits, and the records its callbacks receive. Texts are multibyte in the ANSI
// code page; file names are full Windows paths.
#pragma once

#include <windows.h>

// Results.
#define SCC_OK 0
// Codes above zero inform and codes below zero fail, so test for failure with result < 0.
// Comparing with SCC_OK alone would also treat a cancelled operation (2) or a differing file (6)
// as an error.
#define SCC_I_ADV_SUPPORT 1
#define SCC_I_OPERATIONCANCELED 2
#define SCC_I_PROJECTCREATED 3
#define SCC_I_FILENOTAFFECTED 4
#define SCC_I_RELOADFILE 5
#define SCC_I_FILEDIFFERS 6
#define SCC_E_INITIALIZEFAILED (-1)
#define SCC_E_UNKNOWNPROJECT (-2)
#define SCC_E_COULDNOTCREATEPROJECT (-3)
#define SCC_E_NOTCHECKEDOUT (-4)
#define SCC_E_ALREADYCHECKEDOUT (-5)
#define SCC_E_FILEISLOCKED (-6)
#define SCC_E_FILEOUTEXCLUSIVE (-7)
#define SCC_E_ACCESSFAILURE (-8)
#define SCC_E_CHECKINCONFLICT (-9)
#define SCC_E_FILEALREADYEXISTS (-10)
#define SCC_E_FILENOTCONTROLLED (-11)
#define SCC_E_FILEISCHECKEDOUT (-12)
#define SCC_E_NOSPECIFIEDVERSION (-13)
#define SCC_E_OPNOTSUPPORTED (-14)
#define SCC_E_NONSPECIFICERROR (-15)
// The numbering has gaps: -15 is followed by -21, and -26 by -28. A message table indexed by the
// negated code needs entries for the holes.
#define SCC_E_INVALIDUSER (-21)
#define SCC_E_PROJECTALREADYOPEN (-22)
#define SCC_E_PROJSYNTAXERR (-23)
#define SCC_E_INVALIDFILEPATH (-24)
#define SCC_E_PROJNOTOPEN (-25)
#define SCC_E_NOTAUTHORIZED (-26)
#define SCC_E_FILENOTEXIST (-28)

// Capabilities.
#define SCC_CAP_REMOVE 0x00000001
// Capabilities are single bits, joined with OR in the word SccInitialize fills through caps:
// 0x0000000C means diff and history. Test them with &, not by equality.
#define SCC_CAP_RENAME 0x00000002
#define SCC_CAP_DIFF 0x00000004
#define SCC_CAP_HISTORY 0x00000008
#define SCC_CAP_PROPERTIES 0x00000010
#define SCC_CAP_RUNSCC 0x00000020
#define SCC_CAP_GETCOMMANDOPTIONS 0x00000040
#define SCC_CAP_QUERYINFO 0x00000080
#define SCC_CAP_GETPROJPATH 0x00000200
#define SCC_CAP_ADDFROMSCC 0x00000400
#define SCC_CAP_COMMENTCHECKOUT 0x00000800
#define SCC_CAP_COMMENTCHECKIN 0x00001000
#define SCC_CAP_COMMENTADD 0x00002000
#define SCC_CAP_COMMENTREMOVE 0x00004000
#define SCC_CAP_TEXTOUT 0x00008000
#define SCC_CAP_POPULATELIST 0x02000000

// Status words.
#define SCC_STATUS_INVALID (-1L)
// Zero has no bit to test, so compare for equality. SCC_STATUS_INVALID needs the same, and before
// any bit test: -1 has all bits set and would otherwise look controlled, checked out and deleted
// at once.
#define SCC_STATUS_NOTCONTROLLED 0x0000
// From here on the values are bits that add up: 0x0803 is a file that is controlled, checked out
// and modified.
#define SCC_STATUS_CONTROLLED 0x0001
#define SCC_STATUS_CHECKEDOUT 0x0002
#define SCC_STATUS_OUTOTHER 0x0004
#define SCC_STATUS_OUTEXCLUSIVE 0x0008
#define SCC_STATUS_OUTMULTIPLE 0x0010
#define SCC_STATUS_OUTOFDATE 0x0020
#define SCC_STATUS_DELETED 0x0040
#define SCC_STATUS_LOCKED 0x0080
#define SCC_STATUS_PINNED 0x0400
#define SCC_STATUS_MODIFIED 0x0800
#define SCC_STATUS_OUTBYUSER 0x1000

// Commands (SccGetCommandOptions, SccPopulateList).
#define SCC_COMMAND_GET 0
// Commands are ordinals, not bits, and don't match the capability values: diff is 6 here but
// 0x00000004 among the capabilities. Pass one command per call.
#define SCC_COMMAND_CHECKOUT 1
#define SCC_COMMAND_CHECKIN 2
#define SCC_COMMAND_UNCHECKOUT 3
#define SCC_COMMAND_ADD 4
#define SCC_COMMAND_REMOVE 5
#define SCC_COMMAND_DIFF 6
#define SCC_COMMAND_HISTORY 7
#define SCC_COMMAND_RENAME 8
#define SCC_COMMAND_PROPERTIES 9
#define SCC_COMMAND_OPTIONS 10

// SccOpenProject flags.
#define SCC_OP_CREATEIFNEW 0x00000001
// The flags combine: 3 asks for both.
#define SCC_OP_SILENTOPEN 0x00000002

// SccDiff flags.
#define SCC_DIFF_IGNORECASE 0x00000002
#define SCC_DIFF_IGNORESPACE 0x00000004
#define SCC_DIFF_QD_CONTENTS 0x00000010

// SccPopulateList flags.
#define SCC_PL_DIR 0x00000001

// Text-out kinds and answer.
#define SCC_MSG_INFO 1
#define SCC_MSG_WARNING 2
#define SCC_MSG_ERROR 3
#define SCC_MSG_STATUS 4
// Zero is the good answer of a text-out callback, the reverse of SCCREVISIONPROC, where zero stops
// the run.
#define SCC_MSG_RTN_OK 0

typedef LONG SCCRTN;
// Opaque to the caller: SccGetCommandOptions hands it out and the file operations take it back as
// their options argument.
typedef void* LPCMDOPTS;
// No caller data is passed, so the receiver has to find its output pane or log through state of
// its own.
typedef LONG (*LPTEXTOUTPROC)(LPCSTR text, DWORD kind);
typedef BOOL (*POPLISTFUNC)(LPVOID callerData, BOOL addKeep, LONG status, LPCSTR fileName);

// The revision record an extended call hands its callback, once per file. The sized form carries 36 in
// `size` and 1 in `kind`; the older form carries 0 in both.
struct SccRevisionInfo {
  DWORD size;
  DWORD reserved;
  DWORD kind;
  LPCSTR fileName;
  LPCSTR revision;
  LPCSTR secondText;  // a check-in: the new revision
};
// Compare size with this constant rather than with sizeof: with 8-byte pointers and default
// alignment, 4 bytes of padding precede fileName and sizeof gives 40.
#define SCC_REVISION_INFO_SIZE 36
// Returns non-zero to go on.
typedef LONG (*SCCREVISIONPROC)(LPVOID callerData, const SccRevisionInfo* info);

// The provider exports these by name.
#define SCC_PROVIDER_API __attribute__((visibility("default")))

extern "C" {
// Takes no context, and its value is a version number, not one of the result codes. C linkage
// keeps the exported names unmangled for lookup by name, but also means a changed parameter list
// isn't noticed when the name is resolved.
SCC_PROVIDER_API LONG SccGetVersion();
// Comes before the calls that take a context: it stores the provider's context through the first
// argument. providerName and auxPathLabel are buffers of the caller that the provider writes to.
SCC_PROVIDER_API SCCRTN SccInitialize(LPVOID* context, HWND window, LPCSTR callerName, LPSTR providerName, LPLONG caps,
                     LPSTR auxPathLabel, LPLONG checkoutCommentLength, LPLONG commentLength);
SCC_PROVIDER_API SCCRTN SccUninitialize(LPVOID context);
// Runs after SccInitialize and before work on files; SccCloseProject and then SccUninitialize undo
// the two in reverse order. user, project and auxPath are writable, so pass buffers, not literals.
SCC_PROVIDER_API SCCRTN SccOpenProject(LPVOID context, HWND window, LPSTR user, LPSTR project, LPCSTR localPath, LPSTR auxPath,
                      LPCSTR comment, LPTEXTOUTPROC textOut, LONG flags);
SCC_PROVIDER_API SCCRTN SccCloseProject(LPVOID context);
SCC_PROVIDER_API SCCRTN SccGet(LPVOID context, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccCheckout(LPVOID context, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                   LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccCheckin(LPVOID context, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                  LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccUncheckout(LPVOID context, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options);
// Unlike its neighbours, it takes an array of flags parallel to names: fileFlags[i] belongs to
// names[i].
SCC_PROVIDER_API SCCRTN SccAdd(LPVOID context, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG* fileFlags,
              LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccRemove(LPVOID context, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                 LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccRename();
// Handles one file per call. A difference comes back as the positive SCC_I_FILEDIFFERS, which is
// not a failure.
SCC_PROVIDER_API SCCRTN SccDiff(LPVOID context, HWND window, LPCSTR name, LONG flags, LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccHistory(LPVOID context, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options);
SCC_PROVIDER_API SCCRTN SccProperties(LPVOID context, HWND window, LPCSTR name);
SCC_PROVIDER_API SCCRTN SccRunScc(LPVOID context, HWND window, LONG count, LPCSTR* names);
SCC_PROVIDER_API SCCRTN SccGetCommandOptions(LPVOID context, HWND window, LONG command, LPCMDOPTS* options);
SCC_PROVIDER_API SCCRTN SccPopulateList(LPVOID context, LONG command, LONG count, LPCSTR* names, POPLISTFUNC callback,
                       LPVOID callerData, LPLONG statuses, LONG flags);
// statuses must have room for count entries, since statuses[i] receives the status word of
// names[i].
SCC_PROVIDER_API SCCRTN SccQueryInfo(LPVOID context, LONG count, LPCSTR* names, LPLONG statuses);
SCC_PROVIDER_API SCCRTN SccGetEvents();
SCC_PROVIDER_API SCCRTN SccGetProjPath(LPVOID context, HWND window, LPSTR user, LPSTR project, LPSTR localPath, LPSTR auxPath,
                      BOOL allowChangePath, LPBOOL isNew);
// Both count and names are outputs here, hence the extra level of indirection compared with the
// other calls.
SCC_PROVIDER_API SCCRTN SccAddFromScc(LPVOID context, HWND window, LPLONG count, LPCSTR** names);
SCC_PROVIDER_API SCCRTN SccSetOption();
// Fills statuses like SccQueryInfo and also reports revisions through the callback, which gets
// callerData back as its first argument.
SCC_PROVIDER_API SCCRTN SccQueryInfoEx(LPVOID context, LONG count, LPCSTR* names, LPLONG statuses, SCCREVISIONPROC callback,
                      LPVOID callerData);
SCC_PROVIDER_API SCCRTN SccCheckoutEx(LPVOID context, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                     LPCMDOPTS options, SCCREVISIONPROC callback, LPVOID callerData);
SCC_PROVIDER_API SCCRTN SccCheckinEx(LPVOID context, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                    LPCMDOPTS options, SCCREVISIONPROC callback, LPVOID callerData);
SCC_PROVIDER_API SCCRTN SccUncheckoutEx(LPVOID context, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options,
                       SCCREVISIONPROC callback, LPVOID callerData);
SCC_PROVIDER_API SCCRTN SccSetCredentials(LPVOID context, LPCSTR user, LPCSTR password, LPCSTR project, LPCSTR auxPath,
                         LONG flags);
// The answer goes to *enabled; the return value only tells whether the question could be answered,
// so check it first.
SCC_PROVIDER_API SCCRTN SccIsMultiCheckoutEnabled(LPVOID context, LPBOOL enabled);
}
