// Orvalang calls into other modules, as such a function sees them: arguments read in order with their null
// flags, results as records of value, flag word and type word, by-reference variables and arrays of texts
// stored through the handles the reads give, and reads past the frame's end answered without harm.
#include <qxvm190.h>

#include <string>
#include <vector>

namespace {

// A null pointer makes a null text, while u"" makes an empty text that is not null. The argument
// borrows the pointer, so the text must outlive the frame.
VmCallArgument TextArgument(const char16_t* text) {
  VmCallArgument argument{};
  argument.type = VM_TYPE_STRING;
  argument.text = text;
  argument.flags = text ? 0 : VM_VALUE_NULL;
  return argument;
}

// The number is stored even when the argument is null, so a read that ignored the flag would show:
// NumberArgument(VM_TYPE_LONG, 7, true) holds 7 but must read as 0.
VmCallArgument NumberArgument(WORD type, LONG value, bool isNull = false) {
  VmCallArgument argument{};
  argument.type = type;
  argument.number = value;
  argument.flags = isNull ? VM_VALUE_NULL : 0;
  return argument;
}

// Describes a variable passed by reference, with no value yet. The extra flags join the null flag,
// as VM_VALUE_ARRAY does for an array; the cast is needed because | on two WORDs gives an int.
VmCallArgument VariableArgument(WORD type, bool isNull = false, WORD more = 0) {
  VmCallArgument argument{};
  argument.type = type;
  argument.byReference = 1;
  argument.flags = static_cast<WORD>((isNull ? VM_VALUE_NULL : 0) | more);
  return argument;
}

// Two texts in, their total length out; null when either was null, -1 when both are empty. This is how the
// exported functions set their results.
LONG TotalLength(VmCallFrame* frame, LONG) {
  // Each read moves the frame on to its next argument, so the two reads stand in separate
  // statements that fix their order.
  LONG firstNull = 0, secondNull = 0;
  std::u16string first = VmGetArgText(frame, &firstNull);
  std::u16string second = VmGetArgText(frame, &secondNull);
  LONG total = static_cast<LONG>(first.size() + second.size());
  // A null text reads as empty, so null and u"de" give the value 2 with the null bit set: 0x0500
  // becomes 0x0501. A total of 0 becomes -1, and the null bit is worked out apart from the value.
  VmResultRecord result{total ? total : -1, static_cast<WORD>(VM_RESULT_FLAGS | (firstNull || secondNull ? 1 : 0)),
                        VM_TYPE_INTEGER};
  VmSetReturn(frame, &result);
  return 1;
}

class CallFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pool = ShrHeapCreate(0);
    ASSERT_NE(nullptr, m_pool);
  }
  void TearDown() override { ShrHeapDestroy(m_pool); }
  // The frame points into the caller's vector, so the vector must outlive it and must not grow. In
  // return, stores made through the frame can be checked directly in the vector's elements.
  VmCallFrame Frame(std::vector<VmCallArgument>& arguments) {
    return VmCallFrame{m_pool, 0, arguments.data(), static_cast<LONG>(arguments.size())};
  }
  ShrPool* m_pool = nullptr;
};

TEST_F(CallFrameTest, ReadsTakeTheArgumentsInOrderWithTheirNullFlags) {
  std::vector<VmCallArgument> arguments = {TextArgument(u"git"),
                                           TextArgument(nullptr),
                                           NumberArgument(VM_TYPE_BOOLEAN, 5),
                                           NumberArgument(VM_TYPE_BOOLEAN, 1, true),
                                           NumberArgument(VM_TYPE_LONG, -42),
                                           NumberArgument(VM_TYPE_LONG, 7, true),
                                           VariableArgument(VM_TYPE_STRING),
                                           VariableArgument(VM_TYPE_LONG, true)};
  VmCallFrame frame = Frame(arguments);
  // Starts at a value no read gives, so the first check for 0 proves that the read wrote the flag.
  LONG isNull = -1;
  EXPECT_EQ(u"git", std::u16string(VmGetArgText(&frame, &isNull)));
  EXPECT_EQ(0, isNull);
  EXPECT_EQ(u"", std::u16string(VmGetArgText(&frame, &isNull)));
  EXPECT_EQ(1, isNull);
  EXPECT_NE(0, VmGetArg(&frame, &isNull));
  EXPECT_EQ(0, isNull);
  // The argument holds 1 but is null, so the read gives 0; the null long that holds 7 does the
  // same below.
  EXPECT_EQ(0, VmGetArg(&frame, &isNull));
  EXPECT_EQ(1, isNull);
  EXPECT_EQ(-42, VmGetArgOut(&frame, &isNull));
  EXPECT_EQ(0, isNull);
  EXPECT_EQ(0, VmGetArgOut(&frame, &isNull));
  EXPECT_EQ(1, isNull);
  const VmValueRecord* text = VmGetArgValue(&frame, &isNull);
  EXPECT_EQ(0, isNull);
  // The handle is the address of the argument itself, which is how a later store finds the
  // variable.
  EXPECT_EQ(&arguments[6], text->handle);
  EXPECT_EQ(0, text->flags & VM_VALUE_NULL);
  // The null flag pointer may be left out; the record's own flags still tell that the variable is
  // null.
  const VmValueRecord* number = VmGetArgValue(&frame, nullptr);
  EXPECT_EQ(&arguments[7], number->handle);
  EXPECT_EQ(VM_VALUE_NULL, number->flags & VM_VALUE_NULL);
  EXPECT_EQ(0, frame.misreads);
}

