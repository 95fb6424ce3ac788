// proxy_source.h - the source of a target's proxy user object (the form qxdevproxy190.h states).
#pragma once

#include <qxhost/workspace_files.h>

#include <set>
#include <string>
#include <vector>

#include "assembly_members.h"

namespace qxdevproxy {

// The proxy object's name for the target file, not among those used yet; it is added to them.
std::u16string ProxyObjectName(const std::u16string& targetFile, std::set<std::u16string>* used);

// The export file's text, CR LF ended lines: besides the assembly functions, one function per type and per
// method of the target's assemblies (assemblies[i]: the types of target.assemblies[i]).
std::u16string ProxySource(const std::u16string& objectName, const qxhost::TargetDefinition& target,
                           const std::vector<std::vector<AssemblyType>>& assemblies);

}  // namespace qxdevproxy
