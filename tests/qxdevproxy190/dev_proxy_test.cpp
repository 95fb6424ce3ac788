// The developer proxy as the .NET code generator command uses it: loaded by name, created with kind 1, asked
// to generate from a description of the workspace's targets, its files imported and compiled, then deleted
// with their folder. What it writes must compile with the virtual machine's compile core.
#include <module_export.h>
#include <qxdevproxy190.h>
#include <qxhost/workspace_files.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "source/compiled_entry.h"
#include "system/system_library.h"
#include "testkit/testkit.h"

namespace {

using testkit::CallSlot;

// Empty pieces are dropped, so "a;b;" and "a;;b" both give a and b. A search that finds no
// semicolon is cut to the list's size, which makes the last piece end there and then moves start
// past the end to stop the loop.
std::vector<std::u16string> Split(std::u16string_view list) {
  std::vector<std::u16string> pieces;
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(u';', start), list.size());
    if (end > start) pieces.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Two assemblies of different content: namespaces, nested types, an enumeration, overloads, a structure.
constexpr std::string_view kSalesMetadata =
    "\xEF\xBB\xBF" "assembly Sales.Orders\r\n"
    "namespace Sales\r\n"
    "  class Order\r\n"
    "    property int Count\r\n"
    "    method GetTotal(int currency) returns decimal\r\n"
    "    method Cancel()\r\n"
    "    class Line\r\n"
    "      method Price() returns decimal\r\n"
    "    end class\r\n"
    "  end class\r\n"
    "  enum State\r\n"
    "    field Open\r\n"
    "  end enum\r\n"
    "end namespace\r\n"
    "end assembly\r\n";
// This one has bare line feeds, a comment line and no byte-order mark, where the other has a mark
// and CR LF, so the two together cover both forms of metadata text.
constexpr std::string_view kCommonMetadata =
    "assembly Common\n"
    "// overloads share a name\n"
    "class Util\n"
    "  method Trim(string s) returns string\n"
    "  method Trim(string s, char c) returns string\n"
    "end class\n"
    "struct Point`1\n"
    "  method Length() returns double\n"
    "end struct\n"
    "end assembly\n";

// The folder comes without its trailing backslash. For a path without any backslash both helpers
// return the whole text, since npos + 1 wraps to 0 in NameOf.
std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); }
std::u16string NameOf(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }

// What a generation answered.
struct Generated {
  HRESULT result = E_UNEXPECTED;
  std::u16string library = u"<none>";
  std::u16string files = u"<none>";
};

class DevProxyTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    // The function pointer taken from the module is valid only while the module stays loaded, so
    // TearDown unloads it after the test body is done.
    m_module = LoadLibraryW(u"qxdevproxy190.dll");
    ASSERT_NE(nullptr, m_module);
    m_create = QX_EXPORT(m_module, CreateDevProxyInterface);
    ASSERT_NE(nullptr, m_create);
    for (auto name : {u"app.qxl", u"tools.qxl"}) ASSERT_EQ(0, ShrLibraryCreate(nullptr, Path(name).c_str(), u""));
    // The app target has two libraries and two assemblies, and the tools target below has one
    // library and no assembly. The tilde in PROGRA~1 is there because it is the escape character
    // in the string literals of the generated source.
    qxhost::TargetDefinition app{Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl"), Path(u"tools.qxl")}};
    app.assemblies = {Path(u"net\\Sales.Orders.qxm"), Path(u"PROGRA~1\\common.qxm")};
    MakeFile("net/Sales.Orders.qxm", kSalesMetadata);
    MakeFile("PROGRA~1/common.qxm", kCommonMetadata);
    ASSERT_TRUE(qxhost::WriteTargetFile(app));
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"tools.qxt"), u"tools", Path(u"tools.qxl"), {Path(u"tools.qxl")}}));
  }
  void TearDown() override {
    if (m_module) FreeLibrary(m_module);
    DriveSandbox::TearDown();
  }
  // One generation through a new proxy, released afterwards as the command releases it.
  Generated Generate(const std::u16string& description) {
    Generated answer;
    IQX_DevProxy* proxy = m_create(1);
    if (!proxy) return answer;
    LPWSTR library = nullptr;
    LPCWSTR files = nullptr;
    // Slot 2 generates and slot 1 releases. The library text belongs to the caller and goes back
    // through ShrFree, while the file list belongs to the proxy, so both are copied into the
    // answer before the release. The generated files themselves stay on disk after it, and the
    // tests read and delete them.
    answer.result = CallSlot<HRESULT>(proxy, 2, description.c_str(), &library, &files);
    if (library) answer.library = library;
    if (files) answer.files = files;
    ShrFree(library);
    CallSlot<LONG>(proxy, 1);
    return answer;
  }
  // The group the command writes for a target: its path, then its library list.
  std::u16string Group(const char16_t* target, const std::u16string& libraries) {
    // Path and library list are joined without a separator, so an empty list gives just "<", the
    // target's path and ">|".
    return u"<" + Path(target) + libraries + u">|";
  }
  // The names in the temporary folder, which the sandbox keeps on the test's drive.
  std::set<std::string> TempEntries() {
    // Names of the top level only: a generation's folder counts as one entry, whatever it holds.
    // If the temporary folder cannot be resolved the set is empty.
    std::set<std::string> names;
    WCHAR temp[MAX_PATH] = {};
    std::string host;
    if (!GetTempPathW(MAX_PATH, temp) || !platform::ToHostPath(temp, host)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(host)) names.insert(entry.path().filename().string());
    return names;
  }
  // A generated file's text, after its UTF-8 byte-order mark.
  std::u16string FileText(const std::u16string& path) {
    std::string host;
    EXPECT_TRUE(platform::ToHostPath(path, host));
    std::ifstream file(host, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string content = bytes.str();
    EXPECT_TRUE(content.starts_with("\xEF\xBB\xBF")) << host;
    // The cut is limited to the content's size, because substr throws when it starts past the end,
    // as it would for a file shorter than the mark.
    return text::FromUtf8(content.substr(std::min<size_t>(3, content.size())));
  }
  // Imports the text into the library as its source entry and compiles it; the compile error's text, empty
  // when it compiled.
  std::u16string ImportAndCompile(const std::u16string& library, const std::u16string& entry,
                                  std::u16string_view text) {
    HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    if (!handle) return u"the library does not open";
    std::u16string problem;
    // Open, write and close run in this order and stop at the first that fails. The length is in
    // bytes, so 10 characters are written as 20, without a terminator. A write fails with a
    // negative number, the other two with anything but 0.
    if (ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_WRITE, u"") != 0 ||
        ShrEntryWrite(handle, text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t))) < 0 ||
        ShrEntryClose(handle) != 0) {
      problem = u"the entry cannot be written";
    }
    qxvm::SourceParseOptions options;
    // The compiler asks here about class names, and the answer is yes for the system classes
    // alone, without regard to case.
    options.isKnownClass = [](std::u16string_view name) {
      for (const auto& known : qxvm::SystemClasses())
        if (text::EqualNoCase(known.name, name)) return true;
      return false;
    };
    qxvm::SourceError error;
    // A source that could not be written is not compiled, so the first problem is the one
    // reported. The library is closed on both paths.
    if (problem.empty() && qxvm::CompileSourceEntry(handle, entry, options, &error) != 0)
      problem = u"line " + text::FromUtf8(std::to_string(error.line)) + u": " + error.message;
    ShrLibraryClose(handle);
    return problem;
  }

  HMODULE m_module = nullptr;
  decltype(&CreateDevProxyInterface) m_create = nullptr;
};

// The value each "if al_index = <n> then return <literal>" line gives, the literal read as Orvalang reads it.
std::vector<std::u16string> ReturnedPaths(const std::u16string& source) {
  // Every match consumes its literal before the next search, so the paths come out in source
  // order.
  std::vector<std::u16string> paths;
  std::u16string_view rest = source;
  const std::u16string_view mark = u" then return \"";
  for (size_t at; (at = rest.find(mark)) != std::u16string_view::npos;) {
    rest.remove_prefix(at + mark.size());
    std::u16string value;
    size_t i = 0;
    // A tilde stands for the character after it, so an escaped quote does not end the literal and
    // "PROGRA~~1" reads as PROGRA~1. If the generator left the tilde single, the value would be
    // PROGRA1 and the comparison with the assembly's path would fail.
    for (; i < rest.size() && rest[i] != u'"'; ++i) value += rest[i] == u'~' ? rest[++i] : rest[i];
    paths.push_back(value);
    rest.remove_prefix(i);
  }
  return paths;
}

