// Compiling a source entry of a real library into its compiled entry, and reading that entry back; damaged
// or later-format entries are refused. A Gridlet compiles into its described form, a query, pipeline or
// project into its checked text.
#include "source/compiled_entry.h"

#include <cstring>

#include "compiled_format_support.h"
#include "source/source_digest.h"
#include "testkit/testkit.h"

namespace {

using qxvm::CompiledEntry;
using qxvm::SourceError;

// Drives the compile calls against a library created in a sandbox for each fixture test: a source
// entry is written, compiled, and the result is read back and decoded. The plain tests need no
// library; they check the naming rule, the digest, and the encoder and decoder on buffers in
// memory. The sources here are shared, and the expected names, indexes and line numbers follow
// from their exact text, so editing a source means editing the checks that use it. The refusal
// tests first make a good result, then show that a failed compile leaves it alone.
const char16_t kUserObjectSource[] =
    u"forward\r\nglobal type u_counter from serviceobject\r\nend type\r\nend forward\r\n"
    u"global type u_counter from serviceobject\r\nlong il_start = 1\r\nevent ue_reset (long al_to)\r\nend type\r\n"
    u"type variables\r\nprivate long il_count\r\nend variables\r\n"
    u"public function long of_next (ref long al_step, ...) throws e_overflow\r\nil_count += al_step\r\n"
    u"return il_count\r\nend function\r\n"
    u"on u_counter.ue_reset\r\nil_count = al_to\r\nend on\r\n";

// The order matters to the checks: id, customer and b_print are objects 0, 1 and 2, and type is
// attribute 1 of customer. The opening gridlet(...) line is not counted among the objects.
const char16_t kGridletSource[] =
    u"gridlet(units=0)\r\ncolumn(name=id type=long)\r\ncolumn(name=customer type=char(40))\r\n"
    u"button(name=b_print text=\"Print\")\r\n";
const char16_t kQuerySource[] = u"SELECT id, customer\r\nFROM orders\r\n";
const char16_t kPipelineSource[] =
    u"PIPELINE(source_connect=demo,destination_connect=archive,type=append)\r\nSOURCE(name=orders)\r\n"
    u"RETRIEVE(statement=\"SELECT id FROM orders\")\r\nDESTINATION(name=orders_archive)\r\n";
// The blank first line is part of the text: it has to come through into the compiled entry, which
// is compared byte for byte.
const char16_t kProjectSource[] = u"\r\nEXE:C:\\apps\\demo.exe,,Demo,1\r\nOBJ:w_main,f,,,,0\r\n";

// One row for each kind compiled from a form or text rather than from declarations. The views
// point at arrays and literals that live as long as the program, so copying a row is cheap and
// leaves nothing dangling.
struct FormKind {
  const char16_t* source;
  const char16_t* compiled;
  std::u16string_view text;
  std::u16string_view refused;  // a text of the kind with an error
  int errorLine;
};

// Both table-driven tests walk these rows, so a new kind gets the success and the refusal checks
// together. The upper-case extension in the query row shows that the case of the source's
// extension does not matter to the compile.
const FormKind kKinds[] = {
    {u"d_orders.srd", u"d_orders.gto", kGridletSource, u"gridlet()\r\ncolumn(name=id)\r\n", 2},
    {u"q_orders.SRQ", u"q_orders.qry", kQuerySource, u"SELECT id\r\nFROM (orders\r\n", 2},
    {u"p_copy.srp", u"p_copy.pip", kPipelineSource, u"PIPELINE(source_connect=demo)\r\n", 1},
    {u"j_build.srj", u"j_build.jjj", kProjectSource, u"\r\nEXE:a.exe\r\nEXE:b.exe\r\n", 3},
};

// The stored form of a text is its UTF-16 code units as they lie in memory, two bytes each. The
// length comes from the view, not from a terminator, so a NUL inside the text is kept.
std::string Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// Gives each test its own library, open for reading and writing through m_library. The sandbox has
// to be set up first because Path is used to place the library, and the handle is closed before
// the sandbox is torn down.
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
  // Replaces the entry if it exists, so a test can write a second source under the same name. A
  // failed assertion returns only from this helper; the calling test is marked as failed but runs
  // on.
  void WriteEntry(const char16_t* name, std::string_view bytes, const char16_t* comment = u"") {
    ASSERT_EQ(0, ShrEntryOpen(m_library, name, SHR_ENTRY_WRITE, comment));
    ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(m_library, bytes.data(), static_cast<DWORD>(bytes.size())));
    ASSERT_EQ(0, ShrEntryClose(m_library));
  }
  // Each source gets the comment "counts", which a test later looks for on the compiled entry.
  void WriteSource(const char16_t* name, std::u16string_view text) {
    WriteEntry(name, std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2), u"counts");
  }
  // An entry that cannot be opened gives "<missing>", so it can be told from an empty one, which
  // gives an empty string.
  std::string ReadEntry(const char16_t* name) {
    if (ShrEntryOpen(m_library, name, SHR_ENTRY_READ, nullptr) != 0) return "<missing>";
    std::string data;
    char buffer[4096];
    // Reads in pieces of up to 4096 bytes until a count of zero or less. A negative count ends the
    // loop just as the end of the entry does, leaving what was read so far.
    for (int n; (n = ShrEntryRead(m_library, buffer, sizeof(buffer))) > 0;) data.append(buffer, static_cast<size_t>(n));
    ShrEntryClose(m_library);
    return data;
  }
  HLIBRARY m_library = nullptr;
};

