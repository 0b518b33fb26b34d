#include "ui/OpeningToClients.h"

#include "profile/Messages.h"
#include "profile/PortNumber.h"

namespace velkor::ui {

namespace {

using profile::Msg;
using profile::Say;

void AddItems(std::string& text, const std::vector<std::string>& items) {
  for (const auto& item : items) text += "\r\n" + std::string(kBoxItem) + item;
}

void AddBeyond(std::string& text, const setup::OpeningPlan& plan) {
  if (plan.beyond.empty()) return;
  text += "\r\n\r\n" + Say(Msg::OpeningBeyondIntro);
  AddItems(text, plan.beyond);
}

}  // namespace

setup::ServerState ServerStateOf(const probes::ServerSideLook& look) {
  setup::ServerState state;
  state.instance_registered = look.config.found;
  if (look.config.found) {
    state.tcp_key = probes::TcpKeyPath(look.config);
    state.tcp_key_text = probes::InstanceKeyText(look.config, state.tcp_key);
  }
  state.view = look.config.view;
  state.tcp_enabled = look.config.tcp_enabled;
  // Only a fixed port stays what it is.
  profile::ReadPortNumber(look.config.tcp_port, state.tcp_port);
  state.instance = look.instance;
  state.browser = look.browser;
  state.instance_program = probes::ProgramOfService(look.instance.program);
  state.firewall = look.firewall;
  return state;
}

std::string OpeningQuestion(const setup::OpeningPlan& plan) {
  std::string text = Say(Msg::OpeningAskIntro);
  std::vector<std::string> changes;
  for (const auto& step : plan.steps) changes.push_back(step.change);
  AddItems(text, changes);
  AddBeyond(text, plan);
  return text + "\r\n\r\n" + Say(Msg::OpeningAskQuestion);
}

std::string OpeningResult(const setup::OpeningPlan& plan, const setup::OpeningReport& report,
                          const probes::ClientsReach& after) {
  std::string text = Say(Msg::OpeningResultIntro);
  std::vector<std::string> said;
  for (const auto& step : report.steps) said.push_back(step.said);
  AddItems(text, said);
  AddBeyond(text, plan);
  return text + "\r\n\r\n" + after.line;
}

}  // namespace velkor::ui
