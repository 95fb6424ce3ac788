// Runtime libraries and executables built from real libraries on a temporary drive: what they hold, the
// progress they report, and the failures that leave no file behind.
#include <qxsys190.h>
#include <qxvm190.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <random>
#include <thread>

#include "source/compiled_entry.h"
#include "testkit/testkit.h"

namespace {

// Builds the smallest source used here, an opening and a closing line that both end in CR LF.
// GlobalType(u"w_main", u"w_base") gives "global type w_main from w_base\r\nend type\r\n".
std::u16string GlobalType(std::u16string_view name, std::u16string_view ancestor) {
  return u"global type " + std::u16string(name) + u" from " + std::u16string(ancestor) + u"\r\nend type\r\n";
}

// Holds its own copies of the record's texts, so a phase can still be compared after the build has
// returned. The defaulted == compares all three members, which lets a whole list of phases be
// checked with one EXPECT_EQ.
struct ReportedPhase {
  LONG phase;
  std::u16string name;
  std::u16string text;
  bool operator==(const ReportedPhase&) const = default;
};

// Global because the progress callback is a plain function that receives nothing but the record. A
// test that runs several builds has to clear the list between them, or the phases add up.
std::vector<ReportedPhase> g_phases;
void* g_reportedIde = nullptr;

// Copies what it needs while the call lasts and keeps no pointer to the record or its texts, apart
// from the IDE object's address, which is only compared.
void RecordPhase(ExeBuildRecord* record) {
  g_reportedIde = record->ideObject;
  g_phases.push_back({record->phase, std::u16string(text::View(record->phaseName)),
                      std::u16string(text::View(record->phaseText))});
}

class VmBuildTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    g_phases.clear();
    m_pool = ShrHeapCreate(0);
    m_app = Path(u"app.qxl");
    m_style = Path(u"style.qxl");
    // The ancestor chain crosses both libraries: w_main comes from w_base in this one, and w_base
    // from w_style_ancestor, whose source lies only in m_style. Both libraries therefore have to
    // be in the session's list.
    MakeLibrary(m_app, u"the application",
                {{u"w_base.srw", GlobalType(u"w_base", u"w_style_ancestor")},
                 {u"w_main.srw", GlobalType(u"w_main", u"w_base")},
                 {u"u_helper.sru", GlobalType(u"u_helper", u"serviceobject")},
                 {u"m_main.srm", GlobalType(u"m_main", u"menu")},
                 {u"d_orders.srd", u"gridlet(units=0)\r\ncolumn(name=id type=long)\r\n"},
                 {u"q_orders.srq", u"SELECT id\r\nFROM orders\r\n"}});
    MakeLibrary(m_style, u"", {{u"w_style_ancestor.srw", GlobalType(u"w_style_ancestor", u"window")}});
    LPCWSTR list[] = {m_app.c_str(), m_style.c_str()};
    m_session = VmOpenSession(nullptr, 0, list, 2, m_pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_session);
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }

  // Returns void because ASSERT_ macros need that. A failed ASSERT leaves only this helper, not
  // the test that called it.
  static void MakeLibrary(const std::u16string& path, LPCWSTR comment,
                          std::vector<std::pair<std::u16string, std::u16string>> sources) {
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), comment));
    for (const auto& [name, text] : sources) WriteSource(path, name, text);
  }
  // Opens and closes the library for each entry, so no writing handle is still open when a build
  // starts. The entry comment u"kept" is looked for again in the built library.
  static void WriteSource(const std::u16string& path, const std::u16string& name, const std::u16string& text) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"kept"));
    // The size is in bytes and counts no final NUL: a text of 10 UTF-16 units is written as 20
    // bytes.
    auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
    EXPECT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, text.data(), bytes));
    EXPECT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // What VmBuildExecutable needs: the compiled entries of both libraries.
  static void CompileEverything(const std::u16string& path) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    // The names are read into a vector before the first compile, so the entries that compiling
    // adds to the same library do not disturb the loop. Entries with no compiled counterpart give
    // an empty name and are skipped.
    for (const auto& name : EntriesOf(path)) {
      if (qxvm::CompiledEntryName(name).empty()) continue;
      qxvm::SourceError error;
      EXPECT_EQ(0, qxvm::CompileSourceEntry(library, name, {}, &error)) << text::ToUtf8(error.message);
    }
    ShrLibraryClose(library);
  }
  // The entry names of a library file, in its order; a single "<no library>" when it does not open.
  static std::vector<std::u16string> EntriesOf(const std::u16string& path) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) return {u"<no library>"};
    std::vector<std::u16string> names;
    ShrLibraryListEntries(
        library, u"^.*$",
        [](const ShrEntryListRecord* record, void* context) {
          // A lambda without captures converts to the plain function pointer the listing takes, so
          // the vector travels through the context argument. Each name is copied into a string of
          // its own, because the vector is used after the library is closed.
          static_cast<std::vector<std::u16string>*>(context)->emplace_back(record->name);
          return 0;
        },
        &names);
    ShrLibraryClose(library);
    return names;
  }
  // The files of the drive's root whose names begin with "~": what a build writes aside.
  std::vector<std::string> AsideFiles() const {
    // The walk goes down into subfolders too, and only the last part of each path is tested for
    // the "~".
    std::vector<std::string> found;
    for (const auto& file : std::filesystem::recursive_directory_iterator(HostPath()))
      if (file.path().filename().string().starts_with("~")) found.push_back(file.path().string());
    return found;
  }
  // The options point at output, which must outlive them.
  RuntimeBuildOptions Options(const std::u16string& output) {
    // Members not set here stay zero, so a test sets only what differs, such as machineCode. The
    // library path and the IDE pointer refer to members of the fixture, which live as long as the
    // test does.
    RuntimeBuildOptions options{};
    options.libraryPath = m_app.c_str();
    options.outputPath = output.c_str();
    options.ideContext = &m_ide;
    options.progress = RecordPhase;
    return options;
  }

  ShrPool* m_pool = nullptr;
  void* m_session = nullptr;
  std::u16string m_app, m_style;
  IdeContext m_ide{};
};

