// file_operations_test.cpp - the client's file operations against the folder-server provider: chunks and
// their slices, the answers of failed and cancelled chunks, the comment, the quiet options marker, the
// messages, the stale marks of the status cache, and two users working on one project.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc_fixture.h"
#include "testkit/automation_guard.h"

namespace scctest {
namespace {

// The value 1 is a success code, the same number as S_FALSE, so SUCCEEDED() would hold for a
// cancelled call. The tests therefore compare the exact result and never just ask for success.
constexpr HRESULT kFileOpsCancelled = 1;

// One provider call as the journal shows it with its arguments.
struct FileOpsCall {
  std::string function;
  bool window = false;
  bool options = false;
  std::string comment;  // "(null)" for none
  std::vector<std::string> files;
  std::string flags;    // Add's per-file flags, "N|N..."; empty for the others
  // Stays 0 when no matching call line follows the arguments line, and 0 is also the good answer.
  // A test that relies on it checks the number of calls as well.
  long result = 0;
};

// std::getline yields no part for an empty text or after a trailing separator: "a|b|" gives two
// parts, while "a||b" gives three with an empty one in the middle. Callers that test the number of
// fields depend on this.
std::vector<std::string> FileOpsSplit(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The file calls of a journal: each arguments line with the call line after it.
std::vector<FileOpsCall> FileOpsCalls(const std::vector<std::string>& journal) {
  std::vector<FileOpsCall> calls;
  for (size_t i = 0; i < journal.size(); ++i) {
    std::vector<std::string> fields = FileOpsSplit(journal[i], '\t');
    // An arguments line holds the function, the word "arguments" and at least four key=value
    // fields. Call lines have four fields in all, so they fall out here and are read only as the
    // follower of an arguments line.
    if (fields.size() < 6 || fields[1] != "arguments") continue;
    FileOpsCall call;
    call.function = fields[0];
    for (size_t f = 2; f < fields.size(); ++f) {
      const std::string& field = fields[f];
      // Only the first '=' divides key from value, so a path or comment may hold further ones.
      // Unknown keys are passed over, which lets the journal carry more fields than this struct
      // keeps.
      size_t equals = field.find('=');
      std::string key = field.substr(0, equals), value = field.substr(equals + 1);
      if (key == "window") call.window = value == "1";
      if (key == "options") call.options = value == "1";
      if (key == "comment") call.comment = value;
      if (key == "files") call.files = FileOpsSplit(value, '|');
      if (key == "flags") call.flags = value;
    }
    // The result is the last of the four fields of the very next line, and is taken only if that
    // line names the same function. The bound check covers a journal that ends with an arguments
    // line.
    if (i + 1 < journal.size()) {
      std::vector<std::string> line = FileOpsSplit(journal[i + 1], '\t');
      if (line.size() == 4 && line[0] == call.function) call.result = std::stol(line[3]);
    }
    calls.push_back(call);
  }
  return calls;
}

// The range is half open and the numbers have two digits: ("f", 25, 50) gives f25.srw to f49.srw,
// 25 names. Neighbouring slices can thus share a bound without sharing a file.
std::vector<std::string> FileOpsNames(const char* stem, int from, int to) {
  std::vector<std::string> names;
  char name[32];
  for (int i = from; i < to; ++i) {
    std::snprintf(name, sizeof name, "%s%02d.srw", stem, i);
    names.push_back(name);
  }
  return names;
}

// Drives one real client against the test provider. A test connects with ConnectAlice, makes
// files, may inject answers, runs an operation and then reads what reached the provider through
// Journal and FileOpsCalls, and what the user was told through PaneLinesOf. Taking the journal
// empties it, so each look covers only the calls since the last one. The call counts kept along
// the way are what turns "the next call" into the absolute call number that an injection needs.
class FileOperationsTest : public SccFixture {
 protected:
  void TearDown() override {
    // The pointer is null if a test never connected or has already let its client go. The client
    // was built on the host's services, so it is disconnected and released before the base fixture
    // tears down its own parts.
    if (m_scc) {
      m_scc->Disconnect();
      m_scc->Release();
      m_scc = nullptr;
    }
    SccFixture::TearDown();
  }

  // alice's client, connected unattended (no status refresh of its own) with the provider journalling the
  // arguments of its file calls.
  void ConnectAlice(std::map<std::u16string, unsigned> numbers = {}, const char16_t* maxArraySize = u"25") {
    // Set here even if the caller passed its own numbers. The argument lines are the only thing
    // FileOpsCalls starts a call from, so without them it would find no calls at all.
    numbers[u"JournalArguments"] = 1;
    Register(kProvider, numbers);
    // Written before the client is constructed, so the value is in place whenever the client reads
    // it. It is text, as in the profile, and sets how many files go into one provider call.
    SysWriteProfileString(nullptr, u"library", u"sccmaxarraysize", maxArraySize);
    m_scc = new CQX_SourceControl(m_host->Services(), kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                  Path(u"alice").c_str(), nullptr);
    m_scc->PropertiesObject()->SetUnattended(1, 0);
    ASSERT_EQ(S_OK, m_scc->Connect());
    ASSERT_NE(nullptr, m_scc->ConnectionRecord());
    // The order matters: the old counts go first, then Journal counts the calls that Connect
    // itself made. Counting starts from the connection, and the journal is empty when the test
    // begins.
    m_callCounts.clear();
    Journal();
  }

  // The journal since the last look, counting alice's calls of each function as the provider does.
  std::vector<std::string> Journal() {
    std::vector<std::string> lines = TakeJournal();
    for (const std::string& line : lines) {
      std::vector<std::string> fields = FileOpsSplit(line, '\t');
      // Of a call's lines only the four-field one is counted. Counting its arguments or command
      // line too would push the numbers ahead of the provider's, and an injection would hit a
      // later call or none.
      if (fields.size() == 4 && fields[1] != "arguments" && fields[1] != "command") ++m_callCounts[fields[0]];
    }
    return lines;
  }
  // Has the provider answer the nth of the function's coming calls with the code.
  void InjectNext(const std::string& function, int nth, long code) {
    // Brings the counts up to date before the number is worked out. After two SccCheckout calls,
    // nth 1 and code -7 give the line "SccCheckout 3 -7". The journal is emptied on the way, so a
    // test must read earlier calls before it injects.
    Journal();
    Inject(function + " " + std::to_string(m_callCounts[function] + nth) + " " + std::to_string(code) + "\n");
  }
  // Has the provider answer its coming calls of the function with the codes, in turn, leaving files alone.
  void InjectNextCalls(const std::string& function, const std::vector<long>& codes) {
    // The counts must be current here too. With two calls counted so far, three codes get the
    // numbers 3, 4 and 5, and all the lines go to the provider in a single Inject.
    Journal();
    std::string lines;
    for (size_t i = 0; i < codes.size(); ++i)
      lines += function + " " + std::to_string(m_callCounts[function] + static_cast<int>(i) + 1) + " " +
               std::to_string(codes[i]) + "\n";
    Inject(lines);
  }

  // Files in alice's folder with their full paths.
  std::vector<std::u16string> AliceFiles(const std::vector<std::string>& names) {
    // The paths come back in the order of the names, which the slice checks rely on. Each file
    // holds its own name as text, and a name used again is written again.
    std::vector<std::u16string> paths;
    for (const std::string& name : names) {
      MakeFile("alice/" + name, name + "\r\n");
      paths.push_back(Path(u"alice\\" + text::FromUtf8(name)));
    }
    return paths;
  }
  static std::vector<LPCWSTR> Pointers(const std::vector<std::u16string>& paths) {
    // The result only borrows the characters of the strings in paths. That vector has to outlive
    // the pointers and stay unchanged while they are used, so a temporary must not be passed
    // unless the pointers die with it.
    std::vector<LPCWSTR> pointers;
    for (const std::u16string& path : paths) pointers.push_back(path.c_str());
    return pointers;
  }
  // Puts the files under control through the client; the journal starts empty after it.
  void AddAll(const std::vector<std::u16string>& paths) {
    // Goes through the real Add, so the files are split by the same maximum array size: four files
    // at a size of two cost two SccAdd calls. The Journal call counts those and then drops them
    // from what the test sees.
    std::vector<LPCWSTR> pointers = Pointers(paths);
    ASSERT_EQ(S_OK, m_scc->Add(static_cast<LONG>(pointers.size()), pointers.data(), nullptr, nullptr, nullptr));
    Journal();
  }

  // The lines the operation left in the pane.
  std::vector<std::u16string> PaneLinesOf(const std::function<void()>& operation) {
    // Remembers how many lines the pane had and returns those after that mark, so earlier messages
    // do not disturb a test. The operation's own result is lost here; a caller that wants it
    // stores it from inside the lambda.
    size_t before = PaneLines().size();
    operation();
    return PaneLinesSince(before);
  }

  // Holds the test's one reference to the client. Whoever releases it early must set it to null,
  // or TearDown would release it a second time.
  CQX_SourceControl* m_scc = nullptr;
  // Calls counted per provider function since the connection; the next call of a function has this
  // number plus one. Only Journal raises it, so it lags behind until the journal is taken.
  std::map<std::string, int> m_callCounts;
};

using FileOperationCall = std::function<HRESULT(CQX_SourceControl&, LONG, LPCWSTR*)>;

// Gives the six operations one shape, so a test can loop over them although their parameters
// differ. The name is what FileOpsKind looks up; the function is the name used in the journal and
// in injections.
struct FileOperationKind {
  const char* name;
  std::string function;
  FileOperationCall call;
};

// Each operation with a comment and options where it takes them.
const FileOperationKind kFileOpsKinds[] = {
    {"Add", "SccAdd", [](CQX_SourceControl& c, LONG n, LPCWSTR* p) { return c.Add(n, p, u"new", nullptr, nullptr); }},
    {"Checkout", "SccCheckout",
     [](CQX_SourceControl& c, LONG n, LPCWSTR* p) { return c.Checkout(n, p, u"editing", nullptr); }},
    {"Uncheckout", "SccUncheckout", [](CQX_SourceControl& c, LONG n, LPCWSTR* p) { return c.Uncheckout(n, p, nullptr); }},
    {"Checkin", "SccCheckin", [](CQX_SourceControl& c, LONG n, LPCWSTR* p) { return c.Checkin(n, p, u"done", nullptr); }},
    {"Get", "SccGet", [](CQX_SourceControl& c, LONG n, LPCWSTR* p) { return c.Get(n, p, nullptr); }},
    {"Remove", "SccRemove", [](CQX_SourceControl& c, LONG n, LPCWSTR* p) { return c.Remove(n, p, u"gone", nullptr); }},
};

// Returns a reference into the static table, so it stays valid. A misspelt name throws, which the
// test framework reports as a failure, instead of silently testing another operation.
const FileOperationKind& FileOpsKind(const std::string& name) {
  for (const FileOperationKind& kind : kFileOpsKinds)
    if (name == kind.name) return kind;
  throw std::runtime_error("no operation " + name);
}

// Sixty files at a maximum of 25 need three calls of 25, 25 and 10 files. Injected answers keep
// the six operations independent: a check-in needs no earlier check-out here, and Remove takes
// nothing away from a later pass.
TEST_F(FileOperationsTest, SixtyFilesGoInChunksOfTheMaximumArraySizeEachWithItsSlice) {
  ConnectAlice();
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("f", 0, 60));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  for (const FileOperationKind& kind : kFileOpsKinds) {
    SCOPED_TRACE(kind.name);
    // The server answers each call without touching the files: only the calls' arguments matter here.
    InjectNextCalls(kind.function, {SCC_OK, SCC_OK, SCC_OK});
    EXPECT_EQ(S_OK, kind.call(*m_scc, 60, pointers.data()));
    std::vector<FileOpsCall> calls = FileOpsCalls(Journal());
    // An assertion, not an expectation: the lines below index three calls and must not run if
    // fewer came.
    ASSERT_EQ(3u, calls.size());
    const std::pair<int, int> slices[] = {{0, 25}, {25, 50}, {50, 60}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(kind.function, calls[i].function);
      EXPECT_EQ(FileOpsNames("f", slices[i].first, slices[i].second), calls[i].files) << "chunk " << i;
      EXPECT_EQ(0, calls[i].result) << "chunk " << i;
    }
  }
}

// A size of 0 could never move through the list, so the client falls back to 25: the 30 files
// arrive as 25 and 5.
TEST_F(FileOperationsTest, AMaximumArraySizeBelowOneTakesTheDefault) {
  ConnectAlice({}, u"0");
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("z", 0, 30));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  InjectNextCalls("SccCheckout", {SCC_OK, SCC_OK});
  EXPECT_EQ(S_OK, m_scc->Checkout(30, pointers.data(), nullptr, nullptr));
  std::vector<FileOpsCall> calls = FileOpsCalls(Journal());
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(25u, calls[0].files.size());
  EXPECT_EQ(5u, calls[1].files.size());
}

TEST_F(FileOperationsTest, AddGivesEachChunkTheSliceOfTheFileFlags) {
  ConnectAlice({}, u"4");
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("b", 0, 10));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  LONG flags[10];
  // Each flag equals the index of its file, so a chunk's flags show at once where its slice began.
  // Ten files at a size of four give 0 to 3, 4 to 7 and 8 to 9; a client that passed the array's
  // start each time would repeat "0|1|2|3".
  for (LONG i = 0; i < 10; ++i) flags[i] = i;
  ASSERT_EQ(S_OK, m_scc->Add(10, pointers.data(), nullptr, nullptr, flags));
  std::vector<FileOpsCall> calls = FileOpsCalls(Journal());
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("0|1|2|3", calls[0].flags);
  EXPECT_EQ("4|5|6|7", calls[1].flags);
  EXPECT_EQ("8|9", calls[2].flags);
  EXPECT_EQ(FileOpsNames("b", 8, 10), calls[2].files);
}

