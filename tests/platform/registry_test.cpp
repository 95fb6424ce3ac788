// Keys, values, enumeration, deletion and the error codes of the registry calls.
#include "registry_fixture.h"

#include <algorithm>
#include <thread>

namespace {

// Calls the registry functions within one process and compares their return codes, sizes and bytes
// with fixed expectations. Most tests get a handle from the fixture's Create or Open, store
// something through it and read it back by another call, another handle or another spelling;
// larger sets of inputs run from tables whose labels name the failing row. Sizes of data count
// bytes, while lengths of names count characters, with room for the terminator on the way in and
// without it on the way out. Both are overwritten by the calls, which is why the tests set them
// again before reuse.
struct ValueCase {
  const char* label;
  const char16_t* name;
  DWORD type;
  Bytes data;
};

// Built anew on each call: once to write the values and once as the expectation, so the content
// has to be the same every time.
std::vector<ValueCase> ValueCases() {
  Bytes binary = {0x00, 0xFF, 0x10, 0x00, 0x7F};
  Bytes large(100000);
  // The pattern wraps at 256, so byte 37 is 259 - 256 = 3. Neighbouring bytes differ, and a
  // shifted or missing piece shows up in the comparison.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7);
  Bytes multi = StringBytes(u"one");
  // The empty string adds only its terminator, and that second zero character in a row ends the
  // list: "one", "two words", end.
  for (auto part : {StringBytes(u"two words"), StringBytes(u"")}) multi.insert(multi.end(), part.begin(), part.end());
  Bytes unterminated = {'a', 0, 'b', 0};
  // The type is a label that the store does not check against the data: a string of three bytes
  // and the unknown type 0x1234 must come back unchanged. A null name stands for the key's default
  // value.
  return {
      {"string", u"Name", REG_SZ, StringBytes(u"C:\\apps\\demo")},
      {"empty string", u"Empty", REG_SZ, StringBytes(u"")},
      {"string outside the BMP", u"Wide", REG_SZ, StringBytes(u"Müller 漢字 \U0001F600")},
      {"string without terminator", u"Bare", REG_SZ, unterminated},
      {"expandable string", u"Path", REG_EXPAND_SZ, StringBytes(u"%HOME%\\bin")},
      {"multi string", u"List", REG_MULTI_SZ, multi},
      {"dword", u"Count", REG_DWORD, NumberBytes<DWORD>(0xDEADBEEF)},
      {"qword", u"Big", REG_QWORD, NumberBytes<ULONGLONG>(0x0123456789ABCDEFULL)},
      {"binary with zeros", u"Blob", REG_BINARY, binary},
      {"large binary", u"Large", REG_BINARY, large},
      {"none without data", u"Marker", REG_NONE, {}},
      {"none with data", u"Opaque", REG_NONE, {1, 2, 3}},
      {"odd-sized string", u"Odd", REG_SZ, {'x', 0, 'y'}},
      {"type of its own", u"Custom", 0x1234, {9, 8}},
      {"default value", nullptr, REG_SZ, StringBytes(u"default")},
  };
}

}  // namespace

TEST_F(RegistryTest, ValuesRoundTripWithExactTypeAndBytes) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Orvanta\\Values");
  // All values are stored before the first is read, so one that disturbs another is noticed too.
  for (const auto& c : ValueCases()) Set(key, c.name, c.type, c.data);

  // Read back through a second handle, so nothing comes from the writer's handle.
  HKEY reader = Open(HKEY_CURRENT_USER, u"software\\orvanta\\values");
  for (const auto& c : ValueCases()) {
    SCOPED_TRACE(c.label);
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(ERROR_SUCCESS, Query(reader, c.name, type, data));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.data, data);
  }
}

