// Compiling through a session on real libraries: entries by any of their names, the messages a failed
// compile leaves, what a declarations-only compile leaves unresolved, and the three rebuilds.
#include <qxvm190.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "compiled_format_support.h"
#include "source/compile_session.h"
#include "source/compiled_entry.h"
#include "source/entry_run.h"
#include "source/vm_session.h"
#include "testkit/damaged_library.h"
#include "testkit/testkit.h"

namespace {

using EntryTexts = std::map<std::u16string, std::u16string>;

std::u16string UserSource(std::u16string_view name, std::u16string_view ancestor, std::u16string_view property) {
  return u"global type " + std::u16string(name) + u" from " + std::u16string(ancestor) + u"\r\nlong " +
         std::u16string(property) + u"\r\nend type\r\n";
}

// Line 3 is no declaration.
constexpr std::u16string_view kUncompilableWindow =
    u"global type w_bad from window\r\n"
    u"end type\r\n"
    u"this is not orvalang\r\n";

class SessionCompileTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
    m_app = Path(u"app.qxl");
    m_shared = Path(u"shared.qxl");
    m_outside = Path(u"outside.qxl");
    for (const auto* path : {&m_app, &m_shared, &m_outside}) ASSERT_EQ(0, ShrLibraryCreate(nullptr, path->c_str(), u""));
    LPCWSTR list[] = {m_app.c_str(), m_shared.c_str(), qxvm::kVmOwnLibrary};
    m_session = VmOpenSession(nullptr, 0, list, 3, m_pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_session);
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }

  static void Write(const std::u16string& path, const EntryTexts& entries) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const auto& [name, text] : entries) {
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
      auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
      ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, text.data(), bytes));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  static void WriteBytes(const std::u16string& path, const std::u16string& name, const std::string& bytes) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
    ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // The entry's bytes; empty when the library does not hold it.
  static std::string Read(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    std::string bytes;
    if (library && !qxvm::ReadLibraryEntry(library, name.c_str(), &bytes)) bytes.clear();
    ShrLibraryClose(library);
    return bytes;
  }
  static qxvm::CompiledEntry Decoded(const std::u16string& path, const std::u16string& name) {
    std::string bytes = Read(path, name);
    qxvm::CompiledEntry entry;
    EXPECT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry)) << text::ToUtf8(name);
    return entry;
  }
  static LONG ModifiedTime(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryInfo info{};
    EXPECT_EQ(0, ShrEntryGetInfo(library, name.c_str(), &info)) << text::ToUtf8(name);
    ShrLibraryClose(library);
    return info.modifiedTime;
  }
  struct Message {
    std::u16string library, entry;
    LONG line;
    std::u16string text;
  };
  std::vector<Message> TakeMessages() {
    LONG count = -1;
    VmCompileMessage* block = VmTakeCompileMessages(m_session, &count);
    std::vector<Message> messages;
    for (LONG i = 0; i < count; ++i) messages.push_back({block[i].library, block[i].entry, block[i].line, block[i].text});
    VmFree(m_session, block);
    return messages;
  }
  qxvm::VmSessionRecord* Record() { return qxvm::VmSessionFromHandle(m_session); }

  ShrPool* m_pool = nullptr;
  std::u16string m_app, m_shared, m_outside;
  void* m_session = nullptr;
};

