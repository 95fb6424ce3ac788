// workspace_fakes.h - a workspace whose targets the test makes: targets bound to folders, and targets whose
// library list is one ";"-separated text, which the host's targets never have.
#pragma once

#include <ide_services.h>

#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"

namespace fakes {

struct FakeTargetSetup {
  std::u16string path;
  std::u16string folder;        // empty: the target answers no folder interface
  bool deployFolder = false;    // answers the deploy-folder interface instead of the folder one
  IStringObject* libraryList = nullptr;  // its library list's one element (shared, not copied)
};

// Offers a workspace with these targets in the container; revokes it when it goes.
class FakeWorkspace {
 public:
  FakeWorkspace(IQX_ServiceContainer* services, const std::vector<FakeTargetSetup>& targets);
  ~FakeWorkspace();
  FakeWorkspace(const FakeWorkspace&) = delete;
  FakeWorkspace& operator=(const FakeWorkspace&) = delete;

  // The object enumerated for the target at index.
  IUnknown* Target(size_t index) const { return m_targets.at(index).Get(); }

 private:
  IQX_ServiceContainer* m_services;
  std::vector<InterfacePtr<IUnknown>> m_targets;
};

}  // namespace fakes
