#include "platform/win32/Win32Firewall.h"

#include <objbase.h>
#include <oleauto.h>
#include <netfw.h>

#include <string>
#include <utility>

#include "platform/win32/LateFunctions.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "profile/Messages.h"

namespace velkor::platform::win32 {

namespace {

// The firewall's class and interface identifiers, written here so that no
// GUID library is linked.
constexpr CLSID kNetFwMgr = {0x304ce942, 0x6e39, 0x40d8, {0x94, 0x3a, 0xb9, 0x13, 0xc4, 0x0c, 0x9c, 0xd4}};
constexpr IID kINetFwMgr = {0xf7898af5, 0xcac4, 0x4632, {0xa2, 0xec, 0xda, 0x06, 0xe5, 0x11, 0x1a, 0xf2}};
constexpr CLSID kNetFwPolicy2 = {0xe2b3c97f, 0x6ae1, 0x41ac, {0x81, 0x7a, 0xf6, 0xf9, 0x21, 0x66, 0xd7, 0xdd}};
constexpr IID kINetFwPolicy2 = {0x98325047, 0xc671, 0x4174, {0x8d, 0x81, 0xde, 0xfc, 0xd3, 0xf0, 0x31, 0x86}};
constexpr CLSID kNetFwRule = {0x2c5bc43e, 0x3369, 0x4c33, {0xab, 0x0c, 0xbe, 0x94, 0x69, 0x67, 0x7a, 0xf4}};
constexpr IID kINetFwRule = {0xaf230d27, 0xbaba, 0x4e42, {0xac, 0xed, 0xf5, 0x24, 0xf2, 0x2c, 0xfc, 0xe2}};
constexpr CLSID kNetFwAuthorizedApplication = {0xec9846b3, 0x2762, 0x4a6b, {0xa2, 0x14, 0x6a, 0xcb, 0x60, 0x34, 0x62, 0xd2}};
constexpr IID kINetFwAuthorizedApplication = {0xb5e64ffa, 0xc2c5, 0x444e, {0xa3, 0x01, 0xfb, 0x5e, 0x00, 0x01, 0x80, 0x50}};
constexpr CLSID kNetFwOpenPort = {0x0ca545c6, 0x37ad, 0x4a6c, {0xbf, 0x92, 0x9f, 0x76, 0x10, 0x06, 0x7e, 0xf5}};
constexpr IID kINetFwOpenPort = {0xe0483ba0, 0x47ff, 0x4d9c, {0xa6, 0xd6, 0x77, 0x41, 0xd0, 0xb1, 0x95, 0xf7}};

// What an exception lets in: the machines of the local subnet only.
constexpr const wchar_t* kLocalSubnet = L"LocalSubnet";

using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);
using SysFreeStringFn = void(WINAPI*)(BSTR);
using VariantClearFn = HRESULT(WINAPI*)(VARIANTARG*);

struct Com {
  CoInitializeExFn initialize = LateFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
  CoUninitializeFn uninitialize = LateFunction<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
  CoCreateInstanceFn create = LateFunction<CoCreateInstanceFn>(L"ole32.dll", "CoCreateInstance");
  SysAllocStringFn alloc = LateFunction<SysAllocStringFn>(L"oleaut32.dll", "SysAllocString");
  SysFreeStringFn free = LateFunction<SysFreeStringFn>(L"oleaut32.dll", "SysFreeString");
  VariantClearFn clear = LateFunction<VariantClearFn>(L"oleaut32.dll", "VariantClear");
  bool usable() const { return initialize && uninitialize && create && alloc && free && clear; }
};

// COM for this thread while it lives: a thread already in another apartment
// keeps it, and its COM.
class ComScope {
 public:
  explicit ComScope(Com& com) : com_(com) {
    uninitialize_ = SUCCEEDED(com_.initialize(nullptr, COINIT_MULTITHREADED));
  }
  ~ComScope() {
    if (uninitialize_) com_.uninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  Com& com_;
  bool uninitialize_ = false;
};

template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p) p->Release();
  }
  void** out() { return reinterpret_cast<void**>(&p); }
};

