// library_item.h - the browser item of one library file: its label, comment and images, its children (the
// parent node and the entry-kind nodes the edition shows) and its context menu.
#pragma once

#include <string>

#include "framework/holders/list_object_ptr.h"
#include "framework/items/object_item.h"
#include "providers/actions.h"

class CUB_Library : public CUB_ObjectItem {
 public:
  CUB_Library(IQX_ServiceContainer* services, IStringObject* url, IStringObject* comment, LONG labelWithFolder);

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  // "Comment"; "Problem", the message of what the last look at the library found wrong (none when it read
  // whole); then the base's.
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  // "Quiet" 1: the library's own message is not shown; whoever set it reports the "Problem" itself.
  HRESULT SetLongProperty(IStringObject* name, LONG value) override;

  // Live library items, and how many times their images were fetched.
  static LONG LibraryItemCount();
  static LONG ImageFetches();

 protected:
  ~CUB_Library() override;

 private:
  HRESULT BuildCommands(ListObjectPtr& list);
  enum class LibraryCheck { kWhole, kUnopened, kListedInPart, kDataUnreadable };
  // Opens and lists the library once before its nodes are made, and reads the pages of its entries' data: a
  // library that does not open, stops listing part-way or whose data cannot be read says so in its label and
  // in a message. The error; 0 when it read whole.
  DWORD CheckLibrary(LibraryCheck* found);
  void ShowProblem(DWORD error, LibraryCheck found);

  StringObjectPtr m_comment;
  std::u16string m_plainLabel;
  std::u16string m_problem;  // the message of the last look's problem; empty when it read whole
  bool m_quiet = false;
  DWORD m_shownError = 0;  // the problem last shown in a message, so that one is not shown twice
  bool m_counted = false;
};

QX_PROVIDER_API HRESULT UB_CreateLibraryItem(IQX_ServiceContainer* services, IStringObject* url,
                                             LONG labelWithFolder, REFIID riid, void** out);
QX_PROVIDER_API HRESULT UB_CreateLibraryItemWithComment(IQX_ServiceContainer* services, IStringObject* url,
                                                        IStringObject* comment, LONG labelWithFolder, REFIID riid,
                                                        void** out);
