#include "firewall/FakeFirewallObjects.h"

#include <oleauto.h>

#include <cwchar>

namespace velkor::test {

namespace {

std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

bool SameName(const std::wstring& a, BSTR b) { return b && _wcsicmp(a.c_str(), b) == 0; }

// IUnknown and IDispatch for one interface `I`: the reference count, and
// the interfaces asked for by their identifiers as the system's headers
// give them.
template <class I>
class Dispatch : public I {
 public:
  virtual ~Dispatch() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(I)) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

 private:
  ULONG refs_ = 1;
};

// Gives `made` (with its one reference) as `iid`.
template <class T>
HRESULT Give(T* made, REFIID iid, void** out) {
  const HRESULT hr = made->QueryInterface(iid, out);
  made->Release();
  return hr;
}

#define NOT_HERE(signature) \
  HRESULT STDMETHODCALLTYPE signature override { return E_NOTIMPL; }

// A record of the machine's (an existing exception, `index` into its list)
// or of the object itself (a new one, until it is added).
template <class Record>
struct Bound {
  FirewallState& state;
  std::vector<Record>& list;
  int index = -1;
  Record own;
  Record& get() { return index >= 0 ? list[static_cast<std::size_t>(index)] : own; }
  // A change to an exception already in the machine's list is refused as the
  // machine refuses changes.
  HRESULT Change() const { return index >= 0 ? state.refuse_changes : S_OK; }
};

// ---- Vista and later ---------------------------------------------------------

class Rule : public Dispatch<INetFwRule> {
 public:
  Rule(FirewallState& state, int index) : r_{state, state.rules, index, {}} {}
  RuleRecord& record() { return r_.get(); }

  HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override { return Set(r_.get().name, v); }
  HRESULT STDMETHODCALLTYPE put_Description(BSTR v) override { return Set(r_.get().description, v); }
  HRESULT STDMETHODCALLTYPE put_ApplicationName(BSTR v) override {
    return Set(r_.get().application, v);
  }
  HRESULT STDMETHODCALLTYPE put_Protocol(LONG v) override { r_.get().protocol = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_LocalPorts(BSTR v) override { return Set(r_.get().local_ports, v); }
  HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR v) override {
    return Set(r_.get().remote_addresses, v);
  }
  HRESULT STDMETHODCALLTYPE put_Direction(NET_FW_RULE_DIRECTION v) override {
    r_.get().direction = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override {
    *v = r_.get().enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override {
    if (FAILED(r_.Change())) return r_.Change();
    r_.get().enabled = v != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Profiles(LONG v) override { r_.get().profiles = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Action(NET_FW_ACTION v) override { r_.get().action = v; return S_OK; }

  NOT_HERE(get_Name(BSTR*))
  NOT_HERE(get_Description(BSTR*))
  NOT_HERE(get_ApplicationName(BSTR*))
  NOT_HERE(get_ServiceName(BSTR*))
  NOT_HERE(put_ServiceName(BSTR))
  NOT_HERE(get_Protocol(LONG*))
  NOT_HERE(get_LocalPorts(BSTR*))
  NOT_HERE(get_RemotePorts(BSTR*))
  NOT_HERE(put_RemotePorts(BSTR))
  NOT_HERE(get_LocalAddresses(BSTR*))
  NOT_HERE(put_LocalAddresses(BSTR))
  NOT_HERE(get_RemoteAddresses(BSTR*))
  NOT_HERE(get_IcmpTypesAndCodes(BSTR*))
  NOT_HERE(put_IcmpTypesAndCodes(BSTR))
  NOT_HERE(get_Direction(NET_FW_RULE_DIRECTION*))
  NOT_HERE(get_Interfaces(VARIANT*))
  NOT_HERE(put_Interfaces(VARIANT))
  NOT_HERE(get_InterfaceTypes(BSTR*))
  NOT_HERE(put_InterfaceTypes(BSTR))
  NOT_HERE(get_Grouping(BSTR*))
  NOT_HERE(put_Grouping(BSTR))
  NOT_HERE(get_Profiles(LONG*))
  NOT_HERE(get_EdgeTraversal(VARIANT_BOOL*))
  NOT_HERE(put_EdgeTraversal(VARIANT_BOOL))
  NOT_HERE(get_Action(NET_FW_ACTION*))

 private:
  HRESULT Set(std::wstring& field, BSTR value) {
    field = Text(value);
    return S_OK;
  }
  Bound<RuleRecord> r_;
};

class Rules : public Dispatch<INetFwRules> {
 public:
  explicit Rules(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    *count = static_cast<LONG>(state_.rules.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) override {
    ++state_.adds;
    if (FAILED(state_.refuse_changes)) return state_.refuse_changes;
    state_.rules.push_back(static_cast<Rule*>(rule)->record());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(BSTR name, INetFwRule** rule) override {
    *rule = nullptr;
    for (std::size_t i = 0; i < state_.rules.size(); ++i)
      if (SameName(state_.rules[i].name, name)) {
        *rule = new Rule(state_, static_cast<int>(i));
        return S_OK;
      }
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  NOT_HERE(Remove(BSTR))
  NOT_HERE(get__NewEnum(IUnknown**))

 private:
  FirewallState& state_;
};

class Policy2 : public Dispatch<INetFwPolicy2> {
 public:
  explicit Policy2(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG* types) override {
    *types = NET_FW_PROFILE2_PRIVATE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL* on) override {
    *on = state_.on ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** rules) override {
    *rules = new Rules(state_);
    return S_OK;
  }
  NOT_HERE(put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
  NOT_HERE(get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT*))
  NOT_HERE(put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT))
  NOT_HERE(get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
  NOT_HERE(put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
  NOT_HERE(get_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
  NOT_HERE(put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
  NOT_HERE(get_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
  NOT_HERE(put_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
  NOT_HERE(get_ServiceRestriction(INetFwServiceRestriction**))
  NOT_HERE(EnableRuleGroup(LONG, BSTR, VARIANT_BOOL))
  NOT_HERE(IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*))
  NOT_HERE(RestoreLocalFirewallDefaults())
  NOT_HERE(get_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))
  NOT_HERE(put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION))
  NOT_HERE(get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))
  NOT_HERE(put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION))
  NOT_HERE(get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*))
  NOT_HERE(get_LocalPolicyModifyState(NET_FW_MODIFY_STATE*))

 private:
  FirewallState& state_;
};

// ---- XP SP2 and Server 2003 ---------------------------------------------------

class Application : public Dispatch<INetFwAuthorizedApplication> {
 public:
  Application(FirewallState& state, int index) : r_{state, state.applications, index, {}} {}
  ApplicationRecord& record() { return r_.get(); }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override { r_.get().name = Text(v); return S_OK; }
  HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR v) override {
    r_.get().image = Text(v);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Scope(NET_FW_SCOPE v) override { r_.get().scope = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR v) override {
    r_.get().remote_addresses = Text(v);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override {
    *v = r_.get().enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override {
    if (FAILED(r_.Change())) return r_.Change();
    r_.get().enabled = v != VARIANT_FALSE;
    return S_OK;
  }
  NOT_HERE(get_Name(BSTR*))
  NOT_HERE(get_ProcessImageFileName(BSTR*))
  NOT_HERE(get_IpVersion(NET_FW_IP_VERSION*))
  NOT_HERE(put_IpVersion(NET_FW_IP_VERSION))
  NOT_HERE(get_Scope(NET_FW_SCOPE*))
  NOT_HERE(get_RemoteAddresses(BSTR*))

 private:
  Bound<ApplicationRecord> r_;
};

class Applications : public Dispatch<INetFwAuthorizedApplications> {
 public:
  explicit Applications(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    *count = static_cast<LONG>(state_.applications.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* app) override {
    ++state_.adds;
    if (FAILED(state_.refuse_changes)) return state_.refuse_changes;
    state_.applications.push_back(static_cast<Application*>(app)->record());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(BSTR image, INetFwAuthorizedApplication** app) override {
    *app = nullptr;
    for (std::size_t i = 0; i < state_.applications.size(); ++i)
      if (SameName(state_.applications[i].image, image)) {
        *app = new Application(state_, static_cast<int>(i));
        return S_OK;
      }
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  NOT_HERE(Remove(BSTR))
  NOT_HERE(get__NewEnum(IUnknown**))

 private:
  FirewallState& state_;
};

class OpenPort : public Dispatch<INetFwOpenPort> {
 public:
  OpenPort(FirewallState& state, int index) : r_{state, state.ports, index, {}} {}
  PortRecord& record() { return r_.get(); }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override { r_.get().name = Text(v); return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Protocol(NET_FW_IP_PROTOCOL v) override {
    r_.get().protocol = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Port(LONG v) override { r_.get().port = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Scope(NET_FW_SCOPE v) override { r_.get().scope = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR v) override {
    r_.get().remote_addresses = Text(v);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override {
    *v = r_.get().enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override {
    if (FAILED(r_.Change())) return r_.Change();
    r_.get().enabled = v != VARIANT_FALSE;
    return S_OK;
  }
  NOT_HERE(get_Name(BSTR*))
  NOT_HERE(get_IpVersion(NET_FW_IP_VERSION*))
  NOT_HERE(put_IpVersion(NET_FW_IP_VERSION))
  NOT_HERE(get_Protocol(NET_FW_IP_PROTOCOL*))
  NOT_HERE(get_Port(LONG*))
  NOT_HERE(get_Scope(NET_FW_SCOPE*))
  NOT_HERE(get_RemoteAddresses(BSTR*))
  NOT_HERE(get_BuiltIn(VARIANT_BOOL*))

 private:
  Bound<PortRecord> r_;
};

class OpenPorts : public Dispatch<INetFwOpenPorts> {
 public:
  explicit OpenPorts(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    *count = static_cast<LONG>(state_.ports.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(INetFwOpenPort* port) override {
    ++state_.adds;
    if (FAILED(state_.refuse_changes)) return state_.refuse_changes;
    state_.ports.push_back(static_cast<OpenPort*>(port)->record());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(LONG number, NET_FW_IP_PROTOCOL protocol,
                                 INetFwOpenPort** port) override {
    *port = nullptr;
    for (std::size_t i = 0; i < state_.ports.size(); ++i)
      if (state_.ports[i].port == number && state_.ports[i].protocol == protocol) {
        *port = new OpenPort(state_, static_cast<int>(i));
        return S_OK;
      }
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  NOT_HERE(Remove(LONG, NET_FW_IP_PROTOCOL))
  NOT_HERE(get__NewEnum(IUnknown**))

 private:
  FirewallState& state_;
};

class Profile : public Dispatch<INetFwProfile> {
 public:
  explicit Profile(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_FirewallEnabled(VARIANT_BOOL* on) override {
    *on = state_.on ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_GloballyOpenPorts(INetFwOpenPorts** ports) override {
    *ports = new OpenPorts(state_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications** apps) override {
    *apps = new Applications(state_);
    return S_OK;
  }
  NOT_HERE(get_Type(NET_FW_PROFILE_TYPE*))
  NOT_HERE(put_FirewallEnabled(VARIANT_BOOL))
  NOT_HERE(get_ExceptionsNotAllowed(VARIANT_BOOL*))
  NOT_HERE(put_ExceptionsNotAllowed(VARIANT_BOOL))
  NOT_HERE(get_NotificationsDisabled(VARIANT_BOOL*))
  NOT_HERE(put_NotificationsDisabled(VARIANT_BOOL))
  NOT_HERE(get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL*))
  NOT_HERE(put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL))
  NOT_HERE(get_RemoteAdminSettings(INetFwRemoteAdminSettings**))
  NOT_HERE(get_IcmpSettings(INetFwIcmpSettings**))
  NOT_HERE(get_Services(INetFwServices**))

 private:
  FirewallState& state_;
};

class Policy : public Dispatch<INetFwPolicy> {
 public:
  explicit Policy(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** profile) override {
    *profile = new Profile(state_);
    return S_OK;
  }
  NOT_HERE(GetProfileByType(NET_FW_PROFILE_TYPE, INetFwProfile**))

 private:
  FirewallState& state_;
};

class Manager : public Dispatch<INetFwMgr> {
 public:
  explicit Manager(FirewallState& state) : state_(state) {}
  HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** policy) override {
    *policy = new Policy(state_);
    return S_OK;
  }
  // Let through: an enabled program of that name, or an enabled open port.
  HRESULT STDMETHODCALLTYPE IsPortAllowed(BSTR image, NET_FW_IP_VERSION, LONG number, BSTR,
                                          NET_FW_IP_PROTOCOL protocol, VARIANT* allowed,
                                          VARIANT* restricted) override {
    bool yes = false;
    for (const auto& app : state_.applications)
      yes = yes || (app.enabled && SameName(app.image, image));
    for (const auto& port : state_.ports)
      yes = yes || (port.enabled && port.port == number && port.protocol == protocol);
    allowed->vt = VT_BOOL;
    allowed->boolVal = yes ? VARIANT_TRUE : VARIANT_FALSE;
    restricted->vt = VT_BOOL;
    restricted->boolVal = VARIANT_FALSE;
    return S_OK;
  }
  NOT_HERE(get_CurrentProfileType(NET_FW_PROFILE_TYPE*))
  NOT_HERE(RestoreDefaults())
  NOT_HERE(IsIcmpTypeAllowed(NET_FW_IP_VERSION, BSTR, BYTE, VARIANT*, VARIANT*))

 private:
  FirewallState& state_;
};

}  // namespace

HRESULT MakeFirewallObject(FirewallState& state, const CLSID& clsid, const IID& iid,
                           void** object) {
  *object = nullptr;
  if (clsid == __uuidof(NetFwPolicy2) && state.vista) {
    state.made.push_back("FwPolicy2");
    return Give(new Policy2(state), iid, object);
  }
  if (clsid == __uuidof(NetFwRule) && state.vista) {
    state.made.push_back("FwRule");
    return Give(new Rule(state, -1), iid, object);
  }
  if (clsid == __uuidof(NetFwMgr)) {
    state.made.push_back("FwMgr");
    return Give(new Manager(state), iid, object);
  }
  if (clsid == __uuidof(NetFwAuthorizedApplication)) {
    state.made.push_back("FwAuthorizedApplication");
    return Give(new Application(state, -1), iid, object);
  }
  if (clsid == __uuidof(NetFwOpenPort)) {
    state.made.push_back("FwOpenPort");
    return Give(new OpenPort(state, -1), iid, object);
  }
  return REGDB_E_CLASSNOTREG;
}

}  // namespace velkor::test
