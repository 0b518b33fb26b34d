// The Windows Firewall behind platform::Firewall, through its own COM
// interfaces, reading only: Vista's INetFwPolicy2 (HNetCfg.FwPolicy2) for
// whether it is on in the profiles in force, XP SP2's INetFwMgr
// (HNetCfg.FwMgr) for that on XP and for whether a program's port and UDP
// 1434 are let through (IsPortAllowed, which later Windows keep). ole32 and
// oleaut32 are loaded at run time, so neither program imports them.
#pragma once
#include "platform/Firewall.h"

namespace velkor::platform::win32 {

class Win32Firewall : public Firewall {
 public:
  FirewallLook Look(const FirewallQuestion& question) override;
};

}  // namespace velkor::platform::win32