TEST_F(CallFrameTest, TheResultRecordCarriesValueNullBitAndType) {
  struct Case {
    const char* name;
    const char16_t* first;
    const char16_t* second;
    LONG value;
    WORD flags;
  };
  const Case cases[] = {{"two texts", u"abc", u"de", 5, 0x0500},
                        {"first null", nullptr, u"de", 2, 0x0501},
                        {"second null", u"abc", nullptr, 3, 0x0501},
                        {"both empty", u"", u"", -1, 0x0500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VmCallArgument> arguments = {TextArgument(c.first), TextArgument(c.second)};
    VmCallFrame frame = Frame(arguments);
    EXPECT_EQ(1, TotalLength(&frame, 0));
    ASSERT_EQ(1, frame.returned);
    EXPECT_EQ(c.value, frame.result.value);
    EXPECT_EQ(c.flags, frame.result.flags);
    EXPECT_EQ(VM_TYPE_INTEGER, frame.result.type);
  }
  // As it lies in memory: the value, then the flag word, then the type word.
  VmResultRecord boolean{1, VM_RESULT_FLAGS | VM_VALUE_NULL, VM_TYPE_BOOLEAN};
  std::vector<VmCallArgument> none;
  VmCallFrame frame = Frame(none);
  ASSERT_EQ(1, VmSetReturn(&frame, &boolean));
  // Reads the record as four 16-bit words. The 32-bit value 1 lies low word first as 1, 0, then
  // come the flags 0x0500 | 1 = 0x0501 and the type word 7. The function's caller depends on this
  // layout.
  const auto* words = reinterpret_cast<const WORD*>(&frame.result);
  EXPECT_EQ((std::vector<WORD>{1, 0, 0x0501, 7}), std::vector<WORD>(words, words + 4));
  EXPECT_EQ(0, VmSetReturn(&frame, nullptr));
  EXPECT_EQ(0, VmSetReturn(nullptr, &boolean));
}

TEST_F(CallFrameTest, StoresGoIntoTheVariablesOfTheirType) {
  std::vector<VmCallArgument> arguments = {VariableArgument(VM_TYPE_STRING, true), VariableArgument(VM_TYPE_BOOLEAN),
                                           VariableArgument(VM_TYPE_LONG, true), VariableArgument(VM_TYPE_STRING)};
  // Gives the variable a text beforehand, so that the store of a null pointer can be seen to clear
  // it.
  arguments[3].text = u"before";
  VmCallFrame frame = Frame(arguments);
  // The handle is taken out of each record at once, before the next read, and only the handles are
  // kept.
  void* text = VmGetArgValue(&frame, nullptr)->handle;
  void* flag = VmGetArgValue(&frame, nullptr)->handle;
  void* count = VmGetArgValue(&frame, nullptr)->handle;
  void* cleared = VmGetArgValue(&frame, nullptr)->handle;
  LPWSTR copy = ShrHeapStrDup(m_pool, u"C:\\work", 0);
  EXPECT_EQ(1, VmSetRefString(&frame, text, copy, 0));
  // Any value other than zero is stored as 1, so the 9 given here reads back as 1 below.
  EXPECT_EQ(1, VmStoreBoolean(&frame, flag, 9, 0));
  EXPECT_EQ(1, VmStoreLong(&frame, count, 5, 0));
  EXPECT_EQ(1, VmSetRefString(&frame, cleared, nullptr, 0));
  // The variable holds the very pointer that was passed, not a copy, which is why the text is
  // allocated from the frame's pool first.
  EXPECT_EQ(copy, arguments[0].text);
  EXPECT_EQ(0, arguments[0].flags & VM_VALUE_NULL);
  EXPECT_EQ(1, arguments[1].number);
  EXPECT_EQ(5, arguments[2].number);
  EXPECT_EQ(0, arguments[2].flags & VM_VALUE_NULL);
  EXPECT_EQ(nullptr, arguments[3].text);
  EXPECT_EQ(VM_VALUE_NULL, arguments[3].flags & VM_VALUE_NULL);

  // A store of another type, or through a handle that is not one of this frame's variables, changes nothing.
  std::vector<VmCallArgument> others = {VariableArgument(VM_TYPE_STRING)};
  VmCallFrame other = Frame(others);
  void* foreign = VmGetArgValue(&other, nullptr)->handle;
  struct Refused {
    const char* name;
    LONG stored;
  };
  // The stores run while this array is being filled, in the order written; the loop only looks at
  // their results. The handle one byte into a variable shows that an address within the arguments
  // is not enough: it must be the start of one.
  const Refused refused[] = {
      {"text into a long", VmSetRefString(&frame, count, u"x", 0)},
      {"boolean into a text", VmStoreBoolean(&frame, text, 1, 0)},
      {"long into a boolean", VmStoreLong(&frame, flag, 1, 0)},
      {"another frame's variable", VmSetRefString(&frame, foreign, u"x", 0)},
      {"inside a variable", VmStoreLong(&frame, reinterpret_cast<char*>(count) + 1, 1, 0)},
      {"no handle", VmStoreLong(&frame, nullptr, 1, 0)},
      {"no frame", VmStoreLong(nullptr, count, 1, 0)},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(0, r.stored);
  }
  // The values of the earlier stores are still in place, so a refused store did not write before
  // it returned 0.
  EXPECT_EQ(copy, arguments[0].text);
  EXPECT_EQ(1, arguments[1].number);
  EXPECT_EQ(5, arguments[2].number);
  EXPECT_EQ(nullptr, others[0].text);
}

TEST_F(CallFrameTest, AnArrayOfTextsIsFilledSlotBySlotAndStored) {
  std::vector<VmCallArgument> arguments = {VariableArgument(VM_TYPE_STRING, true, VM_VALUE_ARRAY)};
  VmCallFrame frame = Frame(arguments);
  LONG isNull = 0;
  const VmValueRecord* target = VmGetArgValue(&frame, &isNull);
  EXPECT_EQ(1, isNull);
  EXPECT_EQ(VM_VALUE_ARRAY, target->flags & VM_VALUE_ARRAY);
  VmArray* array = VmArrayGet(&frame, VM_ARRAY_STRINGS, 0);
  ASSERT_NE(nullptr, array);
  EXPECT_EQ(0, array->count);
  // More than fit at first, so the slots are moved while they are filled.
  std::vector<std::u16string> names;
  for (int i = 0; i < 20; ++i) names.push_back(u"provider " + text::FromUtf8(std::to_string(i)));
  for (size_t i = 0; i < names.size(); ++i) {
    // The slot pointer is used at once and not kept, since a later VmArraySet may move the slots.
    // The array pointer itself stays the same throughout, as the check after the store shows.
    VmArraySlot* slot = VmArraySet(&frame, array, static_cast<LONG>(i));
    ASSERT_NE(nullptr, slot);
    // Each text is copied into the frame's pool, so the array doesn't depend on the strings in
    // names.
    slot->value = ShrHeapStrDup(frame.pool, names[i].c_str(), frame.stringMode);
    slot->typeWord = VM_ELEMENT_STRING;
  }
  ASSERT_EQ(1, VmSetRefValue(&frame, target->handle, array, 0, 0));
  EXPECT_EQ(0, arguments[0].flags & VM_VALUE_NULL);
  ASSERT_EQ(array, arguments[0].array);
  ASSERT_EQ(20, array->count);
  std::vector<std::u16string> stored;
  for (LONG i = 0; i < array->count; ++i) {
    EXPECT_EQ(0x60D00u, array->slots[i].typeWord);
    stored.push_back(static_cast<LPCWSTR>(array->slots[i].value));
  }
  EXPECT_EQ(names, stored);

  // A slot far on leaves the ones between empty.
  ASSERT_NE(nullptr, VmArraySet(&frame, array, 30));
  // The count is the highest index set plus one, here 30 + 1 = 31, though only 21 slots were asked
  // for.
  EXPECT_EQ(31, array->count);
  EXPECT_EQ(nullptr, array->slots[25].value);
  EXPECT_EQ(0u, array->slots[25].typeWord);

  std::vector<VmCallArgument> others = {VariableArgument(VM_TYPE_STRING, false, VM_VALUE_ARRAY),
                                        VariableArgument(VM_TYPE_STRING)};
  VmCallFrame other = Frame(others);
  void* otherArray = VmGetArgValue(&other, nullptr)->handle;
  void* plainText = VmGetArgValue(&other, nullptr)->handle;
  EXPECT_EQ(nullptr, VmArrayGet(&frame, 0x1FFFF, 0));
  EXPECT_EQ(nullptr, VmArrayGet(nullptr, VM_ARRAY_STRINGS, 0));
  EXPECT_EQ(nullptr, VmArraySet(&frame, array, -1));
  // The count for this index would be 2147483648, which a LONG can't hold.
  EXPECT_EQ(nullptr, VmArraySet(&frame, array, 0x7FFFFFFF));
  // An array belongs to the frame that made it: another frame can neither set its slots nor store
  // it in a variable.
  EXPECT_EQ(nullptr, VmArraySet(&other, array, 0));
  EXPECT_EQ(0, VmSetRefValue(&other, otherArray, array, 0, 0));
  VmArray* ownArray = VmArrayGet(&other, VM_ARRAY_STRINGS, 0);
  EXPECT_EQ(0, VmSetRefValue(&other, plainText, ownArray, 0, 0));
  EXPECT_EQ(0, VmSetRefValue(&other, otherArray, nullptr, 0, 0));
  // The same handle and array that appeared in refused calls are accepted together, so those
  // refusals came from the pairing: a plain text variable, or no array.
  EXPECT_EQ(1, VmSetRefValue(&other, otherArray, ownArray, 0, 0));
}

TEST_F(CallFrameTest, ReadsPastTheEndOrOfAnotherKindTakeNothing) {
  std::vector<VmCallArgument> arguments = {TextArgument(u"only"), NumberArgument(VM_TYPE_LONG, 3)};
  VmCallFrame frame = Frame(arguments);
  LONG isNull = 0;
  // A boolean read of a text takes it as a misread, and the next read finds the next argument.
  EXPECT_EQ(0, VmGetArg(&frame, &isNull));
  EXPECT_EQ(1, isNull);
  // The misread has used up the text, so this read finds the long 3 and not the text again.
  EXPECT_EQ(3, VmGetArgOut(&frame, &isNull));
  EXPECT_EQ(0, isNull);
  // Past the end: every kind of read answers null.
  isNull = 0;
  EXPECT_EQ(u"", std::u16string(VmGetArgText(&frame, &isNull)));
  EXPECT_EQ(1, isNull);
  isNull = 0;
  EXPECT_EQ(0, VmGetArg(&frame, &isNull));
  EXPECT_EQ(1, isNull);
  isNull = 0;
  EXPECT_EQ(0, VmGetArgOut(&frame, &isNull));
  EXPECT_EQ(1, isNull);
  isNull = 0;
  const VmValueRecord* none = VmGetArgValue(&frame, &isNull);
  // Even past the end the caller gets a record, never a null pointer, so it can read the handle
  // and flags without a test. The null handle is then refused by the store below.
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(1, isNull);
  EXPECT_EQ(nullptr, none->handle);
  EXPECT_EQ(VM_VALUE_NULL, none->flags & VM_VALUE_NULL);
  EXPECT_EQ(0, VmSetRefString(&frame, none->handle, u"x", 0));
  // One read of the wrong kind and four past the end make 5; the refused store does not count. The
  // position stays at 2, the number of arguments, however often the frame is read past its end.
  EXPECT_EQ(5, frame.misreads);
  EXPECT_EQ(2, frame.next);

  // A frame without arguments, with a broken count, or none at all.
  VmCallFrame empty{m_pool, 0, nullptr, 3};
  // The count says 3 but there is no argument array, so the read must treat the frame as having no
  // arguments instead of trusting the count.
  EXPECT_EQ(u"", std::u16string(VmGetArgText(&empty, nullptr)));
  EXPECT_EQ(1, empty.misreads);
  EXPECT_EQ(0, VmGetArgOut(nullptr, &isNull));
  EXPECT_EQ(1, isNull);
  EXPECT_EQ(nullptr, VmGetArgValue(nullptr, nullptr)->handle);
  EXPECT_EQ(u"", std::u16string(VmGetArgText(nullptr, nullptr)));
}

}  // namespace