// "<name> = <value>" for each "public function string <name> ()" whose body returns one literal.
std::vector<std::u16string> DeclaredValues(const std::u16string& source) {
  std::vector<std::u16string> declared;
  std::u16string_view rest = source;
  const std::u16string_view head = u"\r\npublic function string ";
  // The pattern demands an empty parameter list and a return of a literal on the very next line. A
  // prototype without a body or a function with parameters does not fit it.
  const std::u16string_view body = u" ()\r\nreturn \"";
  for (size_t at; (at = rest.find(head)) != std::u16string_view::npos;) {
    rest.remove_prefix(at + head.size());
    size_t name = rest.find(body);
    // For a function that does not fit, the search runs on to a later one that does. The text in
    // between then contains a line end, which no name has, so this head is skipped. The head is
    // already consumed, so the loop still advances.
    if (name == std::u16string_view::npos || rest.substr(0, name).find(u'\r') != std::u16string_view::npos) continue;
    std::u16string value;
    size_t i = name + body.size();
    // Same tilde rule as in ReturnedPaths: the character after it is taken as it is.
    for (; i < rest.size() && rest[i] != u'"'; ++i) value += rest[i] == u'~' ? rest[++i] : rest[i];
    declared.push_back(std::u16string(rest.substr(0, name)) + u" = " + value);
    rest.remove_prefix(i);
  }
  return declared;
}

// The functions of the compiled proxy object, "<type> <name>", in the source's order.
std::vector<std::u16string> CompiledFunctions(const std::u16string& libraryPath, const std::u16string& object) {
  std::vector<std::u16string> functions;
  HLIBRARY library = ShrLibraryOpen(nullptr, libraryPath.c_str(), SHR_LIBRARY_READ, 0);
  std::string compiled;
  // The source is imported under ".sru", and its compiled form is read from the entry of the same
  // name with ".udo". The bytes are copied into the string, so the library can be closed before
  // they are decoded.
  bool read = library && qxvm::ReadLibraryEntry(library, (object + u".udo").c_str(), &compiled);
  if (library) ShrLibraryClose(library);
  qxvm::CompiledEntry entry;
  // An entry that is missing or does not decode gives one marker element, so it cannot be mistaken
  // for an object without functions.
  if (!read || !qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry)) return {u"<not compiled>"};
  for (const auto& script : entry.model.scripts) functions.push_back(script.returnType + u" " + script.name);
  return functions;
}

