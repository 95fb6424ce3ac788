// scc_fixture.h - a workspace on the test drive, the folder-server provider registered with a server of
// the users alice and bob and the project "proj", the IDE host, and a connection record over them.
#pragma once

#include <qxhost/host.h>
#include <scc_api.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/counted.h"
#include "fakes/scc_interface_defaults.h"
#include "scc/sms_binding.h"
#include "scc/source_control_properties.h"
#include "testkit/testkit.h"

namespace scctest {

// A workspace's client as the host hands it out: real properties, and the connection pair the test gives.
class BoundClient final : public fakes::Counted<fakes::SccClientDefaults> {
 public:
  explicit BoundClient(CQX_SourceControlProperties* properties, bool withOperations = false)
      : m_properties(properties), m_withOperations(withOperations) {}
  ~BoundClient() override {
    if (m_properties) m_properties->Release();
  }
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return Counted::AddRef(); }
  ULONG Release() override { return Counted::Release(); }
  HRESULT GetConnection(QX_SccConnection** out) override {
    *out = pair.provider ? &pair : nullptr;
    return pair.provider ? S_OK : E_FAIL;
  }
  QX_SccConnection pair{};

 private:
  CQX_SourceControlProperties* m_properties;
  bool m_withOperations;
};

// The host's maker of a workspace's client: this program's own QX_CreateSourceControl.
HRESULT CreateWorkspaceClient(IUnknown* workspace, IUnknown** out);

class SccFixture : public testkit::DriveSandbox {
 protected:
  static constexpr char16_t kProvider[] = u"SCC Folder Server";

  void SetUp() override;
  void TearDown() override;

  // Registers the provider under the name with further numbers of its key; the module beside the tests.
  void Register(const std::u16string& name, const std::map<std::u16string, unsigned>& numbers = {},
                const std::string& module = "sccprovider.so");
  // The provider's registry key (HKLM) of a registered name.
  static std::u16string ProviderKey(const std::u16string& name);
  // Connects the record as alice to "proj" with T:\alice as the local folder.
  LONG Connect(const std::u16string& provider = kProvider, LONG openProject = 1, LONG deleteAllowed = 1,
               const std::u16string& user = u"alice", const std::u16string& project = u"proj");

  // Binds a client with real properties to the workspace, its log going to T:\log\scc.log.
  BoundClient* BindClient(bool withOperations = false);

  // Lines of the output window's "Source Control" tab, and of the log file (UTF-16 lines).
  std::vector<std::u16string> PaneLines();
  // The pane's lines after the first `before` of them.
  std::vector<std::u16string> PaneLinesSince(size_t before);
  std::vector<std::u16string> LogLines() const;
  // The provider's journal lines ("function\tfiles\tflags\tresult"; a call's command number on a line
  // "function\tcommand\tnumber" before it) since the last call, and its injections.
  std::vector<std::string> TakeJournal();
  void Inject(const std::string& lines);

  // Disconnects and makes the server again with an empty project.
  void RemakeServer();
  // A file in alice's folder, put under control by the provider when asked.
  std::u16string AliceFile(const std::string& name, const std::string& bytes = "text\r\n", bool add = false);

  std::unique_ptr<qxhost::IdeHost> m_host;
  ShrPool* m_pool = nullptr;
  SMS_Connection m_connection{};
  std::u16string m_workspace;  // T:\ws\app.qxw
  BoundClient* m_client = nullptr;
};

}  // namespace scctest
