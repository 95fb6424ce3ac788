// Hive files made by hand: a sound one loads, and files whose checksum is right but whose records lie are
// refused without a crash.
#include "registry_fixture.h"

#include <fstream>
#include <functional>

namespace {

// Writes the hive layout: header (magic, version, flags, payload size, CRC-32, reserved), then key records.
class HiveBuilder {
 public:
  // The writers append to the payload and return the builder, so a chain reads in file order. None
  // of them checks a count against the records that follow, which lets a test state false ones.
  HiveBuilder& U32(uint32_t v) { return Int(v, 4); }
  HiveBuilder& U64(uint64_t v) { return Int(v, 8); }
  // The length counts UTF-16 units, not bytes, and no terminator follows: "v" becomes 1 0 0 0,
  // then 0x76 0.
  HiveBuilder& Name(std::u16string_view name) {
    U32(static_cast<uint32_t>(name.size()));
    for (char16_t c : name) Int(c, 2);
    return *this;
  }
  // A key's name and time; the caller adds the counts and records.
  HiveBuilder& KeyStart(std::u16string_view name) { return Name(name).U64(0); }
  HiveBuilder& Value(std::u16string_view name, uint32_t type, const Bytes& data) {
    Name(name).U32(type).U32(static_cast<uint32_t>(data.size()));
    m_payload.insert(m_payload.end(), data.begin(), data.end());
    return *this;
  }

