// dialog_answers.cpp - the orvanta program's answers to the windows a command opens.
#include "dialog_answers.h"

#include <automation.h>
#include <qxshr190/check_list.h>
#include <win/paths.h>
#include <win/text.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <functional>

#include "tree_path.h"

namespace {

// Message boxes shown in this process: in a command that asks nothing, each reports a problem.
int g_messageBoxesShown = 0;

// The rendering, with the rows of each of the IDE's check lists under its line, each with its tick: the
// automation knows list boxes only by their own class, and whoever answers must see what a command will act on.
std::string RenderWithCheckLists(HWND window) {
  const std::u16string rendered = automation::Render(window);
  std::u16string out;
  int lists = 0;
  for (size_t start = 0; start < rendered.size();) {
    size_t end = rendered.find(u'\n', start);
    if (end == std::u16string::npos) end = rendered.size();
    const std::u16string_view line(rendered.data() + start, end - start);
    out.append(line);
    out += u'\n';
    start = end + 1;
    const size_t indent = line.find_first_not_of(u' ');
    if (indent == std::u16string_view::npos ||
        line.substr(indent, std::char_traits<char16_t>::length(kShrCheckListClass)) != kShrCheckListClass)
      continue;
    HWND list = automation::FindControlByClass(window, kShrCheckListClass, lists++);
    const auto count = list ? static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
    for (int row = 0; row < count; ++row) {
      const auto length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, row, 0));
      std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
      SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
      text.resize(text::Length(text.c_str()));
      out.append(indent + 2, u' ');
      out += SendMessageW(list, CLM_GETCHECK, row, 0) ? u"- [x] \"" : u"- [ ] \"";
      out += text + u"\"\n";
    }
  }
  return text::ToUtf8(out);
}

}  // namespace

int MessageBoxesShown() { return g_messageBoxesShown; }

namespace {

// A control may appear or become enabled only when the work behind the window is done (a file list
// filling, a connection tested): each step waits that long for it, and no longer.
constexpr DWORD kStepWait = 10000;
// How long a window may sit idle after its answer before it is asked again, and how long it may stay open
// at most, busy or not.
constexpr DWORD kStalledAfter = 2500;
constexpr DWORD kLongestAfterAnswer = 60000;

std::u16string Trim(const std::u16string& value) {
  const size_t first = value.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return value.substr(first, value.find_last_not_of(u' ') - first + 1);
}

bool IsClass(HWND window, const char16_t* name) {
  WCHAR buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return LowerText(buffer) == LowerText(name);
}

// Waits, handling what the window's work posts, until found() gives a usable control or the time is up.
HWND WaitForControl(const std::function<HWND()>& found) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND control = found();
    if (control && IsWindowEnabled(control)) return control;
    if (GetTickCount() - start > kStepWait) return nullptr;
    automation::PumpMessages();
    Sleep(10);
  }
}

// The field a label names: the first field after the label.
HWND FieldNamed(HWND dialog, const std::u16string& label) {
  // Labels usually end with a colon that the answer may leave out.
  HWND named = automation::FindControlByText(dialog, label);
  if (!named) named = automation::FindControlByText(dialog, label + u":");
  // A long label ("Please select the source control provider ...") is named by a word of it.
  for (int index = 0; !named; ++index) {
    HWND text = automation::FindControlByClass(dialog, WC_STATICW, index);
    if (!text) break;
    WCHAR buffer[1024] = {};
    GetWindowTextW(text, buffer, 1024);
    std::u16string shown = LowerText(buffer);
    std::erase(shown, u'&');
    if (IsWindowVisible(text) && shown.find(LowerText(label)) != std::u16string::npos) named = text;
  }
  if (!named) return nullptr;
  for (HWND at = named; at; at = GetWindow(at, GW_HWNDNEXT)) {
    if (IsClass(at, WC_EDITW) || IsClass(at, WC_COMBOBOXW) || IsClass(at, WC_LISTBOXW)) return at;
    if (at != named && !IsClass(at, WC_STATICW)) break;
  }
  return nullptr;
}