// The four files make two chunks of two. One is made to fail and the other does its real work, so
// the result has to remember a failure from either position and not just report the last chunk.
TEST_F(FileOperationsTest, AFailedChunkFailsTheCallThoughALaterOneSucceeds) {
  ConnectAlice({}, u"2");
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("m", 0, 4));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  AddAll(paths);
  struct Case {
    const char* operation;
    int failedChunk;  // of two; the other one succeeds
    std::u16string line;
  };
  // In this order each good chunk finds its files as it needs them.
  const Case cases[] = {
      {"Checkout", 1, u"Access to SCC Provider failed during SccCheckout(). Try again."},
      {"Checkout", 2, u"Access to SCC Provider failed during SccCheckout(). Try again."},
      {"Uncheckout", 2, u"Access to SCC Provider failed during SccUncheckout(). Try again."},
      {"Checkin", 1, u"Access to SCC Provider failed during SccCheckin(). Try again."},
      {"Get", 1, u"Access to SCC Provider failed during SccGetLatest(). Try again."},
      {"Remove", 1, u"Access to SCC Provider failed during SccRemove(). Try again."},
  };
  // The good chunks build on each other. The two check-outs leave m02 and m03, then m00 and m01
  // checked out, so all four are. Undoing works on m00 and m01, which leaves m02 and m03 for the
  // check-in. Get and Remove then also work on m02 and m03, which are checked in and under
  // control. Reordering the table breaks that chain.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " chunk " + std::to_string(c.failedChunk));
    const FileOperationKind& kind = FileOpsKind(c.operation);
    InjectNext(kind.function, c.failedChunk, SCC_E_ACCESSFAILURE);
    HRESULT result = S_OK;
    // Exactly one line must appear: the failed chunk reports itself and the good one stays silent.
    EXPECT_EQ(std::vector<std::u16string>{c.line},
              PaneLinesOf([&] { result = kind.call(*m_scc, 4, pointers.data()); }));
    EXPECT_EQ(E_FAIL, result);
    std::vector<FileOpsCall> calls = FileOpsCalls(Journal());
    ASSERT_EQ(2u, calls.size()) << "the chunk after a failed one still runs";
    // The failed chunk is numbered from 1 and the calls from 0, so this picks the other one: chunk
    // 1 failed means index 1, chunk 2 failed means index 0.
    EXPECT_EQ(0, calls[c.failedChunk == 1 ? 1 : 0].result);
  }
}

