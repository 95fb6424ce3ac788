// regenerate_command.cpp - Regenerate: the selected entries compiled again from the source their libraries
// hold, one after the other, in the run-time session of the target that holds them; Gridlets through their
// own regeneration, queries, pipelines and projects not at all.
#include <qxcmp190.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxsys190/compile_presentation.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/painter_requests.h>
#include <qxvm190.h>
#include <qxvm190/compile.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/browser/browser_item.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// VmLookupClass gives this when it finds no class, so it is ruled out before the number is passed
// to VmGetClassGroup.
constexpr WORD kRegenerateNoClass = 0xFFFF;
// In force only during the walk; OnRegenerate keeps the previous mode and puts it back afterwards.
constexpr LONG kRegenerateListMode = 3;
// The session forgets what it derived after this many items, so that a long walk stays small.
constexpr LONG kRegenerateItemsPerSession = 25;
constexpr UINT kRegenerateIdleStatus = 150;  // the IDE's own status text
constexpr size_t kRegenerateNameChars = 260;
constexpr int kRegenerateTextChars = 512;

enum RegenerateText : UINT {
  kTextRegenerateTitle = 30533,
  kTextRegenerating = 30091,
  kTextOutputWindow = 30770,
  kTextRegeneratePage = 30634,
  kTextRegeneratingObject = 30635,
  kTextFailedContinue = 30254,
  kTextNotInList = 30259,
  kTextIoError = 30263,
  kTextOpenInPainter = 30269,
  kTextMenuItemsRemoved = 30728,
  kTextMenuInconsistent = 30729,
  kTextNoTargets = 30518,
  kTextNoProject = 30708,
};

enum RegenerateMessage : LONG {
  kMessageRegenerationFailed = 765,
  kMessageNotInLibraryList = 766,
  kMessageOpenInPainter = 767,
};

// What one entry came to: success, a failure to ask about (with the question, 0 for the common one), or an
// entry the user chose to leave alone, which asks nothing more.
struct RegenerateOutcome {
  // The default of 1 means that an empty outcome, return {}, counts as success. The caller asks
  // its question for any other value.
  LONG result = 1;
  UINT question = 0;
  bool skipped = false;
};

// Counts by walking the compiler's linked list; a null compiler counts as no errors.
LONG RegenerateErrorCount(CmpCompiler* compiler) {
  LONG count = 0;
  for (CmpMessage* message = compiler ? CmpGetErrorList(compiler) : nullptr; message; message = message->next)
    ++count;
  return count;
}

// The state of one walk over the selection.
struct RegenerateRun {
  IdeContext* environment = nullptr;
  void* session = nullptr;
  CmpCompiler* compiler = nullptr;
  HWND owner = nullptr;
  bool full = false;
  // Never set together with full. Messages are then collected during the walk and shown once after
  // it.
  bool batch = false;
  // Set when an entry failed or was refused in a batch run; it decides which of the two closing
  // calls OnRegenerate makes.
  bool recorded = false;
  bool errorsShown = false;
  HWND openPainter = nullptr;

  // Takes the entry through its checks in order: open in a painter, library not in the list, menu
  // inheritance, and only then the import that regenerates it. An early return from one of these
  // leaves the entry's source untouched by this method.
  RegenerateOutcome RegenerateClass(const std::u16string& library, const std::u16string& entry) {
    const std::u16string object = entry.substr(0, entry.rfind(u'.'));
    const WORD found = VmLookupClass(session, library.c_str(), entry.c_str());
    if (found != kRegenerateNoClass && VmGetClassGroup(session, found)) return RegenerateOpenClass(library, entry);
    if (!PL_UtilIsLibraryInList(environment, library.c_str())) {
      // A batch run notes the refusal and goes on as if the entry had succeeded; the plain run
      // turns it into a question.
      if (batch) {
        CmpRecordMessage(compiler, kMessageNotInLibraryList, library.c_str(), entry.c_str());
        recorded = true;
        return {};
      }
      // The full IDE passes over it without a word.
      if (full) return {};
      return {0, kTextNotInList};
    }
    // Messages pile up over a batch run, so a failure can only be recognised as silent by
    // comparing counts. With 2 messages before and still 2 after a failed import, the common
    // message is added as the third.
    const LONG errorsBefore = batch ? RegenerateErrorCount(compiler) : 0;
    switch (VmCheckMenuInheritance(session, library.c_str(), entry.c_str(), 1)) {
      case VM_MENU_INCONSISTENT:
        MessageBoxW(owner, qxlib::LoadModuleText(kTextMenuInconsistent, kRegenerateTextChars).c_str(), u"Warning",
                    MB_OK);
        // The user has just been told, so the entry is marked as skipped and the caller does not
        // ask whether to continue.
        return {0, 0, true};
      case VM_MENU_ORPHANED_ITEMS: {
        const std::u16string question =
            text::Format(qxlib::LoadModuleText(kTextMenuItemsRemoved, kRegenerateTextChars).c_str(), object.c_str());
        // Items are removed only after OK. Any other answer leaves the menu as it is and skips the
        // entry.
        if (MessageBoxW(owner, question.c_str(), u"Warning", MB_OKCANCEL) != IDOK) return {0, 0, true};
        // Has to come before the import below, which is to work on the menu without these items.
        VmRemoveInheritedMenuItems(session, library.c_str(), entry.c_str());
        break;
      }
      default:
        break;
    }
    const LONG regenerated = VmImportEntry(session, library.c_str(), entry.c_str(), 0);
    RegenerateOutcome outcome;
    // Read after the import, since this option bit is looked at as a result of it. Without a
    // compiler it counts as not shown.
    const bool listShown = compiler && (compiler->options & CMP_OPTION_LIST_SHOWN);
    if (batch) {
      if (regenerated == 0) recorded = true;
      if (listShown) errorsShown = true;
      // A failure that left no message of its own gets the common one.
      if (regenerated == 0 && RegenerateErrorCount(compiler) == errorsBefore)
        CmpRecordMessage(compiler, kMessageRegenerationFailed, library.c_str(), entry.c_str());
    } else {
      if (regenerated == 0) {
        // A failure with messages leaves question at 0, which the caller turns into the common
        // text. One without messages asks with the I/O error text instead.
        if (RegenerateErrorCount(compiler) > 0)
          SysObjectBeginEdit(environment, owner);
        else
          outcome.question = kTextIoError;
      } else if (listShown && RegenerateErrorCount(compiler) > 0) {
        SysObjectEndEdit(environment, owner);
      }
      // The full IDE keeps the default of 1 even after a failed import, so its walk is not
      // interrupted by a question and the question set above is not used.
      if (!full) outcome.result = regenerated;
    }
    SysGetOpenPainter(environment, &openPainter);
    CmpCompileEntry(compiler);
    return outcome;
  }

