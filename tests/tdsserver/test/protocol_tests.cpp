// tdsserver at the byte level: Browser datagrams, malformed packets, command line, SIGTERM.
#include "browser.hpp"
#include "bytes.hpp"
#include "login.hpp"
#include "server_process.hpp"
#include "tds_client.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tdstest;
using tds::Bytes;

namespace {

// Passed to each ServerHere unless a test names another instance. The case list below also spells
// it by hand: in lower case with an explicit byte count, and cut to its first six letters. Change
// those together with this value.
const char* const kInstance = "VELKOR2010";

// Runs one server process with its own config and record file. Members are destroyed in reverse
// order, so the server goes before the directory that holds its files; keep dir declared first.
struct ServerHere {
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    explicit ServerHere(ServerConfig cfg = {}, const std::string& instance = kInstance) {
        // cfg is a copy, so this default does not reach the caller's object. A test that later
        // rewrites server.conf from its own cfg has to set the databases itself.
        if (cfg.databases.empty()) cfg.databases = {"master"};
        // The config has to be on disk before the process that is given its path starts.
        write_file_atomic(dir.file("server.conf"), cfg.text());
        server = std::make_unique<ServerProcess>(next_address(), dir.file("server.conf"), dir.file("record.log"),
                                                 instance, std::vector<std::string>{});
    }
    // Reads the file anew on each call, which is what lets last_browser_record poll it.
    std::vector<RecordLine> record() const { return read_record(dir.file("record.log")); }
};

// ------------------------------------------------------------ sockets

sockaddr_in socket_address(const std::string& addr, int port) {
    // addr must be dotted IPv4 text, because inet_pton does not look up host names. The port goes
    // in as network byte order.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    return sa;
}

// Sends one datagram to the Browser port and returns the answer ("" when none within wait_ms).
std::string browser_ask(const std::string& addr, const std::string& request, int wait_ms) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa = socket_address(addr, 1434);
    sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    std::string answer;
    pollfd p{fd, POLLIN, 0};
    // Both a timeout (0) and a poll error (-1) leave the answer empty, and so does a datagram
    // without payload; the caller cannot tell them apart.
    if (poll(&p, 1, wait_ms) > 0) {
        std::vector<char> buf(65536);  // the largest datagram arrives whole
        ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n > 0) answer.assign(buf.data(), std::size_t(n));
    }
    close(fd);
    return answer;
}

// The server still answers a well-formed PRELOGIN with ENCRYPTION = not supported.
void expect_prelogin_works(const ServerProcess& s) {
    Client c(s.addr(), s.port());
    // A failed ASSERT returns from this helper only. The failure is recorded, but the calling test
    // goes on with its next line.
    ASSERT_TRUE(c.connected());
    c.send_packet(18, prelogin_request());
    Bytes answer;
    ASSERT_TRUE(c.read_message(answer));
    tds::Prelogin p = tds::parse_prelogin(answer);
    EXPECT_EQ(p.encryption, 2);
    EXPECT_TRUE(p.has_version);
}

// ------------------------------------------------------------ Browser

struct BrowserCase {
    // Used as the test name suffix as well, so it must be unique in its suite and hold only
    // characters that googletest accepts in a name.
    const char* name;
    std::string request;
    // Also picks how long the test waits, since silence can only be shown by letting the whole
    // wait run out.
    bool answered;
};

// googletest finds this through the argument's namespace and prints the name in its messages,
// instead of a dump of the object's bytes.
void PrintTo(const BrowserCase& c, std::ostream* os) { *os << c.name; }

