// The look at the way to VELKOR2010 after a connection failed: which link
// broke (the name, the Browser, the instance, its TCP port), the sentences
// that say so, and exactly what was asked on the network (only the host the
// settings name, only UDP 1434 and the one port the Browser gave), within
// its bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "probes/ConnectionPath.h"

namespace velkor {
namespace {

using fakes::BrowserDatagram;
using fakes::BrowserInstanceText;
using fakes::FakeNetwork;
using platform::DatagramAnswer;
using platform::TcpAttempt;
using probes::PathCause;

const char kAddress[] = "10.1.2.3";

DatagramAnswer Answer(const std::string& data) {
  DatagramAnswer answer;
  answer.kind = DatagramAnswer::Answered;
  answer.data = data;
  return answer;
}

DatagramAnswer Silence() { return DatagramAnswer{}; }

std::string Listing(const std::string& instances) { return BrowserDatagram(instances); }

// DBHOST is at kAddress; its Browser answers `answer`.
void Browser(FakeNetwork& net, DatagramAnswer answer) {
  net.hosts["DBHOST"] = {true, {kAddress}, ""};
  net.browsers[kAddress] = {std::move(answer)};
}

// ... and lists VELKOR2010 on `port`, which does `how`.
void Port(FakeNetwork& net, std::uint16_t port, TcpAttempt::Kind how) {
  Browser(net, Answer(Listing(BrowserInstanceText("DBHOST", "SQLEXPRESS", 1433) +
                              BrowserInstanceText("DBHOST", "VELKOR2010", port))));
  net.ports[std::string(kAddress) + ":" + std::to_string(port)] = how;
}

const std::vector<std::string> kThreeTries = {"ask 10.1.2.3:1434 500 ms", "ask 10.1.2.3:1434 1000 ms",
                                              "ask 10.1.2.3:1434 1500 ms"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

struct PathCase {
  const char* name;
  const char* server;  // as the settings write it
  std::function<void(FakeNetwork&)> network;
  PathCause cause;
  std::vector<std::string> says;  // parts of the sentences, in order
  std::vector<std::string> asked;  // the network's log
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class WayToTheInstance : public ::testing::TestWithParam<PathCase> {};

TEST_P(WayToTheInstance, NamesTheFirstBrokenLinkAndAsksOnlyWhatItNeeds) {
  const PathCase& c = GetParam();
  FakeNetwork net;
  c.network(net);
  const probes::PathFinding found = probes::ExaminePath(net, c.server, "VELKOR2010");
  EXPECT_EQ(found.cause, c.cause);
  std::size_t from = 0;
  for (const auto& part : c.says) {
    const auto at = found.sentences.find(part, from);
    EXPECT_NE(at, std::string::npos) << "\"" << part << "\" not in order in: " << found.sentences;
    if (at != std::string::npos) from = at + part.size();
  }
  if (c.cause == PathCause::Unexamined) {
    EXPECT_EQ(found.sentences, "");
  }
  EXPECT_EQ(net.log, c.asked);
  // The look is bounded: two addresses of three tries each, and one port.
  EXPECT_LE(net.spent_ms, 2 * (500u + 1000u + 1500u) + probes::kPortMs);
}

INSTANTIATE_TEST_SUITE_P(
    Links, WayToTheInstance,
    ::testing::Values(
        PathCase{"NoName", "  ", [](FakeNetwork&) {}, PathCause::NoServerName,
                 {"SQL Server sunucusunun adı yazılı değil.", "ACILIS.INI"}, {}},
        PathCase{"UnknownHost", "DBHOST",
                 [](FakeNetwork& n) {
                   n.hosts["DBHOST"] = {false, {}, "No such host is known. (error 11001)"};
                 },
                 PathCause::HostUnknown,
                 {"\"DBHOST\" sunucu adı bu ağda bilinmiyor", "No such host is known. (error 11001)",
                  "ACILIS.INI'deki adı denetleyin"},
                 {"lookup DBHOST"}},
        PathCase{"BrowserSilent", "DBHOST", [](FakeNetwork& n) { Browser(n, Silence()); },
                 PathCause::BrowserSilent,
                 {"DBHOST (UDP 1434, 10.1.2.3 adresinde) üzerindeki SQL Server Browser yanıt vermiyor",
                  "DBHOST makinesinde SQL Server Browser hizmetini başlatın"},
                 Then({"lookup DBHOST"}, kThreeTries)},
        PathCase{"BrowserSilentOnTwoAddressesTheThirdNotAsked", "DBHOST",
                 [](FakeNetwork& n) {
                   n.hosts["DBHOST"] = {true, {"fe80::1", kAddress, "10.9.9.9"}, ""};
                   n.browsers["fe80::1"] = {Silence()};
                   n.browsers[kAddress] = {Silence()};
                   n.browsers["10.9.9.9"] = {Answer("never asked")};
                 },
                 PathCause::BrowserSilent, {"(UDP 1434, fe80::1, 10.1.2.3 adresinde)"},
                 Then({"lookup DBHOST", "ask fe80::1:1434 500 ms", "ask fe80::1:1434 1000 ms",
                       "ask fe80::1:1434 1500 ms"},
                      kThreeTries)},
        PathCase{"BrowserAnswersTheSecondTry", "DBHOST",
                 [](FakeNetwork& n) {
                   Port(n, 49172, TcpAttempt::Connected);
                   n.browsers[kAddress].push_front(Silence());
                 },
                 PathCause::Whole, {"yol açık: TCP 49172 bağlantı noktası"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms", "ask 10.1.2.3:1434 1000 ms",
                  "reach 10.1.2.3:49172 3000 ms"}},
        PathCase{"SecondAddressAnswers", "DBHOST",
                 [](FakeNetwork& n) {
                   Port(n, 49172, TcpAttempt::Refused);
                   n.hosts["DBHOST"] = {true, {"fe80::1", kAddress}, ""};
                   n.browsers["fe80::1"] = {Silence()};
                 },
                 PathCause::PortRefused, {"DBHOST (10.1.2.3 adresinde) makinesinde TCP 49172 bağlantı noktasını"},
                 Then({"lookup DBHOST", "ask fe80::1:1434 500 ms", "ask fe80::1:1434 1000 ms",
                       "ask fe80::1:1434 1500 ms", "ask 10.1.2.3:1434 500 ms"},
                      {"reach 10.1.2.3:49172 3000 ms"})},
        PathCase{"BrowserGarbage", "DBHOST",
                 [](FakeNetwork& n) { Browser(n, Answer(std::string("\x05\x01\x00xy", 5))); },
                 PathCause::BrowserUnreadable,
                 {"DBHOST (UDP 1434, 10.1.2.3 adresinde) üzerindeki SQL Server Browser okunamayan bir "
                  "yanıt verdi: yanıt 1 bayt taşıdığını söylüyor, ama 2 bayt taşıyor",
                  "DBHOST makinesinin VELKOR sunucusu olduğunu"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms"}},
        PathCase{"OtherInstancesOnly", "DBHOST",
                 [](FakeNetwork& n) {
                   Browser(n, Answer(Listing(BrowserInstanceText("DBHOST", "SQLEXPRESS", 1433) +
                                             BrowserInstanceText("DBHOST", "MUHASEBE", 1500))));
                 },
                 PathCause::InstanceNotListed,
                 {"VELKOR2010 örneğini listelemiyor (listelediği: SQLEXPRESS, MUHASEBE).",
                  "VELKOR2010 örneğini o makineye kurun"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms"}},
        PathCase{"ManyInstancesAreCut", "DBHOST",
                 [](FakeNetwork& n) {
                   std::string all;
                   for (int i = 0; i < 8; ++i)
                     all += BrowserInstanceText("DBHOST", "I" + std::to_string(i), 1000 + i);
                   all += BrowserInstanceText("DBHOST", std::string(40, 'L') + "\xC3\xA7", 999);
                   Browser(n, Answer(Listing(all)));
                 },
                 PathCause::InstanceNotListed, {"(listelediği: I0, I1, I2, I3, I4 ve 4 tane daha)."},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms"}},
        PathCase{"LongNameCutWhole", "DBHOST",
                 [](FakeNetwork& n) {
                   Browser(n, Answer(Listing(BrowserInstanceText(
                                  "DBHOST", std::string(31, 'L') + "\xC3\xA7" + "TAIL", 999))));
                 },
                 PathCause::InstanceNotListed, {"(listelediği: " + std::string(31, 'L') + "...)."},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms"}},
        PathCase{"NamedPipesOnly", "DBHOST",
                 [](FakeNetwork& n) {
                   Browser(n, Answer(Listing(BrowserInstanceText("DBHOST", "velkor2010", 0))));
                 },
                 PathCause::TcpDisabled,
                 {"DBHOST (10.1.2.3 adresinde) üzerindeki VELKOR2010 örneği TCP/IP bağlantılarını "
                  "kabul etmiyor",
                  "yalnızca: np", "VELKOR2010 için TCP/IP'yi etkinleştirin"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms"}},
        PathCase{"PortRefused", "DBHOST",
                 [](FakeNetwork& n) { Port(n, 49172, TcpAttempt::Refused); },
                 PathCause::PortRefused,
                 {"DBHOST (10.1.2.3 adresinde) makinesinde TCP 49172 bağlantı noktasını (Browser'ın bu "
                  "örnek için bildirdiği) dinleyen yok",
                  "SQL Server (VELKOR2010) hizmetini başlatın"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms", "reach 10.1.2.3:49172 3000 ms"}},
        PathCase{"PortSilent", "DBHOST",
                 [](FakeNetwork& n) { Port(n, 49172, TcpAttempt::Silent); },
                 PathCause::PortSilent,
                 {"DBHOST (10.1.2.3 adresinde) makinesinde TCP 49172 bağlantı noktası",
                  "3 sn içinde yanıt vermiyor", "güvenlik duvarında"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms", "reach 10.1.2.3:49172 3000 ms"}},
        PathCase{"Whole", "DBHOST", [](FakeNetwork& n) { Port(n, 49172, TcpAttempt::Connected); },
                 PathCause::Whole, {"DBHOST (10.1.2.3 adresinde) üzerindeki VELKOR2010 örneğine giden yol açık",
                  "sorun yolda değil"},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms", "reach 10.1.2.3:49172 3000 ms"}},
        PathCase{"PortWrittenInTheSettings", " tcp:DBHOST , 1500 ",
                 [](FakeNetwork& n) {
                   Browser(n, Answer("never asked"));
                   n.ports["10.1.2.3:1500"] = TcpAttempt::Refused;
                 },
                 PathCause::PortRefused, {"makinesinde TCP 1500 bağlantı noktasını", "(ACILIS.INI'de yazılı olan)"},
                 {"lookup DBHOST", "reach 10.1.2.3:1500 3000 ms"}},
        PathCase{"ThisMachineByADot", ".",
                 [](FakeNetwork& n) {
                   n.hosts["localhost"] = {true, {"127.0.0.1"}, ""};
                   n.browsers["127.0.0.1"] = {Silence()};
                 },
                 PathCause::BrowserSilent, {"localhost (UDP 1434, 127.0.0.1 adresinde) üzerindeki SQL Server Browser"},
                 {"lookup localhost", "ask 127.0.0.1:1434 500 ms", "ask 127.0.0.1:1434 1000 ms",
                  "ask 127.0.0.1:1434 1500 ms"}},
        PathCase{"ThisMachineByName", "(LOCAL)",
                 [](FakeNetwork& n) { n.hosts["localhost"] = {false, {}, "x"}; },
                 PathCause::HostUnknown, {"\"localhost\""}, {"lookup localhost"}},
        PathCase{"NothingCanBeSent", "DBHOST", [](FakeNetwork&) {}, PathCause::Unexamined, {},
                 {"lookup DBHOST", "ask DBHOST:1434 500 ms"}},
        PathCase{"PortCannotBeTried", "DBHOST",
                 [](FakeNetwork& n) {
                   Browser(n, Answer(Listing(BrowserInstanceText("DBHOST", "VELKOR2010", 7))));
                 },
                 PathCause::Unexamined, {},
                 {"lookup DBHOST", "ask 10.1.2.3:1434 500 ms", "reach 10.1.2.3:7 3000 ms"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
  PathCause cause;
  platform::DbStage stage;
  bool timed_out_here;
  const char* code;
};

TEST(CauseCode, TheBrokenLinkFirstThenWhatTheDriverSays) {
  using platform::DbStage;
  const CodeCase cases[] = {
      {PathCause::NoServerName, DbStage::ServerNotFound, false, "no_server_name"},
      {PathCause::HostUnknown, DbStage::Network, false, "host_unknown"},
      {PathCause::BrowserSilent, DbStage::ServerNotFound, true, "browser_silent"},
      {PathCause::BrowserUnreadable, DbStage::ServerNotFound, false, "browser_unreadable"},
      {PathCause::InstanceNotListed, DbStage::InstanceLookup, false, "instance_not_listed"},
      {PathCause::TcpDisabled, DbStage::ServerNotFound, false, "tcp_disabled"},
      {PathCause::PortRefused, DbStage::ServerNotFound, false, "port_refused"},
      {PathCause::PortSilent, DbStage::TimedOut, true, "port_silent"},
      {PathCause::Whole, DbStage::LoginRefused, false, "login_refused"},
      {PathCause::Unexamined, DbStage::LoginRefused, false, "login_refused"},
      {PathCause::Unexamined, DbStage::DatabaseRefused, false, "database_missing"},
      {PathCause::Whole, DbStage::TimedOut, false, "timed_out"},
      {PathCause::Whole, DbStage::ServerNotFound, true, "timed_out"},
      {PathCause::Unexamined, DbStage::NoDriver, false, "no_driver"},
      {PathCause::Whole, DbStage::Network, false, "connection_failed"},
      {PathCause::Unexamined, DbStage::Unknown, false, "connection_failed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(probes::CauseCode({c.cause, "x"}, c.stage, c.timed_out_here), c.code) << c.code;
}

}  // namespace
}  // namespace velkor
