// Libraries of ten thousand entries and entries of ten megabytes.
#include <filesystem>
#include <random>

#include "library_fixture.h"

namespace {

// Many commits: kept in memory-backed storage when the machine has it, so the test measures the container
// and not the disk's flushes.
class ScaleTest : public shrtest::LibraryFixture {
 protected:
  // The base class is set up first and torn down last, so drive S: is mapped and removed while the
  // rest of the fixture stands.
  void SetUp() override {
    LibraryFixture::SetUp();
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // TearDown removes this whole folder, so two runs must not share one: the random number keeps
    // them apart unless both draw the same.
    m_fast = base / ("orvanta-scale-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(m_fast);
    platform::MapDrive(u'S', m_fast.string());
  }
  void TearDown() override {
    platform::UnmapDrive(u'S');
    std::filesystem::remove_all(m_fast);
    LibraryFixture::TearDown();
  }
  std::filesystem::path m_fast;
};

// Adding 100000 gives the numbers up to 9999 six digits each, so that name order is number order:
// 0 becomes w_100000.srw and 9999 becomes w_109999.win. Without it w_10 would sort before w_2.
// Even numbers get srw, odd ones win.
std::u16string EntryName(int i) {
  std::string kind = i % 2 ? "win" : "srw";
  return text::FromUtf8("w_" + std::to_string(100000 + i) + "." + kind);
}

}  // namespace

TEST_F(ScaleTest, TenThousandEntries) {
  constexpr int kEntries = 10000;
  const std::u16string path = u"S:\\big.qxl";
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"big"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  for (int i = kEntries - 1; i >= 0; --i) {  // written backwards, listed in name order
    std::string data = "entry " + std::to_string(i);
    ASSERT_EQ(0, ShrEntryOpen(library, EntryName(i).c_str(), SHR_ENTRY_WRITE, u"generated"));
    ASSERT_EQ(static_cast<int>(data.size()), ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size())));
    ASSERT_EQ(0, ShrEntryClose(library));
  }
  struct Seen {
    int count = 0;
    bool ordered = true;
    std::u16string last;
  } seen;
  EXPECT_EQ(kEntries, ShrLibraryListEntriesEx(
                          library, u"^.*$",
                          [](const ShrEntryListRecordEx* r, void* c) {
                            auto* s = static_cast<Seen*>(c);
                            // The strict comparison fails on a name listed twice as well as on one
                            // out of order.
                            s->ordered = s->ordered && (s->count == 0 || s->last < r->name);
                            s->last = r->name;
                            ++s->count;
                            return 0;
                          },
                          &seen));
  EXPECT_EQ(kEntries, seen.count);
  EXPECT_TRUE(seen.ordered);
  DWORD count = 0;
  EXPECT_EQ(kEntries / 2, ShrLibraryMatchEntries(library, u".*srw$", &count));
  EXPECT_EQ(DWORD{kEntries / 2}, count);
  // The first entry of both kinds, one from the middle and the last.
  for (int i : {0, 1, 4999, kEntries - 1}) {
    ASSERT_EQ(0, ShrEntryOpen(library, EntryName(i).c_str(), SHR_ENTRY_READ, nullptr));
    char buffer[64] = {};
    int n = ShrEntryRead(library, buffer, sizeof(buffer));
    // A failed read gives -1, which as a size_t would be a huge length; max turns it into an empty
    // text that fails the comparison.
    EXPECT_EQ("entry " + std::to_string(i), std::string(buffer, static_cast<size_t>(std::max(n, 0))));
    ShrEntryClose(library);
  }
  ShrLibraryClose(library);
}

TEST_F(ScaleTest, TenMegabyteEntry) {
  constexpr size_t kSize = 10 << 20;
  std::string data(kSize, '\0');
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(3);
  for (auto& c : data) c = static_cast<char>(random());
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, u"S:\\a.qxl", nullptr));
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, u"S:\\b.qxl", nullptr));
  ASSERT_TRUE(Write(u"S:\\a.qxl", u"large.bin", data));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"large.bin", nullptr, u"S:\\a.qxl", u"S:\\b.qxl"));
  HLIBRARY library = ShrLibraryOpen(nullptr, u"S:\\b.qxl", SHR_LIBRARY_READ, 0);
  ShrEntryHeader header{};
  ASSERT_EQ(0, ShrEntryReadInfo(library, u"large.bin", &header));
  EXPECT_EQ(kSize, header.size);
  ASSERT_EQ(0, ShrEntryOpen(library, u"large.bin", SHR_ENTRY_READ, nullptr));
  std::string back;
  std::vector<char> buffer(64 << 10);
  // Ten megabytes in pieces of 64 KB take at least 160 reads. The loop ends on 0 and on an error
  // alike; after an error the text is too short and the last check fails.
  for (int n; (n = ShrEntryRead(library, buffer.data(), static_cast<DWORD>(buffer.size()))) > 0;)
    back.append(buffer.data(), static_cast<size_t>(n));
  ShrLibraryClose(library);
  // Compared as a bool, so a failure does not print ten megabytes.
  EXPECT_TRUE(back == data);
}
