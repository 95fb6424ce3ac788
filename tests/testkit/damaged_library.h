// damaged_library.h - libraries damaged the ways a user meets them: cut short, empty, overwritten, a folder,
// a page of bad bytes in the middle of its listing or in its entries' data, missing, or locked by another
// process.
#pragma once

#include <sys/types.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

enum class Damage { kCut, kEmpty, kGarbageHeader, kFolder, kBadPage, kBadDataPage, kMissing, kLocked };

struct DamageCase {
  const char* name;
  Damage damage;
  DWORD error;        // what the library container answers for it
  bool listsInPart;   // whether it opens and lists some entries before it stops
  bool listsWhole;    // whether it opens and lists every entry, though what they hold cannot be read
  const char* state;  // the word a library item shows for it: "app.qxl (damaged)"
};

// One row per damage, for tests that go through them all.
const std::vector<DamageCase>& DamageCases();
// The sentence the library container gives for a case's error: what a report of it must hold.
std::u16string ReasonOf(const DamageCase& damage);

// The sources a damaged library was written with before the damage: enough objects ("u_part00.sru", …, each
// with a compiled entry of four bytes beside it) that their rows take several pages, so that a bad page in the
// middle stops a listing part-way.
std::vector<std::u16string> DamagedLibrarySources();

// Writes a library at the host path and damages it; a locked one stays locked by a child process until the
// object goes. Ready() tells whether that all worked; Bytes() is the file as damaged (empty for a folder or
// a missing file), to prove a reader changed nothing.
class DamagedLibrary {
 public:
  DamagedLibrary(const std::filesystem::path& host, Damage damage);
  ~DamagedLibrary();
  DamagedLibrary(const DamagedLibrary&) = delete;
  DamagedLibrary& operator=(const DamagedLibrary&) = delete;

  bool Ready() const { return m_ready; }
  std::string Bytes() const;

 private:
  bool Apply(Damage damage);
  bool Lock();

  std::filesystem::path m_host;
  bool m_ready = false;
  pid_t m_holder = -1;
  int m_release = -1;
};

// Writes into the library at the host path, as another program could, an entry row under a name the container
// never takes (one that would name a file outside its folder), with the data given; true when it is in.
bool PlantEntryRow(const std::filesystem::path& host, std::u16string_view name, std::string_view data);

// Entry names that would put their file outside its folder, each with the suffix of a compiled object, so that
// the listings that export objects pick them up.
const std::vector<std::u16string>& HostileEntryNames();

}  // namespace testkit
