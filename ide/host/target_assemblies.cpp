// target_assemblies.cpp - a target's .NET assemblies and its table of their types.
#include "target_assemblies.h"

namespace qxhost {
namespace {

std::u16string AssemblyLabel(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TargetAssemblies::~TargetAssemblies() {
  if (m_types) m_types->Release();
}

void TargetAssemblies::Update(const std::vector<std::u16string>& paths) {
  std::lock_guard guard(m_lock);
  m_paths = paths;
}

IQX_DotNetAssemblies* TargetAssemblies::Answer() {
  std::lock_guard guard(m_lock);
  return m_paths.empty() ? nullptr : this;
}

HRESULT TargetAssemblies::AddAssemblies(ShrList* list) {
  if (!list) return E_POINTER;
  std::lock_guard guard(m_lock);
  for (const auto& path : m_paths) {
    // Record and texts in the list's pool: the caller frees them with the list or its pool.
    auto* record = static_cast<QX_DotNetAssemblyRecord*>(ShrHeapAlloc(list->pool, sizeof(QX_DotNetAssemblyRecord), 0));
    if (!record) return E_OUTOFMEMORY;
    record->target = ShrHeapStrDup(list->pool, AssemblyLabel(path).c_str(), 0);
    record->path = ShrHeapStrDup(list->pool, path.c_str(), 0);
    if (!record->target || !record->path || !ShrListAppend(list, record)) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT TargetAssemblies::GetTypeTable(IPropertySetObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::lock_guard guard(m_lock);
  if (!m_types)
    if (HRESULT result = ShrPropertySetCreate(&m_types); FAILED(result)) return result;
  m_types->AddRef();
  *out = m_types;
  return S_OK;
}

}  // namespace qxhost