TEST_F(SessionCompileTest, EveryNameOfAnEntryCompilesItsSource) {
  Write(m_app, {{u"u_counter.sru", UserSource(u"u_counter", u"serviceobject", u"il_count")}});
  struct Case {
    const char* call;
    const char16_t* name;
    LONG (*compile)(void*, LPCWSTR, LPCWSTR);
  } cases[] = {
      {"VmFindEntry", u"u_counter.udo", [](void* s, LPCWSTR l, LPCWSTR e) { return VmFindEntry(s, l, e); }},
      {"VmImportEntry", u"U_COUNTER.SRU", [](void* s, LPCWSTR l, LPCWSTR e) { return VmImportEntry(s, l, e, 1); }},
      {"VmRegenerateEntry", u"u_counter", [](void* s, LPCWSTR l, LPCWSTR e) { return VmRegenerateEntry(s, l, e); }},
      {"VmCompileEntry", u"u_counter.udo", [](void* s, LPCWSTR l, LPCWSTR e) { return VmCompileEntry(s, l, e, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
    ShrEntryDelete(library, u"u_counter.udo");
    ShrLibraryClose(library);
    EXPECT_EQ(1, c.compile(m_session, m_app.c_str(), c.name));
    qxvm::CompiledEntry entry = Decoded(m_app, u"u_counter.udo");
    EXPECT_EQ(ModifiedTime(m_app, u"u_counter.sru"), entry.sourceTime);
    ASSERT_EQ(1u, entry.model.types.size());
    EXPECT_EQ(u"il_count", entry.model.types[0].properties.at(0).name);
  }
  EXPECT_TRUE(TakeMessages().empty());
  // A name the library holds no source for, and a library that does not open, leave no message.
  SetLastError(0);
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"u_missing.udo"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(0, VmRegenerateEntry(m_session, Path(u"none.qxl").c_str(), u"u_counter.udo"));
  EXPECT_EQ(0, VmRegenerateEntry(nullptr, m_app.c_str(), u"u_counter.udo"));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SessionCompileTest, AFailedCompileLeavesOneMessageWithItsLineAndKeepsTheOldEntry) {
  Write(m_app, {{u"w_bad.srw", u"global type w_bad from window\r\nend type\r\n"}});
  ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"w_bad.win"));
  std::string compiled = Read(m_app, u"w_bad.win");
  Write(m_app, {{u"w_bad.srw", std::u16string(kUncompilableWindow)}});

  EXPECT_EQ(0, VmImportEntry(m_session, m_app.c_str(), u"w_bad.win", 0));
  EXPECT_EQ(compiled, Read(m_app, u"w_bad.win"));
  std::vector<Message> messages = TakeMessages();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(m_app, messages[0].library);
  EXPECT_EQ(u"w_bad.win", messages[0].entry);
  EXPECT_EQ(3, messages[0].line);
  EXPECT_NE(std::u16string::npos, messages[0].text.find(u"unexpected line")) << text::ToUtf8(messages[0].text);
  // Taken once: the session keeps none afterwards.
  EXPECT_TRUE(TakeMessages().empty());

  // Messages queue up in the order of the compiles.
  Write(m_app, {{u"u_cycle.sru", u"global type u_cycle from u_cycle\r\nend type\r\n"}});
  EXPECT_EQ(0, VmFindEntry(m_session, m_app.c_str(), u"w_bad.win"));
  EXPECT_EQ(0, VmFindEntry(m_session, m_app.c_str(), u"u_cycle.udo"));
  messages = TakeMessages();
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(u"w_bad.win", messages[0].entry);
  EXPECT_EQ(u"u_cycle.udo", messages[1].entry);
  EXPECT_EQ(1, messages[1].line);
}

// An ancestry that runs through other entries, of the same library or another of the list, and comes back
// fails the compile of each object in it at its type's line; a chain that only passes through others compiles.
TEST_F(SessionCompileTest, AnAncestryCycleAcrossEntriesFailsAtItsLine) {
  Write(m_app, {{u"u_c1.sru", u"forward\r\nglobal type u_c1 from u_c2\r\nend type\r\nend forward\r\n\r\n"
                              u"global type u_c1 from u_c2\r\nlong il_one\r\nend type\r\n"},
                {u"u_c2.sru", UserSource(u"u_c2", u"u_c3", u"il_two")},
                {u"u_free.sru", UserSource(u"u_free", u"u_c1", u"il_free")}});
  Write(m_shared, {{u"u_c3.sru", UserSource(u"u_c3", u"u_c1", u"il_three")}});
  struct Case {
    const std::u16string* library;
    const char16_t* entry;
    std::u16string type;
    LONG line;
  } cases[] = {{&m_app, u"u_c1.udo", u"u_c1", 6}, {&m_app, u"u_c2.udo", u"u_c2", 1}, {&m_shared, u"u_c3.udo", u"u_c3", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.entry));
    EXPECT_EQ(0, VmRegenerateEntry(m_session, c.library->c_str(), c.entry));
    EXPECT_TRUE(Read(*c.library, c.entry).empty());
    std::vector<Message> messages = TakeMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(c.entry, messages[0].entry);
    EXPECT_EQ(c.line, messages[0].line);
    EXPECT_EQ(u"cyclic ancestry of type \"" + c.type + u"\"", messages[0].text);
  }
  // Its ancestors go round, but u_free is none of them: its own compile is no place to report their cycle.
  EXPECT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"u_free.udo"));
  EXPECT_TRUE(TakeMessages().empty());

  // A rebuild reports each of them and compiles the rest.
  EXPECT_EQ(2, VmRebuildObjects(m_session, VM_REBUILD_FULL));
  std::vector<std::u16string> failed;
  for (const auto& message : TakeMessages()) failed.push_back(message.entry + u" " + message.text);
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ((std::vector<std::u16string>{u"u_c1.udo cyclic ancestry of type \"u_c1\"",
                                         u"u_c2.udo cyclic ancestry of type \"u_c2\"",
                                         u"u_c3.udo cyclic ancestry of type \"u_c3\""}),
            failed);

  // Broken anywhere, the chain compiles.
  Write(m_shared, {{u"u_c3.sru", UserSource(u"u_c3", u"serviceobject", u"il_three")}});
  for (const auto& c : cases) EXPECT_EQ(1, VmRegenerateEntry(m_session, c.library->c_str(), c.entry));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SessionCompileTest, ADeclarationsOnlyCompileLeavesOtherEntriesUnresolved) {
  // Objects imported one after the other name each other before all of them are there.
  Write(m_app, {{u"u_child.sru", UserSource(u"u_child", u"u_parent", u"il_child")}});
  EXPECT_EQ(1, VmCompileEntry(m_session, m_app.c_str(), u"u_child.udo", 1));
  EXPECT_EQ(0, VmCompileEntry(m_session, m_app.c_str(), u"u_child.udo", 0));
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"u_child.udo"));
  std::vector<Message> messages = TakeMessages();
  ASSERT_EQ(2u, messages.size());
  EXPECT_NE(std::u16string::npos, messages[1].text.find(u"unknown ancestor \"u_parent\""));

  // A source is enough to be known: the ancestor need not be compiled first.
  Write(m_app, {{u"u_parent.sru", UserSource(u"u_parent", u"serviceobject", u"il_parent")}});
  EXPECT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"u_child.udo"));
  EXPECT_TRUE(Read(m_app, u"u_parent.udo").empty());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SessionCompileTest, ClassesAreKnownFromTheListTheLibraryAndTheMachine) {
  Write(m_shared, {{u"u_base.sru", UserSource(u"u_base", u"serviceobject", u"il_base")}});
  Write(m_outside, {{u"u_far.sru", UserSource(u"u_far", u"serviceobject", u"il_far")},
                    {u"u_near.sru", UserSource(u"u_near", u"u_far", u"il_near")}});
  struct Case {
    const char* name;
    const std::u16string* library;
    std::u16string source;
    LONG result;
  } cases[] = {
      {"a library of the list", &m_app, UserSource(u"u_a", u"u_base", u"il_a"), 1},
      {"the machine's class", &m_app, UserSource(u"u_a", u"transaction", u"il_a"), 1},
      {"a library off the list", &m_app, UserSource(u"u_a", u"u_far", u"il_a"), 0},
      {"the library compiled into", &m_outside, UserSource(u"u_near", u"u_far", u"il_near"), 1},
      {"an enumerated type", &m_app,
       u"global type u_a from serviceobject\r\nwindowstate ie_state\r\nend type\r\n", 1},
      {"an unknown member type", &m_app, u"global type u_a from serviceobject\r\nu_nothing iu_x\r\nend type\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string object = c.library == &m_outside ? u"u_near" : u"u_a";
    Write(*c.library, {{object + u".sru", c.source}});
    EXPECT_EQ(c.result, VmRegenerateEntry(m_session, c.library->c_str(), (object + u".udo").c_str()));
    EXPECT_EQ(c.result ? 0u : 1u, TakeMessages().size());
  }
}

TEST_F(SessionCompileTest, ClassQueriesSeeWhatACompileChanged) {
  EXPECT_EQ(0xFFFF, VmFindClassByName(m_session, nullptr, u"u_new", 0));
  Write(m_app, {{u"u_new.sru", UserSource(u"u_new", u"serviceobject", u"il_first")}});
  ASSERT_EQ(1, VmImportEntry(m_session, m_app.c_str(), u"u_new.udo", 1));
  WORD id = VmFindClassByName(m_session, nullptr, u"u_new", 0);
  ASSERT_NE(0xFFFF, id);
  LONG count = 0;
  VmVariableRecord* properties = VmGetEntryList(m_session, VmGetClassHandle(m_session, id, u"u_new"), &count);
  ASSERT_EQ(1, count);
  EXPECT_EQ(u"il_first", std::u16string(properties[0].name));
  VmFree(m_session, properties);

  Write(m_app, {{u"u_new.sru", UserSource(u"u_new", u"serviceobject", u"il_second")}});
  ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"u_new.udo"));
  id = VmFindClassByName(m_session, nullptr, u"u_new", 0);
  properties = VmGetEntryList(m_session, VmGetClassHandle(m_session, id, u"u_new"), &count);
  ASSERT_EQ(1, count);
  EXPECT_EQ(u"il_second", std::u16string(properties[0].name));
  VmFree(m_session, properties);
}