TEST(CompiledEntryName, FollowsTheKindLetter) {
  // The extension is matched without regard to case and the new one is in lower case, while the
  // stem stays as it is. An empty result means the name is no source entry: an unknown letter, a
  // name already compiled, no stem, no dot, or a longer extension.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"w_main.srw", u"w_main.win"}, {u"default.sra", u"default.apl"}, {u"m_frame.SRM", u"m_frame.men"},
      {u"u_x.sru", u"u_x.udo"},       {u"f_x.srf", u"f_x.fun"},         {u"s_x.srs", u"s_x.str"},
      {u"x_x.srx", u"x_x.xxy"},       {u"q_x.srq", u"q_x.qry"},         {u"d_x.srd", u"d_x.gto"},
      {u"p_x.SRP", u"p_x.pip"},       {u"j_x.srj", u"j_x.jjj"},         {u"z_x.srz", u""},
      {u"w_main.win", u""},           {u"srw", u""},                    {u".srw", u""},
      {u"a.srww", u""}};
  for (const auto& [source, compiled] : cases) EXPECT_EQ(compiled, qxvm::CompiledEntryName(source)) << text::ToUtf8(source);
}

TEST_F(CompileTest, SourceEntryBecomesItsCompiledEntryWithTheDeclarations) {
  WriteSource(u"u_counter.sru", kUserObjectSource);
  // Taken before the compile, so the time kept in the compiled entry is compared with that of the
  // source as it was written.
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
  EXPECT_EQ(qxvm::SourceDigest(ReadEntry(u"u_counter.sru")), entry.sourceDigest);
  // The source names u_counter twice, once in the forward block and once in full; only one type
  // may come out.
  ASSERT_EQ(1u, entry.model.types.size());
  EXPECT_EQ(u"serviceobject", entry.model.types[0].ancestor);
  // The value is kept as the source text "1" from il_start, not as a number.
  EXPECT_EQ(u"1", entry.model.types[0].properties[0].value);
  EXPECT_EQ(u"al_to", entry.model.types[0].events[0].arguments[0].name);
  EXPECT_EQ(u"private", entry.model.variables[0].access);
  // The event's declaration belongs to the type, while its body in the on block is a script of its
  // own. With of_next that makes two, in source order.
  ASSERT_EQ(2u, entry.model.scripts.size());
  const auto& next = entry.model.scripts[0];
  EXPECT_EQ(u"of_next", next.name);
  EXPECT_TRUE(next.arguments[0].byRef);
  // The "..." in the argument list counts as an argument, marked as variadic.
  EXPECT_TRUE(next.arguments[1].variadic);
  EXPECT_EQ(std::vector<std::u16string>{u"e_overflow"}, next.throws);
  EXPECT_EQ(15, next.endLine);
  EXPECT_EQ(qxvm::ScriptKind::Event, entry.model.scripts[1].kind);
}

