// Win32Network against Winsock under Wine, with every service the test needs
// set up by the test itself on loopback addresses, on ports the system picks.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32Network.h"

namespace velkor {
namespace {

using platform::DatagramAnswer;
using platform::HostLookup;
using platform::TcpAttempt;
using platform::win32::Win32Network;
using Clock = std::chrono::steady_clock;

// The test's own sockets need Winsock started too.
class WinsockStarted {
 public:
  WinsockStarted() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockStarted() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

// A socket of the test, bound to `ip` on a port the system picks, closed when
// it goes.
class TestSocket {
 public:
  TestSocket(int type, const char* ip) : handle_(socket(AF_INET, type, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr(ip);
    bound_ = handle_ != INVALID_SOCKET &&
             bind(handle_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    int length = sizeof at;
    if (bound_ && getsockname(handle_, reinterpret_cast<sockaddr*>(&at), &length) == 0)
      port_ = ntohs(at.sin_port);
  }
  ~TestSocket() {
    if (handle_ != INVALID_SOCKET) closesocket(handle_);
  }
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;
  SOCKET get() const { return handle_; }
  bool bound() const { return bound_ && port_ != 0; }
  std::uint16_t port() const { return port_; }

 private:
  SOCKET handle_;
  bool bound_ = false;
  std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that was just free and that nothing holds any more.
std::uint16_t ClosedPort(int type) {
  TestSocket probe(type, "127.0.0.1");
  return probe.bound() ? probe.port() : 0;
}

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(winsock_.started()); }
  WinsockStarted winsock_;
  Win32Network network_;
};

// ---- LookUp ----------------------------------------------------------------

using Resolver = HostLookup (Win32Network::*)(const std::string&);

struct LookUpCase {
  std::string host;
  bool found;
  std::vector<std::string> must_hold;  // found: addresses that must be among them
  bool only_those;                     // found: and no others
  int error;                           // not found: the system's number for why
};

// The wide resolver (what the program uses from XP SP2 on) and the ANSI one
// behind it give the same answers.
class LookUpTest : public NetworkTest, public ::testing::WithParamInterface<Resolver> {};

TEST_P(LookUpTest, GivesTheResolversAddressesEachOnceOrTheReasonWithItsNumber) {
  const LookUpCase cases[] = {
      {"localhost", true, {"127.0.0.1"}, false, 0},
      {"LocalHost", true, {"127.0.0.1"}, false, 0},
      {"127.0.0.1", true, {"127.0.0.1"}, true, 0},
      {"127.0.0.2", true, {"127.0.0.2"}, true, 0},
      {"::1", true, {"::1"}, true, 0},
      {"no-such-host.invalid", false, {}, false, WSAHOST_NOT_FOUND},
      {"", false, {}, false, WSAHOST_NOT_FOUND},  // never this machine's own addresses
      {std::string("localhost\0x", 11), false, {}, false, WSAHOST_NOT_FOUND},  // no name cut short
  };
  for (const LookUpCase& c : cases) {
    SCOPED_TRACE("host \"" + c.host + "\"");
    const HostLookup lookup = (network_.*GetParam())(c.host);
    std::printf("LookUp \"%s\": found %d, %zu addresses, error \"%s\"\n", c.host.c_str(),
                lookup.found, lookup.addresses.size(), lookup.error.c_str());
    EXPECT_EQ(lookup.found, c.found);
    if (c.found) {
      EXPECT_EQ(lookup.error, "");
      for (const std::string& address : c.must_hold)
        EXPECT_NE(std::find(lookup.addresses.begin(), lookup.addresses.end(), address),
                  lookup.addresses.end())
            << address;
      if (c.only_those) EXPECT_EQ(lookup.addresses, c.must_hold);
      std::vector<std::string> sorted = lookup.addresses;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
          << "an address given twice";
    } else {
      EXPECT_TRUE(lookup.addresses.empty());
      // The system's text, then its number: "No such host is known. (hata 11001)".
      const std::string number = " (hata " + std::to_string(c.error) + ")";
      ASSERT_GT(lookup.error.size(), number.size()) << lookup.error;
      EXPECT_EQ(lookup.error.substr(lookup.error.size() - number.size()), number);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothResolvers, LookUpTest,
                         ::testing::Values(&Win32Network::LookUp, &Win32Network::LookUpAnsi),
                         [](const ::testing::TestParamInfo<Resolver>& info) {
                           return info.index == 0 ? std::string("Wide") : std::string("Ansi");
                         });

// ---- Ask -------------------------------------------------------------------

// Who sends a reply once the service is asked.
enum class Sender {
  Service,        // the service asked
  OtherPort,      // another program on the same host
  OtherAddress,   // a socket bound to 127.0.0.2; under Wine its datagrams
                  // arrive from 127.0.0.1 all the same (measured), so there
                  // only its port tells it apart
};

struct Reply {
  Sender from;
  std::string bytes;
};

// A UDP service on 127.0.0.1 that waits for one question and then sends its
// replies, in order, to whoever asked.
class UdpService {
 public:
  explicit UdpService(std::vector<Reply> replies) : replies_(std::move(replies)) {
    if (ready()) worker_ = std::thread([this] { Serve(); });
  }
  ~UdpService() { Join(); }
  bool ready() const { return service_.bound() && other_port_.bound() && other_address_.bound(); }
  std::uint16_t port() const { return service_.port(); }
  // What the question held, once the service has served (after Join).
  const std::string& question() const { return question_; }
  void Join() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  void Serve() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(service_.get(), &readable);
    timeval wait{10, 0};
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) return;
    std::vector<char> buffer(70000);
    sockaddr_in asker{};
    int asker_length = sizeof asker;
    const int received = recvfrom(service_.get(), buffer.data(), static_cast<int>(buffer.size()),
                                  0, reinterpret_cast<sockaddr*>(&asker), &asker_length);
    if (received < 0) return;
    question_.assign(buffer.data(), static_cast<std::size_t>(received));
    for (const Reply& reply : replies_) {
      const TestSocket& from = reply.from == Sender::Service     ? service_
                               : reply.from == Sender::OtherPort ? other_port_
                                                                 : other_address_;
      sendto(from.get(), reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0,
             reinterpret_cast<sockaddr*>(&asker), asker_length);
    }
  }

  std::vector<Reply> replies_;
  TestSocket service_{SOCK_DGRAM, "127.0.0.1"};
  TestSocket other_port_{SOCK_DGRAM, "127.0.0.1"};
  TestSocket other_address_{SOCK_DGRAM, "127.0.0.2"};
  std::string question_;
  std::thread worker_;
};

// The largest payload of a UDP datagram over IPv4, its bytes varied so that a
// cut or a shifted copy shows.
std::string LargestDatagram() {
  std::string bytes(65507, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

struct AskCase {
  const char* name;
  bool nothing_listens;  // ask a port just closed instead of a service
  std::vector<Reply> replies;
  std::uint32_t timeout_ms;
  DatagramAnswer::Kind kind;
  std::string data;          // Answered: what comes back
  long long min_ms, max_ms;  // how long the call takes
};

TEST_F(NetworkTest, AskTakesTheWholeDatagramOfTheServiceAskedWithinTheTime) {
  const std::string largest = LargestDatagram();
  const std::string browser_answer = std::string("\x05\x10\x00", 3) + "ServerName;X;;";
  const AskCase cases[] = {
      {"the largest datagram", false, {{Sender::Service, largest}}, 5000,
       DatagramAnswer::Answered, largest, 0, 3000},
      {"an empty datagram", false, {{Sender::Service, ""}}, 5000, DatagramAnswer::Answered, "",
       0, 3000},
      {"others first",
       false,
       {{Sender::OtherPort, "not me"}, {Sender::OtherAddress, "nor me"},
        {Sender::Service, browser_answer}},
       5000,
       DatagramAnswer::Answered,
       browser_answer,
       0,
       3000},
      {"only others", false, {{Sender::OtherPort, "not me"}, {Sender::OtherAddress, "nor me"}},
       300, DatagramAnswer::Silent, "", 280, 1500},
      {"no answer", false, {}, 300, DatagramAnswer::Silent, "", 280, 1500},
      // Windows reports the host's "port unreachable" and the wait ends at
      // once; Wine never reports it to a UDP socket (measured), so here the
      // time runs out.
      {"nothing listens", true, {}, 300, DatagramAnswer::Silent, "", 0, 1500},
  };
  // A question with a NUL inside, as an instance name is sent.
  const std::string question = std::string("\x04VELKOR2010\0", 12);
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<UdpService> service;
    std::uint16_t port = 0;
    if (c.nothing_listens) {
      port = ClosedPort(SOCK_DGRAM);
    } else {
      service.emplace(c.replies);
      ASSERT_TRUE(service->ready());
      port = service->port();
    }
    ASSERT_NE(port, 0);
    const Clock::time_point start = Clock::now();
    const DatagramAnswer answer = network_.Ask("127.0.0.1", port, question, c.timeout_ms);
    const long long took = MsSince(start);
    std::printf("Ask, %s: kind %d after %lld ms\n", c.name, static_cast<int>(answer.kind), took);
    if (service) {
      service->Join();
      EXPECT_EQ(service->question(), question);
    }
    EXPECT_EQ(answer.kind, c.kind) << answer.error;
    EXPECT_EQ(answer.data.size(), c.data.size());
    EXPECT_TRUE(answer.data == c.data) << "the datagram's bytes differ";
    EXPECT_EQ(answer.error, "");
    EXPECT_GE(took, c.min_ms);
    EXPECT_LE(took, c.max_ms);
  }
}

// ---- Reach -----------------------------------------------------------------

TEST_F(NetworkTest, ReachTellsConnectedRefusedAndSilentApart) {
  // Listens and accepts.
  TestSocket listening(SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(listening.bound());
  ASSERT_EQ(listen(listening.get(), SOMAXCONN), 0);
  // Listens with a backlog of 0, its queue filled by one connection never
  // accepted. Wine's sockets are Linux's, and Linux queues one connection
  // for such a backlog and then drops every further connection request
  // unanswered, as a firewall does.
  TestSocket full(SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(full.bound());
  ASSERT_EQ(listen(full.get(), 0), 0);
  TestSocket filler(SOCK_STREAM, "127.0.0.1");
  sockaddr_in full_at{};
  full_at.sin_family = AF_INET;
  full_at.sin_addr.s_addr = inet_addr("127.0.0.1");
  full_at.sin_port = htons(full.port());
  ASSERT_EQ(connect(filler.get(), reinterpret_cast<sockaddr*>(&full_at), sizeof full_at), 0);

  const struct {
    const char* name;
    std::uint16_t port;
    std::uint32_t timeout_ms;
    TcpAttempt::Kind kind;
    long long min_ms, max_ms;
  } cases[] = {
      {"listening", listening.port(), 5000, TcpAttempt::Connected, 0, 2000},
      {"closed", ClosedPort(SOCK_STREAM), 5000, TcpAttempt::Refused, 0, 2000},
      {"queue full", full.port(), 300, TcpAttempt::Silent, 280, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.port, 0);
    const Clock::time_point start = Clock::now();
    const TcpAttempt attempt = network_.Reach("127.0.0.1", c.port, c.timeout_ms);
    const long long took = MsSince(start);
    std::printf("Reach, %s: kind %d after %lld ms\n", c.name, static_cast<int>(attempt.kind),
                took);
    EXPECT_EQ(attempt.kind, c.kind) << attempt.error;
    EXPECT_EQ(attempt.error, "");
    EXPECT_GE(took, c.min_ms);
    EXPECT_LE(took, c.max_ms);
  }
}

// ---- Addresses that are not numeric ------------------------------------------

TEST_F(NetworkTest, AskAndReachFailOnAnAddressThatIsNoNumber) {
  const std::string addresses[] = {"", "localhost", "127.0.0.1x", "not an address",
                                   std::string("127.0.0.1\0", 10)};
  for (const std::string& address : addresses) {
    SCOPED_TRACE("address \"" + address + "\"");
    const DatagramAnswer answer = network_.Ask(address, 1434, "\x03", 300);
    EXPECT_EQ(answer.kind, DatagramAnswer::Failed);
    EXPECT_NE(answer.error.find("(hata "), std::string::npos) << answer.error;
    const TcpAttempt attempt = network_.Reach(address, 1433, 300);
    EXPECT_EQ(attempt.kind, TcpAttempt::Failed);
    EXPECT_NE(attempt.error.find("(hata "), std::string::npos) << attempt.error;
  }
}

// ---- Threads -----------------------------------------------------------------

// The wizard asks from worker threads, two at once: one object, and objects
// made and dropped meanwhile (each starts and stops Winsock), do not disturb
// each other.
TEST_F(NetworkTest, TwoThreadsAskAtOnce) {
  const std::string answer_a = "answer of A", answer_b = "answer of B";
  UdpService a({{Sender::Service, answer_a}});
  UdpService b({{Sender::Service, answer_b}});
  ASSERT_TRUE(a.ready());
  ASSERT_TRUE(b.ready());
  DatagramAnswer got_a, got_b;
  std::thread first([&] { got_a = network_.Ask("127.0.0.1", a.port(), "A", 5000); });
  std::thread second([&] {
    Win32Network own;
    got_b = own.Ask("127.0.0.1", b.port(), "B", 5000);
  });
  first.join();
  second.join();
  EXPECT_EQ(got_a.kind, DatagramAnswer::Answered) << got_a.error;
  EXPECT_EQ(got_a.data, answer_a);
  EXPECT_EQ(got_b.kind, DatagramAnswer::Answered) << got_b.error;
  EXPECT_EQ(got_b.data, answer_b);
  // The first object still works after the second has stopped its Winsock.
  EXPECT_TRUE(network_.LookUp("127.0.0.1").found);
}

}  // namespace
}  // namespace velkor
