// engine_settings_exports.cpp - the Git and Subversion settings of the current workspace as Orvalang stores
// and reads them through the engine: a connection test first, then every setting by its number.
#include <qxsys190.h>

#include <iterator>
#include <string>
#include <vector>

#include "framework/menus/source_control_engine.h"
#include "scc/settings_exports.h"

namespace {

// Moves Git and Subversion settings between the arguments of an Orvalang call and the engine's
// configuration object. One table per system gives the argument order, and the same table drives
// both directions, so an argument and its setting number cannot drift apart. Setting reads the
// leading texts, tests the connection with them, and reads and stores the rest only after a pass.
// Getting collects the argument records first and then fills them one by one. The kind values
// below are passed to the engine as they are, so their numbers must stay.
enum SettingKind : LONG { kText = 0, kBoolean = 1, kLong = 2 };

// Position in a table is the argument's place in the call, while the id is what the engine is
// asked for; the two may differ.
struct Setting {
  LONG id;
  SettingKind kind;
};

// The Orvalang argument order of each system; ids are the engine's setting numbers.
constexpr Setting kSubversionSettings[] = {{0, kText},    {1, kText}, {2, kText},    {3, kText}, {4, kText},
                                           {5, kBoolean}, {6, kText}, {7, kLong},    {8, kBoolean}, {9, kLong}};
// Settings 10 and 11 come before setting 3 here: the fourth argument (index 3) is setting 10, and
// the URL, setting 3, is the sixth.
constexpr Setting kGitSettings[] = {{0, kText}, {1, kText},    {2, kText}, {10, kText}, {11, kText},   {3, kText},
                                    {4, kText}, {5, kBoolean}, {6, kText}, {7, kLong},  {8, kBoolean}, {9, kLong}};
// The leading texts must reach as far as the URL, which the test needs: index 3 here, so four;
// index 5 for Git, so six.
constexpr size_t kSubversionLeadingTexts = 4;
constexpr size_t kGitLeadingTexts = 6;
constexpr LONG kTextCapacity = 4096;
constexpr LONG kUnreachable = -6;

// A configuration object of the engine, freed by its own last operation.
class ConfigHolder {
 public:
  // Without a factory, or when it returns null, the holder stays empty; test it before using the
  // arrow, which does not check.
  ConfigHolder() {
    if (CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory())
      m_config = static_cast<SourceControlNS::IConfig*>(factory(static_cast<SHORT>(qxlib::EngineObjectType::kConfig)));
  }
  ~ConfigHolder() {
    if (m_config) m_config->Release();
  }
  // A copy would release the same object a second time.
  ConfigHolder(const ConfigHolder&) = delete;
  ConfigHolder& operator=(const ConfigHolder&) = delete;
  SourceControlNS::IConfig* operator->() const { return m_config; }
  explicit operator bool() const { return m_config != nullptr; }

