// dna_nodes.h - the entry, collections and nodes handed out over an assembly read from its metadata file.
// Each object holds the assembly, so that a node outlives the entry it came from.
#pragma once

#include <ide_property_set.h>
#include <qxmt190.h>

#include <memory>

#include "metadata_reader.h"

namespace qxmt {

// The entry over the assembly, referenced for the caller; null when out of memory.
IQX_DNAEntry* CreateEntry(std::shared_ptr<const MetaAssembly> assembly);

}  // namespace qxmt
