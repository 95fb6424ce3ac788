// client_fixture.h - alice's client connected to the folder-server provider (unattended: no status refresh of
// its own), with helpers for her files, the provider's journal and the extended calls' request record.
#pragma once

#include <qxsys190.h>
#include <win/text.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc_fixture.h"

namespace scctest {

// One provider call of the journal: its line, and its arguments when the provider journals them.
struct JournalCall {
  std::string function;
  long files = 0;
  long result = 0;
  std::vector<std::string> names;  // without their folders
  std::string comment;             // "(null)" for none
};

// The extended calls' request: one answered flag and one revision text per file, as the painter builds it.
class ExtendedRequest {
 public:
  ExtendedRequest(ShrPool* pool, size_t count) : m_answered(count, 0), m_versions(count, nullptr) {
    record.pool = pool;
    record.count = static_cast<LONG>(count);
    record.answered = m_answered.data();
    record.versions = m_versions.data();
  }
  ~ExtendedRequest() {
    for (LPWSTR version : m_versions) ShrHeapFree(record.pool, version);
  }
  ExtendedRequest(const ExtendedRequest&) = delete;
  ExtendedRequest& operator=(const ExtendedRequest&) = delete;
  // The revision texts, "(none)" where none came.
  std::vector<std::u16string> Versions() const {
    std::vector<std::u16string> texts;
    for (LPWSTR version : m_versions) texts.push_back(version ? version : u"(none)");
    return texts;
  }
  const std::vector<LONG>& Answered() const { return m_answered; }
  QueryInfoExCallbackRecord record{};

 private:
  std::vector<LONG> m_answered;
  std::vector<LPWSTR> m_versions;
};

class ClientFixture : public SccFixture {
 protected:
  void TearDown() override {
    DisconnectAlice();
    SccFixture::TearDown();
  }

  // alice's client on her folder T:\alice; the provider journals its file calls' arguments. Profile values of
  // section "library" are written first (sccmaxarraysize 25 unless given).
  void ConnectAlice(std::map<std::u16string, unsigned> numbers = {},
                    const std::map<std::u16string, std::u16string>& profile = {},
                    const std::string& module = "sccprovider.so") {
    numbers[u"JournalArguments"] = 1;
    Register(kProvider, numbers, module);
    m_callCounts.clear();  // the provider counts per connection
    SysWriteProfileString(nullptr, u"library", u"sccmaxarraysize", u"25");
    for (const auto& [key, value] : profile) SysWriteProfileString(nullptr, u"library", key.c_str(), value.c_str());
    m_scc = new CQX_SourceControl(m_host->Services(), kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                  Path(u"alice").c_str(), nullptr);
    m_scc->PropertiesObject()->SetUnattended(1, 0);
    IStringObject* logFile = nullptr;
    ShrStringCreate(Path(u"log\\scc.log").c_str(), &logFile);
    m_scc->PropertiesObject()->SetLogFile(logFile);
    logFile->Release();
    m_scc->PropertiesObject()->SetLogging(1);
    // The workspace's client: the log and the provider's messages find their settings through it.
    qxhost::BindSccClient(static_cast<IQX_SourceControl*>(m_scc));
    ASSERT_EQ(S_OK, m_scc->Connect());
    ASSERT_NE(nullptr, m_scc->ConnectionRecord());
  }
  void DisconnectAlice() {
    if (!m_scc) return;
    qxhost::BindSccClient(nullptr);
    m_scc->Disconnect();
    m_scc->Release();
    m_scc = nullptr;
  }

  // Files in alice's folder (each holding its name) with their full paths; added by the client when asked.
  std::vector<std::u16string> AliceFiles(const std::vector<std::string>& names, bool add = false) {
    std::vector<std::u16string> paths;
    for (const std::string& name : names) {
      MakeFile("alice/" + name, name + "\r\n");
      paths.push_back(Path(u"alice\\" + text::FromUtf8(name)));
    }
    if (add) {
      std::vector<LPCWSTR> pointers = Pointers(paths);
      EXPECT_EQ(S_OK, m_scc->Add(static_cast<LONG>(pointers.size()), pointers.data(), nullptr, nullptr, nullptr));
    }
    return paths;
  }
  static std::vector<std::string> Numbered(const char* stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(100 + i) + ".srw");
    return names;
  }
  static std::vector<LPCWSTR> Pointers(const std::vector<std::u16string>& paths) {
    std::vector<LPCWSTR> pointers;
    for (const std::u16string& path : paths) pointers.push_back(path.c_str());
    return pointers;
  }

  // The provider calls since the last look, counted per function as the provider counts them for its
  // injections.
  std::vector<JournalCall> Calls() {
    std::vector<JournalCall> calls;
    JournalCall arguments;
    for (const std::string& line : TakeJournal()) {
      std::vector<std::string> fields = Split(line, '\t');
      if (fields.size() >= 2 && fields[1] == "arguments") {
        arguments = JournalCall();
        arguments.function = fields[0];
        for (size_t f = 2; f < fields.size(); ++f) {
          if (fields[f].starts_with("files=")) arguments.names = Split(fields[f].substr(6), '|');
          if (fields[f].starts_with("comment=")) arguments.comment = fields[f].substr(8);
        }
        continue;
      }
      if (fields.size() != 4 || fields[1] == "command") continue;
      JournalCall call = arguments;
      if (call.function != fields[0]) {
        call = JournalCall();
        call.function = fields[0];
      }
      call.files = std::stol(fields[1]);
      call.result = std::stol(fields[3]);
      ++m_callCounts[call.function];
      calls.push_back(call);
      arguments = JournalCall();
    }
    return calls;
  }
  // Has the provider answer the function's next calls with the codes in turn, leaving files alone (0 lets a
  // call run).
  void InjectNextCalls(const std::string& function, const std::vector<long>& codes) {
    Calls();
    int before = m_callCounts[function];
    std::string lines;
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] != 0)
        lines += function + " " + std::to_string(before + static_cast<int>(i) + 1) + " " + std::to_string(codes[i]) + "\n";
    Inject(lines);
  }
  // The lines the operation left in the pane.
  std::vector<std::u16string> PaneLinesOf(const std::function<void()>& operation) {
    size_t before = PaneLines().size();
    operation();
    return PaneLinesSince(before);
  }
  bool LogHas(std::u16string_view line) const {
    for (const std::u16string& logged : LogLines())
      if (logged.find(line) != std::u16string::npos) return true;
    return false;
  }

  static std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
      parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
  }

  CQX_SourceControl* m_scc = nullptr;
  std::map<std::string, int> m_callCounts;
};

}  // namespace scctest
