// hive_format.cpp - writing and checking hive files.
#include "registry/hive_format.h"

#include <array>
#include <cstring>

namespace platform::registry {
namespace {

// All eight bytes, the closing null included, are written and compared, so the version field
// starts at offset 8.
constexpr char kMagic[8] = {'O', 'R', 'V', 'H', 'I', 'V', 'E', '\0'};
// ParseHive accepts this number alone, and Hive sets aside a file that does not parse. Raising it
// therefore makes existing files count as corrupt unless the older layout is still read.
constexpr uint32_t kVersion = 1;
// Magic 8, version 4, flags 4, payload size 8, CRC 4 and reserved 4 bytes add up to 32.
// SerializeHive and ParseHive both rely on this sum.
constexpr size_t kHeaderSize = 32;

// Table-driven CRC-32 in its reflected form, one byte per step. The table is built on first use;
// static initialisation is thread-safe, which matters because each hive has its own mutex and two
// may be parsed at once. Empty input gives 0.
uint32_t Crc32(const BYTE* data, size_t size) {
  static const auto kTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return table;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Puts the lowest byte first whatever the host's byte order: 34 12 with size 2 gives 0x1234. The
// caller guarantees that size bytes are readable and that size is at most 8.
uint64_t LittleEndian(const BYTE* p, int size) {
  uint64_t v = 0;
  // Widened before the shift, because a 32-bit operand could not be shifted by 32 or more for the
  // upper half of an eight-byte field.
  for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// Appends to a vector it only refers to, so the vector must outlive the writer. The order of calls
// is the file layout and must match Reader step for step.
class Writer {
 public:
  explicit Writer(std::vector<BYTE>& out) : m_out(out) {}
  void U32(uint32_t v) { Int(v, 4); }
  void U64(uint64_t v) { Int(v, 8); }
  void Name(const std::u16string& name) {
    // The length counts UTF-16 units, not bytes: "AB" becomes 02 00 00 00 41 00 42 00.
    U32(static_cast<uint32_t>(name.size()));
    for (char16_t c : name) Int(c, 2);
  }
  void Bytes(const std::vector<BYTE>& bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
  }
  // Writes depth first, each subkey complete before the next. The folded map keys are left out,
  // since Reader computes them again from the names. A root with no name, values or subkeys takes
  // 4 + 8 + 4 + 4 = 20 bytes, a file of 52.
  void KeyRecord(const Key& key) {
    Name(key.name);
    U64(key.lastWrite);
    U32(static_cast<uint32_t>(key.values.size()));
    for (const auto& [folded, value] : key.values) {
      Name(value.name);
      U32(value.type);
      Bytes(value.data);
    }
    U32(static_cast<uint32_t>(key.subkeys.size()));
    for (const auto& [folded, subkey] : key.subkeys) KeyRecord(*subkey);
  }

 private:
  void Int(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) m_out.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  std::vector<BYTE>& m_out;
};

// Reads a payload, refusing anything that runs past its end or breaks the hive's own rules.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
  const std::string& Reason() const { return m_reason; }
  bool AtEnd() const { return m_pos == m_size; }

  std::unique_ptr<Key> KeyRecord(size_t depth) {
    // Tested before anything is read, so a damaged file cannot drive the recursion without limit.
    // The root has depth 0 and a key at exactly kMaxDepth passes, the same limit CreateKey
    // applies.
    if (depth > kMaxDepth) return Fail("keys nest too deep");
    auto key = std::make_unique<Key>();
    uint32_t valueCount = 0, subkeyCount = 0;
    if (!Name(key->name, kMaxKeyNameLength) || !U64(key->lastWrite)) return nullptr;
    // The root is exempt here; ParseHive requires its name to be empty. Elsewhere a backslash
    // would clash with the separator of registry paths.
    if (depth > 0 && (key->name.empty() || key->name.find(u'\\') != std::u16string::npos))
      return Fail("bad key name");
    if (!U32(valueCount)) return nullptr;
    // The count is not used to reserve memory. Each value takes at least 12 bytes, so a false
    // count soon ends in "truncated".
    for (uint32_t i = 0; i < valueCount; ++i) {
      Value value;
      if (!Name(value.name, kMaxValueNameLength) || !U32(value.type) || !Bytes(value.data)) return nullptr;
      // std::move is only a cast here, so FoldName still sees the full name. Two spellings that
      // fold alike are refused rather than one silently dropped.
      if (!key->values.emplace(FoldName(value.name), std::move(value)).second) return Fail("duplicate value");
    }
    if (!U32(subkeyCount)) return nullptr;
    for (uint32_t i = 0; i < subkeyCount; ++i) {
      auto subkey = KeyRecord(depth + 1);
      if (!subkey) return nullptr;
      auto folded = FoldName(subkey->name);
      if (!key->subkeys.emplace(std::move(folded), std::move(subkey)).second) return Fail("duplicate key");
    }
    return key;
  }

 private:
  std::nullptr_t Fail(const char* reason) {
    // The first reason stays, as it is the one closest to the cause.
    if (m_reason.empty()) m_reason = reason;
    return nullptr;
  }
  bool Need(size_t bytes) {
    // m_pos never exceeds m_size, so the subtraction cannot wrap, whereas m_pos + bytes could.
    if (m_size - m_pos >= bytes) return true;
    Fail("truncated");
    return false;
  }
  // Does no bounds check of its own: call Need for the same bytes first.
  uint64_t Int(int size) {
    uint64_t v = LittleEndian(m_data + m_pos, size);
    m_pos += size;
    return v;
  }
  bool U32(uint32_t& v) {
    if (!Need(4)) return false;
    v = static_cast<uint32_t>(Int(4));
    return true;
  }
  bool U64(uint64_t& v) {
    if (!Need(8)) return false;
    v = Int(8);
    return true;
  }
  bool Name(std::u16string& name, size_t maxLength) {
    uint32_t length = 0;
    if (!U32(length)) return false;
    // Checked before the resize, so a damaged length cannot ask for a huge string.
    if (length > maxLength) {
      Fail("name too long");
      return false;
    }
    if (!Need(size_t{length} * 2)) return false;
    name.resize(length);
    for (auto& c : name) c = static_cast<char16_t>(Int(2));
    // Names are passed as null-terminated text: one with a null inside could be listed but never opened.
    if (name.find(u'\0') != std::u16string::npos) {
      Fail("null character in a name");
      return false;
    }
    return true;
  }
  bool Bytes(std::vector<BYTE>& bytes) {
    uint32_t size = 0;
    // The size must fit in what is left of the payload before assign allocates anything. Zero is
    // valid and gives empty data.
    if (!U32(size) || !Need(size)) return false;
    bytes.assign(m_data + m_pos, m_data + m_pos + size);
    m_pos += size;
    return true;
  }

  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
  std::string m_reason;
};

}  // namespace

std::vector<BYTE> SerializeHive(const Key& root) {
  // Leaves room for the header, which can be filled in only after the payload's size and checksum
  // are known.
  std::vector<BYTE> bytes(kHeaderSize);
  Writer payload(bytes);
  payload.KeyRecord(root);
  std::vector<BYTE> header(kMagic, kMagic + sizeof kMagic);
  Writer head(header);
  head.U32(kVersion);
  // Flags, like the reserved field below, are written as zero, and ParseHive refuses any other
  // value.
  head.U32(0);
  head.U64(bytes.size() - kHeaderSize);
  head.U32(Crc32(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize));
  head.U32(0);
  std::memcpy(bytes.data(), header.data(), kHeaderSize);
  return bytes;
}

std::unique_ptr<Key> ParseHive(const std::vector<BYTE>& bytes, std::string& reason) {
  reason.clear();
  // The fixed offsets read below are valid only once 32 bytes are known to exist.
  if (bytes.size() < kHeaderSize) {
    reason = "truncated header";
    return nullptr;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    reason = "not a hive file";
    return nullptr;
  }
  const BYTE* field = bytes.data() + sizeof kMagic;
  uint32_t version = static_cast<uint32_t>(LittleEndian(field, 4));
  uint32_t flags = static_cast<uint32_t>(LittleEndian(field + 4, 4));
  uint64_t payloadSize = LittleEndian(field + 8, 8);
  uint32_t crc = static_cast<uint32_t>(LittleEndian(field + 16, 4));
  uint32_t reserved = static_cast<uint32_t>(LittleEndian(field + 20, 4));
  if (version != kVersion || flags != 0 || reserved != 0) {
    reason = "unknown hive version";
    return nullptr;
  }
  size_t available = bytes.size() - kHeaderSize;
  // The size must match exactly: a 60-byte file has to announce 28. Shorter and longer files get
  // different reasons.
  if (payloadSize != available) {
    reason = payloadSize > available ? "truncated" : "trailing bytes";
    return nullptr;
  }
  const BYTE* payload = bytes.data() + kHeaderSize;
  if (Crc32(payload, available) != crc) {
    reason = "checksum mismatch";
    return nullptr;
  }
  // A matching checksum shows that the bytes are those that were summed, not that the records obey
  // the hive's rules, so Reader still checks each one.
  Reader reader(payload, available);
  auto root = reader.KeyRecord(0);
  if (!root) {
    reason = reader.Reason();
    return nullptr;
  }
  if (!root->name.empty() || !reader.AtEnd()) {
    reason = root->name.empty() ? "trailing bytes" : "bad root key";
    return nullptr;
  }
  return root;
}

}  // namespace platform::registry
