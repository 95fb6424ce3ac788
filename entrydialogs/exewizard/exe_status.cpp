// exe_status.cpp - the progress callback of the executable and runtime-library builds: it keeps the IDE
// responsive, notices a cancel and shows one status line per phase.
#include <qxapl190.h>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/module_instance.h"

namespace qxlib::exe::exe_status {

constexpr UINT kAborted = 30068;
// Indexed by the phase number, so the order here is the phase order 0 to 4, and the range check in
// PL_ExeStatus has to change along with the table.
constexpr UINT kPhaseTexts[] = {30058, 30059, 30060, 30061, 30062};
constexpr size_t kNameLimit = 383;

// The cut to 383 characters comes before the search for the last dot: "shop.main.srl" gives
// "shop.main", and a name without a dot stays whole.
std::u16string WithoutExtension(LPCWSTR name) {
  std::u16string value(text::View(name).substr(0, kNameLimit));
  size_t dot = value.rfind(u'.');
  if (dot != std::u16string::npos) value.resize(dot);
  return value;
}


QX_EXE_API void PL_ExeStatus(ExeBuildRecord* record) {
  if (!record || !record->ideObject) return;
  auto* ide = static_cast<IdeContext*>(record->ideObject);
  MSG message;
  // A dispatched message can run a handler that changes the build state, so the state is asked
  // again before each message and once more after the loop.
  while (AplGetExecutableState() == 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  HINSTANCE module = qxlib::ModuleInstance();
  if (AplGetExecutableState() == 1) {
    SysShowStatus(ide, module, kAborted, 0, nullptr);
    return;
  }
  if (ide->frameWindow) UpdateWindow(ide->frameWindow);
  LONG phase = record->phase;
  if (phase < 0 || phase > 4) return;
  UINT id = kPhaseTexts[phase];
  if (phase == 0) {
    AplReportStatus(ide, module, id, 0);
    return;
  }
  if (!record->phaseName) return;
  if (phase <= 2) {
    std::u16string name = WithoutExtension(record->phaseName);
    // Phases 1 and 2 pass two inserts, phaseText before the shortened name; phases 3 and 4 pass
    // phaseName alone and unshortened.
    LPCWSTR second = record->phaseText ? record->phaseText : u"";
    AplReportStatus(ide, module, id, 0, second, name.c_str());
  } else {
    AplReportStatus(ide, module, id, 0, record->phaseName);
  }
}

}  // namespace qxlib::exe::exe_status
