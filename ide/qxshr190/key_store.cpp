// key_store.cpp - settings files as keys of string values: parsing, the key objects and the atomic rewrite.
#include "qxshr190/key_store.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qxshr190/files.h"

namespace {

// Keeps a settings file as a tree of named nodes holding string values, and rewrites the whole
// file after each change. Opening decodes the bytes, parses them into one document and hands out a
// key object for the root; key objects for sub keys come from that one and share its document.
// Each key object points straight at a node of the tree and adds a reference to the document,
// which keeps the node alive. Changes run under the document's lock: edit the tree, save, and take
// the edit back when saving fails, so that memory and disk agree.
constexpr char16_t kEscape = u'~';

struct KeyValue {
  std::u16string name;
  std::optional<std::u16string> data;  // none: a value without data
};

struct KeyNode {
  std::u16string name;
  std::vector<std::u16string> otherLines;  // lines of no known form, kept as they stand
  std::vector<KeyValue> values;
  std::unordered_map<std::u16string, size_t> valueIndex;  // lower-cased name -> first value of that name
  std::vector<std::unique_ptr<KeyNode>> subKeys;

  // Positions shift when a value is erased or inserted, so the index is rebuilt from scratch.
  // emplace keeps the first entry of a name: with values "A" and "a" at 0 and 1, "a" maps to 0 and
  // the second one stays hidden from FindValue, though it is still written and enumerated.
  void Reindex() {
    valueIndex.clear();
    for (size_t i = 0; i < values.size(); ++i) valueIndex.emplace(text::ToLower(values[i].name), i);
  }
  std::optional<size_t> FindValue(std::u16string_view wanted) const {
    auto found = valueIndex.find(text::ToLower(wanted));
    if (found == valueIndex.end()) return std::nullopt;
    return found->second;
  }
  // The pointer outlives growth of subKeys, since the vector holds unique_ptrs and the nodes
  // themselves never move; key objects rely on this.
  KeyNode* FindSubKey(std::u16string_view wanted) const {
    for (const auto& sub : subKeys)
      if (text::EqualNoCase(sub->name, wanted)) return sub.get();
    return nullptr;
  }
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trimmed(std::u16string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// Reads a quoted text at the start of the line (which begins with the quote); false when it is not closed.
bool ReadQuoted(std::u16string_view& line, std::u16string& out) {
  out.clear();
  for (size_t i = 1; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c == u'"') {
      // Only a closed text moves the line past its quote; on failure the line is left as it was,
      // which Parse uses for a key name with no closing quote.
      line.remove_prefix(i + 1);
      return true;
    }
    // An escape as the very last character has nothing to escape and falls through as plain text.
    if (c == kEscape && i + 1 < line.size()) {
      char16_t next = line[++i];
      switch (next) {
        case u'"': case kEscape: out += next; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        default: out += c; out += next; break;  // not an escape of ours: kept as written
      }
      continue;
    }
    out += c;
  }
  return false;
}

// The inverse of ReadQuoted. Line breaks have to be escaped because Parse cuts the content at each
// line feed before it looks at quotes, and the escape itself is doubled so that a literal ~n does
// not come back as a line feed.
std::u16string Quoted(std::u16string_view value) {
  std::u16string out = u"\"";
  for (char16_t c : value) {
    switch (c) {
      case u'"': case kEscape: out += kEscape; out += c; break;
      case u'\n': out += u"~n"; break;
      case u'\r': out += u"~r"; break;
      case u'\t': out += u"~t"; break;
      default: out += c;
    }
  }
  return out + u"\"";
}

// True for names that would not read back bare: ReadName stops at a blank, quote or ";" and
// refuses an empty name, while a leading "@" could be taken for @begin or @end.
bool NeedsQuotes(std::u16string_view name) {
  if (name.empty() || name[0] == u'@' || name[0] == u'"') return true;
  for (char16_t c : name)
    if (IsBlank(c) || c == u'"' || c == u';' || c == u'\r' || c == u'\n') return true;
  return false;
}

std::u16string NameText(std::u16string_view name) { return NeedsQuotes(name) ? Quoted(name) : std::u16string(name); }

// A name at the start of the line: quoted, or up to a blank, quote or ";".
bool ReadName(std::u16string_view& line, std::u16string& name) {
  if (!line.empty() && line[0] == u'"') return ReadQuoted(line, name);
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != u'"' && line[end] != u';') ++end;
  if (end == 0) return false;
  // A bare name is taken literally, escapes included, so NeedsQuotes need not look for the escape
  // character.
  name.assign(line.substr(0, end));
  line.remove_prefix(end);
  return true;
}

// The word has to end there or be followed by a blank or ";": "@end;" matches, "@ending" does not.
bool StartsWithWord(std::u16string_view line, std::u16string_view word) {
  return line.size() >= word.size() && text::EqualNoCase(line.substr(0, word.size()), word) &&
         (line.size() == word.size() || IsBlank(line[word.size()]) || line[word.size()] == u';');
}

// A value line: `name "data";` or `name;`.
bool ParseValue(std::u16string_view line, KeyValue& value) {
  // A name holding a null character could never be asked for: such a line is kept as it stands.
  if (!ReadName(line, value.name) || value.name.find(u'\0') != std::u16string::npos) return false;
  line = Trimmed(line);
  if (!line.empty() && line[0] == u'"') {
    std::u16string data;
    if (!ReadQuoted(line, data)) return false;
    value.data = std::move(data);
    line = Trimmed(line);
  } else if (line.empty() || line[0] != u';') {
    // Without data the ";" is required, so a lone word is not a value and Parse keeps it among the
    // other lines.
    return false;
  }
  // After data the ";" may be missing: `a "b"` is a value, `a "b" c` is not.
  return line.empty() || line == u";";
}

void Parse(std::u16string_view content, KeyNode& root) {
  // The stack of keys being read, innermost last. The root is never popped, so back() is valid on
  // every line.
  std::vector<KeyNode*> open{&root};
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find(u'\n', start);
    if (end == std::u16string_view::npos) end = content.size();
    std::u16string_view raw = content.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == u'\r') raw.remove_suffix(1);
    std::u16string_view line = Trimmed(raw);
    // Blank lines are not recorded, so the next save drops them.
    if (line.empty()) continue;
    KeyNode& node = *open.back();
    if (StartsWithWord(line, u"@begin")) {
      std::u16string_view rest = Trimmed(line.substr(6));
      if (!rest.empty() && rest.back() == u';') rest = Trimmed(rest.substr(0, rest.size() - 1));
      std::u16string name;
      if (!rest.empty() && rest[0] == u'"') {
        // With no closing quote the whole rest, opening quote included, becomes the name.
        if (!ReadQuoted(rest, name)) name.assign(rest);
      } else {
        name.assign(rest);
      }
      // A second @begin of the same name under the same key continues the first, so its values
      // join those already read.
      KeyNode* sub = node.FindSubKey(name);
      if (!sub) {
        node.subKeys.push_back(std::make_unique<KeyNode>());
        sub = node.subKeys.back().get();
        sub->name = std::move(name);
      }
      open.push_back(sub);
    } else if (StartsWithWord(line, u"@end")) {
      // An @end with no open sub key is ignored.
      if (open.size() > 1) open.pop_back();
    } else if (KeyValue value; ParseValue(line, value)) {
      node.values.push_back(std::move(value));
    } else {
      // The untrimmed line is stored, so its own indentation survives; Write therefore adds none
      // to it.
      node.otherLines.emplace_back(raw);
    }
  }
  // Indexes are built once all values are in, walking the tree with a list of its own instead of
  // recursion.
  std::vector<KeyNode*> all{&root};
  while (!all.empty()) {
    KeyNode* node = all.back();
    all.pop_back();
    node->Reindex();
    for (auto& sub : node->subKeys) all.push_back(sub.get());
  }
}

