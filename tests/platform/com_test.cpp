// COM basics: identifiers as text, BSTR, VARIANT conversions, class registration and streams on global memory.
#include <windows.h>

#include <gtest/gtest.h>
#include <testkit/testkit.h>

#include <cstring>

namespace {

// Walks through the COM basics: identifiers as text, BSTR lengths, VARIANT conversions, class
// registration and memory streams. One sample identifier serves as the value to parse, the
// registry entry to resolve and the class to create. Much of what is checked concerns ownership:
// who frees a string, how many references a factory holds, and when a stream's memory goes.
// Several tests are sequences in which later checks rest on the state left by earlier ones, so
// their steps cannot be reordered freely.
constexpr GUID kSample = {0x4D291CC0, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};

TEST(Guid, TextRoundTrips) {
  struct Case {
    const char* name;
    GUID guid;
    const char16_t* text;
  };
  const Case cases[] = {
      {"sample", kSample, u"{4D291CC0-070B-11D3-810B-00104BA05E59}"},
      {"null", GUID_NULL, u"{00000000-0000-0000-0000-000000000000}"},
      {"dispatch", IID_IDispatch, u"{00020400-0000-0000-C000-000000000046}"},
      {"all ones", {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
       u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 32 digits, 4 dashes and 2 braces make 38 characters, and the terminator makes 39; the
    // returned count includes it.
    WCHAR buffer[39];
    ASSERT_EQ(39, StringFromGUID2(c.guid, buffer, 39));
    EXPECT_EQ(std::u16string(c.text), buffer);
    GUID back{};
    ASSERT_EQ(S_OK, CLSIDFromString(buffer, &back));
    EXPECT_TRUE(IsEqualGUID(c.guid, back));
    IID iid{};
    ASSERT_EQ(S_OK, IIDFromString(buffer, &iid));
    EXPECT_TRUE(IsEqualIID(c.guid, iid));
    // This form allocates the text itself, and the caller has to give it back with CoTaskMemFree.
    LPOLESTR allocated = nullptr;
    ASSERT_EQ(S_OK, StringFromCLSID(c.guid, &allocated));
    EXPECT_EQ(std::u16string(c.text), allocated);
    CoTaskMemFree(allocated);
  }
  GUID lower{};
  ASSERT_EQ(S_OK, CLSIDFromString(u"{4d291cc0-070b-11d3-810b-00104ba05e59}", &lower));
  EXPECT_TRUE(IsEqualGUID(kSample, lower)) << "hex digits in either case";
}

TEST(Guid, MalformedTextIsRefusedAndLeavesTheResult) {
  const char16_t* bad[] = {
      u"",
      u"{4D291CC0-070B-11D3-810B-00104BA05E59",    // no closing brace
      u"4D291CC0-070B-11D3-810B-00104BA05E59}",    // no opening brace
      u"{4D291CC0-070B-11D3-810B-00104BA05E5}",    // one digit short
      u"{4D291CC0-070B-11D3-810B-00104BA05E590}",  // one digit long
      u"{4D291CC0_070B-11D3-810B-00104BA05E59}",   // wrong separator
      u"{4D291CC0-070B-11D3-810B-00104BA05EZ9}",   // not hex
      u"{4D291CC0-070B-11D3-810B00-104BA05E59}",   // dash moved
      u"{ 4D291CC0-070B-11D3-810B-00104BA05E59}",
  };
  for (const char16_t* text : bad) {
    SCOPED_TRACE(text::ToUtf8(text));
    // Starts as a non-null identifier, so a failed parse that cleared the result would be noticed.
    GUID clsid = kSample;
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(text, &clsid));
    EXPECT_TRUE(IsEqualGUID(kSample, clsid)) << "a failed parse changes nothing";
    IID iid = kSample;
    // Refuses the same texts as CLSIDFromString but with another code, so callers cannot test both
    // for one value.
    EXPECT_EQ(E_INVALIDARG, IIDFromString(text, &iid));
    EXPECT_TRUE(IsEqualGUID(kSample, iid));
  }
  // Room for the 38 characters but not the null: the call returns 0 instead of cutting the text
  // short.
  WCHAR small[38];
  EXPECT_EQ(0, StringFromGUID2(kSample, small, 38)) << "no room for the terminator";
  EXPECT_EQ(E_INVALIDARG, CLSIDFromString(u"{4D291CC0-070B-11D3-810B-00104BA05E59}", nullptr));
}

class ProgIdTest : public testkit::Sandbox {};

TEST_F(ProgIdTest, NamesResolveThroughTheClassesRoot) {
  HKEY key = nullptr;
  // A program name is a key under the classes root, and the default value of its CLSID subkey
  // holds the identifier as text.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CLASSES_ROOT, u"Orvanta.Sample\\CLSID", &key));
  const char16_t value[] = u"{4D291CC0-070B-11D3-810B-00104BA05E59}";
  // The null name means the key's default value; sizeof counts bytes and includes the terminator,
  // as REG_SZ data should.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value)));
  RegCloseKey(key);
  GUID clsid{};
  // Text that is not a braced identifier is looked up as a program name, and key names ignore
  // case.
  EXPECT_EQ(S_OK, CLSIDFromString(u"orvanta.sample", &clsid));
  EXPECT_TRUE(IsEqualGUID(kSample, clsid));
  EXPECT_EQ(S_OK, CLSIDFromProgID(u"Orvanta.Sample", &clsid));
  // An unknown name gives the same code as malformed text.
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"Orvanta.Missing", &clsid));
}

