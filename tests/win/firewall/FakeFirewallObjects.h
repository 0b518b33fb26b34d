// The Windows Firewall's COM objects in memory, for the firewall adapter's
// tests: Vista's HNetCfg.FwPolicy2 with its rules and XP SP2's HNetCfg.FwMgr
// with the current profile's authorized applications and globally open
// ports, made by the adapter through a creation function as it would make
// the system's (Wine's own firewall says it is off and keeps no rules). What
// the adapter set is kept as plain records for the tests to read.
#pragma once
#include <windows.h>
#include <netfw.h>

#include <string>
#include <vector>

namespace velkor::test {

struct RuleRecord {
  std::wstring name, description, application, local_ports, remote_addresses;
  LONG protocol = 256;  // any, as a new rule starts
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
  NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
  LONG profiles = NET_FW_PROFILE2_ALL;
  bool enabled = false;
};

struct ApplicationRecord {
  std::wstring name, image, remote_addresses = L"*";
  NET_FW_SCOPE scope = NET_FW_SCOPE_ALL;
  bool enabled = true;
};

struct PortRecord {
  std::wstring name, remote_addresses = L"*";
  LONG port = 0;
  NET_FW_IP_PROTOCOL protocol = NET_FW_IP_PROTOCOL_TCP;
  NET_FW_SCOPE scope = NET_FW_SCOPE_ALL;
  bool enabled = true;
};

// One machine's firewall. The adapter finds HNetCfg.FwPolicy2 only when
// `vista`; HNetCfg.FwMgr always (later Windows keep it).
struct FirewallState {
  bool vista = true;
  bool on = true;                 // the firewall of the profile in force
  HRESULT refuse_changes = S_OK;  // what every Add and put_Enabled answers when set
  std::vector<RuleRecord> rules;
  std::vector<ApplicationRecord> applications;
  std::vector<PortRecord> ports;
  std::vector<std::string> made;  // the classes made, by name: "FwPolicy2", "FwRule", ...
  int adds = 0;                   // every Add asked, taken or not
};

// What the adapter's creation function does: the object of `clsid` over
// `state`, asked for as `iid`; E_NOINTERFACE for an interface the class
// does not have, REGDB_E_CLASSNOTREG for a class the machine does not have.
HRESULT MakeFirewallObject(FirewallState& state, const CLSID& clsid, const IID& iid,
                           void** object);

}  // namespace velkor::test
