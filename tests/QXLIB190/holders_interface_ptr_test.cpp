// The interface holder: exactly one reference per holder, and the string operations it forwards.
#include <gtest/gtest.h>

#include "framework/holders/interface_ptr.h"
#include "holders_fakes.h"

using namespace holderstest;

namespace {

using StringHolder = InterfacePtr<IStringObject>;

// Owns the test's own reference to a string object.
struct OwnedString {
  // Takes over the single reference NewString returns, and the destructor gives it back. Holders
  // declared later in a test are destroyed earlier, so the object outlives them.
  explicit OwnedString(const char16_t* text) : object(NewString(text)) {}
  ~OwnedString() { object->Release(); }
  IStringObject* object;
};

}  // namespace

TEST(InterfacePtr, EachHolderOwnsExactlyOneReference) {
  OwnedString s(u"abc");
  struct Case {
    const char* name;
    // A plain function pointer, which works because the lambdas capture nothing. The count is
    // written through during while the holders are still in scope.
    void (*run)(IStringObject* object, ULONG* during);
    ULONG during;  // references while the case's holders live; the test's own one is back alone after
  };
  // Each expected count is the test's own reference plus one for each non-empty holder. In "assign
  // copy kept" that is the test, b, a and c, hence 4.
  const Case cases[] = {
      {"raw constructor", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         *during = RefsOf(o);
       }, 2},
      {"copy", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         StringHolder b(a);
         *during = RefsOf(o);
       }, 3},
      {"move", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         StringHolder b(std::move(a));
         *during = RefsOf(o);
         // Moving hands the reference over, so the source must end up empty or it would be
         // released twice.
         EXPECT_EQ(nullptr, a.Get());
       }, 2},
      {"assign to self", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         StringHolder& same = a;
         // Assigning a holder to itself must balance out: still one reference for a and one for
         // the test.
         a = same;
         *during = RefsOf(o);
       }, 2},
      {"assign from a holder of the same object", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         StringHolder b(o);
         a = b;
         *during = RefsOf(o);
       }, 3},
      {"assign copy kept", [](IStringObject* o, ULONG* during) {
         StringHolder a;
         StringHolder b(o);
         StringHolder c = (a = b);
         *during = RefsOf(o);
       }, 4},
      {"AssignRaw of the held pointer", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         // Passing the pointer already held must not add a second reference for the same holder.
         a.AssignRaw(o);
         *during = RefsOf(o);
       }, 2},
      {"Reset", [](IStringObject* o, ULONG* during) {
         StringHolder a(o);
         // Reset releases at once and not at the end of the scope, so only the test's reference is
         // counted while a still exists.
         a.Reset();
         *during = RefsOf(o);
         EXPECT_FALSE(a);
       }, 1},
      {"Adopt", [](IStringObject* o, ULONG* during) {
         // Adopt adds no reference, so this one is what the holder will release. Without it the
         // holder's destructor would use up the test's own reference.
         o->AddRef();
         StringHolder a = StringHolder::Adopt(o);
         *during = RefsOf(o);
       }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ULONG seen = 0;
    c.run(s.object, &seen);
    EXPECT_EQ(c.during, seen);
    // The case has returned and its holders are gone, so anything other than 1 means a leaked or
    // an extra release.
    EXPECT_EQ(1u, RefsOf(s.object));
  }
}

TEST(InterfacePtr, AssigningMovesTheReferenceFromTheOldObjectToTheNew) {
  OwnedString first(u"first");
  OwnedString second(u"second");
  StringHolder holder(first.object);
  holder.AssignRaw(second.object);
  EXPECT_EQ(1u, RefsOf(first.object));
  EXPECT_EQ(2u, RefsOf(second.object));
  StringHolder other(first.object);
  // The first object now has the test, other and holder (3), while the second falls back to the
  // test's reference alone.
  holder = other;
  EXPECT_EQ(3u, RefsOf(first.object));
  EXPECT_EQ(1u, RefsOf(second.object));
  // Assigning null only releases: the first object keeps the test's reference and other's.
  holder.AssignRaw(nullptr);
  EXPECT_EQ(2u, RefsOf(first.object));
}

TEST(InterfacePtr, InvokeAndReleaseHandsTheElementOverEvenWhenEmpty) {
  // An interface whose operation keeps its own reference to the element it is given.
  struct Sink : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The sink lives on the stack, so its counts are fixed and releasing it never deletes
    // anything.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Take(LONG a, IUnknown* element, LONG c) {
      element->AddRef();
      kept = element;
      // Folds both numbers into one value, so 4 and 2 arriving in the right places give 42 and
      // swapped ones would give 24.
      seen = a * 10 + c;
      return S_FALSE;
    }
    IUnknown* kept = nullptr;
    LONG seen = 0;
  };
  Sink sink;
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty holder" : "held sink");
    bool destroyed = false;
    // The probe starts with one reference, which InvokeAndRelease uses up in both rounds, so the
    // test does not release it itself.
    auto* element = new Probe(&destroyed);
    InterfacePtr<Sink> holder(empty ? nullptr : &sink);
    HRESULT result = holder.InvokeAndRelease(&Sink::Take, 4, static_cast<IUnknown*>(element), 2);
    if (empty) {
      EXPECT_EQ(E_POINTER, result);
      EXPECT_TRUE(destroyed) << "the caller's reference is dropped even when nothing was called";
    } else {
      EXPECT_EQ(S_FALSE, result);
      EXPECT_EQ(42, sink.seen);
      EXPECT_FALSE(destroyed);
      // Take raised the count to 2 and the call then dropped the caller's reference, leaving only
      // the one the sink keeps.
      EXPECT_EQ(1u, RefsOf(element));
      // Gives back the sink's reference, the last one, which deletes the probe. kept is left
      // pointing at it, but the empty round that follows never reads it.
      sink.kept->Release();
      EXPECT_TRUE(destroyed);
    }
  }
}

