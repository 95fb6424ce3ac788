// Collections, name-to-value sets, keyed tables and text tables.
#include <gtest/gtest.h>

#include <win/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "qxshr190/keyed_visit.h"
#include "test_objects.h"

using namespace shrtest;

namespace {

// EXPECT is used because the ASSERT macros return without a value and so don't compile in a
// function that returns one. A failed creation is recorded and the caller gets whatever pointer
// came back.
ComRef<ICollectionObject> NewCollection() {
  ICollectionObject* c = nullptr;
  EXPECT_EQ(S_OK, ShrCollectionCreate(&c));
  return ComRef<ICollectionObject>(c);
}

ComRef<IPropertySetObject> NewSet() {
  IPropertySetObject* s = nullptr;
  EXPECT_EQ(S_OK, ShrPropertySetCreate(&s));
  return ComRef<IPropertySetObject>(s);
}

// Reads one element at a time until Next stops giving S_OK. This leaves the enumerator at its end,
// so a second drain needs Reset or a fresh enumerator to see anything.
std::vector<std::u16string> Drain(IEnumObjects* e) {
  std::vector<std::u16string> out;
  for (;;) {
    IUnknown* item = nullptr;
    // Starts at 7 so that a Next which forgets to write the count is noticed: 1 is expected for an
    // element and 0 at the end.
    ULONG fetched = 7;
    if (e->Next(1, &item, &fetched) != S_OK) {
      EXPECT_EQ(0u, fetched);
      EXPECT_EQ(nullptr, item);
      break;
    }
    EXPECT_EQ(1u, fetched);
    out.push_back(TextOf(item));
    // Next hands out a reference of its own. Keeping it would upset the tests that count
    // references after draining.
    item->Release();
  }
  return out;
}

}  // namespace

TEST(Collection, AppendFindFirstAndCountFollowIdentity) {
  auto c = NewCollection();
  auto a = Str(u"a");
  auto b = Str(u"a");  // equal text, another object
  // A junk non-null pointer shows that First clears its output on an empty collection instead of
  // leaving it untouched.
  IUnknown* first = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(S_FALSE, c->First(&first));
  EXPECT_EQ(nullptr, first);
  ASSERT_EQ(S_OK, c->Append(a.Get()));
  // One reference belongs to the local variable and one to the collection.
  EXPECT_EQ(2u, RefsOf(a.Get()));
  EXPECT_EQ(S_OK, c->Find(a.Get()));
  EXPECT_EQ(S_FALSE, c->Find(b.Get()));
  // The refused null must not be stored, which the count of 1 below confirms.
  EXPECT_EQ(E_POINTER, c->Append(nullptr));
  ASSERT_EQ(S_OK, c->First(&first));
  EXPECT_EQ(a.Get(), first);
  // First also returns a counted reference, so the caller must give it back.
  first->Release();
  ULONG count = 0;
  c->Count(&count);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(E_NOTIMPL, c->Unused3());
}

TEST(Collection, EnumeratorKeepsItsSnapshotWhenTheCollectionIsEmptied) {
  auto c = NewCollection();
  // Each Str temporary ends with its statement, leaving the collection as the only holder. After
  // RemoveAll the strings live on only if the enumerator took references of its own.
  for (auto t : {u"one", u"two", u"three"}) c->Append(Str(t).Get());
  ComRef<IEnumObjects> e;
  ASSERT_EQ(S_OK, c->Enumerate(e.Out()));
  ASSERT_EQ(S_OK, c->RemoveAll());  // what the callers do right after taking the enumerator
  ULONG count = 9;
  c->Count(&count);
  EXPECT_EQ(0u, count);
  EXPECT_EQ((std::vector<std::u16string>{u"one", u"two", u"three"}), Drain(e.Get()));
  // Drain left the position at the end. Reset and Skip(2) move it past "one" and "two", and the
  // clone starts from that position, so it yields only "three".
  ASSERT_EQ(S_OK, e->Reset());
  ASSERT_EQ(S_OK, e->Skip(2));
  ComRef<IEnumObjects> clone;
  ASSERT_EQ(S_OK, e->Clone(clone.Out()));
  EXPECT_EQ(std::vector<std::u16string>{u"three"}, Drain(clone.Get()));
  // Draining the clone did not move the original, which still has one element left. Skipping five
  // runs past the end and reports S_FALSE.
  EXPECT_EQ(S_FALSE, e->Skip(5));
}