TEST_F(RegistryTest, QueryAnswersSizeMoreDataAndMissing) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Orvanta");
  Set(key, u"Text", REG_SZ, StringBytes(u"abc"));

  DWORD type = 0, size = 0;
  // Without a data buffer the call succeeds and only reports type and size.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size));
  EXPECT_EQ(8u, size);  // three characters and the terminator
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);

  // One byte too small. The call fails but still puts the needed size into the variable, so a
  // caller can allocate and try again.
  BYTE small[7];
  size = sizeof small;
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, u"Text", nullptr, &type, small, &size));
  EXPECT_EQ(8u, size);

  // Four characters are exactly the 8 bytes needed, the smallest buffer that succeeds.
  WCHAR text[4];
  size = sizeof text;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"TEXT", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size));
  EXPECT_EQ(std::u16string(u"abc"), std::u16string(text));

  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size));
  // The null name asks for the default value, which counts as missing until it has been set.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size));
  // With every output left out, the call merely tests whether the value exists.
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Text", nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryTest, OverwritingKeepsOneValueUnderItsFirstSpelling) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Orvanta");
  Set(key, u"Mode", REG_DWORD, NumberBytes<DWORD>(1));
  // Replaces type and data of "Mode"; the name keeps its first spelling.
  Set(key, u"MODE", REG_SZ, StringBytes(u"two"));
  Set(key, nullptr, REG_SZ, StringBytes(u"null name"));
  Set(key, u"", REG_SZ, StringBytes(u"empty name"));  // the same default value

  DWORD values = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr));
  // "Mode" and the default value, although Set was called four times.
  EXPECT_EQ(2u, values);
  WCHAR name[16];
  DWORD length = 16, type = 0;
  // The default value has an empty name and sorts first, so "Mode" is at index 1.
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(key, 1, name, &length, nullptr, &type, nullptr, nullptr));
  EXPECT_EQ(std::u16string(u"Mode"), std::u16string(name));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  Bytes data;
  ASSERT_EQ(ERROR_SUCCESS, Query(key, nullptr, type, data));
  EXPECT_EQ(StringBytes(u"empty name"), data);
}

TEST_F(RegistryTest, CreateReportsNewOrExistingAndMakesEveryLevel) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // One call makes all four levels, and the disposition speaks of the last one.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta\\Deep\\Leaf", 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
  RegCloseKey(key);
  // Same path in another spelling and with a trailing backslash, which is accepted at the end of a
  // path.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\orvanta\\deep\\LEAF\\", 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
  RegCloseKey(key);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Orvanta\\Deep"));

  // Names keep the spelling they were created with.
  HKEY parent = Open(HKEY_CURRENT_USER, u"software\\orvanta\\DEEP");
  WCHAR name[32];
  DWORD length = 32;
  // The name comes back as "Leaf" from the first call; opening it as "LEAF" did not rename it.
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(std::u16string(u"Leaf"), std::u16string(name));
  EXPECT_EQ(4u, length);
}

TEST_F(RegistryTest, HivesAreSeparate) {
  Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SourceCodeControlProvider");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SourceCodeControlProvider"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\SourceCodeControlProvider"));
  // HKEY_CLASSES_ROOT has a hive of its own here and shows nothing of HKEY_LOCAL_MACHINE.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"SOFTWARE\\SourceCodeControlProvider"));
  Create(HKEY_CLASSES_ROOT, u".qxl");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u".qxl"));
  EXPECT_TRUE(std::filesystem::exists(HivePath("HKLM")));
  EXPECT_TRUE(std::filesystem::exists(HivePath("HKCR")));
  // The lookups above only read from HKCU, and reading must not create a hive file. This needs a
  // data folder without an HKCU hive at the start of the test.
  EXPECT_FALSE(std::filesystem::exists(HivePath("HKCU")));  // nothing written there
}

TEST_F(RegistryTest, OpenAndCreateShortForms) {
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\Nowhere", &key));
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Short", &key));
  Set(key, u"v", REG_DWORD, NumberBytes<DWORD>(5));  // full access
  HKEY same = nullptr;
  // A null or empty subkey gives back the very handle passed in and no second one, so "same" is
  // not closed separately; closing key ends both.
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyW(key, nullptr, &same));
  EXPECT_EQ(key, same);
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyW(key, u"", &same));
  EXPECT_EQ(key, same);
  HKEY opened = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyW(HKEY_CURRENT_USER, u"software\\short", &opened));
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(ERROR_SUCCESS, Query(opened, u"V", type, data));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(opened));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));

  HKEY root = nullptr;
  // The same holds for a predefined key, which comes back as itself.
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &root));
  EXPECT_EQ(HKEY_CURRENT_USER, root);
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_CURRENT_USER));  // closing a predefined key does nothing
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Short"));
}