TEST_F(SessionCompileTest, ThePassesOfAnImportRunOverObjectsThatNameEachOther) {
  // Pass 1 writes each source and compiles its declarations, pass 2 compiles the declarations again, pass 3
  // regenerates with every name resolved.
  EntryTexts sources = {{u"u_first.sru", UserSource(u"u_first", u"u_second", u"il_first")},
                     {u"u_second.sru", u"global type u_second from serviceobject\r\nu_first iu_first\r\nend type\r\n"}};
  for (const auto& [name, text] : sources) {
    Write(m_app, {{name, text}});
    EXPECT_EQ(1, VmCompileEntry(m_session, m_app.c_str(), name.c_str(), 1)) << text::ToUtf8(name);
  }
  for (const auto& [name, text] : sources) EXPECT_EQ(1, VmCompileEntry(m_session, m_app.c_str(), name.c_str(), 1));
  for (const auto& [name, text] : sources) EXPECT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), name.c_str()));
  EXPECT_TRUE(TakeMessages().empty());
}

// An import's regeneration pass runs its entries in one run: the libraries are listed once for the whole pass,
// not once per entry, and each entry still compiles as it would alone, seeing what others changed meanwhile.
TEST_F(SessionCompileTest, RegeneratesInARunListTheLibrariesOnceAndSeeOtherWritersChanges) {
  constexpr int kObjects = 30;
  EntryTexts sources = {{u"u_bad.sru", UserSource(u"u_bad", u"u_missing", u"il_bad")},
                        {u"u_late.sru", UserSource(u"u_late", u"u_later", u"il_late")}};
  for (int i = 0; i < kObjects; ++i) {
    std::u16string object = u"u_" + text::FromUtf8(std::to_string(i));
    std::u16string ancestor = i ? u"u_" + text::FromUtf8(std::to_string(i - 1)) : u"serviceobject";
    sources[object + u".sru"] = UserSource(object, ancestor, u"il_" + object);
  }
  Write(m_app, sources);
  Write(m_shared, {{u"u_shared.sru", UserSource(u"u_shared", u"serviceobject", u"il_shared")}});
  std::vector<std::u16string> objects;
  for (const auto& [name, text] : sources) objects.push_back(name.substr(0, name.find(u'.')) + u".udo");

  // Each entry alone, outside a run: what the run must give again.
  auto regenerateAll = [&] {
    std::map<std::u16string, std::pair<LONG, std::string>> results;
    for (const auto& object : objects) {
      LONG result = qxvm::CompileSessionEntry(Record(), m_app.c_str(), object.c_str(), true);
      results[object] = {result, Read(m_app, object)};
    }
    return results;
  };
  auto alone = regenerateAll();
  std::vector<Message> aloneMessages = TakeMessages();
  EXPECT_EQ(0, alone[u"u_bad.udo"].first);
  EXPECT_EQ(1, alone[u"u_29.udo"].first);
  ASSERT_EQ(2u, aloneMessages.size());

  ASSERT_TRUE(qxvm::EntryRun::Begin(Record()));
  size_t listedBefore = qxvm::SessionClassIndex::EntriesIndexed();
  auto inRun = regenerateAll();
  size_t listed = qxvm::SessionClassIndex::EntriesIndexed() - listedBefore;
  std::vector<Message> runMessages = TakeMessages();
  EXPECT_EQ(alone, inRun);
  ASSERT_EQ(aloneMessages.size(), runMessages.size());
  for (size_t i = 0; i < runMessages.size(); ++i) {
    EXPECT_EQ(aloneMessages[i].entry, runMessages[i].entry);
    EXPECT_EQ(aloneMessages[i].line, runMessages[i].line);
    EXPECT_EQ(aloneMessages[i].text, runMessages[i].text);
  }
  // Both libraries hold a source and a compiled entry per object: one listing of each is all the pass reads.
  EXPECT_LE(listed, 2 * objects.size() + 2) << "the libraries were listed again for each entry";

  // Another writer adds the missing ancestor to a library of the list, then takes it away again: the run's
  // next regeneration sees each change.
  EXPECT_EQ(0, qxvm::CompileSessionEntry(Record(), m_app.c_str(), u"u_late.udo", true));
  Write(m_shared, {{u"u_later.sru", UserSource(u"u_later", u"serviceobject", u"il_later")}});
  EXPECT_EQ(1, qxvm::CompileSessionEntry(Record(), m_app.c_str(), u"u_late.udo", true)) << "added by another";
  HLIBRARY other = ShrLibraryOpen(nullptr, m_shared.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(0, ShrEntryDelete(other, u"u_later.sru"));
  ShrLibraryClose(other);
  EXPECT_EQ(0, qxvm::CompileSessionEntry(Record(), m_app.c_str(), u"u_late.udo", true)) << "deleted by another";
  // A compile into the other library of the list shares the index; one outside the list reads its own again.
  EXPECT_EQ(1, qxvm::CompileSessionEntry(Record(), m_shared.c_str(), u"u_shared.udo", true));
  Write(m_outside, {{u"u_away.sru", UserSource(u"u_away", u"u_29", u"il_away")}});
  EXPECT_EQ(1, qxvm::CompileSessionEntry(Record(), m_outside.c_str(), u"u_away.udo", true));
  EXPECT_EQ(1, qxvm::CompileSessionEntry(Record(), m_app.c_str(), u"u_0.udo", true));
  Write(m_app, {{u"u_near.sru", UserSource(u"u_near", u"u_away", u"il_near")}});
  EXPECT_EQ(0, qxvm::CompileSessionEntry(Record(), m_app.c_str(), u"u_near.udo", true))
      << "the outside library is not the list's";
  qxvm::EntryRun::End(Record());
  TakeMessages();
}

// Rebuilds: u_kept is compiled and current, though its compiled entry was planted (bytes a compile would not
// make); u_edited's source changed after its compile; u_new was never compiled; u_child comes before its
// ancestor u_zeta in name order; u_damaged's compiled entry is damaged; the query has nothing to rebuild (its
// compiled entry, its text, followed its source when that was written).
class SessionRebuildTest : public SessionCompileTest {
 protected:
  void SetUp() override {
    SessionCompileTest::SetUp();
    Write(m_app, {{u"u_kept.sru", UserSource(u"u_kept", u"serviceobject", u"il_kept")},
                  {u"u_edited.sru", UserSource(u"u_edited", u"serviceobject", u"il_before")},
                  {u"u_damaged.sru", UserSource(u"u_damaged", u"serviceobject", u"il_damaged")},
                  {u"q_orders.srq", u"SELECT id FROM orders"}});
    for (const char16_t* entry : {u"u_kept.udo", u"u_edited.udo", u"u_damaged.udo"})
      ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), entry));
    Write(m_shared, {{u"u_child.sru", UserSource(u"u_child", u"u_zeta", u"il_child")},
                     {u"u_zeta.sru", UserSource(u"u_zeta", u"serviceobject", u"il_zeta")}});
    Write(m_app, {{u"u_new.sru", UserSource(u"u_new", u"u_kept", u"il_new")}});

    qxvm::CompiledEntry kept = Decoded(m_app, u"u_kept.udo");
    kept.model.types[0].properties[0].name = u"il_planted";
    m_planted = qxvm::EncodeCompiledEntry(u'u', kept.sourceTime, kept.sourceDigest, kept.model);
    WriteBytes(m_app, u"u_kept.udo", m_planted);

    // The edit, most often within the second of the compile: its time alone may not tell it.
    Write(m_app, {{u"u_edited.sru", UserSource(u"u_edited", u"serviceobject", u"il_after")}});

    std::string damaged = Read(m_app, u"u_damaged.udo");
    damaged[damaged.size() / 2] ^= 0x5A;
    WriteBytes(m_app, u"u_damaged.udo", damaged);
    Record()->versionState = qxvm::kVmVersionMustMigrate;
    m_query = Read(m_app, u"q_orders.qry");
    EXPECT_EQ(Read(m_app, u"q_orders.srq"), m_query);
    m_queryTime = ModifiedTime(m_app, u"q_orders.qry");
  }
  void ExpectRebuilt(LONG kind) {
    EXPECT_EQ(0, VmRebuildObjects(m_session, kind));
    EXPECT_TRUE(TakeMessages().empty());
    qxvm::CompiledEntry edited = Decoded(m_app, u"u_edited.udo");
    EXPECT_EQ(ModifiedTime(m_app, u"u_edited.sru"), edited.sourceTime);
    EXPECT_EQ(u"il_after", edited.model.types.at(0).properties.at(0).name);
    EXPECT_EQ(u"il_new", Decoded(m_app, u"u_new.udo").model.types.at(0).properties.at(0).name);
    EXPECT_EQ(u"il_child", Decoded(m_shared, u"u_child.udo").model.types.at(0).properties.at(0).name);
    EXPECT_EQ(u"il_zeta", Decoded(m_shared, u"u_zeta.udo").model.types.at(0).properties.at(0).name);
    EXPECT_EQ(u"il_damaged", Decoded(m_app, u"u_damaged.udo").model.types.at(0).properties.at(0).name);
    EXPECT_EQ(m_query, Read(m_app, u"q_orders.qry"));
    EXPECT_EQ(m_queryTime, ModifiedTime(m_app, u"q_orders.qry"));
  }

  std::string m_planted;
  std::string m_query;
  LONG m_queryTime = 0;
};