class Browser : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(Browser, AnswersOnlyForItsInstance) {
    const BrowserCase& c = GetParam();
    ServerHere h;
    // An expected answer ends the wait as soon as it arrives, so 3000 ms costs nothing when all is
    // well. A silent case takes its full 500 ms every run.
    std::string answer = browser_ask(h.server->addr(), c.request, c.answered ? 3000 : 500);
    if (!c.answered) {
        EXPECT_EQ(answer, "");
        return;
    }
    // Fatal, because the header bytes are indexed and cut off below.
    ASSERT_GE(answer.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(answer[0]), 0x05);
    // The length is little-endian and counts only the text after the three header bytes: 0x2C 0x01
    // gives 0x2C + 0x100 = 300. Without the casts, a signed char of 0x80 or more would become
    // negative and spoil the result.
    std::size_t len = static_cast<unsigned char>(answer[1]) | (static_cast<unsigned char>(answer[2]) << 8);
    EXPECT_EQ(len, answer.size() - 3);
    std::string text = answer.substr(3);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("ServerName;", 0), 0u) << text;
    EXPECT_NE(text.find(";InstanceName;" + std::string(kInstance) + ";IsClustered;No;Version;"), std::string::npos)
        << text;
    // Comparing the end of the text, not just searching it, shows that the port is the last field
    // and that no second instance follows. Port 41000 would give ";tcp;41000;;".
    const std::string tail = ";tcp;" + std::to_string(h.server->port()) + ";;";
    // Keeps the unsigned subtraction below from wrapping round when the text is shorter than the
    // tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

// The NUL case needs its explicit length, 1 request byte + 10 letters and digits + 1 NUL = 12, or
// the string would end before the NUL. A \x escape swallows every hex digit after it, so an
// instance name starting with 0-9 or A-F must be joined as a separate literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Browser,
    ::testing::Values(BrowserCase{"UnicastInstance", std::string("\x04") + kInstance, true},
                      BrowserCase{"InstanceOtherCaseWithNul", std::string("\x04velkor2010\0", 12), true},
                      BrowserCase{"UnicastAll", "\x03", true},
                      BrowserCase{"BroadcastAll", "\x02", true},
                      BrowserCase{"OtherInstance", "\x04MSSQLSERVER", false},
                      BrowserCase{"InstancePrefixOnly", "\x04VELKOR", false},
                      BrowserCase{"UnknownRequest", "\x0F", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ Browser modes

std::string host_name() {
    char host[256] = "localhost";
    // The rest of the array is zero-filled and the last byte is never offered to gethostname, so
    // the name stays terminated even if it is cut short.
    gethostname(host, sizeof host - 1);
    return host;
}

// Waits until the record holds `count` browser lines and returns the last one.
RecordLine last_browser_record(const ServerHere& h, std::size_t count) {
    // The steady clock keeps the three-second limit right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        auto lines = events_named(h.record(), "browser");
        // Takes the line at position count, counted from 1, so count must not be 0. On timeout it
        // returns a blank RecordLine, whose missing fields make the caller's comparisons fail
        // instead of hanging the test.
        if (lines.size() >= count || std::chrono::steady_clock::now() > deadline)
            return lines.size() >= count ? lines[count - 1] : RecordLine{};
        usleep(20 * 1000);
    }
}

// Starts a non-blocking TCP connect; returns the socket (the caller closes it) and connect()'s errno.
int start_connect(const std::string& addr, int port, int& err) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in sa = socket_address(addr, port);
    // errno has to be read straight after connect, before another call can overwrite it. A
    // non-blocking connect normally reports EINPROGRESS while the handshake runs.
    err = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : errno;
    return fd;
}

// Waits up to wait_ms for a started connect: 0 when it completed, its error, or EINPROGRESS.
int connect_result(int fd, int wait_ms) {
    pollfd p{fd, POLLOUT, 0};
    // A refused connect wakes poll just as a completed one does, so waking up proves nothing by
    // itself; SO_ERROR below tells the two apart.
    if (poll(&p, 1, wait_ms) == 0) return EINPROGRESS;
    int err = 0;
    socklen_t len = sizeof err;
    // Reading SO_ERROR also clears it, so a second call on the same socket would report 0.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err;
}

