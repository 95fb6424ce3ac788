// settings.h - the workspace settings by id and the way their values are handed in and out.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace SourceControlNS {

// Setting ids 0 to 12; 3 and 12 both name "ServerURL".
enum SettingId : LONG {
  kSettingType = 0,
  kSettingName = 1,
  kSettingPassword = 2,
  kSettingServerUrl = 3,
  kSettingLocalPath = 4,
  kSettingLogAllActivity = 5,
  kSettingLogFilePath = 6,
  kSettingAppendOverwrite = 7,
  kSettingComments = 8,
  kSettingRefreshRate = 9,
  kSettingAuthor = 10,
  kSettingEmail = 11,
  kSettingServerUrlAgain = 12,
};

// Value kinds: 0 text, 1 and 2 an integer kept as decimal text.
enum SettingKind : LONG { kKindText = 0, kKindInteger = 1, kKindInteger2 = 2 };

// The name the state keeps a setting under, or null for an id outside 0 to 12.
const char16_t* GetSettingName(LONG id);

inline constexpr char16_t kTypeGit[] = u"Git";
inline constexpr char16_t kTypeSubversion[] = u"Subversion (SVN)";
inline constexpr char16_t kTypeNone[] = u"None";

// The integer of a decimal text; nothing for a text that is not a number in range.
std::optional<LONG> TextToInteger(const std::u16string& text);
std::u16string IntegerToText(LONGLONG value);

// Kind 0 copies the text (at most size characters with the terminator); kinds 1 and 2 store its integer.
// 1 on success; 0 for another kind, a null buffer, no room or a text that is not a number.
int SettingValueToBuffer(const std::u16string& value, void* buffer, LONG kind, LONG size);
// Kind 0 takes the text at the buffer, kinds 1 and 2 the decimal text of the integer there; 1 or 0.
int SettingValueFromBuffer(std::u16string& value, LONG kind, const void* buffer);

}  // namespace SourceControlNS
