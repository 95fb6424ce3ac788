// orvanta_test.cpp - the orvanta program, run as a process of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host_fixture.h"
#include "source/compiled_entry.h"

extern char** environ;

namespace {

class OrvantaTest : public HostTest {
 protected:
  // Runs the program next to this test with the arguments; its output goes to out.txt and its errors to
  // err.txt in the drive.
  int Run(std::vector<std::string> arguments) {
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvanta";
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string output = (HostPath() / "out.txt").string();
    std::string errors = (HostPath() / "err.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() { return HostContents("out.txt"); }
  std::string Errors() { return HostContents("err.txt"); }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

struct Listed {
  std::map<std::u16string, std::u16string> comments;  // entry name to comment
  std::map<std::u16string, DWORD> sizes;
};

int Collect(const ShrEntryListRecordEx* record, void* context) {
  auto* listed = static_cast<Listed*>(context);
  listed->comments[record->name] = record->comment;
  listed->sizes[record->name] = record->size;
  return 1;
}

TEST_F(OrvantaTest, HelpSaysWhatTheProgramDoes) {
  EXPECT_EQ(0, Run({"--help"}));
  std::string help = Output();
  EXPECT_NE(std::string::npos, help.find("orvanta sample DIR")) << help;
  EXPECT_NE(std::string::npos, help.find("IDE host")) << help;
  EXPECT_NE(0, Run({"sample"}));
  EXPECT_NE(0, Run({"--frobnicate"}));
}

TEST_F(OrvantaTest, SampleLibrariesHoldEveryKind) {
  ASSERT_EQ(0, Run({"sample", (HostPath() / "sample").string()}));
  ShrPool* pool = ShrHeapCreate(0);
  std::set<std::u16string> suffixes;
  std::set<std::u16string> sources;
  for (const char16_t* name : {u"sample\\app.qxl", u"sample\\shared.qxl"}) {
    SCOPED_TRACE(text::ToUtf8(name));
    HLIBRARY library = ShrLibraryOpen(pool, Path(name).c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library);
    ShrLibraryInfo info = {};
    ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
    EXPECT_NE(u"", std::u16string(text::View(info.comment)));
    Listed listed;
    ASSERT_GT(ShrLibraryListEntriesEx(library, u"^.*$", Collect, &listed), 0);
    for (const auto& [entry, comment] : listed.comments) {
      std::u16string suffix = entry.substr(entry.rfind(u'.') + 1);
      EXPECT_NE(u"", comment) << text::ToUtf8(entry);
      EXPECT_GT(listed.sizes[entry], 0u) << text::ToUtf8(entry);
      (suffix.starts_with(u"sr") ? sources : suffixes).insert(suffix);
    }
    // A source entry reads back as the text of its object.
    auto source = std::find_if(listed.comments.begin(), listed.comments.end(),
                               [](const auto& entry) { return entry.first.ends_with(u".srw") || entry.first.ends_with(u".srq"); });
    ASSERT_NE(listed.comments.end(), source);
    ASSERT_EQ(0, ShrEntryOpen(library, source->first.c_str(), SHR_ENTRY_READ, nullptr));
    std::u16string text(listed.sizes[source->first] / 2, u'\0');
    EXPECT_EQ(static_cast<int>(listed.sizes[source->first]), ShrEntryRead(library, text.data(), listed.sizes[source->first]));
    ShrEntryClose(library);
    EXPECT_TRUE(text.find(u"w_main") != std::u16string::npos || text.find(u"SELECT") != std::u16string::npos)
        << text::ToUtf8(text);
    ShrLibraryClose(library);
  }
  ShrHeapDestroy(pool);
  EXPECT_EQ((std::set<std::u16string>{u"apl", u"win", u"men", u"udo", u"fun", u"str", u"gto", u"qry", u"pip", u"jjj", u"xxy"}),
            suffixes);
  EXPECT_EQ((std::set<std::u16string>{u"sra", u"srw", u"srm", u"sru", u"srf", u"srs", u"srd", u"srq", u"srp", u"srj", u"srx"}),
            sources);

  // The host opens the sample workspace: one target naming both libraries.
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  EXPECT_TRUE(m_host->TakeProblems().empty());
  qxhost::WorkspaceDefinition workspace;
  ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(Path(u"sample\\sample.qxw"), workspace));
  ASSERT_EQ(1u, workspace.targets.size());
  qxhost::TargetDefinition target;
  ASSERT_EQ(u"", qxhost::ReadTargetFile(workspace.targets[0], target));
  EXPECT_EQ(Path(u"sample\\app.qxl"), target.applicationLibrary);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"sample\\app.qxl"), Path(u"sample\\shared.qxl")}), target.libraries);

  // The program itself opens what it wrote and lists it.
  EXPECT_EQ(0, Run({(HostPath() / "sample" / "sample.qxw").string()}));
  EXPECT_NE(std::string::npos, Output().find("shared.qxl")) << Output();
}