// An enumerator taken before a change keeps what the collection held then; the collection shows the change; and
// every reference taken is given back once both are gone.
TEST(Collection, ChangesAfterAnEnumeratorIsTakenLeaveItAlone) {
  struct Case {
    const char* change;
    // All changes share one signature, and lambdas without captures convert to this pointer, so
    // each case names only the arguments it uses.
    void (*apply)(ICollectionObject* c, IUnknown* a, IUnknown* b, IUnknown* extra);
    // What an enumerator taken after the change must yield; the earlier one must yield a and b in
    // every case.
    std::vector<std::u16string> after;
  };
  const Case cases[] = {
      {"append", [](ICollectionObject* c, IUnknown*, IUnknown*, IUnknown* extra) { c->Append(extra); },
       {u"a", u"b", u"x"}},
      {"remove", [](ICollectionObject* c, IUnknown* a, IUnknown*, IUnknown*) { c->Remove(a); }, {u"b"}},
      {"remove all", [](ICollectionObject* c, IUnknown*, IUnknown*, IUnknown*) { c->RemoveAll(); }, {}},
  };
  for (const Case& test : cases) {
    auto a = Str(u"a");
    auto b = Str(u"b");
    auto extra = Str(u"x");
    {
      // The inner block ends the collection and both enumerators before the references are
      // counted.
      auto c = NewCollection();
      c->Append(a.Get());
      c->Append(b.Get());
      ComRef<IEnumObjects> before;
      ASSERT_EQ(S_OK, c->Enumerate(before.Out()));
      test.apply(c.Get(), a.Get(), b.Get(), extra.Get());
      ComRef<IEnumObjects> after;
      ASSERT_EQ(S_OK, c->Enumerate(after.Out()));
      EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Drain(before.Get())) << test.change;
      EXPECT_EQ(test.after, Drain(after.Get())) << test.change;
    }
    // Only the local variable's reference may be left. A higher count means the collection or an
    // enumerator kept one, a lower count that one was released twice.
    EXPECT_EQ(1u, RefsOf(a.Get())) << test.change;
    EXPECT_EQ(1u, RefsOf(b.Get())) << test.change;
    EXPECT_EQ(1u, RefsOf(extra.Get())) << test.change;
  }
}

TEST(Collection, RemoveTakesOutTheVeryElementOnly) {
  auto c = NewCollection();
  auto a = Str(u"a");
  auto twin = Str(u"a");  // equal text, another object
  auto b = Str(u"b");
  c->Append(a.Get());
  c->Append(b.Get());
  // Equal text is not enough: elements are matched by object identity, so the twin removes nothing
  // and "a" stays.
  EXPECT_EQ(S_FALSE, c->Remove(twin.Get()));
  EXPECT_EQ(S_OK, c->Remove(a.Get()));
  EXPECT_EQ(1u, RefsOf(a.Get()));
  // Removing an element that is already gone is not an error, only S_FALSE.
  EXPECT_EQ(S_FALSE, c->Remove(a.Get()));
  ComRef<IEnumObjects> e;
  c->Enumerate(e.Out());
  EXPECT_EQ(std::vector<std::u16string>{u"b"}, Drain(e.Get()));
}

TEST(Collection, NextOfSeveralReportsAShortCount) {
  auto c = NewCollection();
  c->Append(Str(u"only").Get());
  ComRef<IEnumObjects> e;
  c->Enumerate(e.Out());
  IUnknown* items[3] = {};
  ULONG fetched = 0;
  // Three are asked for and one exists, so the call still delivers it but answers S_FALSE. A
  // caller must go by the fetched count, not the result alone, or it would leak the element.
  EXPECT_EQ(S_FALSE, e->Next(3, items, &fetched));
  EXPECT_EQ(1u, fetched);
  EXPECT_EQ(u"only", TextOf(items[0]));
  EXPECT_EQ(nullptr, items[1]);
  // Only the filled slot carries a reference; the others are null.
  items[0]->Release();
}

TEST(Collection, ReleasingTheLastHolderReleasesElements) {
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  {
    auto c = NewCollection();
    c->Append(probe);
    // Gives up the test's own reference, so from here on the object lives only through the
    // collection.
    probe->Release();
    EXPECT_FALSE(destroyed);
    ComRef<IEnumObjects> e;
    c->Enumerate(e.Out());
    // The collection drops its reference and the enumerator becomes the sole holder until the
    // block ends.
    c->RemoveAll();
    EXPECT_FALSE(destroyed) << "the enumerator still holds it";
  }
  EXPECT_TRUE(destroyed);
}