TEST_F(SessionRebuildTest, IncrementalRecompilesOnlyWhatIsNotCurrent) {
  ExpectRebuilt(VM_REBUILD_INCREMENTAL);
  EXPECT_EQ(m_planted, Read(m_app, u"u_kept.udo"));
  EXPECT_EQ(qxvm::kVmVersionMustMigrate, Record()->versionState);
  // Nothing is left to do: a second run writes nothing.
  std::string edited = Read(m_app, u"u_edited.udo");
  LONG before = ModifiedTime(m_app, u"u_edited.udo");
  EXPECT_EQ(0, VmRebuildObjects(m_session, VM_REBUILD_INCREMENTAL));
  EXPECT_EQ(edited, Read(m_app, u"u_edited.udo"));
  EXPECT_EQ(before, ModifiedTime(m_app, u"u_edited.udo"));
}

// The planted entry in the earlier format, with the time and digest of the very source it stands for: it asks
// for no migration, but an incremental rebuild compiles it again, into the current format.
TEST_F(SessionRebuildTest, AnEntryOfTheEarlierFormatIsReadAndCompiledAgain) {
  WriteBytes(m_app, u"u_kept.udo", vmtest::AsVersion3(m_planted, Read(m_app, u"u_kept.sru")));
  Record()->versionState = qxvm::kVmVersionCurrent;
  LONG flag = -1;
  EXPECT_EQ(0, VmGetEntryInfo(m_session, m_app.c_str(), u"u_kept.udo", &flag));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(qxvm::kVmVersionCurrent, Record()->versionState);
  EXPECT_EQ(3u, Decoded(m_app, u"u_kept.udo").version);

  ExpectRebuilt(VM_REBUILD_INCREMENTAL);
  qxvm::CompiledEntry kept = Decoded(m_app, u"u_kept.udo");
  EXPECT_EQ(qxvm::kCompiledFormatVersion, kept.version);
  EXPECT_EQ(qxvm::SourceDigest(Read(m_app, u"u_kept.sru")), kept.sourceDigest);
  EXPECT_EQ(u"il_kept", kept.model.types.at(0).properties.at(0).name);
}

