// The firewall adapter's exceptions against the firewall's own COM
// interfaces held in memory (firewall/FakeFirewallObjects.h): Vista's
// HNetCfg.FwPolicy2 rules and XP SP2's HNetCfg.FwMgr authorized applications
// and globally open ports, each let in from the local subnet only, never
// added twice, a refusal for want of rights told apart from a failure. Wine's
// own firewall says it is off and keeps no rules, so it cannot show these.
#include <gtest/gtest.h>

#include <string>

#include "firewall/FakeFirewallObjects.h"
#include "platform/win32/Win32Firewall.h"

namespace velkor {
namespace {

using platform::FirewallChange;
using platform::FirewallException;
using test::FirewallState;

const char kProgram[] = "C:\\Program Files\\Microsoft SQL Server\\MSSQL.1\\MSSQL\\Binn\\sqlservr.exe";
const wchar_t kProgramW[] =
    L"C:\\Program Files\\Microsoft SQL Server\\MSSQL.1\\MSSQL\\Binn\\sqlservr.exe";

FirewallException Program() { return {"SQL Server (VELKOR2010)", kProgram, 0, false}; }
FirewallException Udp1434() { return {"SQL Server Browser (UDP 1434)", "", 1434, true}; }

platform::win32::Win32Firewall Over(FirewallState& state) {
  return platform::win32::Win32Firewall(
      [&state](const CLSID& clsid, const IID& iid, void** object) {
        return test::MakeFirewallObject(state, clsid, iid, object);
      });
}

TEST(FirewallPolicy2, ARuleForTheProgramFromTheLocalSubnetInEveryProfile) {
  FirewallState state;
  auto firewall = Over(state);
  const FirewallChange change = firewall.Allow(Program());
  EXPECT_EQ(change.kind, FirewallChange::Added) << change.error;
  EXPECT_EQ(change.through, "HNetCfg.FwPolicy2");
  ASSERT_EQ(state.rules.size(), 1u);
  const test::RuleRecord& rule = state.rules[0];
  EXPECT_EQ(rule.name, L"SQL Server (VELKOR2010)");
  EXPECT_EQ(rule.application, kProgramW);
  EXPECT_EQ(rule.protocol, NET_FW_IP_PROTOCOL_TCP);
  EXPECT_EQ(rule.local_ports, L"");
  EXPECT_EQ(rule.remote_addresses, L"LocalSubnet");
  EXPECT_EQ(rule.direction, NET_FW_RULE_DIR_IN);
  EXPECT_EQ(rule.action, NET_FW_ACTION_ALLOW);
  EXPECT_EQ(rule.profiles, NET_FW_PROFILE2_ALL);
  EXPECT_TRUE(rule.enabled);
  EXPECT_FALSE(rule.description.empty());
  // Only Vista's interface changed anything.
  EXPECT_TRUE(state.applications.empty());
  EXPECT_TRUE(state.ports.empty());
}

TEST(FirewallPolicy2, ARuleForUdp1434) {
  FirewallState state;
  auto firewall = Over(state);
  EXPECT_EQ(firewall.Allow(Udp1434()).kind, FirewallChange::Added);
  ASSERT_EQ(state.rules.size(), 1u);
  EXPECT_EQ(state.rules[0].name, L"SQL Server Browser (UDP 1434)");
  EXPECT_EQ(state.rules[0].application, L"");
  EXPECT_EQ(state.rules[0].protocol, NET_FW_IP_PROTOCOL_UDP);
  EXPECT_EQ(state.rules[0].local_ports, L"1434");
  EXPECT_EQ(state.rules[0].remote_addresses, L"LocalSubnet");
}

// Asked again (a second "İstemcilere aç", another machine's script): the
// rule of that name is found and left, or turned on, never added again.
TEST(FirewallPolicy2, ARuleOfThatNameIsNeverAddedTwice) {
  FirewallState state;
  auto firewall = Over(state);
  ASSERT_EQ(firewall.Allow(Program()).kind, FirewallChange::Added);
  EXPECT_EQ(firewall.Allow(Program()).kind, FirewallChange::AlreadyThere);
  state.rules[0].enabled = false;  // an administrator turned it off
  EXPECT_EQ(firewall.Allow(Program()).kind, FirewallChange::Enabled);
  EXPECT_TRUE(state.rules[0].enabled);
  EXPECT_EQ(state.rules.size(), 1u);
  EXPECT_EQ(state.adds, 1);
}

TEST(FirewallManager, XpAuthorizesTheProgramAndOpensUdp1434ForTheLocalSubnet) {
  FirewallState state;
  state.vista = false;
  auto firewall = Over(state);
  const FirewallChange program = firewall.Allow(Program());
  EXPECT_EQ(program.kind, FirewallChange::Added) << program.error;
  EXPECT_EQ(program.through, "HNetCfg.FwMgr");
  ASSERT_EQ(state.applications.size(), 1u);
  EXPECT_EQ(state.applications[0].name, L"SQL Server (VELKOR2010)");
  EXPECT_EQ(state.applications[0].image, kProgramW);
  EXPECT_EQ(state.applications[0].scope, NET_FW_SCOPE_LOCAL_SUBNET);
  EXPECT_TRUE(state.applications[0].enabled);

  EXPECT_EQ(firewall.Allow(Udp1434()).kind, FirewallChange::Added);
  ASSERT_EQ(state.ports.size(), 1u);
  EXPECT_EQ(state.ports[0].name, L"SQL Server Browser (UDP 1434)");
  EXPECT_EQ(state.ports[0].port, 1434);
  EXPECT_EQ(state.ports[0].protocol, NET_FW_IP_PROTOCOL_UDP);
  EXPECT_EQ(state.ports[0].scope, NET_FW_SCOPE_LOCAL_SUBNET);
  EXPECT_TRUE(state.ports[0].enabled);
  EXPECT_TRUE(state.rules.empty());
}

TEST(FirewallManager, AnExceptionForThatProgramOrPortIsNeverAddedTwice) {
  FirewallState state;
  state.vista = false;
  auto firewall = Over(state);
  for (const FirewallException& exception : {Program(), Udp1434()}) {
    SCOPED_TRACE(exception.name);
    ASSERT_EQ(firewall.Allow(exception).kind, FirewallChange::Added);
    EXPECT_EQ(firewall.Allow(exception).kind, FirewallChange::AlreadyThere);
  }
  state.applications[0].enabled = false;
  state.ports[0].enabled = false;
  EXPECT_EQ(firewall.Allow(Program()).kind, FirewallChange::Enabled);
  EXPECT_EQ(firewall.Allow(Udp1434()).kind, FirewallChange::Enabled);
  EXPECT_TRUE(state.applications[0].enabled);
  EXPECT_TRUE(state.ports[0].enabled);
  EXPECT_EQ(state.applications.size(), 1u);
  EXPECT_EQ(state.ports.size(), 1u);
  EXPECT_EQ(state.adds, 2);
}

// A firewall that refuses the change: for want of rights (which the window
// answers with its offer to restart as administrator), or otherwise, with
// the system's words; through either interface, adding or turning on.
TEST(FirewallChanges, ARefusalForWantOfRightsIsToldApartFromAFailure) {
  const struct {
    HRESULT refusal;
    FirewallChange::Kind kind;
  } refusals[] = {{E_ACCESSDENIED, FirewallChange::Denied}, {E_FAIL, FirewallChange::Failed}};
  for (bool vista : {true, false}) {
    for (const auto& r : refusals) {
      SCOPED_TRACE(std::string(vista ? "FwPolicy2" : "FwMgr") + ", " +
                   std::to_string(static_cast<unsigned long>(r.refusal)));
      FirewallState state;
      state.vista = vista;
      state.refuse_changes = r.refusal;
      auto firewall = Over(state);
      const FirewallChange added = firewall.Allow(Program());
      EXPECT_EQ(added.kind, r.kind);
      EXPECT_FALSE(added.error.empty());
      EXPECT_TRUE(state.rules.empty() && state.applications.empty());
      // One that is there, turned off, and refused its turning on.
      FirewallState there;
      there.vista = vista;
      if (vista) {
        there.rules.push_back({});
        there.rules[0].name = L"SQL Server Browser (UDP 1434)";
      } else {
        there.ports.push_back({});
        there.ports[0].port = 1434;
        there.ports[0].protocol = NET_FW_IP_PROTOCOL_UDP;
        there.ports[0].enabled = false;
      }
      there.refuse_changes = r.refusal;
      auto other = Over(there);
      EXPECT_EQ(other.Allow(Udp1434()).kind, r.kind);
    }
  }
}

TEST(FirewallChanges, AMachineWithoutTheFirewallsClassesSaysSo) {
  auto firewall = platform::win32::Win32Firewall(
      [](const CLSID&, const IID&, void** object) {
        *object = nullptr;
        return REGDB_E_CLASSNOTREG;
      });
  const FirewallChange change = firewall.Allow(Program());
  EXPECT_EQ(change.kind, FirewallChange::Failed);
  EXPECT_FALSE(change.error.empty());
}

// The look the adapter makes afterwards sees what it added, through the
// interface every firewall since XP SP2 answers it with.
TEST(FirewallChanges, TheLookAfterwardsLetsBothThrough) {
  for (bool vista : {true, false}) {
    SCOPED_TRACE(vista ? "FwPolicy2" : "FwMgr");
    FirewallState state;
    state.vista = vista;
    auto firewall = Over(state);
    const platform::FirewallQuestion question{kProgram, 1433};
    platform::FirewallLook look = firewall.Look(question);
    EXPECT_EQ(look.enabled, platform::Answer::Yes);
    EXPECT_EQ(look.instance_allowed, platform::Answer::No);
    EXPECT_EQ(look.browser_allowed, platform::Answer::No);
    if (!vista) {
      // XP keeps its exceptions where IsPortAllowed reads them.
      firewall.Allow(Program());
      firewall.Allow(Udp1434());
      look = firewall.Look(question);
      EXPECT_EQ(look.instance_allowed, platform::Answer::Yes);
      EXPECT_EQ(look.browser_allowed, platform::Answer::Yes);
    }
  }
}

}  // namespace
}  // namespace velkor
