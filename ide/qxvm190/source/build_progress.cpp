// build_progress.cpp - progress reports of a build, and the cancel that qxapl190 keeps.
#include "source/build_progress.h"

namespace qxvm {

namespace {

// qxapl190 is a module above the machine: it is used only when something else loaded it.
template <typename Function>
Function BuildApplicationExport(const char* name) {
  HMODULE application = GetModuleHandleW(u"qxapl190.dll");
  if (!application) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(application, name)));
}

}  // namespace

BuildProgress::BuildProgress(ExeBuildRecord* record, ExeBuildProgress callback)
    : m_record(record), m_callback(callback) {
  m_executableState = BuildApplicationExport<LONG (*)()>("AplGetExecutableState");
  m_finishBuild = BuildApplicationExport<void (*)()>("AplFinishBuild");
  if (auto startBuild = BuildApplicationExport<void (*)()>("AplStartBuild")) startBuild();
}

BuildProgress::~BuildProgress() {
  // The texts die with the build: the record must not point at them afterwards.
  if (m_record) {
    m_record->phaseName = nullptr;
    m_record->phaseText = nullptr;
  }
  if (m_finishBuild) m_finishBuild();
}

bool BuildProgress::Report(BuildPhase phase, std::u16string_view name, std::u16string_view text) {
  if (m_cancelled) {
    SetLastError(ERROR_CANCELLED);
    return false;
  }
  if (m_record && m_callback) {
    m_name = name;
    m_text = text;
    m_record->phase = static_cast<LONG>(phase);
    m_record->phaseName = name.empty() ? nullptr : m_name.c_str();
    m_record->phaseText = text.empty() ? nullptr : m_text.c_str();
    m_callback(m_record);
  }
  // The callback is where the person's input is handled; the state is asked even without one.
  m_cancelled = m_executableState && m_executableState() == 1;
  if (m_cancelled) SetLastError(ERROR_CANCELLED);
  return !m_cancelled;
}

}  // namespace qxvm