TEST_F(SessionRebuildTest, FullAndMigrateRecompileEverything) {
  struct Case {
    const char* name;
    LONG kind;
    LONG versionState;
  } cases[] = {{"full", VM_REBUILD_FULL, qxvm::kVmVersionMustMigrate}, {"migrate", VM_REBUILD_MIGRATE, qxvm::kVmVersionCurrent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(m_app, u"u_kept.udo", m_planted);
    Record()->versionState = qxvm::kVmVersionMustMigrate;
    ExpectRebuilt(c.kind);
    qxvm::CompiledEntry kept = Decoded(m_app, u"u_kept.udo");
    EXPECT_EQ(u"il_kept", kept.model.types.at(0).properties.at(0).name);
    EXPECT_EQ(qxvm::kCompiledFormatVersion, kept.version);
    EXPECT_EQ(c.versionState, Record()->versionState);
  }
  EXPECT_EQ(-1, VmRebuildObjects(m_session, 3));
  EXPECT_EQ(-1, VmRebuildObjects(nullptr, VM_REBUILD_FULL));
}

// A rebuild of many sources parses them on a second thread when the process may run on more than one processor.
// It writes the very entries, and leaves the very messages in the same order, as a rebuild on one processor: each
// object inherits from one after it in name order, some do not read, others fail only the session's checks.
TEST_F(SessionCompileTest, ARebuildOnSeveralProcessorsWritesWhatOneWrites) {
  EntryTexts sources;
  for (int i = 0; i < 30; ++i) {
    std::u16string name = u"u_obj_" + text::FromUtf8((i < 10 ? "0" : "") + std::to_string(i));
    std::u16string next = i == 29 ? u"serviceobject" : u"u_obj_" + text::FromUtf8((i < 9 ? "0" : "") + std::to_string(i + 1));
    sources[name + u".sru"] = UserSource(name, next, u"il_" + name);
  }
  sources[u"u_obj_12.sru"] = u"global type u_obj_12 from u_obj_13\r\nlong a\r\nlong a\r\nend type\r\n";
  sources[u"u_obj_20.sru"] = u"global type u_obj_20 from u_obj_21\r\nstring s = \"not closed\r\nend type\r\n";
  sources[u"u_cyc_a.sru"] = UserSource(u"u_cyc_a", u"u_cyc_b", u"il_a");
  sources[u"u_cyc_b.sru"] = UserSource(u"u_cyc_b", u"u_cyc_a", u"il_b");
  sources[u"u_lost.sru"] = UserSource(u"u_lost", u"u_nowhere", u"il_lost");
  sources[u"w_bad.srw"] = std::u16string(kUncompilableWindow);
  sources[u"q_orders.srq"] = u"SELECT id FROM orders";
  Write(m_app, sources);

  auto rebuild = [&](bool oneProcessor) {
    cpu_set_t all, one;
    EXPECT_EQ(0, sched_getaffinity(0, sizeof all, &all));
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (oneProcessor) {
      EXPECT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    }
    LONG result = VmRebuildObjects(m_session, VM_REBUILD_FULL);
    if (oneProcessor) {
      EXPECT_EQ(0, sched_setaffinity(0, sizeof all, &all));
    }
    std::vector<std::string> outcome{"result " + std::to_string(result)};
    for (const auto& message : TakeMessages())
      outcome.push_back(text::ToUtf8(message.entry) + ":" + std::to_string(message.line) + ": " +
                        text::ToUtf8(message.text));
    HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
    EXPECT_NE(nullptr, library);
    for (const auto& [name, text] : sources) {
      std::u16string compiled = qxvm::CompiledEntryName(name);
      std::string bytes;
      bool read = qxvm::ReadLibraryEntry(library, compiled.c_str(), &bytes);
      outcome.push_back(text::ToUtf8(compiled) + (read ? " " + std::to_string(std::hash<std::string>{}(bytes)) : " missing"));
      // The next rebuild writes each anew; a query's compiled entry is written with its source.
      if (!name.ends_with(u".srq")) ShrEntryDelete(library, compiled.c_str());
    }
    ShrLibraryClose(library);
    return outcome;
  };
  std::vector<std::string> alone = rebuild(true);
  EXPECT_EQ(alone, rebuild(false));
  // What one processor wrote is what the objects say: the good ones compiled, the others reported.
  auto has = [&](const std::string& line) { return std::find(alone.begin(), alone.end(), line) != alone.end(); };
  EXPECT_TRUE(has("result 2"));
  EXPECT_TRUE(has("u_obj_12.udo missing"));
  EXPECT_TRUE(has("u_obj_20.udo missing"));
  EXPECT_TRUE(has("u_lost.udo missing"));
  EXPECT_FALSE(has("u_obj_11.udo missing"));
  EXPECT_FALSE(has("q_orders.qry missing"));
  EXPECT_EQ(6, std::count_if(alone.begin(), alone.end(), [](const std::string& line) { return line.find(": ") != std::string::npos; }))
      << testing::PrintToString(alone);
}

// A class whose library holds only its compiled entry (its source gone) is known to the rebuild, in the library
// being compiled and in another of the list.
TEST_F(SessionRebuildTest, AClassKeptOnlyCompiledIsKnownToTheRebuild) {
  Write(m_app, {{u"u_base.sru", UserSource(u"u_base", u"serviceobject", u"il_base")}});
  ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"u_base.udo"));
  HLIBRARY app = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, app);
  ASSERT_EQ(0, ShrEntryDelete(app, u"u_base.sru"));
  ShrLibraryClose(app);
  Write(m_app, {{u"u_heir.sru", UserSource(u"u_heir", u"u_base", u"il_heir")}});
  Write(m_shared, {{u"u_far.sru", UserSource(u"u_far", u"u_base", u"il_far")}});
  EXPECT_EQ(0, VmRebuildObjects(m_session, VM_REBUILD_FULL));
  for (const auto& message : TakeMessages()) ADD_FAILURE() << text::ToUtf8(message.entry + u": " + message.text);
  EXPECT_EQ(u"u_base", Decoded(m_app, u"u_heir.udo").model.types.at(0).ancestor);
  EXPECT_EQ(u"u_base", Decoded(m_shared, u"u_far.udo").model.types.at(0).ancestor);
}

