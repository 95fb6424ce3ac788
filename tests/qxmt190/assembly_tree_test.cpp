// An assembly's types, structures and enumerations with their members, walked through the numbered operations
// of the entry, collections and nodes as the browsers walk them.
#include "dna_walk.h"

namespace {

using dnatest::CallSlot;
using dnatest::NodeText;

// Reads a metadata file into an entry and walks its tree by slot number, as CallSlot calls a
// method by its place in the object's table. The entry gives the collection of root types, a
// collection gives nodes, and a type node gives its fields or further collections of methods and
// nested types. SetUp makes the entry from the shared kSales text, and TearDown releases it. Each
// node and collection a test receives carries a reference that the test has to release, whatever
// happens to the object it came from.
class AssemblyTreeTest : public dnatest::AssemblyTest {
 protected:
  void SetUp() override {
    AssemblyTest::SetUp();
    // Starts as a failure, so a call that never sets the result cannot pass the check below.
    HRESULT result = E_FAIL;
    m_entry = dnatest::CreateEntryAsTheBrowsersDo(WriteMetadata("sales.qxm", dnatest::kSales), &result);
    ASSERT_EQ(S_OK, result);
    ASSERT_NE(nullptr, m_entry);
  }
  void TearDown() override {
    // Null when SetUp failed, as TearDown runs even then, or when a test has already released the
    // entry itself.
    if (m_entry) m_entry->Release();
    AssemblyTest::TearDown();
  }
  // The first node of the root collection with that short name, referenced; null when there is none.
  IUnknown* RootType(const std::u16string& name) {
    IUnknown* types = nullptr;
    if (FAILED(CallSlot<HRESULT>(m_entry, 6, LONG{1}, &types))) return nullptr;
    IUnknown* found = nullptr;
    // Nodes hands over a reference for each node. The first match keeps its reference for the
    // caller; the rest, later nodes of the same name included, are released here.
    for (IUnknown* node : dnatest::Nodes(types)) {
      if (!found && NodeText(node, 3) == name) {
        found = node;
      } else {
        node->Release();
      }
    }
    types->Release();
    return found;
  }
  IQX_DNAEntry* m_entry = nullptr;
};

TEST_F(AssemblyTreeTest, TheTreeHoldsEveryDeclarationInFileOrder) {
  // Indentation shows nesting. Namespaces give no node of their own: Period stands at the root,
  // and Sales.Reports appears just in its full name. Global lies in no namespace, so its short and
  // full names are the same.
  EXPECT_EQ((std::vector<std::u16string>{
                u"class Order = Sales.Order",
                u"  property Customer | string Customer | Sales.Order.Customer",
                u"  property Count | int Count | Sales.Order.Count",
                u"  method GetTotal(int currency, string code) returns decimal | Sales.Order.GetTotal",
                u"  method Clear() | Sales.Order.Clear",
                u"  class Line = Sales.Order.Line",
                u"    property Quantity | int Quantity | Sales.Order.Line.Quantity",
                u"  struct Money = Sales.Order.Money",
                u"    property Amount | decimal Amount | Sales.Order.Money.Amount",
                u"  enum State = Sales.Order.State",
                u"    field Open = 0",
                u"    field Shipped = 5",
                u"    field Closed = 6",
                u"struct Period = Sales.Reports.Period",
                u"  property From | DateTime From | Sales.Reports.Period.From",
                u"  method Days() returns int | Sales.Reports.Period.Days",
                u"enum Channel = Sales.Channel",
                u"  field Web = -1",
                u"  field Shop = 0",
                u"enum Empty = Sales.Empty",
                u"class Global = Global",
            }),
            dnatest::RenderEntry(m_entry));
}

TEST_F(AssemblyTreeTest, CollectionsStartAgainAfterResetAndEndWithNothing) {
  IUnknown* types = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_entry, 6, LONG{1}, &types));
  std::vector<std::u16string> first, second;
  for (IUnknown* node : dnatest::Nodes(types)) {
    first.push_back(NodeText(node, 3));
    node->Release();
  }
  // Both start with values the call would not give, so the checks below show that it overwrites
  // them at the end of the collection.
  IUnknown* node = reinterpret_cast<IUnknown*>(1);
  ULONG fetched = 7;
  EXPECT_EQ(S_FALSE, CallSlot<HRESULT>(types, 3, ULONG{1}, &node, &fetched));
  EXPECT_EQ(nullptr, node);
  EXPECT_EQ(0u, fetched);
  // The collection stands at its end here, so this walk finds names only because Nodes starts it
  // over.
  for (IUnknown* again : dnatest::Nodes(types)) {
    second.push_back(NodeText(again, 3));
    again->Release();
  }
  EXPECT_EQ((std::vector<std::u16string>{u"Order", u"Period", u"Channel", u"Empty", u"Global"}), first);
  EXPECT_EQ(first, second);
  types->Release();
  // The variable still holds the released collection's address, so the null expected next shows
  // that a refused call clears its output.
  EXPECT_EQ(E_INVALIDARG, CallSlot<HRESULT>(m_entry, 6, LONG{2}, &types));
  EXPECT_EQ(nullptr, types);
}