TEST(Bstr, LengthsComeFromThePrefixNotTheTerminator) {
  BSTR plain = SysAllocString(u"Library");
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(7u, SysStringLen(plain));
  // The byte length is twice the character count, and neither includes the terminator.
  EXPECT_EQ(14u, SysStringByteLen(plain));
  EXPECT_EQ(std::u16string(u"Library"), plain);

  const char16_t withNul[] = {u'a', u'\0', u'b'};
  // The length is given because a scan for the terminator would stop after "a". The allocation
  // adds its own null behind the three characters, at index 3.
  BSTR embedded = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(3u, SysStringLen(embedded)) << "an embedded null is part of the text";
  EXPECT_EQ(u'b', embedded[2]);
  EXPECT_EQ(u'\0', embedded[3]);

  // With no source text this reserves room for four characters; they are compared by explicit
  // length, since the first null would otherwise end the string.
  BSTR empty = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(4u, SysStringLen(empty));
  EXPECT_EQ(std::u16string(4, u'\0'), std::u16string(empty, 4));

  // The new text lies inside the string being replaced, so it must be copied before the old string
  // is freed. plain then points to the new string, "rary".
  EXPECT_TRUE(SysReAllocString(&plain, plain + 3));  // from inside itself
  EXPECT_EQ(std::u16string(u"rary"), plain);
  // A null BSTR counts as empty text: its length is 0 and freeing it does nothing.
  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  EXPECT_EQ(0u, SysStringLen(nullptr));
  SysFreeString(nullptr);
  SysFreeString(plain);
  SysFreeString(embedded);
  SysFreeString(empty);
}