TEST(PropertySet, GetOfAnAbsentNameFails) {
  auto s = NewSet();
  // Junk again, to show that a failed Get nulls its output.
  IUnknown* value = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(E_FAIL, s->Get(u"path", &value));
  EXPECT_EQ(nullptr, value);
  s->Set(u"path", Str(u"C:\\").Get());
  EXPECT_EQ(E_FAIL, s->Get(u"Path", &value)) << "names are case-sensitive";
  ASSERT_EQ(S_OK, s->Get(u"path", &value));
  EXPECT_EQ(u"C:\\", TextOf(value));
  value->Release();
}

TEST(PropertySet, SetReplacesInPlaceRemoveAndClearRelease) {
  auto s = NewSet();
  for (auto [name, value] : {std::pair{u"service", u"qxl"}, {u"path", u"C:\\a.qxl"}, {u"type", u"Window"}})
    s->Set(name, Str(value).Get());
  auto replacement = Str(u"Menu");
  // Setting an existing name swaps the value but keeps the name's place, so "service" is still
  // first below instead of moving behind "type".
  ASSERT_EQ(S_OK, s->Set(u"service", replacement.Get()));
  EXPECT_EQ(2u, RefsOf(replacement.Get()));
  ComRef<IEnumObjects> keys;
  ASSERT_EQ(S_OK, s->EnumKeys(keys.Out()));
  EXPECT_EQ((std::vector<std::u16string>{u"service", u"path", u"type"}), Drain(keys.Get()));

  EXPECT_EQ(S_OK, s->Remove(u"path"));
  EXPECT_EQ(S_FALSE, s->Remove(u"path"));
  ASSERT_EQ(S_OK, s->EnumKeys(keys.Out()));
  EXPECT_EQ((std::vector<std::u16string>{u"service", u"type"}), Drain(keys.Get()));

  // The previous enumerator has been drained, so a fresh one is taken before clearing.
  ASSERT_EQ(S_OK, s->EnumKeys(keys.Out()));
  ASSERT_EQ(S_OK, s->Clear());
  // The count is back to 1 although the key enumerator is still alive, so an enumerator over names
  // holds no reference to the values.
  EXPECT_EQ(1u, RefsOf(replacement.Get()));
  EXPECT_EQ((std::vector<std::u16string>{u"service", u"type"}), Drain(keys.Get())) << "enumerator after clearing";
  ASSERT_EQ(S_OK, s->EnumKeys(keys.Out()));
  EXPECT_TRUE(Drain(keys.Get()).empty());
  EXPECT_EQ(E_POINTER, s->Set(u"x", nullptr));
}

TEST(KeyedCollection, InsertLookupReplaceAndEnumerateValues) {
  // With flags 0 keys are compared exactly, letter case included.
  ComRef<IKeyedCollectionObject> table(ShrObjectTableCreate(101, 0));
  ASSERT_TRUE(table);
  ASSERT_EQ(S_OK, table->Insert(Str(u"c:\\ws\\a.srw").Get(), Str(u"A").Get()));
  ASSERT_EQ(S_OK, table->Insert(Str(u"c:\\ws\\b.srw").Get(), Str(u"B").Get()));
  // A new string object with the same text finds the old entry, so keys match by text, unlike
  // collection elements. The value is replaced, the count stays 2 and "A2" keeps first place.
  ASSERT_EQ(S_OK, table->Insert(Str(u"c:\\ws\\a.srw").Get(), Str(u"A2").Get()));
  ComRef<IUnknown> value;
  ASSERT_EQ(S_OK, table->Lookup(Str(u"c:\\ws\\a.srw").Get(), value.Out()));
  EXPECT_EQ(u"A2", TextOf(value.Get()));
  // The reference held "A2" from the lookup before, and must be empty after the failed one.
  EXPECT_EQ(E_FAIL, table->Lookup(Str(u"C:\\WS\\A.SRW").Get(), value.Out()));
  EXPECT_FALSE(value);
  ULONG count = 0;
  table->Count(&count);
  EXPECT_EQ(2u, count);
  ComRef<IEnumObjects> e;
  ASSERT_EQ(S_OK, table->Enumerate(e.Out()));
  EXPECT_EQ((std::vector<std::u16string>{u"A2", u"B"}), Drain(e.Get()));
  ASSERT_EQ(S_OK, table->EnumerateKeys(e.Out()));
  EXPECT_EQ((std::vector<std::u16string>{u"c:\\ws\\a.srw", u"c:\\ws\\b.srw"}), Drain(e.Get()));
  EXPECT_EQ(S_OK, table->Remove(Str(u"c:\\ws\\b.srw").Get()));
  EXPECT_EQ(S_FALSE, table->Remove(Str(u"c:\\ws\\b.srw").Get()));
  table->RemoveAll();
  table->Count(&count);
  EXPECT_EQ(0u, count);
}

