// archive_operations.h - one file's add, check-out, check-in, undo, get and remove against the server, and
// its status. Each change runs under the server lock and lands as new files renamed into place.
#pragma once

#include <string>

#include "context.h"

namespace sccprovider {

// What an extended call tells its callback about a controlled file.
struct Revision {
  bool controlled = false;
  std::string revision;
  std::string second;
};

long AddFile(Context& context, const FileName& file, const std::string& comment, Revision& revision);
long CheckoutFile(Context& context, const FileName& file, bool exclusive, Revision& revision);
long CheckinFile(Context& context, const FileName& file, const std::string& comment, bool keepOut,
                 Revision& revision);
long UncheckoutFile(Context& context, const FileName& file, Revision& revision);
// version: empty for the latest.
long GetFile(Context& context, const FileName& file, const std::string& version, Revision& revision);
long RemoveFile(Context& context, const FileName& file, const std::string& comment, Revision& revision);

// The status word, and the latest version when the file is controlled; -8 for a damaged record (the status
// is then SCC_STATUS_INVALID).
long QueryFile(Context& context, const FileName& file, LONG& status, Revision& revision);
LONG StatusOf(const Context& context, const FileName& file, const FileRecord& record);

// The local copy's bytes; false when it cannot be read.
bool ReadLocalFile(const std::u16string& full, std::string& bytes);
// Writes the local copy and makes it read-only or writable.
bool WriteLocalFile(const std::u16string& full, const std::string& bytes, bool readOnly);
// The full local path of an archive name.
std::u16string LocalPathOf(const Context& context, const std::string& archive);

}  // namespace sccprovider