// The one instance an answer lists.
std::vector<std::pair<std::string, std::string>> only_instance(const std::string& answer) {
    SsrpAnswer a = parse_ssrp_answer(answer);
    // Non-fatal checks, because googletest's ASSERT macros work only in functions returning void.
    // Callers go on with an empty list when no instance was parsed.
    EXPECT_TRUE(a.valid) << a.problem << ": " << answer;
    EXPECT_EQ(a.instances.size(), 1u) << answer;
    return a.instances.empty() ? std::vector<std::pair<std::string, std::string>>{} : a.instances[0];
}

struct BrowserModeCase {
    const char* name;
    // Written to the config as the browser setting: a mode word, followed in some cases by a space
    // and an argument.
    std::string setting;
    bool answered;
    // Looks at the answer to 0x03 (and at the server, for the ports it names).
    std::function<void(const std::string& answer, ServerHere& h)> check;
};

void PrintTo(const BrowserModeCase& c, std::ostream* os) { *os << c.name; }

class BrowserMode : public ::testing::TestWithParam<BrowserModeCase> {};

TEST_P(BrowserMode, AnswersEveryInstanceRequestOverUdp) {
    const BrowserModeCase& c = GetParam();
    ServerConfig cfg;
    cfg.browser = c.setting;
    ServerHere h(cfg);
    // Silence is judged after 300 ms; an answer may take up to 3 s on a loaded machine.
    std::string answer = browser_ask(h.server->addr(), "\x03", c.answered ? 3000 : 300);
    EXPECT_EQ(answer.empty(), !c.answered);
    // The record line may appear later than the datagram, and a silent server sends none to wait
    // for, so the record is polled.
    RecordLine rec = last_browser_record(h, 1);
    EXPECT_EQ(rec.fields["request"], "0x03");
    // Only the word before the space is recorded as mode: "many 5000" gives "many". Without a
    // space, find returns npos and substr keeps the whole setting.
    EXPECT_EQ(rec.fields["mode"], c.setting.substr(0, c.setting.find(' ')));
    EXPECT_EQ(rec.fields["answered"], c.answered ? "yes" : "no");
    // Runs last because a check may stop the server, as the black-hole one does.
    c.check(answer, h);
}

