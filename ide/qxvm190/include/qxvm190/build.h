// build.h - runtime libraries and executables built from a session's libraries.
//
// A runtime library (".qxd", ".dll" or ".tmp") and an executable are library files of the shared container
// holding compiled entries only. Each is written aside, in the folder of its path, and renamed into place
// when it is whole: a build that fails, is cancelled or dies leaves no file of that name, and never replaces a
// file that is there.
//
// Progress goes to a callback with an ExeBuildRecord whose phase fields the build sets: 0 inspecting the
// libraries, 1 writing an entry (phase name the entry, second text its library), 2 compiling an object (the
// same), 4 finishing the output (phase name its path). The machine generates no native code, so phase 3 is
// never reported. After each report the build asks qxapl190's AplGetExecutableState, when that module is
// loaded, and stops as cancelled when it answers 1.
#pragma once

#include <qxvm190.h>

struct ShrList;

// The record of an executable build, also what the progress callback reads.
struct ExeBuildRecord {
  LPCWSTR executablePath;        // full path of the executable
  LPCWSTR iconPath;
  void* ideObject;               // the IDE context; the progress callback does nothing without one
  HWND frameWindow;
  LONG visualStyle;              // new visual style controls (0/1)
  LONG phase;                    // 0-4, set by the build
  LPCWSTR phaseName;             // set by the build; null outside a report
  LPCWSTR phaseText;             // the phase's second text, set by the build
  LPCWSTR productVersionText;
  LPCWSTR productVersionNumber;
  LPCWSTR fileVersionText;
  LPCWSTR fileVersionNumber;
  void* richTextSettings;
};

typedef void (*ExeBuildProgress)(ExeBuildRecord* record);

// One object to put into an executable: it and its ancestors go in as compiled entries.
struct ExeBuildObject {
  LPCWSTR library;
  LPCWSTR name;
  LONG reserved1;
  LONG code;  // VM_KIND_WINDOW, VM_KIND_GRIDLET or VM_KIND_MENU
  LONG reserved2;
};

// The options of a runtime library build: 34 words, zero-filled by the caller; a word that holds a pointer is
// pointer-sized. Words not named are passed through and not used.
struct RuntimeBuildOptions {
  LONG word0;                // always 0
  LONG word1;
  LONG machineCode;          // 2: compile to machine code (0/1)
  LONG errorContext;         // 3: error context information (0/1)
  LONG trace;                // 4: trace information (0/1)
  LONG word5;
  LONG word6;
  LONG optimization;         // 7: 0 speed, 1 space, 2 none, 3
  LONG word8;
  LPCWSTR outputPath;        // 9
  LPCWSTR libraryPath;       // 10: the source library
  LONG word11;
  void* ideContext;          // 12
  HWND owner;                // 13
  LONG words14To19[6];
  ExeBuildProgress progress;  // 20: called with a record of the ExeBuildRecord layout; null for none
  LONG word21;
  LONG temporary;            // 22: a temporary build (0/1)
  LPCWSTR texts[8];          // 23-30: optional texts, null when absent
  LONG words31To33[3];
};

// Compiles every source entry of the options' library against the session (the compiled entries are written
// back into that library, in one transaction), then writes the compiled entries into the output path as a
// runtime library with the source library's comment. Non-zero on success; 0 for no session, missing paths,
// a compile error (its messages are left pending in the session), a cancel, or an output that cannot be
// written (an existing file is one).
QXVMAPI LONG VmBuildRuntimeLibrary(void* session, RuntimeBuildOptions* options);
// Makes the executable at record->executablePath with the compiled entries of the listed objects (ExeBuildObject
// nodes of the list) and of their ancestors, found along the session's library list; progress goes to
// PL_ExeStatus of the loaded QXLIB190 module, when there is one. Non-zero on success; 0 for no session, a
// missing path or list, an object without its compiled entry, a cancel, or an executable that cannot be
// written.
QXVMAPI LONG VmBuildExecutable(void* session, ExeBuildRecord* record, ShrList* objects);
// Ends a build of the session: what the build loaded of the libraries is let go. 1, or 0 for no session.
QXVMAPI LONG VmEndBuild(void* session);
