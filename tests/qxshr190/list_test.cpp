// The IDE's linked list: walking, removing while walking, sorting and freeing.
#include <gtest/gtest.h>
#include <qxshr190.h>

#include <algorithm>
#include <vector>

namespace {

struct ListFixture : ::testing::Test {
  void SetUp() override {
    pool = ShrHeapCreate(0);
    list = ShrListCreate(pool, 0);
    // A fatal failure in SetUp skips the test body, but TearDown still runs; ShrListDestroy
    // accepts the null list it would then get.
    ASSERT_NE(nullptr, list);
  }
  void TearDown() override {
    // The list was created from the pool, so it goes first.
    ShrListDestroy(list);
    ShrHeapDestroy(pool);
  }
  // The list stores the addresses of the vector's elements, so the vector must outlive its use and
  // must not grow. That is also why it is taken by reference.
  void Fill(std::vector<int>& values) {
    for (int& v : values) ASSERT_NE(nullptr, ShrListAppend(list, &v));
  }
  // Moves the list's own cursor and stops at the first null, whereas Nodes follows the links and
  // leaves the cursor where it is.
  std::vector<int> Walk() {
    std::vector<int> seen;
    for (void* d = ShrListNext(list); d; d = ShrListNext(list)) seen.push_back(*static_cast<int*>(d));
    return seen;
  }
  std::vector<int> Nodes() {
    std::vector<int> seen;
    for (ShrListNode* n = list->first; n; n = n->next) seen.push_back(*static_cast<int*>(n->data));
    return seen;
  }
  ShrPool* pool = nullptr;
  ShrList* list = nullptr;
};

}  // namespace

TEST_F(ListFixture, NodesAndCursorWalkInAppendOrderAndRestart) {
  std::vector<int> values = {3, 1, 2};
  Fill(values);
  EXPECT_EQ(values, Nodes());
  EXPECT_EQ(values, Walk());
  EXPECT_EQ(values, Walk()) << "the end of a walk puts the cursor back before the first node";
  EXPECT_EQ(3u, ShrListCount(list));
  EXPECT_EQ(&values[2], list->last->data);
}

TEST_F(ListFixture, RemoveCurrentWhileWalking) {
  struct Case {
    const char* name;
    std::vector<int> removeValues;
    std::vector<int> left;
  };
  const Case cases[] = {
      {"first", {1}, {2, 3, 4}},
      {"middle", {2, 3}, {1, 4}},
      {"last", {4}, {1, 2, 3}},
      {"all", {1, 2, 3, 4}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShrList* l = ShrListCreate(pool, 0);
    std::vector<int> values = {1, 2, 3, 4};
    for (int& v : values) ShrListAppend(l, &v);
    std::vector<int> walked;
    for (void* d = ShrListNext(l); d; d = ShrListNext(l)) {
      int v = *static_cast<int*>(d);
      walked.push_back(v);
      if (std::find(c.removeValues.begin(), c.removeValues.end(), v) != c.removeValues.end()) {
        // Removal steps the cursor back to the node before. With {2, 3}, removing 2 leaves it on
        // 1, so the next step gives 3, and after removing that, 4.
        EXPECT_EQ(d, ShrListRemoveCurrent(l));
      }
    }
    EXPECT_EQ(values, walked) << "removing never skips a node";
    std::vector<int> left;
    for (ShrListNode* n = l->first; n; n = n->next) left.push_back(*static_cast<int*>(n->data));
    EXPECT_EQ(c.left, left);
    EXPECT_EQ(c.left.size(), ShrListCount(l));
    if (!c.left.empty()) {
      EXPECT_EQ(c.left.back(), *static_cast<int*>(l->last->data));
    } else {
      // Removing the final node must also clear the tail pointer, or a later append could link to
      // a node that is gone.
      EXPECT_EQ(nullptr, l->last);
    }
    ShrListDestroy(l);
  }
}

TEST_F(ListFixture, RemoveCurrentTwiceInARowTakesTheNodeBefore) {
  std::vector<int> values = {1, 2, 3};
  Fill(values);
  ShrListNext(list);
  ShrListNext(list);
  ShrListNext(list);
  EXPECT_EQ(&values[2], ShrListRemoveCurrent(list));
  EXPECT_EQ(&values[1], ShrListRemoveCurrent(list));
  EXPECT_EQ(std::vector<int>{1}, Nodes());
  // The cursor now rests on 1, which has no node after it, so the walk ends.
  EXPECT_EQ(nullptr, ShrListNext(list));
}

TEST_F(ListFixture, SortIsAscendingAndStable) {
  struct Item {
    int key;
    int order;
  };
  std::vector<Item> items = {{2, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}};
  for (auto& item : items) ShrListAppend(list, &item);
  // The comparison receives the data pointers, not the nodes.
  ShrListSort(list, [](void* a, void* b) {
    int x = static_cast<Item*>(a)->key, y = static_cast<Item*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
  });
  std::vector<int> orders;
  for (ShrListNode* n = list->first; n; n = n->next) orders.push_back(static_cast<Item*>(n->data)->order);
  // The keys 2, 1, 2, 0, 1 sort to 0, 1, 1, 2, 2. Equal keys keep their append order, so the 1s
  // give 1, 4 and the 2s give 0, 2.
  EXPECT_EQ((std::vector<int>{3, 1, 4, 0, 2}), orders);
}

TEST_F(ListFixture, DestroyAllFreesTheDataIntoThePoolAndDestroyKeepsIt) {
  ShrList* owning = ShrListCreate(pool, 0);
  void* owned = ShrHeapAlloc(pool, 8, 0);
  ShrListAppend(owning, owned);
  ShrListDestroyAll(owning);
  // The pool no longer knows a freed block, so it refuses to grow it.
  EXPECT_EQ(nullptr, ShrHeapRealloc(pool, owned, 16));

  ShrList* borrowing = ShrListCreate(pool, 0);
  void* kept = ShrHeapAlloc(pool, 8, 0);
  ShrListAppend(borrowing, kept);
  ShrListDestroy(borrowing);
  // Growing the block succeeds because the pool still owns it after its list is gone; TearDown
  // releases it with the pool.
  EXPECT_NE(nullptr, ShrHeapRealloc(pool, kept, 16));
  ShrListDestroy(nullptr);
  EXPECT_EQ(0u, ShrListCount(nullptr));
}
