// The SCC client's status cache backup (".qxc" beside the workspace), as a crash or another program may have
// left it: the input is the file. Read in pieces of any size it gives the lines it gives whole; restored into
// a cache and saved, its lines read back as the cache holds them, so a second restore and save writes the
// same bytes. (A status beyond 31 bits is saved with a sign, which is not read: those lines are left out.)
#include <qxshr190.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "fuzz_support.h"
#include "scc/status_cache.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("sccstatus", what); }

constexpr char16_t kBackup[] = u"T:\\fuzz\\app.qxc";

using Fields = std::vector<std::tuple<std::u16string, LONG, bool, std::u16string>>;

Fields FieldsOf(const std::vector<qxlib::StatusBackupLine>& lines) {
  Fields out;
  for (const auto& line : lines) out.emplace_back(line.name, line.status, line.hasVersion, line.version);
  return out;
}

Fields ReadInPieces(std::string_view bytes, size_t piece, bool keepVersions) {
  qxlib::StatusBackupParser parser(keepVersions);
  std::vector<qxlib::StatusBackupLine> lines;
  auto keep = [&](const qxlib::StatusBackupLine& line) { lines.push_back(line); };
  for (size_t at = 0; at < bytes.size(); at += piece) parser.Feed(bytes.substr(at, piece), keep);
  parser.Finish(keep);
  return FieldsOf(lines);
}

// The lines restored into a new cache as the client does (case aside, versions allowed) and saved again.
std::string RestoreAndSave(const std::vector<qxlib::StatusBackupLine>& lines) {
  auto cache = InterfacePtr<IKeyedCollectionObject>::Adopt(ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase));
  if (!cache) Fail("no cache");
  for (const auto& line : lines)
    if (static_cast<DWORD>(line.status) <= 0x7FFFFFFFu && !qxlib::ApplyStatusBackupLine(cache.Get(), line, true))
      Fail("a line that reads cannot be restored");
  LONG written = 0;
  if (qxlib::WriteStatusBackup(cache.Get(), kBackup, &written) != 0) Fail("the restored cache cannot be saved");
  return fuzz::ReadHostFile(fuzz::Prepare().drive + "/fuzz/app.qxc");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzz::Prepare().drive + "/fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool keepVersions : {true, false}) {
    std::vector<qxlib::StatusBackupLine> whole;
    if (!qxlib::ParseStatusBackup(bytes, keepVersions, &whole)) {
      if (!whole.empty()) Fail("a file that is not text gives lines");
      return 0;
    }
    const Fields expected = FieldsOf(whole);
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1} + (size ? data[0] % 64 : 0)})
      if (ReadInPieces(bytes, piece, keepVersions) != expected) Fail("a file read in pieces gives other lines");
    for (const auto& line : whole) {
      if (line.name.empty()) Fail("a line without a name reads");
      if (line.name.find_first_of(u"\r\n") != std::u16string::npos || line.version.find_first_of(u"\r\n") != std::u16string::npos)
        Fail("a line holds a line break");
    }
  }
  std::vector<qxlib::StatusBackupLine> lines;
  qxlib::ParseStatusBackup(bytes, true, &lines);
  const std::string saved = RestoreAndSave(lines);
  std::vector<qxlib::StatusBackupLine> again;
  if (!qxlib::ParseStatusBackup(saved, true, &again)) Fail("a saved backup is not text");
  if (RestoreAndSave(again) != saved) Fail("restoring and saving a saved backup changes it");
  return 0;
}