TEST(KeyedCollection, FlagOneComparesKeysWithoutRegardToCase) {
  // Both creation functions share a signature and must behave alike under this flag.
  for (auto create : {ShrObjectTableCreate, ShrKeyedCollectionCreate}) {
    ComRef<IKeyedCollectionObject> table(create(101, kShrKeysIgnoreCase));
    ASSERT_TRUE(table);
    ASSERT_EQ(S_OK, table->Insert(Str(u"T:\\Alice\\W_Main.SRW").Get(), Str(u"A").Get()));
    // Replaces the value only. The entry keeps the spelling it was first inserted with, as the key
    // enumeration below shows.
    ASSERT_EQ(S_OK, table->Insert(Str(u"t:\\alice\\w_main.srw").Get(), Str(u"A2").Get()));
    ULONG count = 0;
    table->Count(&count);
    EXPECT_EQ(1u, count) << "two spellings of one key";
    ComRef<IUnknown> value;
    ASSERT_EQ(S_OK, table->Lookup(Str(u"T:\\ALICE\\W_MAIN.SRW").Get(), value.Out()));
    EXPECT_EQ(u"A2", TextOf(value.Get()));
    // One letter short of the stored key, so a match on the beginning alone would be wrong.
    EXPECT_EQ(E_FAIL, table->Lookup(Str(u"T:\\ALICE\\W_MAIN.SR").Get(), value.Out()));
    ASSERT_EQ(S_OK, table->Insert(Str(u"T:\\b.srd").Get(), Str(u"B").Get()));
    ComRef<IEnumObjects> keys;
    ASSERT_EQ(S_OK, table->EnumerateKeys(keys.Out()));
    EXPECT_EQ((std::vector<std::u16string>{u"T:\\Alice\\W_Main.SRW", u"T:\\b.srd"}), Drain(keys.Get()))
        << "keys as first spelled";
    // Removal ignores case as well, so neither spelling needs to be the stored one.
    EXPECT_EQ(S_OK, table->Remove(Str(u"t:\\B.SRD").Get()));
    EXPECT_EQ(S_OK, table->Remove(Str(u"t:\\ALICE\\w_main.srw").Get()));
    table->Count(&count);
    EXPECT_EQ(0u, count);
  }
}

TEST(KeyedCollection, FlagOneFoldsLettersBeyondPlainTextInSmallAndIndexedTables) {
  // Runs the same lookups with the key alone in the table and with filler keys around it, so that
  // both ways of searching are covered.
  for (int fillers : {0, 40}) {
    SCOPED_TRACE(fillers);
    ComRef<IKeyedCollectionObject> table(ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase));
    ASSERT_TRUE(table);
    // The last letter runs from 'A' to 'h'. As case is ignored here, 'a' to 'h' repeat 'A' to 'H',
    // and the forty inserts make 32 distinct keys.
    for (int i = 0; i < fillers; ++i)
      table->Insert(Str((u"T:\\f" + std::u16string(1, char16_t(u'A' + i))).c_str()).Get(), Str(u"x").Get());
    ASSERT_EQ(S_OK, table->Insert(Str(u"T:\\\u00C4nderung\\\u0416.SRW").Get(), Str(u"A").Get()));
    ComRef<IUnknown> value;
    // Both non-ASCII letters differ from the stored ones only in case, so folding just A to Z
    // would miss the entry.
    ASSERT_EQ(S_OK, table->Lookup(Str(u"t:\\\u00E4NDERUNG\\\u0436.srw").Get(), value.Out()));
    EXPECT_EQ(u"A", TextOf(value.Get()));
    // Folding must not strip the umlaut: a plain "a" names another key.
    EXPECT_EQ(E_FAIL, table->Lookup(Str(u"t:\\anderung\\\u0436.srw").Get(), value.Out())) << "a different letter";
  }
}

