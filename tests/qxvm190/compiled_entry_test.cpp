// Compiling a source entry of a real library into its compiled entry, and reading that entry back; damaged
// or later-format entries are refused.
#include "source/compiled_entry.h"

#include <cstring>

#include "testkit/testkit.h"

namespace {

using qxvm::CompiledEntry;
using qxvm::SourceError;

const char16_t kUserObjectSource[] =
    u"forward\r\nglobal type u_counter from nonvisualobject\r\nend type\r\nend forward\r\n"
    u"global type u_counter from nonvisualobject\r\nlong il_start = 1\r\nevent ue_reset (long al_to)\r\nend type\r\n"
    u"type variables\r\nprivate long il_count\r\nend variables\r\n"
    u"public function long of_next (ref long al_step, ...) throws e_overflow\r\nil_count += al_step\r\n"
    u"return il_count\r\nend function\r\n"
    u"on u_counter.ue_reset\r\nil_count = al_to\r\nend on\r\n";

class CompileTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    std::u16string path = Path(u"demo.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u""));
    m_library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, m_library);
  }
  void TearDown() override {
    ShrLibraryClose(m_library);
    DriveSandbox::TearDown();
  }
  void WriteEntry(const char16_t* name, std::string_view bytes, const char16_t* comment = u"") {
    ASSERT_EQ(0, ShrEntryOpen(m_library, name, SHR_ENTRY_WRITE, comment));
    ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(m_library, bytes.data(), static_cast<DWORD>(bytes.size())));
    ASSERT_EQ(0, ShrEntryClose(m_library));
  }
  void WriteSource(const char16_t* name, std::u16string_view text) {
    WriteEntry(name, std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2), u"counts");
  }
  std::string ReadEntry(const char16_t* name) {
    if (ShrEntryOpen(m_library, name, SHR_ENTRY_READ, nullptr) != 0) return "<missing>";
    std::string data;
    char buffer[4096];
    for (int n; (n = ShrEntryRead(m_library, buffer, sizeof(buffer))) > 0;) data.append(buffer, static_cast<size_t>(n));
    ShrEntryClose(m_library);
    return data;
  }
  HLIBRARY m_library = nullptr;
};

TEST(CompiledEntryName, FollowsTheKindLetter) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"w_main.srw", u"w_main.win"}, {u"default.sra", u"default.apl"}, {u"m_frame.SRM", u"m_frame.men"},
      {u"u_x.sru", u"u_x.udo"},       {u"f_x.srf", u"f_x.fun"},         {u"s_x.srs", u"s_x.str"},
      {u"x_x.srx", u"x_x.xxy"},       {u"q_x.srq", u""},                {u"w_main.win", u""},
      {u"srw", u""},                  {u".srw", u""},                   {u"a.srww", u""}};
  for (const auto& [source, compiled] : cases) EXPECT_EQ(compiled, qxvm::CompiledEntryName(source)) << text::ToUtf8(source);
}

TEST_F(CompileTest, SourceEntryBecomesItsCompiledEntryWithTheDeclarations) {
  WriteSource(u"u_counter.sru", kUserObjectSource);
  ShrEntryInfo source{};
  ASSERT_EQ(0, ShrEntryGetInfo(m_library, u"u_counter.sru", &source));
  SourceError error;
  ASSERT_EQ(0, qxvm::CompileSourceEntry(m_library, u"u_counter.sru", {}, &error)) << text::ToUtf8(error.message);

  ShrEntryInfo info{};
  ASSERT_EQ(0, ShrEntryGetInfo(m_library, u"u_counter.udo", &info));
  EXPECT_EQ(std::u16string(u"counts"), info.comment);
  std::string bytes = ReadEntry(u"u_counter.udo");
  CompiledEntry entry;
  ASSERT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry));
  EXPECT_EQ(qxvm::kCompiledFormatVersion, entry.version);
  EXPECT_EQ(u'u', entry.kind);
  EXPECT_EQ(source.modifiedTime, entry.sourceTime);
  ASSERT_EQ(1u, entry.model.types.size());
  EXPECT_EQ(u"nonvisualobject", entry.model.types[0].ancestor);
  EXPECT_EQ(u"1", entry.model.types[0].properties[0].value);
  EXPECT_EQ(u"al_to", entry.model.types[0].events[0].arguments[0].name);
  EXPECT_EQ(u"private", entry.model.variables[0].access);
  ASSERT_EQ(2u, entry.model.scripts.size());
  const auto& next = entry.model.scripts[0];
  EXPECT_EQ(u"of_next", next.name);
  EXPECT_TRUE(next.arguments[0].byRef);
  EXPECT_TRUE(next.arguments[1].variadic);
  EXPECT_EQ(std::vector<std::u16string>{u"e_overflow"}, next.throws);
  EXPECT_EQ(15, next.endLine);
  EXPECT_EQ(qxvm::ScriptKind::Event, entry.model.scripts[1].kind);
}

TEST_F(CompileTest, ASourceWithAnErrorLeavesTheCompiledEntryAsItWas) {
  WriteSource(u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  ASSERT_EQ(0, qxvm::CompileSourceEntry(m_library, u"w_main.srw", {}, nullptr));
  std::string before = ReadEntry(u"w_main.win");
  WriteSource(u"w_main.srw", u"global type w_main from window\r\nlong a\r\nlong a\r\nend type\r\n");
  SourceError error;
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, u"w_main.srw", {}, &error));
  EXPECT_EQ(3, error.line);
  EXPECT_EQ(before, ReadEntry(u"w_main.win"));
  // No source, or no source kind: nothing is written.
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, u"w_none.srw", {}, &error));
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, u"w_main.win", {}, &error));
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(nullptr, u"w_main.srw", {}, &error));
  EXPECT_EQ("<missing>", ReadEntry(u"w_none.win"));
}

TEST(CompiledEntryFormat, DamagedOrLaterEntriesAreRefused) {
  qxvm::SourceModel model;
  SourceError error;
  ASSERT_TRUE(qxvm::ParseSource(kUserObjectSource, {}, &model, &error));
  std::string good = qxvm::EncodeCompiledEntry(u'u', 1234, model);
  CompiledEntry entry;
  ASSERT_TRUE(qxvm::DecodeCompiledEntry(good.data(), good.size(), &entry));

  // Every cut and every flipped byte is found.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(qxvm::DecodeCompiledEntry(good.data(), size, &entry)) << size;
    EXPECT_TRUE(entry.model.types.empty());
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    EXPECT_FALSE(qxvm::DecodeCompiledEntry(damaged.data(), damaged.size(), &entry)) << at;
  }
  // A later format keeps its version for the caller to report.
  std::string later = good;
  DWORD version = qxvm::kCompiledFormatVersion + 1;
  std::memcpy(later.data() + 8, &version, 4);
  EXPECT_FALSE(qxvm::DecodeCompiledEntry(later.data(), later.size(), &entry));
  EXPECT_EQ(version, entry.version);
  EXPECT_FALSE(qxvm::DecodeCompiledEntry(nullptr, 0, &entry));
}

}  // namespace
