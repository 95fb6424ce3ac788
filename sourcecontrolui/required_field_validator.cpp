// required_field_validator.cpp - the required-field checks of the workspace dialog.
#include "sourcecontrolui/required_field_validator.h"

namespace SourceControlNS {

// Decides whether dialog controls hold text and finds the warning for the first one that does not.
// The window and the messages should be set before CheckFields runs, because without a window each
// control counts as missing. CheckFields walks the ids in the caller's order and leaves the
// decision for each to CheckField.
void CRequiredFieldValidator::SetWindow(HWND dialog) {
  if (dialog) m_dialog = dialog;
}

void CRequiredFieldValidator::AddMessage(UINT controlId, std::u16string message) {
  // A second message for the same control replaces the first.
  m_messages[controlId] = std::move(message);
}

void CRequiredFieldValidator::AddMessageFromResource(UINT controlId, HINSTANCE module, UINT stringId) {
  WCHAR text[kTextCapacity] = {};
  // If the string cannot be loaded, the zeroed buffer registers an empty message.
  LoadStringW(module, stringId, text, kTextCapacity);
  AddMessage(controlId, text);
}

bool CRequiredFieldValidator::IsFieldEmpty(HWND control) {
  WCHAR text[kTextCapacity] = {};
  GetWindowTextW(control, text, kTextCapacity);
  // Only the first character is tested, so a field holding a single space counts as filled.
  return text[0] == 0;
}

const std::u16string* CRequiredFieldValidator::MessageOf(UINT controlId) const {
  auto found = m_messages.find(controlId);
  return found == m_messages.end() ? nullptr : &found->second;
}

bool CRequiredFieldValidator::CheckField(UINT controlId, std::u16string& message) const {
  HWND control = m_dialog ? GetDlgItem(m_dialog, static_cast<int>(controlId)) : nullptr;
  if (control && !IsFieldEmpty(control)) return true;
  if (const std::u16string* registered = MessageOf(controlId)) message = *registered;
  return false;
}

bool CRequiredFieldValidator::CheckFields(const std::vector<UINT>& controlIds, std::u16string& message,
                                          UINT& failedId) const {
  // Clearing first means a failing field without a registered message yields an empty string, not
  // the caller's old text.
  message.clear();
  failedId = 0;
  for (UINT id : controlIds) {
    if (CheckField(id, message)) continue;
    failedId = id;
    return false;
  }
  return true;
}

}  // namespace SourceControlNS