// Comparing raw character codes would put "ALPHA2" before "Alpha", since "L" comes before "l".
// Without regard to case "Alpha" is a prefix of "ALPHA2" and comes first.
TEST_F(RegistryTest, EnumerationIsSortedWithoutRegardToCaseAndEnds) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Enum");
  for (auto name : {u"beta", u"Alpha", u"gamma", u"ALPHA2"}) Create(key, name);
  Set(key, u"zeta", REG_DWORD, NumberBytes<DWORD>(26));
  Set(key, u"Eta", REG_SZ, StringBytes(u"seven"));

  std::vector<std::u16string> keys;
  WCHAR name[64];
  DWORD length = 64;
  LSTATUS rc;
  // The assignment inside the argument resets the capacity before each call, because the previous
  // call left the length of its name there.
  for (DWORD i = 0; (rc = RegEnumKeyExW(key, i, name, &(length = 64), nullptr, nullptr, nullptr, nullptr)) ==
                    ERROR_SUCCESS;
       ++i)
    keys.emplace_back(name, length);
  // The loop ends on any failure, so the code has to be checked: only this one means the list was
  // read to its end.
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, rc);
  EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"ALPHA2", u"beta", u"gamma"}), keys);

  length = 5;  // "gamma" needs six with the terminator
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr));
  FILETIME written{};
  WCHAR keyClass[4] = u"xyz";
  DWORD classLength = 4;
  // Six characters hold "gamma" and its terminator, the smallest length that works.
  length = 6;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(key, 3, name, &length, nullptr, keyClass, &classLength, &written));
  // Keys report an empty class: the length drops from 4 to 0 and the "xyz" in the buffer is
  // replaced by an empty string.
  EXPECT_EQ(0u, classLength);
  EXPECT_EQ(u'\0', keyClass[0]);
  // A FILETIME counts steps of 100 ns from 1601, and its high half becomes nonzero after about 430
  // seconds, so any real date passes.
  EXPECT_NE(0u, written.dwHighDateTime);

  DWORD type = 0, size = 0;
  length = 64;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(key, 0, name, &length, nullptr, &type, nullptr, &size));
  EXPECT_EQ(std::u16string(u"Eta"), std::u16string(name, length));
  // "seven" has five characters and a terminator, 12 bytes in all.
  EXPECT_EQ(12u, size);
  BYTE data[16];
  // Four bytes are too few for the 12 needed. As with a query, the failing call reports the full
  // size.
  size = 4;
  length = 64;
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueW(key, 0, name, &length, nullptr, &type, data, &size));
  EXPECT_EQ(12u, size);
  size = sizeof data;
  length = 64;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(key, 1, name, &length, nullptr, &type, data, &size));
  EXPECT_EQ(std::u16string(u"zeta"), std::u16string(name, length));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
  // size now holds the 4 bytes actually written, so only that part of the buffer is compared.
  EXPECT_EQ(NumberBytes<DWORD>(26), Bytes(data, data + size));
  length = 64;
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(key, 2, name, &length, nullptr, nullptr, nullptr, nullptr));
  length = 4;  // "zeta" needs five
  EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryTest, QueryInfoCountsAndLongestNames) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Info");
  Create(key, u"short");
  Create(key, u"a longer name");
  Set(key, u"v", REG_BINARY, Bytes(300));
  Set(key, u"value name", REG_DWORD, NumberBytes<DWORD>(1));
  // All start at 9, so an expected 0 proves that the call wrote it.
  DWORD subkeys = 9, maxSubkey = 9, maxClass = 9, values = 9, maxValueName = 9, maxValue = 9, classLength = 9;
  FILETIME written{};
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(key, nullptr, &classLength, nullptr, &subkeys, &maxSubkey, &maxClass,
                                            &values, &maxValueName, &maxValue, nullptr, &written));
  EXPECT_EQ(2u, subkeys);
  // "a longer name" has 1 + 1 + 6 + 1 + 4 = 13 characters; the terminator is not counted, so a
  // caller has to add one when sizing a buffer.
  EXPECT_EQ(13u, maxSubkey);
  EXPECT_EQ(0u, maxClass);
  EXPECT_EQ(2u, values);
  EXPECT_EQ(10u, maxValueName);
  // The longest data is counted in bytes, here the 300 of "v".
  EXPECT_EQ(300u, maxValue);
  EXPECT_EQ(0u, classLength);
  EXPECT_NE(0u, written.dwHighDateTime);

  // The variables still hold the nonzero results of the first query, so the zero sum below shows
  // that an empty key resets each of them.
  HKEY empty = Create(HKEY_CURRENT_USER, u"Software\\Info\\short");
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(empty, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values,
                                            &maxValueName, &maxValue, nullptr, nullptr));
  EXPECT_EQ(0u, subkeys + maxSubkey + values + maxValueName + maxValue);
}