// The digest covers every stored byte: a mark at the start, an export header, what follows the last token, a
// final NUL.
TEST_F(CompileTest, TheKeptDigestIsThatOfEveryByteOfTheSource) {
  // Each case below has to compile without error as well; only the bytes around or between the
  // same kind of tokens differ, including one text with bare line feeds.
  const std::u16string body = u"global type u_d from serviceobject\r\nlong il_a = 1 // first\r\nend type\r\n";
  const std::u16string cases[] = {
      body,
      body + u'\0',
      u"\uFEFF" + body,
      u"$QXExportHeader$u_d.sru\r\n$QXExportComments$ made by hand\r\n" + body,
      u"global type u_d from serviceobject\nend type // no final line end",
      body + u"\t \r\n// the end\r\n\r\n",
  };
  for (const auto& text : cases) {
    WriteSource(u"u_d.sru", text);
    SourceError error;
    ASSERT_EQ(0, qxvm::CompileSourceEntry(m_library, u"u_d.sru", {}, &error)) << text::ToUtf8(error.message);
    std::string bytes = ReadEntry(u"u_d.udo");
    CompiledEntry entry;
    ASSERT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry));
    // The expected digest is worked out from the text handed to the library, not from the entry
    // read back, so a change made while storing would show too.
    EXPECT_EQ(qxvm::SourceDigest(Bytes(text)), entry.sourceDigest) << text::ToUtf8(text);
  }
}

// The digest of a source's bytes is their CRC-32C, fed whole or in two pieces cut anywhere; the machine's
// instruction and the tables answer alike at every length and alignment.
TEST(SourceDigestTest, IsTheCrc32cOfEveryByte) {
  std::string ascending, descending;
  for (int i = 0; i < 32; ++i) {
    ascending += static_cast<char>(i);
    descending += static_cast<char>(31 - i);
  }
  struct Case {
    std::string bytes;
    uint32_t digest;
  };
  // Fixed expected values keep the two implementations from agreeing on a shared mistake, which
  // comparing them only with each other would not reveal.
  const Case cases[] = {
      {"", 0u},
      {"123456789", 0xe3069283u},
      {std::string(32, '\0'), 0x8a9136aau},
      {std::string(32, '\xff'), 0x62a8ab43u},
      {ascending, 0x46dd794eu},
      {descending, 0x113fdb5cu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.digest, qxvm::SourceDigest(c.bytes)) << c.bytes.size() << " bytes";
    EXPECT_EQ(c.digest, qxvm::Crc32cPortable(c.bytes.data(), c.bytes.size()));
    // Both ends are included: for nine bytes the cuts run from 0 to 9. At cut 0 the first piece is
    // empty and its digest must act as a fresh start; at the last cut the second piece is empty
    // and must return the first digest unchanged.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      uint32_t first = qxvm::Crc32c(c.bytes.data(), cut);
      EXPECT_EQ(c.digest, qxvm::Crc32c(c.bytes.data() + cut, c.bytes.size() - cut, first)) << "cut at " << cut;
    }
  }
  // The eight extra bytes leave room for the largest offset: 7 + 300 = 307, within the 308 bytes.
  std::string noise(300 + 8, '\0');
  uint32_t seed = 12345;
  // A fixed seed makes the same bytes on each run, so a failure can be repeated. The unsigned
  // product wraps by definition, and the top byte is taken because the low bits of such a
  // generator repeat after short periods.
  for (auto& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  // Eight offsets in a row cover each alignment to an eight-byte word, and the lengths from 0 up
  // cover the short heads and tails that a word-wise loop must handle apart.
  for (size_t offset = 0; offset < 8; ++offset)
    for (size_t length = 0; length <= 300; ++length)
      ASSERT_EQ(qxvm::Crc32cPortable(noise.data() + offset, length), qxvm::Crc32c(noise.data() + offset, length))
          << offset << "+" << length;
}