TEST(Variant, ConversionsAmongNumbersBooleansAndText) {
  struct Case {
    const char* name;
    VARIANT from;
    VARTYPE to;
    USHORT flags;
    HRESULT result;
    const char16_t* text;  // expected BSTR, or null
    LONG number;           // expected VT_I4/VT_BOOL value
  };
  auto i4 = [](LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
  };
  auto r8 = [](double v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
  };
  // VARIANT_TRUE is -1, not 1, which is why true turns into the text "-1" unless VARIANT_ALPHABOOL
  // asks for a word.
  auto boolean = [](bool v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
  };
  // Halves go to the even neighbour: 2.5 gives 2, while 3.5 gives 4. 70000 is above 32767, the
  // largest VT_I2, and must fail rather than wrap.
  const Case cases[] = {
      {"int to text", i4(-42), VT_BSTR, 0, S_OK, u"-42", 0},
      {"true to text", boolean(true), VT_BSTR, 0, S_OK, u"-1", 0},
      {"true to alpha text", boolean(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, u"True", 0},
      {"double rounds to even", r8(2.5), VT_I4, 0, S_OK, nullptr, 2},
      {"double rounds up", r8(3.5), VT_I4, 0, S_OK, nullptr, 4},
      {"int to bool", i4(5), VT_BOOL, 0, S_OK, nullptr, VARIANT_TRUE},
      {"too big for short", i4(70000), VT_I2, 0, DISP_E_OVERFLOW, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(c.result, VariantChangeType(&result, &c.from, c.flags, c.to));
    if (FAILED(c.result)) {
      EXPECT_EQ(VT_EMPTY, result.vt) << "a failure leaves the target";
      // There is nothing to clear, because the target is still VT_EMPTY.
      continue;
    }
    EXPECT_EQ(c.to, result.vt);
    if (c.text) {
      EXPECT_EQ(std::u16string(c.text), result.bstrVal);
    }
    if (c.to == VT_I4) {
      EXPECT_EQ(c.number, result.lVal);
    }
    if (c.to == VT_BOOL) {
      EXPECT_EQ(c.number, result.boolVal);
    }
    // Frees the BSTR a text conversion allocated; for the numeric cases it just resets the type.
    VariantClear(&result);
  }
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // Blanks around a number are accepted, so this converts to 17, whereas the trailing letter in
  // "17x" below is a type mismatch.
  text.bstrVal = SysAllocString(u" 17 ");
  VARIANT number;
  VariantInit(&number);
  EXPECT_EQ(S_OK, VariantChangeType(&number, &text, 0, VT_I4));
  EXPECT_EQ(17, number.lVal);
  SysReAllocString(&text.bstrVal, u"17x");
  EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&number, &text, 0, VT_I4));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&number, &text, 0, VT_BOOL)) << "\"17x\" is no boolean";
  VARIANT copy;
  VariantInit(&copy);
  EXPECT_EQ(S_OK, VariantCopy(&copy, &text));
  // Separate strings matter because both variants are cleared below, and each clear frees the BSTR
  // it holds.
  EXPECT_NE(copy.bstrVal, text.bstrVal) << "the copy owns its own text";
  EXPECT_EQ(std::u16string(u"17x"), copy.bstrVal);
  VariantClear(&copy);
  VariantClear(&text);
  EXPECT_EQ(VT_EMPTY, text.vt);
}

// A class object of this process, counting the objects it made.
class Counter final : public platform::ComObject<Counter, IUnknown> {};

// Counts references without ever deleting itself, so a test can keep it on the stack and read refs
// and made directly. It must then be revoked before it goes out of scope.
class CounterFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      // The pointer handed out carries its own reference, which the receiver has to release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    // Being built into an outer object is not supported, and such a request is not counted in
    // made.
    if (outer) return CLASS_E_NOAGGREGATION;
    ++made;
    // The local reference keeps the object alive during QueryInterface and is dropped on return,
    // leaving the caller's as the last one.
    platform::ComRef<Counter> counter(new Counter);
    return counter->QueryInterface(riid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  // The first reference stands for the test that declares the factory.
  int refs = 1;
  int made = 0;
};

TEST(ComRuntime, OnlyRegisteredClassesCanBeCreated) {
  // Starts as a non-null value so the check below can tell that a failed creation cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  // S_FALSE is still a success that has to be balanced, hence the two CoUninitialize calls at the
  // end. The refused mode change below adds none.
  EXPECT_EQ(S_FALSE, CoInitialize(nullptr)) << "already initialised";
  EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kSample, nullptr, CLSCTX_ALL, IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);

  CounterFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, CoRegisterClassObject(kSample, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
  EXPECT_EQ(2, factory.refs) << "the registration holds the factory";
  IUnknown* object = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)));
  EXPECT_EQ(1, factory.made);
  // Zero shows that the caller held the sole reference, with none left behind by the factory or
  // the runtime.
  EXPECT_EQ(0u, object->Release());
  // The class was registered for in-process use, so a request for a local server alone does not
  // match it.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kSample, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out))
      << "registered only in process";
  // Drops the registration's reference, taking refs from 2 back to 1. The factory is a local, so
  // this must happen before the test ends.
  EXPECT_EQ(S_OK, CoRevokeClassObject(cookie));
  EXPECT_EQ(1, factory.refs);
  EXPECT_EQ(CO_E_OBJNOTREG, CoRevokeClassObject(cookie));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kSample, nullptr, CLSCTX_ALL, IID_IUnknown, &out));
  CoUninitialize();
  CoUninitialize();
}