 private:
  SourceControlNS::IConfig* m_config = nullptr;
};

// The engine's connection test codes as Orvalang's results.
LONG MapTestCode(LONG code) {
  switch (code) {
    case 0: return 0;
    case 2: return -1;
    case 3: return -2;
    case 6: return -3;
    case 7: return -4;
    case 8: return -5;
    default: return kUnreachable;
  }
}

struct ReadValue {
  std::u16string text;
  LONG number = 0;
};

// Each call takes the next argument of the frame, so calls must follow the table's order. The null
// flag is only ever raised here, so one null among many arguments survives to the result; a null
// text is read as empty.
ReadValue ReadArgument(VmCallFrame* frame, SettingKind kind, bool& anyNull) {
  LONG isNull = 0;
  ReadValue value;
  if (kind == kText) {
    LPCWSTR text = VmGetArgText(frame, &isNull);
    value.text = text ? text : u"";
  } else if (kind == kBoolean) {
    value.number = VmGetArg(frame, &isNull) ? 1 : 0;
  } else {
    value.number = VmGetArgOut(frame, &isNull);
  }
  if (isNull) anyNull = true;
  return value;
}

// The last argument counts characters without the terminator for a text, but bytes for a number; a
// boolean travels as a whole LONG of 0 or 1.
void Store(SourceControlNS::IConfig* config, const Setting& setting, const ReadValue& value) {
  if (setting.kind == kText)
    config->SetProperty(setting.id, kText, value.text.c_str(), static_cast<LONG>(value.text.size()));
  else
    config->SetProperty(setting.id, setting.kind, &value.number, sizeof(LONG));
}

enum class System { kSubversion, kGit };

// Tests the connection with the leading texts; stores every setting when the test passes.
void SetEngineSettings(VmCallFrame* frame, System system) {
  const bool git = system == System::kGit;
  const Setting* settings = git ? kGitSettings : kSubversionSettings;
  const size_t count = git ? std::size(kGitSettings) : std::size(kSubversionSettings);
  const size_t leading = git ? kGitLeadingTexts : kSubversionLeadingTexts;
  ConfigHolder config;
  SourceControlNS::IHelper* helper = qxlib::EngineHelper();
  bool anyNull = false;
  std::vector<ReadValue> values;
  for (size_t i = 0; i < leading; ++i) values.push_back(ReadArgument(frame, settings[i].kind, anyNull));
  // These references point into the vector and are good only until the push_back calls after the
  // test, which may move its elements.
  const std::u16string& name = values[1].text;
  const std::u16string& password = values[2].text;
  const std::u16string& url = git ? values[5].text : values[3].text;
  // An empty Git URL skips the test and counts as a pass, so the settings are stored; an empty
  // Subversion URL still goes to the helper.
  LONG code = -1;
  // Without a configuration object nothing could be stored: never report that as success.
  if (!config)
    code = -1;
  else if (git && url.empty())
    code = 0;
  else if (helper)
    code = git ? helper->TestGitConnection(name.c_str(), password.c_str(), url.c_str())
               : helper->ListSvnRepository(name.c_str(), password.c_str(), url.c_str());
  if (code == 0) {
    // After a failed test the remaining arguments stay unread, and nulls among them do not affect
    // the result.
    for (size_t i = leading; i < count; ++i) values.push_back(ReadArgument(frame, settings[i].kind, anyNull));
    if (config) {
      for (size_t i = 0; i < count; ++i) Store(config.operator->(), settings[i], values[i]);
      // Called once, after the last setting is in place.
      config->ApplyServerInfo();
    }
  }
  qxlib::SetIntegerResult(frame, MapTestCode(code), anyNull);
}

// Reads every by-reference argument, then fills each from the engine's setting.
void GetEngineSettings(VmCallFrame* frame, System system) {
  const bool git = system == System::kGit;
  const Setting* settings = git ? kGitSettings : kSubversionSettings;
  const size_t count = git ? std::size(kGitSettings) : std::size(kSubversionSettings);
  bool anyNull = false;
  std::vector<const VmValueRecord*> arguments;
  for (size_t i = 0; i < count; ++i) {
    LONG isNull = 0;
    arguments.push_back(VmGetArgValue(frame, &isNull));
    if (isNull) anyNull = true;
  }
  ConfigHolder config;
  for (size_t i = 0; i < count; ++i) {
    const Setting& setting = settings[i];
    void* handle = arguments[i]->handle;
    if (setting.kind == kText) {
      std::vector<WCHAR> buffer(kTextCapacity, 0);
      bool read = config && config->GetProperty(setting.id, kText, buffer.data(), kTextCapacity) == 0;
      // Guarantees an end to the text even if the engine fills all 4096 characters.
      buffer.back() = 0;
      // A text that could not be read is stored as empty, whereas a number or boolean that could
      // not be read leaves the caller's variable untouched.
      qxlib::StoreRefText(frame, arguments[i], read ? buffer.data() : u"", frame ? frame->stringMode : 0);
      continue;
    }
    LONG value = 0;
    if (!handle || !config || config->GetProperty(setting.id, setting.kind, &value, sizeof(LONG)) != 0) continue;
    if (setting.kind == kBoolean)
      VmStoreBoolean(frame, handle, value ? 1 : 0, 0);
    else
      VmStoreLong(frame, handle, value, 0);
  }
  // The answer is 0 whether or not the individual settings could be read.
  qxlib::SetIntegerResult(frame, 0, anyNull);
}

}  // namespace

// Takes ten arguments in the order of kSubversionSettings. The test's outcome travels in the
// integer result; the returned 1 does not depend on it.
QX_ORVALANG_EXPORT(pl_setsvnsourcecontrolinfo) {
  SetEngineSettings(frame, System::kSubversion);
  return 1;
}

// Takes twelve arguments in the order of kGitSettings.
QX_ORVALANG_EXPORT(pl_setgitsourcecontrolinfo) {
  SetEngineSettings(frame, System::kGit);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getsvnsourcecontrolinfo) {
  GetEngineSettings(frame, System::kSubversion);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getgitsourcecontrolinfo) {
  GetEngineSettings(frame, System::kGit);
  return 1;
}