// Six files at a size of two make three chunks, and the first is answered as cancelled. One
// journalled call means the operation stopped there; three mean it carried on. The pane lines
// differ as well: only Checkin and Uncheckout mention the cancel.
TEST_F(FileOperationsTest, ACancelEndsTheCallOrNotByOperation) {
  ConnectAlice({}, u"2");
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("c", 0, 6));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  struct Case {
    const char* operation;
    size_t calls;
    HRESULT result;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"Add", 1, kFileOpsCancelled, {}},
      {"Checkout", 1, kFileOpsCancelled, {}},
      {"Checkin", 1, kFileOpsCancelled, {u"SccCheckin() operation was canceled before completion."}},
      {"Uncheckout", 1, kFileOpsCancelled, {u"SccUncheckout() operation was canceled before completion."}},
      {"Get", 1, kFileOpsCancelled, {}},
      // Remove goes on with the later chunks and answers as the last one did.
      {"Remove", 3, S_OK, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // The Add case before this was cancelled by an injected answer, so none of the files is under
    // control yet. They are added for real here because the last case, Remove, runs its second and
    // third chunks against the server and must succeed with them.
    if (std::string(c.operation) == "Checkout") AddAll(paths);
    const FileOperationKind& kind = FileOpsKind(c.operation);
    InjectNext(kind.function, 1, SCC_I_OPERATIONCANCELED);
    HRESULT result = S_OK;
    EXPECT_EQ(c.lines, PaneLinesOf([&] { result = kind.call(*m_scc, 6, pointers.data()); }));
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.calls, FileOpsCalls(Journal()).size());
  }
}

