// scc_status_cache_strings.cpp - texts of the SCC client's status cache, its backup file and its queue.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts for saving, restoring and refreshing the status cache, once, while the
// module loads.
void RegisterSccStatusCacheStrings(HINSTANCE instance) {
  // %ld takes a Windows long, which is 32 bits even in a 64-bit build, so a wider count must be
  // narrowed first. In 30663 the count comes before the file name: "12 status entries saved in"
  // and then the name.
  platform::RegisterStrings(instance, {
                                          {30662, u"Serializing SCC Status Cache..."},
                                          {30663, u"%ld status entries saved in %s."},
                                          {30664, u"Restoring SCC Offline Status Cache from last backup."},
                                          {30665, u"%ld entries restored to SCC offline status cache."},
                                          {30666, u"Unable to initialize SCC status cache from backup %s."},
                                          {30783, u"Refreshing source control status........"},
                                          {30784, u"Source control is ready."},
                                      });
}

const ResourceTable kSccStatusCacheStrings(RegisterSccStatusCacheStrings);

}  // namespace
}  // namespace qxlib
