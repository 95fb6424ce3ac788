// CUB_HashTable: storing, finding and replacing values by integer key, chain order and copying.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/holders/hash_table.h"

namespace {

using PointerTable = CUB_HashTable<UINT_PTR>;
using CommandTable = CUB_HashTable<WORD>;

// Returns the entries in the table's own walk order without sorting, so comparing two results
// checks order as well as content.
template <typename Key>
std::vector<std::pair<Key, LONG_PTR>> AllOf(const CUB_HashTable<Key>& table) {
  std::vector<Key> keys(table.Count());
  std::vector<LONG_PTR> values(table.Count());
  // GetAll is given no capacity, so both arrays must already have room for Count() entries.
  table.GetAll(keys.data(), values.data());
  std::vector<std::pair<Key, LONG_PTR>> all;
  for (size_t i = 0; i < keys.size(); ++i) all.emplace_back(keys[i], values[i]);
  return all;
}

}  // namespace

TEST(HashTable, AnUnsizedTableMissesAndIsSizedByItsFirstWrite) {
  PointerTable table;
  EXPECT_EQ(0, table.BucketCount());
  // -1 is the answer for an absent key, which is why no test here stores -1 as a value.
  EXPECT_EQ(-1, table.Lookup(5));
  EXPECT_EQ(0, table.Count());
  // With no buckets there is nowhere to put an entry, so the first Set sizes the table to the
  // default before storing.
  EXPECT_TRUE(table.Set(5, 50));
  EXPECT_EQ(PointerTable::kDefaultBuckets, table.BucketCount());
  EXPECT_EQ(50, table.Lookup(5));
}

TEST(HashTable, SetFindsReplacesAndChains) {
  CommandTable table;
  table.Init(30);
  struct Step {
    WORD key;
    LONG_PTR value;
    int count;  // entries afterwards
  };
  // With 30 buckets, 5230, 5260 and 5290 all leave remainder 10 and form one chain. Key 0 goes to
  // bucket 0 and 0xFFFF (65535) to bucket 15, covering both ends of the WORD range.
  const Step steps[] = {
      {5230, 1, 1},
      {5230 + 30, 2, 2},      // same bucket as 5230
      {5230 + 60, 3, 3},      // and again
      {5230 + 30, 22, 3},     // replaced in place, no new node
      {0, 4, 4},
      {0xFFFF, 5, 5},
  };
  for (const auto& s : steps) {
    table.Set(s.key, s.value);
    EXPECT_EQ(s.count, table.Count()) << s.key;
    EXPECT_EQ(s.value, table.Lookup(s.key)) << s.key;
  }
  // Replacing the middle entry of the chain must leave the entries before and after it reachable.
  EXPECT_EQ(1, table.Lookup(5230));
  EXPECT_EQ(3, table.Lookup(5230 + 60));
  EXPECT_EQ(-1, table.Lookup(5230 + 90)) << "same bucket, absent key";
  // Bucket 1 is empty, so this miss has no chain to walk, unlike the one above.
  EXPECT_EQ(-1, table.Lookup(1));
}

TEST(HashTable, PointerKeysOfEveryWidthAreFound) {
  PointerTable table;
  table.Init(107);
  std::vector<int> objects(500);
  for (size_t i = 0; i < objects.size(); ++i)
    table.Set(reinterpret_cast<UINT_PTR>(&objects[i]), static_cast<LONG_PTR>(i));
  // All upper bits are set, so a key that was cut to a narrower type or treated as negative on its
  // way to a bucket would show up here.
  const UINT_PTR high = ~static_cast<UINT_PTR>(0) - 3;
  table.Set(high, 9999);
  EXPECT_EQ(501, table.Count());
  // 501 entries in 107 buckets make chains of nearly five on average, so the lookups below depend
  // on walking them.
  EXPECT_EQ(107, table.BucketCount()) << "a sized table never grows";
  for (size_t i = 0; i < objects.size(); ++i)
    ASSERT_EQ(static_cast<LONG_PTR>(i), table.Lookup(reinterpret_cast<UINT_PTR>(&objects[i])));
  EXPECT_EQ(9999, table.Lookup(high));
}

TEST(HashTable, GetAllListsBucketsInOrderAndChainsByFirstInsertion) {
  CommandTable table;
  table.Init(10);
  for (WORD key : {21, 3, 11, 1, 13, 23}) table.Set(key, key * 10);
  table.Set(11, 7);  // a replaced value keeps its place
  using Entry = std::pair<WORD, LONG_PTR>;
  // Keys 21, 11 and 1 share bucket 1, and 3, 13 and 23 share bucket 3. Each chain keeps insertion
  // order although the two groups were inserted interleaved, and 11 stays second after its value
  // is replaced.
  const std::vector<Entry> expected = {{21, 210}, {11, 7}, {1, 10}, {3, 30}, {13, 130}, {23, 230}};
  EXPECT_EQ(expected, AllOf(table));
}

