#include "fakes/FakeNetwork.h"

namespace velkor::fakes {

platform::HostLookup FakeNetwork::LookUp(const std::string& host) {
  log.push_back("lookup " + host);
  const auto set = hosts.find(host);
  if (set != hosts.end()) return set->second;
  platform::HostLookup lookup;
  lookup.found = !host.empty();
  if (lookup.found) lookup.addresses.push_back(host);
  return lookup;
}

platform::DatagramAnswer FakeNetwork::Ask(const std::string& address, std::uint16_t port,
                                          const std::string&, std::uint32_t timeout_ms) {
  log.push_back("ask " + address + ":" + std::to_string(port) + " " + std::to_string(timeout_ms) +
                " ms");
  const auto browser = browsers.find(address);
  if (browser == browsers.end() || browser->second.empty()) {
    platform::DatagramAnswer failed;
    failed.kind = platform::DatagramAnswer::Failed;
    failed.error = "no network in this test";
    return failed;
  }
  platform::DatagramAnswer answer = browser->second.front();
  if (browser->second.size() > 1) browser->second.pop_front();
  if (answer.kind == platform::DatagramAnswer::Silent) spent_ms += timeout_ms;
  return answer;
}

platform::TcpAttempt FakeNetwork::Reach(const std::string& address, std::uint16_t port,
                                        std::uint32_t timeout_ms) {
  const std::string where = address + ":" + std::to_string(port);
  log.push_back("reach " + where + " " + std::to_string(timeout_ms) + " ms");
  platform::TcpAttempt attempt;
  const auto set = ports.find(where);
  if (set == ports.end()) {
    attempt.kind = platform::TcpAttempt::Failed;
    attempt.error = "no network in this test";
    return attempt;
  }
  attempt.kind = set->second;
  if (attempt.kind == platform::TcpAttempt::Silent) spent_ms += timeout_ms;
  return attempt;
}

std::string BrowserDatagram(const std::string& data) {
  std::string datagram(1, '\x05');
  datagram += static_cast<char>(data.size() & 0xFF);
  datagram += static_cast<char>((data.size() >> 8) & 0xFF);
  return datagram + data;
}

std::string BrowserInstanceText(const std::string& server, const std::string& instance,
                                std::uint16_t port, bool named_pipes) {
  std::string text = "ServerName;" + server + ";InstanceName;" + instance +
                     ";IsClustered;No;Version;9.00.5000.00;";
  if (port != 0) text += "tcp;" + std::to_string(port) + ";";
  if (named_pipes) text += "np;\\\\" + server + "\\pipe\\MSSQL$" + instance + "\\sql\\query;";
  return text + ";";
}

}  // namespace velkor::fakes
