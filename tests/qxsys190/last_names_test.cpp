// last_names_test.cpp - the name the IDE opened last per object type: kept as an object name, cut to the
// caller's buffer, forgotten with an empty name, and recorded by the host on each open request.
#include <qxhost/host.h>
#include <qxsys190.h>
#include <qxsys190/last_names.h>

#include <memory>

#include "testkit/testkit.h"

namespace {

// Asks for the last name of a type while telling the export that the buffer holds only capacity
// characters. The real buffer is larger, so capacities up to 300 can be tried without changing the
// helper.
std::u16string LastName(LONG type, LONG capacity, LONG* answer) {
  WCHAR buffer[300];
  // The filler makes a buffer the export left untouched show up as # characters instead of passing
  // for an empty name.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  *answer = SysGetText(nullptr, buffer, capacity, type);
  return buffer;
}

TEST(LastNames, KeptPerObjectTypeAsObjectNames) {
  qxsys::SetLastOpenedName(1002, u"w_main.win");
  qxsys::SetLastOpenedName(1004, u"m_frame");
  qxsys::SetLastOpenedName(1018, u"");
  struct Case {
    const char* name;
    LONG type, capacity;
    std::u16string text;
    LONG answer;
  };
  // The capacity includes the terminator: 4 leaves room for w_m, and 1 leaves room for the
  // terminator alone, which is answered with 0 as if there were no name.
  const Case kCases[] = {
      {"an entry name loses its suffix", 1002, 256, u"w_main", 1},
      {"another type keeps its own", 1004, 256, u"m_frame", 1},
      {"a type never opened", 1018, 256, u"", 0},
      {"cut to the buffer", 1002, 4, u"w_m", 1},
      {"a buffer of one character", 1002, 1, u"", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LONG answer = -1;
    EXPECT_EQ(c.text, LastName(c.type, c.capacity, &answer));
    EXPECT_EQ(c.answer, answer);
  }
  // A null buffer is answered with 0 even though a name is kept for this type.
  EXPECT_EQ(0, SysGetText(nullptr, nullptr, 256, 1002));
  qxsys::SetLastOpenedName(1002, u"");
  LONG answer = -1;
  EXPECT_EQ(u"", LastName(1002, 256, &answer));
  EXPECT_EQ(0, answer);
  // The names outlive the test, so the last one is forgotten here too, or a later test would find
  // it.
  qxsys::SetLastOpenedName(1004, u"");
}

TEST(LastNames, TheHostRecordsEachOpenRequest) {
  std::unique_ptr<qxhost::IdeHost> host = qxhost::IdeHost::Create();
  ASSERT_TRUE(host);
  IdeContext* context = host->Context();
  auto* request = static_cast<SysOpenEntryRequest*>(ShrHeapAlloc(context->pool, sizeof(SysOpenEntryRequest), 0));
  ASSERT_NE(nullptr, request);
  std::u16string_view name = u"u_button.udo";
  name.copy(request->entryName, name.size());
  // The object type travels as the second argument, and the same 1022 is the key under which the
  // name is looked up below.
  SysSendIdeMessage(context, 1022, 1024, reinterpret_cast<LPARAM>(request));
  // The request must reach the host's own list as well as the last names.
  ASSERT_EQ(1u, host->TakeOpenedEntries().size());
  LONG answer = -1;
  // The request carried u_button.udo, so the suffix is dropped on this path too.
  EXPECT_EQ(u"u_button", LastName(1022, 256, &answer));
  EXPECT_EQ(1, answer);
  qxsys::SetLastOpenedName(1022, u"");
}

}  // namespace
