// entry_commands.h - what the view's delete, open and edit commands share: their texts, the object painters
// of the IDE, the IDE context a command works in, and the record the IDE reads of an object.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

#include "entrydialogs/painter/painter_record.h"

namespace qxlib {

namespace entrytext {
enum EntryCommandText : UINT {
  kTextDeleteOpenInPainter = 30661,
  kTextDeleting = 30089,
  kTextDeletionOperation = 30294,
  kTextCurrentApplication = 30261,
  kTextDescendantOpen = 30360,
  kTextConfirmDelete = 30090,
  kTextConfirmDeleteCaption = 30497,
  kTextConfirmDeleteButtons = 30498,
  kTextDeletionFailed = 30253,
  kTextTargetInWorkspace = 30647,
  kTextDeleteFile = 30544,
  kTextFileAccessDenied = 30545,
  kTextFolderInWorkspace = 30713,
  kTextDeleteDirectoryCaption = 30712,
  kTextDeleteDirectory = 30558,
  kTextDirectoryAccessDenied = 30559,
  kTextDirectoryNotEmpty = 30560,
  kTextInherit = 30519,
  kTextNoWorkspace = 30514,
  kTextEditDuringBuild = 30642,
  kTextEditSourceOpen = 30680,
  kTextEditSourceCaption = 30681,
  kTextGridletSqlCaption = 30723,
  kTextGridletSql = 30724,
  kTextReportSqlCaption = 30725,
  kTextReportSql = 30726,
  kTextAddTarget = 30513,
};
}  // namespace entrytext

// The IDE's question to an object painter which object it shows, and the SQL Select mode question.
inline constexpr UINT kMessageObjectShown = 1079;
inline constexpr UINT kMessageSqlSelectMode = 1112;
// The IDE's notice that an object was deleted: message 1033 with this wParam and the record at lParam.
inline constexpr WPARAM kNoticeObjectDeleted = 3;

// The record an object painter's answer to 1079 fills and that a deleted object's notice carries: object
// name (or label) and library (or file) path of 260 characters each, the object kind code at byte 1046.
#pragma pack(push, 1)
struct ObjectShownRecord {
  WCHAR objectName[260];
  WCHAR path[260];
  BYTE reserved1[6];
  WORD objectKind;
  BYTE reserved2[4];
};
#pragma pack(pop)
static_assert(sizeof(ObjectShownRecord) == 1052);
static_assert(offsetof(ObjectShownRecord, objectKind) == 1046);

// A workspace file's name as the IDE shows it: "sample (T:\demo)" for "T:\demo\sample.qxw", the base name alone
// for a path without a folder.
std::u16string WorkspaceDisplayName(const std::u16string& path);
// The IDE's name of its open workspace; "(No Workspace)" when none is open.
std::u16string OpenWorkspaceDisplayName();

// The object kind code of an item's "Type" ("Window" 1002, ...); 0 for any other type.
WORD ObjectKindOfType(const std::u16string& type);

// Calls visit with each object painter of the IDE (children of its painter area that have no owner and are
// no painter of another kind), first to last, until visit answers true; true then.
bool VisitObjectPainterWindows(IdeContext* ide, const std::function<bool(HWND)>& visit);
// Whether the painter window shows the object of the library (objectName empty: the file at path), as its
// answer to 1079 tells, ignoring case.
bool ObjectPainterShows(HWND painter, const std::u16string& objectName, const std::u16string& path);

// The painter record points at another IDE context while a command works in it, and back when this goes.
class PainterContextScope {
 public:
  PainterContextScope(PainterRecord* record, IdeContext* context) : m_record(record) {
    if (!m_record) return;
    m_saved = m_record->context;
    m_record->context = context;
  }
  ~PainterContextScope() {
    if (m_record) m_record->context = m_saved;
  }
  PainterContextScope(const PainterContextScope&) = delete;
  PainterContextScope& operator=(const PainterContextScope&) = delete;

 private:
  PainterRecord* m_record;
  IdeContext* m_saved = nullptr;
};

// The wait cursor while it lives.
class WaitCursorScope {
 public:
  WaitCursorScope() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursorScope() { SetCursor(m_previous); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  HCURSOR m_previous;
};

}  // namespace qxlib
