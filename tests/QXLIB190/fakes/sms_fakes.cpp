// sms_fakes.cpp - the recorded provider calls; the module's references to them are weak.
#include "fakes/sms_fakes.h"

#include <cstdint>

#include "framework/utilities/source_control_client.h"

namespace fakes {

SmsFakes& Sms() {
  static SmsFakes fakes;
  return fakes;
}

void ResetSmsFakes() { Sms() = SmsFakes(); }

}  // namespace fakes

namespace {

HWND OwnerOf(void* provider) { return provider ? static_cast<QX_SccProviderRecord*>(provider)->ownerWindow : nullptr; }

}  // namespace

extern "C" LONG SMS_Diff(void* provider, LPCWSTR filePath, LONG reserved, LONG options) {
  fakes::Sms().calls.push_back({"SMS_Diff", OwnerOf(provider), filePath ? filePath : u"<null>", reserved, options});
  return fakes::Sms().diffAnswer;
}

extern "C" LONG SMS_ShowAdvancedOptions(void* provider, LONG command, void** options) {
  // As the client does: the whole pointer-sized slot is written.
  if (options) *options = reinterpret_cast<void*>(~uintptr_t{0});
  fakes::Sms().calls.push_back({"SMS_ShowAdvancedOptions", OwnerOf(provider), {}, command, options ? 0 : -99});
  return 0;
}

extern "C" void SMS_NoOp(void* provider) { fakes::Sms().calls.push_back({"SMS_NoOp", OwnerOf(provider), {}, 0, 0}); }
