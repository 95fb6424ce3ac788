// deleted_objects.h - the IDE's reading of the notice that an object was deleted.
#pragma once

#include <qxhost/host.h>

namespace qxhost {

inline constexpr UINT kObjectDeletedMessage = 1033;
inline constexpr WPARAM kObjectDeletedNotice = 3;

// Reads the deleted-object record (label and path of 260 characters each, the object kind code at byte
// 1046): the one at `record`, which is the IDE's now and freed here, or with 0 the one the context's notice
// field holds. False when there is none.
bool ReadDeletedObjectRecord(IdeContext& context, LPARAM record, IdeHost::DeletedObject& out);

}  // namespace qxhost
