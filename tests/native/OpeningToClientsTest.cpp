// Opening VELKOR2010 to clients on the server: the plan of exactly what will
// change, from the server's state, and the changes made one after another
// until one fails, against the registry, services and firewall in memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "setup/OpeningToClients.h"

namespace velkor {
namespace {

using fakes::Harness;
using fakes::MemoryRegistry;
using platform::Answer;
using platform::RegRoot;
using platform::ServiceStatus;
using setup::StepKind;
using setup::StepOutcome;

const char kTcpKey[] =
    "SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp";
const char kTcpKeyText[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\"
    "SuperSocketNetLib\\Tcp (32 bit görünüm)";
const char kProgram[] = "C:\\SQL\\MSSQL.1\\MSSQL\\Binn\\sqlservr.exe";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

ServiceStatus Service(ServiceStatus::State state, ServiceStatus::StartType start) {
  ServiceStatus status;
  status.state = state;
  status.start = start;
  return status;
}

// A server whose clients connect: the instance registered with TCP/IP on,
// both services running and starting automatically, the firewall on and
// letting both through.
setup::ServerState Open() {
  setup::ServerState state;
  state.instance_registered = true;
  state.tcp_key = kTcpKey;
  state.tcp_key_text = kTcpKeyText;
  state.tcp_enabled = Answer::Yes;
  state.instance = Service(ServiceStatus::Running, ServiceStatus::Automatic);
  state.browser = Service(ServiceStatus::Running, ServiceStatus::Automatic);
  state.instance_program = kProgram;
  state.firewall.enabled = Answer::Yes;
  state.firewall.instance_allowed = Answer::Yes;
  state.firewall.browser_allowed = Answer::Yes;
  return state;
}

std::vector<StepKind> Kinds(const setup::OpeningPlan& plan) {
  std::vector<StepKind> kinds;
  for (const auto& step : plan.steps) kinds.push_back(step.kind);
  return kinds;
}

// ---- The plan -----------------------------------------------------------------

struct PlanCase {
  const char* name;
  std::function<void(setup::ServerState&)> prepare;
  std::vector<StepKind> steps;
  std::vector<std::string> parts;   // in the plan's sentences, in this order
  std::vector<std::string> beyond;  // a part of each sentence of what no step changes
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, ListsExactlyWhatClientsNeedAndTheMachineLacks) {
  const PlanCase& c = GetParam();
  setup::ServerState state = Open();
  c.prepare(state);
  const setup::OpeningPlan plan = setup::PlanOpening(state);
  EXPECT_EQ(Kinds(plan), c.steps);
  std::string all;
  for (const auto& step : plan.steps) {
    EXPECT_FALSE(step.change.empty()) << setup::StepCode(step.kind);
    all += step.change + "\n";
  }
  std::size_t at = 0;
  for (const auto& part : c.parts) {
    const auto found = all.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\n" << all;
    if (found != std::string::npos) at = found + part.size();
  }
  ASSERT_EQ(plan.beyond.size(), c.beyond.size());
  for (std::size_t i = 0; i < c.beyond.size(); ++i)
    EXPECT_TRUE(Has(plan.beyond[i], c.beyond[i])) << plan.beyond[i];
}

INSTANTIATE_TEST_SUITE_P(
    States, Plan,
    ::testing::Values(
        PlanCase{"OpenAlreadyChangesNothing", [](setup::ServerState&) {}, {}, {}, {}},
        PlanCase{"NotInstalledComesFirst",
                 [](setup::ServerState& s) {
                   s.instance_registered = false;
                   s.instance.state = ServiceStatus::Missing;
                   s.browser.state = ServiceStatus::Stopped;
                   s.firewall.instance_allowed = Answer::No;
                 },
                 {}, {}, {"VELKOR2010 bu makinede kurulu değil"}},
        PlanCase{"ServiceMissingIsAnIncompleteInstallation",
                 [](setup::ServerState& s) { s.instance.state = ServiceStatus::Missing; }, {}, {},
                 {"MSSQL$VELKOR2010 hizmeti yok"}},
        PlanCase{"TcpOffRunningInstanceAndStoppedBrowser",
                 [](setup::ServerState& s) {
                   s.tcp_enabled = Answer::No;
                   s.browser = Service(ServiceStatus::Stopped, ServiceStatus::Manual);
                 },
                 {StepKind::EnableTcp, StepKind::RestartInstance, StepKind::BrowserAutomatic,
                  StepKind::StartBrowser},
                 {std::string(kTcpKeyText) + " altında Enabled 1", "bağlantı noktaları olduğu gibi",
                  "yeniden başlatılacak: VELKOR2010'a açık bütün bağlantılar kopar",
                  "(SQLBrowser) hizmetinin başlangıç türü Otomatik", "(SQLBrowser) hizmeti başlatılacak"},
                 {}},
        PlanCase{"TcpSettingUnreadableIsWrittenToo",
                 [](setup::ServerState& s) { s.tcp_enabled = Answer::Unknown; },
                 {StepKind::EnableTcp, StepKind::RestartInstance}, {}, {}},
        PlanCase{"AStoppedInstanceStartsWithTheNewSetting",
                 [](setup::ServerState& s) {
                   s.tcp_enabled = Answer::No;
                   s.instance = Service(ServiceStatus::Stopped, ServiceStatus::Manual);
                 },
                 {StepKind::EnableTcp, StepKind::StartInstance}, {"başlatılacak"}, {}},
        PlanCase{"ADisabledInstanceIsSaidToBeEnabledAgain",
                 [](setup::ServerState& s) {
                   s.instance = Service(ServiceStatus::Stopped, ServiceStatus::Disabled);
                 },
                 {StepKind::InstanceAutomatic, StepKind::StartInstance},
                 {"(MSSQL$VELKOR2010) devre dışı: yeniden etkinleştirilecek"}, {}},
        PlanCase{"APausedInstanceIsRestarted",
                 [](setup::ServerState& s) { s.instance.state = ServiceStatus::Paused; },
                 {StepKind::RestartInstance}, {}, {}},
        PlanCase{"ADisabledBrowserIsSaidToBeEnabledAgain",
                 [](setup::ServerState& s) {
                   s.browser = Service(ServiceStatus::Stopped, ServiceStatus::Disabled);
                 },
                 {StepKind::BrowserAutomatic, StepKind::StartBrowser},
                 {"(SQLBrowser) hizmeti devre dışı: yeniden etkinleştirilecek"}, {}},
        PlanCase{"ARunningBrowserStartingByHandIsSetToAutomatic",
                 [](setup::ServerState& s) { s.browser.start = ServiceStatus::Manual; },
                 {StepKind::BrowserAutomatic}, {}, {}},
        PlanCase{"NoBrowserIsBeyondTheseSteps",
                 [](setup::ServerState& s) {
                   s.browser.state = ServiceStatus::Missing;
                   s.firewall.browser_allowed = Answer::No;
                 },
                 {}, {}, {"SQL Server Browser bu makinede kurulu değil"}},
        PlanCase{"TheFirewallLetsTheProgramAndUdp1434InFromTheLocalSubnet",
                 [](setup::ServerState& s) {
                   s.firewall.instance_allowed = Answer::No;
                   s.firewall.browser_allowed = Answer::No;
                 },
                 {StepKind::AllowInstance, StepKind::AllowBrowser},
                 {"\"SQL Server (VELKOR2010)\" özel durumu eklenecek", kProgram,
                  "yalnızca yerel alt ağdaki", "\"SQL Server Browser (UDP 1434)\"", "UDP 1434"},
                 {}},
        PlanCase{"WithoutItsProgramTheFixedPort",
                 [](setup::ServerState& s) {
                   s.instance_program.clear();
                   s.tcp_port = 1533;
                   s.firewall.instance_allowed = Answer::Unknown;
                 },
                 {StepKind::AllowInstance}, {"TCP 1533 bağlantı noktasına"}, {}},
        PlanCase{"WithoutProgramOrFixedPortNoException",
                 [](setup::ServerState& s) {
                   s.instance_program.clear();
                   s.firewall.instance_allowed = Answer::No;
                 },
                 {}, {}, {"sabit bir bağlantı noktası bilinmiyor"}},
        PlanCase{"AFirewallThatIsOffOrUnansweredIsLeftAlone",
                 [](setup::ServerState& s) {
                   s.firewall = {};
                   s.firewall.instance_allowed = Answer::No;
                 },
                 {}, {}, {}},
        PlanCase{"EverythingAtOnceInTheAdministratorsOrder",
                 [](setup::ServerState& s) {
                   s.tcp_enabled = Answer::No;
                   s.instance = Service(ServiceStatus::Running, ServiceStatus::Automatic);
                   s.browser = Service(ServiceStatus::Stopped, ServiceStatus::Disabled);
                   s.firewall.instance_allowed = Answer::No;
                   s.firewall.browser_allowed = Answer::No;
                 },
                 {StepKind::EnableTcp, StepKind::RestartInstance, StepKind::BrowserAutomatic,
                  StepKind::StartBrowser, StepKind::AllowInstance, StepKind::AllowBrowser},
                 {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The changes --------------------------------------------------------------

// A server in memory as `state` says, its Tcp key in `view`.
void Machine(Harness& h, const setup::ServerState& state, bool native = false) {
  const std::string key = native ? MemoryRegistry::In64BitView(kTcpKey) : std::string(kTcpKey);
  h.registry.SetDword(RegRoot::LocalMachine, key, "Enabled",
                      state.tcp_enabled == Answer::Yes ? 1 : 0);
  h.services.services["MSSQL$VELKOR2010"] = state.instance;
  h.services.services["SQLBrowser"] = state.browser;
  h.firewall.answer = state.firewall;
}

std::uint32_t EnabledIn(Harness& h, bool native) {
  const std::string key = native ? MemoryRegistry::In64BitView(kTcpKey) : std::string(kTcpKey);
  const auto* value = h.registry.Find(RegRoot::LocalMachine, key, "Enabled");
  if (!value || value->bytes.size() != 4) return 99;
  return value->bytes[0];
}

std::vector<StepOutcome> Outcomes(const setup::OpeningReport& report) {
  std::vector<StepOutcome> outcomes;
  for (const auto& step : report.steps) outcomes.push_back(step.outcome);
  return outcomes;
}

// Everything a locked-out server needs: every step done, in order, each
// saying what it did; the services end running and starting by themselves.
TEST(Opening, EveryChangeMadeInOrder) {
  for (bool native : {false, true}) {
    SCOPED_TRACE(native ? "64-bit view" : "32-bit view");
    Harness h;
    setup::ServerState state = Open();
    state.view = native ? platform::RegView::Native : platform::RegView::Program;
    state.tcp_enabled = Answer::No;
    state.browser = Service(ServiceStatus::Stopped, ServiceStatus::Disabled);
    state.firewall.instance_allowed = Answer::No;
    state.firewall.browser_allowed = Answer::No;
    Machine(h, state, native);
    h.services.stopping_queries = 2;
    h.services.starting_queries = 2;
    const setup::OpeningPlan plan = setup::PlanOpening(state);
    std::vector<StepKind> told;
    setup::OpeningObserver observer;
    observer.starting = [&](const setup::PlannedStep& step) { told.push_back(step.kind); };
    const setup::OpeningReport report = setup::OpenToClients(h.platform, state, plan, observer);

    EXPECT_EQ(told, Kinds(plan));
    EXPECT_EQ(Outcomes(report), std::vector<StepOutcome>(6, StepOutcome::Done));
    EXPECT_FALSE(report.Denied());
    EXPECT_FALSE(report.Failed());
    // TCP/IP on in the view that holds the instance, the other left alone.
    EXPECT_EQ(EnabledIn(h, native), 1u);
    EXPECT_EQ(EnabledIn(h, !native), 99u);
    // The instance stopped before it started again; the Browser set to start
    // by itself before it was started.
    std::vector<std::string> changes;
    for (const auto& call : h.services.log)
      if (call.rfind("query ", 0) != 0) changes.push_back(call);
    EXPECT_EQ(changes, (std::vector<std::string>{"stop MSSQL$VELKOR2010", "start MSSQL$VELKOR2010",
                                                 "start-type SQLBrowser automatic",
                                                 "start SQLBrowser"}));
    EXPECT_EQ(h.services.Query("MSSQL$VELKOR2010").state, ServiceStatus::Running);
    EXPECT_EQ(h.services.Query("SQLBrowser").state, ServiceStatus::Running);
    EXPECT_EQ(h.services.Query("SQLBrowser").start, ServiceStatus::Automatic);
    // Two exceptions, named for what they let in.
    ASSERT_EQ(h.firewall.allowed.size(), 2u);
    EXPECT_EQ(h.firewall.allowed[0].name, "SQL Server (VELKOR2010)");
    EXPECT_EQ(h.firewall.allowed[0].program, kProgram);
    EXPECT_EQ(h.firewall.allowed[1].name, "SQL Server Browser (UDP 1434)");
    EXPECT_TRUE(h.firewall.allowed[1].program.empty());
    EXPECT_EQ(h.firewall.allowed[1].port, 1434);
    EXPECT_TRUE(h.firewall.allowed[1].udp);
    EXPECT_TRUE(Has(report.steps[0].said, "TCP/IP açıldı")) << report.steps[0].said;
    EXPECT_TRUE(Has(report.steps[1].said, "yeniden başlatıldı ve çalışıyor")) << report.steps[1].said;
    EXPECT_TRUE(Has(report.steps[4].said, "\"SQL Server (VELKOR2010)\" özel durumu eklendi"))
        << report.steps[4].said;
  }
}

// What the firewall answered of an exception that was there already.
TEST(Opening, AnExceptionThatIsThereIsNeverAddedAgain) {
  const struct {
    platform::FirewallChange::Kind kind;
    const char* said;
  } cases[] = {
      {platform::FirewallChange::AlreadyThere, "zaten vardı ve açıktı: yeniden eklenmedi"},
      {platform::FirewallChange::Enabled, "zaten vardı ama kapalıydı: açıldı"},
  };
  for (const auto& c : cases) {
    Harness h;
    setup::ServerState state = Open();
    state.firewall.browser_allowed = Answer::No;
    Machine(h, state);
    platform::FirewallChange answer;
    answer.kind = c.kind;
    answer.through = "HNetCfg.FwMgr";
    h.firewall.allow_answers = {answer};
    const setup::OpeningReport report =
        setup::OpenToClients(h.platform, state, setup::PlanOpening(state));
    ASSERT_EQ(report.steps.size(), 1u);
    EXPECT_EQ(report.steps[0].outcome, StepOutcome::Done);
    EXPECT_TRUE(Has(report.steps[0].said, c.said)) << report.steps[0].said;
    EXPECT_TRUE(Has(report.steps[0].said, "HNetCfg.FwMgr")) << report.steps[0].said;
  }
}

// A step that fails says why; the steps before it stay done and nothing
// after it is asked of the system or said to be done.
struct FailCase {
  const char* name;
  std::function<void(Harness&)> fault;
  std::size_t failed_at;
  StepOutcome outcome;
  std::string why;  // a part of the failed step's sentence
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedStep : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedStep, EndsTheChangesAndClaimsNothingAfterIt) {
  const FailCase& c = GetParam();
  Harness h;
  setup::ServerState state = Open();
  state.tcp_enabled = Answer::No;
  state.browser = Service(ServiceStatus::Stopped, ServiceStatus::Manual);
  state.firewall.instance_allowed = Answer::No;
  state.firewall.browser_allowed = Answer::No;
  Machine(h, state);
  c.fault(h);
  const setup::OpeningPlan plan = setup::PlanOpening(state);
  ASSERT_EQ(plan.steps.size(), 6u);
  const setup::OpeningReport report = setup::OpenToClients(h.platform, state, plan);
  ASSERT_EQ(report.steps.size(), 6u);
  for (std::size_t i = 0; i < report.steps.size(); ++i) {
    SCOPED_TRACE(setup::StepCode(report.steps[i].kind));
    const StepOutcome want = i < c.failed_at    ? StepOutcome::Done
                             : i == c.failed_at ? c.outcome
                                                : StepOutcome::NotTried;
    EXPECT_EQ(report.steps[i].outcome, want) << report.steps[i].said;
    if (want == StepOutcome::NotTried) {
      EXPECT_TRUE(Has(report.steps[i].said, "Denenmedi, çünkü önceki adım tamamlanamadı: " +
                                                plan.steps[i].change))
          << report.steps[i].said;
    }
  }
  EXPECT_TRUE(Has(report.steps[c.failed_at].said, c.why)) << report.steps[c.failed_at].said;
  EXPECT_EQ(report.Denied(), c.outcome == StepOutcome::Denied);
  EXPECT_EQ(report.Failed(), c.outcome == StepOutcome::Failed);
  // What came before stays; the firewall is asked only when its turn came.
  EXPECT_EQ(EnabledIn(h, false), c.failed_at > 0 ? 1u : 0u);
  // (Steps 4 and 5 are the firewall's.)
  EXPECT_EQ(h.firewall.allowed.size(), c.failed_at >= 4 ? c.failed_at - 3 : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedStep,
    ::testing::Values(
        FailCase{"TheTcpKeyRefusedForWantOfRights",
                 [](Harness& h) { h.registry.MakeReadOnly(RegRoot::LocalMachine, kTcpKey); }, 0,
                 StepOutcome::Denied, "değiştirilmek üzere açılamadı: Access is denied"},
        FailCase{"TheInstanceWillNotStop",
                 [](Harness& h) {
                   platform::ServiceChange refused;
                   refused.error = 1051;
                   refused.error_text = "A stop control has been sent to a service that other "
                                        "running services are dependent on. (error 1051)";
                   h.services.stop_answers = {refused};
                 },
                 1, StepOutcome::Failed, "MSSQL$VELKOR2010 hizmeti durdurulamadı: A stop control"},
        FailCase{"TheInstanceStopsAgainAsItStarts",
                 [](Harness& h) { h.services.after_start = ServiceStatus::Stopped; }, 1,
                 StepOutcome::Failed, "başlarken yeniden durdu"},
        FailCase{"TheBrowsersStartTypeRefused",
                 [](Harness& h) { h.services.start_type_answers = {fakes::DeniedChange()}; }, 2,
                 StepOutcome::Denied, "SQLBrowser hizmetinin başlangıç türü değiştirilemedi"},
        FailCase{"TheFirewallRefusesTheInstancesException",
                 [](Harness& h) {
                   platform::FirewallChange denied;
                   denied.kind = platform::FirewallChange::Denied;
                   denied.error = "Access is denied. (error 0x80070005)";
                   h.firewall.allow_answers = {denied};
                 },
                 4, StepOutcome::Denied,
                 "\"SQL Server (VELKOR2010)\" özel durumu güvenlik duvarına eklenemedi: Access is "
                 "denied"},
        FailCase{"TheFirewallFailsTheBrowsersException",
                 [](Harness& h) {
                   platform::FirewallChange added;
                   added.kind = platform::FirewallChange::Added;
                   platform::FirewallChange failed;
                   failed.error = "Catastrophic failure (error 0x8000FFFF)";
                   h.firewall.allow_answers = {added, failed};
                 },
                 5, StepOutcome::Failed, "Catastrophic failure"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop asked for between two steps: the step under way ends, no other begins.
TEST(Opening, AStopBetweenTwoStepsLeavesTheRestUntried) {
  Harness h;
  setup::ServerState state = Open();
  state.tcp_enabled = Answer::No;
  state.browser = Service(ServiceStatus::Stopped, ServiceStatus::Automatic);
  Machine(h, state);
  int asked = 0;
  setup::OpeningObserver observer;
  observer.stop_requested = [&] { return ++asked > 2; };
  const setup::OpeningReport report =
      setup::OpenToClients(h.platform, state, setup::PlanOpening(state), observer);
  EXPECT_EQ(Outcomes(report), (std::vector<StepOutcome>{StepOutcome::Done, StepOutcome::Done,
                                                        StepOutcome::NotTried}));
  EXPECT_TRUE(Has(report.steps[2].said, "durdurulması istendi")) << report.steps[2].said;
  EXPECT_EQ(h.services.Query("SQLBrowser").state, ServiceStatus::Stopped);
}

}  // namespace
}  // namespace velkor
