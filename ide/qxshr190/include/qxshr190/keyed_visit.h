// keyed_visit.h - a walk over a keyed table's entries without an object per key. Kept apart from
// objects.h, which nearly every source includes, since only the few walks over large tables need it.
#pragma once

#include "qxshr190/objects.h"

// Calls the visitor with each key, as first spelled, and its value, in the order of Enumerate. The visitor
// must not change the table; FALSE stops the walk. E_INVALIDARG for a table that ShrObjectTableCreate or
// ShrKeyedCollectionCreate did not make.
typedef BOOL (*ShrKeyedCollectionVisitor)(void* context, LPCWSTR key, IUnknown* value);
SHRAPI HRESULT ShrKeyedCollectionVisit(IKeyedCollectionObject* collection, ShrKeyedCollectionVisitor visitor,
                                       void* context);
