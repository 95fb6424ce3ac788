// The compiler record as callers read it: the list of messages with their lines, its count, the count set
// lower to clear it, messages recorded by number, and the record of a context that gets its session later.
#include <qxsys190.h>

#include "compiler_fixture.h"

namespace {

// A failed regeneration leaves its message with the session, and the compiler record takes it over
// when the list is read or the step ends, whichever comes first.
TEST_F(CompilerTest, ACompileErrorLandsInTheListWithItsLine) {
  Write(m_app, {{u"w_bad.srw", std::u16string(kBrokenWindow)}});
  EXPECT_EQ(nullptr, CmpGetErrorList(m_compiler));
  // The entry is named by its compiled form, w_bad.win, although the library holds only the source
  // w_bad.srw. The result 0 means failure.
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"w_bad.win"));
  // Read before the step ends, as the import pipeline logs it.
  CmpMessage* list = CmpGetErrorList(m_compiler);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(BrokenWindowMessage(m_app), std::u16string(list->text));
  // Lines count from 1: the third line of kBrokenWindow is the one that is no declaration. The
  // number stays 0 because this message comes from the parser and was not recorded by number.
  EXPECT_EQ(3, list->line);
  EXPECT_EQ(0, list->number);
  EXPECT_EQ(nullptr, list->next);
  EXPECT_EQ(1, m_compiler->messageCount);
  // Taken once: neither reading again nor ending the step repeats it.
  EXPECT_EQ(1, CmpCompileEntry(m_compiler));
  EXPECT_EQ(std::vector<std::u16string>{BrokenWindowMessage(m_app)}, ErrorTexts());
}

// The count runs on over three steps: the broken window makes it 1, the good object leaves it at
// 1, and the object with the unknown ancestor makes it 2. Messages keep the order in which they
// arose.
TEST_F(CompilerTest, MessagesAreCountedAcrossStepsAndClearedThroughTheCount) {
  Write(m_app, {{u"w_bad.srw", std::u16string(kBrokenWindow)},
                {u"u_orphan.sru", UserObject(u"u_orphan", u"u_missing")},
                {u"u_fine.sru", UserObject(u"u_fine", u"serviceobject")}});
  // Finding an entry that has only a source compiles it, so a mere lookup can fail and leave a
  // message.
  EXPECT_EQ(0, VmFindEntry(m_session, m_app.c_str(), u"w_bad.win"));
  EXPECT_EQ(1, CmpCompileEntry(m_compiler));
  EXPECT_EQ(1, VmFindEntry(m_session, m_app.c_str(), u"u_fine.udo"));
  EXPECT_EQ(1, CmpCompileEntry(m_compiler));
  EXPECT_EQ(0, VmImportEntry(m_session, m_app.c_str(), u"u_orphan.udo", 0));
  EXPECT_EQ(2, CmpCompileEntry(m_compiler));
  std::vector<std::u16string> texts = ErrorTexts();
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(BrokenWindowMessage(m_app), texts[0]);
  EXPECT_EQ(m_app + u"(u_orphan.udo) line 1: unknown ancestor \"u_missing\"", texts[1]);

  // A caller sets the count lower: the messages after it go when the step ends.
  m_compiler->messageCount = 1;
  // With two messages and the count set to 1, the newer one is dropped and the older one stays.
  // Writing the field alone is only a request; this call carries it out and returns the new total.
  EXPECT_EQ(1, CmpCompileEntry(m_compiler));
  EXPECT_EQ(std::vector<std::u16string>{BrokenWindowMessage(m_app)}, ErrorTexts());
  m_compiler->messageCount = 0;
  EXPECT_EQ(0, CmpCompileEntry(m_compiler));
  // A cleared list is a null pointer, not a record without text.
  EXPECT_EQ(nullptr, CmpGetErrorList(m_compiler));
  // The list grows again from there.
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"u_orphan.udo"));
  EXPECT_EQ(1, CmpCompileEntry(m_compiler));
  EXPECT_EQ(1u, ErrorTexts().size());
}

// Numbered messages have the form library(entry): text, without the line part that compile errors
// carry.
TEST_F(CompilerTest, MessagesRecordedByNumberFollowThePendingOnes) {
  struct Case {
    LONG number;
    const char16_t* text;
  } cases[] = {{765, u"regeneration failed"}, {766, u"library not in the library list"}, {767, u"entry open in a painter"}};
  Write(m_app, {{u"w_bad.srw", std::u16string(kBrokenWindow)}});
  // This message is deliberately not read before the first CmpAddError. Its place at the head of
  // the expected list shows that adding takes over the pending messages first; otherwise the
  // compile error would come after the numbered ones.
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"w_bad.win"));
  std::vector<std::u16string> expected = {BrokenWindowMessage(m_app)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(1, CmpAddError(m_compiler, c.number, m_app.c_str(), u"w_main.win"));
    expected.push_back(m_app + u"(w_main.win): " + c.text);
  }
  EXPECT_EQ(1, CmpRecordMessage(m_compiler, 765, m_app.c_str(), u"u_other.udo"));
  expected.push_back(m_app + u"(u_other.udo): regeneration failed");
  EXPECT_EQ(expected, ErrorTexts());
  // One compile error, three messages from the table and one from CmpRecordMessage make 5.
  EXPECT_EQ(5, m_compiler->messageCount);
  CmpMessage* recorded = CmpGetErrorList(m_compiler)->next;
  EXPECT_EQ(765, recorded->number);
  EXPECT_EQ(0, recorded->line);

  // 764 has no text, so nothing is recorded: the call fails with the last error set, and the total
  // at the end is still 5.
  EXPECT_EQ(0, CmpAddError(m_compiler, 764, m_app.c_str(), u"w_main.win"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  EXPECT_EQ(0, CmpAddError(nullptr, 765, m_app.c_str(), u"w_main.win"));
  EXPECT_EQ(5, CmpCompileEntry(m_compiler));
}

// A compiler created without a session looks for one through the current context, as long as that
// context names it as its compiler.
TEST_F(CompilerTest, TheIdeContextsCompilerTakesTheSessionTheContextGets) {
  IdeContext context = {};
  context.pool = m_pool;
  context.compiler = CmpCreateCompiler(m_pool, nullptr);
  ASSERT_NE(nullptr, context.compiler);
  auto* compiler = static_cast<CmpCompiler*>(context.compiler);
  IdeContext* before = SysGetContext();
  SysSetContext(&context);
  Write(m_app, {{u"w_bad.srw", std::u16string(kBrokenWindow)}});
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"w_bad.win"));
  // The context has no session yet, so the message cannot be reached and the total is 0. It is not
  // lost: once context.vm is set, the next read finds it.
  EXPECT_EQ(0, CmpCompileEntry(compiler));
  context.vm = m_session;
  EXPECT_EQ(std::vector<std::u16string>{BrokenWindowMessage(m_app)}, Texts(CmpGetErrorList(compiler)));
  // Another context's record does not take them.
  context.compiler = nullptr;
  EXPECT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"w_bad.win"));
  // The second failure leaves a new message with the session, but the context no longer names this
  // compiler, so its total stays at 1.
  EXPECT_EQ(1, CmpCompileEntry(compiler));
  // The context lives on this test's stack, so the former one must be put back before the test
  // returns.
  SysSetContext(before);
}

