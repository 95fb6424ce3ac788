// dialog_answers.h - the orvanta program's answers to the windows a command opens: each is printed, then
// answered by the next answer given on the command line, else by a line read from the terminal, else cancelled.
#pragma once

#include <automation.h>

#include <cstdio>
#include <string>
#include <vector>

// An answer is a list of steps separated by ";" (";;" stands for a ";" of a text), applied in order:
//   LABEL=TEXT   types TEXT into the field that LABEL names (a field after that label, or a list's row)
//   +LABEL       ticks the check box, option or file row that LABEL names; -LABEL clears it
//   LABEL        presses the button of that label
// A file dialog takes file names, a folder picker a folder; "Cancel" (or no answer at all) cancels a window.
// A window still open, idle, a few seconds after its answer (a search that found nothing, a refused name) is
// printed again and takes the next answer, or is cancelled. While it lives, no window waits for ever.
class DialogAnswers {
 public:
  DialogAnswers(std::vector<std::u16string> answers, std::FILE* terminal);
  ~DialogAnswers();
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  // False when a step named something the window did not have, or a window was cancelled for want of an answer.
  bool AllApplied() const { return m_allApplied; }

  // The steps of one answer.
  static std::vector<std::u16string> Steps(const std::u16string& answer);

 private:
  // Prints the window and applies the next answer; false when there was none or it could not be applied (the
  // window is then cancelled) or it was Cancel.
  bool Answer(const automation::Modal& modal, bool again);
  bool NextAnswer(std::u16string& answer);

  std::vector<std::u16string> m_answers;
  size_t m_next = 0;
  std::FILE* m_terminal;
  int m_handler = 0;
  automation::UnexpectedModalHandler m_outerUnexpected;
  DWORD m_outerIdleTimeout = automation::ModalIdleTimeout();
  bool m_allApplied = true;
};

// How many message boxes this process has shown: in a command that asks nothing, each reports a problem.
int MessageBoxesShown();