  RegenerateOutcome RegenerateOpenClass(const std::u16string& library, const std::u16string& entry) {
    // The plain run records nothing and lets the caller ask. The other two record the message and
    // report success, so the walk goes on: batch leaves the display to the end, the full IDE does
    // it right here.
    if (!batch && !full) return {0, kTextOpenInPainter};
    CmpRecordMessage(compiler, kMessageOpenInPainter, library.c_str(), entry.c_str());
    if (batch) {
      recorded = true;
      return {};
    }
    SysObjectBeginEdit(environment, owner);
    SysGetOpenPainter(environment, &openPainter);
    CmpCompileEntry(compiler);
    return {};
  }
};

}  // namespace

// Finds the context that holds the first selected entry, then walks the whole selection in that
// context's session, asking after failures whether to go on. Session mode, painter lock and output
// page are undone at the end.
void CPL_View::OnRegenerate() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  IdeContext* environment = m_painter->Context();
  std::u16string url;
  InterfacePtr<IUB_ProviderItem> first;
  const bool selected = SUCCEEDED(GetFirstSelectedItem(first.Out())) && first;
  // Without a workspace or a selected item the painter's own context stays in use and url stays
  // empty, so nothing is selected again at the end.
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get()); workspace && selected) {
    qxlib::ReadItemText(first.Get(), u"URL", url);
    LONG cancelled = 0;
    const std::u16string operation = qxlib::PainterString(kTextRegenerateTitle);
    environment = CollectSelectedEntries(first.Get(), workspace.Get(), operation.c_str(), nullptr, &cancelled);
    if (!environment && !cancelled) ShowNotInListMessage(first.Get());
  }
  if (!environment) return;

  RegenerateRun run;
  run.environment = environment;
  run.session = environment->vm;
  run.compiler = static_cast<CmpCompiler*>(environment->compiler);
  run.owner = PainterOwner();
  run.full = (environment->ContextFlags & kContextFullMask) != 0;
  // Checked before the painters are locked, so this return has nothing to undo.
  if (!run.session) {
    if (run.full)
      ShowLibraryMessage(environment, run.owner, kTextNoTargets);
    else if (environment->ContextFlags & kContextGridletProject)
      ShowLibraryMessage(environment, run.owner, kTextNoProject);
    return;
  }

  InterfacePtr<IQX_OutputWindow> output;
  bool pageCreated = false;
  const std::u16string page = qxlib::PainterString(kTextRegeneratePage);
  if (run.full) {
    // Paired with the unlock at the very end. There is no return in between, and a new one would
    // leave the painters locked.
    SysLockPainters(environment, 1);
    if (auto service = qxlib::QueryServiceAs<IQX_OutputService>(m_host.Get(), IID_IQX_OutputService)) {
      const std::u16string name = qxlib::PainterString(kTextOutputWindow);
      IQX_OutputWindow* window = nullptr;
      if (SUCCEEDED(service->GetWindow(name.c_str(), 0, &window)) && window) {
        output = InterfacePtr<IQX_OutputWindow>::Adopt(window);
        // pageCreated remembers that this run added the page; one that was there before is left
        // open at the end.
        if (output->HasTab(page.c_str()) != S_OK) pageCreated = SUCCEEDED(output->AddTab(page.c_str(), 0));
      }
    }
  }
  // The full IDE reports each entry as it goes; the report-only edition may collect the messages instead.
  run.batch = !run.full && painter->batchCompileMessages;

  LONG lastOutcome = 0;
  {
    qxlib::WaitCursorScope wait;
    const LONG oldMode = VmSetLibraryList(run.session, kRegenerateListMode);
    if (run.compiler) run.compiler->messageCount = 0;
    CmpCompileEntry(run.compiler);

    qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
    InterfacePtr<IEnumObjects> selection;
    if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
      LONG counter = 0;
      bool stop = false;
      InterfacePtr<IUB_ProviderItem> item;
      // The counter also moves on for items passed over by continue. The first item has 0, so the
      // first reset comes at the 27th item, where it is 26. It is set to 0 there and is 1 for the
      // next item, so later resets follow 26 items apart. If a passed-over item has 26, the next
      // entry still triggers the reset, as the test is for greater than.
      for (; !stop && qxlib::NextItem(selection.Get(), item); ++counter) {
        if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) continue;
        LibEntryRecord* record = utilities.NewEntryRecord();
        if (!record) break;
        UpdateEntryState(item.Get(), record);
        PL_UtilShowEntryStatus(environment, record, kTextRegenerating, nullptr);
        std::u16string entry(text::View(record->name).substr(0, kRegenerateNameChars - 1));
        const size_t dot = entry.rfind(u'.');
        // Keeps three characters after the last dot: for "w_main.srwx" the dot is at 6 and the
        // size 11 exceeds 10, so it becomes "w_main.srw". A shorter suffix stays as it is.
        if (dot != std::u16string::npos && entry.size() > dot + 4) entry.resize(dot + 4);
        const std::u16string object = entry.substr(0, dot);
        LONG stopped = 0;
        // A stop value other than 0 only silences the output lines; the walk itself goes on.
        const bool writing = output && SUCCEEDED(output->GetStopValue(&stopped)) && stopped == 0;
        if (writing) output->WriteLine((qxlib::PainterString(kTextRegeneratingObject) + object).c_str());
        // Repaints at once, because this loop does not return to the message loop between entries.
        if (environment->frameWindow) UpdateWindow(environment->frameWindow);
        // The key of a linked record takes precedence over the entry's own.
        const std::u16string library(
            text::View(record->link && record->link->key ? record->link->key : record->key));
        // Set again for each entry, since a message box shown for the one before may have changed
        // the cursor.
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        if (counter > kRegenerateItemsPerSession) {
          VmResetSession(run.session);
          counter = 0;
        }

        RegenerateOutcome outcome;
        // A name without a dot gives 0, which matches none of the letters below and so takes the
        // class path.
        const WCHAR letter =
            dot == std::u16string::npos ? 0 : qxlib::KindLetterOfSuffix(std::u16string_view(entry).substr(dot + 1));
        if (letter == u'd')
          outcome.result =
              PL_DlgRegenGT(painter->pool, run.session, library.c_str(), entry.c_str()) == 1 ? 1 : 0;
        else if (letter != u'j' && letter != u'p' && letter != u'q')
          outcome = run.RegenerateClass(library, entry);
        // A skipped entry asks nothing and leaves lastOutcome as the entry before it set it.
        if (!outcome.skipped) {
          if (outcome.result != 1) {
            const int answer = PL_UtilMessageBoxId(
                run.owner, outcome.question ? outcome.question : kTextFailedContinue, MB_YESNO | MB_ICONQUESTION);
            if (answer == IDNO) stop = true;
            // The answer is IDYES or IDNO, neither of which is 1. The refresh after the walk
            // therefore depends on the last entry that was not skipped: if that one failed, there
            // is none, even if earlier ones succeeded.
            lastOutcome = answer;
          } else {
            lastOutcome = 1;
          }
        }
        // Reached after a "No" as well, because stop is tested only when the next pass would
        // begin.
        utilities.FreeEntryRecords(record);
      }
    }

    // Shows what the batch run collected, once. Recorded failures take precedence over a list that
    // was merely shown.
    if (run.batch && (run.recorded || run.errorsShown)) {
      SysShowStatus(environment, environment->statusModule, kRegenerateIdleStatus, 0, nullptr);
      if (run.recorded)
        SysObjectBeginEdit(environment, run.owner);
      else
        SysObjectEndEdit(environment, run.owner);
      CmpCompileEntry(run.compiler);
    }
    VmSetLibraryList(run.session, oldMode);
    VmResetSession(run.session);
  }
  SysShowStatus(environment, environment->statusModule, kRegenerateIdleStatus, 0, nullptr);
  if (painter->owner) SysRefreshIde(environment, painter->owner);
  ActivateTargetOfItem(nullptr);
  if (lastOutcome == 1) m_painter->NotifyPainterSite(nullptr, qxlib::kPainterEventRefresh, 3);
  // Comes after the refresh, to select the item again that was first in the selection when the
  // command began.
  if (!url.empty() && m_browser) m_browser->SelectURL(StringObjectPtr(url.c_str()).Get(), 0);
  if (run.full) {
    if (output && pageCreated) output->CloseAddedTab();
    // The painters were locked for the run only.
    SysLockPainters(environment, 0);
  }
}
