// user_key.cpp - the per-user secret every encryption of this user is derived from.
#include "user_key.h"

#include <qxcrypt190/key_file.h>

namespace qxcrypt {

bool LoadUserKey(UserKey& key) { return LoadKeyFile("qxcrypt190.key", key.data(), key.size()); }

}  // namespace qxcrypt
