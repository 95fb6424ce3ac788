// dev_proxy.cpp - the developer proxy object: reads the targets a description names and writes their proxy
// sources into a new temporary folder.
#include <qxdevproxy190.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "proxy_source.h"
#include "target_description.h"

namespace {

// A new folder below the temporary folder, empty when it is given; false when none could be made.
bool MakeGenerationFolder(std::u16string* folder) {
  WCHAR temp[MAX_PATH] = {};
  DWORD length = GetTempPathW(MAX_PATH, temp);
  // A length of MAX_PATH or more is the size the call would have needed, and the buffer then holds
  // no usable path.
  if (length == 0 || length >= MAX_PATH) return false;
  std::u16string base(temp, length);
  if (base.back() != u'\\') base += u'\\';
  // Process id and tick count make it unlikely that two generations start from the same name. Id
  // 1000 at tick 5000 gives 7924000, so "qxproxy0078E920" is tried first and "qxproxy0078E921"
  // next.
  DWORD seed = GetCurrentProcessId() * 7919u + GetTickCount();
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    std::u16string candidate = base + text::Format(u"qxproxy%08X", seed + attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      *folder = candidate;
      return true;
    }
    // Only a taken name is worth another attempt; other errors, such as a folder that cannot be
    // written to, would meet the next name too.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool WriteSourceFile(const std::u16string& path, const std::u16string& source) {
  // CREATE_NEW refuses an existing file, so no other file is overwritten or later deleted as ours.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  int written = ShrFileWriteText(nullptr, file, source.c_str(), static_cast<int>(source.size()), nullptr, 0,
                                 SHR_ENCODING_UTF8);
  CloseHandle(file);
  // Deleting has to wait for CloseHandle, because the file was opened without sharing.
  if (!written) DeleteFileW(path.c_str());
  return written != 0;
}

// Takes away what a generation wrote unless it is kept: a failed one leaves nothing behind.
class GeneratedFiles {
 public:
  explicit GeneratedFiles(std::u16string folder) : m_folder(std::move(folder)) {}
  // The files go first, since RemoveDirectoryW takes only an empty folder. This also runs when an
  // exception unwinds the generation.
  ~GeneratedFiles() {
    if (m_kept) return;
    for (const auto& file : m_files) DeleteFileW(file.c_str());
    RemoveDirectoryW(m_folder.c_str());
  }
  GeneratedFiles(const GeneratedFiles&) = delete;
  GeneratedFiles& operator=(const GeneratedFiles&) = delete;
  const std::u16string& Folder() const { return m_folder; }
  void Add(std::u16string path) { m_files.push_back(std::move(path)); }
  void Keep() { m_kept = true; }

 private:
  std::u16string m_folder;
  std::vector<std::u16string> m_files;
  bool m_kept = false;
};

// Has no reference count: one owner creates it, calls Generate as often as needed and calls
// Release once. It keeps the last file list, so the pointer Generate handed out dies with the
// object.
class DevProxy final : public IQX_DevProxy {
 public:
  LONG Reserved0() override { return 0; }
  LONG Release() override {
    delete this;
    return 0;
  }
  HRESULT Generate(LPCWSTR description, LPWSTR* library, LPCWSTR* files) override {
    if (!library || !files) return E_POINTER;
    *library = nullptr;
    *files = nullptr;
    // Ends the life of the list answered before, even if this generation fails.
    m_files.clear();
    if (!description) return E_INVALIDARG;
    // Strings and vectors below report lack of memory by throwing; it is turned into a result here
    // so that it does not leave the interface method.
    try {
      return GenerateFrom(description, library, files);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  HRESULT GenerateFrom(std::u16string_view description, LPWSTR* library, LPCWSTR* files);

  std::u16string m_files;  // the list the last generation answered
};

// Reads every target file and all metadata before touching the disk, so bad input fails without a
// folder being made. The outs are set at the very end, after the last step that can fail.
HRESULT DevProxy::GenerateFrom(std::u16string_view description, LPWSTR* library, LPCWSTR* files) {
  std::vector<std::u16string> targetFiles;
  if (!qxdevproxy::ReadTargetDescription(description, &targetFiles)) return E_FAIL;
  std::vector<qxhost::TargetDefinition> targets(targetFiles.size());
  // assemblies[i][j]: the types of target i's assembly j; a proxy is never generated from metadata it cannot read.
  std::vector<std::vector<std::vector<qxdevproxy::AssemblyType>>> assemblies(targetFiles.size());
  for (size_t i = 0; i < targetFiles.size(); ++i) {
    // An empty answer means the file was read.
    if (!qxhost::ReadTargetFile(targetFiles[i], targets[i]).empty()) return E_FAIL;
    assemblies[i].resize(targets[i].assemblies.size());
    for (size_t j = 0; j < targets[i].assemblies.size(); ++j)
      if (!qxdevproxy::ReadAssemblyTypes(targets[i].assemblies[j], &assemblies[i][j])) return E_FAIL;
  }
  std::u16string folder;
  if (!MakeGenerationFolder(&folder)) return E_FAIL;
  GeneratedFiles generated(folder);
  // Shared by all targets of the generation: two files named alike in different folders need
  // different object names, or the second CREATE_NEW would fail.
  std::set<std::u16string> names;
  std::u16string list;
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& target = targets[i];
    std::u16string name = qxdevproxy::ProxyObjectName(target.path, &names);
    std::u16string path = folder + u"\\" + name + u".sru";
    // Registered before writing, so the cleanup covers this file whatever the write does.
    generated.Add(path);
    if (!WriteSourceFile(path, qxdevproxy::ProxySource(name, target, assemblies[i]))) return E_FAIL;
    list += (list.empty() ? u"" : u";") + path;
  }
  const std::u16string& applicationLibrary = targets.front().applicationLibrary;
  // Comes from the shared allocator because the caller frees it with ShrFree. The extra character
  // is the terminator: 12 characters take 13 * 2 = 26 bytes.
  auto* copy = static_cast<LPWSTR>(ShrAlloc((applicationLibrary.size() + 1) * sizeof(WCHAR)));
  if (!copy) return E_OUTOFMEMORY;
  std::char_traits<char16_t>::copy(copy, applicationLibrary.c_str(), applicationLibrary.size() + 1);
  // The list moves into the member before its c_str() is handed out, as the local string ends with
  // this call.
  m_files = std::move(list);
  generated.Keep();
  *library = copy;
  *files = m_files.c_str();
  return S_OK;
}

}  // namespace

QXDEVPROXYAPI IQX_DevProxy* CreateDevProxyInterface(LONG kind) {
  if (kind != 1) return nullptr;
  // Running out of memory gives null here, not an exception through the C entry point.
  return new (std::nothrow) DevProxy();
}
