// config.h - the settings of the open workspace by id and kind, for the painter and the engine.
#pragma once

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

class CConfig final : public IConfig {
 public:
  // Made per request; the painter's come from the factory and go through Release.
  static CConfig* Create();
  CConfig() = default;
  ~CConfig() = default;

  LONG GetAppendOverwrite(LONG* value) override;
  LONG GetLogFilePath(LPWSTR buffer, LONG size) override;
  LONG GetComments() override;
  LONG GetLogAllActivity() override;
  LONG ApplyServerInfo() override;
  LONG GetProperty(LONG id, LONG kind, void* value, LONG size) override;
  LONG SetProperty(LONG id, LONG kind, const void* value, LONG size) override;
  void Release() override;

 private:
  LONG GetInteger(LONG id);
};

}  // namespace SourceControlNS
