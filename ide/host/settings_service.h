// settings_service.h - the IDE's settings of the three editions over the host's profile.
#pragma once

#include <ide_settings.h>
#include <qxsys190/context.h>

#include "com_object.h"

namespace qxhost {

class SettingsService final : public ComObject<IQX_SettingsService> {
 public:
  // The context is the host's, which outlives its services.
  explicit SettingsService(IdeContext* context) : m_context(context) {}
  HRESULT OpenKey(LPCWSTR name, DWORD access, IQX_SettingsKey** out) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  IdeContext* m_context;
};

}  // namespace qxhost