// The order is fixed: other lines, then values, then sub keys, each level indented one blank more.
// A line of unknown form that stood between two values therefore moves to the head of its key on
// the first save.
void Write(const KeyNode& node, const std::u16string& indent, std::u16string& out) {
  for (const auto& line : node.otherLines) out += line + u"\r\n";
  for (const auto& value : node.values)
    out += indent + NameText(value.name) + (value.data ? u" " + Quoted(*value.data) : std::u16string()) + u";\r\n";
  for (const auto& sub : node.subKeys) {
    out += indent + u"@begin " + NameText(sub->name) + u"\r\n";
    Write(*sub, indent + u" ", out);
    out += indent + u"@end;\r\n";
  }
}

// HRESULT_FROM_WIN32(0) is S_OK, so a failed call that left no error code would pass for success;
// the fallback prevents that.
HRESULT LastError(DWORD fallback) {
  DWORD error = GetLastError();
  return HRESULT_FROM_WIN32(error ? error : fallback);
}

bool ReadWholeFile(LPCWSTR path, std::string& bytes, HRESULT& failure) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = LastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  char buffer[65536];
  // ReadFile reports the end of the file as success with zero bytes, which ends the loop with ok
  // still true.
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr) != FALSE) && read > 0) bytes.append(buffer, read);
  // Taken before CloseHandle, which may change the last error.
  if (!ok) failure = LastError(ERROR_READ_FAULT);
  CloseHandle(file);
  return ok;
}

