// sms_fakes.h - the SCC client's provider calls as the entry services make them, recorded.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fakes {

struct SmsCall {
  std::string function;  // "SMS_Diff", "SMS_ShowAdvancedOptions", "SMS_NoOp"
  HWND ownerWindow = nullptr;  // the provider record's owner window at the call
  std::u16string path;
  LONG first = 0;   // the reserved word, or the command
  LONG second = 0;  // the options, or the word the options pointer held
};

struct SmsFakes {
  std::vector<SmsCall> calls;
  LONG diffAnswer = 7;
};

SmsFakes& Sms();
void ResetSmsFakes();

}  // namespace fakes
