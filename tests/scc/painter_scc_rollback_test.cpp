// painter_scc_rollback_test.cpp - the rollback images of the painter's source-control commands on alice's real
// client: an image written by the client and imported back leaves the object as it was, byte for byte, however
// often it is done.
#include <win/text.h>

#include "command_dialog_fixture.h"
#include "entrydialogs/records/entry_records.h"
#include "librarypainter/view.h"

namespace scctest {
namespace {

class PainterSccRollbackTest : public CommandDialogTest {
 protected:
  std::u16string App() const { return Path(u"sample\\app.qxl"); }

  // The data of an entry of app.qxl; empty when it is missing.
  std::string EntryBytes(const std::u16string& entry) const {
    std::string data;
    HLIBRARY library = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryInfo info{};
    if (library && ShrEntryGetInfo(library, entry.c_str(), &info) == 0 &&
        ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      data.resize(info.size);
      if (info.size) ShrEntryRead(library, data.data(), info.size);
      ShrEntryClose(library);
    }
    ShrLibraryClose(library);
    return data;
  }

  // Makes the rollback image of w_main as a command does before it changes anything, spoils the library's
  // source, and rolls back from the image as Cancel after a compile failure does.
  void RollBackOnce() {
    ShrPool* pool = Painter()->Record()->pool;
    ShrList* records = ShrListCreate(pool, 0);
    auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(pool, sizeof(SccFileRecord), 0));
    record->exportName = ShrHeapStrDup(pool, u"w_main.srw", 0);
    record->libraryPath = ShrHeapStrDup(pool, App().c_str(), 0);
    ShrListAppend(records, record);
    CPL_View* view = Painter()->GetListView();
    view->CreateRollbackImages(records);
    EXPECT_EQ(kSccRecordRollbackMade, record->flags);
    EXPECT_EQ(0, record->messageId);

    HLIBRARY library = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READWRITE, 0);
    const std::u16string broken = u"this is not orvalang\r\n";
    ASSERT_EQ(0, ShrEntryOpen(library, u"w_main.srw", SHR_ENTRY_WRITE, nullptr));
    ShrEntryWrite(library, broken.data(), static_cast<DWORD>(broken.size() * sizeof(char16_t)));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);

    view->ImportFromSourceControl(m_context, 1, records);
    view->DeleteRollbackImages(m_context, 1, records);
    PL_UtilFreeRecordList(pool, records);
  }
};

// The image goes through the client's text file (with its own encoding mark) and back through the import: the
// source comes back unchanged, the second time too.
TEST_F(PainterSccRollbackTest, RollbackImageReadsBackByteForByte) {
  ConnectAlice();
  const std::string source = EntryBytes(u"w_main.srw");
  ASSERT_FALSE(source.empty());
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(RollBackOnce());
    EXPECT_EQ(source, EntryBytes(u"w_main.srw"));
  }
}

}  // namespace
}  // namespace scctest