TEST(KeyedCollection, VisitGivesKeysAsEnumeratedWithTheirValues) {
  struct Seen {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    // The default is never reached, so the walk runs to its end unless a test lowers it.
    size_t stopAfter = SIZE_MAX;
  };
  // The callback can't capture, so its results travel through the context pointer, which must be a
  // Seen.
  auto visitor = [](void* context, LPCWSTR key, IUnknown* value) -> BOOL {
    auto* seen = static_cast<Seen*>(context);
    seen->pairs.emplace_back(key, TextOf(value));
    // The pair is recorded before the check: with stopAfter 1 the first pair is stored, 1 < 1 is
    // false, and the walk ends with exactly one.
    return seen->pairs.size() < seen->stopAfter;
  };
  struct Case {
    const char* name;
    DWORD flags;
    std::vector<std::pair<std::u16string, std::u16string>> expected;
  };
  // Inserted in order are B, A, A2 under the lower-case spelling, then C under A's spelling. Exact
  // comparison keeps three keys, C replacing A in place. Ignoring case makes the last three
  // inserts one key, with the first spelling and the last value.
  const Case kCases[] = {
      {"exact keys", 0, {{u"T:\\B.srd", u"B"}, {u"T:\\A.SRW", u"C"}, {u"t:\\a.srw", u"A2"}}},
      {"keys as first spelled", kShrKeysIgnoreCase, {{u"T:\\B.srd", u"B"}, {u"T:\\A.SRW", u"C"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ComRef<IKeyedCollectionObject> table(ShrKeyedCollectionCreate(101, c.flags));
    ASSERT_TRUE(table);
    // Past the size where the table gets an index, then removed again: the walk keeps insertion order.
    auto filler = [](int i) { return Str((u"T:\\x" + std::u16string(1, char16_t(u'A' + i))).c_str()); };
    // With exact keys these are forty entries; with case ignored they are 32, because 'a' to 'h'
    // repeat 'A' to 'H'. The removal loop below then finds nothing for its last eight.
    for (int i = 0; i < 40; ++i) table->Insert(filler(i).Get(), Str(u"x").Get());
    table->Insert(Str(u"T:\\B.srd").Get(), Str(u"B").Get());
    table->Insert(Str(u"T:\\A.SRW").Get(), Str(u"A").Get());
    table->Insert(Str(u"t:\\a.srw").Get(), Str(u"A2").Get());
    table->Insert(Str(u"T:\\A.SRW").Get(), Str(u"C").Get());
    for (int i = 0; i < 40; ++i) table->Remove(filler(i).Get());
    Seen seen;
    ASSERT_EQ(S_OK, ShrKeyedCollectionVisit(table.Get(), visitor, &seen));
    EXPECT_EQ(c.expected, seen.pairs);
    ComRef<IEnumObjects> keys;
    ASSERT_EQ(S_OK, table->EnumerateKeys(keys.Out()));
    std::vector<std::u16string> enumerated = Drain(keys.Get());
    // Stops on a size mismatch, since the loop below indexes both lists by the same position.
    ASSERT_EQ(c.expected.size(), enumerated.size());
    for (size_t i = 0; i < enumerated.size(); ++i) EXPECT_EQ(enumerated[i], seen.pairs[i].first) << "as EnumerateKeys";
    Seen stopped;
    stopped.stopAfter = 1;
    ASSERT_EQ(S_OK, ShrKeyedCollectionVisit(table.Get(), visitor, &stopped));
    EXPECT_EQ(1u, stopped.pairs.size()) << "FALSE ends the walk";
  }
  Seen none;
  EXPECT_EQ(E_INVALIDARG, ShrKeyedCollectionVisit(nullptr, visitor, &none));
  ComRef<IKeyedCollectionObject> table(ShrKeyedCollectionCreate(101, 0));
  EXPECT_EQ(E_INVALIDARG, ShrKeyedCollectionVisit(table.Get(), nullptr, &none));
}

TEST(KeyedCollection, ManyKeysStayFoundThroughGrowthRemovalsAndClosedGaps) {
  // Against a plain model: keys collide in their low bits, are removed from the middle of probe runs, and
  // removals come in waves that leave more gaps than names, so the index is grown, mended and rebuilt, and
  // the names fill blocks of every size.
  for (DWORD flags : {DWORD{0}, DWORD{kShrKeysIgnoreCase}}) {
    SCOPED_TRACE(flags);
    ComRef<IKeyedCollectionObject> table(ShrKeyedCollectionCreate(101, flags));
    ASSERT_TRUE(table);
    struct Held {
      // Counts first insertions. The model is sorted by key, so this number is what restores the
      // table's order.
      unsigned order;
      // Kept from the first insertion and never updated, just as the table must keep it.
      std::u16string spelling;
      std::u16string value;
    };
    std::map<std::u16string, Held> model;  // by the key as compared
    unsigned inserted = 0;
    // Turns a key into the form the table compares. For the exact table it returns the key
    // unchanged, so one model serves both flags.
    auto fold = [&](std::u16string key) {
      if (flags)
        for (char16_t& unit : key) unit = text::ToLower(unit);
      return key;
    };
    // Builds a distinct key per number, with the digits written backwards: 123 gives 123 % 7 = 4,
    // so LibE, then e321. For 0 the loop does not run and the key ends in "e".
    auto key = [](unsigned n) {
      std::u16string text = u"C:\\WS\\Lib" + std::u16string(1, char16_t(u'A' + n % 7)) + u"\\e";
      for (unsigned rest = n; rest; rest /= 10) text += char16_t(u'0' + rest % 10);
      return text;
    };
    unsigned seed = 12345;
    // A fixed seed makes each run repeat the same sequence, so a failure can be reproduced.
    // Unsigned overflow wraps by definition, and the shift drops the low bits, which vary least in
    // such a generator.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(round);
      for (int i = 0; i < 1600; ++i) {
        unsigned n = next() % 6000;
        // A third of the names go in already folded. When case is ignored, the removals below then
        // have to find them by their mixed-case spelling.
        std::u16string name = n % 3 == 0 ? fold(key(n)) : key(n);
        std::u16string value = u"v" + key(next() % 50);
        ASSERT_EQ(S_OK, table->Insert(Str(name.c_str()).Get(), Str(value.c_str()).Get()));
        // try_emplace leaves an existing entry alone, so order and spelling stay those of the
        // first insertion and only the value is overwritten. A key removed earlier counts as new
        // and gets a later number.
        auto [at, added] = model.try_emplace(fold(name), Held{inserted, name, value});
        if (added)
          ++inserted;
        else
          at->second.value = value;
      }
      // Odd rounds take out nine names in ten, more than are left; even rounds a few.
      for (unsigned n = 0; n < (round % 2 ? 6000u : 60u); ++n) {
        if (round % 2 && next() % 10 == 0) continue;
        // The model is changed first, and whether it held the key predicts the table's answer:
        // S_OK for a removal, S_FALSE for a key that was not there.
        bool held = model.erase(fold(key(n))) != 0;
        EXPECT_EQ(held ? S_OK : S_FALSE, table->Remove(Str(key(n).c_str()).Get())) << n;
      }
      ULONG count = 0;
      table->Count(&count);
      ASSERT_EQ(model.size(), count);
      // Asks for every possible key, absent ones too, so entries wrongly left behind by a removal
      // show up as well as lost ones. The folded spelling also tests lookup against differently
      // spelled entries.
      for (unsigned n = 0; n < 6000; ++n) {
        ComRef<IUnknown> value;
        auto at = model.find(fold(key(n)));
        HRESULT found = table->Lookup(Str(fold(key(n)).c_str()).Get(), value.Out());
        if (at == model.end()) {
          EXPECT_EQ(E_FAIL, found) << n;
        } else {
          ASSERT_EQ(S_OK, found) << n;
          EXPECT_EQ(at->second.value, TextOf(value.Get())) << n;
        }
      }
      // Pairs sort by the insertion number first. Those numbers are unique, so the spelling never
      // decides the order.
      std::vector<std::pair<unsigned, std::u16string>> ordered;
      for (const auto& [compared, held] : model) ordered.emplace_back(held.order, held.spelling);
      std::sort(ordered.begin(), ordered.end());
      std::vector<std::u16string> expected;
      for (const auto& [order, spelling] : ordered) expected.push_back(spelling);
      ComRef<IEnumObjects> keys;
      ASSERT_EQ(S_OK, table->EnumerateKeys(keys.Out()));
      EXPECT_EQ(expected, Drain(keys.Get())) << "keys in first-insertion order, as first spelled";
    }
  }
}

TEST(TextTable, ReportsKeysThatArePresentAndKeepsItsOwnCopies) {
  // A null comparison gives a table that matches exact text; the second table below passes
  // lstrcmpiW and so ignores case.
  ShrTable* exact = ShrTableCreate(0x79, nullptr, 1, 0, nullptr, 0);
  ASSERT_NE(nullptr, exact);
  char16_t key[] = u"c:\\ws\\a.srw";
  EXPECT_EQ(1, ShrTableInsert(exact, key));
  // Changing the caller's buffer makes it a new key, answered with 1, while the original text is
  // still known and answers 2. Both hold only if the table copied the text.
  key[0] = u'd';  // the caller may reuse its buffer
  EXPECT_EQ(1, ShrTableInsert(exact, key));
  EXPECT_EQ(2, ShrTableInsert(exact, u"c:\\ws\\a.srw"));
  EXPECT_EQ(1, ShrTableInsert(exact, u"C:\\WS\\A.SRW"));
  LPCWSTR found = ShrTableFind(exact, u"c:\\ws\\a.srw");
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(std::u16string(u"c:\\ws\\a.srw"), found);
  EXPECT_EQ(nullptr, ShrTableFind(exact, u"x"));
  ShrTableDestroy(exact);

  ShrTable* folded = ShrTableCreate(13, lstrcmpiW, 1, 0, nullptr, 0);
  EXPECT_EQ(1, ShrTableInsert(folded, u"C:\\Apps"));
  EXPECT_EQ(2, ShrTableInsert(folded, u"c:\\apps"));
  // Find returns the stored spelling, not the one asked for; the second insert did not replace it.
  EXPECT_EQ(std::u16string(u"C:\\Apps"), ShrTableFind(folded, u"C:\\APPS"));
  ShrTableDestroy(folded);
}

// Each of thousands of keys is added once and then known, on an empty table and across its growth, in either
// kind of table; a key that is the start of another is a key of its own.
TEST(TextTable, EachKeyIsAddedOnceAndKnownAcrossGrowth) {
  struct Case {
    const char* name;
    ShrTableCompare compare;
  };
  // The same checks run with no comparison function and with lstrcmpW supplied by the caller.
  const Case cases[] = {{"exact", nullptr}, {"ordered", lstrcmpW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShrTable* table = ShrTableCreate(0x79, c.compare, 1, 0, nullptr, 0);
    ASSERT_NE(nullptr, table);
    std::vector<std::u16string> keys;
    for (int i = 0; i < 3000; ++i) {
      char path[64];
      std::snprintf(path, sizeof(path), "c:\\ws\\lib%d\\w_%06d.srw", i % 3, i);
      // The text is plain ASCII, so widening it char by char through the iterator pair is enough.
      keys.emplace_back(path, path + std::strlen(path));
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      // Inserting twice in a row asks about each key right after it was added, whatever stage of
      // growth the table is in.
      EXPECT_EQ(1, ShrTableInsert(table, keys[i].c_str())) << i;
      EXPECT_EQ(2, ShrTableInsert(table, keys[i].c_str())) << i;
    }
    for (const std::u16string& key : keys) EXPECT_EQ(key, std::u16string(ShrTableFind(table, key.c_str())));
    // "...w_000001" without ".srw" is a key of its own.
    const std::u16string shorter = keys[1].substr(0, keys[1].size() - 4);
    EXPECT_EQ(nullptr, ShrTableFind(table, shorter.c_str()));
    // The longer key's presence must not make its beginning look known, and adding the beginning
    // must not disturb the longer key, which still answers 2 below.
    EXPECT_EQ(1, ShrTableInsert(table, shorter.c_str()));
    EXPECT_EQ(2, ShrTableInsert(table, shorter.c_str()));
    EXPECT_EQ(2, ShrTableInsert(table, keys[1].c_str()));
    ShrTableDestroy(table);
  }
  // A missing table is reported as -1, distinct from added (1) and already present (2).
  EXPECT_EQ(-1, ShrTableInsert(nullptr, u"a"));
}

// Thousands of paths, an empty key, keys that differ only at the end and keys longer than the table's blocks of
// text: each is found with its own copy, which stays where it was while the table grows around it.
TEST(TextTable, CopiesFoundEarlyStayValidAsTheTableGrows) {
  ShrTable* table = ShrTableCreate(0x79, nullptr, 1, 0, nullptr, 0);
  ASSERT_NE(nullptr, table);
  // The two long keys of 'a' differ only by a final "b", and the two of 'z' only in length, 16383
  // against 16384, so a comparison that stops early would confuse them.
  std::vector<std::u16string> keys = {u"", std::u16string(20000, u'a'), std::u16string(20000, u'a') + u"b",
                                      std::u16string(16383, u'z'), std::u16string(16384, u'z')};
  for (int i = 0; i < 12000; ++i) {
    char path[64];
    std::snprintf(path, sizeof(path), "c:\\ws\\lib%d\\w_%06d.%s", i % 7, i, i % 2 ? "srw" : "srd");
    keys.emplace_back(path, path + std::strlen(path));
  }
  std::vector<LPCWSTR> copies;
  for (const std::u16string& key : keys) {
    ASSERT_EQ(1, ShrTableInsert(table, key.c_str())) << key.size();
    // The address is kept, not the text, to be compared once thousands more keys have gone in.
    copies.push_back(ShrTableFind(table, key.c_str()));
    ASSERT_NE(nullptr, copies.back());
    // Compares pointers, not characters: the table must not hand back the caller's own buffer.
    EXPECT_NE(key.c_str(), copies.back()) << "the table's own copy";
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(2, ShrTableInsert(table, keys[i].c_str())) << i;
    // The same address as before growth, so callers may keep a found pointer for as long as the
    // table lives, provided nothing else is done to it than inserting and finding.
    EXPECT_EQ(copies[i], ShrTableFind(table, keys[i].c_str())) << i;
    EXPECT_EQ(keys[i], std::u16string(copies[i])) << i;
  }
  // Number 0 is even and was stored with ".srd", so this spelling is absent. The next line asks
  // for one 'z' more than the longest stored run.
  EXPECT_EQ(nullptr, ShrTableFind(table, u"c:\\ws\\lib0\\w_000000.srw"));
  EXPECT_EQ(nullptr, ShrTableFind(table, std::u16string(16385, u'z').c_str()));
  ShrTableDestroy(table);
}

// Room made ahead, on an empty table or one with keys, for more keys than it will get or fewer than it holds:
// the keys it held keep their copies, and every key is answered as without the reserve.
TEST(TextTable, ReservedRoomKeepsTheKeysAndTheirAnswers) {
  struct Case {
    size_t before;  // keys inserted before the reserve
    ULONG reserve;
    size_t total;
  };
  // Covers a reserve equal to, above and below the final total, one smaller than what is already
  // held (3000 keys, room for 10), one that exactly matches the 48 held before a single key more,
  // and a reserve of zero.
  const Case cases[] = {{0, 12000, 12000}, {0, 10, 3000}, {3000, 12000, 9000}, {3000, 10, 4000},
                        {48, 48, 49},      {0, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " then room for " << c.reserve << ", " << c.total << " in all");
    std::vector<std::u16string> keys;
    for (size_t i = 0; i < c.total; ++i) {
      char path[64];
      std::snprintf(path, sizeof(path), "c:\\ws\\lib%zu\\w_%06zu.srw", i % 5, i);
      keys.emplace_back(path, path + std::strlen(path));
    }
    ShrTable* table = ShrTableCreate(0x79, nullptr, 1, 0, nullptr, 0);
    ASSERT_NE(nullptr, table);
    std::vector<LPCWSTR> copies;
    for (size_t i = 0; i < c.before; ++i) {
      ASSERT_EQ(1, ShrTableInsert(table, keys[i].c_str())) << i;
      copies.push_back(ShrTableFind(table, keys[i].c_str()));
    }
    EXPECT_TRUE(ShrTableReserve(table, c.reserve));
    // Checked before any further insert, so a key lost or moved by the reserve itself is caught
    // here and not blamed on later growth.
    for (size_t i = 0; i < c.before; ++i) {
      EXPECT_EQ(copies[i], ShrTableFind(table, keys[i].c_str())) << i;
      EXPECT_EQ(2, ShrTableInsert(table, keys[i].c_str())) << i;
    }
    for (size_t i = c.before; i < c.total; ++i) {
      // Room made ahead must not look like stored keys: each key is unknown until its own insert.
      EXPECT_EQ(nullptr, ShrTableFind(table, keys[i].c_str())) << i;
      ASSERT_EQ(1, ShrTableInsert(table, keys[i].c_str())) << i;
      copies.push_back(ShrTableFind(table, keys[i].c_str()));
    }
    // Goes over both groups again at the end, as keys inserted after the reserve may outgrow it:
    // with room for 10 and 3000 keys, the table still has to grow.
    for (size_t i = 0; i < c.total; ++i) {
      EXPECT_EQ(2, ShrTableInsert(table, keys[i].c_str())) << i;
      ASSERT_EQ(copies[i], ShrTableFind(table, keys[i].c_str())) << i;
      EXPECT_EQ(keys[i], std::u16string(copies[i])) << i;
    }
    EXPECT_EQ(nullptr, ShrTableFind(table, u"c:\\ws\\lib0\\w_999999.srw"));
    ShrTableDestroy(table);
  }

  // A table ordered by the caller's comparison has nothing to make ahead and answers as before.
  ShrTable* folded = ShrTableCreate(13, lstrcmpiW, 1, 0, nullptr, 0);
  ASSERT_EQ(1, ShrTableInsert(folded, u"C:\\Apps"));
  EXPECT_TRUE(ShrTableReserve(folded, 1000));
  EXPECT_EQ(2, ShrTableInsert(folded, u"c:\\apps"));
  EXPECT_EQ(std::u16string(u"C:\\Apps"), ShrTableFind(folded, u"C:\\APPS"));
  ShrTableDestroy(folded);
  // Without a table the reserve answers FALSE instead of failing harder.
  EXPECT_FALSE(ShrTableReserve(nullptr, 10));
}
