// credentials.h - the user's last Subversion and Git connections, kept protected in the registry.
#pragma once

#include <windows.h>

#include <string>

#include "sourcecontrol_interfaces.h"

class ICrypter;

namespace SourceControlNS {

// The cipher library for one save or load; without it nothing can be protected or unprotected.
class CipherSession {
 public:
  CipherSession();
  ~CipherSession();
  CipherSession(const CipherSession&) = delete;
  CipherSession& operator=(const CipherSession&) = delete;

  bool IsAvailable() const { return m_crypter != nullptr; }
  // The Base64 text of the encrypted UTF-8 bytes; 1 on success.
  int ProtectValue(const std::u16string& plain, std::u16string& protectedText);
  int UnprotectValue(const std::u16string& protectedText, std::u16string& plain);

 private:
  HMODULE m_library;
  ICrypter* m_crypter;
};

// Registry key of each system below HKEY_CURRENT_USER.
std::u16string CredentialKeyPath(LONG system);

// 1 when every value and the protection marker were written. A value that cannot be protected is not
// written, so what is stored is never replaced by an empty value; the result is then 0.
int SaveSvnUserInfo(const SVN_USER_INFO& record);
int SaveGitUserInfo(const GIT_USER_INFO& record);
// 1 when the key and all its values were read; a value that does not unprotect leaves its field as it was.
int LoadSvnUserInfo(SVN_USER_INFO& record);
int LoadGitUserInfo(GIT_USER_INFO& record);

// Copies a text into a record field, cut to fit with its terminator.
void SetUserInfoField(WCHAR (&field)[USER_INFO::kFieldLength], const std::u16string& text);

// Base64 text of UTF-16LE bytes, as stored before values were protected; empty when not decodable.
std::u16string DecodeBase64Text(const std::u16string& base64);

}  // namespace SourceControlNS
