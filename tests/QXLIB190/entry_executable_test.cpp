// Entries copied and moved into an executable, a container of its own kind.
#include <qxshr190.h>

#include <string>

#include "entry_test_support.h"

namespace {

class EntryExecutableTest : public entrytest::EntryFixture {};

// The kind is checked for three containers made side by side under the name app, so only the
// extension can tell them apart.
TEST_F(EntryExecutableTest, AnExecutableIsAContainerOfItsOwnKind) {
  std::u16string library = MakeLibrary(u"app.qxl", {});
  ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, Path(u"app.exe").c_str(), u""));
  ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, Path(u"app.qxd").c_str(), u""));
  EXPECT_EQ(SHR_KIND_LIBRARY, ShrObjectKind(m_context.pool, library.c_str()));
  EXPECT_EQ(SHR_KIND_EXECUTABLE, ShrObjectKind(m_context.pool, Path(u"app.exe").c_str()));
  // The file was created as app.exe. Asked for as APP.EXE it must give the same kind, so the
  // extension is matched without regard to case.
  EXPECT_EQ(SHR_KIND_EXECUTABLE, ShrObjectKind(m_context.pool, Path(u"APP.EXE").c_str()));
  EXPECT_EQ(SHR_KIND_RUNTIME_LIBRARY, ShrObjectKind(m_context.pool, Path(u"app.qxd").c_str()));
  // An executable that exists is never replaced.
  EXPECT_NE(0, ShrLibraryCreate(m_context.pool, Path(u"app.exe").c_str(), u""));
}

TEST_F(EntryExecutableTest, EntriesCopyAndMoveIntoAnExecutable) {
  std::u16string library = MakeLibrary(u"app.qxl", {{u"w_main.win", u"main window"}, {u"f_calc.fun", u"calc"}});
  std::u16string executable = Path(u"app.exe");
  ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, executable.c_str(), u""));

  // The copy must leave w_main.win in the library and the move must take f_calc.fun out of it. The
  // two lookups in the source below tell them apart.
  EXPECT_EQ(0, ShrEntryCopy(m_context.pool, u"w_main.win", nullptr, library.c_str(), executable.c_str()));
  EXPECT_EQ(0, ShrEntryMove(m_context.pool, u"f_calc.fun", nullptr, library.c_str(), executable.c_str()));

  HLIBRARY source = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, source);
  // ShrEntryFind gives 0 for an entry that is there and another value for one that is not.
  EXPECT_EQ(0, ShrEntryFind(source, u"w_main.win"));
  EXPECT_NE(0, ShrEntryFind(source, u"f_calc.fun"));
  ShrLibraryClose(source);

  HLIBRARY target = ShrLibraryOpen(m_context.pool, executable.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, target);
  ShrEntryInfo info{};
  ASSERT_EQ(0, ShrEntryGetInfo(target, u"w_main.win", &info));
  EXPECT_EQ(u"main window", std::u16string(info.comment));
  ASSERT_EQ(0, ShrEntryGetInfo(target, u"f_calc.fun", &info));
  EXPECT_EQ(u"calc", std::u16string(info.comment));
  ASSERT_EQ(0, ShrEntryOpen(target, u"f_calc.fun", SHR_ENTRY_READ, nullptr));
  char16_t data[64] = {};
  // The count read is in bytes, so it is divided by the character size: the 20 characters of
  // "source of f_calc.fun" come back as 40.
  int read = ShrEntryRead(target, data, sizeof(data));
  EXPECT_EQ(u"source of f_calc.fun", std::u16string(data, read / sizeof(char16_t)));
  ShrEntryClose(target);
  ShrLibraryClose(target);
}

}  // namespace