TEST_F(DevProxyTest, OneSourcePerTargetThatCompilesIntoTheFirstTargetsLibrary) {
  const std::set<std::string> before = TempEntries();
  // The first group carries two libraries and the second one. Both sources are meant for app.qxl,
  // the library of the first target, as the next checks show.
  Generated generated = Generate(Group(u"app.qxt", Path(u"app.qxl;") + Path(u"tools.qxl")) +
                                 Group(u"tools.qxt", Path(u"tools.qxl")));
  ASSERT_EQ(S_OK, generated.result);
  EXPECT_EQ(Path(u"app.qxl"), generated.library);
  std::vector<std::u16string> files = Split(generated.files);
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ(u"n_app_dotnet.sru", NameOf(files[0]));
  EXPECT_EQ(u"n_tools_dotnet.sru", NameOf(files[1]));
  // One new folder in the temporary folder, holding the files and nothing else.
  const std::u16string folder = FolderOf(files[0]);
  EXPECT_EQ(folder, FolderOf(files[1]));
  // The folder count grows by one for two files, so a generation makes one folder and not one per
  // target.
  EXPECT_EQ(before.size() + 1, TempEntries().size());
  std::string hostFolder;
  ASSERT_TRUE(platform::ToHostPath(folder, hostFolder));
  EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(hostFolder), std::filesystem::directory_iterator()));

  // Expected paths by target, in the order of the groups; tools has no assemblies and must return
  // none.
  const std::vector<std::vector<std::u16string>> assemblies = {
      {Path(u"net\\Sales.Orders.qxm"), Path(u"PROGRA~1\\common.qxm")}, {}};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(text::ToUtf8(files[i]));
    std::u16string source = FileText(files[i]);
    EXPECT_TRUE(source.starts_with(u"$QXExportHeader$" + NameOf(files[i]) + u"\r\n"));
    EXPECT_EQ(assemblies[i], ReturnedPaths(source));
    // Imported as the command imports it: named by the file, into the library the proxy answered.
    EXPECT_EQ(u"", ImportAndCompile(generated.library, NameOf(files[i]), source));
    HLIBRARY library = ShrLibraryOpen(nullptr, generated.library.c_str(), SHR_LIBRARY_READ, 0);
    std::string compiled;
    // The object is named by the file up to its first dot, so n_app_dotnet.sru holds n_app_dotnet.
    std::u16string object = NameOf(files[i]).substr(0, NameOf(files[i]).find(u'.'));
    ASSERT_TRUE(qxvm::ReadLibraryEntry(library, (object + u".udo").c_str(), &compiled));
    ShrLibraryClose(library);
    qxvm::CompiledEntry entry;
    ASSERT_TRUE(qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry));
    ASSERT_EQ(1u, entry.model.types.size());
    EXPECT_EQ(object, entry.model.types[0].name);
    std::vector<std::u16string> functions;
    for (const auto& script : entry.model.scripts) functions.push_back(script.returnType + u" " + script.name);
    // Besides the assembly functions, what the target's assemblies declare, in their order.
    const std::vector<std::vector<std::u16string>> declared = {
        {u"string of_sales_order", u"string of_sales_order_gettotal", u"string of_sales_order_cancel",
         u"string of_sales_order_line", u"string of_sales_order_line_price", u"string of_sales_state",
         u"string of_util", u"string of_util_trim", u"string of_util_trim_2", u"string of_point_1",
         u"string of_point_1_length"},
        {}};
    // The count and path functions come first, even for tools, which has no assemblies. The
    // property Count and the enumeration's field Open appear nowhere in the list: types and
    // methods get a function, those members do not.
    std::vector<std::u16string> expected = {u"long of_assemblycount", u"string of_assemblypath"};
    expected.insert(expected.end(), declared[i].begin(), declared[i].end());
    EXPECT_EQ(expected, functions);
  }

  // The command deletes each file, then the folder that held the last one.
  for (const auto& file : files) EXPECT_TRUE(DeleteFileW(file.c_str()));
  // RemoveDirectoryW fails on a folder that is not empty, so this also shows that the listed files
  // were all it held.
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(before, TempEntries());
}