TEST_F(CompileTest, ASourceWithAnErrorLeavesTheCompiledEntryAsItWas) {
  WriteSource(u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  // The error argument may be null when the caller does not want the details.
  ASSERT_EQ(0, qxvm::CompileSourceEntry(m_library, u"w_main.srw", {}, nullptr));
  std::string before = ReadEntry(u"w_main.win");
  WriteSource(u"w_main.srw", u"global type w_main from window\r\nlong a\r\nlong a\r\nend type\r\n");
  SourceError error;
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, u"w_main.srw", {}, &error));
  EXPECT_EQ(3, error.line);
  EXPECT_EQ(before, ReadEntry(u"w_main.win"));
  // No source, or no source kind: nothing is written.
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, u"w_none.srw", {}, &error));
  // A compiled name has no compiled name of its own, so it is refused although the entry exists.
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, u"w_main.win", {}, &error));
  EXPECT_EQ(-1, qxvm::CompileSourceEntry(nullptr, u"w_main.srw", {}, &error));
  EXPECT_EQ("<missing>", ReadEntry(u"w_none.win"));
}

TEST_F(CompileTest, ManySourcesCompileTogetherAndAFailureStopsNoOther) {
  struct Source {
    const char16_t* name;
    bool good;
  };
  struct Case {
    const char* name;
    std::vector<Source> sources;
  };
  const Case cases[] = {
      {"all good", {{u"u_one.sru", true}, {u"w_two.srw", true}, {u"u_three.sru", true}}},
      {"one bad among good", {{u"u_four.sru", true}, {u"w_five.srw", false}, {u"u_six.sru", true}}},
      {"all bad", {{u"u_seven.sru", false}, {u"w_eight.srw", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> names;
    int good = 0;
    for (const auto& source : c.sources) {
      // Takes the name up to the dot, so "u_one.sru" declares the type u_one.
      std::u16string object(source.name, std::u16string_view(source.name).find(u'.'));
      WriteSource(source.name, source.good ? u"global type " + object + u" from nonvisualobject\r\nend type\r\n"
                                           : u"global type " + object + u" from window\r\nlong a\r\nlong a\r\nend type\r\n");
      names.push_back(source.name);
      good += source.good ? 1 : 0;
    }
    // Starts with a stale item to show that the call replaces the list rather than adding to it;
    // if it stayed, the comparison of names below would fail.
    std::vector<std::pair<std::u16string, SourceError>> failures = {{u"left from before", {}}};
    // The result is the number of sources compiled: 2 for the mixed case and 0 when all are bad. A
    // failing source does not turn it into -1.
    EXPECT_EQ(good, qxvm::CompileSourceEntries(m_library, names, {}, &failures));
    std::vector<std::u16string> failed;
    for (const auto& [name, error] : failures) {
      failed.push_back(name);
      EXPECT_EQ(3, error.line) << text::ToUtf8(name) << ": " << text::ToUtf8(error.message);
    }
    std::vector<std::u16string> bad;
    for (const auto& source : c.sources)
      if (!source.good) bad.push_back(source.name);
    // Vectors compare in order, so failures must be listed in the order in which the names were
    // passed.
    EXPECT_EQ(bad, failed);
    // Committed: another handle reads the compiled entries.
    std::u16string path = Path(u"demo.qxl");
    HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, reader);
    // The names differ from case to case, so a bad source has no compiled entry from an earlier
    // pass and must not be found at all.
    for (const auto& source : c.sources) {
      std::string compiled;
      bool found = qxvm::ReadLibraryEntry(reader, qxvm::CompiledEntryName(source.name).c_str(), &compiled);
      EXPECT_EQ(source.good, found) << text::ToUtf8(source.name);
      CompiledEntry entry;
      EXPECT_EQ(source.good, qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry));
    }
    ShrLibraryClose(reader);
  }
  // The batch ended with the call: the handle begins another.
  ASSERT_EQ(0, ShrLibraryBeginBatch(m_library));
  // With a batch already open the whole call is refused, even though this source compiled before.
  // That is -1, not a count of 0.
  EXPECT_EQ(-1, qxvm::CompileSourceEntries(m_library, {u"u_one.sru"}, {}, nullptr)) << "a batch was open already";
  ASSERT_EQ(0, ShrLibraryEndBatch(m_library, FALSE));
}

TEST_F(CompileTest, CompilingManyNeedsALibraryOpenForWriting) {
  WriteSource(u"u_counter.sru", kUserObjectSource);
  HLIBRARY reader = ShrLibraryOpen(nullptr, Path(u"demo.qxl").c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, reader);
  std::vector<std::pair<std::u16string, SourceError>> failures;
  EXPECT_EQ(-1, qxvm::CompileSourceEntries(reader, {u"u_counter.sru"}, {}, &failures));
  // Read straight after the refused call, since a later call may overwrite the thread's last
  // error.
  EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  // The refusal concerns the library handle, so no single source is reported as failed.
  EXPECT_TRUE(failures.empty());
  ShrLibraryClose(reader);
  EXPECT_EQ(-1, qxvm::CompileSourceEntries(nullptr, {u"u_counter.sru"}, {}, &failures));
  EXPECT_EQ("<missing>", ReadEntry(u"u_counter.udo"));
}

TEST(CompiledEntryFormat, DamagedOrLaterEntriesAreRefused) {
  qxvm::SourceModel model;
  SourceError error;
  ASSERT_TRUE(qxvm::ParseSource(kUserObjectSource, {}, &model, &error));
  // The time and digest are arbitrary here: the encoder takes them from the caller and needs no
  // library.
  std::string good = qxvm::EncodeCompiledEntry(u'u', 1234, 0x5EED, model);
  CompiledEntry entry;
  ASSERT_TRUE(qxvm::DecodeCompiledEntry(good.data(), good.size(), &entry));

  // Every cut and every flipped byte is found.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(qxvm::DecodeCompiledEntry(good.data(), size, &entry)) << size;
    // The entry still held the declarations of the good decode before the loop, so a refusal must
    // clear them and not leave old data behind.
    EXPECT_TRUE(entry.model.types.empty());
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string damaged = good;
    // XOR with a value other than zero changes the byte whatever it was, so no pass tests an
    // undamaged entry by accident.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    EXPECT_FALSE(qxvm::DecodeCompiledEntry(damaged.data(), damaged.size(), &entry)) << at;
  }
  // A later format keeps its version for the caller to report.
  std::string later = good;
  DWORD version = qxvm::kCompiledFormatVersion + 1;
  // The version is the four bytes at offset 8. The sum at the end is not brought up to date, so
  // the version must be handed back even though the entry is refused.
  std::memcpy(later.data() + 8, &version, 4);
  EXPECT_FALSE(qxvm::DecodeCompiledEntry(later.data(), later.size(), &entry));
  EXPECT_EQ(version, entry.version);
  EXPECT_FALSE(qxvm::DecodeCompiledEntry(nullptr, 0, &entry));

  // An entry of version 3 reads with its declarations, and is refused when damaged all the same.
  std::string earlier = vmtest::AsVersion3(good, "source");
  // Only the version, the digest and the sum were rewritten; the declarations are the bytes of the
  // current encoder. This holds as long as both versions lay them out alike, so a change of layout
  // needs a new way to build the old entry.
  ASSERT_TRUE(qxvm::DecodeCompiledEntry(earlier.data(), earlier.size(), &entry));
  EXPECT_EQ(3u, entry.version);
  EXPECT_EQ(vmtest::Fnv1a("source"), entry.sourceDigest);
  EXPECT_EQ(u"u_counter", entry.model.types.at(0).name);
  // The sum is not worked out again after this, so the older checksum has to find the change.
  earlier[earlier.size() / 2] ^= 0x5A;
  EXPECT_FALSE(qxvm::DecodeCompiledEntry(earlier.data(), earlier.size(), &entry));
}