// A row of one of the window's tree controls whose text holds the label, in any case.
bool FindTreeRow(HWND tree, HTREEITEM from, const std::u16string& wanted, HTREEITEM& found) {
  for (HTREEITEM item = from; item; item = TreeView_GetNextSibling(tree, item)) {
    WCHAR buffer[1024] = {};
    TVITEMW row = {};
    row.mask = TVIF_TEXT;
    row.hItem = item;
    row.pszText = buffer;
    row.cchTextMax = 1024;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
    if (LowerText(buffer).find(wanted) != std::u16string::npos) {
      found = item;
      return true;
    }
    if (FindTreeRow(tree, TreeView_GetChild(tree, item), wanted, found)) return true;
  }
  return false;
}

bool Tick(HWND dialog, const std::u16string& label, bool checked) {
  if (HWND box = automation::FindControlByText(dialog, label, WC_BUTTONW)) {
    if (!WaitForControl([&] { return box; })) return false;
    return automation::SetCheck(box, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  const std::u16string wanted = LowerText(label);
  // The IDE's own tree control stands where a dialog shows files with check boxes.
  for (const char16_t* treeClass : {WC_TREEVIEWW, u"QXTreeView32_100"}) {
    for (int index = 0;; ++index) {
      HWND tree = automation::FindControlByClass(dialog, treeClass, index);
      if (!tree) break;
      if (!WaitForControl([&] { return tree; })) return false;
      HTREEITEM row = nullptr;
      if (FindTreeRow(tree, TreeView_GetRoot(tree), wanted, row)) return automation::CheckTreeItem(tree, row, checked);
    }
  }
  return false;
}

bool Fill(HWND dialog, const std::u16string& label, const std::u16string& value) {
  HWND field = WaitForControl([&] { return FieldNamed(dialog, label); });
  if (!field) return false;
  if (IsClass(field, WC_EDITW)) return automation::ReplaceText(field, value);
  if (automation::SelectRowByText(field, value)) return true;
  // An editable combo box takes a text that is not among its rows.
  HWND edit = automation::FindControlByClass(field, WC_EDITW);
  return edit && automation::ReplaceText(edit, value);
}

bool Press(HWND dialog, const std::u16string& label) {
  HWND button = WaitForControl([&] { return automation::FindControlByText(dialog, label, WC_BUTTONW); });
  return button && automation::Click(button);
}

bool ApplyStep(HWND dialog, const std::u16string& step) {
  if (step.empty()) return true;
  if (step[0] == u'+' || step[0] == u'-') return Tick(dialog, Trim(step.substr(1)), step[0] == u'+');
  if (const size_t equals = step.find(u'='); equals != std::u16string::npos)
    return Fill(dialog, Trim(step.substr(0, equals)), Trim(step.substr(equals + 1)));
  return Press(dialog, step);
}

// A name typed as the user's own host path ("/srv/src/u_base.sru") names a file from the root, as the IDE sees it
// on its drives; any other name is the dialog's to resolve.
std::u16string ChosenPath(const std::u16string& name) {
  if (name.empty() || name[0] != u'/') return name;
  const std::u16string mapped = platform::FromHostPath(text::ToUtf8(name));
  return mapped.empty() ? name : mapped;
}

// An ended dialog is hidden until its modal loop destroys it.
bool HasEnded(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

// Handles what the window's work posts until the window ends: true then, false when it stayed open, idle for a
// while or too long.
bool WaitForEnd(HWND window) {
  const DWORD start = GetTickCount();
  DWORD lastBusy = start;
  while (!HasEnded(window)) {
    const DWORD now = GetTickCount();
    if (now - lastBusy > kStalledAfter || now - start > kLongestAfterAnswer) return false;
    MSG waiting;
    if (PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
      automation::PumpMessages();
      lastBusy = GetTickCount();
      continue;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return true;
}

bool IsCancel(const std::u16string& answer) { return LowerText(Trim(answer)) == u"cancel"; }

}  // namespace

DialogAnswers::DialogAnswers(std::vector<std::u16string> answers, std::FILE* terminal)
    : m_answers(std::move(answers)), m_terminal(terminal) {
  m_handler = automation::AddModalHandler([this](const automation::Modal& modal) {
    using Kind = automation::ModalKind;
    if (modal.kind == Kind::PopupMenu || modal.kind == Kind::Drag) return false;
    // A window that refuses its answer (a search that found nothing, a name it does not take) is shown again
    // and takes the next answer, until it ends or is cancelled.
    for (bool again = false; Answer(modal, again); again = true)
      if (WaitForEnd(modal.window)) break;
    return true;
  });
  // Nothing else waits for ever: what nobody answers (a popup menu no command chose from) is cancelled at once.
  m_outerUnexpected = automation::SetUnexpectedModalHandler([](const automation::Modal&, std::u16string_view) {},
                                                            kStalledAfter);
}

bool DialogAnswers::Answer(const automation::Modal& modal, bool again) {
  using Kind = automation::ModalKind;
  std::printf("%s \"%s\"%s:\n%s", automation::KindName(modal.kind), text::ToUtf8(modal.caption).c_str(),
              again ? " is still open" : "", RenderWithCheckLists(modal.window).c_str());
  if (modal.kind == Kind::MessageBox) {
    std::printf("  %s\n", text::ToUtf8(modal.text).c_str());
    if (!again) ++g_messageBoxesShown;
  }
  std::u16string answer;
  if (!NextAnswer(answer)) {
    std::printf("(no answer: cancelled)\n");
    std::fflush(stdout);
    m_allApplied = false;
    modal.cancel();
    return false;
  }
  std::printf("answer: %s\n", text::ToUtf8(answer).c_str());
  std::fflush(stdout);
  if (IsCancel(answer)) {
    modal.cancel();
    return false;
  }
  bool applied = true;
  if (modal.kind == Kind::FileDialog) {
    std::vector<std::u16string> names = Steps(answer);
    for (auto& name : names) name = ChosenPath(name);
    applied = automation::ChooseFiles(modal.window, names);
  } else if (modal.kind == Kind::FolderPicker) {
    applied = automation::ChooseFolder(modal.window, ChosenPath(Trim(answer)));
  } else {
    for (const std::u16string& step : Steps(answer)) {
      // A step may end the window (OK, Cancel); what is left has nothing to act on.
      if (HasEnded(modal.window)) break;
      if (!ApplyStep(modal.window, step)) {
        // A button that is there but stays grayed is the window's refusal, not a typing mistake.
        HWND button = automation::FindControlByText(modal.window, step, WC_BUTTONW);
        std::fprintf(stderr, button ? "orvanta: \"%s\": \"%s\" stays disabled\n"
                                    : "orvanta: \"%s\" has nothing that \"%s\" names\n",
                     text::ToUtf8(modal.caption).c_str(), text::ToUtf8(step).c_str());
        applied = false;
        break;
      }
    }
  }
  if (applied) return true;
  m_allApplied = false;
  if (IsWindow(modal.window)) modal.cancel();
  return false;
}

DialogAnswers::~DialogAnswers() {
  automation::SetUnexpectedModalHandler(std::move(m_outerUnexpected), m_outerIdleTimeout);
  automation::RemoveModalHandler(m_handler);
}

std::vector<std::u16string> DialogAnswers::Steps(const std::u16string& answer) {
  std::vector<std::u16string> steps;
  std::u16string step;
  for (size_t at = 0; at < answer.size(); ++at) {
    if (answer[at] != u';') {
      step += answer[at];
    } else if (at + 1 < answer.size() && answer[at + 1] == u';') {
      step += u';';
      ++at;
    } else {
      steps.push_back(Trim(step));
      step.clear();
    }
  }
  if (!Trim(step).empty()) steps.push_back(Trim(step));
  return steps;
}

bool DialogAnswers::NextAnswer(std::u16string& answer) {
  if (m_next < m_answers.size()) {
    answer = m_answers[m_next++];
    return true;
  }
  if (!m_terminal) return false;
  if (isatty(fileno(m_terminal))) {
    std::printf("answer> ");
    std::fflush(stdout);
  }
  std::string line;
  for (int c = std::fgetc(m_terminal); c != EOF && c != '\n'; c = std::fgetc(m_terminal)) line += static_cast<char>(c);
  if (line.empty() && std::feof(m_terminal)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  answer = text::FromUtf8(line);
  return true;
}