TEST_F(DevProxyTest, TheProxyDeclaresTheTypesAndMethodsOfTheTargetsAssemblies) {
  struct Case {
    const char* name;
    std::string_view metadata;
    std::vector<std::u16string> declared;
  };
  // Function names are in lower case with the namespace, outer types and member joined by
  // underscores: method Price of Sales.Order.Line becomes of_sales_order_line_price. A character
  // that no name may hold becomes an underscore, as Point`1 gives of_point_1, and the second
  // overload of Trim gets _2. The value keeps the spelling of the metadata, with the full type
  // name or the method's signature.
  const Case cases[] = {
      {"namespaces, nesting and an enumeration", kSalesMetadata,
       {u"of_sales_order = Sales.Order", u"of_sales_order_gettotal = GetTotal(int currency) returns decimal",
        u"of_sales_order_cancel = Cancel()", u"of_sales_order_line = Sales.Order.Line",
        u"of_sales_order_line_price = Price() returns decimal", u"of_sales_state = Sales.State"}},
      {"overloads and a generic structure", kCommonMetadata,
       {u"of_util = Util", u"of_util_trim = Trim(string s) returns string",
        u"of_util_trim_2 = Trim(string s, char c) returns string", u"of_point_1 = Point`1",
        u"of_point_1_length = Length() returns double"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases write the same metadata file and target, and import the same object into app.qxl,
    // so the second also shows that a new import replaces the compiled functions of the first.
    MakeFile("lib/one.qxm", c.metadata);
    qxhost::TargetDefinition one{Path(u"one.qxt"), u"one", Path(u"app.qxl"), {Path(u"app.qxl")}};
    one.assemblies = {Path(u"lib\\one.qxm")};
    ASSERT_TRUE(qxhost::WriteTargetFile(one));
    Generated generated = Generate(Group(u"one.qxt", u""));
    ASSERT_EQ(S_OK, generated.result);
    std::vector<std::u16string> files = Split(generated.files);
    ASSERT_EQ(1u, files.size());
    const std::u16string source = FileText(files[0]);
    EXPECT_EQ(c.declared, DeclaredValues(source));
    EXPECT_EQ(u"", ImportAndCompile(generated.library, NameOf(files[0]), source));
    std::vector<std::u16string> expected = {u"long of_assemblycount", u"string of_assemblypath"};
    // The name is the part before the first space: "of_util = Util" gives "string of_util".
    for (const auto& declared : c.declared) expected.push_back(u"string " + declared.substr(0, declared.find(u' ')));
    EXPECT_EQ(expected, CompiledFunctions(generated.library, u"n_one_dotnet"));
    for (const auto& file : files) DeleteFileW(file.c_str());
    RemoveDirectoryW(FolderOf(files[0]).c_str());
  }
}

TEST_F(DevProxyTest, AnAssemblyWhoseMetadataCannotBeReadGivesNoFiles) {
  MakeFile("bad/empty.qxm", "");
  // The interface is still open when "end class" comes, so the ends do not match the nesting.
  MakeFile("bad/malformed.qxm", "assembly Bad\nclass A\n  interface I\nend class\nend assembly\n");
  // The text stops with the class and the assembly still open.
  MakeFile("bad/truncated.qxm", "assembly Bad\nclass A\n  method Run()\n");
  // The length is given because a string built from the literal alone would stop at the zero byte:
  // 12 characters of text, the zero and one control byte make 14.
  MakeFile("bad/binary.qxm", std::string("assembly Bad\0\x01", 14));
  const std::set<std::string> before = TempEntries();
  for (const char16_t* metadata :
       {u"bad\\missing.qxm", u"bad\\empty.qxm", u"bad\\malformed.qxm", u"bad\\truncated.qxm", u"bad\\binary.qxm"}) {
    SCOPED_TRACE(text::ToUtf8(metadata));
    qxhost::TargetDefinition bad{Path(u"bad.qxt"), u"bad", Path(u"app.qxl"), {Path(u"app.qxl")}};
    // A readable assembly before it does not save the generation.
    bad.assemblies = {Path(u"PROGRA~1\\common.qxm"), Path(metadata)};
    ASSERT_TRUE(qxhost::WriteTargetFile(bad));
    // The readable tools target comes first, so the generation has a good source to offer before
    // it meets the bad assembly. It must still answer nothing at all.
    Generated generated = Generate(Group(u"tools.qxt", u"") + Group(u"bad.qxt", u""));
    EXPECT_EQ(E_FAIL, generated.result);
    EXPECT_EQ(u"<none>", generated.library);
    EXPECT_EQ(u"<none>", generated.files);
  }
  // Compared after the five failed generations, so a folder left behind by one of them would show
  // here.
  EXPECT_EQ(before, TempEntries());
}

TEST_F(DevProxyTest, LabelsBecomeObjectNamesOncePerDescription) {
  std::filesystem::create_directories(HostPath() / "a");
  std::filesystem::create_directories(HostPath() / "b");
  // The three targets share the application name x, so the object names can come only from the
  // file names. App and app differ only in case and folder.
  for (const char16_t* target : {u"a\\App.qxt", u"b\\app.QXT", u"My Sales-2026.qxt"})
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(target), u"x", Path(u"app.qxl"), {Path(u"app.qxl")}}));
  Generated generated =
      Generate(Group(u"a\\App.qxt", u"") + Group(u"b\\app.QXT", u"") + Group(u"My Sales-2026.qxt", u""));
  ASSERT_EQ(S_OK, generated.result);
  std::vector<std::u16string> names;
  for (const auto& file : Split(generated.files)) {
    names.push_back(NameOf(file));
    EXPECT_EQ(u"", ImportAndCompile(Path(u"app.qxl"), NameOf(file), FileText(file))) << text::ToUtf8(file);
  }
  // In lower case the first two labels are equal, and the later group gets _2. The space and the
  // hyphen of "My Sales-2026" both become underscores.
  EXPECT_EQ((std::vector<std::u16string>{u"n_app_dotnet.sru", u"n_app_dotnet_2.sru", u"n_my_sales_2026_dotnet.sru"}),
            names);
}