// Removes the tree from the bottom up, since a key can go only once its subkeys are gone.
TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys) {
  Create(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf");
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree\\Branch"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\tree\\branch\\LEAF"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"));
  // A missing parent gives the same code as a missing key.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Nowhere\\Leaf"));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree\\Branch"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree"));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CURRENT_USER, u""));  // a hive's root stays
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow) {
  HKEY tree = Create(HKEY_CURRENT_USER, u"Software\\Tree");
  Set(tree, u"kept?", REG_DWORD, NumberBytes<DWORD>(1));
  // Creates three levels below Tree, so the single delete of Branch has to take Twig, Leaf and the
  // value in Leaf with it.
  HKEY branch = Create(tree, u"Branch\\Twig\\Leaf");
  Set(branch, u"deep", REG_SZ, StringBytes(u"x"));
  Create(tree, u"Other");

  EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree\\Branch"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree\\Branch"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree\\Other"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree\\Branch"));

  // Without a subkey the key itself stays, emptied.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(tree, nullptr));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree"));
  // Start at 1 so that the zeros below must come from the call.
  DWORD subkeys = 1, values = 1;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(tree, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, subkeys);
  EXPECT_EQ(0u, values);
}

TEST_F(RegistryTest, DeleteValue) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Orvanta");
  Set(key, u"gone", REG_DWORD, NumberBytes<DWORD>(1));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, u"GONE"));
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Query(key, u"gone", type, data));
  // The second delete fails, which also shows that deleting under the other spelling removed the
  // value itself.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, u"gone"));
}

// The handle outlives its key. Calls through it must answer ERROR_KEY_DELETED, neither
// ERROR_INVALID_HANDLE nor a silent success.
TEST_F(RegistryTest, HandleOfADeletedKeyAnswersKeyDeleted) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Doomed");
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"));
  const BYTE one[4] = {1, 0, 0, 0};
  DWORD size = 0;
  HKEY child = nullptr;
  EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExW(key, u"v", 0, REG_DWORD, one, 4));
  EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size));
  // Creating normally makes every missing level, but it must not rebuild the deleted parent of the
  // new key.
  EXPECT_EQ(ERROR_KEY_DELETED, RegCreateKeyExW(key, u"child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
  EXPECT_EQ(ERROR_KEY_DELETED, RegFlushKey(key));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Doomed"));  // nothing brought it back
}

TEST_F(RegistryTest, InvalidHandlesAreRefusedEverywhere) {
  HKEY closed = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Closed", &closed));
  ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(closed));
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Null, a made-up number, a closed key, a live handle of another kind and a predefined key that
  // is not supported. The cast through LONG extends the sign, as in the definitions of the
  // predefined keys, so a 64-bit build gets 0xFFFFFFFF80000004.
  const HKEY bad[] = {nullptr, reinterpret_cast<HKEY>(0x1234), closed, reinterpret_cast<HKEY>(event),
                      reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000004)))};  // not kept
  for (HKEY key : bad) {
    SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(key));
    // Starts out nonzero, so the null check after the failed open proves that the call cleared it.
    HKEY out = reinterpret_cast<HKEY>(1);
    WCHAR name[8];
    DWORD length = 8, size = 0;
    const BYTE data[4] = {};
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyExW(key, u"x", 0, KEY_READ, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCreateKeyExW(key, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegFlushKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegGetValueW(key, nullptr, u"v", RRF_RT_ANY, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegSetValueExW(key, u"v", 0, REG_DWORD, data, 4));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegDeleteValueW(key, u"v"));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegDeleteKeyW(key, u"x"));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegDeleteTreeW(key, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  // The event was never signalled, so a live handle times out at once; a closed one would make the
  // wait fail instead.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));  // the event was not closed as a key
  CloseHandle(event);
}

