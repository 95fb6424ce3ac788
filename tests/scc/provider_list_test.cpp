// provider_list_test.cpp - the installed SCC providers and the default one, read from the test's registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scc/provider_list.h"
#include "scc_fixture.h"

namespace scctest {
namespace {

// Each value under the installed key pairs a provider's name with the registry path of its own
// key. The root key's ProviderRegKey value holds one such path, and the default is the installed
// provider whose path equals it.
constexpr char16_t kInstalled[] = u"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";
constexpr char16_t kRoot[] = u"SOFTWARE\\SourceCodeControlProvider";

struct Listed {
  std::u16string name;
  std::u16string key;
  bool operator==(const Listed&) const = default;
};

// googletest picks this up by overload, so a failed comparison prints readable rows instead of raw
// bytes.
void PrintTo(const Listed& listed, std::ostream* out) {
  *out << text::ToUtf8(listed.name) << " -> " << text::ToUtf8(listed.key);
}

class ProviderListTest : public SccFixture {
 protected:
  // Copies each row into strings before destroying the list, so nothing returned points into it. A
  // null list also comes back as no rows, so the test for a missing list calls the function
  // itself.
  std::vector<Listed> List() {
    std::vector<Listed> rows;
    ShrList* list = SCC_ListInstalledProviders(m_pool);
    if (!list) return rows;
    for (ShrListNode* node = list->first; node; node = node->next) {
      auto* record = static_cast<SCC_ProviderRecord*>(node->data);
      rows.push_back({record->name, record->key});
    }
    ShrListDestroyAll(list);
    return rows;
  }
  // The default provider's name, "(null)" with result 0.
  std::u16string DefaultName() {
    // Starts as a non-null junk pointer to prove the function writes it even when it finds
    // nothing. Left alone, it would be non-null beside a result of 0 and fail the next check.
    LPWSTR name = reinterpret_cast<LPWSTR>(1);
    LONG found = SCC_GetDefaultProviderName(m_pool, &name);
    EXPECT_EQ(found != 0, name != nullptr);
    std::u16string result = name ? name : u"(null)";
    ShrHeapFree(m_pool, name);
    return result;
  }
  static void SetText(const char16_t* path, const char16_t* name, const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    // The size is in bytes and includes the terminator: a 400-letter key is stored as 802 bytes.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))));
    RegCloseKey(key);
  }
};

TEST_F(ProviderListTest, ListsEveryInstalledProviderAndFindsTheDefaultByItsKey) {
  Register(u"Second Server");
  EXPECT_EQ((std::vector<Listed>{{kProvider, ProviderKey(kProvider)}, {u"Second Server", ProviderKey(u"Second Server")}}),
            List());
  // The last registration made itself the default; pointing the default back chooses the first again.
  EXPECT_EQ(u"Second Server", DefaultName());
  SetText(kRoot, u"ProviderRegKey", ProviderKey(kProvider));
  EXPECT_EQ(kProvider, DefaultName());
}

TEST_F(ProviderListTest, NoDefaultWhenItsKeyNamesNoInstalledProviderOrIsMissing) {
  // A path that matches no installed provider must give no default, just like the missing value
  // further down.
  SetText(kRoot, u"ProviderRegKey", u"SOFTWARE\\Elsewhere");
  EXPECT_EQ(u"(null)", DefaultName());
  HKEY root = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_ALL_ACCESS, &root));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(root, u"ProviderRegKey"));
  RegCloseKey(root);
  EXPECT_EQ(u"(null)", DefaultName());
  // The installed list does not depend on the default.
  EXPECT_EQ((std::vector<Listed>{{kProvider, ProviderKey(kProvider)}}), List());
}

TEST_F(ProviderListTest, NothingInstalledAndNoEngineGiveNoList) {
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_LOCAL_MACHINE, kInstalled));
  ASSERT_EQ(nullptr, SysGetContext()->engineModule);
  EXPECT_EQ(nullptr, SCC_ListInstalledProviders(m_pool));
  EXPECT_EQ(u"(null)", DefaultName());
}

TEST_F(ProviderListTest, LongNamesAndKeysAreCutToTheirFields) {
  const std::u16string name(300, u'n'), key(400, u'k');
  SetText(kInstalled, name.c_str(), key);
  std::vector<Listed> rows = List();
  EXPECT_EQ(2u, rows.size());
  // The 300-letter name and 400-letter key each come back with 260 letters. The row is searched
  // for, so the order of the list does not matter.
  EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), Listed{name.substr(0, 260), key.substr(0, 260)}))
      << testing::PrintToString(rows);
  // The default is compared whole and copied whole.
  SetText(kRoot, u"ProviderRegKey", key);
  // All 300 letters return here, although the list cut the same name to 260.
  EXPECT_EQ(name, DefaultName());
}

}  // namespace
}  // namespace scctest
