// source_control_context.cpp - the engine's long-lived service objects, kept by name.
#include "source_control_context.h"

#include <vector>

namespace SourceControlNS {

CSourceControlContext::~CSourceControlContext() { ClearObjects(); }

void CSourceControlContext::SetObject(std::u16string name, INamedObject* object) {
  INamedObject* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    INamedObject*& slot = m_objects[std::move(name)];
    previous = slot;
    slot = object;
  }
  if (previous != object) delete previous;
}

INamedObject* CSourceControlContext::GetObject(std::u16string name) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_objects.find(name);
  return found == m_objects.end() ? nullptr : found->second;
}

void CSourceControlContext::ClearObjects() {
  std::map<std::u16string, INamedObject*> taken;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    taken.swap(m_objects);
  }
  for (auto& [name, object] : taken) delete object;
}

}  // namespace SourceControlNS