TEST_F(RegistryTest, BadArgumentsAnswerTheirCodes) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Args");
  HKEY out = nullptr;
  WCHAR name[8];
  DWORD length = 8, size = 4, reserved = 0;
  BYTE data[4] = {};
  // A key name may have at most 255 characters: 256 is refused and 255 accepted.
  const std::u16string longName(256, u'k');
  const std::u16string longestName(255, u'k');
  // One more than the 16383 characters allowed for a value name.
  const std::u16string longValueName(16384, u'v');
  // Only the middle part is too long, so the limit has to be checked for each name in a path and
  // not just for the last.
  const std::u16string underLongName = u"Software\\" + longName + u"\\x";

  struct Case {
    const char* label;
    LSTATUS expected;
    LSTATUS actual;
  };
  // The calls run while the table is being filled, from top to bottom; the loop below only
  // compares the collected codes. The one successful create stands last, so that no later call
  // overwrites the handle in "out" before it is closed.
  const Case cases[] = {
      {"open: no result", ERROR_INVALID_PARAMETER, RegOpenKeyExW(key, u"x", 0, KEY_READ, nullptr)},
      {"create: no result", ERROR_INVALID_PARAMETER,
       RegCreateKeyExW(key, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr)},
      {"create: no subkey", ERROR_INVALID_PARAMETER,
       RegCreateKeyExW(key, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr)},
      {"create: reserved", ERROR_INVALID_PARAMETER,
       RegCreateKeyExW(key, u"x", 1, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr)},
      {"create: unknown option", ERROR_INVALID_PARAMETER,
       RegCreateKeyExW(key, u"x", 0, nullptr, 0x40, KEY_ALL_ACCESS, nullptr, &out, nullptr)},
      {"create: name of 256", ERROR_INVALID_PARAMETER,
       RegCreateKeyExW(key, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr)},
      {"create: long name inside a path", ERROR_INVALID_PARAMETER,
       RegCreateKeyExW(HKEY_CURRENT_USER, underLongName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out,
                       nullptr)},
      {"open: name of 256", ERROR_INVALID_PARAMETER, RegOpenKeyExW(key, longName.c_str(), 0, KEY_READ, &out)},
      {"open: leading backslash", ERROR_BAD_PATHNAME, RegOpenKeyExW(key, u"\\x", 0, KEY_READ, &out)},
      {"create: empty name inside", ERROR_BAD_PATHNAME,
       RegCreateKeyExW(key, u"a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr)},
      {"delete key: no subkey", ERROR_INVALID_PARAMETER, RegDeleteKeyW(key, nullptr)},
      {"set: data missing", ERROR_INVALID_PARAMETER, RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 4)},
      {"set: reserved", ERROR_INVALID_PARAMETER, RegSetValueExW(key, u"v", 1, REG_BINARY, data, 4)},
      {"set: value name too long", ERROR_INVALID_PARAMETER,
       RegSetValueExW(key, longValueName.c_str(), 0, REG_BINARY, data, 4)},
      {"query: data without size", ERROR_INVALID_PARAMETER,
       RegQueryValueExW(key, u"v", nullptr, nullptr, data, nullptr)},
      {"query: reserved", ERROR_INVALID_PARAMETER, RegQueryValueExW(key, u"v", &reserved, nullptr, nullptr, &size)},
      {"enum key: no name", ERROR_INVALID_PARAMETER,
       RegEnumKeyExW(key, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr)},
      {"enum key: no length", ERROR_INVALID_PARAMETER,
       RegEnumKeyExW(key, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr)},
      {"enum value: no name", ERROR_INVALID_PARAMETER,
       RegEnumValueW(key, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr)},
      {"enum value: data without size", ERROR_INVALID_PARAMETER,
       RegEnumValueW(key, 0, name, &length, nullptr, nullptr, data, nullptr)},
      {"info: reserved", ERROR_INVALID_PARAMETER,
       RegQueryInfoKeyW(key, nullptr, nullptr, &reserved, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr)},
      {"create: name of 255", ERROR_SUCCESS,
       RegCreateKeyExW(key, longestName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, c.actual);
  }
  RegCloseKey(out);
  DWORD subkeys = 0;
  // The count also shows that a refused path leaves nothing half made: the create with the empty
  // name inside must not leave "a" behind.
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(1u, subkeys);  // only the 255-character key was made
}

TEST_F(RegistryTest, AccessRightsOfAHandleAreEnforced) {
  Create(HKEY_CURRENT_USER, u"Software\\Rights");
  // KEY_WOW64_32KEY is accepted along with the rights and does not lead to a separate view: the
  // value stored through writer is found through this handle.
  HKEY reader = Open(HKEY_CURRENT_USER, u"Software\\Rights", KEY_READ | KEY_WOW64_32KEY);
  HKEY writer = Open(HKEY_CURRENT_USER, u"Software\\Rights", KEY_WRITE);
  const BYTE one[4] = {1, 0, 0, 0};
  DWORD size = 0;
  HKEY child = nullptr;
  WCHAR name[8];
  DWORD length = 8;

  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExW(reader, u"v", 0, REG_DWORD, one, 4));
  // "child" does not exist yet, so the call would have to make it, and KEY_READ does not include
  // that right.
  EXPECT_EQ(ERROR_ACCESS_DENIED,
            RegCreateKeyExW(reader, u"child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(writer, u"v", 0, REG_DWORD, one, 4));
  // KEY_WRITE does not include reading: this handle may store "v" but not query it.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExW(writer, u"v", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegEnumKeyExW(writer, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(reader, u"v", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueW(reader, u"v"));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(writer, u"v"));

  // An existing subkey opens through a read-only parent; only making one needs the right.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(writer, u"child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr));
  RegCloseKey(child);
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(reader, u"child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr));
  RegCloseKey(child);

  // The generic bit is translated into the specific read rights; without that the query below
  // would be denied.
  HKEY generic = Open(HKEY_CURRENT_USER, u"Software\\Rights", 0x80000000u /* GENERIC_READ */);
  EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(generic, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr));
  // MAXIMUM_ALLOWED has to yield a handle that can write as well.
  HKEY everything = Open(HKEY_CURRENT_USER, u"Software\\Rights", MAXIMUM_ALLOWED);
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(everything, u"w", 0, REG_DWORD, one, 4));
}

TEST_F(RegistryTest, CallsLeaveTheLastErrorAlone) {
  // A marker that must survive the failing calls, since registry functions hand back their code as
  // the result and leave GetLastError alone.
  SetLastError(1234);
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, u"Missing", 0, KEY_READ, &key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(reinterpret_cast<HKEY>(0x5678)));
  EXPECT_EQ(1234u, GetLastError());
}

