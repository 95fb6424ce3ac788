// target_assemblies.h - the .NET assemblies a target references (the "assemblies" key of its file), as the
// target answers them through the .NET assemblies interface: the list the browsers show, and the table of types
// they register while they walk an assembly.
//
// The interface is part of its target: it keeps no count of its own, and its first three operations are the
// target's.
#pragma once

#include <qxmt190.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qxhost {

class TargetAssemblies final : public IQX_DotNetAssemblies {
 public:
  // The target edits its own file: the dialog of operation 8 is its.
  TargetAssemblies(IUnknown* target, std::function<HRESULT(HWND)> edit) : m_target(target), m_edit(std::move(edit)) {}
  ~TargetAssemblies();
  TargetAssemblies(const TargetAssemblies&) = delete;
  TargetAssemblies& operator=(const TargetAssemblies&) = delete;

  // The metadata files as the target's file lists them now.
  void Update(const std::vector<std::u16string>& paths);
  // The interface while the target references any assembly; else null, and the target does not answer it.
  IQX_DotNetAssemblies* Answer();

  HRESULT QueryInterface(REFIID riid, void** out) override { return m_target->QueryInterface(riid, out); }
  ULONG AddRef() override { return m_target->AddRef(); }
  ULONG Release() override { return m_target->Release(); }
  HRESULT AddAssemblies(ShrList* list) override;
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT GetTypeTable(IPropertySetObject** out) override;
  HRESULT EditAssemblies(HWND owner) override { return m_edit ? m_edit(owner) : E_NOTIMPL; }

 private:
  IUnknown* m_target;  // the owner, which this object lives in
  std::function<HRESULT(HWND)> m_edit;
  std::mutex m_lock;
  std::vector<std::u16string> m_paths;
  IPropertySetObject* m_types = nullptr;  // made when first asked, kept while the target lives
};

}  // namespace qxhost
