// scc_view_fixture.h - the painter on the sample workspace with the scripted SCC client bound to it: readers of
// the "Source Control" log lines and of the client's calls, and the selections the source-control commands
// act on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fakes/scc_scripted_client.h"
#include "painter_fixture.h"

namespace paintertest {

// The scripted client bound behind the host's workspace; the test opens the painter when its files are ready.
class SccClientTest : public PainterTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the host and the painter; the output window shows a tab the log did not add, so that the end of a
  // run keeps the "Source Control" lines to look at.
  void Open();
  // Gives the command and answers its target scope dialog (the caption as the guard matches it) with "this one
  // target file only"; the caption the dialog showed.
  std::u16string RunOnTargetFileOnly(const std::u16string& caption, const std::function<void()>& command);

  fakes::ScriptedSccClient* m_client = nullptr;
};

class SccViewTest : public SccClientTest {
 protected:
  void SetUp() override;

  // The sample's file as the painter names it ("sample\\w_main.srw" gives "T:\\sample\\w_main.srw").
  std::u16string SamplePath(const std::u16string& name) const { return Path(u"sample\\" + name); }
  // A command as the menus send it, after noting where the log and the client's calls stand.
  void SccCommand(WORD id);
  // The lines the "Source Control" tab got since the last SccCommand.
  std::vector<std::u16string> LogLines() const;
  // The client's operations since the last call (probes are not operations).
  std::vector<std::string> NewOperations();
  // A file of the sample folder (an export file beside its library is written with the text; empty keeps the
  // file as it is), put under control and checked out by this user.
  void CheckOutSampleFile(const std::u16string& name, const std::string& text = "local text");
  // Roots the tree view at the workspace's or a target's file and selects that root.
  void SelectTreeRoot(const std::u16string& url);
  void SelectSampleEntries(const std::vector<std::u16string>& names);
  void SelectSampleTarget() { SelectTreeRoot(u"file://" + SamplePath(u"app.qxt") + u"?type=Targets"); }
  // A new client over a new server folder, bound in place of the last one; the dialog answers are reset.
  void RebindClient();
  // The file's latest version, fetched from the server as a get does, as its text (FileText).
  std::string FetchedText(const std::u16string& path);
  // The text of a file as the client's text files are read (its encoding found from its mark), as UTF-16 bytes.
  std::string FileText(const std::u16string& path) const;
  // The export text of an entry of the sample's app.qxl, as the library gives it (UTF-16, no byte-order mark).
  std::string SampleEntryText(const std::u16string& exportName) const;
  bool IsReadOnly(const std::u16string& path) const;
  bool Exists(const std::u16string& path) const;

  size_t m_seenCalls = 0;
  size_t m_logMark = 0;
  int m_servers = 0;
};

}  // namespace paintertest
