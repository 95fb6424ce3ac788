// target_settings_test.cpp - the settings object: asked of the IDE's container it follows the workspace's
// current target; asked of a target's own container it is that target's, and keeps the values the IDE sets.
#include <ide_target_settings.h>

#include "host_fixture.h"

namespace {

class TargetSettingsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    for (const char16_t* name : {u"app", u"tools"}) {
      const std::u16string library = Path(std::u16string(name) + u".qxl");
      ASSERT_EQ(0, ShrLibraryCreate(nullptr, library.c_str(), u""));
      ASSERT_TRUE(qxhost::WriteTargetFile({Path(std::u16string(name) + u".qxt"), name, library, {library}}));
    }
  }
  void OpenDemo() {
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), Path(u"tools.qxt")}, {}}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  }
  // The workspace's target of that label, with a reference for the caller.
  IUnknown* Target(const char16_t* label) {
    auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
    if (!workspace) return nullptr;
    IUnknown* target = nullptr;
    if (FAILED(CallSlot<HRESULT>(workspace, 9, label, &target))) target = nullptr;
    workspace->Release();
    return target;
  }
  // The settings as the painter reaches them from a target's context record: its application object's
  // operation 3.
  static IUnknown* SettingsOfTarget(IUnknown* target) {
    IUnknown* provider = nullptr;
    if (FAILED(CallSlot<HRESULT>(target, 6, &provider)) || !provider) return nullptr;
    void* record = nullptr;
    CallSlot<HRESULT>(provider, 3, &IID_IQX_IdeContext, &record);
    provider->Release();
    if (!record) return nullptr;
    IUnknown* application = static_cast<IdeContext*>(record)->application;
    void* settings = nullptr;
    CallSlot<HRESULT>(application, 3, &kTargetSettingsService, &settings);
    return static_cast<IUnknown*>(settings);
  }
  static std::u16string NameOf(IUnknown* settings) {
    IUnknown* named = nullptr;
    if (FAILED(settings->QueryInterface(IID_IQX_TargetName, reinterpret_cast<void**>(&named)))) return u"<none>";
    IStringObject* name = nullptr;
    HRESULT result = CallSlot<HRESULT>(named, 3, &name);
    named->Release();
    return SUCCEEDED(result) ? TextOf(name) : u"<failed>";
  }
  static std::u16string PathOf(IUnknown* settings) {
    IStringObject* path = nullptr;
    return SUCCEEDED(CallSlot<HRESULT>(settings, 5, &path)) ? TextOf(path) : u"<failed>";
  }
  // Slot 10 of the object's target interface.
  static std::u16string ValueOf(IUnknown* object, const char16_t* name) {
    IUnknown* values = nullptr;
    if (FAILED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&values)))) return u"<none>";
    IStringObject* key = nullptr;
    ShrStringCreate(name, &key);
    IStringObject* value = nullptr;
    HRESULT result = CallSlot<HRESULT>(values, 10, key, &value);
    key->Release();
    values->Release();
    return result == S_OK ? TextOf(value) : u"<unset>";
  }
  static HRESULT SetValueOf(IUnknown* object, const char16_t* name, const char16_t* text) {
    IUnknown* values = nullptr;
    if (FAILED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&values)))) return E_NOINTERFACE;
    IStringObject* key = nullptr;
    IStringObject* value = nullptr;
    ShrStringCreate(name, &key);
    if (text) ShrStringCreate(text, &value);
    HRESULT result = CallSlot<HRESULT>(values, 9, key, value);
    key->Release();
    if (value) value->Release();
    values->Release();
    return result;
  }
};

TEST_F(TargetSettingsTest, TheIdeContainerFollowsTheCurrentTarget) {
  auto* settings = QueryService<IUnknown>(Services(), kTargetSettingsService);
  ASSERT_NE(nullptr, settings);
  // Nothing open: nothing to name.
  EXPECT_EQ(u"<failed>", NameOf(settings));
  OpenDemo();
  EXPECT_EQ(u"app", NameOf(settings));
  EXPECT_EQ(Path(u"app.qxt"), PathOf(settings));
  IUnknown* tools = Target(u"tools");
  ASSERT_NE(nullptr, tools);
  auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 23, tools));
  // The same object, asked before the activation, names the new current target.
  EXPECT_EQ(u"tools", NameOf(settings));
  EXPECT_EQ(Path(u"tools.qxt"), PathOf(settings));
  workspace->Release();
  tools->Release();
  ASSERT_TRUE(m_host->CloseWorkspace());
  EXPECT_EQ(u"<failed>", NameOf(settings));
  EXPECT_EQ(E_FAIL, SetValueOf(settings, u"RunProjectName", u"x"));
  settings->Release();
}

TEST_F(TargetSettingsTest, ATargetsSettingsKeepItsOwnValues) {
  OpenDemo();
  IUnknown* app = Target(u"app");
  IUnknown* tools = Target(u"tools");
  ASSERT_TRUE(app && tools);
  IUnknown* settings = SettingsOfTarget(tools);
  ASSERT_NE(nullptr, settings);
  // What the painter asks before it sets values.
  IUnknown* store = nullptr;
  ASSERT_EQ(S_OK, settings->QueryInterface(IID_IQX_TargetSettingsStore, reinterpret_cast<void**>(&store)));
  store->Release();
  EXPECT_EQ(u"tools", NameOf(settings));
  EXPECT_EQ(Path(u"tools.qxt"), PathOf(settings));

  EXPECT_EQ(S_OK, SetValueOf(settings, u"RunProjectName", u"p_one"));
  EXPECT_EQ(S_OK, SetValueOf(settings, u"RunProjectName", u"p_two"));
  EXPECT_EQ(E_INVALIDARG, SetValueOf(settings, u"", u"x"));
  // The target itself and a later settings object see the same value, under any case; the other target not.
  EXPECT_EQ(u"p_two", ValueOf(tools, u"runprojectname"));
  IUnknown* again = SettingsOfTarget(tools);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(u"p_two", ValueOf(again, u"RunProjectName"));
  EXPECT_EQ(u"<unset>", ValueOf(app, u"RunProjectName"));
  // The IDE's container names the current target (app), whose values are its own.
  auto* current = QueryService<IUnknown>(Services(), kTargetSettingsService);
  ASSERT_NE(nullptr, current);
  EXPECT_EQ(u"<unset>", ValueOf(current, u"RunProjectName"));
  current->Release();
  // A null value removes.
  EXPECT_EQ(S_OK, SetValueOf(tools, u"RUNPROJECTNAME", nullptr));
  EXPECT_EQ(u"<unset>", ValueOf(again, u"RunProjectName"));
  again->Release();
  settings->Release();
  app->Release();
  tools->Release();
}

}  // namespace