TEST_F(DevProxyTest, ADescriptionItCannotReadGivesNoFiles) {
  MakeFile("empty.qxt", "");
  // The length again keeps the zero byte: 12 characters of text and three control bytes make 15.
  MakeFile("binary.qxt", std::string("appname \"a\";\0\x01\x02", 15));
  // The text breaks off inside a word of its third line.
  MakeFile("truncated.qxt", "Save Format v1.0\r\nappname \"a\";\r\napp");
  const std::set<std::string> before = TempEntries();
  struct Case {
    const char* name;
    std::u16string description;
  };
  // The cases up to the empty group are faulty in the description itself. The remaining ones are
  // well formed but name a file that is missing or does not read, and the missing one follows a
  // good target, which must not be generated alone.
  const Case cases[] = {
      {"empty", u""},
      {"no group mark", Path(u"app.qxt")},
      {"a group without its end", u"<" + Path(u"app.qxt")},
      {"a group ended without the bar", u"<" + Path(u"app.qxt") + u">"},
      {"text between groups", Group(u"app.qxt", u"") + u"x" + Group(u"tools.qxt", u"")},
      {"a group naming no target file", u"<" + Path(u"app.qxl") + u">|"},
      {"an empty group", u"<>|"},
      {"a missing target file", Group(u"app.qxt", u"") + Group(u"missing.qxt", u"")},
      {"an empty target file", Group(u"empty.qxt", u"")},
      {"a binary target file", Group(u"binary.qxt", u"")},
      {"a truncated target file", Group(u"truncated.qxt", u"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Generated generated = Generate(c.description);
    EXPECT_EQ(E_FAIL, generated.result);
    EXPECT_EQ(u"<none>", generated.library);
    EXPECT_EQ(u"<none>", generated.files);
  }
  EXPECT_EQ(before, TempEntries());

  // Slot 2 is called directly here, because Generate always passes a description and both out
  // pointers and uses each proxy once.
  IQX_DevProxy* proxy = m_create(1);
  ASSERT_NE(nullptr, proxy);
  LPWSTR library = nullptr;
  LPCWSTR files = nullptr;
  EXPECT_EQ(E_INVALIDARG, CallSlot<HRESULT>(proxy, 2, static_cast<LPCWSTR>(nullptr), &library, &files));
  EXPECT_EQ(E_POINTER,
            CallSlot<HRESULT>(proxy, 2, Group(u"app.qxt", u"").c_str(), static_cast<LPWSTR*>(nullptr), &files));
  // A proxy that generates again answers the new files only.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(proxy, 2, Group(u"app.qxt", u"").c_str(), &library, &files));
  // The caller frees the library text between the calls, since the next one overwrites the
  // pointer. The file list is simply overwritten, as it is the proxy's.
  ShrFree(library);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(proxy, 2, Group(u"tools.qxt", u"").c_str(), &library, &files));
  // The group has an empty library list, yet the answer is tools.qxl, so the library comes from
  // the target file and not from the description.
  EXPECT_EQ(Path(u"tools.qxl"), std::u16string(library));
  ASSERT_EQ(1u, Split(files).size());
  EXPECT_EQ(u"n_tools_dotnet.sru", NameOf(Split(files)[0]));
  ShrFree(library);
  // The release returns 0, so the two generations left no further reference on the proxy.
  EXPECT_EQ(0, CallSlot<LONG>(proxy, 1));
  // Kind 1 gives a proxy; its neighbours and a negative kind give null.
  for (LONG kind : {0, 2, -1}) EXPECT_EQ(nullptr, m_create(kind));
}

}  // namespace