TEST_F(SessionRebuildTest, AnObjectThatDoesNotCompileFailsTheRebuildAlone) {
  Write(m_shared, {{u"w_bad.srw", std::u16string(kUncompilableWindow)}});
  EXPECT_EQ(2, VmRebuildObjects(m_session, VM_REBUILD_MIGRATE));
  std::vector<Message> messages = TakeMessages();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(m_shared, messages[0].library);
  EXPECT_EQ(u"w_bad.win", messages[0].entry);
  EXPECT_EQ(3, messages[0].line);
  // The others are compiled all the same; the session still needs a migration.
  EXPECT_EQ(u"il_zeta", Decoded(m_shared, u"u_zeta.udo").model.types.at(0).properties.at(0).name);
  EXPECT_EQ(u"il_kept", Decoded(m_app, u"u_kept.udo").model.types.at(0).properties.at(0).name);
  EXPECT_EQ(qxvm::kVmVersionMustMigrate, Record()->versionState);
}

// A library of the list that does not open, or stops listing part-way, fails the rebuild with a message that
// names it and says why; the rest still compiles and the damaged file is left as it was.
TEST_F(SessionRebuildTest, ALibraryThatCannotBeReadFailsTheRebuildWithItsReason) {
  for (const auto& c : testkit::DamageCases()) {
    SCOPED_TRACE(c.name);
    testkit::DamagedLibrary damaged(HostPath() / "shared.qxl", c.damage);
    ASSERT_TRUE(damaged.Ready());
    const std::string bytes = damaged.Bytes();
    const std::u16string reason = testkit::ReasonOf(c);
    ASSERT_FALSE(reason.empty());
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(2, VmRebuildObjects(m_session, VM_REBUILD_FULL));
    // A locked library is waited for once, not once for its classes and again for its objects.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::vector<Message> messages = TakeMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(m_shared, messages[0].library);
    EXPECT_EQ(u"", messages[0].entry);
    EXPECT_EQ(reason, messages[0].text);
    EXPECT_EQ(bytes, damaged.Bytes());
    EXPECT_EQ(u"il_new", Decoded(m_app, u"u_new.udo").model.types.at(0).properties.at(0).name);
    // Nothing of a library that lists in part is compiled.
    if (c.listsInPart) {
      EXPECT_EQ(2, VmRebuildObjects(m_session, VM_REBUILD_MIGRATE));
      TakeMessages();
      EXPECT_EQ(qxvm::kVmVersionMustMigrate, Record()->versionState);
      EXPECT_EQ(bytes, damaged.Bytes());
    }
  }
}

TEST_F(SessionRebuildTest, AReadOnlyLibraryFailsTheRebuildOnlyWhenItHoldsSomethingToCompile) {
  ASSERT_EQ(0, VmRebuildObjects(m_session, VM_REBUILD_INCREMENTAL));
  ASSERT_TRUE(SetFileAttributesW(m_shared.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(0, VmRebuildObjects(m_session, VM_REBUILD_INCREMENTAL));
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(2, VmRebuildObjects(m_session, VM_REBUILD_FULL));
  std::vector<Message> messages = TakeMessages();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(m_shared, messages[0].library);
  EXPECT_EQ(u"Access to the library is denied.", messages[0].text);
  ASSERT_TRUE(SetFileAttributesW(m_shared.c_str(), FILE_ATTRIBUTE_NORMAL));
}

}  // namespace
