// export_import_fixture.h - what the tests of the export and import dialogs share: the IDE host with its
// output window, a session and compiler over the test's libraries, the scripted engine, and a painter record
// whose current entry and import choice the tests set.
#pragma once

#include <qxcmp190.h>
#include <qxhost/host.h>

#include <memory>
#include <string>
#include <vector>

#include "entrydialogs/painter/painter_record.h"
#include "fakeengine/fake_engine.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace exportimport {

using Bytes = std::vector<unsigned char>;

class ExportImportTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the object's source entry (and binary entry, when given) into the library.
  void Store(const std::u16string& library, const std::u16string& sourceName, std::u16string_view source,
             std::u16string_view comment = u"", const Bytes& binary = {});
  // The data of an entry, empty when it is missing; *found tells which.
  Bytes Load(const std::u16string& library, const std::u16string& name, bool* found = nullptr,
             std::u16string* comment = nullptr);
  std::u16string LoadText(const std::u16string& library, const std::u16string& name);
  bool Holds(const std::u16string& library, const std::u16string& name);
  // The painter's current entry, in the library open for reading until the next call or the end of the test.
  void SetCurrentEntry(const std::u16string& library, const std::u16string& entry);
  // The open dialog's multiple choice: a folder and names.
  void SetImportChoice(const std::u16string& folder, const std::vector<std::u16string>& names);
  // Answers the destination box by choosing the library and OK (an empty library: OK without a choice).
  void ChooseDestination(const std::u16string& library);
  // The engine's ExportObjects calls, as "<library>|<entry>".
  std::vector<std::u16string> EngineExports();
  std::vector<std::u16string> OutputLines(const std::u16string& tab);

  std::unique_ptr<qxhost::IdeHost> m_host;
  IdeContext* m_context = nullptr;
  ShrPool* m_pool = nullptr;
  std::u16string m_app, m_other;
  void* m_session = nullptr;
  CmpCompiler* m_compiler = nullptr;
  void* m_savedSession = nullptr;
  void* m_savedCompiler = nullptr;
  PainterRecord m_painter{};
  std::unique_ptr<testkit::AutomationGuard> m_guard;
  std::unique_ptr<fakeengine::FakeEngine> m_engine;
};

}  // namespace exportimport