// What the sample holds is what the machine's compile core makes of real sources: every compiled entry decodes
// (or, for a query, pipeline or project, is its checked text), compiling the sources anew writes the same
// bytes, and the sources declare each construct that the class browsers show.
TEST_F(OrvantaTest, SampleEntriesAreCompiledFromRealSources) {
  ASSERT_EQ(0, Run({"sample", (HostPath() / "sample").string()}));
  std::map<std::u16string, qxvm::CompiledEntry> compiled;  // by source entry name
  for (const char16_t* name : {u"sample\\app.qxl", u"sample\\shared.qxl"}) {
    SCOPED_TRACE(text::ToUtf8(name));
    HLIBRARY library = ShrLibraryOpen(nullptr, Path(name).c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    Listed listed;
    ASSERT_GT(ShrLibraryListEntriesEx(library, u"^.*$", Collect, &listed), 0);
    size_t sources = 0;
    for (const auto& [entry, comment] : listed.comments) {
      SCOPED_TRACE(text::ToUtf8(entry));
      if (entry.substr(entry.rfind(u'.') + 1).starts_with(u"sr")) continue;
      // No compiled entry without the source it was made from.
      EXPECT_EQ(1u, std::count_if(listed.comments.begin(), listed.comments.end(), [&](const auto& other) {
                  return qxvm::CompiledEntryName(other.first) == entry;
                }));
    }
    for (const auto& [entry, comment] : listed.comments) {
      std::u16string target = qxvm::CompiledEntryName(entry);
      if (target.empty()) continue;
      SCOPED_TRACE(text::ToUtf8(entry));
      ++sources;
      std::string source, written, again;
      ASSERT_TRUE(qxvm::ReadLibraryEntry(library, entry.c_str(), &source));
      ASSERT_TRUE(qxvm::ReadLibraryEntry(library, target.c_str(), &written));
      char16_t kind = entry.back();
      if (std::u16string_view(u"qpj").find(kind) != std::u16string_view::npos) {
        EXPECT_EQ(source, written);
      } else {
        qxvm::CompiledEntry decoded;
        ASSERT_TRUE(qxvm::DecodeCompiledEntry(written.data(), written.size(), &decoded));
        EXPECT_EQ(kind, decoded.kind);
        ShrEntryInfo info{};
        ASSERT_EQ(0, ShrEntryGetInfo(library, entry.c_str(), &info));
        EXPECT_EQ(info.modifiedTime, decoded.sourceTime);
        compiled[entry] = std::move(decoded);
      }
      qxvm::SourceError error;
      ASSERT_EQ(0, qxvm::CompileSourceEntry(library, entry, {}, &error))
          << "line " << error.line << ": " << text::ToUtf8(error.message);
      ASSERT_TRUE(qxvm::ReadLibraryEntry(library, target.c_str(), &again));
      EXPECT_EQ(written, again);
    }
    EXPECT_GE(sources, 6u);
    ShrLibraryClose(library);
  }

  auto anyType = [&](auto test) {
    return std::any_of(compiled.begin(), compiled.end(), [&](const auto& entry) {
      const auto& types = entry.second.model.types;
      return std::any_of(types.begin(), types.end(), [&](const auto& type) { return test(entry.first, type); });
    });
  };
  auto anyScript = [&](auto test) {
    return std::any_of(compiled.begin(), compiled.end(), [&](const auto& entry) {
      const auto& model = entry.second.model;
      return std::any_of(model.scripts.begin(), model.scripts.end(), test) ||
             std::any_of(model.prototypes.begin(), model.prototypes.end(), test);
    });
  };
  auto anyVariable = [&](qxvm::VariableScope scope) {
    return std::any_of(compiled.begin(), compiled.end(), [&](const auto& entry) {
      const auto& variables = entry.second.model.variables;
      return std::any_of(variables.begin(), variables.end(), [&](const auto& v) { return v.scope == scope; });
    });
  };
  // A window or menu whose ancestor is another of the sample's own.
  auto inheritsFromSample = [&](char16_t kind) {
    return anyType([&](const std::u16string& source, const qxvm::SourceType& type) {
      return type.global && source.back() == kind &&
             compiled.count(type.ancestor + u".sr" + std::u16string(1, kind)) > 0;
    });
  };
  const std::pair<const char*, bool> constructs[] = {
      {"a control with properties", anyType([](const auto&, const qxvm::SourceType& t) {
         return !t.parent.empty() && t.ancestor == u"pushbutton" && !t.properties.empty();
       })},
      {"a user event with arguments", anyType([](const auto&, const qxvm::SourceType& t) {
         return std::any_of(t.events.begin(), t.events.end(), [](const auto& e) { return !e.arguments.empty(); });
       })},
      {"a structure", anyType([](const auto&, const qxvm::SourceType& t) { return t.ancestor == u"structure"; })},
      {"a function with a ref argument", anyScript([](const qxvm::SourceScript& s) {
         return std::any_of(s.arguments.begin(), s.arguments.end(), [](const auto& a) { return a.byRef; });
       })},
      {"a function with a readonly argument", anyScript([](const qxvm::SourceScript& s) {
         return std::any_of(s.arguments.begin(), s.arguments.end(), [](const auto& a) { return a.readOnly; });
       })},
      {"an external function", anyScript([](const qxvm::SourceScript& s) { return !s.externalLibrary.empty(); })},
      {"global variables", anyVariable(qxvm::VariableScope::Global)},
      {"shared variables", anyVariable(qxvm::VariableScope::Shared)},
      {"instance variables", anyVariable(qxvm::VariableScope::Instance)},
      {"a window inheriting from another", inheritsFromSample(u'w')},
      {"a menu inheriting from another", inheritsFromSample(u'm')},
      {"a Gridlet with columns", std::any_of(compiled.begin(), compiled.end(), [](const auto& entry) {
         const auto& objects = entry.second.gridlet.objects;
         return std::count_if(objects.begin(), objects.end(), [](const auto& o) { return o.type == u"column"; }) > 1;
       })},
  };
  for (const auto& [construct, present] : constructs) EXPECT_TRUE(present) << construct;
}

TEST_F(OrvantaTest, BadWorkspaceIsReportedOnceWithAnExitCode) {
  MakeFile("empty.qxw", "");
  std::string path = (HostPath() / "empty.qxw").string();
  EXPECT_EQ(1, Run({path}));
  std::string printed = Output() + Errors();
  EXPECT_EQ(1u, Count(printed, "is empty")) << printed;
  EXPECT_EQ(1u, Count(printed, path)) << "named by the path the user typed: " << printed;
  EXPECT_EQ(std::string::npos, printed.find('\\')) << printed;
}

TEST_F(OrvantaTest, ThePathsItPrintsAreTheHostsPaths) {
  std::string folder = (HostPath() / "ws").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  EXPECT_EQ("Sample workspace written to " + folder + "\n", Output());
  ASSERT_EQ(0, Run({folder + "/sample.qxw"}));
  std::string listing = Output();
  for (const char* name : {"/sample.qxw", "/app.qxt", "/app.qxl", "/shared.qxl"})
    EXPECT_NE(std::string::npos, listing.find(folder + name)) << listing;
  EXPECT_EQ(std::string::npos, listing.find('\\')) << "no drive-mapped path: " << listing;
}

TEST_F(OrvantaTest, SampleRefusesAFolderThatHoldsAnyOfItsFiles) {
  for (const char* name : {"sample.qxw", "app.qxt", "app.qxl", "shared.qxl"}) {
    SCOPED_TRACE(name);
    std::filesystem::path folder = HostPath() / (std::string("ws-") + name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name) << "the user's own file";
    EXPECT_NE(0, Run({"sample", folder.string()}));
    EXPECT_NE(std::string::npos, Errors().find(name)) << Errors();
    EXPECT_NE(std::string::npos, Errors().find(folder.string())) << Errors();
    EXPECT_EQ("", Output());
    std::ifstream kept(folder / name);
    EXPECT_EQ("the user's own file", std::string(std::istreambuf_iterator<char>(kept), {}));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(1u, files) << "nothing else was written";
  }
}

}  // namespace
