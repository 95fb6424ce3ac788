// Browser history: the sequences a browser runs (open with history, back, forward, branching off, removal)
// and what the history answers about its neighbours.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/history/browser_history.h"
#include "typeconfig_test_support.h"

namespace {

// A root item that counts its references.
class Root final : public platform::ComObject<Root, IUnknown> {};

// Drives the history the way a browser does: opening with history sets the current item and lists it;
// back and forward only change the current item.
class HistoryTest : public ::testing::Test {
 protected:
  // Adopt takes over the pointer from new without adding a reference, so the map is the items' own
  // holder. The counting tests measure from that baseline.
  void SetUp() override {
    for (char name : std::string("ABCDE")) m_items[name] = InterfacePtr<IUnknown>::Adopt(new Root);
  }

  // The pointer is borrowed from the map. A name outside A to E makes at() throw.
  IUnknown* ItemOf(char name) { return m_items.at(name).Get(); }
  // Compares by address and leaves the reference count alone. An unknown non-null item gives '?',
  // which no expectation uses, so a wrong pointer cannot pass as "no item" ('-').
  char NameOf(IUnknown* item) const {
    for (const auto& [name, held] : m_items) {
      if (held.Get() == item) return name;
    }
    return item ? '?' : '-';
  }

  // Add runs even when the item is already listed; the list then has to stay as it was. With ABCD
  // listed, opening B again leaves ABCD and only moves the current item.
  void Open(char name) {
    m_history.SetCurrent(ItemOf(name));
    m_history.Add(ItemOf(name));
  }
  // '-' when there was no step to take.
  char Back() { return Step(m_history.GetPrevious()); }
  char Forward() { return Step(m_history.GetNext()); }
  // The move itself is made here through SetCurrent, without Add, so stepping leaves the list
  // alone. A null target keeps the current item: going back from A gives '-' and A stays current.
  char Step(IUnknown* to) {
    if (to) m_history.SetCurrent(to);
    return NameOf(to);
  }

  // Spells the list as names in enumeration order. An empty list gives "", while a missing list or
  // a failed enumeration gives "<no list>", so the two cannot be confused.
  std::string Entries() {
    std::string names;
    InterfacePtr<IEnumObjects> all;
    if (!m_history.Entries() || FAILED(m_history.Entries()->Enumerate(all.Out()))) return "<no list>";
    for (;;) {
      // Declared inside the loop so that each round starts with an empty holder and drops its
      // reference before the next item is fetched.
      InterfacePtr<IUnknown> item;
      if (all->Next(1, item.Out(), nullptr) != S_OK) break;
      names += NameOf(item.Get());
    }
    return names;
  }
  char Current() const { return NameOf(m_history.Current()); }

  // Declared before m_history and therefore destroyed after it, so the items are still held by the
  // map while the history lets go of its references.
  std::map<char, InterfacePtr<IUnknown>> m_items;
  CUB_BrowserHistory m_history;
};

}  // namespace

