// exit_codes.h - what the orvanta program's exit code tells the shell that ran it.
#pragma once

// 0: everything asked for was done.
// 1: something named was not found or could not be opened, or a window was cancelled for want of an answer.
inline constexpr int kExitUnanswered = 1;
// 2: the command line was not understood (for a workspace shown alone: its files have problems).
// 3: the work ran and failed as the IDE shows it: a compile's errors (an import, a regenerate), a build's failure,
//    a file chosen for an import that was not imported, an update whose compile failed (Get Latest, Check Out),
//    or a Git or Subversion task whose client call failed.
inline constexpr int kExitWorkFailed = 3;
