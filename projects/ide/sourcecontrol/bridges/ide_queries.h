// ide_queries.h - what the engine asks of the IDE's objects: the workspace and its file.
#pragma once

#include <string>

#include "bridges/com_ref.h"

namespace SourceControlNS {

// The text of an IDE object through its sixth operation (for the workspace, its file's path); 1 on success.
int GetObjectText(IUnknown* object, std::u16string& text);
// Whether the IDE's workspace object is bound to the client of an SCC API provider.
bool HasSccClient(IQX_IdeWorkspace* workspace);
// The workspace object the object answers itself or as a service container, referenced, or an empty holder.
ComRef<IQX_IdeWorkspace> QueryWorkspace(IUnknown* object);
// The path of the object's workspace file; 1 on success, else 0 and the text empty.
int QueryIdeItem(IUnknown* object, std::u16string& text);
// The object's context record: what its interface query answers (referenced), else what it answers as a
// service container, as the painter's owners do: the IDE's plain record, which has no reference to release.
class IdeContextRef {
 public:
  IdeContextRef() = default;
  explicit IdeContextRef(ComRef<IUnknown> counted) : m_counted(std::move(counted)) {}
  explicit IdeContextRef(void* plain) : m_plain(plain) {}
  // Opaque to the engine: the system library's calls take it as the IDE gave it.
  IUnknown* Get() const { return m_counted ? m_counted.Get() : static_cast<IUnknown*>(m_plain); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  ComRef<IUnknown> m_counted;
  void* m_plain = nullptr;
};
IdeContextRef QueryIdeItemInterface(IUnknown* object);
// The path of the workspace of the host that the helper was given; 1 on success.
int GetHostWorkspacePath(std::u16string& path);

}  // namespace SourceControlNS
