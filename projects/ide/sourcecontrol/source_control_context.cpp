// source_control_context.cpp - the engine's long-lived service objects, kept by name.
#include "source_control_context.h"

namespace SourceControlNS {

// Maps names to shared service objects under one lock. Storing, taking and clearing move the old
// share out of the map while locked; storing and clearing drop it only after unlocking. Lookups
// hand out either a raw pointer or a share that keeps the object alive.
CSourceControlContext::~CSourceControlContext() { ClearObjects(); }

void CSourceControlContext::SetObject(std::u16string name, INamedObject* object) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_objects.find(name);
    // Wrapping the same raw pointer a second time would create a second owner and delete the
    // object twice.
    if (found != m_objects.end() && found->second.get() == object) return;
  }
  StoreObject(std::move(name), std::shared_ptr<INamedObject>(object));
}

void CSourceControlContext::StoreObject(std::u16string name, std::shared_ptr<INamedObject> object) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // After the swap the parameter holds the previous object.
    m_objects[std::move(name)].swap(object);
  }
  object.reset();  // what the name held, outside the lock
}

INamedObject* CSourceControlContext::GetObject(std::u16string name) { return HoldObject(name).get(); }

std::shared_ptr<INamedObject> CSourceControlContext::HoldObject(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_objects.find(name);
  return found == m_objects.end() ? nullptr : found->second;
}

std::shared_ptr<INamedObject> CSourceControlContext::TakeObject(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_objects.find(name);
  if (found == m_objects.end()) return nullptr;
  std::shared_ptr<INamedObject> taken = std::move(found->second);
  m_objects.erase(found);
  return taken;
}

void CSourceControlContext::ClearObjects() {
  // Declared outside the locked block, so the objects are destroyed after the lock is released.
  std::map<std::u16string, std::shared_ptr<INamedObject>> taken;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    taken.swap(m_objects);
  }
}

}  // namespace SourceControlNS
