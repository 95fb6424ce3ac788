// The collection holder: forwarding to the collection, and E_POINTER without calling anything when empty.
#include <gtest/gtest.h>

#include "framework/holders/list_object_ptr.h"
#include "holders_fakes.h"

using namespace holderstest;

// Each Probe starts with the one reference this test owns. Append takes a second, and after
// Release() the collection holds the only one, so destroyed[] shows exactly when the collection
// and the enumerator let go.
TEST(ListObjectPtr, AppendsEnumeratesAndEmpties) {
  ListObjectPtr list;
  ASSERT_TRUE(list);
  bool destroyed[3] = {};
  for (bool& flag : destroyed) {
    auto* element = new Probe(&flag);
    EXPECT_EQ(S_OK, list.Append(element));
    EXPECT_EQ(2u, RefsOf(element)) << "the collection keeps its own reference";
    element->Release();
  }
  ULONG count = 0;
  EXPECT_EQ(S_OK, list.Op14(&count));
  EXPECT_EQ(3u, count);

  IEnumObjects* enumerator = nullptr;
  ASSERT_EQ(S_OK, list.Op13(&enumerator));
  EXPECT_EQ(S_OK, list.Op16());
  EXPECT_EQ(S_OK, list.Op14(&count));
  EXPECT_EQ(0u, count);
  EXPECT_FALSE(destroyed[0]) << "the enumerator handed out before emptying keeps the elements";

  int seen = 0;
  // Next() hands over a reference with each element, so the loop must release it, or the flags
  // below would stay false.
  for (IUnknown* element = nullptr; enumerator->Next(1, &element, nullptr) == S_OK; ++seen) element->Release();
  EXPECT_EQ(3, seen);
  enumerator->Release();
  for (bool flag : destroyed) EXPECT_TRUE(flag);
}

TEST(ListObjectPtr, AnEmptyHolderAnswersEPointer) {
  ListObjectPtr list;
  list.Reset();
  ASSERT_FALSE(list);
  bool destroyed = false;
  auto* element = new Probe(&destroyed);
  // The value 0x1 is a marker that is never dereferenced. It and the 7 in count show that a
  // refused call leaves its out parameters unwritten.
  IEnumObjects* enumerator = reinterpret_cast<IEnumObjects*>(0x1);
  ULONG count = 7;
  EXPECT_EQ(E_POINTER, list.Append(element));
  EXPECT_EQ(E_POINTER, list.Op13(&enumerator));
  EXPECT_EQ(E_POINTER, list.Op14(&count));
  EXPECT_EQ(E_POINTER, list.Op16());
  EXPECT_EQ(reinterpret_cast<IEnumObjects*>(0x1), enumerator);
  EXPECT_EQ(7u, count);
  // The refused Append took no reference, so the Release() below is the last one and destroys the
  // element.
  EXPECT_EQ(1u, RefsOf(element));
  element->Release();
  EXPECT_TRUE(destroyed);
}

TEST(ListObjectPtr, CopiesShareTheCollection) {
  ListObjectPtr list;
  // Get() lends the pointer without counting it, so the two references below are those of list and
  // copy.
  ICollectionObject* collection = list.Get();
  {
    ListObjectPtr copy(list);
    EXPECT_EQ(collection, copy.Get());
    EXPECT_EQ(2u, RefsOf(collection));
  }
  EXPECT_EQ(1u, RefsOf(collection));
}
