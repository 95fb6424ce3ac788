// workspace_settings.cpp - one settings file per workspace path in the data folder's "workspaces" folder,
// named by a hash of the upper-cased full path. Lines: "[key]", then "T name=text" or "N name=number";
// "\\", "\n" and "\r" escape themselves in texts. Every operation reads the file and every change writes it
// whole, atomically, under one lock, so two store objects of one workspace never see stale values.
#include <qxsys190/workspace_settings.h>

#include <ide_objects.h>
#include <ide_services.h>
#include <win/paths.h>
#include <win/text.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>

namespace {

// Gives callers registry-like keys of named texts and numbers that outlast the process.
// SysOpenWorkspaceSettings turns a path into a file name and hands out a store; the store checks,
// creates or deletes keys and hands out key objects. Neither object caches settings: each keeps
// the file name and a write flag, and a key also its upper-cased name, so a get or set parses the
// file into a SettingKeys map, works on that, and a set writes the map back. Write permission only
// narrows on the way: a key can write when both the store and the key were opened for writing.
struct SettingValue {
  std::u16string name;
  // Tells which of text and value counts; the other keeps its default.
  bool number = false;
  std::u16string text;
  LONG value = 0;
};
struct SettingKey {
  std::u16string name;
  std::map<std::u16string, SettingValue> values;  // by upper-cased name
};
using SettingKeys = std::map<std::u16string, SettingKey>;  // by upper-cased name

// One lock serves the files of all workspaces. It is not recursive, so code that holds it must not
// call another operation that takes it. WriteSettingKeys relies on it too, because its temporary
// file has a fixed name.
std::mutex& WorkspaceSettingsLock() {
  static std::mutex lock;
  return lock;
}

// The file is read line by line, so a raw line break in a text would cut it short. The backslash
// has to be escaped as well: "C:\new" is stored as "C:\\new", or reading would turn its "\n" into
// a line break.
std::string EscapeSettingText(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string UnescapeSettingText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it stands.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    // Any character but n and r stands for itself after a backslash, which is what turns "\\" back
    // into one backslash.
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// A file that does not exist gives an empty map, the same as a workspace without settings. Lines
// before the first "[key]" and lines of another form are passed over, so the next write leaves
// them out.
SettingKeys ReadSettingKeys(const std::string& file) {
  SettingKeys keys;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  SettingKey* current = nullptr;
  while (std::getline(in, line)) {
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::u16string name = text::FromUtf8(line.substr(1, line.size() - 2));
      // The pointer stays good while later keys are added, because std::map does not move its
      // elements.
      current = &keys[text::ToUpper(name)];
      current->name = name;
      continue;
    }
    // The first '=' ends the name, so a text may hold more of them. In "N Width=120" it is at 7:
    // the name is the 5 characters from 2, the data starts at 8.
    size_t equals = line.find('=');
    if (!current || line.size() < 3 || line[1] != ' ' || equals == std::string::npos) continue;
    SettingValue value;
    value.name = text::FromUtf8(line.substr(2, equals - 2));
    std::string data = line.substr(equals + 1);
    if (line[0] == 'N') {
      value.number = true;
      // Data that does not start with a number reads as 0.
      value.value = static_cast<LONG>(std::strtol(data.c_str(), nullptr, 10));
    } else {
      value.text = text::FromUtf8(UnescapeSettingText(data));
    }
    // When two lines name the same value in different case, the later one wins.
    current->values[text::ToUpper(value.name)] = value;
  }
  return keys;
}

bool WriteSettingKeys(const std::string& file, const SettingKeys& keys) {
  std::error_code error;
  // The error is not looked at here: without the folder the stream below cannot open, and its
  // flush reports the failure.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  std::ostringstream out;
  for (const auto& [upper, key] : keys) {
    // Written for a key without values too; this line alone keeps a newly created key in
    // existence.
    out << '[' << text::ToUtf8(key.name) << "]\n";
    for (const auto& [name, value] : key.values) {
      if (value.number)
        out << "N " << text::ToUtf8(value.name) << '=' << value.value << '\n';
      else
        out << "T " << text::ToUtf8(value.name) << '=' << EscapeSettingText(text::ToUtf8(value.text)) << '\n';
    }
  }
  // In the same folder as the target, so the rename stays within one file system.
  std::string temp = file + ".new";
  {
    std::ofstream stream(temp, std::ios::binary | std::ios::trunc);
    stream << out.str();
    // On failure the rename is not reached and the old settings stay. The enclosing block closes
    // the stream before the rename.
    if (!stream.flush()) return false;
  }
  // Rename, don't rewrite: a reader sees the old settings or the new, never half.
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

// The file of the workspace's store: a hash of its full path without regard to case.
std::string SettingsFileOf(const std::u16string& fullPath) {
  // Existing files are found again by this name, so changing a constant or the order of the two
  // steps below would cut every workspace off from its settings. The product wraps at 64 bits,
  // which is defined for unsigned types.
  unsigned long long hash = 1469598103934665603ull;
  for (char16_t c : text::ToUpper(fullPath)) {
    hash ^= static_cast<unsigned long long>(c);
    hash *= 1099511628211ull;
  }
  char name[32];
  // Sixteen digits with leading zeros, ".settings" and the terminator take 26 of the 32
  // characters.
  std::snprintf(name, sizeof name, "%016llx.settings", hash);
  return platform::DataFolder() + "/workspaces/" + name;
}

// One of the two bits is enough. Other bits, such as those for reading, make no difference.
bool IsWriteAccess(REGSAM access) { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

// The reference count and query of the store's objects; Answers says which further ids an object takes.
template <typename Interface>
class SettingsObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsSameIid(riid, IID_IUnknown) && !Answers(riid)) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    // The caller gets a reference of its own and has to release it.
    this->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    // Kept in a local because the member is gone once the object has deleted itself.
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~SettingsObject() = default;
  // WorkspaceSettingsKey keeps this default, so a key answers to IUnknown alone.
  virtual bool Answers(REFIID) const { return false; }

 private:
  // Starts at one: that reference belongs to whoever receives the new object, so HandOut and
  // SysOpenWorkspaceSettings add none.
  std::atomic<ULONG> m_references{1};
};

// Stays usable as an object after its key is deleted: the calls then fail, and work again once a
// key of that name is created.
class WorkspaceSettingsKey final : public SettingsObject<IQX_WorkspaceSettingsKey> {
 public:
  WorkspaceSettingsKey(std::string file, std::u16string key, bool writable)
      : m_file(std::move(file)), m_key(text::ToUpper(key)), m_writable(writable) {}