// The same code can mean different things by operation: -7 reads as "checked out" for Checkout but
// as nonspecific for Get and Uncheckout, and -25 names the project for Get and Checkout but not
// for Checkin. Each case expects one exact pane line and E_FAIL.
TEST_F(FileOperationsTest, EachOperationNamesTheCodesItKnowsAndCallsTheRestNonspecific) {
  ConnectAlice();
  std::u16string file = AliceFiles({"one.srw"})[0];
  // A single file makes a chunk of one, which is what lets the messages for -10 and -13 give its
  // path.
  LPCWSTR pointers[] = {file.c_str()};
  const std::u16string checkedOut = u" failed because object is checked out.";
  struct Case {
    const char* operation;
    long code;
    std::u16string line;
  };
  const Case cases[] = {
      {"Get", -26, u"User Not Authorized to Perform SccGetLatest()"},
      {"Get", -25, u"Project proj is not open."},
      {"Get", -14, u"SccGet() operation is not supported."},
      {"Get", -13, u"An invalid version or date/time was specified for " + file + u"."},
      {"Get", -12, u"SccGetLatest()" + checkedOut},
      {"Get", -11, u"SccGetLatest() failed because object is not under source control."},
      {"Get", -7, u"Nonspecific Error Performing SccGetLatest()"},
      {"Checkout", -25, u"Project proj is not open."},
      {"Checkout", -7, u"SccCheckout()" + checkedOut},
      {"Checkout", -6, u"SccCheckout()" + checkedOut},
      {"Checkout", -5, u"SccCheckout()" + checkedOut},
      {"Checkout", -12, u"Nonspecific Error Performing SccCheckout()"},
      {"Checkout", -4, u"Nonspecific Error Performing SccCheckout()"},
      {"Checkin", -19, u"  could not be checked in because of a merge error."},
      {"Checkin", -18, u"  could not be checked in because of a merge error."},
      {"Checkin", -9, u"  could not be checked in because of a conflict."},
      {"Checkin", -4, u"SccCheckin() failed because object is not checked out."},
      {"Checkin", -25, u"Nonspecific Error Performing SccCheckin()"},
      {"Uncheckout", -4, u"SccUncheckout() failed because object is not checked out."},
      {"Uncheckout", -26, u"User Not Authorized to Perform SccUncheckout()"},
      {"Uncheckout", -7, u"Nonspecific Error Performing SccUncheckout()"},
      {"Add", -10, u"SccAdd() failed because file " + file + u" already exists"},
      {"Add", -11, u"Nonspecific Error Performing SccAdd()"},
      {"Remove", -14, u"SccRemove() operation is not supported."},
      {"Remove", -12, u"SccRemove()" + checkedOut},
      {"Remove", -11, u"SccRemove() failed because object is not under source control."},
      {"Remove", -10, u"Nonspecific Error Performing SccRemove()"},
      {"Remove", -8, u"Access to SCC Provider failed during SccRemove(). Try again."},
      {"Remove", -1, u"Nonspecific Error Performing SccRemove()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.code));
    const FileOperationKind& kind = FileOpsKind(c.operation);
    // The answer is injected, so the file's real state never matters and the cases may stand in
    // any order.
    InjectNext(kind.function, 1, c.code);
    HRESULT result = S_OK;
    EXPECT_EQ(std::vector<std::u16string>{c.line}, PaneLinesOf([&] { result = kind.call(*m_scc, 1, pointers); }));
    EXPECT_EQ(E_FAIL, result);
  }
}

TEST_F(FileOperationsTest, AnExistingFileIsNamedWhenItWasAloneInItsChunk) {
  ConnectAlice({}, u"3");
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("x", 0, 4));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  // This first Add succeeds, in chunks of three and one, and is what makes the second Add of the
  // same files fail without any injection. The second Add also shows that a failed first chunk
  // does not keep the next one from being sent.
  AddAll(paths);
  // Chunks of three and one: the server finds every file there already.
  EXPECT_EQ((std::vector<std::u16string>{
                u"SccAdd() failed because file  **Unknown due to batch SCC request**  already exists",
                u"SccAdd() failed because file " + paths[3] + u" already exists"}),
            PaneLinesOf([&] { EXPECT_EQ(E_FAIL, m_scc->Add(4, pointers.data(), nullptr, nullptr, nullptr)); }));
}

