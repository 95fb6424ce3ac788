// exports.cpp - the entry point of the .NET metadata library.
#include <qxmt190.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "dna_nodes.h"

namespace {

// Larger files are not metadata of any assembly the browsers could show.
constexpr std::uintmax_t kMaxMetadataBytes = 16u << 20;

// The last read's problem on this thread: the caller that shows it asks right after the read.
thread_local qxmt::MetaError t_problem;

bool ReadMetadataFile(LPCWSTR path, std::string* bytes) {
  std::string host;
  if (!platform::ToHostPath(path, host)) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(host, error) || std::filesystem::file_size(host, error) > kMaxMetadataBytes)
    return false;
  std::ifstream file(host, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  *bytes = buffer.str();
  return true;
}

}  // namespace

QXMTAPI HRESULT QX_CreateDNTargetDNAEntry(IUnknown*, LPCWSTR, LPCWSTR path, IQX_DNAEntry** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!path || !*path) return E_INVALIDARG;
  t_problem = {};
  try {
    std::string bytes;
    if (!ReadMetadataFile(path, &bytes)) return E_FAIL;
    auto assembly = std::make_shared<qxmt::MetaAssembly>();
    qxmt::MetaError error;
    if (!qxmt::ReadMetadata(bytes, assembly.get(), &error)) {
      t_problem = std::move(error);
      return E_FAIL;
    }
    *out = qxmt::CreateEntry(std::move(assembly));
    return *out ? S_OK : E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

QXMTAPI HRESULT QX_GetDNAEntryProblem(LONG* line, LPWSTR buffer, DWORD size) {
  if (!line || !buffer) return E_POINTER;
  *line = 0;
  if (size > 0) buffer[0] = 0;
  if (t_problem.message.empty()) return S_FALSE;
  if (t_problem.message.size() + 1 > size) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  std::copy(t_problem.message.begin(), t_problem.message.end(), buffer);
  buffer[t_problem.message.size()] = 0;
  *line = t_problem.line;
  return S_OK;
}
