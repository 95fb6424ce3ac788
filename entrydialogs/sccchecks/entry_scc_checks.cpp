// entry_scc_checks.cpp - whether an entry may be overwritten, and the provider calls of the painter's
// source-control commands.
#include "entrydialogs/sccchecks/entry_scc_checks.h"

#include <iterator>

#include "entrydialogs/opening/open_entry.h"

namespace {

// A warning flag with this value selects the IDE object-type table, as other nonzero flags do, but
// turns the user's question off.
constexpr LONG kAskWithoutWarning = -1;
constexpr LONG kAdvancedOptionsCommand = 10;

struct KindSuffix {
  LONG code;
  LPCWSTR suffix;
};

// A form is a window and a report a Gridlet, in either scheme.
constexpr KindSuffix kPainterKinds[] = {{0, u"sra"},  {1, u"srd"},  {2, u"srf"},  {7, u"srm"},  {9, u"srs"},
                                        {15, u"sru"}, {25, u"srd"}, {26, u"srq"}, {34, u"srp"}, {35, u"srj"},
                                        {36, u"srx"}};
// Several codes may share a suffix: 1006 and 1034 both give srd, 1002 and 1030 both give srw. The
// codes themselves must stay unique, since the lookup stops at the first hit.
constexpr KindSuffix kIdeKinds[] = {{1000, u"sra"}, {1002, u"srw"}, {1004, u"srm"}, {1006, u"srd"},
                                    {1008, u"srs"}, {1018, u"srf"}, {1022, u"sru"}, {1030, u"srw"},
                                    {1032, u"srq"}, {1034, u"srd"}, {1064, u"srp"}, {1076, u"srj"}};

LPCWSTR FindSuffix(const KindSuffix* table, size_t count, LONG code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].suffix;
  return nullptr;
}

// 'r' gives -22 and 'd' gives -20; any other letter, the caller's preset 'x' included, gives 0.
LONG ResultOfState(WCHAR state) {
  if (state == u'r') return kEntryNotCheckedOut;
  if (state == u'd') return kEntryCheckedOutByOther;
  return 0;
}

}  // namespace

namespace qxlib {

// Each failed step leaves the members empty instead of reporting an error, so callers test client,
// Connected() or Provider() before use. QX_GetSourceControl is tested as well, because it may be
// absent at run time.
SccProviderAccess::SccProviderAccess(IUnknown* object) {
  if (!object || !QX_GetSourceControl || FAILED(QX_GetSourceControl(object, client.Out())) || !client) return;
  if (FAILED(client->GetConnection(&connection))) connection = nullptr;
}

LPCWSTR SourceSuffixOfPainterKind(LONG kindCode) {
  // The table has no srw row: that suffix is reached only through this fallback, so an unknown
  // code cannot be told from a real srw entry.
  LPCWSTR suffix = FindSuffix(kPainterKinds, std::size(kPainterKinds), kindCode);
  return suffix ? suffix : u"srw";
}

LPCWSTR SourceSuffixOfIdeKind(LONG objectType) { return FindSuffix(kIdeKinds, std::size(kIdeKinds), objectType); }

}  // namespace qxlib

QX_ENTRY_EXPORT void PL_IsEntryCheckedOut(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR entryName,
                                          LONG kindCode, LONG* result, LONG* warning) {
  if (!result) return;
  *result = 0;
  // The preset maps to 0, so a check that leaves the state untouched reports neither of the two
  // checked-out answers.
  WCHAR state = u'x';
  if (!warning || *warning == 0) {
    PL_SccCheckBeforeOpen(context, owner, nullptr, libraryPath, entryName, qxlib::SourceSuffixOfPainterKind(kindCode),
                          0, &state);
  } else {
    LPCWSTR suffix = qxlib::SourceSuffixOfIdeKind(kindCode);
    // Unlike a painter code, an unknown IDE code ends here: the provider is not asked, the result
    // stays 0 and the flag keeps its value.
    if (!suffix) return;
    LONG warn = *warning == kAskWithoutWarning ? 0 : 1;
    // Only a user's No clears the flag: without the question the check also answers 0, and a cleared flag
    // would make the caller's next code read as a painter kind.
    if (PL_SccCheckBeforeOpen(context, owner, nullptr, libraryPath, entryName, suffix, warn, &state) == 0 && warn)
      *warning = 0;
  }
  *result = ResultOfState(state);
}

QX_ENTRY_EXPORT LONG PL_EntrySccDiff(IUnknown* ideObject, HWND owner, LPCWSTR filePath, LONG options) {
  qxlib::SccProviderAccess access(ideObject);
  if (!access.client || !SMS_Diff) return 0;
  // Connected() covers a missing connection record, but a connected record can still have a null
  // provider, hence the second test.
  if (!access.Connected() || !access.Provider()) return -1;
  access.Provider()->ownerWindow = owner;
  return SMS_Diff(access.Provider(), filePath, 0, options);
}

QX_ENTRY_EXPORT void PL_SccShowAdvancedOptions(IUnknown* ideObject) {
  qxlib::SccProviderAccess access(ideObject);
  // With no connection, provider or client function the command does nothing, and the caller is
  // not told.
  if (!access.Connected() || !access.Provider() || !SMS_ShowAdvancedOptions) return;
  void* options = nullptr;
  SMS_ShowAdvancedOptions(access.Provider(), kAdvancedOptionsCommand, &options);
}

QX_ENTRY_EXPORT void PL_SccSetOwnerWindow(IUnknown* ideObject, HWND window) {
  qxlib::SccProviderAccess access(ideObject);
  QX_SccProviderRecord* provider = access.Provider();
  // Connected() is not required here, so the owner can be set before the provider is connected. A
  // provider whose state has kSccProviderOwnerFixed keeps the window it has.
  if (!provider || (provider->state & kSccProviderOwnerFixed)) return;
  provider->ownerWindow = window;
  if (SMS_NoOp) SMS_NoOp(provider);
}