// A BSTR that is freed when it goes.
class Text {
 public:
  Text(Com& com, const std::wstring& text) : com_(com), text_(com.alloc(text.c_str())) {}
  ~Text() {
    if (text_) com_.free(text_);
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  BSTR get() const { return text_; }

 private:
  Com& com_;
  BSTR text_;
};

std::string HrText(profile::Msg what, HRESULT hr) {
  return profile::Say(what, SystemErrorText(static_cast<unsigned long>(hr)));
}

// The firewall's objects: made by the test's function when one is given.
struct Maker {
  Com& com;
  const Win32Firewall::CreateObject& create;
  HRESULT operator()(const CLSID& clsid, const IID& iid, void** object) const {
    if (create) return create(clsid, iid, object);
    return com.create(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
  }
};

// Whether Vista's policy has the firewall on in any profile in force.
bool EnabledByPolicy2(const Maker& make, FirewallLook& look) {
  Ref<INetFwPolicy2> policy;
  if (FAILED(make(kNetFwPolicy2, kINetFwPolicy2, policy.out()))) return false;
  long types = 0;
  if (FAILED(policy.p->get_CurrentProfileTypes(&types))) return false;
  bool any_on = false;
  for (long type : {NET_FW_PROFILE2_DOMAIN, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_PUBLIC}) {
    if (!(types & type)) continue;
    VARIANT_BOOL on = VARIANT_FALSE;
    if (FAILED(policy.p->get_FirewallEnabled(static_cast<NET_FW_PROFILE_TYPE2>(type), &on)))
      return false;
    any_on = any_on || on != VARIANT_FALSE;
  }
  look.enabled = any_on ? Answer::Yes : Answer::No;
  return true;
}

void EnabledByManager(INetFwMgr* manager, FirewallLook& look) {
  Ref<INetFwPolicy> policy;
  Ref<INetFwProfile> profile;
  VARIANT_BOOL on = VARIANT_FALSE;
  HRESULT hr = manager->get_LocalPolicy(&policy.p);
  if (SUCCEEDED(hr)) hr = policy.p->get_CurrentProfile(&profile.p);
  if (SUCCEEDED(hr)) hr = profile.p->get_FirewallEnabled(&on);
  if (FAILED(hr)) {
    look.error = HrText(profile::Msg::FirewallProfileUnreadable, hr);
    return;
  }
  look.enabled = on != VARIANT_FALSE ? Answer::Yes : Answer::No;
}

Answer PortAllowed(Com& com, INetFwMgr* manager, const std::string& program, long port,
                   NET_FW_IP_PROTOCOL protocol, std::string& error) {
  BSTR image = program.empty() ? nullptr : com.alloc(Wide(program).c_str());
  // VARIANTs made empty by hand: VariantInit would import oleaut32.dll.
  VARIANT allowed{};
  VARIANT restricted{};
  allowed.vt = VT_EMPTY;
  restricted.vt = VT_EMPTY;
  const HRESULT hr = manager->IsPortAllowed(image, NET_FW_IP_VERSION_ANY, port, nullptr, protocol,
                                            &allowed, &restricted);
  if (image) com.free(image);
  Answer answer = Answer::Unknown;
  if (FAILED(hr))
    error = HrText(profile::Msg::FirewallPortUnanswered, hr);
  else if (allowed.vt == VT_BOOL)
    answer = allowed.boolVal != VARIANT_FALSE ? Answer::Yes : Answer::No;
  com.clear(&allowed);
  com.clear(&restricted);
  return answer;
}

// ---- Exceptions ------------------------------------------------------------

// A change that failed at `hr`: for want of rights, or for another reason.
FirewallChange Refused(HRESULT hr, const char* through) {
  FirewallChange change;
  change.kind = hr == E_ACCESSDENIED ? FirewallChange::Denied : FirewallChange::Failed;
  change.error = SystemErrorText(static_cast<unsigned long>(hr));
  change.through = through;
  return change;
}

FirewallChange Made(FirewallChange::Kind kind, const char* through) {
  FirewallChange change;
  change.kind = kind;
  change.through = through;
  return change;
}

// An exception that is there already, of the kind T (a rule, an authorized
// application, an open port): left as it is when on, turned on when off.
template <class T>
FirewallChange KeepOrTurnOn(T* existing, const char* through) {
  VARIANT_BOOL on = VARIANT_FALSE;
  HRESULT hr = existing->get_Enabled(&on);
  if (FAILED(hr)) return Refused(hr, through);
  if (on != VARIANT_FALSE) return Made(FirewallChange::AlreadyThere, through);
  hr = existing->put_Enabled(VARIANT_TRUE);
  if (FAILED(hr)) return Refused(hr, through);
  return Made(FirewallChange::Enabled, through);
}

// Vista and later: a rule of that name, inbound, allowing, in every
// profile, from the local subnet; TCP to the program, or the port.
FirewallChange AllowByPolicy2(Com& com, const Maker& make, INetFwPolicy2* policy,
                              const FirewallException& exception) {
  const char* through = "HNetCfg.FwPolicy2";
  Ref<INetFwRules> rules;
  HRESULT hr = policy->get_Rules(&rules.p);
  if (FAILED(hr)) return Refused(hr, through);
  const Text name(com, Wide(exception.name));
  {
    Ref<INetFwRule> existing;
    if (SUCCEEDED(rules.p->Item(name.get(), &existing.p)) && existing.p)
      return KeepOrTurnOn(existing.p, through);
  }
  Ref<INetFwRule> rule;
  hr = make(kNetFwRule, kINetFwRule, rule.out());
  if (FAILED(hr)) return Refused(hr, through);
  const Text description(com, Wide(profile::Say(profile::Msg::FirewallExceptionDescription)));
  const Text program(com, Wide(exception.program));
  const Text port(com, Wide(std::to_string(exception.port)));
  const Text subnet(com, kLocalSubnet);
  hr = rule.p->put_Name(name.get());
  if (SUCCEEDED(hr)) hr = rule.p->put_Description(description.get());
  if (!exception.program.empty()) {
    if (SUCCEEDED(hr)) hr = rule.p->put_ApplicationName(program.get());
    if (SUCCEEDED(hr)) hr = rule.p->put_Protocol(NET_FW_IP_PROTOCOL_TCP);
  } else {
    if (SUCCEEDED(hr))
      hr = rule.p->put_Protocol(exception.udp ? NET_FW_IP_PROTOCOL_UDP : NET_FW_IP_PROTOCOL_TCP);
    if (SUCCEEDED(hr)) hr = rule.p->put_LocalPorts(port.get());
  }
  if (SUCCEEDED(hr)) hr = rule.p->put_RemoteAddresses(subnet.get());
  if (SUCCEEDED(hr)) hr = rule.p->put_Direction(NET_FW_RULE_DIR_IN);
  if (SUCCEEDED(hr)) hr = rule.p->put_Action(NET_FW_ACTION_ALLOW);
  if (SUCCEEDED(hr)) hr = rule.p->put_Profiles(NET_FW_PROFILE2_ALL);
  if (SUCCEEDED(hr)) hr = rule.p->put_Enabled(VARIANT_TRUE);
  if (FAILED(hr)) return Refused(hr, through);
  hr = rules.p->Add(rule.p);
  if (FAILED(hr)) return Refused(hr, through);
  return Made(FirewallChange::Added, through);
}

// XP SP2 and Server 2003: the current profile's authorized application (a
// program) or globally open port, with the local subnet as its scope.
FirewallChange AllowByManager(Com& com, const Maker& make, INetFwMgr* manager,
                              const FirewallException& exception) {
  const char* through = "HNetCfg.FwMgr";
  Ref<INetFwPolicy> policy;
  Ref<INetFwProfile> profile;
  HRESULT hr = manager->get_LocalPolicy(&policy.p);
  if (SUCCEEDED(hr)) hr = policy.p->get_CurrentProfile(&profile.p);
  if (FAILED(hr)) return Refused(hr, through);
  const Text name(com, Wide(exception.name));
  if (!exception.program.empty()) {
    Ref<INetFwAuthorizedApplications> applications;
    hr = profile.p->get_AuthorizedApplications(&applications.p);
    if (FAILED(hr)) return Refused(hr, through);
    const Text image(com, Wide(exception.program));
    {
      Ref<INetFwAuthorizedApplication> existing;
      if (SUCCEEDED(applications.p->Item(image.get(), &existing.p)) && existing.p)
        return KeepOrTurnOn(existing.p, through);
    }
    Ref<INetFwAuthorizedApplication> application;
    hr = make(kNetFwAuthorizedApplication, kINetFwAuthorizedApplication, application.out());
    if (SUCCEEDED(hr)) hr = application.p->put_Name(name.get());
    if (SUCCEEDED(hr)) hr = application.p->put_ProcessImageFileName(image.get());
    if (SUCCEEDED(hr)) hr = application.p->put_Scope(NET_FW_SCOPE_LOCAL_SUBNET);
    if (SUCCEEDED(hr)) hr = application.p->put_Enabled(VARIANT_TRUE);
    if (SUCCEEDED(hr)) hr = applications.p->Add(application.p);
    if (FAILED(hr)) return Refused(hr, through);
    return Made(FirewallChange::Added, through);
  }
  Ref<INetFwOpenPorts> ports;
  hr = profile.p->get_GloballyOpenPorts(&ports.p);
  if (FAILED(hr)) return Refused(hr, through);
  const NET_FW_IP_PROTOCOL protocol = exception.udp ? NET_FW_IP_PROTOCOL_UDP : NET_FW_IP_PROTOCOL_TCP;
  {
    Ref<INetFwOpenPort> existing;
    if (SUCCEEDED(ports.p->Item(exception.port, protocol, &existing.p)) && existing.p)
      return KeepOrTurnOn(existing.p, through);
  }
  Ref<INetFwOpenPort> port;
  hr = make(kNetFwOpenPort, kINetFwOpenPort, port.out());
  if (SUCCEEDED(hr)) hr = port.p->put_Name(name.get());
  if (SUCCEEDED(hr)) hr = port.p->put_Port(exception.port);
  if (SUCCEEDED(hr)) hr = port.p->put_Protocol(protocol);
  if (SUCCEEDED(hr)) hr = port.p->put_Scope(NET_FW_SCOPE_LOCAL_SUBNET);
  if (SUCCEEDED(hr)) hr = port.p->put_Enabled(VARIANT_TRUE);
  if (SUCCEEDED(hr)) hr = ports.p->Add(port.p);
  if (FAILED(hr)) return Refused(hr, through);
  return Made(FirewallChange::Added, through);
}

}  // namespace

Win32Firewall::Win32Firewall(CreateObject create) : create_(std::move(create)) {}

FirewallLook Win32Firewall::Look(const FirewallQuestion& question) {
  FirewallLook look;
  Com com;
  if (!com.usable()) {
    look.error = profile::Say(profile::Msg::ComNotLoaded);
    return look;
  }
  const ComScope scope(com);
  const Maker make{com, create_};
  Ref<INetFwMgr> manager;
  const HRESULT made = make(kNetFwMgr, kINetFwMgr, manager.out());
  if (!EnabledByPolicy2(make, look)) {
    if (SUCCEEDED(made))
      EnabledByManager(manager.p, look);
    else
      look.error = HrText(profile::Msg::FirewallNotAnswering, made);
  }
  if (look.enabled == Answer::Yes && SUCCEEDED(made)) {
    if (question.tcp_port != 0)
      look.instance_allowed = PortAllowed(com, manager.p, question.program, question.tcp_port,
                                          NET_FW_IP_PROTOCOL_TCP, look.error);
    look.browser_allowed = PortAllowed(com, manager.p, "", 1434, NET_FW_IP_PROTOCOL_UDP, look.error);
  }
  return look;
}

FirewallChange Win32Firewall::Allow(const FirewallException& exception) {
  Com com;
  if (!com.usable()) {
    FirewallChange change;
    change.error = profile::Say(profile::Msg::ComNotLoaded);
    return change;
  }
  const ComScope scope(com);
  const Maker make{com, create_};
  {
    Ref<INetFwPolicy2> policy;
    if (SUCCEEDED(make(kNetFwPolicy2, kINetFwPolicy2, policy.out())))
      return AllowByPolicy2(com, make, policy.p, exception);
  }
  Ref<INetFwMgr> manager;
  const HRESULT made = make(kNetFwMgr, kINetFwMgr, manager.out());
  if (FAILED(made)) {
    FirewallChange change;
    change.error = HrText(profile::Msg::FirewallNotAnswering, made);
    return change;
  }
  return AllowByManager(com, make, manager.p, exception);
}

}  // namespace velkor::platform::win32
