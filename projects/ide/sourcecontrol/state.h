// state.h - the settings of the open workspace and the questions the painter asks about states.
#pragma once

#include <mutex>
#include <string>

#include "settings/source_control_data.h"
#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

template <typename>
class SingleInstance;

class CState final : public IState {
 public:
  static CState* GetInstance();

  // 1 Subversion, 2 Git, 0 otherwise: "Type" compared exactly.
  LONG GetSystemType() override;
  LONG GetSystemTypeText(LPWSTR buffer, LONG size) override;
  LONG IsActive() override;
  LONG SetFileStatus(LPCWSTR path, LONG status) override;
  LONG GetItemStatusOfHost(IUnknown* item) override;
  LONG GetItemStatus(IUnknown* ideObject, IUnknown* item) override;
  LONG GetFileStatus(LPCWSTR path) override;
  LONG GetFileStatusEx(LPCWSTR path, LONG* value) override;
  // What GetFileStatus answers for a file whose client status is already known (a status list gave it).
  LONG FileStatusFromClient(LONG clientStatus);
  LONG RefreshPainter(void* painter) override;
  // Frees the instance and its settings; the next GetInstance makes a fresh one.
  void Release() override;

  // Task threads read the settings while the user-interface thread changes them, hence the lock.
  std::u16string GetText(const std::u16string& key);
  void SetText(const std::u16string& key, const std::u16string& text);
  void ClearSettings();
  // "Subversion (SVN)" for 1, "Git" for 2, "None" otherwise.
  void SetSystemTypeText(LONG system);

 private:
  template <typename>
  friend class SingleInstance;
  CState() = default;
  ~CState() = default;

  std::mutex m_lock;
  CSourceControlData m_settings;
};

}  // namespace SourceControlNS
