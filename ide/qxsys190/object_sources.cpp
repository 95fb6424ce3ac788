// object_sources.cpp - whether a library's object still equals its export file in the library's source
// folder: the file's text against the export text the painter's export composes from the library now.
#include <ide_services.h>
#include <module_export.h>
#include <painter_exports.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr std::u16string_view kSourceTree = u"ws_objects\\";
constexpr int kReadPieceChars = 16384;
constexpr int kComposed = 2;

struct PoolDeleter {
  void operator()(ShrPool* pool) const { ShrHeapDestroy(pool); }
};
using PoolPtr = std::unique_ptr<ShrPool, PoolDeleter>;

struct LibraryCloser {
  void operator()(LibraryHandle* library) const { ShrLibraryClose(library); }
};
using LibraryPtr = std::unique_ptr<LibraryHandle, LibraryCloser>;

template <typename Interface>
struct Releaser {
  void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using RefPtr = std::unique_ptr<Interface, Releaser<Interface>>;

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && text::EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

std::u16string_view FolderOf(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? std::u16string_view{} : path.substr(0, slash);
}

std::u16string_view NameOf(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The workspace file of the IDE object, or of the IDE's open workspace when no object is given; empty
// when neither answers. The identifier is answered by objects declared under the IDE's view of the interface
// or the host's, which share their slots; the call goes by slot, so the dynamic type check is left out here.
__attribute__((no_sanitize("vptr"))) std::u16string WorkspaceFileOf(IUnknown* object) {
  IQX_IdeWorkspace* raw = nullptr;
  if (object) {
    object->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&raw));
  } else if (IdeContext* context = SysGetContext(); context && context->serviceProvider) {
    context->serviceProvider->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&raw));
  }
  RefPtr<IQX_IdeWorkspace> workspace(raw);
  if (!workspace) return {};
  IQX_TextObject* rawFile = nullptr;
  if (FAILED(workspace->GetFileObject(&rawFile)) || !rawFile) return {};
  RefPtr<IQX_TextObject> file(rawFile);
  LPCWSTR characters = nullptr;
  if (FAILED(file->GetBuffer(&characters)) || !characters) return {};
  return characters;
}

// The workspace's folder with its closing backslash; empty without a workspace.
std::u16string WorkspaceFolderOf(IUnknown* object) {
  std::u16string file = WorkspaceFileOf(object);
  DWORD attributes = GetFileAttributesW(file.c_str());
  if (file.empty() || attributes == INVALID_FILE_ATTRIBUTES) return {};
  std::u16string folder(attributes & FILE_ATTRIBUTE_DIRECTORY ? std::u16string_view(file) : FolderOf(file));
  while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  return folder.empty() ? folder : folder + u'\\';
}

// A library below the workspace keeps its sources in the workspace's source tree, any other one beside
// itself.
std::u16string SourceFolderOf(std::u16string_view library, std::u16string_view workspaceFolder) {
  if (!workspaceFolder.empty() && library.size() > workspaceFolder.size() &&
      text::EqualNoCase(library.substr(0, workspaceFolder.size()), workspaceFolder))
    return std::u16string(workspaceFolder) + std::u16string(kSourceTree) +
           std::u16string(library.substr(workspaceFolder.size())) + u".src";
  return std::u16string(library) + u".src";
}

// The library whose source folder holds the file; empty when the folder is no library's source folder.
std::u16string LibraryOfSourceFile(std::u16string_view file, std::u16string_view workspaceFolder) {
  std::u16string_view folder = FolderOf(file);
  if (!EndsWithNoCase(folder, u".src")) return {};
  std::u16string_view library = folder.substr(0, folder.size() - 4);
  if (!EndsWithNoCase(library, u".qxl")) return {};
  const std::u16string tree = std::u16string(workspaceFolder) + std::u16string(kSourceTree);
  if (!workspaceFolder.empty() && library.size() > tree.size() && text::EqualNoCase(library.substr(0, tree.size()), tree))
    return std::u16string(workspaceFolder) + std::u16string(library.substr(tree.size()));
  return std::u16string(library);
}

// The whole text of a file in whichever export encoding it was written; false when it cannot be read.
bool ReadFileText(ShrPool* pool, const std::u16string& path, std::u16string& text) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Left unfilled: each read writes the characters it answers, and only those are taken. Zeroing it first
  // wrote 32 KB per object compared.
  const auto piece = std::make_unique_for_overwrite<char16_t[]>(kReadPieceChars + 1);
  void* block = piece.get();
  DWORD encoding = SHR_ENCODING_DETECT;
  for (int read; (read = ShrFileReadText(pool, 0, file, &block, kReadPieceChars, 1, &encoding, 0)) > 0;)
    text.append(piece.get(), static_cast<size_t>(read));
  CloseHandle(file);
  return true;
}

// The painter's composer of export texts, the one every export writes with, so that a file is compared with
// exactly what an export of the object would write.
using ReadEntrySource = decltype(&PL_UtilReadEntrySource);

// The painter's composer, its module loaded once and kept for the process, as the IDE keeps its painter
// library: loading and unloading it for every object would cost more than the comparison. A failed load is
// tried again by the next call.
ReadEntrySource PainterComposer() {
  static std::mutex lock;
  static ReadEntrySource compose = nullptr;
  std::lock_guard guard(lock);
  if (compose) return compose;
  HMODULE painter = LoadLibraryW(u"QXLIB190.dll");
  if (!painter) return nullptr;
  compose = QX_EXPORT(painter, PL_UtilReadEntrySource);
  if (!compose) FreeLibrary(painter);
  return compose;
}

// The export text of the source entry as the export writes it; false when the library has no such source
// entry.
bool ComposeExportText(ReadEntrySource compose, ShrPool* pool, LibraryHandle* library, const std::u16string& sourceName,
                       std::u16string& text) {
  LPWSTR composed = nullptr;
  int bytes = 0;
  if (compose(pool, library, sourceName.c_str(), &composed, &bytes, nullptr) != kComposed || !composed) return false;
  text.assign(composed, static_cast<size_t>(bytes) / sizeof(WCHAR));
  ShrHeapFree(pool, composed);
  return true;
}

}  // namespace

SYSAPI LONG QX_IsObjectSrcSame(IUnknown* workspace, LPCWSTR path, LONG, LPCWSTR name) {
  if (!path || !*path) return 0;
  try {
    const std::u16string folder = WorkspaceFolderOf(workspace);
    std::u16string library, file;
    if (EndsWithNoCase(path, u".qxl")) {
      // The library and the export name: the file is that name in the library's source folder.
      if (!name || !*name) return 0;
      library = path;
      if (!JoinEntryFile(SourceFolderOf(library, folder), name, file)) return 0;
    } else {
      file = path;
      library = LibraryOfSourceFile(file, folder);
    }
    const std::u16string sourceName = ExportNameOfFile(NameOf(file));
    if (library.empty() || sourceName.empty()) return 0;
    PoolPtr pool(ShrHeapCreate(0));
    if (!pool) return 0;
    std::u16string written;
    if (!ReadFileText(pool.get(), file, written)) return 0;
    LibraryPtr opened(ShrLibraryOpen(pool.get(), library.c_str(), SHR_LIBRARY_READ, 0));
    if (!opened) return 0;
    // Without the painter's module no object can be told equal.
    ReadEntrySource compose = PainterComposer();
    std::u16string composed;
    if (!compose || !ComposeExportText(compose, pool.get(), opened.get(), sourceName, composed)) return 0;
    return composed == written ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