  HRESULT GetText(LPCWSTR name, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const SettingValue* value = nullptr;
    std::lock_guard<std::mutex> hold(WorkspaceSettingsLock());
    SettingKeys keys = ReadSettingKeys(m_file);
    // A missing key, a missing value, a null name and a value of the other kind all answer E_FAIL.
    if (!Find(keys, name, value) || value->number) return E_FAIL;
    return ShrStringCreate(value->text.c_str(), out);
  }
  HRESULT GetNumber(LPCWSTR name, LONG* out) override {
    if (!out) return E_POINTER;
    *out = 0;
    const SettingValue* value = nullptr;
    std::lock_guard<std::mutex> hold(WorkspaceSettingsLock());
    SettingKeys keys = ReadSettingKeys(m_file);
    if (!Find(keys, name, value) || !value->number) return E_FAIL;
    *out = value->value;
    return S_OK;
  }
  HRESULT SetText(LPCWSTR name, LPCWSTR text) override { return Store(name, false, text ? text : u"", 0); }
  HRESULT SetNumber(LPCWSTR name, LONG value) override { return Store(name, true, u"", value); }

 private:
  // On success value points into keys, so the caller must keep that map alive while it uses the
  // value.
  bool Find(const SettingKeys& keys, LPCWSTR name, const SettingValue*& value) const {
    auto key = keys.find(m_key);
    if (!name || key == keys.end()) return false;
    auto found = key->second.values.find(text::ToUpper(name));
    if (found == key->second.values.end()) return false;
    value = &found->second;
    return true;
  }
  HRESULT Store(LPCWSTR name, bool number, LPCWSTR text, LONG data) {
    if (!name || !*name) return E_INVALIDARG;
    if (!m_writable) return E_ACCESSDENIED;
    std::lock_guard<std::mutex> hold(WorkspaceSettingsLock());
    SettingKeys keys = ReadSettingKeys(m_file);
    auto key = keys.find(m_key);
    if (key == keys.end()) return E_FAIL;  // deleted since it was opened
    // Replaces the whole entry: a number stored over a text changes its kind, and the name takes
    // the latest spelling.
    key->second.values[text::ToUpper(name)] = SettingValue{name, number, text, data};
    return WriteSettingKeys(m_file, keys) ? S_OK : E_FAIL;
  }

