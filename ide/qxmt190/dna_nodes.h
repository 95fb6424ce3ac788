// dna_nodes.h - the entry, collections and nodes handed out over an assembly read from its metadata file.
// Each object holds the assembly, so that a node outlives the entry it came from.
#pragma once

#include <ide_property_set.h>
#include <qxmt190.h>

#include <memory>

#include "metadata_reader.h"

namespace qxmt {

// NOTE: the browsers declare this interface in their own layer, which this library lies below; the slots are
// theirs: 3 GetProperty, 4 SetProperty, 5 and 6 unused, 7 GetLongProperty, 8 SetLongProperty, 9 and 10 unused.
struct NodePropertySet : IUnknown {
  virtual HRESULT GetProperty(IStringObject* name, IStringObject** value) = 0;
  virtual HRESULT SetProperty(IStringObject* name, IStringObject* value) = 0;
  virtual HRESULT Reserved5(void* argument) = 0;
  virtual HRESULT Reserved6(void* argument) = 0;
  virtual HRESULT GetLongProperty(IStringObject* name, LONG* value) = 0;
  virtual HRESULT SetLongProperty(IStringObject* name, LONG value) = 0;
  virtual HRESULT Reserved9(void* first, void* second) = 0;
  virtual HRESULT Reserved10(void* first, void* second) = 0;
};

// The entry over the assembly, referenced for the caller; null when out of memory.
IQX_DNAEntry* CreateEntry(std::shared_ptr<const MetaAssembly> assembly);

}  // namespace qxmt