TEST_F(VmBuildTest, RuntimeLibraryHoldsTheCompiledEntryOfEverySource) {
  // Sorted by name, unlike the order in which SetUp wrote them, where w_base.srw came first. Both
  // the entries of the output and the reported phases are compared in this order without sorting,
  // so the order itself is part of the test.
  const std::vector<std::u16string> sources = {u"d_orders.srd", u"m_main.srm", u"q_orders.srq",
                                               u"u_helper.sru", u"w_base.srw", u"w_main.srw"};
  std::vector<std::u16string> compiled;
  for (const auto& source : sources) compiled.push_back(qxvm::CompiledEntryName(source));
  // The kind follows the extension of the output: only .qxd gives a runtime library, while .dll
  // and .tmp give a plain one. The entries inside must be the same in all three cases, also for
  // the .dll, the one built with machineCode set.
  struct Case {
    const char16_t* output;
    WORD kind;
  } cases[] = {{u"app.qxd", SHR_KIND_RUNTIME_LIBRARY}, {u"app.dll", SHR_KIND_LIBRARY}, {u"app.tmp", SHR_KIND_LIBRARY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.output));
    g_phases.clear();
    std::u16string output = Path(c.output);
    RuntimeBuildOptions options = Options(output);
    options.machineCode = std::u16string_view(c.output).ends_with(u"dll");
    ASSERT_NE(0, VmBuildRuntimeLibrary(m_session, &options));

    EXPECT_EQ(compiled, EntriesOf(output));
    EXPECT_EQ(c.kind, ShrObjectKind(nullptr, output.c_str()));
    HLIBRARY library = ShrLibraryOpen(nullptr, output.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library);
    ShrLibraryInfo info{};
    ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
    EXPECT_EQ(u"the application", std::u16string(info.comment));
    std::string bytes;
    // The entry is looked up under its compiled name, w_main.win for the source w_main.srw.
    // Decoding it shows that the output holds usable content and not just the right names.
    ASSERT_TRUE(qxvm::ReadLibraryEntry(library, u"w_main.win", &bytes));
    qxvm::CompiledEntry entry;
    ASSERT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry));
    ASSERT_EQ(1u, entry.model.types.size());
    EXPECT_EQ(u"w_base", entry.model.types[0].ancestor);
    ShrEntryInfo entryInfo{};
    ASSERT_EQ(0, ShrEntryGetInfo(library, u"w_main.win", &entryInfo));
    // The comment given to the source entry in WriteSource has to pass through the compile and the
    // copy into the output.
    EXPECT_EQ(u"kept", std::u16string(entryInfo.comment));
    ShrLibraryClose(library);

    // The phases as the IDE's callback reads them: the libraries inspected, each object compiled, each entry
    // written, the output finished.
    std::vector<ReportedPhase> expected = {{0, u"", u""}};
    // Phase 2 comes before phase 1: all six sources are compiled before the first entry is
    // written. With the first and the last record a build reports 1 + 6 + 6 + 1 = 14 phases.
    for (const auto& source : sources) expected.push_back({2, source, m_app});
    for (const auto& entry : compiled) expected.push_back({1, entry, m_app});
    expected.push_back({4, output, u""});
    EXPECT_EQ(expected, g_phases);
    EXPECT_EQ(&m_ide, g_reportedIde);
  }
  // The compile happened in the library itself.
  auto inLibrary = EntriesOf(m_app);
  // Searched for one by one, since the library also holds the sources and so can't equal the
  // compiled list.
  for (const auto& entry : compiled) EXPECT_NE(inLibrary.end(), std::find(inLibrary.begin(), inLibrary.end(), entry));
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(VmBuildTest, FailedRuntimeBuildsLeaveNoFile) {
  // This file and the folder below occupy an output path before the build starts. The build must
  // refuse both, and the file's contents are compared at the end.
  MakeFile("taken.qxd", "someone else's");
  ASSERT_TRUE(CreateDirectoryW(Path(u"folder.qxd").c_str(), nullptr));
  struct Case {
    const char* name;
    std::u16string library;
    std::u16string output;
    std::u16string badSource;  // a source added to the library first, with an error on line 3
  } cases[] = {
      {"compile error", m_app, Path(u"app.qxd"), u"w_bad.srw"},
      {"output folder missing", m_app, Path(u"missing\\app.qxd"), u""},
      {"output file there", m_app, Path(u"taken.qxd"), u""},
      {"output is a folder", m_app, Path(u"folder.qxd"), u""},
      {"library missing", Path(u"none.qxl"), Path(u"none.qxd"), u""},
      {"no library given", u"", Path(u"app.qxd"), u""},
      {"no output given", m_app, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.badSource.empty())
      WriteSource(m_app, c.badSource, u"global type w_bad from window\r\nlong a\r\nlong a\r\nend type\r\n");
    RuntimeBuildOptions options = Options(c.output);
    options.libraryPath = c.library.c_str();
    EXPECT_EQ(0, VmBuildRuntimeLibrary(m_session, &options));
    // The two occupied paths exist whatever the build does, so only the others can be tested for
    // absence. An empty path names no file to look for.
    if (!c.output.empty() && c.output != Path(u"taken.qxd") && c.output != Path(u"folder.qxd")) {
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(c.output.c_str()));
    }
    LONG count = 0;
    // The list belongs to the caller and goes back through VmFree with the same session, in each
    // round. The first case produces one message and the second expects none, so messages must not
    // carry over to the next build.
    VmCompileMessage* messages = VmTakeCompileMessages(m_session, &count);
    if (c.badSource.empty()) {
      EXPECT_EQ(0, count);
    } else {
      ASSERT_EQ(1, count);
      EXPECT_EQ(m_app, std::u16string(messages[0].library));
      // The message names the compiled entry, w_bad.win, although the error lies in the source
      // w_bad.srw.
      EXPECT_EQ(u"w_bad.win", std::u16string(messages[0].entry));
      EXPECT_EQ(3, messages[0].line);
      // The other objects are compiled all the same, as a compile keeps what compiled.
      auto entries = EntriesOf(m_app);
      EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), u"w_main.win"));
      EXPECT_EQ(entries.end(), std::find(entries.begin(), entries.end(), u"w_bad.win"));
    }
    VmFree(m_session, messages);
  }
  EXPECT_EQ("someone else's", HostContents("taken.qxd"));
  EXPECT_TRUE(AsideFiles().empty());
  std::u16string output = Path(u"app.qxd");
  RuntimeBuildOptions options = Options(output);
  EXPECT_EQ(0, VmBuildRuntimeLibrary(nullptr, &options));
  EXPECT_EQ(0, VmBuildRuntimeLibrary(m_session, nullptr));
}