TEST(InterfacePtr, GetWithOutParamTakesSubstringsAndReleasesTheOldOutObject) {
  struct Case {
    const char16_t* text;
    ULONG start, count;
    HRESULT result;
    const char16_t* part;
  };
  // The start may equal the length, which gives an empty string; one past it is E_INVALIDARG. A
  // count that is too large is cut to what remains, so 1 and 100 on "abc" give "bc".
  const Case cases[] = {
      {u"C:\\apps\\demo.qxl", 12, 4, S_OK, u".qxl"},  // length - 4, as the library-file test takes it
      {u"abc", 0, 3, S_OK, u"abc"},
      {u"abc", 1, 100, S_OK, u"bc"},
      {u"abc", 3, 1, S_OK, u""},
      {u"abc", 4, 1, E_INVALIDARG, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    OwnedString s(c.text);
    StringHolder holder(s.object);
    IStringObject* old = NewString(u"old");
    old->AddRef();  // the test keeps one to watch it
    IStringObject* out = old;
    // out goes in holding a reference that the call consumes, and that also holds for the row
    // whose substring fails.
    EXPECT_EQ(c.result, holder.GetWithOutParam(c.start, c.count, &out));
    EXPECT_EQ(1u, RefsOf(old)) << "the out pointer's object was released";
    old->Release();
    if (c.part) {
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(c.part, TextOf(out));
      EXPECT_EQ(1u, RefsOf(out)) << "the substring carries the caller's reference only";
      out->Release();
    } else {
      EXPECT_EQ(nullptr, out);
    }
    // The test's reference and the holder's: the call leaves none behind on the source string.
    EXPECT_EQ(2u, RefsOf(s.object));
  }
}

TEST(InterfacePtr, GetWithOutParamOnAnEmptyHolderLeavesTheOutPointerAlone) {
  OwnedString old(u"kept");
  // out borrows the pointer without a reference of its own, so a release by the call would show in
  // the count below.
  IStringObject* out = old.object;
  StringHolder empty;
  // An empty holder returns before touching out, unlike a failing substring on a held object,
  // which still releases the old one.
  EXPECT_EQ(E_POINTER, empty.GetWithOutParam(0, 1, &out));
  EXPECT_EQ(old.object, out);
  EXPECT_EQ(1u, RefsOf(old.object));
}

TEST(InterfacePtr, GetWithOutParamReleasesTheOldOutObjectWhenTheSubstringFails) {
  auto* scripted = new ScriptedString;
  scripted->substringResult = E_OUTOFMEMORY;
  // Adopting hands the object's first reference to the holder, so scripted stays valid for the
  // checks below as long as holder lives.
  StringHolder holder = StringHolder::Adopt(scripted);
  bool destroyed = false;
  IStringObject* out = new ScriptedString(&destroyed);
  EXPECT_EQ(E_OUTOFMEMORY, holder.GetWithOutParam(7, 2, &out));
  EXPECT_TRUE(destroyed);
  // The scripted Substring returns its failure without writing to out, so the null comes from the
  // holder clearing the pointer after the release.
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(7u, scripted->lastStart);
  EXPECT_EQ(2u, scripted->lastCount);
}

TEST(InterfacePtr, Op4DerefComparesAndAnEmptyHolderLeavesThePresetResult) {
  struct Case {
    const char16_t* left;  // null: empty holder
    const char16_t* right;
    HRESULT result;
    LONG order;
  };
  // The order is case-sensitive: 'q' sorts after 'Q', so ".qxl" against ".QXL" gives 1. The rows
  // with an empty left side expect the preset -7, which no real comparison here yields.
  const Case cases[] = {
      {u".qxl", u".qxl", S_OK, 0},
      {u".qxl", u".QXL", S_OK, 1},
      {u"a", u"b", S_OK, -1},
      {nullptr, u".qxl", E_POINTER, -7},
      {nullptr, nullptr, E_POINTER, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left ? text::ToUtf8(c.left) : "empty");
    StringHolder left = c.left ? StringHolder::Adopt(NewString(c.left)) : StringHolder();
    StringHolder right = c.right ? StringHolder::Adopt(NewString(c.right)) : StringHolder();
    LONG order = -7;
    EXPECT_EQ(c.result, left.Op4Deref(&right, &order));
    EXPECT_EQ(c.order, order);
    if (left) {
      // A count of 1 shows that the comparison kept no reference to either operand.
      EXPECT_EQ(1u, RefsOf(left.Get()));
    }
    if (right) {
      EXPECT_EQ(1u, RefsOf(right.Get()));
    }
  }
}

TEST(InterfacePtr, Op4DerefPassesAnEmptyOtherHolderAsNull) {
  auto* scripted = new ScriptedString;
  scripted->orderAnswer = 5;
  StringHolder holder = StringHolder::Adopt(scripted);
  StringHolder empty;
  LONG order = 0;
  EXPECT_EQ(S_OK, holder.Op4Deref(&empty, &order));
  // lastOther is null from the start, so the call count is what proves that the comparison ran and
  // received null.
  EXPECT_EQ(1, scripted->calls);
  EXPECT_EQ(nullptr, scripted->lastOther);
  EXPECT_EQ(5, order);
}
