// plugin_fakes.cpp - the plug-in registry, service objects, groups and commands of the plug-in tests.
#include "fakes/plugin_fakes.h"

#include <qxsys190/context.h>

#include "fakes/counted.h"

namespace fakes {

struct PluginSetup::State {
  std::vector<PluginServiceSpec> specs;
  std::vector<std::u16string> kindsAsked;
};

namespace {

// Reference counting and the interface query of a fake; answers IUnknown and the identifiers given.
template <typename Interface>
class Answering : public Counted<Interface> {
 public:
  explicit Answering(std::vector<IID> ids) : m_ids(std::move(ids)) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    bool known = IsEqualIID(riid, IID_IUnknown);
    for (const IID& id : m_ids) known = known || IsEqualIID(riid, id);
    if (!known) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }

 private:
  std::vector<IID> m_ids;
};

// The four automation operations, which no caller here uses.
template <typename Interface>
class Dispatch : public Answering<Interface> {
 public:
  using Answering<Interface>::Answering;
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

class Command final : public Dispatch<IQX_PluginCommand> {
 public:
  explicit Command(PluginCommandSpec spec) : Dispatch({IID_IDispatch}), m_spec(spec) {}
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetCommandId(LONG* id) override {
    *id = m_spec.id;
    return S_OK;
  }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT GetInfo(QX_PluginCommandInfo* info) override {
    if (info->mask != kPluginCommandText) return E_INVALIDARG;
    info->text = m_spec.text ? SysAllocString(m_spec.text) : nullptr;
    return S_OK;
  }

 private:
  PluginCommandSpec m_spec;
};

// Hands out one element after another from a list made for each call.
template <typename Interface, typename Element, typename Make>
class Enumerator final : public Dispatch<Interface> {
 public:
  Enumerator(size_t count, Make make) : Dispatch<Interface>({IID_IDispatch}), m_count(count), m_make(make) {}
  HRESULT Next(Element** out) override {
    *out = nullptr;
    if (m_next >= m_count) return S_FALSE;
    *out = m_make(m_next++);
    return S_OK;
  }

 private:
  size_t m_count;
  size_t m_next = 0;
  Make m_make;
};

class Group final : public Dispatch<IQX_PluginCommandGroup> {
 public:
  explicit Group(std::vector<PluginCommandSpec> commands) : Dispatch({IID_IDispatch}), m_commands(std::move(commands)) {}
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT GetCommands(IQX_PluginCommandEnum** out) override {
    auto make = [commands = m_commands](size_t i) -> IQX_PluginCommand* { return new Command(commands[i]); };
    *out = new Enumerator<IQX_PluginCommandEnum, IQX_PluginCommand, decltype(make)>(m_commands.size(), make);
    return S_OK;
  }

 private:
  std::vector<PluginCommandSpec> m_commands;
};

class CommandProvider final : public Dispatch<IQX_PluginCommandProvider> {
 public:
  CommandProvider(std::shared_ptr<PluginSetup::State> state, size_t service)
      : Dispatch({IID_IDispatch, IID_IQX_PluginCommandProvider}), m_state(std::move(state)), m_service(service) {}
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetCommandGroups(BSTR contextKind, IQX_PluginGroupEnum** out) override {
    m_state->kindsAsked.push_back(contextKind ? contextKind : u"<null>");
    auto groups = m_state->specs[m_service].groups;
    auto make = [groups](size_t i) -> IQX_PluginCommandGroup* { return new Group(groups[i]); };
    *out = new Enumerator<IQX_PluginGroupEnum, IQX_PluginCommandGroup, decltype(make)>(groups.size(), make);
    return S_OK;
  }

 private:
  std::shared_ptr<PluginSetup::State> m_state;
  size_t m_service;
};

class Registry final : public Answering<IQX_PluginRegistry> {
 public:
  explicit Registry(std::shared_ptr<PluginSetup::State> state)
      : Answering({IID_IQX_PluginRegistry}), m_state(std::move(state)) {}
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT GetStringValue(LPCWSTR key, LPCWSTR name, IStringObject** value) override {
    *value = nullptr;
    const PluginServiceSpec* spec = Find(key);
    if (!spec) return E_FAIL;
    std::u16string wanted = name;
    if (wanted == u"Type") return ShrStringCreate(spec->type.c_str(), value);
    if (wanted == u"SRVCID") return ShrStringCreate(spec->serviceId.c_str(), value);
    return E_FAIL;
  }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT GetNumberValue(LPCWSTR key, LPCWSTR name, DWORD* value) override {
    std::u16string path = key;
    for (const PluginServiceSpec& spec : m_state->specs) {
      if (path != spec.key + u"\\Schemora" || std::u16string(name) != u"State" || !spec.hasState) continue;
      *value = spec.state;
      return S_OK;
    }
    return E_FAIL;
  }
  HRESULT EnumServiceKey(DWORD index, IStringObject** key) override {
    *key = nullptr;
    if (index >= m_state->specs.size()) return E_FAIL;
    return ShrStringCreate(m_state->specs[index].key.c_str(), key);
  }

 private:
  const PluginServiceSpec* Find(LPCWSTR key) const {
    for (const PluginServiceSpec& spec : m_state->specs)
      if (spec.key == key) return &spec;
    return nullptr;
  }
  std::shared_ptr<PluginSetup::State> m_state;
};

}  // namespace

PluginSetup::PluginSetup(IQX_ServiceContainer* services, std::vector<PluginServiceSpec> specs)
    : m_services(services), m_state(std::make_shared<State>()) {
  m_state->specs = std::move(specs);
  auto* registry = new Registry(m_state);
  m_services->RegisterService(IID_IQX_PluginRegistry, registry);
  registry->Release();
  for (size_t i = 0; i < m_state->specs.size(); ++i) {
    CLSID id;
    if (!m_state->specs[i].registered || FAILED(CLSIDFromString(m_state->specs[i].serviceId.c_str(), &id))) continue;
    auto* provider = new CommandProvider(m_state, i);
    SysRegisterService(id, static_cast<IDispatch*>(provider));
    provider->Release();
  }
}

PluginSetup::~PluginSetup() {
  m_services->RevokeService(IID_IQX_PluginRegistry);
  for (const PluginServiceSpec& spec : m_state->specs) {
    CLSID id;
    if (SUCCEEDED(CLSIDFromString(spec.serviceId.c_str(), &id))) SysRevokeService(id);
  }
}

const std::vector<std::u16string>& PluginSetup::KindsAsked() const { return m_state->kindsAsked; }

}  // namespace fakes