TEST_F(VmBuildTest, RuntimeBuildKilledMidwayLeavesEveryLibraryWhole) {
  constexpr int kObjects = 300;
  HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  // All the entries are written through one handle and inside one batch, instead of opening the
  // library 300 times through WriteSource.
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  for (int i = 0; i < kObjects; ++i) {
    std::u16string object = u"u_many" + text::FromUtf8(std::to_string(i));
    std::u16string name = object + u".sru", source = GlobalType(object, u"u_helper");
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
  }
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));
  ShrLibraryClose(library);
  std::u16string output = Path(u"app.qxd");
  RuntimeBuildOptions options = Options(output);
  options.progress = nullptr;
  // The first build runs undisturbed. It gives the time span for the kills and the entry count of
  // a complete output, and it leaves compiled entries in m_app that the killed builds then work
  // over.
  auto started = std::chrono::steady_clock::now();
  ASSERT_NE(0, VmBuildRuntimeLibrary(m_session, &options));
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const size_t whole = EntriesOf(output).size();

  std::mt19937 random(20261212);
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    // The left side of || runs in each trial, so the output is always removed if it is there. Only
    // in trial 0 must the deletion succeed, as the timed build left a file; later a killed child
    // may have left none.
    ASSERT_TRUE(DeleteFileW(output.c_str()) || trial > 0);
    pid_t child = ::fork();
    // The child works on its copy of the session and leaves through _exit, which runs no
    // destructors or exit handlers. With a normal return it would go on with the test and clean up
    // the drive its parent still uses.
    if (child == 0) ::_exit(VmBuildRuntimeLibrary(m_session, &options) ? 0 : 1);
    ASSERT_GT(child, 0);
    // The wait is between 0 and the measured time, both included: with took at 8000 the remainder
    // of 8001 gives 0 to 8000 microseconds. The + 1 also keeps the divisor from being zero.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (took.count() + 1)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // The library opens and each compiled entry is whole; the runtime library is there whole or not at all.
    HLIBRARY app = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, app);
    for (const auto& name : EntriesOf(m_app)) {
      if (!name.ends_with(u".udo") && !name.ends_with(u".win")) continue;
      std::string bytes;
      qxvm::CompiledEntry entry;
      EXPECT_TRUE(qxvm::ReadLibraryEntry(app, name.c_str(), &bytes)) << text::ToUtf8(name);
      EXPECT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry)) << text::ToUtf8(name);
    }
    ShrLibraryClose(app);
    // A missing output is a valid result of a kill, so only a file that is there gets its entries
    // counted against the undisturbed build.
    if (GetFileAttributesW(output.c_str()) != INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(whole, EntriesOf(output).size());
    }
  }
}