// Starts with a single backslash; the expectation puts two more and the host name in front, giving
// \\HOST\pipe\MSSQL$VELKOR2010\sql\query.
const std::string kPipe = "\\pipe\\MSSQL$" + std::string(kInstance) + "\\sql\\query";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserMode,
    ::testing::Values(
        BrowserModeCase{"Answer", "answer", true,
                        [](const std::string& answer, ServerHere& h) {
                            auto ours = only_instance(answer);
                            EXPECT_EQ(ssrp_field(ours, "ServerName"), host_name());
                            EXPECT_EQ(ssrp_field(ours, "InstanceName"), kInstance);
                            EXPECT_EQ(ssrp_field(ours, "tcp"), std::to_string(h.server->port()));
                        }},
        BrowserModeCase{"Silent", "silent", false, [](const std::string&, ServerHere&) {}},
        BrowserModeCase{"Others", "others SALES,MSSQLSERVER", true,
                        [](const std::string& answer, ServerHere&) {
                            SsrpAnswer a = parse_ssrp_answer(answer);
                            ASSERT_TRUE(a.valid) << a.problem;
                            // Fatal, as the loop below indexes both entries.
                            ASSERT_EQ(a.instances.size(), 2u);
                            const char* names[] = {"SALES", "MSSQLSERVER"};
                            // A named instance has MSSQL$ and its name in the pipe path; the
                            // default instance MSSQLSERVER has neither.
                            const std::string pipes[] = {"\\\\" + host_name() + "\\pipe\\MSSQL$SALES\\sql\\query",
                                                         "\\\\" + host_name() + "\\pipe\\sql\\query"};
                            for (std::size_t i = 0; i < 2; ++i) {
                                EXPECT_EQ(ssrp_field(a.instances[i], "InstanceName"), names[i]);
                                // Ports follow the order in the setting: SALES gets 40001 and
                                // MSSQLSERVER 40002.
                                EXPECT_EQ(ssrp_field(a.instances[i], "tcp"), std::to_string(40001 + i));
                                EXPECT_EQ(ssrp_field(a.instances[i], "np"), pipes[i]);
                            }
                        }},
        BrowserModeCase{"Many", "many 5000", true,
                        [](const std::string& answer, ServerHere&) {
                            SsrpAnswer a = parse_ssrp_answer(answer);
                            ASSERT_TRUE(a.valid) << a.problem;
                            // Far fewer than the 5000 asked for can fit in one datagram. The
                            // expected count is worked out from the host name, so it differs
                            // between machines.
                            EXPECT_EQ(a.instances.size(), std::size_t(tds::browser_many_cap(host_name())));
                            // 65507 is the largest UDP payload over IPv4: 65535 less 20 bytes of
                            // IP header and 8 of UDP header.
                            EXPECT_LE(answer.size(), 65507u);
                            EXPECT_GT(answer.size(), 65507u - 200);  // as many as fit
                            for (const auto& instance : a.instances)
                                EXPECT_NE(ssrp_field(instance, "InstanceName"), kInstance);
                        }},
        BrowserModeCase{"NamedPipeOnly", "np_only", true,
                        [](const std::string& answer, ServerHere&) {
                            auto ours = only_instance(answer);
                            EXPECT_EQ(ssrp_field(ours, "InstanceName"), kInstance);
                            EXPECT_EQ(ssrp_field(ours, "np"), "\\\\" + host_name() + kPipe);
                            // Walks through the keys themselves, so even a tcp field with a blank
                            // value fails.
                            for (const auto& kv : ours) EXPECT_NE(kv.first, "tcp") << answer;
                        }},
        BrowserModeCase{"DeadPort", "dead_port", true,
                        [](const std::string& answer, ServerHere& h) {
                            // atoi gives 0 for text that is not a number, which the next check
                            // catches.
                            int port = std::atoi(ssrp_field(only_instance(answer), "tcp").c_str());
                            ASSERT_GT(port, 0) << answer;
                            EXPECT_NE(port, h.server->port());
                            int err = 0;
                            int fd = start_connect(h.server->addr(), port, err);
                            // A refusal may come back from connect at once or only after the
                            // handshake attempt; both paths end with the final error in err.
                            if (err == EINPROGRESS) err = connect_result(fd, 2000);
                            close(fd);
                            EXPECT_EQ(err, ECONNREFUSED) << std::strerror(err);
                        }},
        BrowserModeCase{"BlackHole", "black_hole", true,
                        [](const std::string& answer, ServerHere& h) {
                            int port = std::atoi(ssrp_field(only_instance(answer), "tcp").c_str());
                            ASSERT_GT(port, 0) << answer;
                            EXPECT_NE(port, h.server->port());
                            int err = 0;
                            int fd = start_connect(h.server->addr(), port, err);
                            EXPECT_EQ(err, EINPROGRESS) << std::strerror(err);
                            // Still pending after 1.5 s means the connect was neither accepted nor
                            // refused, which is what separates this mode from dead_port.
                            EXPECT_EQ(connect_result(fd, 1500), EINPROGRESS) << "the black hole answered";
                            // The pending connection does not hold the server up.
                            auto start = std::chrono::steady_clock::now();
                            EXPECT_EQ(h.server->stop(5000), 0);
                            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
                            // Closed only after the stop, so that the connect is still pending
                            // while the server shuts down.
                            close(fd);
                        }},
        BrowserModeCase{"Garbage", "garbage", true,
                        [](const std::string& answer, ServerHere&) {
                            EXPECT_EQ(answer, "this is not an SSRP answer\r\n");
                        }},
        BrowserModeCase{"Oversized", "oversized", true,
                        [](const std::string& answer, ServerHere& h) {
                            ASSERT_EQ(answer.size(), 65507u);
                            // The header declares 0xFFFF = 65535 bytes of text, but after three
                            // header bytes the datagram has room for only 65504.
                            EXPECT_EQ(answer.substr(0, 3), "\x05\xFF\xFF");
                            EXPECT_NE(answer.find(";tcp;" + std::to_string(h.server->port()) + ";;"), std::string::npos);
                            // A client reading into a small buffer gets the datagram cut.
                            int fd = socket(AF_INET, SOCK_DGRAM, 0);
                            sockaddr_in sa = socket_address(h.server->addr(), 1434);
                            sendto(fd, "\x03", 1, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
                            pollfd p{fd, POLLIN, 0};
                            ASSERT_EQ(poll(&p, 1, 3000), 1);
                            char small[2048];
                            ssize_t n = recv(fd, small, sizeof small, MSG_TRUNC);
                            close(fd);
                            EXPECT_EQ(n, 65507);  // MSG_TRUNC: the real size, though only 2048 bytes were kept
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// Changes the mode of a running server through its config file. Sharing the name BrowserMode with
// the fixture is fine, since the parameterised tests are registered under Cases/BrowserMode.
TEST(BrowserMode, SwitchedByRewritingTheConfigWithStablePorts) {
    ServerConfig cfg;
    cfg.databases = {"master"};
    ServerHere h(cfg);
    struct Step {
        const char* setting;
        bool answered;
    };
    // Each mode that names a port comes up twice, with other modes in between, so the second visit
    // can show that its port was kept.
    const Step steps[] = {{"answer", true},     {"dead_port", true},  {"black_hole", true}, {"silent", false},
                          {"dead_port", true},  {"black_hole", true}, {"answer", true}};
    std::map<std::string, std::string> port_of;  // mode -> tcp port named the first time
    std::size_t asked = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.setting);
        cfg.browser = s.setting;
        write_file_atomic(h.dir.file("server.conf"), cfg.text());
        // Sent right after the rewrite with no pause, so the new mode has to apply to the very
        // next request.
        std::string answer = browser_ask(h.server->addr(), std::string("\x04") + kInstance, s.answered ? 3000 : 300);
        // Silent requests are recorded too, so the expected count grows on every step, answered or
        // not.
        RecordLine rec = last_browser_record(h, ++asked);
        EXPECT_EQ(rec.fields["mode"], s.setting);
        EXPECT_EQ(rec.fields["instance"], kInstance);
        EXPECT_EQ(rec.fields["answered"], s.answered ? "yes" : "no");
        if (!s.answered) {
            EXPECT_EQ(answer, "");
            continue;
        }
        std::string port = ssrp_field(only_instance(answer), "tcp");
        // emplace leaves an existing entry alone and returns first as false, so a repeated mode is
        // compared with the port it named originally.
        auto [it, first] = port_of.emplace(s.setting, port);
        if (!first) EXPECT_EQ(port, it->second) << "the port changed between two answers";
    }
    EXPECT_EQ(port_of["answer"], std::to_string(h.server->port()));
    // A set drops duplicates, so any two modes sharing a port would bring the size below 3.
    std::set<std::string> distinct = {port_of["answer"], port_of["dead_port"], port_of["black_hole"]};
    EXPECT_EQ(distinct.size(), 3u);
}

// ------------------------------------------------------------ malformed input

struct MalformedCase {
    const char* name;
    Bytes bytes;  // sent as is on a fresh connection
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// Puts the 8-byte TDS header before the payload, with a big-endian length that includes the
// header: 5 payload bytes give 13, sent as 0x00 0x0D. A declared_len other than 0 replaces that
// length, so a case can send a false one. The second byte, status 1, marks the last packet of a
// message.
Bytes packet(std::uint8_t type, const Bytes& payload, std::uint16_t declared_len = 0) {
    std::uint16_t len = declared_len ? declared_len : std::uint16_t(payload.size() + 8);
    Bytes p = {type, 1, std::uint8_t(len >> 8), std::uint8_t(len), 0, 0, 1, 0};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

// Builds just the 94-byte fixed part of a LOGIN7 message, all zero but for the fields set here.
// Unlike the packet header, its numbers are little-endian: total 94 becomes 5E 00 00 00.
Bytes login7_with(std::uint32_t total, std::uint16_t user_off, std::uint16_t user_len) {
    Bytes l(94, 0);
    for (int i = 0; i < 4; ++i) l[i] = std::uint8_t(total >> (8 * i));
    l[4] = 0x02; l[5] = 0x00; l[6] = 0x09; l[7] = 0x72;
    // Bytes 40 to 43 hold the user name's offset and its length. The length counts UTF-16
    // characters, so each one takes two bytes.
    l[40] = std::uint8_t(user_off); l[41] = std::uint8_t(user_off >> 8);
    l[42] = std::uint8_t(user_len); l[43] = std::uint8_t(user_len >> 8);
    return l;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, ConnectionClosedAndServerKeepsServing) {
    ServerHere h;
    {
        // The inner block ends this client before the server is tried with a new connection.
        Client c(h.server->addr(), h.server->port());
        ASSERT_TRUE(c.connected());
        c.send_raw(GetParam().bytes);
        EXPECT_TRUE(c.closed_by_server(3000)) << "server kept a malformed connection open";
    }
    expect_prelogin_works(*h.server);
    auto malformed = events_named(h.record(), "malformed");
    // Exactly one: the sound PRELOGIN sent in between must not be recorded as malformed, although
    // that client leaves without logging in.
    EXPECT_EQ(malformed.size(), 1u);
}

// Most cases break one bound. A declared length of 4 is less than the 8-byte header; the PRELOGIN
// option points to offset 0xFF00 = 65280 in a 6-byte payload; LOGIN7 claims 5000 bytes but brings
// 94; a user name at 90 with 200 characters would end at 90 + 400 = 490, past 94. The batch packet
// is sound in itself and is wrong only because no login came first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        MalformedCase{"TextInsteadOfTds", Bytes{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'}},
        MalformedCase{"LengthShorterThanHeader", packet(18, {}, 4)},
        MalformedCase{"PreloginOptionOutside", packet(18, {0x00, 0xFF, 0x00, 0x00, 0x06, 0xFF})},
        MalformedCase{"PreloginWithoutTerminator", packet(18, {0x00, 0x00, 0x05, 0x00, 0x00})},
        MalformedCase{"Login7TooShort", packet(16, Bytes(20, 0))},
        MalformedCase{"Login7LengthFieldTooBig", packet(16, login7_with(5000, 94, 0))},
        MalformedCase{"Login7FieldOutside", packet(16, login7_with(94, 90, 200))},
        MalformedCase{"BatchBeforeLogin", packet(1, {'s', 0, 'e', 0, 'l', 0})},
        MalformedCase{"UnknownPacketType", packet(0x77, {1, 2, 3})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Robustness, TruncatedPacketThenCloseLeavesServerRunning) {
    ServerHere h;
    // Cuts of 1 to 7 bytes end inside the header, 8 leaves the header alone, and 9 to 11 add the
    // first payload bytes.
    for (std::size_t cut = 1; cut < 12; ++cut) {
        Client c(h.server->addr(), h.server->port());
        Bytes p = packet(18, prelogin_request());
        // Cut after the header was built, so it still announces the full length and the server is
        // left expecting more.
        p.resize(cut);
        c.send_raw(p);
    }
    expect_prelogin_works(*h.server);
}

TEST(Robustness, PreloginAnswerSplitAcrossPacketsIsAssembled) {
    ServerHere h;
    Client c(h.server->addr(), h.server->port());
    Bytes pl = prelogin_request();
    // An option entry in the PRELOGIN table takes five bytes, so a cut after seven does not fall
    // between two entries.
    Bytes first(pl.begin(), pl.begin() + 7), second(pl.begin() + 7, pl.end());
    // Status 0 says that more packets follow. The server has to hold this part until the packet
    // with status 1 completes the message.
    c.send_packet(18, first, /*status=*/0);
    c.send_packet(18, second, /*status=*/1);
    Bytes answer;
    ASSERT_TRUE(c.read_message(answer));
    EXPECT_EQ(tds::parse_prelogin(answer).encryption, 2);
    EXPECT_EQ(events_named(h.record(), "prelogin").size(), 1u);
}

// ------------------------------------------------------------ process

TEST(Process, SigtermEndsServerWithOpenConnections) {
    ServerConfig cfg;
    cfg.never_answer_login = true;
    ServerHere h(cfg);
    // Two kinds of open connection must not delay the exit: this one never sends a byte, the other
    // stops in the middle of its login.
    Client idle(h.server->addr(), h.server->port());
    Client mid(h.server->addr(), h.server->port());
    mid.send_packet(18, prelogin_request());
    Bytes answer;
    // Waiting for the answer makes sure the session is past PRELOGIN before the login bytes go
    // out.
    ASSERT_TRUE(mid.read_message(answer));
    mid.send_packet(16, Bytes{0x00});  // incomplete login: the session stays busy reading
    auto start = std::chrono::steady_clock::now();
    int status = h.server->stop(5000);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 0);
    // Tighter than the 5 s given to stop, so a server that ends only near that limit still fails.
    EXPECT_LT(secs, 3.0);
    EXPECT_TRUE(idle.closed_by_server(1000));
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    int expect_exit;
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, RejectsBadArguments) {
    std::vector<std::string> argv = {env_or("TDSSERVER_BIN", "tdsserver")};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    // A server that accepted the arguments would keep running, so the time limit turns that into a
    // failure instead of a hang.
    RunResult r = run_command(argv, "", {}, 5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, GetParam().expect_exit) << r.output;
    // This check covers the first line and the next one all later lines, so no line may start with
    // "PORT ". The word inside an error message is still allowed.
    EXPECT_NE(r.output.rfind("PORT ", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("\nPORT "), std::string::npos) << r.output;
}

// Each case expects exit code 2. Port 70000 is above the 16-bit limit of 65535, and "localhost"
// shows that even a loopback name is refused where an address is wanted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(ArgsCase{"NonLoopbackAddress", {"--addr", "10.1.2.3", "--port", "0"}, 2},
                      ArgsCase{"AnyAddress", {"--addr", "0.0.0.0"}, 2},
                      ArgsCase{"HostName", {"--addr", "localhost"}, 2},
                      ArgsCase{"MissingAddress", {"--port", "0"}, 2},
                      ArgsCase{"BadPort", {"--addr", "127.0.0.9", "--port", "70000"}, 2},
                      ArgsCase{"UnknownOption", {"--addr", "127.0.0.9", "--verbose", "1"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Process, SecondServerCannotTakeTheBrowserPortOfAnAddress) {
    ServerHere h;
    RunResult r = run_command({env_or("TDSSERVER_BIN", "tdsserver"), "--addr", h.server->addr(), "--instance", "OTHER"},
                              "", {}, 5000);
    // Exit code 1 keeps a failed start apart from the 2 used for bad arguments.
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(r.output.find("PORT "), std::string::npos) << r.output;
    // The first server still owns the port and answers for its instance.
    EXPECT_NE(browser_ask(h.server->addr(), std::string("\x04") + kInstance, 3000), "");
}

TEST(Process, PortFileMatchesPortLine) {
    TempDir dir;
    write_file_atomic(dir.file("server.conf"), "database master\n");
    ServerProcess s(next_address(), dir.file("server.conf"), dir.file("record.log"), "", {},
                    {"--port-file", dir.file("port")});
    // The file is read as soon as the constructor returns, so it has to be written by then. stoi
    // throws on empty text, which also fails the test.
    EXPECT_EQ(std::stoi(read_file(dir.file("port"))), s.port());
    expect_prelogin_works(s);
}

TEST(Process, RefusedConnectionIsClosedAtOnceAndRecorded) {
    ServerConfig cfg;
    cfg.refuse_connections = true;
    ServerHere h(cfg);
    Client c(h.server->addr(), h.server->port());
    // The client sends nothing, so the close can only come from the refusal and not from a
    // reaction to its data.
    EXPECT_TRUE(c.closed_by_server(2000));
    auto disconnects = events_named(h.record(), "disconnect");
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].fields["reason"], "refused");
}

}  // namespace
