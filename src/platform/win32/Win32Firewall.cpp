#include "platform/win32/Win32Firewall.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <netfw.h>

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

template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  void** out() { return reinterpret_cast<void**>(&p); }
};

std::string HrText(profile::Msg what, HRESULT hr) {
  return profile::Say(what, SystemErrorText(static_cast<unsigned long>(hr)));
}

// Whether Vista's policy has the firewall on in any profile in force.
bool EnabledByPolicy2(Com& com, FirewallLook& look) {
  Ref<INetFwPolicy2> policy;
  if (FAILED(com.create(kNetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, kINetFwPolicy2, policy.out())))
    return false;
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

}  // namespace

FirewallLook Win32Firewall::Look(const FirewallQuestion& question) {
  FirewallLook look;
  Com com;
  if (!com.usable()) {
    look.error = profile::Say(profile::Msg::ComNotLoaded);
    return look;
  }
  const HRESULT init = com.initialize(nullptr, COINIT_MULTITHREADED);
  // A thread already in another apartment keeps it, and its COM.
  const bool uninitialize = SUCCEEDED(init);
  {
    Ref<INetFwMgr> manager;
    const HRESULT made =
        com.create(kNetFwMgr, nullptr, CLSCTX_INPROC_SERVER, kINetFwMgr, manager.out());
    if (!EnabledByPolicy2(com, look)) {
      if (SUCCEEDED(made))
        EnabledByManager(manager.p, look);
      else
        look.error = HrText(profile::Msg::FirewallNotAnswering, made);
    }
    if (look.enabled == Answer::Yes && SUCCEEDED(made)) {
      if (question.tcp_port != 0)
        look.instance_allowed = PortAllowed(com, manager.p, question.program, question.tcp_port,
                                            NET_FW_IP_PROTOCOL_TCP, look.error);
      look.browser_allowed =
          PortAllowed(com, manager.p, "", 1434, NET_FW_IP_PROTOCOL_UDP, look.error);
    }
  }
  if (uninitialize) com.uninitialize();
  return look;
}

}  // namespace velkor::platform::win32
