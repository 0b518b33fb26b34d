// The wizard window on the VELKOR server: the look at the instance from this
// machine, made beside a run's logins; the line that says whether clients
// can connect; and "İstemcilere aç", which opens the instance to them.
#include <atomic>

#include "platform/Threads.h"
#include "probes/RegistrationProbes.h"
#include "profile/Messages.h"
#include "profile/Text.h"
#include "ui/ErrorReport.h"
#include "ui/OpeningToClients.h"
#include "ui/WizardWindow.h"

namespace velkor::ui {

namespace {

using profile::Msg;
using profile::Say;

// How long a window that goes waits for a look still running beside a run:
// the look asks this machine only.
constexpr std::uint32_t kLookEndMs = 10000;

}  // namespace

struct WizardWindow::LookAhead {
  probes::ServerSideLook look;  // complete once `done` is set
  std::atomic<bool> done{false};
};

void WizardWindow::StartLookAhead() {
  if (server_side_ || look_ahead_) return;
  probes::ServerSideLook look =
      probes::ServerSideLookFor(platform_.network, connection_server_.name, ServerFlagged());
  if (!look.looked()) {
    server_side_ = look;
    return;
  }
  auto ahead = std::make_shared<LookAhead>();
  ahead->look = look;
  look_ahead_ = ahead;
  // The platform outlives every window and every look.
  platform::Platform& platform = platform_;
  auto work = [ahead, &platform] {
    probes::LookAtServer(platform, ahead->look);
    ahead->done.store(true, std::memory_order_release);
  };
  if (!platform_.threads.Start(work)) work();
}

bool WizardWindow::ServerFlagged() {
  try {
    return probes::ReadServerFlag(platform_.registry) == profile::kServerFlagOn;
  } catch (const std::exception&) {
    // A flag of the wrong type marks no server here; row 4 reports it.
    return false;
  }
}

const probes::ServerSideLook& WizardWindow::ServerSide() {
  if (server_side_) return *server_side_;
  if (look_ahead_) {
    // Started beside the logins: this machine only, so it ends soon.
    const std::shared_ptr<LookAhead> ahead = look_ahead_;
    const auto looked = [&] { return ahead->done.load(std::memory_order_acquire); };
    while (!view_.WaitUntil(looked, platform::Waiter::kNoLimit)) {
    }
    server_side_ = ahead->look;
    look_ahead_.reset();
    return *server_side_;
  }
  // Only this machine is asked (its names, registry, services and firewall),
  // nothing over the network: the look is quick and made here.
  server_side_ = probes::LookAtServerSide(platform_, connection_server_.name, ServerFlagged());
  return *server_side_;
}

void WizardWindow::ForgetServerSide() {
  server_side_.reset();
  look_ahead_.reset();
}

WizardWindow::~WizardWindow() {
  // A look still running uses the platform's services: it is given the time
  // it needs to end before the window's owner lets them go.
  if (!look_ahead_) return;
  const std::uint32_t start = platform_.threads.TickMs();
  while (!look_ahead_->done.load(std::memory_order_acquire) &&
         platform::ElapsedMs(platform_.threads, start) < kLookEndMs)
    platform_.threads.WaitForAnEnd(50);
}

void WizardWindow::ShowClientsVerdict() {
  if (!clients_.present || !server_side_) return HideClientsVerdict();
  const bool reachable = clients_.reachable == platform::Answer::Yes;
  view_.SetText(Ctl::ClientsVerdict, clients_.verdict);
  view_.SetColor(Ctl::ClientsVerdict, reachable ? kBlack : kMaroon);
  view_.SetTip(Ctl::ClientsVerdict, profile::VisibleText(clients_.line));
  view_.SetVisible(Ctl::ClientsVerdict, true);
  // Offered when clients cannot connect and something here can be changed for them.
  const bool offer = clients_.reachable == platform::Answer::No &&
                     !setup::PlanOpening(ServerStateOf(*server_side_)).steps.empty();
  view_.SetVisible(Ctl::OpenToClientsButton, offer);
  verdict_shown_ = true;
}

void WizardWindow::HideClientsVerdict() {
  if (!verdict_shown_) return;
  view_.SetVisible(Ctl::ClientsVerdict, false);
  view_.SetVisible(Ctl::OpenToClientsButton, false);
  verdict_shown_ = false;
}

probes::ServerSideLook WizardWindow::LookAtThisServer() {
  ForgetServerSide();
  probes::ServerSideLook look =
      probes::ServerSideLookFor(platform_.network, connection_server_.name, ServerFlagged());
  // Asked to open this machine, the wizard looks at it as the server even
  // should the settings have changed since the run.
  if (!look.looked()) look.named = true;
  probes::LookAtServer(platform_, look);
  server_side_ = look;
  return look;
}

void WizardWindow::OpenToClients() {
  // The machine as it is now, not as the run found it.
  const probes::ServerSideLook now = LookAtThisServer();
  const setup::ServerState state = ServerStateOf(now);
  const setup::OpeningPlan plan = setup::PlanOpening(state);
  clients_ = probes::ClientsReachOf(now);
  ShowClientsVerdict();
  if (plan.steps.empty()) {
    std::string text = Say(Msg::OpeningNothingToChange);
    for (const auto& beyond : plan.beyond) text += "\r\n" + beyond;
    return view_.ShowInfo(text + "\r\n\r\n" + clients_.line);
  }
  // Nothing changes without the Yes.
  if (!view_.AskYesNo(OpeningQuestion(plan))) return;

  view_.SetText(Ctl::ClientsVerdict, Say(Msg::OpeningUnderWay));
  view_.SetVisible(Ctl::OpenToClientsButton, false);
  setup::OpeningReport report;
  // Services are waited for until they run or stop: the window stays painted.
  platform::RunWaiting(platform_.threads, view_,
                       [&] { report = setup::OpenToClients(platform_, state, plan); });
  // The look again, for the line and the box.
  clients_ = probes::ClientsReachOf(LookAtThisServer());
  ShowClientsVerdict();
  const std::string text = OpeningResult(plan, report, clients_);
  if (report.Denied()) return OfferElevation(text);
  if (report.Failed()) return view_.ShowErrorReport(ErrorReportText(text));
  view_.ShowInfo(text);
}

}  // namespace velkor::ui
