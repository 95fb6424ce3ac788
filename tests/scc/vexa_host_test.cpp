// vexa_host_test.cpp - the tests' side of open-library-API sessions: the file-map program run by name from
// the path as a session runs it, and the owner's context, registrations and references.
#include <gtest/gtest.h>
#include <ide_objects.h>
#include <qxvm190.h>
#include <win/text.h>

#include "scc/source_control_exports.h"
#include "testkit/testkit.h"
#include "vexa_host.h"

namespace {

using scctest::BrevoltRecord;
using scctest::VexaOwner;

// Checks the test helpers themselves: that the file-map program starts by name and leaves its
// arguments in the record, and that VexaOwner counts references as a service container should.
// RunAndWaitFor starts a command line and returns the exit code, which BrevoltRecord has chosen
// beforehand. Registrant stands in for a session, and its open reference count shows each
// reference the owner takes or gives back.
class VexaHostTest : public testkit::DriveSandbox {};

// Runs the command line as a session does: no application name, waited for; the exit code, or -1 when it
// did not start.
long RunAndWaitFor(const std::u16string& commandLine) {
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::u16string writable = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // With no application name, the program is taken from the first word of the command line and
  // searched for on the path.
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  // Without the wait the exit code could still read as STILL_ACTIVE.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

TEST_F(VexaHostTest, TheFileMapProgramIsFoundByItsWindowsNameAndRecordsItsArguments) {
  struct Case {
    std::u16string commandLine;
    int exitCode;
    std::vector<std::string> arguments;
  };
  // A quoted path with a space arrives as one argument without its quotes. Exit code 255 must come
  // back as 255, distinct from the -1 for a program that did not start.
  const Case cases[] = {
      {u"Brevolt.exe \"c:\\work\\my proj\"", 0, {"c:\\work\\my proj"}},
      {u"Brevolt.exe -u \"c:\\work\\proj\"", 3, {"-u", "c:\\work\\proj"}},
      {u"brevolt.exe", 255, {}},
  };
  BrevoltRecord record(HostPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.commandLine));
    record.SetExitCode(c.exitCode);
    EXPECT_EQ(c.exitCode, RunAndWaitFor(c.commandLine));
    // Exactly one run is expected, since TakeRuns skips those of earlier rows.
    EXPECT_EQ(std::vector<std::vector<std::string>>{c.arguments}, record.TakeRuns());
  }
  EXPECT_EQ(-1, RunAndWaitFor(u"Brevolt2.exe"));
  // RunAndWaitFor returns at once when the start fails, so the reason given by CreateProcessW can
  // still be read.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

// An object that counts its references and answers the session's interface id.
class Registrant final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID id, void** out) override {
    *out = nullptr;
    if (!IsSameIid(id, IID_IUnknown) && !IsSameIid(id, IID_IQX_VexaSourceControl)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  // Never deletes the object: it lives on the test's stack, and its count is read after the owner
  // has let go.
  ULONG Release() override { return --references; }
  ULONG references = 1;
};

TEST_F(VexaHostTest, TheOwnerHandsOutItsContextAndHoldsWhatIsRegisteredUntilUnregistered) {
  VexaOwner* owner = VexaOwner::Create();
  ASSERT_NE(nullptr, owner);
  void* record = nullptr;
  ASSERT_EQ(S_OK, owner->QueryService(IID_IQX_IdeContext, &record));
  auto* context = static_cast<IdeContext*>(record);
  ASSERT_EQ(owner->Context(), context);
  EXPECT_NE(nullptr, context->pool);
  EXPECT_EQ(nullptr, context->compiler);
  ASSERT_NE(nullptr, context->vm);
  LPCWSTR library = nullptr, name = nullptr;
  EXPECT_EQ(1, VmSetApplication(context->vm, u"qxvm190.dll", u"__qx_default_application"));
  EXPECT_EQ(1, VmGetApplication(context->vm, &library, &name));
  EXPECT_EQ(std::u16string(u"__qx_default_application"), name);

  Registrant session;
  // Starts non-null, so the null below proves that a failed query clears it.
  void* found = &session;
  EXPECT_EQ(E_NOINTERFACE, owner->QueryService(IID_IQX_VexaSourceControl, &found));
  EXPECT_EQ(nullptr, found);
  ASSERT_EQ(S_OK, owner->RegisterService(IID_IQX_VexaSourceControl, &session));
  // One reference is the test's own, the other the owner's.
  EXPECT_EQ(2u, session.references);
  EXPECT_EQ(&session, owner->Registered(IID_IQX_VexaSourceControl));
  ASSERT_EQ(S_OK, owner->QueryService(IID_IQX_VexaSourceControl, &found));
  EXPECT_EQ(&session, found);
  // Gives back the reference that QueryService added for the caller.
  session.Release();
  found = nullptr;
  ASSERT_EQ(S_OK, owner->QueryInterface(IID_IQX_VexaSourceControl, &found));
  EXPECT_EQ(&session, found);
  session.Release();
  EXPECT_EQ(E_NOINTERFACE, owner->QueryInterface(IID_IQX_IdeWorkspace, &found));
  EXPECT_EQ(S_OK, owner->RevokeService(IID_IQX_VexaSourceControl));
  // Back to 1: the owner's reference is gone and both queries were balanced.
  EXPECT_EQ(1u, session.references);
  EXPECT_EQ(S_FALSE, owner->RevokeService(IID_IQX_VexaSourceControl));
  // The second unregister is listed too, although it found nothing.
  EXPECT_EQ((std::vector<std::string>{"register {10605061-A381-43F2-97DF-69782F6A00EA}",
                                      "unregister {10605061-A381-43F2-97DF-69782F6A00EA}",
                                      "unregister {10605061-A381-43F2-97DF-69782F6A00EA}"}),
            owner->TakeEvents());
  // What is still registered when the owner goes is released with it.
  ASSERT_EQ(S_OK, owner->RegisterService(IID_IQX_VexaSourceControl, &session));
  // This was the last reference, so the owner must not be touched after it.
  EXPECT_EQ(0u, owner->Release());
  EXPECT_EQ(1u, session.references);
}

}  // namespace