TEST(HashTable, RemoveAllKeepsTheBucketsAndInitStartsOver) {
  CommandTable table;
  table.Init(30);
  for (WORD key = 0; key < 100; ++key) table.Set(key, key);
  table.RemoveAll();
  EXPECT_EQ(0, table.Count());
  EXPECT_EQ(30, table.BucketCount());
  EXPECT_EQ(-1, table.Lookup(3));
  // The emptied buckets must accept entries again without another Init.
  table.Set(3, 33);
  EXPECT_EQ(33, table.Lookup(3));

  // Init on a filled table discards its entries as well as changing the bucket count, so key 3 is
  // gone afterwards.
  table.Init(7);
  EXPECT_EQ(0, table.Count());
  EXPECT_EQ(7, table.BucketCount());
  EXPECT_EQ(-1, table.Lookup(3));
}

TEST(HashTable, CopyingGivesAnIndependentTableInTheSameOrder) {
  PointerTable source;
  source.Init(5);
  // Keys 1, 6 and 11 chain in bucket 1 of 5, so the copy has to reproduce a chain's order and not
  // just single entries.
  for (UINT_PTR key : {1, 6, 11, 2, 4}) source.Set(key, static_cast<LONG_PTR>(key) + 100);
  PointerTable copy;
  // Gives the target its own buckets and an entry, both of which the assignment must replace.
  copy.Set(99, 1);
  copy = source;
  EXPECT_EQ(5, copy.BucketCount());
  EXPECT_EQ(AllOf(source), AllOf(copy));
  EXPECT_EQ(-1, copy.Lookup(99));

  // Changing the copy must not reach the source, whose key 6 still holds 6 + 100.
  copy.Set(6, -5);
  EXPECT_EQ(106, source.Lookup(6));
  PointerTable& same = copy;
  // Self-assignment must not empty the table before reading from it; key 6 still has -5
  // afterwards.
  copy = same;
  EXPECT_EQ(-5, copy.Lookup(6));

  PointerTable constructed(source);
  EXPECT_EQ(AllOf(source), AllOf(constructed));
  PointerTable unsized;
  // Copying an unsized table takes over its zero buckets too, and lookups then simply miss.
  constructed = unsized;
  EXPECT_EQ(0, constructed.BucketCount());
  EXPECT_EQ(-1, constructed.Lookup(1));
}

TEST(HashTable, RehashKeepsTheAcceptedEntriesInWalkOrderAndDropsTheRest) {
  PointerTable table;
  table.Init(3);
  // Keys 1, 4, 7 share bucket 1 and 2, 5, 8 bucket 2; value 0 stands for a removed entry.
  const std::pair<UINT_PTR, LONG_PTR> entries[] = {{7, 70}, {1, 0}, {4, 40}, {2, 20}, {8, 0}, {5, 50}, {3, 30}};
  for (const auto& [key, value] : entries) table.Set(key, value);
  // The predicate sees only the value and returns true for entries to keep. Keys 1 and 8 hold 0
  // and are dropped, leaving five of the seven.
  ASSERT_TRUE(table.Rehash(4, [](LONG_PTR value) { return value != 0; }));
  EXPECT_EQ(4, table.BucketCount());
  // The walk was 3 | 7 4 | 2 5 (bucket by bucket, each chain in order); mod 4 that puts 4 in bucket 0,
  // 5 in 1, 2 in 2, and 3 then 7 in 3.
  const std::vector<std::pair<UINT_PTR, LONG_PTR>> expected = {{4, 40}, {5, 50}, {2, 20}, {3, 30}, {7, 70}};
  EXPECT_EQ(expected, AllOf(table));
  // The stored value was 0, so -1 shows that the entry is gone and not merely still zero.
  EXPECT_EQ(-1, table.Lookup(1));
  EXPECT_EQ(-1, table.Lookup(8));
  // 11 mod 4 is 3, so it follows 3 and 7.
  EXPECT_TRUE(table.Set(11, 110));  // the new chain of bucket 3 takes another key at its end
  EXPECT_EQ(110, table.Lookup(11));
  EXPECT_EQ(70, table.Lookup(7));
  // Keys added after the drop (in the dropped entries' room) join their chains' ends like any other.
  for (UINT_PTR key : {8, 1, 15, 0}) EXPECT_TRUE(table.Set(key, static_cast<LONG_PTR>(key) + 1000));
  // 8 and 0 join bucket 0 behind 4, 1 joins bucket 1 behind 5, and 15 joins bucket 3 behind 11.
  // Five kept entries, key 11 and these four make ten.
  const std::vector<std::pair<UINT_PTR, LONG_PTR>> grown = {{4, 40},    {8, 1008},  {0, 1000}, {5, 50},  {1, 1001},
                                                            {2, 20},    {3, 30},    {7, 70},   {11, 110}, {15, 1015}};
  EXPECT_EQ(grown, AllOf(table));
  EXPECT_EQ(10, table.Count());
}