// Only Checkout obeys the provider's comment length. With a limit of 60, the 120 characters arrive
// as the first 60; with a limit of 0 no comment is passed at all, not an empty one. Checkin and
// Add pass all 120 under the same limit.
TEST_F(FileOperationsTest, TheCheckOutCommentIsCutToTheProvidersLength) {
  const std::string comment(120, 'c');
  std::u16string wide = text::FromUtf8(comment);
  struct Case {
    const char* name;
    unsigned length;
    const char* operation;
    std::string passed;
  };
  const Case cases[] = {
      {"check out, 60", 60, "Checkout", comment.substr(0, 60)},
      {"check out, none", 0, "Checkout", "(null)"},
      {"check in keeps it whole", 60, "Checkin", comment},
      {"add keeps it whole", 60, "Add", comment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The length is a setting given when the provider is registered, so each case needs its own
    // registration and its own client.
    ConnectAlice({{u"CheckoutCommentLength", c.length}});
    std::u16string file = AliceFiles({"note.srw"})[0];
    LPCWSTR pointers[] = {file.c_str()};
    // Add needs a file the server does not know yet, while the others need one already under
    // control. A check-in further needs a real check-out, made just below.
    if (std::string(c.operation) != "Add") AddAll({file});
    const std::string operation = c.operation;
    if (operation == "Checkin") {
      ASSERT_EQ(S_OK, m_scc->Checkout(1, pointers, nullptr, nullptr));
    }
    // Drops the calls of the preparation, so that exactly one call is left to look at afterwards.
    Journal();
    // Starts as a failure, so a case whose operation matches none of the branches cannot pass.
    HRESULT result = E_FAIL;
    if (operation == "Checkout") result = m_scc->Checkout(1, pointers, wide.c_str(), nullptr);
    if (operation == "Checkin") result = m_scc->Checkin(1, pointers, wide.c_str(), nullptr);
    if (operation == "Add") result = m_scc->Add(1, pointers, wide.c_str(), nullptr, nullptr);
    EXPECT_EQ(S_OK, result);
    std::vector<FileOpsCall> calls = FileOpsCalls(Journal());
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(c.passed, calls[0].comment);
    m_scc->Disconnect();
    m_scc->Release();
    // Cleared because the next pass overwrites the pointer and, after the last pass, TearDown
    // looks at it.
    m_scc = nullptr;
    // The next case uses the same file name, so both the server's record and alice's copy have to
    // go. Her folder is made again at once because the next pass writes its file there.
    RemakeServer();
    std::filesystem::remove_all(HostPath() / "alice");
    std::filesystem::create_directories(HostPath() / "alice");
  }
}

TEST_F(FileOperationsTest, TheQuietMarkerTakesWindowAndOptionsAwayWhereTheOperationHonoursIt) {
  ConnectAlice();
  std::u16string file = AliceFiles({"quiet.srw"})[0];
  LPCWSTR pointers[] = {file.c_str()};
  // Gives the client an active, visible window to pass on. The plain call of each case shows that
  // the window does arrive, so its absence in the marked call speaks for the marker.
  HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  SetActiveWindow(owner);
  // The marker is the top bit of the first LONG, and the rest of the block stays zero. The cast is
  // needed because the value is too large for a positive LONG.
  LONG quiet[4] = {static_cast<LONG>(0x80000000), 0, 0, 0};
  LONG plain[4] = {0, 0, 0, 0};
  struct Case {
    const char* name;
    std::function<HRESULT(LONG*)> call;
    bool honoursMarker;
  };
  // The marked calls really run, so the order is a working life of one file: added, checked out,
  // undone, checked out again, checked in, fetched and removed. That is why Checkout stands here
  // twice.
  const Case cases[] = {
      {"Add", [&](LONG* o) { return m_scc->Add(1, pointers, nullptr, o, nullptr); }, true},
      {"Checkout", [&](LONG* o) { return m_scc->Checkout(1, pointers, nullptr, o); }, true},
      {"Uncheckout", [&](LONG* o) { return m_scc->Uncheckout(1, pointers, o); }, true},
      {"Checkout", [&](LONG* o) { return m_scc->Checkout(1, pointers, nullptr, o); }, true},
      {"Checkin", [&](LONG* o) { return m_scc->Checkin(1, pointers, nullptr, o); }, true},
      {"Get", [&](LONG* o) { return m_scc->Get(1, pointers, o); }, false},
      {"Remove", [&](LONG* o) { return m_scc->Remove(1, pointers, nullptr, o); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain block first, injected to change nothing; then the marked one does the work.
    InjectNext(FileOpsKind(c.name).function, 1, SCC_E_NONSPECIFICERROR);
    c.call(plain);
    // Success here also shows that the injected error hit only the plain call before it.
    EXPECT_EQ(S_OK, c.call(quiet));
    std::vector<FileOpsCall> calls = FileOpsCalls(Journal());
    ASSERT_EQ(2u, calls.size());
    EXPECT_TRUE(calls[0].window);
    EXPECT_TRUE(calls[0].options);
    // Where the marker is honoured, both the window and the options disappear. Get and Remove pass
    // both on as if the block were a plain one.
    EXPECT_EQ(!c.honoursMarker, calls[1].window);
    EXPECT_EQ(!c.honoursMarker, calls[1].options);
  }
  DestroyWindow(owner);
}

TEST_F(FileOperationsTest, AnEmptyRequestOrAMissingConnectionCallsNoProvider) {
  ConnectAlice();
  for (const FileOperationKind& kind : kFileOpsKinds) {
    SCOPED_TRACE(kind.name);
    // With a count of zero the null array is never a list to read. Get treats having nothing to
    // fetch as success, while the five others fail.
    EXPECT_EQ(kind.function == "SccGet" ? S_OK : E_FAIL, kind.call(*m_scc, 0, nullptr));
  }
  EXPECT_EQ(std::vector<std::string>{}, Journal());
  std::u16string file = AliceFiles({"late.srw"})[0];
  LPCWSTR pointers[] = {file.c_str()};
  // The client object stays alive without its connection, so its methods can still be called and
  // must answer E_FAIL. TearDown later disconnects it once more before the release.
  m_scc->Disconnect();
  for (const FileOperationKind& kind : kFileOpsKinds) EXPECT_EQ(E_FAIL, kind.call(*m_scc, 1, pointers)) << kind.name;
}

// A provider that does not offer get, check out or add: the request fails and the pane says why.
TEST_F(FileOperationsTest, AnOperationTheProviderLacksIsReportedNotPassedOver) {
  ConnectAlice();
  std::u16string file = AliceFiles({"lacking.srw"})[0];
  LPCWSTR pointers[] = {file.c_str()};
  struct Case {
    SmsFunction function;
    const char16_t* line;
    std::function<HRESULT()> call;
  };
  const Case cases[] = {
      {kSccGet, u"SccGet() operation is not supported.", [&] { return m_scc->Get(1, pointers, nullptr); }},
      {kSccCheckout, u"SccCheckout() operation is not supported.",
       [&] { return m_scc->Checkout(1, pointers, nullptr, nullptr); }},
      {kSccAdd, u"SccAdd() operation is not supported.",
       [&] { return m_scc->Add(1, pointers, nullptr, nullptr, nullptr); }},
  };
  // This is the live binding the client calls through, so a null entry in its table looks to the
  // client like a provider that does not export the function.
  SMS_Binding* binding = m_scc->ConnectionRecord()->binding;
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    FARPROC bound = binding->functions[c.function];
    binding->functions[c.function] = nullptr;
    std::vector<std::u16string> lines;
    HRESULT result = S_OK;
    lines = PaneLinesOf([&] { result = c.call(); });
    // Restored before the checks and the next case, so that each case lacks just one function and
    // the disconnect at the end finds the table whole.
    binding->functions[c.function] = bound;
    EXPECT_EQ(E_FAIL, result);
    EXPECT_EQ(std::vector<std::u16string>{c.line}, lines);
  }
  EXPECT_EQ(std::vector<std::string>{}, Journal());
}

TEST_F(FileOperationsTest, ChangingOperationsMarkEveryNamedFileStaleAndGetMarksNone) {
  ConnectAlice({}, u"2");
  std::vector<std::u16string> paths = AliceFiles(FileOpsNames("s", 0, 6));
  std::vector<LPCWSTR> pointers = Pointers(paths);
  AddAll(paths);
  std::u16string uncached = AliceFiles({"uncached.srw"})[0];
  // Asks only whether the client answers S_OK for the file; the status value itself is ignored.
  auto current = [&](const std::u16string& path) {
    LONG status = 0;
    return m_scc->QueryStatus(path.c_str(), &status, nullptr, 1000) == S_OK;
  };
  for (const char* operation : {"Get", "Checkout", "Uncheckout", "Remove"}) {
    SCOPED_TRACE(operation);
    // Done again for each operation, because the one before may have left the files stale and the
    // check would then prove nothing.
    for (const std::u16string& path : paths) ASSERT_EQ(S_OK, m_scc->SetRefreshStatus(path.c_str(), 1, nullptr));
    const FileOperationKind& kind = FileOpsKind(operation);
    // A cancel in the first chunk: the skipped chunks' files are marked too.
    InjectNext(kind.function, 1, SCC_I_OPERATIONCANCELED);
    // The extra file comes last, so seven names at a size of two make four chunks and it sits
    // alone in the fourth. Get, Checkout and Uncheckout stop after the first chunk and never send
    // it.
    std::vector<LPCWSTR> named = pointers;
    named.push_back(uncached.c_str());
    // The result is not looked at: Remove goes on past the cancel and reaches the extra file,
    // which was never added. Only the marks matter here.
    kind.call(*m_scc, static_cast<LONG>(named.size()), named.data());
    for (const std::u16string& path : paths) EXPECT_EQ(kind.function == "SccGet", current(path)) << text::ToUtf8(path);
    LONG status = 0;
    // The extra file was never refreshed, and being named in an operation does not change what the
    // cache answers for it.
    EXPECT_EQ(static_cast<HRESULT>(0x80000001), m_scc->GetCachedStatus(uncached.c_str(), &status, nullptr));
  }
}

TEST_F(FileOperationsTest, TheFileArrayHoldsMultibyteCopiesInTheCaseOnDisk) {
  SysWriteProfileString(nullptr, u"library", u"scccasesensitive", u"1");
  std::filesystem::create_directories(HostPath() / "alice" / "Mixed" / "Sub");
  ConnectAlice();
  // The folders exist as Mixed\Sub and are given here in lower case. The result takes the folders'
  // case from the disk, while the file, which does not exist, keeps its name as given.
  std::u16string asGiven = Path(u"alice\\mixed\\sub\\File.srw");
  std::u16string plain = Path(u"alice\\other.srw");
  LPCWSTR names[] = {asGiven.c_str(), plain.c_str()};
  char** array = nullptr;
  ASSERT_EQ(S_OK, m_scc->BuildFileArray(2, names, &array));
  ASSERT_NE(nullptr, array);
  EXPECT_EQ(text::ToAnsi(Path(u"alice\\Mixed\\Sub\\File.srw")), std::string(array[0]));
  EXPECT_EQ(text::ToAnsi(plain), std::string(array[1]));
  // The caller owns the array and hands it back with the count it was built for.
  EXPECT_EQ(S_OK, m_scc->FreeFileArray(2, array));
}

TEST_F(FileOperationsTest, ANameOutsideTheCodePageOrTooLongForTheCaseMapNeverReachesTheProvider) {
  SysWriteProfileString(nullptr, u"library", u"scccasesensitive", u"1");
  const std::u16string deep(200, u'a');
  std::filesystem::create_directories(HostPath() / "alice" / text::ToUtf8(deep));
  ConnectAlice();
  struct Case {
    const char* name;
    std::u16string path;
  };
  // The second path has 200 + 1 + 90 + 23 = 314 characters in its last folder and name alone, so
  // it passes 299 wherever the test folder lies. No single part is longer than 200.
  const Case cases[] = {
      {"outside the code page", Path(u"alice\\\u4e2d.srw")},
      {"over 299 characters", Path(u"alice\\" + deep + u"\\" + std::u16string(90, u'w') + u"_main_window_object.srw")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPCWSTR names[] = {c.path.c_str()};
    EXPECT_EQ(E_FAIL, m_scc->Checkout(1, names, nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{}, Journal());
  }
}

// bob works through the provider in his own folder; alice through her client.
class FileOperationsTwoUsersTest : public FileOperationsTest {
 protected:
  // The base set-up runs first, and the users file is then written with both names before anyone
  // connects.
  void SetUp() override {
    FileOperationsTest::SetUp();
    MakeFile("server/users", "alice\nbob\n");
    std::filesystem::create_directories(HostPath() / "bob");
  }
  void ConnectBob() {
    // Connects at the level below the client class, so bob's calls return the provider's own codes
    // and leave no lines from a client in the pane.
    ASSERT_EQ(0, SMS_Connect(&m_connection, kProvider, u"bob", u"proj", Path(u"server").c_str(), Path(u"bob").c_str(),
                             1, 1));
  }
  // Takes the function from the binding and gives it the type the caller names. Nothing checks
  // that type and number belong together, and the result can be null, as LatestVersion allows for.
  template <typename Function>
  Function Bob(SmsFunction which) {
    return qxlib::SmsProviderFunction<Function>(m_connection.binding, which);
  }
  std::string BobPath(const std::u16string& name) { return text::ToAnsi(Path(u"bob\\" + name)); }
  // The latest version the server holds of bob's copy of the file.
  std::string LatestVersion(const std::u16string& name) {
    std::string path = BobPath(name), version;
    LPCSTR names[] = {path.c_str()};
    LONG status = 0;
    auto query = Bob<decltype(&SccQueryInfoEx)>(kSccQueryInfoEx);
    if (!query) return "(no query)";
    // The provider hands over the version through a callback. The lambda captures nothing, so it
    // can serve as a plain function pointer, and the string travels as the data pointer. It stays
    // empty if the callback is never called or gets no revision.
    query(m_connection.binding->providerContext, 1, names, &status,
          [](LPVOID data, const SccRevisionInfo* info) -> LONG {
            *static_cast<std::string*>(data) = info->revision ? info->revision : "";
            return 1;
          },
          &version);
    return version;
  }
};

TEST_F(FileOperationsTwoUsersTest, AliceChecksOutAndInWhatBobDoesNotHoldAndBobGetsIt) {
  ConnectAlice();
  std::vector<std::u16string> paths = AliceFiles({"held.srw", "shared.srw"});
  AddAll(paths);
  ConnectBob();
  std::string held = BobPath(u"held.srw");
  LPCSTR bobNames[] = {held.c_str()};
  // Bob holds held.srw from here on, so alice's check-out of it below is refused by the server
  // itself and not by an injected answer.
  ASSERT_EQ(SCC_OK, Bob<decltype(&SccCheckout)>(kSccCheckout)(m_connection.binding->providerContext, nullptr, 1,
                                                                bobNames, nullptr, 0, nullptr));

  LPCWSTR heldByBob[] = {paths[0].c_str()};
  EXPECT_EQ(std::vector<std::u16string>{u"SccCheckout() failed because object is checked out."},
            PaneLinesOf([&] { EXPECT_EQ(E_FAIL, m_scc->Checkout(1, heldByBob, nullptr, nullptr)); }));

  LPCWSTR shared[] = {paths[1].c_str()};
  EXPECT_EQ(S_OK, m_scc->Checkout(1, shared, u"a change", nullptr));
  EXPECT_EQ(0u, GetFileAttributesW(shared[0]) & FILE_ATTRIBUTE_READONLY) << "checked out files are writable";
  MakeFile("alice/shared.srw", "alice's change\r\n");
  EXPECT_EQ(S_OK, m_scc->Checkin(1, shared, u"changed", nullptr));
  EXPECT_NE(0u, GetFileAttributesW(shared[0]) & FILE_ATTRIBUTE_READONLY) << "checked in files are read-only";
  // The add and one check-in with a changed text make this 1.2. Asking through bob's connection
  // shows that the version is on the server and not just in alice's client.
  EXPECT_EQ("1.2", LatestVersion(u"shared.srw"));

  std::string bobShared = BobPath(u"shared.srw");
  LPCSTR bobGets[] = {bobShared.c_str()};
  // Bob has no copy yet; this call fetches it, and the text is then compared to the byte, line end
  // included.
  ASSERT_EQ(SCC_OK, Bob<decltype(&SccGet)>(kSccGet)(m_connection.binding->providerContext, nullptr, 1, bobGets, 0,
                                                    nullptr));
  EXPECT_EQ("alice's change\r\n", HostContents("bob/shared.srw"));
}

}  // namespace
}  // namespace scctest