class VmExecutableTest : public VmBuildTest {
 protected:
  void SetUp() override {
    VmBuildTest::SetUp();
    // The application is compiled before the library that holds w_base's ancestor. This must
    // succeed, because CompileSourceEntry is given only the one library.
    CompileEverything(m_app);
    CompileEverything(m_style);
    m_objects = ShrListCreate(m_pool, 0);
    ASSERT_NE(nullptr, m_objects);
    m_record.executablePath = m_executable.c_str();
    m_record.ideObject = &m_ide;
  }
  void Add(const std::u16string& library, const char16_t* name, LONG code) {
    // The node keeps the pointers it is given, so the library path and the name must outlive the
    // build; the tests pass fixture members and literals. A deque does not move its elements on
    // push_back, so node addresses stay valid as more are added.
    m_nodes.push_back({library.c_str(), name, 0, code, 0});
  }
  ShrList* Objects() {
    // Appends all nodes on each call, so a second call on the same list would enter them twice. A
    // test that builds again starts with cleared nodes and a new list.
    for (auto& node : m_nodes) ShrListAppend(m_objects, &node);
    return m_objects;
  }

  std::u16string m_executable = Path(u"demo.exe");
  ExeBuildRecord m_record{};
  std::deque<ExeBuildObject> m_nodes;
  ShrList* m_objects = nullptr;
};