// The text of a settings file: UTF-8 when it is valid UTF-8 (a byte-order mark skipped), else the ANSI page.
std::u16string DecodeFile(std::string bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::u16string wide = text::FromUtf8(bytes);
  // Bytes that are not valid UTF-8 do not survive the trip to UTF-16 and back: a lone 0xE9 cannot
  // come out as the same single byte, so such a file is read as ANSI. The mark has to be gone
  // before this comparison.
  return text::ToUtf8(wide) == bytes ? wide : text::FromAnsi(bytes);
}

// One open file: the parsed keys, shared by every key object opened from it.
class KeyDocument {
 public:
  explicit KeyDocument(std::u16string path) : m_path(std::move(path)) {}
  void AddRef() { ++m_references; }
  // The key objects and, while opening, ShrKeyStoreOpen each hold a reference; the last one frees
  // the whole tree.
  void Release() {
    if (--m_references == 0) delete this;
  }
  KeyNode& Root() { return m_root; }
  std::mutex& Lock() { return m_lock; }

  // Writes the whole file beside itself and renames it over the old one.
  HRESULT Save() {
    // Checked before anything is written, so a refused save leaves no temporary file behind.
    DWORD attributes = GetFileAttributesW(m_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      return E_ACCESSDENIED;
    std::u16string content;
    Write(m_root, u"", content);
    std::string bytes = text::ToUtf8(content);
    size_t cut = m_path.find_last_of(u'\\');
    // The temporary file goes into the target's own folder, because MoveFileExW without the copy
    // flag cannot rename across volumes. For C:\a\b.ini the cut is 4 and the folder C:\a\.
    std::u16string folder = cut == std::u16string::npos ? u"." : m_path.substr(0, cut + 1);
    WCHAR temp[MAX_PATH + 16] = {};
    // With 0 as its number this call also creates the file, so every failure below has to delete
    // it.
    if (!GetTempFileNameW(folder.c_str(), u"qxk", 0, temp)) return LastError(ERROR_WRITE_FAULT);
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      HRESULT failure = LastError(ERROR_WRITE_FAULT);
      DeleteFileW(temp);
      return failure;
    }
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
    // The flush stands first so that it runs whatever the write gave; the data should reach the
    // disk before the rename replaces the old file.
    ok = FlushFileBuffers(file) && ok;
    // The handle shares nothing, so it has to be closed before the file can be renamed or deleted.
    CloseHandle(file);
    if (!ok || !MoveFileExW(temp, m_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      HRESULT failure = LastError(ERROR_WRITE_FAULT);
      DeleteFileW(temp);
      return failure;
    }
    return S_OK;
  }

 private:
  ~KeyDocument() = default;
  std::u16string m_path;
  KeyNode m_root;
  std::mutex m_lock;
  std::atomic<LONG> m_references{1};
};

class KeyStore final : public IShrKeyStore {
 public:
  KeyStore(KeyDocument* document, KeyNode* node, REGSAM access) : m_document(document), m_node(node), m_access(access) {
    // Keeps the tree alive for this key even after the key it was opened from is released.
    m_document->AddRef();
  }

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IShrKeyStore)) return E_NOINTERFACE;
    *out = static_cast<IShrKeyStore*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG Release() override {
    // The count is copied because the object may be gone by the return.
    const LONG left = --m_references;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT CreateSubKey(LPCWSTR name, REGSAM access, IShrKeyStore** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    try {
      std::lock_guard hold(m_document->Lock());
      // An existing sub key is simply opened; the right to create is needed only when there is
      // none.
      if (KeyNode* sub = m_node->FindSubKey(name)) return Hand(sub, access, out);
      if (!(m_access & KEY_CREATE_SUB_KEY)) return E_ACCESSDENIED;
      m_node->subKeys.push_back(std::make_unique<KeyNode>());
      m_node->subKeys.back()->name = name;
      if (HRESULT saved = m_document->Save(); FAILED(saved)) {
        // The lock is still held, so the last sub key is the one just added.
        m_node->subKeys.pop_back();
        return saved;
      }
      return Hand(m_node->subKeys.back().get(), access, out);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT OpenSubKey(LPCWSTR name, REGSAM access, IShrKeyStore** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    std::lock_guard hold(m_document->Lock());
    KeyNode* sub = m_node->FindSubKey(name);
    return sub ? Hand(sub, access, out) : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }

  // Null data stores a value without data, which is not the same as an empty text: the first is
  // written as `name;`, the second as `name "";`.
  HRESULT SetValue(LPCWSTR name, LPCWSTR data) override {
    if (!name) return E_INVALIDARG;
    if (!(m_access & KEY_SET_VALUE)) return E_ACCESSDENIED;
    try {
      std::lock_guard hold(m_document->Lock());
      std::optional<std::u16string> wanted;
      if (data) wanted.emplace(data);
      if (auto at = m_node->FindValue(name)) {
        KeyValue& value = m_node->values[*at];
        // An unchanged value returns without rewriting the file.
        if (value.data == wanted) return S_OK;
        std::optional<std::u16string> old = std::move(value.data);
        value.data = std::move(wanted);
        HRESULT saved = m_document->Save();
        if (FAILED(saved)) value.data = std::move(old);
        return saved;
      }
      m_node->values.push_back({name, std::move(wanted)});
      // The index has to follow the append, or the next lookup would miss the value and add it
      // twice.
      m_node->valueIndex.emplace(text::ToLower(std::u16string_view(name)), m_node->values.size() - 1);
      HRESULT saved = m_document->Save();
      if (FAILED(saved)) {
        m_node->values.pop_back();
        m_node->valueIndex.erase(text::ToLower(std::u16string_view(name)));
      }
      return saved;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  // A value without data gives S_OK and a null object, so callers have to test the pointer as well
  // as the result.
  HRESULT QueryValue(LPCWSTR name, IStringObject** data) override {
    if (!data) return E_POINTER;
    *data = nullptr;
    if (!name) return E_INVALIDARG;
    if (!(m_access & KEY_QUERY_VALUE)) return E_ACCESSDENIED;
    std::lock_guard hold(m_document->Lock());
    auto at = m_node->FindValue(name);
    if (!at) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const KeyValue& value = m_node->values[*at];
    return value.data ? ShrStringCreate(value.data->c_str(), data) : S_OK;
  }

  HRESULT DeleteValue(LPCWSTR name) override {
    if (!name) return E_INVALIDARG;
    if (!(m_access & KEY_SET_VALUE)) return E_ACCESSDENIED;
    try {
      std::lock_guard hold(m_document->Lock());
      auto at = m_node->FindValue(name);
      if (!at) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
      KeyValue removed = std::move(m_node->values[*at]);
      m_node->values.erase(m_node->values.begin() + static_cast<std::ptrdiff_t>(*at));
      HRESULT saved = m_document->Save();
      if (FAILED(saved)) m_node->values.insert(m_node->values.begin() + static_cast<std::ptrdiff_t>(*at), std::move(removed));
      // Needed whether the save worked or not, since the index still describes the list before the
      // erase. After removing the first of "A" and "a", the second becomes the one found.
      m_node->Reindex();
      return saved;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  // Walk with a rising index until ERROR_NO_MORE_ITEMS. Either output may be null. Deleting value
  // 1 turns the old value 2 into 1, so a walk that deletes must not step on after it.
  HRESULT EnumValue(DWORD index, IStringObject** name, IStringObject** data) override {
    if (name) *name = nullptr;
    if (data) *data = nullptr;
    if (!(m_access & KEY_QUERY_VALUE)) return E_ACCESSDENIED;
    std::lock_guard hold(m_document->Lock());
    if (index >= m_node->values.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
    const KeyValue& value = m_node->values[index];
    if (name) {
      if (HRESULT made = ShrStringCreate(value.name.c_str(), name); FAILED(made)) return made;
    }
    if (data && value.data) {
      if (HRESULT made = ShrStringCreate(value.data->c_str(), data); FAILED(made)) {
        // On failure no output keeps an object, so the name already made is released.
        if (name && *name) (*name)->Release();
        if (name) *name = nullptr;
        return made;
      }
    }
    return S_OK;
  }

 private:
  ~KeyStore() { m_document->Release(); }

  HRESULT Hand(KeyNode* node, REGSAM access, IShrKeyStore** out) {
    // nothrow, because OpenSubKey calls this without a catch of its own.
    auto* key = new (std::nothrow) KeyStore(m_document, node, access);
    if (!key) return E_OUTOFMEMORY;
    *out = key;
    return S_OK;
  }

  KeyDocument* m_document;
  // Not owned: it belongs to the document's tree.
  KeyNode* m_node;
  REGSAM m_access;
  std::atomic<LONG> m_references{1};
};

}  // namespace

// Each call reads the file into a document of its own, so tree and lock are shared only by the
// keys that descend from one open.
SHRAPI HRESULT ShrKeyStoreOpen(LPCWSTR path, REGSAM access, IShrKeyStore** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!path || !*path) return E_INVALIDARG;
  try {
    std::u16string full;
    if (!platform::FullPath(path, full)) return LastError(ERROR_INVALID_NAME);
    auto* document = new KeyDocument(full);
    std::string bytes;
    HRESULT failure = S_OK;
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      failure = E_ACCESSDENIED;
    } else if (attributes == INVALID_FILE_ATTRIBUTES) {
      // A missing file opens empty for a key that may write: the first change makes it.
      if (!(access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) failure = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    } else if (ReadWholeFile(full.c_str(), bytes, failure)) {
      Parse(DecodeFile(std::move(bytes)), document->Root());
    }
    if (FAILED(failure)) {
      document->Release();
      return failure;
    }
    *out = new KeyStore(document, &document->Root(), access);
    // The root key took its own reference, so the opener's is dropped and the keys alone keep the
    // document.
    document->Release();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
