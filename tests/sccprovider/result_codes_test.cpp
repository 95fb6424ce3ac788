// Result codes, statuses, read-only attributes, history lines and version bytes of alice and bob working on
// one server, step by step.
#include "scc_fixture.h"

namespace scctest {
namespace {

// Plays tables of steps by alice and bob against one server, comparing the result of each step
// and, where the row asks for it, both users' statuses and the local file's read-only attribute.
// Run hands a row to the fixture's helper for that user, and each row builds on the state the
// earlier rows left, so their order matters. Edit and Lock go past the provider's calls and change
// the local file or the stored record directly. The remaining tests cover opening a project and
// the values SccInitialize answers.
enum class Op { Add, Checkout, Checkin, Uncheckout, Get, Remove, Edit, Lock };

// The file is named relative to the actor's own folder. Lock also uses it unchanged as the
// server's key.
struct Step {
  const char* who;  // "alice" or "bob"
  Op op;
  const char* file;
  LONG result;
  LONG aliceStatus;  // kAny: not checked
  LONG bobStatus;
  int readOnly;  // the actor's local copy afterwards: 1 read-only, 0 writable, -1 not checked
};

// Marks a status that is not compared. Zero could not serve, because it is itself the expected
// status of the uncontrolled b.srw.
constexpr LONG kAny = 0x7fffffff;
// Rows join these bits with | and Run compares the whole value, so an unexpected extra bit fails a
// step just as a missing one does.
constexpr LONG C = SCC_STATUS_CONTROLLED, OUT = SCC_STATUS_CHECKEDOUT | SCC_STATUS_OUTBYUSER,
               OTHER = SCC_STATUS_OUTOTHER, EXCL = SCC_STATUS_OUTEXCLUSIVE, MULTI = SCC_STATUS_OUTMULTIPLE,
               OLD = SCC_STATUS_OUTOFDATE, CHANGED = SCC_STATUS_MODIFIED;

class ResultCodes : public SccTest {
 protected:
  void Run(const std::vector<Step>& steps) {
    int number = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE("step " + std::to_string(++number) + " by " + step.who);
      Client& actor = std::string(step.who) == "alice" ? alice : bob;
      // Edit and Lock make no provider call and leave this at 0, which is why their rows expect
      // SCC_OK.
      LONG result = 0;
      switch (step.op) {
        case Op::Add: result = Add(actor, step.file); break;
        case Op::Checkout: result = Checkout(actor, step.file); break;
        case Op::Checkin: result = Checkin(actor, step.file); break;
        case Op::Uncheckout: result = Uncheckout(actor, step.file); break;
        case Op::Get: result = Get(actor, step.file); break;
        case Op::Remove: result = Remove(actor, step.file); break;
        // The step's number goes into the text, so adding or moving rows changes the bytes checked
        // after Run. In SingleCheckOut alice's edit is row 11 and writes "alice edit 11".
        case Op::Edit: WriteLocal(actor, step.file, std::string(step.who) + " edit " + std::to_string(number) + "\n"); break;
        // Sets the flag by reading the stored record, changing it and writing it back, as the
        // fixture has no call that locks a file.
        case Op::Lock: {
          sccprovider::FileRecord record = Record(step.file);
          record.locked = true;
          sccprovider::ServerError error;
          ASSERT_TRUE(sccprovider::Server(ServerHost(), "proj").WriteRecord(step.file, record, error));
          break;
        }
      }
      EXPECT_EQ(step.result, result);
      if (step.aliceStatus != kAny) {
        EXPECT_EQ(step.aliceStatus, Status(alice, step.file)) << "alice's status";
      }
      if (step.bobStatus != kAny) {
        EXPECT_EQ(step.bobStatus, Status(bob, step.file)) << "bob's status";
      }
      if (step.readOnly >= 0) {
        // A negative value skips the check, as for b.srw, which has no local copy to look at.
        EXPECT_EQ(step.readOnly == 1, IsReadOnly(actor, step.file)) << "read-only";
      }
    }
  }
};

TEST_F(ResultCodes, SingleCheckOut) {
  alice = Connect("alice");
  bob = Connect("bob", "b0b");
  WriteLocal(alice, "a.srw", "one\n");
  // bob counts as out of date until his first Get, and again once alice's check-in makes version
  // 1.2. One check-out here is exclusive: alice sees OUT and EXCL, while bob sees OTHER and EXCL
  // and is refused. The lock stops a new check-out but not the removal, after which a Get finds no
  // controlled file.
  Run({
      {"alice", Op::Add, "a.srw", SCC_OK, C, C | OLD, 1},
      {"alice", Op::Add, "a.srw", SCC_E_FILEALREADYEXISTS, C, kAny, 1},
      {"bob", Op::Get, "a.srw", SCC_OK, C, C, 1},
      {"alice", Op::Checkout, "a.srw", SCC_OK, C | OUT | EXCL, C | OTHER | EXCL, 0},
      {"alice", Op::Checkout, "a.srw", SCC_E_ALREADYCHECKEDOUT, kAny, kAny, 0},
      {"bob", Op::Checkout, "a.srw", SCC_E_FILEOUTEXCLUSIVE, kAny, C | OTHER | EXCL, 1},
      {"bob", Op::Checkin, "a.srw", SCC_E_NOTCHECKEDOUT, kAny, kAny, 1},
      {"bob", Op::Uncheckout, "a.srw", SCC_E_NOTCHECKEDOUT, kAny, kAny, 1},
      {"bob", Op::Remove, "a.srw", SCC_E_FILEISCHECKEDOUT, kAny, kAny, -1},
      {"alice", Op::Get, "a.srw", SCC_E_FILEISCHECKEDOUT, kAny, kAny, 0},
      {"alice", Op::Edit, "a.srw", SCC_OK, C | OUT | EXCL | CHANGED, kAny, 0},
      {"alice", Op::Checkin, "a.srw", SCC_OK, C, C | OLD, 1},
      {"bob", Op::Get, "a.srw", SCC_OK, C, C, 1},
      {"alice", Op::Uncheckout, "a.srw", SCC_E_NOTCHECKEDOUT, C, C, 1},
      {"bob", Op::Checkout, "b.srw", SCC_E_FILENOTCONTROLLED, 0, 0, -1},
      {"alice", Op::Checkout, "..\\elsewhere\\a.srw", SCC_E_INVALIDFILEPATH, kAny, kAny, -1},
      {"bob", Op::Checkout, "a.srw", SCC_OK, C | OTHER | EXCL, C | OUT | EXCL, 0},
      {"bob", Op::Edit, "a.srw", SCC_OK, kAny, C | OUT | EXCL | CHANGED, 0},
      {"bob", Op::Uncheckout, "a.srw", SCC_OK, C, C, 1},
      {"alice", Op::Lock, "a.srw", SCC_OK, C | SCC_STATUS_LOCKED, kAny, -1},
      {"alice", Op::Checkout, "a.srw", SCC_E_FILEISLOCKED, kAny, kAny, 1},
      {"alice", Op::Remove, "a.srw", SCC_OK, C | SCC_STATUS_LOCKED | SCC_STATUS_DELETED, kAny, -1},
      {"alice", Op::Get, "a.srw", SCC_E_FILENOTCONTROLLED, kAny, kAny, -1},
  });
  sccprovider::FileRecord record = Record("a.srw");
  // Only the add, alice's check-in and the removal leave history. Refused calls, undone check-outs
  // and the directly written lock add no entry.
  ASSERT_EQ(3u, record.history.size());
  EXPECT_EQ("1.1", record.history[0].version);
  EXPECT_EQ("alice", record.history[0].user);
  EXPECT_EQ("add", record.history[0].action);
  // Run passes no comment, so this text and "change" below are the default arguments of the Add
  // and Checkin helpers.
  EXPECT_EQ("first", record.history[0].comment);
  EXPECT_EQ("1.2", record.history[1].version);
  EXPECT_EQ("checkin", record.history[1].action);
  EXPECT_EQ("change", record.history[1].comment);
  EXPECT_EQ("remove", record.history[2].action);
  EXPECT_EQ("one\n", VersionBytes("a.srw", "1.1"));
  EXPECT_EQ("alice edit 11\n", VersionBytes("a.srw", "1.2"));
  // bob's undone edit went back to the version he had checked out.
  EXPECT_EQ("alice edit 11\n", ReadLocal(bob, "a.srw"));
}

TEST_F(ResultCodes, MultipleCheckOutAndTheOutOfDateCheckIn) {
  // Comes before the connections, so both users work on the server that allows several check-outs.
  RemakeServer(true, false);
  alice = Connect("alice");
  bob = Connect("bob", "b0b");
  WriteLocal(alice, "m.srw", "base\n");
  // Both users check out version 1.1 and alice checks in first. bob's check-in then conflicts,
  // because his copy started from the older version, and his file stays checked out and writable.
  // Undoing it leaves him out of date until the Get brings alice's text. EXCL appears in no row,
  // since check-outs are shared here.
  Run({
      {"alice", Op::Add, "m.srw", SCC_OK, C, kAny, 1},
      {"bob", Op::Get, "m.srw", SCC_OK, kAny, C, 1},
      {"alice", Op::Checkout, "m.srw", SCC_OK, C | OUT, C | OTHER, 0},
      {"bob", Op::Checkout, "m.srw", SCC_OK, C | OUT | OTHER | MULTI, C | OUT | OTHER | MULTI, 0},
      {"alice", Op::Edit, "m.srw", SCC_OK, kAny, kAny, 0},
      {"bob", Op::Edit, "m.srw", SCC_OK, kAny, kAny, 0},
      {"alice", Op::Checkin, "m.srw", SCC_OK, C | OTHER, C | OUT | CHANGED, 1},
      {"bob", Op::Checkin, "m.srw", SCC_E_CHECKINCONFLICT, kAny, C | OUT | CHANGED, 0},
      {"bob", Op::Remove, "m.srw", SCC_E_FILEISCHECKEDOUT, kAny, kAny, 0},
      {"bob", Op::Uncheckout, "m.srw", SCC_OK, C, C | OLD, 1},
      {"bob", Op::Get, "m.srw", SCC_OK, C, C, 1},
  });
  EXPECT_EQ("alice edit 5\n", ReadLocal(bob, "m.srw"));
  BOOL multiple = FALSE;
  EXPECT_EQ(SCC_OK, SccIsMultiCheckoutEnabled(alice.context, &multiple));
  EXPECT_TRUE(multiple);
}

TEST_F(ResultCodes, OpeningAProject) {
  struct Case {
    const char* user;
    const char* password;
    const char* project;
    LONG flags;
    LONG result;
  };
  // A null password means that no credentials are set at all. That is enough for alice, who has
  // none, but bob is refused both without a password and with a wrong one. A missing project opens
  // only with the flag that creates it.
  const Case cases[] = {
      {"alice", nullptr, "proj", 0, SCC_OK},
      {"mallory", nullptr, "proj", 0, SCC_E_INVALIDUSER},
      {"bob", nullptr, "proj", 0, SCC_E_NOTAUTHORIZED},
      {"bob", "wrong", "proj", 0, SCC_E_NOTAUTHORIZED},
      {"bob", "b0b", "proj", 0, SCC_OK},
      {"alice", nullptr, "nothere", 0, SCC_E_COULDNOTCREATEPROJECT},
      {"alice", nullptr, "fresh", SCC_OP_CREATEIFNEW, SCC_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + (c.password ? c.password : "-") + " " + c.project);
    LONG opened = 0;
    // Passing &opened makes Connect hand back the result instead of expecting SCC_OK, which the
    // refused cases need.
    Client client = Connect(c.user, c.password, &opened, c.project, c.flags);
    EXPECT_EQ(c.result, opened);
    Disconnect(client);
  }
  EXPECT_TRUE(std::filesystem::is_directory(ServerHost() + "/fresh"));
  // Without an open project nothing is done.
  Client closed = Connect("alice", nullptr, nullptr);
  // Closes the project but keeps the context, so the calls below reach a live connection with
  // nothing open. Disconnect later ends the context.
  SccCloseProject(closed.context);
  EXPECT_EQ(SCC_E_PROJNOTOPEN, Get(closed, "a.srw"));
  EXPECT_EQ(SCC_E_PROJNOTOPEN, SccCloseProject(closed.context));
  Disconnect(closed);
}

TEST_F(ResultCodes, InitialiseAnswersTheRegisteredValues) {
  testkit::RegisterSccProvider(u"PVCS", {{u"Capabilities", SCC_CAP_DIFF | SCC_CAP_HISTORY},
                                         {u"CheckoutCommentLength", 40},
                                         {u"CommentLength", 0}});
  LPVOID context = nullptr;
  char name[32], label[32];
  // commentLength starts at -1 so that the registered 0 can be told from a value that was never
  // written.
  LONG caps = 0, checkoutLength = 0, commentLength = -1;
  ASSERT_EQ(SCC_OK, SccInitialize(&context, nullptr, "Orvanta", name, &caps, label, &checkoutLength, &commentLength));
  EXPECT_STREQ("PVCS", name);
  EXPECT_STREQ("Server folder", label);
  EXPECT_EQ(SCC_CAP_DIFF | SCC_CAP_HISTORY, caps);
  EXPECT_EQ(40, checkoutLength);
  EXPECT_EQ(0, commentLength);
  SccUninitialize(context);

  // A name longer than the caller's buffer is cut and ended.
  testkit::RegisterSccProvider(u"A provider name of forty characters long");
  ASSERT_EQ(SCC_OK, SccInitialize(&context, nullptr, "Orvanta", name, &caps, label, &checkoutLength, &commentLength));
  // The buffer holds 32 bytes, which leaves room for 31 characters and the terminator.
  EXPECT_EQ(31u, std::string(name).size());
  // Without a value of its own, every capability the client tests.
  const LONG tested = SCC_CAP_POPULATELIST | SCC_CAP_TEXTOUT | SCC_CAP_ADDFROMSCC | SCC_CAP_QUERYINFO |
                      SCC_CAP_RUNSCC | SCC_CAP_PROPERTIES | SCC_CAP_HISTORY | SCC_CAP_DIFF;
  // Masked with the tested bits, so further capabilities may be set without failing the test.
  EXPECT_EQ(tested, caps & tested);
  SccUninitialize(context);

  // The functions that are only looked up read nothing and answer "not supported".
  EXPECT_EQ(SCC_E_OPNOTSUPPORTED, SccGetVersion());
  EXPECT_EQ(SCC_E_OPNOTSUPPORTED, SccRename());
  EXPECT_EQ(SCC_E_OPNOTSUPPORTED, SccSetOption());
  EXPECT_EQ(SCC_E_OPNOTSUPPORTED, SccGetEvents());
}

}  // namespace
}  // namespace scctest
