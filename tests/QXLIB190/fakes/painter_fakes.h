// painter_fakes.h - a library painter service whose window records the WM_COMMAND messages posted to it.
#pragma once

#include <qxshr190/services.h>

#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"

namespace fakes {

struct PainterFakes {
  std::vector<WPARAM> commands;  // wParam of each WM_COMMAND the painter window took
  std::vector<LPARAM> lParams;
  LONG mode = 0;            // what the painter answers as its mode
  void* context = nullptr;  // the painter's state record it answers
};
PainterFakes& Painter();
void ResetPainterFakes();

// Registers a painter under the painter service in the container; it revokes itself when destroyed.
class PainterRegistration {
 public:
  explicit PainterRegistration(IQX_ServiceContainer* services);
  ~PainterRegistration();
  PainterRegistration(const PainterRegistration&) = delete;
  PainterRegistration& operator=(const PainterRegistration&) = delete;
  // Takes the posted messages into the record.
  void Pump();

 private:
  IQX_ServiceContainer* m_services;
  HWND m_window;
};

}  // namespace fakes
