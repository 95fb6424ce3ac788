// dev_fixture.h - a host in the test's process with a workspace of real libraries and target files on a
// drive of the test's own, and the target records the development library is called with.
#pragma once

#include <qxdev190.h>
#include <qxhost/host.h>
#include <qxvm190.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testkit/testkit.h"

namespace devtest {

using testkit::CallSlot;

// Lines joined with CR LF, as the IDE stores its sources.
inline std::u16string Lines(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// A global function "<name>" answering its argument plus one; broken, its "if" has no "end if" (line 9).
inline std::u16string FunctionSource(std::u16string_view name, bool broken = false) {
  std::u16string n(name);
  return Lines({u"global type " + n + u" from globalfunction", u"end type", u"", u"forward prototypes",
                u"global function long " + n + u" (long al_value)", u"end prototypes", u"",
                u"global function long " + n + u" (long al_value)", broken ? u"if al_value > 0 then" : u"",
                u"return al_value + 1", u"end function"});
}

class DevTest : public testkit::DriveSandbox {
 protected:
  using Entry = std::pair<std::u16string, std::u16string>;  // entry name, UTF-16 text

  void SetUp() override {
    DriveSandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
  }
  void TearDown() override {
    m_host.reset();
    DriveSandbox::TearDown();
  }

  // A library of the entries, each written as the IDE writes sources.
  static void MakeLibrary(const std::u16string& path, const std::vector<Entry>& entries = {}) {
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test library"));
    WriteEntries(path, entries);
  }
  static void WriteEntries(const std::u16string& path, const std::vector<Entry>& entries) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const auto& [name, text] : entries) {
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"written by the test"));
      DWORD bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
      ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, text.data(), bytes));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  // The text of an entry; "<missing>" when it does not read.
  static std::u16string EntryText(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) return u"<missing>";
    ShrEntryHeader header{};
    std::u16string text = u"<missing>";
    if (ShrEntryReadInfo(library, name.c_str(), &header) == 0 &&
        ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      text.assign(header.size / 2, u'\0');
      if (ShrEntryRead(library, text.data(), header.size) != static_cast<int>(header.size)) text = u"<short>";
      ShrEntryClose(library);
    }
    ShrLibraryClose(library);
    return text;
  }
  static LONG EntryTime(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryHeader header{};
    LONG time = library && ShrEntryReadInfo(library, name.c_str(), &header) == 0 ? header.modifiedTime : -1;
    ShrLibraryClose(library);
    return time;
  }

  // Writes the workspace of the targets (the first is current) and opens it.
  void OpenWorkspace(const std::vector<qxhost::TargetDefinition>& targets) {
    qxhost::WorkspaceDefinition workspace{Path(u"demo.qxw"), {}, {}};
    for (const auto& target : targets) {
      ASSERT_TRUE(qxhost::WriteTargetFile(target));
      workspace.targets.push_back(target.path);
    }
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  }

  // The workspace's target of that file, with a reference for the caller; null when none.
  IQX_Target* Target(const std::u16string& path) {
    void* out = nullptr;
    if (FAILED(m_host->Services()->QueryService(IID_IQX_IdeWorkspace, &out)) || !out) return nullptr;
    auto* workspace = static_cast<IQX_Workspace*>(out);
    IQX_Target* target = nullptr;
    if (FAILED(workspace->FindTarget(path.c_str(), &target))) target = nullptr;
    workspace->Release();
    return target;
  }
  // The context record of a target, as callers reach it through the target's container.
  IdeContext* RecordOf(const std::u16string& targetPath) {
    IQX_Target* target = Target(targetPath);
    if (!target) return nullptr;
    IQX_ServiceContainer* services = nullptr;
    void* record = nullptr;
    if (SUCCEEDED(target->GetServices(&services)) && services) {
      if (FAILED(services->QueryService(IID_IQX_IdeContext, &record))) record = nullptr;
      services->Release();
    }
    target->Release();
    return static_cast<IdeContext*>(record);
  }
  // The host's own copy of a target's library list (target operation 7).
  std::vector<std::u16string> HostTargetList(const std::u16string& targetPath) {
    std::vector<std::u16string> paths;
    IQX_Target* target = Target(targetPath);
    ICollectionObject* list = nullptr;
    if (target && SUCCEEDED(target->GetLibraryList(&list)) && list) {
      IEnumObjects* items = nullptr;
      if (SUCCEEDED(list->Enumerate(&items))) {
        IUnknown* item = nullptr;
        ULONG fetched = 0;
        while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
          LPCWSTR text = nullptr;
          static_cast<IStringObject*>(item)->GetBuffer(&text);
          paths.emplace_back(text ? text : u"");
          item->Release();
        }
        items->Release();
      }
      list->Release();
    }
    if (target) target->Release();
    return paths;
  }

  // Two targets over three libraries: app.qxt (app.qxl, shared.qxl), current, and sub\tools.qxt (shared.qxl,
  // sub\tools.qxl).
  void OpenDemoWorkspace() {
    ASSERT_TRUE(CreateDirectoryW(Path(u"sub").c_str(), nullptr));
    MakeLibrary(m_app, {{u"app.sra", Lines({u"global type app from application", u"end type"})}});
    MakeLibrary(m_shared);
    MakeLibrary(m_tools, {{u"tools.sra", Lines({u"global type tools from application", u"end type"})}});
    OpenWorkspace(
        {{m_appTarget, u"app", m_app, {m_app, m_shared}}, {m_toolsTarget, u"tools", m_tools, {m_shared, m_tools}}});
    m_appRecord = RecordOf(m_appTarget);
    m_toolsRecord = RecordOf(m_toolsTarget);
    ASSERT_TRUE(m_appRecord && m_appRecord->vm && m_toolsRecord && m_toolsRecord->vm);
  }

  // A session's list, as it answers it.
  static std::vector<std::u16string> SessionList(void* session) {
    LONG count = 0;
    LPWSTR* list = VmGetLibraryList(session, &count);
    std::vector<std::u16string> paths(list, list + count);
    VmFree(session, list);
    return paths;
  }
  // The machine's own library, as the host lists it last in a target's session.
  static bool IsMachine(const std::u16string& path) { return path.ends_with(u"qxvm190.dll"); }

  std::unique_ptr<qxhost::IdeHost> m_host;
  const std::u16string m_app = Path(u"app.qxl");
  const std::u16string m_shared = Path(u"shared.qxl");
  const std::u16string m_tools = Path(u"sub\\tools.qxl");
  const std::u16string m_appTarget = Path(u"app.qxt");
  const std::u16string m_toolsTarget = Path(u"sub\\tools.qxt");
  IdeContext* m_appRecord = nullptr;  // of the demo workspace's targets
  IdeContext* m_toolsRecord = nullptr;
};

// With the demo workspace open.
class DemoWorkspaceTest : public DevTest {
 protected:
  void SetUp() override {
    DevTest::SetUp();
    OpenDemoWorkspace();
  }
};

}  // namespace devtest