TEST_F(HistoryTest, SequencesOfOpeningAndStepping) {
  // Each step: 'o' opens the named item with history, '<' goes back, '>' goes forward (the name is what the
  // step is expected to reach, '-' for none), 'r' restarts as removal does, with the named root.
  struct Step {
    char action;
    char name;
    // The whole list expected after the step, oldest entry first.
    const char* entries;
    // The current item expected after the step; for a step that reaches nothing it is the same as
    // before.
    char current;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Neighbours follow list position, not the order of visits. After A, B, C and two steps back,
  // opening D appends it to give ABCD, so going back from D reaches C although A was current just
  // before. Reopening B from D likewise makes A and C its neighbours.
  const Case cases[] = {
      {"back and forth",
       {{'o', 'A', "A", 'A'},
        {'o', 'B', "AB", 'B'},
        {'o', 'C', "ABC", 'C'},
        {'<', 'B', "ABC", 'B'},
        {'<', 'A', "ABC", 'A'},
        {'<', '-', "ABC", 'A'},
        {'>', 'B', "ABC", 'B'},
        {'>', 'C', "ABC", 'C'},
        {'>', '-', "ABC", 'C'}}},
      {"branching off keeps the later entries",
       {{'o', 'A', "A", 'A'},
        {'o', 'B', "AB", 'B'},
        {'o', 'C', "ABC", 'C'},
        {'<', 'B', "ABC", 'B'},
        {'<', 'A', "ABC", 'A'},
        {'o', 'D', "ABCD", 'D'},
        {'<', 'C', "ABCD", 'C'},
        {'>', 'D', "ABCD", 'D'}}},
      {"opening a listed item adds nothing",
       {{'o', 'A', "A", 'A'},
        {'o', 'B', "AB", 'B'},
        {'o', 'C', "ABC", 'C'},
        {'o', 'D', "ABCD", 'D'},
        {'o', 'B', "ABCD", 'B'},
        {'<', 'A', "ABCD", 'A'},
        {'o', 'B', "ABCD", 'B'},
        {'>', 'C', "ABCD", 'C'}}},
      {"reopening the current item",
       {{'o', 'A', "A", 'A'}, {'o', 'A', "A", 'A'}, {'<', '-', "A", 'A'}, {'>', '-', "A", 'A'}}},
      {"removal restarts with the remaining root",
       {{'o', 'A', "A", 'A'},
        {'o', 'B', "AB", 'B'},
        {'o', 'C', "ABC", 'C'},
        {'r', 'B', "B", 'B'},
        {'<', '-', "B", 'B'},
        {'o', 'E', "BE", 'E'},
        {'<', 'B', "BE", 'B'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the fixture's one history, so each has to start by clearing what the
    // previous one left.
    m_history.Reset();
    int at = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(::testing::Message() << "step " << at++ << " " << step.action << step.name);
      switch (step.action) {
        case 'o':
          Open(step.name);
          break;
        case '<':
          // Back() both moves and reports, so it must run exactly once per step; the two checks
          // after the switch then see the moved state.
          EXPECT_EQ(step.name, Back());
          break;
        case '>':
          EXPECT_EQ(step.name, Forward());
          break;
        case 'r':
          // Reset drops the list and the current item together, so opening B afterwards leaves "B"
          // alone with nothing to go back to.
          m_history.Reset();
          Open(step.name);
          break;
      }
      // Entries() returns a std::string, so this compares the text and not the pointer.
      EXPECT_EQ(step.entries, Entries());
      EXPECT_EQ(step.current, Current());
    }
  }
}

TEST_F(HistoryTest, AnswersWhetherAStepIsPossible) {
  // Both outputs start as the opposite of what is expected once only A is open, which is FALSE and
  // null.
  BOOL can = TRUE;
  IUnknown* item = ItemOf('E');
  EXPECT_EQ(E_FAIL, m_history.CanGoBackImpl(&can, &item)) << "no current item yet";
  EXPECT_EQ(E_FAIL, m_history.CanGoForwardImpl(&can, &item));
  // The history still has no current item here, so getting E_INVALIDARG instead of E_FAIL shows
  // that the arguments are checked first.
  EXPECT_EQ(E_INVALIDARG, m_history.CanGoBackImpl(nullptr, &item));
  EXPECT_EQ(E_INVALIDARG, m_history.CanGoForwardImpl(&can, nullptr));

  Open('A');
  // Having no neighbour is an answer and not an error: the call succeeds with FALSE and a null
  // item.
  EXPECT_EQ(S_OK, m_history.CanGoBackImpl(&can, &item));
  EXPECT_FALSE(can);
  EXPECT_EQ(nullptr, item);

  Open('B');
  Open('C');
  // Leaves ABC with B current, so there is a neighbour on both sides.
  Back();
  ULONG before = qxtest::RefsOf(ItemOf('A'));
  // ASSERT stops the test on failure, because the lines below use and release the returned item.
  ASSERT_EQ(S_OK, m_history.CanGoBackImpl(&can, &item));
  EXPECT_TRUE(can);
  EXPECT_EQ('A', NameOf(item));
  EXPECT_EQ(before + 1, qxtest::RefsOf(item)) << "the caller gets a reference";
  // The reference has to go back before item is overwritten by the next call, or it would be lost.
  item->Release();
  ASSERT_EQ(S_OK, m_history.CanGoForwardImpl(&can, &item));
  EXPECT_TRUE(can);
  EXPECT_EQ('C', NameOf(item));
  item->Release();
}

TEST_F(HistoryTest, NeighboursOfAnyItem) {
  // D ends up current, yet the queries below name their own item and do not depend on that.
  for (char name : std::string("ABCD")) Open(name);
  struct Case {
    char item;
    char previous;
    char next;
  };
  // A and D are the ends of the list. E was never opened, so it has no neighbour on either side.
  const Case cases[] = {{'A', '-', 'B'}, {'B', 'A', 'C'}, {'D', 'C', '-'}, {'E', '-', '-'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(c.previous, NameOf(m_history.FindPrevious(ItemOf(c.item))));
    EXPECT_EQ(c.next, NameOf(m_history.FindNext(ItemOf(c.item))));
  }
  EXPECT_EQ(nullptr, m_history.FindPrevious(nullptr));
  EXPECT_EQ(nullptr, m_history.FindNext(nullptr));
}

TEST_F(HistoryTest, HoldsItsItemsUntilResetOrDestroyed) {
  IUnknown* a = ItemOf('A');
  ULONG alone = qxtest::RefsOf(a);
  {
    CUB_BrowserHistory history;
    history.SetCurrent(a);
    history.Add(a);
    // Adding a listed item again creates neither an entry nor a reference.
    history.Add(a);
    EXPECT_EQ(alone + 2, qxtest::RefsOf(a)) << "one for the current item, one for the single entry";
    // Only the current-item reference moves to B; A keeps the one its list entry holds.
    history.SetCurrent(ItemOf('B'));
    EXPECT_EQ(alone + 1, qxtest::RefsOf(a));
    history.Reset();
    EXPECT_EQ(alone, qxtest::RefsOf(a));
    EXPECT_EQ(nullptr, history.Current());
    // Takes both references again so that the destructor at the end of the block has something to
    // release.
    history.SetCurrent(a);
    history.Add(a);
  }
  EXPECT_EQ(alone, qxtest::RefsOf(a)) << "destroying the history lets go of everything";
}

TEST_F(HistoryTest, KeepsEveryRootWithoutLimit) {
  constexpr int kRoots = 500;
  std::vector<InterfacePtr<IUnknown>> roots;
  for (int i = 0; i < kRoots; ++i) {
    roots.push_back(InterfacePtr<IUnknown>::Adopt(new Root));
    m_history.SetCurrent(roots.back().Get());
    m_history.Add(roots.back().Get());
  }
  int steps = 0;
  // GetPrevious works from the current item, so the loop advances only because its body sets that
  // item. From the last of 500 roots it takes 499 steps to reach the first; a list that discarded
  // old entries would stop sooner.
  for (IUnknown* previous = m_history.GetPrevious(); previous; previous = m_history.GetPrevious(), ++steps) {
    m_history.SetCurrent(previous);
  }
  EXPECT_EQ(kRoots - 1, steps);
  EXPECT_EQ(roots.front().Get(), m_history.Current());
  m_history.Reset();
}
