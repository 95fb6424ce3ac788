// process.h - child processes, anonymous pipes and command lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/memory.h"
#include "win/threads.h"
#include "win/types.h"

#define ERROR_NO_DATA 232L

#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts a host program directly, never through a shell: the command line is split into arguments by
// the Windows rules. A name ending in ".exe" stands for the host program of that base name, looked for
// beside this program and then on PATH; other names with a folder are Windows paths. Windows-only flags
// (windows, consoles, priorities) are accepted and have no effect; CREATE_SUSPENDED is refused with
// ERROR_NOT_SUPPORTED. A missing program fails at once with ERROR_FILE_NOT_FOUND; a missing working folder
// with ERROR_DIRECTORY.
WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                                      LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                                      BOOL inheritHandles, DWORD flags, LPVOID environment, LPCWSTR currentDirectory,
                                      LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Kills the child at once; its exit code becomes the one given.
WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);
// Opens this process or a child it started; other processes cannot be opened here.
WINBASEAPI HANDLE WINAPI OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);

// Child processes receive the descriptors behind pipe handles as their standard streams.
WINBASEAPI BOOL WINAPI CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);

// The command line this program was started with, quoted so that CommandLineToArgvW gives its arguments.
WINBASEAPI LPWSTR WINAPI GetCommandLineW();
// One LocalAlloc block: the argument pointers, then the texts. An empty line gives the program's path.
WINBASEAPI LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount);

namespace platform {
// The Windows splitting of a command line; the first argument (the program) follows its own rule.
PLATFORM_API std::vector<std::u16string> SplitCommandLine(std::u16string_view line);
// The command line that SplitCommandLine turns back into these arguments.
PLATFORM_API std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);
}  // namespace platform
