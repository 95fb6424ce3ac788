// folder_names.h - the names of recently searched folders, by their case-insensitive form, so that resolving
// a name that does not exist yet does not list its folder again each time.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// The entry of the host folder whose name equals name without regard to case; when several do, the smallest.
// Empty when none does or the folder cannot be listed. Changes to the folder by anyone, this process or
// another, show in the next answer.
// known, when given, is the folder's stat taken just now by the caller.
std::string CaseVariantIn(const std::string& folder, const std::string& name, const struct stat* known = nullptr);

}  // namespace platform