TEST_F(RegistryTest, KeysNestToTheDepthLimit) {
  std::u16string path = u"n";
  // The text added is a backslash and the letter n, not a line break. One level plus 511 more
  // gives a path of 512 keys.
  for (int i = 1; i < 512; ++i) path += u"\\n";
  HKEY deepest = Create(HKEY_CURRENT_USER, path.c_str());
  Set(deepest, u"bottom", REG_DWORD, NumberBytes<DWORD>(512));
  HKEY tooDeep = nullptr;
  // The path given here is a single name, so the limit must count levels from the root of the hive
  // and not from the handle. This would be level 513.
  EXPECT_EQ(ERROR_INVALID_PARAMETER,
            RegCreateKeyExW(deepest, u"n", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &tooDeep, nullptr));
  // Deletes from the top, so the removal has to work through the full 512 levels.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, u"n"));
}

namespace {

// storedType and stored go into the registry, flags into the call; expected, type and data are
// what must come out. Rows that expect a failure leave type and data empty, and the test does not
// compare them.
struct GetCase {
  const char* label;
  DWORD storedType;
  Bytes stored;
  DWORD flags;
  LSTATUS expected;
  DWORD type;
  Bytes data;
};

}  // namespace

TEST_F(RegistryTest, GetValueRestrictsTypesAndTerminatesStrings) {
  ::setenv("ORVANTA_REGISTRY_TEST_DIR", "/opt/tools", 1);
  Bytes bare = {'a', 0, 'b', 0};
  // Lacks both the terminator of "b" and the one that ends the list, so the 6 stored bytes must
  // come back as the 10 bytes of multi.
  Bytes bareMulti = {'a', 0, 0, 0, 'b', 0};
  Bytes multi = {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0};
  // A type outside the flags gives ERROR_UNSUPPORTED_TYPE, while binary data of the wrong size for
  // a number gives ERROR_DATATYPE_MISMATCH. Expansion turns REG_EXPAND_SZ into REG_SZ, so the
  // flags have to accept the type after expansion; asking for REG_EXPAND_SZ alone needs
  // RRF_NOEXPAND as well. A variable that is not set stays in the text as written.
  const GetCase cases[] = {
      {"string as string", REG_SZ, StringBytes(u"text"), RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, StringBytes(u"text")},
      {"terminator added", REG_SZ, bare, RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, StringBytes(u"ab")},
      {"list terminators added", REG_MULTI_SZ, bareMulti, RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ, multi},
      {"dword as dword", REG_DWORD, NumberBytes<DWORD>(7), RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD,
       NumberBytes<DWORD>(7)},
      {"four-byte binary as dword", REG_BINARY, {1, 2, 3, 4}, RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, {1, 2, 3, 4}},
      {"three-byte binary as dword", REG_BINARY, {1, 2, 3}, RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, {}},
      {"eight-byte binary as qword", REG_BINARY, Bytes(8, 1), RRF_RT_QWORD, ERROR_SUCCESS, REG_BINARY, Bytes(8, 1)},
      {"string as dword", REG_SZ, StringBytes(u"7"), RRF_RT_DWORD, ERROR_UNSUPPORTED_TYPE, 0, {}},
      {"dword as string", REG_DWORD, NumberBytes<DWORD>(7), RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, 0, {}},
      {"qword as either", REG_QWORD, NumberBytes<ULONGLONG>(9), RRF_RT_REG_DWORD | RRF_RT_REG_QWORD, ERROR_SUCCESS,
       REG_QWORD, NumberBytes<ULONGLONG>(9)},
      {"none as any", REG_NONE, {}, RRF_RT_ANY, ERROR_SUCCESS, REG_NONE, {}},
      {"expanded", REG_EXPAND_SZ, StringBytes(u"%ORVANTA_REGISTRY_TEST_DIR%\\bin;%NOT_SET_ANYWHERE%"), RRF_RT_REG_SZ,
       ERROR_SUCCESS, REG_SZ, StringBytes(u"/opt/tools\\bin;%NOT_SET_ANYWHERE%")},
      {"not expanded", REG_EXPAND_SZ, StringBytes(u"%ORVANTA_REGISTRY_TEST_DIR%"),
       RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ, StringBytes(u"%ORVANTA_REGISTRY_TEST_DIR%")},
      {"expand type alone must not expand", REG_EXPAND_SZ, StringBytes(u"x"), RRF_RT_REG_EXPAND_SZ,
       ERROR_INVALID_PARAMETER, 0, {}},
      {"no type accepted", REG_SZ, StringBytes(u"x"), RRF_NOEXPAND, ERROR_INVALID_PARAMETER, 0, {}},
  };
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Get\\Sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Set(key, u"v", c.storedType, c.stored);
    DWORD type = 0, size = 0;
    // The first call goes by path from the root and asks only for the size; the second uses the
    // key's own handle with no subkey. Both ways must agree.
    ASSERT_EQ(c.expected, RegGetValueW(HKEY_CURRENT_USER, u"Software\\Get\\Sub", u"v", c.flags, &type, nullptr, &size));
    if (c.expected != ERROR_SUCCESS) continue;
    // The size already includes added terminators and expanded text, so a buffer of that size is
    // enough for the second call.
    EXPECT_EQ(c.data.size(), size);
    // Six spare bytes make the buffer larger than the data, so the call has to lower room to the
    // real size for the comparison below to hold.
    Bytes data(size + 6, 0xCD);
    DWORD room = static_cast<DWORD>(data.size());
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(key, nullptr, u"v", c.flags, &type, data.data(), &room));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.data, Bytes(data.begin(), data.begin() + room));
  }
  ::unsetenv("ORVANTA_REGISTRY_TEST_DIR");
}

