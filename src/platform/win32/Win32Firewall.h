// The Windows Firewall behind platform::Firewall, through its own COM
// interfaces. Reading: Vista's INetFwPolicy2 (HNetCfg.FwPolicy2) for whether
// it is on in the profiles in force, XP SP2's INetFwMgr (HNetCfg.FwMgr) for
// that on XP and for whether a program's port and UDP 1434 are let through
// (IsPortAllowed, which later Windows keep). Exceptions: a rule of
// INetFwPolicy2's (RemoteAddresses "LocalSubnet") where that interface is,
// else an authorized application or a globally open port of XP's current
// profile (scope local subnet). ole32 and oleaut32 are loaded at run time,
// so neither program imports them.
#pragma once
#include <windows.h>

#include <functional>

#include "platform/Firewall.h"

namespace velkor::platform::win32 {

class Win32Firewall : public Firewall {
 public:
  // Makes one of the firewall's objects (its class, the interface asked for):
  // the system's, through CoCreateInstance, unless given (a test's fakes).
  using CreateObject = std::function<HRESULT(const CLSID& clsid, const IID& iid, void** object)>;
  explicit Win32Firewall(CreateObject create = {});

  FirewallLook Look(const FirewallQuestion& question) override;
  FirewallChange Allow(const FirewallException& exception) override;

 private:
  CreateObject create_;
};

}  // namespace velkor::platform::win32