TEST_F(CompileTest, EachKindCompilesIntoItsEntry) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(text::ToUtf8(kind.source));
    // Stored with a final NUL, as some writers do: it is no part of the text.
    WriteEntry(kind.source, Bytes(kind.text) + std::string(2, '\0'), u"kept comment");
    SourceError error;
    ASSERT_EQ(0, qxvm::CompileSourceEntry(m_library, kind.source, {}, &error)) << text::ToUtf8(error.message);
    ShrEntryInfo info{};
    ASSERT_EQ(0, ShrEntryGetInfo(m_library, kind.compiled, &info));
    EXPECT_EQ(std::u16string(u"kept comment"), info.comment);
    std::string compiled = ReadEntry(kind.compiled);
    // Views compare by content, and only the Gridlet row has this text. For the others the
    // compiled entry is the text itself, without the two zero bytes written after it.
    if (kind.text != kGridletSource) {
      EXPECT_EQ(Bytes(kind.text), compiled);
      continue;
    }
    CompiledEntry entry;
    ASSERT_TRUE(qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry));
    EXPECT_EQ(u'd', entry.kind);
    ShrEntryInfo source{};
    ASSERT_EQ(0, ShrEntryGetInfo(m_library, kind.source, &source));
    EXPECT_EQ(source.modifiedTime, entry.sourceTime);
    // What a Gridlet control later answers comes out of the compiled entry alone.
    std::u16string answer;
    ASSERT_TRUE(qxvm::DescribeGridlet(entry.gridlet, u"gridlet.objects", &answer));
    // Names come tab-separated in source order, columns and button alike.
    EXPECT_EQ(u"id\tcustomer\tb_print", answer);
    ASSERT_TRUE(qxvm::DescribeGridlet(entry.gridlet, u"customer.attributes", &answer));
    EXPECT_EQ(u"name\ttype", answer);
    ASSERT_TRUE(qxvm::DescribeGridlet(entry.gridlet, u"b_print.type", &answer));
    EXPECT_EQ(u"button", answer);
    EXPECT_EQ(u"char(40)", entry.gridlet.objects[1].attributes[1].value);
    // A Gridlet fills the gridlet part of the entry and leaves the declarations empty.
    EXPECT_TRUE(entry.model.types.empty());
  }
}

