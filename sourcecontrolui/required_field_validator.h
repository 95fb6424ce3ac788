// required_field_validator.h - CRequiredFieldValidator: which controls of a dialog must hold text, and the
// warning each one gives when it is empty.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace SourceControlNS {

class CRequiredFieldValidator {
 public:
  // Keeps a non-null window; a null one leaves the one set before.
  void SetWindow(HWND dialog);
  void AddMessage(UINT controlId, std::u16string message);
  void AddMessageFromResource(UINT controlId, HINSTANCE module, UINT stringId);

  static bool IsFieldEmpty(HWND control);
  // True when the control exists and holds text; else false with its registered message (message untouched
  // when none is registered).
  bool CheckField(UINT controlId, std::u16string& message) const;
  // The first control of the list that is missing or empty ends the check: false, its id and its message.
  bool CheckFields(const std::vector<UINT>& controlIds, std::u16string& message, UINT& failedId) const;

 private:
  static constexpr int kTextCapacity = 2048;
  const std::u16string* MessageOf(UINT controlId) const;

  HWND m_dialog = nullptr;
  std::map<UINT, std::u16string> m_messages;
};

}  // namespace SourceControlNS
