// delete_entry.cpp - deleting one object with its companions: the library deletes the sources and Gridlet
// entries itself, the virtual machine deletes the Orvalang objects; a form also loses its numbered parts.
#include "entrydialogs/deletion/delete_entry.h"

#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/naming/entry_naming.h"
#include "framework/module_instance.h"

// Static storage is needed because the context keeps a pointer to it after the deletion has
// returned. It describes just the latest deletion.
DeletedObjectNoticeRecord DeletedObjectNotice = {};

namespace {

constexpr UINT kTextConfirmDelete = 30189;
constexpr UINT kTextDeleteFailed = 30248;
constexpr int kCaptionChars = 121;
constexpr LONG kKindGridlet = 1;
constexpr LONG kKindForm = 23;
constexpr WPARAM kNoticeDeleted = 3;

// How each painter kind is deleted: by the library (vmType 0) or by the virtual machine.
struct DeletionRule {
  LONG kind;
  WCHAR letter;
  LONG vmType;
  bool withObjectEntry;  // a direct deletion also deletes the compiled entry
};
// For kind 25 the library deletes "<name>.srd" and then the compiled entry; for kind 26 only
// "<name>.srq". In rows with a nonzero vmType the letter and the last field are not used.
constexpr DeletionRule kRules[] = {
    {1, u'd', 0, true},      {25, u'd', 0, true},     {36, u'x', 0, true},      {26, u'q', 0, false},
    {34, u'p', 0, false},    {35, u'j', 0, false},    {2, u'f', 16509, false},  {7, u'm', 16564, false},
    {15, u'u', 16517, false}, {16, u'w', 16522, false}, {23, u'w', 16522, false},
};

// Not the same set as the deletion rules: kind 36 can be deleted but has no row here, so its
// deletion sends no notice.
struct NoticeType {
  LONG kind;
  WORD objectType;
};
constexpr NoticeType kNoticeTypes[] = {{0, 1000},  {1, 1006},  {2, 1018},  {7, 1004},   {9, 1008},  {15, 1022},
                                       {16, 1002}, {23, 1030}, {25, 1034}, {26, 1032}, {34, 1064}, {35, 1076}};

const DeletionRule* RuleOf(LONG kind) {
  for (const DeletionRule& rule : kRules)
    if (rule.kind == kind) return &rule;
  return nullptr;
}

std::u16string CaptionOf(HWND owner) {
  WCHAR caption[kCaptionChars + 1] = {};
  if (owner) GetWindowTextW(owner, caption, kCaptionChars + 1);
  return caption;
}

// The source goes first, and if that fails the compiled entry is left alone. False can therefore
// also mean that the source is gone and only the second step failed.
bool DeleteDirectly(HLIBRARY library, LPCWSTR baseName, const DeletionRule& rule) {
  std::u16string source = std::u16string(baseName) + u".sr" + rule.letter;
  if (ShrEntryDelete(library, source.c_str()) != 0) return false;
  if (!rule.withObjectEntry) return true;
  WCHAR suffix[8] = {};
  PL_SetName(suffix, 8, rule.letter, kNameEntrySuffix);
  std::u16string object = std::u16string(baseName) + u'.' + suffix;
  return ShrEntryDelete(library, object.c_str()) == 0;
}

// A form's parts "<name>@1", "<name>@2", ... go until the first that is not there.
void DeleteFormParts(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR baseName) {
  for (int part = 1;; ++part) {
    std::u16string name = text::Format(u"%s@%i", baseName, part);
    // Asks and reports nothing, because a missing part is the normal end of the loop. With parts
    // @1, @2 and @4, the first two go, @3 ends the loop and @4 stays.
    if (PL_DeleteObjectEntry(context, owner, libraryPath, name.c_str(), 0, 0, kKindGridlet) != 0) return;
  }
}

void TellIdeOfDeletion(IdeContext* context, LPCWSTR libraryPath, LPCWSTR baseName, LONG kind) {
  const NoticeType* type = nullptr;
  for (const NoticeType& candidate : kNoticeTypes)
    if (candidate.kind == kind) type = &candidate;
  if (!type || !context) return;
  // Zeroed so that nothing of a longer earlier name remains; the copies below keep at most 259
  // characters and a terminator.
  DeletedObjectNotice = DeletedObjectNoticeRecord{};
  lstrcpynW(DeletedObjectNotice.entryName, baseName, 260);
  lstrcpynW(DeletedObjectNotice.libraryPath, libraryPath, 260);
  DeletedObjectNotice.objectType = type->objectType;
  // The pointer must be in place before the IDE is told, because the messages carry only the code
  // and not the record.
  context->savedEntryNotice = &DeletedObjectNotice;
  SysNotifyIde(context, qxlib::kIdeObjectDeleted, kNoticeDeleted);
  if (context->frameWindow) SendMessageW(context->frameWindow, qxlib::kIdeObjectDeleted, kNoticeDeleted, 0);
}

}  // namespace

QX_ENTRY_EXPORT LONG PL_DeleteObjectEntry(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR baseName,
                                          LONG confirm, LONG reportErrors, LONG kindCode) {
  // An empty name, an unknown kind or a null path ends here with 1 and no message, even when
  // reportErrors is set.
  if (!baseName || !*baseName) return 1;
  const DeletionRule* rule = RuleOf(kindCode);
  // Kinds the painter never deletes here are refused rather than guessed.
  if (!rule || !libraryPath) return 1;
  std::u16string caption = CaptionOf(owner);
  HINSTANCE instance = qxlib::ModuleInstance();
  if (confirm && SysMessageBoxRes(context, owner, caption.c_str(), MB_YESNO | MB_ICONQUESTION, instance,
                                  kTextConfirmDelete, baseName) != IDYES)
    return 1;

  bool deleted = false;
  // Opening for writing comes first for the virtual machine's kinds too: if it fails, their
  // deletion is not tried. For them the handle is closed again beforehand, since VmDeleteObject
  // works from the path.
  HLIBRARY library = ShrLibraryOpen(context ? context->pool : nullptr, libraryPath, SHR_LIBRARY_WRITE, 0);
  if (library) {
    if (rule->vmType == 0) deleted = DeleteDirectly(library, baseName, *rule);
    ShrLibraryClose(library);
    if (rule->vmType != 0) {
      // Success is 1 here, whereas the library calls and this function itself report it as 0.
      deleted = VmDeleteObject(context ? context->vm : nullptr, libraryPath, baseName, rule->vmType) == 1;
      // The parts go before the form's own notice is sent. Each part refills the shared notice, so
      // this order leaves it describing the form.
      if (deleted && kindCode == kKindForm) DeleteFormParts(context, owner, libraryPath, baseName);
    }
  }
  if (!deleted) {
    if (reportErrors)
      SysMessageBoxRes(context, owner, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, instance, kTextDeleteFailed);
    return 1;
  }
  TellIdeOfDeletion(context, libraryPath, baseName, kindCode);
  return 0;
}
