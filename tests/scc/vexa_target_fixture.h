// vexa_target_fixture.h - the sample's target in alice's folder under source control on the folder-server
// provider, driven through open-library-API sessions as the API drives them, with bob changing objects in his
// own folder.
#pragma once

#include <qxshr190.h>

#include <map>
#include <string>
#include <vector>

#include "scc/vexa_session.h"
#include "scc_fixture.h"
#include "testkit/automation_guard.h"
#include "vexa_host.h"

namespace scctest {

// The two kinds of session: the provider-driven one fetches from the provider, the file-map one never does.
enum class Kind { kProviderDriven, kFileMap };

// The sample (`orvanta sample`) in T:\alice, its folder the local project path of project "sample" on the
// server T:\server. alice put the target file, every source of app.qxl and shared.qxl (T:\alice\<entry>) and
// the map files of those two libraries under control; the style library has no map file. Sessions log to
// T:\log\vexa.log through their own client, which the workspace is bound to as the IDE's log needs it.
class VexaTargetFixture : public SccFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // alice's connection record: the provider, "sample", her folder, the server, the log file and the
  // delete-generated-files flag.
  void FillRecord(VexaConnectInfo& info, LONG deleteGenerated = 0) const;
  // A session of the kind made by the extended export on the owner with m_info, offline as given, its client
  // bound to the workspace; the log level for the client's log ("sccloglevel"). Fails the test when none.
  void Open(Kind kind, LONG offline = 0, const char16_t* logLevel = u"1");
  // Closes and releases the session (the workspace unbound first).
  void CloseSession();

  // SetTarget on a target path; the library list the enumerator gave (texts), when asked.
  HRESULT SetTarget(const std::u16string& target, LONG flags, std::vector<std::u16string>* libraries = nullptr);
  // The log's lines since the last look.
  std::vector<std::u16string> TakeLog();

  // The entries of a library (by file name in T:\alice) whose names match the pattern, in name order.
  std::vector<std::u16string> Entries(const std::u16string& library, const std::u16string& pattern = u"\\.sr.$") const;
  // The export file of an entry as the library holds it now; empty when it cannot be composed.
  std::u16string ExportText(const std::u16string& library, const std::u16string& entry) const;
  // The export text of the entry with a line put before the first occurrence of `before`; empty when it does
  // not occur.
  std::u16string ExportTextWith(const std::u16string& library, const std::u16string& entry,
                                std::u16string_view before, std::u16string_view line) const;
  // The source-control version the library records for the entry; empty for none.
  std::u16string StoredVersion(const std::u16string& library, const std::u16string& entry) const;
  // Writes a UTF-16 export file.
  void WriteExport(const std::u16string& path, const std::u16string& text) const;

  // bob gets the file, checks it out, gives it the text and checks it in; false when the provider refused.
  bool BobChanges(const std::u16string& fileName, const std::u16string& text);
  // alice's client of the set-up adds a file of her folder; false on refusal.
  bool AliceAdds(const std::u16string& fileName);
  // alice's client of the set-up checks the file out, as she would in the painter; false on refusal.
  bool AliceChecksOut(const std::u16string& fileName);

  // T:\alice\<name>, lower-cased as the session keeps paths.
  std::u16string Alice(const std::u16string& name) const;
  std::u16string Target() const { return Path(u"alice\\app.qxt"); }

  testkit::AutomationGuard m_guard;
  // alice's client of the set-up, kept connected: she put the sample under control and may check out.
  CQX_SourceControl* m_alice = nullptr;
  VexaConnectInfo m_info{};
  VexaOwner* m_owner = nullptr;
  IQX_VexaSourceControl* m_session = nullptr;
  std::u16string m_logFile;
  size_t m_logSeen = 0;
};

}  // namespace scctest
