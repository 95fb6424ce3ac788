// deleted_objects.h - the IDE's reading of the notice that an object was deleted, and the target it makes
// for an application that no target holds.
#pragma once

#include <qxhost/host.h>

namespace qxhost {

inline constexpr UINT kObjectDeletedMessage = 1033;
inline constexpr WPARAM kObjectDeletedNotice = 3;

// Reads the deleted-object record (label and path of 260 characters each, the object kind code at byte
// 1046): the one at `record`, which is the IDE's now and freed here, or with 0 the one the context's notice
// field holds. False when there is none.
bool ReadDeletedObjectRecord(IdeContext& context, LPARAM record, IdeHost::DeletedObject& out);

// The target file an add-target request names: a path as it stands, or for "k00_existingapplication/" followed
// by a library path, "\" and an application name, the target of that application beside its library (made
// when there is none yet, with the library as its list). Empty, or the problem.
std::u16string TargetOfAddRequest(const std::u16string& request, std::u16string& target);

}  // namespace qxhost
