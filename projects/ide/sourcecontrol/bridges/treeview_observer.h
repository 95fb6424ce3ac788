// treeview_observer.h - tells the painter's tree to redraw the source-control states of its items.
#pragma once

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

class IStatusObserver : public INamedObject {
 public:
  virtual LONG Notify(const char16_t* text, LONG flag) = 0;
};

class CTreeviewStatusObserver final : public IStatusObserver {
 public:
  // Holds a reference to the tree browser for as long as it lives.
  explicit CTreeviewStatusObserver(IUnknown* owner);
  ~CTreeviewStatusObserver() override;
  CTreeviewStatusObserver(const CTreeviewStatusObserver&) = delete;
  CTreeviewStatusObserver& operator=(const CTreeviewStatusObserver&) = delete;

  // 1 when the painter's refresh answered success; the text and the flag are not used.
  LONG Notify(const char16_t* text, LONG flag) override;

 private:
  IUnknown* m_owner;
};

}  // namespace SourceControlNS