TEST(Stream, WritesGrowTheBlockAndClonesShareIt) {
  IStream* stream = nullptr;
  // Without a block the stream allocates its own, and TRUE lets it free the block with the last
  // stream.
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  const char data[] = "orvanta library";
  ULONG written = 0;
  // Writes 16 bytes, the 15 characters and the null, so the block can be compared as a C string
  // further down.
  ASSERT_EQ(S_OK, stream->Write(data, sizeof(data), &written));
  EXPECT_EQ(sizeof(data), written);
  STATSTG stat;
  // STATFLAG_NONAME leaves out the name, which the caller would otherwise have to free.
  ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
  EXPECT_EQ(sizeof(data), stat.cbSize.QuadPart);

  HGLOBAL block = nullptr;
  ASSERT_EQ(S_OK, GetHGlobalFromStream(stream, &block));
  // The block may be larger than the stream, so its size is just a lower bound check; Stat gives
  // the exact length.
  EXPECT_GE(GlobalSize(block), sizeof(data));
  auto* bytes = static_cast<char*>(GlobalLock(block));
  EXPECT_STREQ(data, bytes);
  GlobalUnlock(block);

  IStream* clone = nullptr;
  ASSERT_EQ(S_OK, stream->Clone(&clone));
  LARGE_INTEGER start{};
  // A clone starts at the position of the stream it came from, here the end, so it has to go back
  // before reading.
  ASSERT_EQ(S_OK, clone->Seek(start, STREAM_SEEK_SET, nullptr));
  char back[64] = {};
  ULONG read = 0;
  ASSERT_EQ(S_OK, clone->Read(back, 7, &read));
  EXPECT_EQ(7u, read);
  EXPECT_EQ(std::string("orvanta"), std::string(back, 7));
  ASSERT_EQ(S_OK, stream->Read(back, 8, &read));
  EXPECT_EQ(0u, read) << "each stream has its own position; the first is at the end";

  LARGE_INTEGER before{};
  // From position 16 this would land at -84, before the start, so the seek is refused.
  before.QuadPart = -100;
  EXPECT_EQ(STG_E_INVALIDFUNCTION, stream->Seek(before, STREAM_SEEK_CUR, nullptr));
  ULARGE_INTEGER size{};
  size.QuadPart = 4;
  // Shrinks the stream through the clone to show that the original sees the new size.
  ASSERT_EQ(S_OK, clone->SetSize(size));
  ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
  EXPECT_EQ(4u, stat.cbSize.QuadPart) << "the size is shared";
  // Each stream object has its own reference count, so this reaches 0 while the clone lives on;
  // the shared block has to outlast it.
  EXPECT_EQ(0u, stream->Release());
  EXPECT_EQ(0u, GlobalFlags(block) & GMEM_INVALID_HANDLE) << "the clone still holds the block";
  EXPECT_EQ(0u, clone->Release());
  EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(block)) << "freed with the last stream";
}

TEST(Stream, KeepsACallersBlockWhenAskedTo) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(block), "abc", 3);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, FALSE, &stream));
  // Zero-filled and one byte longer than the data, so the three bytes read end in a null for the
  // comparison. Asking for 4 yields 3, as the stream is as long as the block.
  char read[4] = {};
  ULONG count = 0;
  stream->Read(read, 4, &count);
  EXPECT_EQ(3u, count);
  EXPECT_STREQ("abc", read);
  // With FALSE the last release leaves the block alone, so freeing it is still up to the caller.
  stream->Release();
  EXPECT_EQ(3u, GlobalSize(block));
  EXPECT_EQ(nullptr, GlobalFree(block));
  EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(block, FALSE, &stream)) << "a freed block";
}

}  // namespace
