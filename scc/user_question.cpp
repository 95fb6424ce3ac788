// user_question.cpp - the questions the client's operations ask the user. A refresh drains the request
// queue on a thread of its own, and a message box there would belong to no window of the IDE: the question
// is handed to the user-interface thread and the asking thread waits for the answer.
#include <memory>
#include <mutex>

#include "entrydialogs/log/sms_log.h"
#include "scc/source_control.h"

namespace {

constexpr DWORD kQuestionWaitSlice = 50;

// One question handed over: the asking thread and the user-interface thread share it.
struct HandedQuestion {
  std::mutex lock;
  bool withdrawn = false;  // the asker gave up: the question is not shown
  bool answered = false;
  int answer = IDCANCEL;
  HANDLE done = nullptr;
  ~HandedQuestion() {
    if (done) CloseHandle(done);
  }
};

}  // namespace

int CQX_SourceControl::AskUser(LPCWSTR text, LPCWSTR caption, UINT style) {
  const LONG serial = ++m_questionSerial;
  auto withdrawn = [this, serial] { return StopRequested() || m_questionsCancelled.load() >= serial; };
  if (withdrawn()) return IDCANCEL;
  IdeContext* context = Context();
  const HWND frame = context ? context->frameWindow : nullptr;
  if (!frame || !IsWindow(frame) || GetWindowThreadProcessId(frame, nullptr) == GetCurrentThreadId())
    return MessageBoxW(GetActiveWindow(), text, caption, style);

  auto question = std::make_shared<HandedQuestion>();
  question->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!question->done) return IDCANCEL;
  qxlib::RunOnUiThread(context, [question, withdrawn, asked = std::u16string(text ? text : u""),
                                 title = std::u16string(caption ? caption : u""), style](IdeContext*) {
    {
      // Under the lock the asker cannot give up and leave: the client is still there to be asked.
      std::lock_guard guard(question->lock);
      if (question->withdrawn) return;
      if (withdrawn()) {
        question->answered = true;
        SetEvent(question->done);
        return;
      }
    }
    const int answer = MessageBoxW(GetActiveWindow(), asked.c_str(), title.c_str(), style);
    std::lock_guard guard(question->lock);
    question->answer = answer;
    question->answered = true;
    SetEvent(question->done);
  });
  // Waits in slices: a client that stops or cancels its questions meanwhile is not kept waiting.
  while (WaitForSingleObject(question->done, kQuestionWaitSlice) == WAIT_TIMEOUT) {
    if (!withdrawn()) continue;
    std::lock_guard guard(question->lock);
    if (question->answered) break;
    question->withdrawn = true;
    return IDCANCEL;
  }
  std::lock_guard guard(question->lock);
  return question->answer;
}

void CQX_SourceControl::CancelPendingQuestion() { m_questionsCancelled = m_questionSerial.load(); }