  // Puts a 32-byte header (8 + 4 + 4 + 8 + 4 + 4) before the payload. Size and checksum are taken
  // from whatever was built, so a false record still arrives under a correct header and only the
  // checks on the records can refuse it.
  Bytes File() const {
    Bytes file = {'O', 'R', 'V', 'H', 'I', 'V', 'E', 0};
    auto put = [&file](uint64_t v, int size) {
      for (int i = 0; i < size; ++i) file.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    put(1, 4);
    put(0, 4);
    put(m_payload.size(), 8);
    put(Crc32(m_payload), 4);
    put(0, 4);
    file.insert(file.end(), m_payload.begin(), m_payload.end());
    return file;
  }

 private:
  // The common reflected CRC-32, worked out bit by bit: it starts from all ones and is inverted at
  // the end, so an empty payload gives 0.
  static uint32_t Crc32(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (BYTE b : data) {
      crc ^= b;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
  }
  HiveBuilder& Int(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) m_payload.push_back(static_cast<BYTE>(v >> (8 * i)));
    return *this;
  }
  Bytes m_payload;
};

// Root with one key "Software" holding one value, the way the registry writes it.
HiveBuilder SoundHive() {
  HiveBuilder hive;
  // A key's value count comes before its values, and its subkey count after them. Here the root
  // has no values and one subkey.
  hive.KeyStart(u"").U32(0).U32(1);
  hive.KeyStart(u"Software").U32(1).Value(u"Answer", REG_DWORD, {42, 0, 0, 0}).U32(0);
  return hive;
}

struct LyingHive {
  const char* label;
  std::function<void(HiveBuilder&)> build;
};

const LyingHive kLyingHives[] = {
    {"more values than bytes", [](HiveBuilder& h) { h.KeyStart(u"").U32(0xFFFFFFFF); }},
    {"more subkeys than bytes", [](HiveBuilder& h) { h.KeyStart(u"").U32(0).U32(1000); }},
    {"name longer than the file", [](HiveBuilder& h) { h.U32(200).U64(0).U32(0).U32(0); }},
    {"name length beyond any limit", [](HiveBuilder& h) { h.U32(0x7FFFFFFF).U64(0).U32(0).U32(0); }},
    {"value data past the end", [](HiveBuilder& h) { h.KeyStart(u"").U32(1).Name(u"v").U32(REG_BINARY).U32(1 << 30); }},
    {"root with a name", [](HiveBuilder& h) { h.KeyStart(u"Root").U32(0).U32(0); }},
    {"empty key name", [](HiveBuilder& h) { h.KeyStart(u"").U32(0).U32(1).KeyStart(u"").U32(0).U32(0); }},
    {"key name of 256", [](HiveBuilder& h) {
       // One more than the 255 characters a registry key name may have.
       h.KeyStart(u"").U32(0).U32(1).KeyStart(std::u16string(256, u'k')).U32(0).U32(0);
     }},
    {"backslash in a key name", [](HiveBuilder& h) { h.KeyStart(u"").U32(0).U32(1).KeyStart(u"a\\b").U32(0).U32(0); }},
    // No name the registry's calls take can hold one: such a key would be listed and never open.
    {"null character in a key name", [](HiveBuilder& h) {
       // The explicit length 3 keeps the zero inside the name; without it the string would end
       // after "a".
       h.KeyStart(u"").U32(0).U32(1).KeyStart(std::u16string(u"a\0b", 3)).U32(0).U32(0);
     }},
    {"null character in a value name", [](HiveBuilder& h) {
       h.KeyStart(u"").U32(1).Value(std::u16string(u"v\0w", 3), REG_NONE, {}).U32(0);
     }},
    {"two keys differing in case", [](HiveBuilder& h) {
       // The test opens "Dup", so a loader that kept either key would succeed there instead of
       // reporting it missing.
       h.KeyStart(u"").U32(0).U32(2).KeyStart(u"Dup").U32(0).U32(0).KeyStart(u"DUP").U32(0).U32(0);
     }},
    {"two values differing in case", [](HiveBuilder& h) {
       h.KeyStart(u"").U32(2).Value(u"v", REG_NONE, {}).Value(u"V", REG_NONE, {}).U32(0);
     }},
    {"nested deeper than 512", [](HiveBuilder& h) {
       h.KeyStart(u"").U32(0).U32(1);
       // Every key but the last announces one subkey, so all counts are true and only the depth of
       // 513 is wrong.
       for (int depth = 1; depth <= 513; ++depth) h.KeyStart(u"n").U32(0).U32(depth < 513 ? 1 : 0);
     }},
    {"records after the root", [](HiveBuilder& h) { h.KeyStart(u"").U32(0).U32(0).U32(0); }},
};

// Binary mode keeps the bytes from being translated as line ends. The stream is a temporary, so
// the file is closed before the registry reads it.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

class RegistryHiveFileTest : public RegistryTest {};

TEST_F(RegistryHiveFileTest, HandMadeHiveLoads) {
  WriteFile(HivePath("HKCU"), SoundHive().File());
  std::string corruptBefore = platform::RegistryLastCorruptFile();  // an earlier test's, if any
  DWORD answer = 0, size = 4;
  // The names are in lower case while the file has "Software" and "Answer", so the lookup must
  // ignore case in loaded records too.
  ASSERT_EQ(ERROR_SUCCESS,
            RegGetValueW(HKEY_CURRENT_USER, u"software", u"answer", RRF_RT_REG_DWORD, nullptr, &answer, &size));
  EXPECT_EQ(42u, answer);
  EXPECT_EQ(corruptBefore, platform::RegistryLastCorruptFile()) << "nothing was set aside";
}

TEST_F(RegistryHiveFileTest, RecordsThatLieAreRefusedAndSetAside) {
  for (const auto& c : kLyingHives) {
    SCOPED_TRACE(c.label);
    HiveBuilder hive;
    c.build(hive);
    WriteFile(HivePath("HKLM"), hive.File());
    std::string before = platform::RegistryLastCorruptFile();
    // Captured around the open alone, the call during which the hive is read and the complaint
    // printed.
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Dup", 0, KEY_READ, &key));
    std::string reported = testing::internal::GetCapturedStderr();
    // The name must change with every case, so each refused file is reported anew. The original
    // path must be empty afterwards, and the next case writes its own file there.
    EXPECT_NE(before, platform::RegistryLastCorruptFile());
    EXPECT_NE(std::string::npos, reported.find("corrupt"));
    EXPECT_FALSE(std::filesystem::exists(HivePath("HKLM")));
  }
}