  std::string m_file;
  std::u16string m_key;
  bool m_writable;
};

class WorkspaceSettingsStore final : public SettingsObject<IQX_WorkspaceSettings> {
 public:
  WorkspaceSettingsStore(std::string file, bool writable) : m_file(std::move(file)), m_writable(writable) {}

  // Asking for write access on a read-only store is no error here; the key it returns refuses the
  // writes.
  HRESULT OpenKey(LPCWSTR name, REGSAM access, IQX_WorkspaceSettingsKey** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name || !*name) return E_INVALIDARG;
    {
      std::lock_guard<std::mutex> hold(WorkspaceSettingsLock());
      SettingKeys keys = ReadSettingKeys(m_file);
      if (!keys.count(text::ToUpper(name))) return E_FAIL;
    }
    return HandOut(name, access, out);
  }
  HRESULT CreateKey(LPCWSTR name, REGSAM access, IQX_WorkspaceSettingsKey** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name || !*name) return E_INVALIDARG;
    if (!m_writable) return E_ACCESSDENIED;
    {
      std::lock_guard<std::mutex> hold(WorkspaceSettingsLock());
      SettingKeys keys = ReadSettingKeys(m_file);
      SettingKey& key = keys[text::ToUpper(name)];
      // An empty name means that the line above has just inserted the key, since name was checked
      // not to be empty. A key that was there keeps its spelling and values, and nothing is
      // written.
      if (key.name.empty()) {
        key.name = name;
        if (!WriteSettingKeys(m_file, keys)) return E_FAIL;
      }
    }
    return HandOut(name, access, out);
  }
  HRESULT DeleteKey(LPCWSTR name) override {
    if (!name) return E_INVALIDARG;
    if (!m_writable) return E_ACCESSDENIED;
    std::lock_guard<std::mutex> hold(WorkspaceSettingsLock());
    SettingKeys keys = ReadSettingKeys(m_file);
    // Nothing of that name: the file is left untouched and S_FALSE, still a success code, tells
    // the caller so.
    if (!keys.erase(text::ToUpper(name))) return S_FALSE;
    return WriteSettingKeys(m_file, keys) ? S_OK : E_FAIL;
  }

 private:
  HRESULT HandOut(LPCWSTR name, REGSAM access, IQX_WorkspaceSettingsKey** out) {
    auto* key = new (std::nothrow) WorkspaceSettingsKey(m_file, name, m_writable && IsWriteAccess(access));
    if (!key) return E_OUTOFMEMORY;
    *out = key;
    return S_OK;
  }

  bool Answers(REFIID riid) const override {
    // The write interface is answered only by a store opened for writing, so asking for it also
    // tests the right.
    return IsSameIid(riid, IID_IQX_WorkspaceSettingsRead) || (m_writable && IsSameIid(riid, IID_IQX_WorkspaceSettingsWrite));
  }

  std::string m_file;
  bool m_writable;
};

// The workspace file the object names, through its workspace interface.
std::u16string WorkspaceFileOf(IUnknown* workspace) {
  if (!workspace) return {};
  IQX_Workspace* ide = nullptr;
  if (FAILED(workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&ide))) || !ide) return {};
  IStringObject* file = nullptr;
  std::u16string path;
  LPCWSTR text = nullptr;
  // The text is copied into path before the string object that lent it is released.
  if (SUCCEEDED(ide->GetFileObject(&file)) && file && SUCCEEDED(file->GetBuffer(&text)) && text) path = text;
  if (file) file->Release();
  ide->Release();
  return path;
}

}  // namespace

SYSAPI HRESULT SysOpenWorkspaceSettings(LPCWSTR workspacePath, IUnknown* workspace, REGSAM access,
                                        IQX_WorkspaceSettings** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A path that is given wins even when empty, which then fails below; the workspace object is
  // asked only when the pointer is null.
  std::u16string path = workspacePath ? std::u16string(workspacePath) : WorkspaceFileOf(workspace);
  std::u16string full;
  if (path.empty() || !platform::FullPath(path, full)) return E_INVALIDARG;
  // No file is read or made yet; that waits for the first call on a key.
  auto* store = new (std::nothrow) WorkspaceSettingsStore(SettingsFileOf(full), IsWriteAccess(access));
  if (!store) return E_OUTOFMEMORY;
  *out = store;
  return S_OK;
}