TEST_F(CompileTest, ARefusedTextLeavesTheCompiledEntryAsItWas) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(text::ToUtf8(kind.source));
    WriteEntry(kind.source, Bytes(kind.text), u"kept comment");
    // Makes a good compiled entry first; without it there would be nothing for the refused compile
    // to spoil.
    ASSERT_EQ(0, qxvm::CompileSourceEntry(m_library, kind.source, {}, nullptr));
    std::string compiled = ReadEntry(kind.compiled);
    WriteEntry(kind.source, Bytes(kind.refused));
    // A query, pipeline or project compiles to its text, which the library keeps in step with the source as it
    // is written; a Gridlet's compiled entry only a compile makes.
    bool followsSource = kind.text != kGridletSource;
    // Read after the bad source is written but before the compile, so a change made by the write
    // is not blamed on the compile.
    std::string before = ReadEntry(kind.compiled);
    EXPECT_EQ(followsSource ? Bytes(kind.refused) : compiled, before);
    SourceError error;
    EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, kind.source, {}, &error));
    EXPECT_EQ(kind.errorLine, error.line) << text::ToUtf8(error.message);
    EXPECT_EQ(before, ReadEntry(kind.compiled));
    // Bytes that are no text at all.
    WriteEntry(kind.source, std::string("\x01\x02\x03", 3));
    // Read again, because writing the source may have changed the compiled entry once more.
    before = ReadEntry(kind.compiled);
    EXPECT_EQ(-1, qxvm::CompileSourceEntry(m_library, kind.source, {}, &error));
    // The same error object served the call before, so a line of 2 or 3 left from it would show
    // here.
    EXPECT_EQ(1, error.line);
    EXPECT_EQ(before, ReadEntry(kind.compiled));
  }
}

TEST(CompiledGridletFormat, DamagedEntriesAreRefused) {
  qxvm::GridletForm form;
  SourceError error;
  ASSERT_TRUE(qxvm::ParseGridletForm(kGridletSource, &form, &error));
  std::string good = qxvm::EncodeCompiledGridlet(77, 0x5EED, form);
  CompiledEntry entry;
  ASSERT_TRUE(qxvm::DecodeCompiledEntry(good.data(), good.size(), &entry));
  EXPECT_EQ(77, entry.sourceTime);
  // Two columns and one button.
  EXPECT_EQ(3u, entry.gridlet.objects.size());
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(qxvm::DecodeCompiledEntry(good.data(), size, &entry)) << size;
    EXPECT_TRUE(entry.gridlet.objects.empty());
  }
  // Steps by three bytes, so this samples positions through the whole entry, while the cuts above
  // try each length.
  for (size_t at = 0; at < good.size(); at += 3) {
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
    EXPECT_FALSE(qxvm::DecodeCompiledEntry(damaged.data(), damaged.size(), &entry)) << at;
  }
}

}  // namespace
