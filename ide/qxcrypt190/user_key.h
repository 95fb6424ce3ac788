// user_key.h - the per-user secret every encryption of this user is derived from.
#pragma once

#include <array>
#include <cstdint>

namespace qxcrypt {

using UserKey = std::array<uint8_t, 32>;

// Reads the user's key file in the platform's data folder, creating it (mode 0600) on first use. False
// when the folder cannot be written or an existing file is not a key.
bool LoadUserKey(UserKey& key);

}  // namespace qxcrypt
