// fake_ide.h - a stand-in for the painter library, with scripted answers and a record of what the engine
// asked; its compiler service writes real export files. The engine loads it under a name of its own (see engine_fixture.h).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"

namespace fakeide {

struct OutputLine {
  std::u16string text;
  LONG level;
  LONG mode;
};

struct CommitDialogCall {
  std::u16string caption;
  std::u16string location;
  LONG captionId;
  bool withComment;
  SourceControlNS::ITaskData* taskData;
  IUnknown* ideObject;
};

struct CompilerCall {
  std::string operation;
  std::u16string first;
  std::u16string second;
  LONG mode;
  std::u16string target = {};  // of an import: the target path the painter got, "<none>" for null
  IUnknown* ideObject = nullptr;
};

struct State {
  std::mutex lock;  // output lines arrive from worker threads too

  // Exports of the painter.
  bool factoryReturnsNull = false;
  std::vector<OutputLine> lines;
  // When set, runs on the writer's thread after each output line is recorded.
  std::function<void(const std::u16string& text)> afterLine;
  std::vector<IUnknown*> notifiedBrowsers;
  HRESULT notifyAnswer = S_OK;
  std::atomic<int> liveObjects{0};  // painter objects made and not yet released

  // User-interface callbacks.
  std::map<LONG, std::u16string> strings;  // the painter's string table
  std::string lastMenu;                    // "pub", "git" or "svn"
  IUnknown* lastMenuItem = nullptr;
  HRESULT menuAnswer = S_OK;
  // The dialogs: edit the records or buffers as a user would and answer 1 (confirmed) or 0.
  std::function<LONG(LONG system, SourceControlNS::USER_INFO_LIST* records)> loginDialog;
  std::function<LONG(SourceControlNS::USER_INFO_LIST* records)> connectDialog;
  std::u16string loginCaption;
  LONG commitAnswer = 1;
  std::u16string commitComment;
  LONG commitOption = 0;
  std::vector<CommitDialogCall> commitDialogs;
  // When set, runs as the open commit dialog (with the task's hand-off record) and gives its answer.
  std::function<LONG(SourceControlNS::ITaskData* taskData)> commitDialog;
  std::function<LONG(LPWSTR author, LONG authorSize, LPWSTR email, LONG emailSize)> authorDialog;
  // The system dialog of Add to Source Control: sets the system and the upload option, answers non-zero.
  std::function<LONG(LONG* system, LONG* upload)> systemDialog;

  // File object.
  std::map<IUnknown*, std::u16string> itemPaths;
  std::u16string itemTarget;
  std::vector<IUnknown*> workspaceItems;
  std::vector<IUnknown*> targetItems;
  std::vector<std::u16string> scannedPaths;  // what ScanItemFiles reports for any selection
  LONG scanFlag = 0;                         // and its flag: the item handed over as its bare path
  std::vector<IUnknown*> itemPathContexts;   // the context argument of each GetItemPath
  std::map<std::u16string, std::u16string> settings;  // the profile section "SourceControl"
  // The proxy settings, given when the answer is non-zero.
  LONG proxyAnswer = 0;
  std::u16string proxyUrl, proxyUser, proxyPassword;
  LONG proxyPort = 80;
  LONG proxyTimeout = 0;

  // Compiler service.
  std::vector<CompilerCall> compilerCalls;
  // Non-zero: the one file is imported for real, through the painter's import pipeline, whose answer counts.
  // Zero: the import fails with importError, without touching the library.
  LONG importAnswer = 1;
  LONG importError = 0;
  // Off: a non-zero importAnswer stands for the painter's success, nothing is imported (for tests whose
  // files stand for objects without being their real source).
  bool importForReal = true;
  std::function<void()> duringImport;  // runs inside the painter's import
  std::vector<std::u16string> libraryObjects;

  // The IDE's virtual-machine library: its enable switch, and each value it was given.
  LONG ideEnabled = 1;
  std::vector<LONG> enableCalls;

  void Reset();
  std::vector<OutputLine> TakeLines();
};


inline void State::Reset() {
  std::lock_guard<std::mutex> guard(lock);
  factoryReturnsNull = false;
  lines.clear();
  afterLine = nullptr;
  notifiedBrowsers.clear();
  notifyAnswer = S_OK;
  strings.clear();
  lastMenu.clear();
  lastMenuItem = nullptr;
  menuAnswer = S_OK;
  loginDialog = nullptr;
  connectDialog = nullptr;
  loginCaption.clear();
  commitAnswer = 1;
  commitComment.clear();
  commitOption = 0;
  commitDialogs.clear();
  commitDialog = nullptr;
  authorDialog = nullptr;
  systemDialog = nullptr;
  itemPaths.clear();
  itemTarget.clear();
  workspaceItems.clear();
  targetItems.clear();
  scannedPaths.clear();
  scanFlag = 0;
  itemPathContexts.clear();
  settings.clear();
  proxyAnswer = 0;
  proxyUrl.clear();
  proxyUser.clear();
  proxyPassword.clear();
  proxyPort = 80;
  proxyTimeout = 0;
  compilerCalls.clear();
  importAnswer = 1;
  importError = 0;
  importForReal = true;
  duringImport = nullptr;
  libraryObjects.clear();
  ideEnabled = 1;
  enableCalls.clear();
}

inline std::vector<OutputLine> State::TakeLines() {
  std::lock_guard<std::mutex> guard(lock);
  std::vector<OutputLine> taken;
  taken.swap(lines);
  return taken;
}

}  // namespace fakeide

// The fake's own export through which tests reach its state.
extern "C" __attribute__((visibility("default"))) fakeide::State* FakeIde_State();