// Letter case is ignored and only whole words count: "END" is reserved, "types" is not. Type names
// such as window and string are not reserved either. No compiler is needed for the answer, and a
// null word counts as not reserved.
TEST_F(CompilerTest, ReservedWordsAreTheLanguagesOwn) {
  struct Case {
    const char16_t* word;
    LONG reserved;
  } cases[] = {{u"type", 1}, {u"END", 1}, {u"Within", 1}, {u"protectedwrite", 1}, {u"this", 1}, {u"return", 1},
               {u"w_main", 0}, {u"types", 0}, {u"window", 0}, {u"string", 0}, {u"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.word));
    EXPECT_EQ(c.reserved, CmpIsReservedWord(m_compiler, c.word));
    EXPECT_EQ(c.reserved, CmpIsReservedWord(nullptr, c.word));
  }
  EXPECT_EQ(0, CmpIsReservedWord(m_compiler, nullptr));
}

TEST_F(CompilerTest, ACheckRebuildsTheSessionsObjectsAndItsMessagesWaitForTheCompiler) {
  Write(m_app, {{u"w_bad.srw", std::u16string(kBrokenWindow)}, {u"u_fine.sru", UserObject(u"u_fine", u"serviceobject")}});
  CmpCheckWork work = {nullptr, nullptr, 0};
  LONG result = -5;
  // The starting value -5 shows that the out is really written, with the same value the call
  // returns. The good object is stored even though its neighbour does not compile.
  EXPECT_EQ(2, CmpCheckEntry(m_session, 1, &work, &result));
  EXPECT_EQ(2, result);
  EXPECT_TRUE(Holds(m_app, u"u_fine.udo"));
  EXPECT_EQ(1, CmpCompileEntry(m_compiler));
  EXPECT_EQ(std::vector<std::u16string>{BrokenWindowMessage(m_app)}, ErrorTexts());

  Write(m_app, {{u"w_bad.srw", UserObject(u"w_bad", u"window")}});
  // The old message is cleared before the second check, so the null list afterwards proves that
  // the corrected source raised nothing new.
  m_compiler->messageCount = 0;
  EXPECT_EQ(0, CmpCompileEntry(m_compiler));
  EXPECT_EQ(0, CmpCheckEntry(m_session, 0, &work, &result));
  EXPECT_EQ(0, result);
  EXPECT_TRUE(Holds(m_app, u"w_bad.win"));
  EXPECT_EQ(nullptr, CmpGetErrorList(m_compiler));
  // An unknown second argument gives -1 in both the result and the out. The null session below
  // gives -1 as well, with null work and result pointers accepted.
  EXPECT_EQ(-1, CmpCheckEntry(m_session, 7, &work, &result));
  EXPECT_EQ(-1, result);
  EXPECT_EQ(-1, CmpCheckEntry(nullptr, 0, nullptr, nullptr));
}

TEST_F(CompilerTest, AGridletIsRegeneratedFromItsForm) {
  Write(m_app, {{u"d_orders.srd", u"gridlet(units=0)\r\ncolumn(name=id type=long dbname=\"orders.id\")\r\n"},
                {u"d_broken.srd", u"gridlet(units=0)\r\ncolumn(name=id type=long)\r\ncolumn(name=id type=long)\r\n"}});
  EXPECT_EQ(1, CmpRegenerateEntry(m_session, m_app.c_str(), u"d_orders.gto"));
  EXPECT_TRUE(Holds(m_app, u"d_orders.gto"));
  EXPECT_EQ(0, CmpRegenerateEntry(m_session, m_app.c_str(), u"d_broken.gto"));
  EXPECT_FALSE(Holds(m_app, u"d_broken.gto"));
  CmpMessage* list = CmpGetErrorList(m_compiler);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, list->line);
  // Position 0 means the text begins with the library, entry and line; the parser's wording after
  // that is left open.
  EXPECT_EQ(0u, std::u16string(list->text).find(m_app + u"(d_broken.gto) line 3: ")) << text::ToUtf8(list->text);
}

}  // namespace