TEST_F(VmExecutableTest, ExecutableHoldsTheListedObjectsAndTheirAncestors) {
  Add(m_app, u"w_main", VM_KIND_WINDOW);
  Add(m_app, u"d_orders", VM_KIND_GRIDLET);
  Add(m_app, u"m_main", VM_KIND_MENU);
  Add(m_app, u"w_base", VM_KIND_WINDOW);  // an ancestor listed too goes in once
  Add(m_app, u"d_orders", VM_KIND_GRIDLET);  // and so does an object listed twice
  ASSERT_NE(0, VmBuildExecutable(m_session, &m_record, Objects()));
  // Five listed objects give five entries: the repeated d_orders drops out, and w_style_ancestor
  // comes in through w_main and w_base without being listed. u_helper and q_orders stay out, as
  // nothing listed descends from them.
  EXPECT_EQ((std::vector<std::u16string>{u"d_orders.gto", u"m_main.men", u"w_base.win", u"w_main.win",
                                         u"w_style_ancestor.win"}),
            EntriesOf(m_executable));
  // The ancestor from the second library is its compiled entry there.
  HLIBRARY executable = ShrLibraryOpen(nullptr, m_executable.c_str(), SHR_LIBRARY_READ, 0);
  HLIBRARY style = ShrLibraryOpen(nullptr, m_style.c_str(), SHR_LIBRARY_READ, 0);
  std::string built, original;
  EXPECT_TRUE(qxvm::ReadLibraryEntry(executable, u"w_style_ancestor.win", &built));
  EXPECT_TRUE(qxvm::ReadLibraryEntry(style, u"w_style_ancestor.win", &original));
  EXPECT_EQ(original, built);
  ShrLibraryClose(executable);
  ShrLibraryClose(style);
  // Without the IDE's library loaded nobody is told of the phases, and the record is left as it was given.
  EXPECT_EQ(0, m_record.phase);
  EXPECT_EQ(nullptr, m_record.phaseName);
  EXPECT_EQ(1, VmEndBuild(m_session));
  EXPECT_EQ(0, VmEndBuild(nullptr));
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(VmExecutableTest, FailedExecutableBuildsLeaveNoFile) {
  MakeFile("taken.exe", "someone else's");
  std::u16string taken = Path(u"taken.exe");
  struct Case {
    const char* name;
    const char16_t* object;
    LONG code;
    const std::u16string* path;
  } cases[] = {
      {"object not in the library", u"w_none", VM_KIND_WINDOW, &m_executable},
      {"object of another kind", u"w_main", VM_KIND_MENU, &m_executable},
      {"Gridlet without its form", u"d_none", VM_KIND_GRIDLET, &m_executable},
      {"kind without entries", u"w_main", 12345, &m_executable},
      {"executable there", u"w_main", VM_KIND_WINDOW, &taken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_nodes.clear();
    // Clearing the nodes ends the life of the addresses in the previous list, so each case needs a
    // new one. The old list stays in the pool until TearDown destroys it.
    m_objects = ShrListCreate(m_pool, 0);
    // A valid object goes first, so in the first four cases a single bad object has to fail the
    // whole build. In the last case both objects are good and only the occupied path is wrong.
    Add(m_app, u"m_main", VM_KIND_MENU);
    Add(m_app, c.object, c.code);
    m_record.executablePath = c.path->c_str();
    EXPECT_EQ(0, VmBuildExecutable(m_session, &m_record, Objects()));
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_executable.c_str()));
  EXPECT_EQ("someone else's", HostContents("taken.exe"));
  // The path is free again and m_objects still holds the two good objects of the last case, so
  // each call below can fail only for its null argument.
  m_record.executablePath = m_executable.c_str();
  EXPECT_EQ(0, VmBuildExecutable(m_session, &m_record, nullptr));
  EXPECT_EQ(0, VmBuildExecutable(nullptr, &m_record, m_objects));
  EXPECT_EQ(0, VmBuildExecutable(m_session, nullptr, m_objects));
  EXPECT_TRUE(AsideFiles().empty());
}

}  // namespace
