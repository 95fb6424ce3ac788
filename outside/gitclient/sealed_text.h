// sealed_text.h - secrets kept on disk only encrypted, under a key of the user's own.
#pragma once

#include <string>

namespace gitclient {

// Encrypts with the user's key (made on first use, readable only by the user) into printable text.
int Seal(const std::string& plain, std::string& sealed);
// Fails when the text was not sealed with this user's key or was changed since.
int Unseal(const std::string& sealed, std::string& plain);

}  // namespace gitclient