TEST_F(RegistryTest, GetValueFailuresAndZeroing) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Get");
  Set(key, u"text", REG_SZ, StringBytes(u"abcdef"));
  BYTE buffer[8];
  DWORD size = sizeof buffer;
  // A nonzero fill, so that the zeros expected below can only come from RRF_ZEROONFAILURE.
  std::memset(buffer, 0xCD, sizeof buffer);
  EXPECT_EQ(ERROR_MORE_DATA, RegGetValueW(key, nullptr, u"text", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr, buffer,
                                          &size));
  // "abcdef" and its terminator take 7 * 2 = 14 bytes, more than the 8 available.
  EXPECT_EQ(14u, size);
  EXPECT_EQ(Bytes(8, 0), Bytes(buffer, buffer + 8));
  // The failed call left 14 in size, more than the buffer holds, so it is set back first.
  size = sizeof buffer;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegGetValueW(key, nullptr, u"absent", RRF_RT_ANY, nullptr, buffer, &size));
  // A missing subkey answers with the same code as a missing value.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegGetValueW(key, u"NoSuchKey", u"text", RRF_RT_ANY, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegGetValueW(key, nullptr, u"text", RRF_RT_ANY, nullptr, buffer, nullptr));
}

// Each thread writes the same names both to a key of its own and to the parent that all threads
// share. The threads check nothing themselves; a failed or lost write shows up in the counts and
// numbers read after the join.
TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 8, kValues = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HKEY key = nullptr;
      std::u16string sub = u"Software\\Threads\\T" + text::FromUtf8(std::to_string(t));
      if (RegCreateKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        return;
      HKEY shared = nullptr;
      RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shared,
                      nullptr);
      for (DWORD i = 0; i < kValues; ++i) {
        std::u16string name = text::Format(u"t%d-%u", t, i);
        // Thread 3 stores 3007 under "t3-7". With i below 40 no two threads share a number, so a
        // value from the wrong thread is recognized.
        DWORD number = t * 1000 + i;
        RegSetValueExW(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
        DWORD size = 4, back = 0;
        // The result is not used; the call mixes reads of the shared key with the writes of the
        // other threads.
        RegQueryValueExW(shared, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size);
      }
      RegCloseKey(shared);
      RegCloseKey(key);
    });
  }
  // All writers must be done before anything is counted.
  for (auto& thread : threads) thread.join();

  HKEY shared = Open(HKEY_CURRENT_USER, u"Software\\Threads");
  DWORD subkeys = 0, values = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(kThreads), subkeys);
  // 8 * 40 = 320 values. Those in the subkeys T0 to T7 are not included, since a key counts only
  // its own values.
  EXPECT_EQ(static_cast<DWORD>(kThreads * kValues), values);
  for (int t = 0; t < kThreads; ++t) {
    for (DWORD i = 0; i < kValues; ++i) {
      DWORD number = 0, size = 4;
      std::u16string name = text::Format(u"t%d-%u", t, i);
      // Right counts alone could hide mixed-up data, so each number is checked against its name
      // too.
      ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(shared, nullptr, name.c_str(), RRF_RT_DWORD, nullptr, &number, &size));
      EXPECT_EQ(static_cast<DWORD>(t * 1000 + i), number);
    }
  }
}