TEST_F(AssemblyTreeTest, NodesOutliveTheEntryAndTheirCollections) {
  IUnknown* order = RootType(u"Order");
  ASSERT_NE(nullptr, order);
  IUnknown* nested = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(order, 8, &IID_IQX_DNANestedTypes, &nested));
  // These nodes are used after the collection, the entry and the parent type have been released;
  // their own references have to keep alive whatever they read.
  std::vector<IUnknown*> types = dnatest::Nodes(nested);
  nested->Release();
  m_entry->Release();
  // Cleared so that TearDown does not release the entry again.
  m_entry = nullptr;
  order->Release();
  // Line, Money and State, in that order, so index 2 is the enumeration, whose fields are Open,
  // Shipped and Closed.
  ASSERT_EQ(3u, types.size());
  EXPECT_EQ(u"Sales.Order.State", NodeText(types[2], 4));
  LONG count = 0;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(types[2], 23, &count));
  EXPECT_EQ(3, count);
  for (IUnknown* type : types) type->Release();
}

TEST_F(AssemblyTreeTest, NodesRefuseWhatTheirKindDoesNotHave) {
  IUnknown* order = RootType(u"Order");
  IUnknown* channel = RootType(u"Channel");
  IUnknown* period = RootType(u"Period");
  ASSERT_TRUE(order && channel && period);
  IUnknown* out = nullptr;
  LONG count = -1;
  struct Case {
    const char* name;
    HRESULT result;
    HRESULT expected;
  };
  // Channel has two fields and there is room for four, so asking for three is refused for the
  // count, not for lack of space.
  QX_DNAFieldRecord records[4] = {};
  // The calls run here, in order, while the array is filled; the loop below just compares. They
  // share out, count and records, so the checks after the loop see what all of them together left
  // behind.
  const Case cases[] = {
      {"methods asked with the properties' id", CallSlot<HRESULT>(order, 22, &IID_IQX_DNAProperties, &out),
       E_NOINTERFACE},
      {"nested types asked with the methods' id", CallSlot<HRESULT>(order, 8, &IID_IQX_DNAMethods, &out),
       E_NOINTERFACE},
      {"methods of an enumeration", CallSlot<HRESULT>(channel, 22, &IID_IQX_DNAMethods, &out), E_FAIL},
      {"nested types of a type without", CallSlot<HRESULT>(period, 8, &IID_IQX_DNANestedTypes, &out), E_FAIL},
      {"fields of a class", CallSlot<HRESULT>(order, 23, &count), E_FAIL},
      {"more fields than there are", CallSlot<HRESULT>(channel, 24, LONG{3}, records), E_INVALIDARG},
      {"fields into no records", CallSlot<HRESULT>(channel, 24, LONG{2}, static_cast<QX_DNAFieldRecord*>(nullptr)),
       E_POINTER},
      {"no fields asked", CallSlot<HRESULT>(channel, 24, LONG{0}, records), S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.result);
  }
  EXPECT_EQ(nullptr, out);
  // Went in as -1, so the refused call on a class has set it to 0.
  EXPECT_EQ(0, count);
  // Neither the refused requests nor the one for no fields wrote a record.
  EXPECT_EQ(nullptr, records[0].text);
  // Neither "Enum" nor "Struct" is a property of a method, nor of a class; other names of no node.
  IUnknown* methods = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(order, 22, &IID_IQX_DNAMethods, &methods));
  std::vector<IUnknown*> members = dnatest::Nodes(methods);
  ASSERT_FALSE(members.empty());
  EXPECT_FALSE(dnatest::HasProperty(members[0], u"Enum") || dnatest::HasProperty(members[0], u"Struct"));
  EXPECT_FALSE(dnatest::HasProperty(order, u"Enum") || dnatest::HasProperty(order, u"Struct"));
  // Property names are matched by case, so the lower-case form is refused even on an enumeration.
  EXPECT_FALSE(dnatest::HasProperty(channel, u"enum"));
  EXPECT_FALSE(dnatest::HasProperty(period, u"Label"));
  for (IUnknown* member : members) member->Release();
  methods->Release();
  order->Release();
  channel->Release();
  period->Release();
}

// A carriage return that is not a line's end (a file edited by hand, mixed line ends) separates words as a blank
// does; it never ends up in a member's text, where writing the member again would turn it into a line end.
TEST_F(AssemblyTreeTest, CarriageReturnsInsideLinesSeparateWordsAsBlanks) {
  // Stray carriage returns stand between two words, after the last word, beside a bracket and
  // doubled before the line feed; some lines end in a line feed after a blank.
  const char kStray[] =
      "assembly Stray\r\n"
      "class Order\r\n"
      "  property int\rCount\r \r\n"
      "  method Open(string customer) returns int\r \n"
      "  method Close( int order\r)\r\r\n"
      "end class\r\r\n"
      "end assembly\r\n";
  // The same declarations with single blanks and bare line feeds.
  const char kPlain[] =
      "assembly Stray\n"
      "class Order\n"
      "  property int Count\n"
      "  method Open(string customer) returns int\n"
      "  method Close(int order)\n"
      "end class\n"
      "end assembly\n";
  HRESULT result = E_FAIL;
  IQX_DNAEntry* stray = dnatest::CreateEntryAsTheBrowsersDo(WriteMetadata("stray.qxm", kStray), &result);
  ASSERT_EQ(S_OK, result);
  IQX_DNAEntry* plain = dnatest::CreateEntryAsTheBrowsersDo(WriteMetadata("plain.qxm", kPlain), &result);
  ASSERT_EQ(S_OK, result);
  // Spelled out as well as compared with the plain file, since the comparison alone would pass if
  // both were read wrongly in the same way.
  EXPECT_EQ((std::vector<std::u16string>{
                u"class Order = Order",
                u"  property Count | int Count | Order.Count",
                u"  method Open(string customer) returns int | Order.Open",
                u"  method Close(int order) | Order.Close",
            }),
            dnatest::RenderEntry(stray));
  EXPECT_EQ(dnatest::RenderEntry(plain), dnatest::RenderEntry(stray));
  stray->Release();
  plain->Release();
}

}  // namespace
