/*
 * Turns one UDP request into at most one answer datagram that tells a client where a named
 * instance can be reached, or misleads it on purpose. browser_serve receives a datagram, loads the
 * current setting, lets browser_answer build the reply, records the exchange and sends what is not
 * empty. The entry text is put together in browser_entry for the modes that list instances, so
 * they differ in the ports, pipes and names passed in. FaultPorts must be opened first, because
 * its two port numbers are what the dead_port and black_hole answers give out through BrowserInfo.
 */
#include "browser.hpp"

#include "config.hpp"
#include "packet.hpp"
#include "record.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tds {

namespace {

const char* const kVersion = "9.00.1399.06";

// The stated length is separate from the data so that the oversized mode can claim more than it
// sends. It goes out low byte first: 300 (0x012C) becomes 2C 01.
std::string with_header(const std::string& data, std::size_t stated_length) {
    std::string out;
    out.push_back(char(0x05));
    out.push_back(char(stated_length & 0xFF));
    out.push_back(char((stated_length >> 8) & 0xFF));
    return out + data;
}

std::string ssrp(const std::string& data) { return with_header(data, data.size()); }

// The instance a 0x04 request names (up to a NUL, which clients may add).
std::string requested_instance(const std::uint8_t* req, std::size_t len) {
    // A lone 0x04 byte names nothing and gives an empty string, as does a name that starts with a
    // NUL; browser_answer leaves both unanswered.
    if (len < 2 || req[0] != 0x04) return {};
    std::string name(reinterpret_cast<const char*>(req + 1), len - 1);
    std::size_t nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);
    return name;
}

// The index is 1-based, so the first name gets port 40001.
std::string other_entry(const BrowserInfo& info, const std::string& name, int index) {
    return browser_entry(info.server_name, name, kBrowserOtherPortBase + index,
                         browser_pipe_name(info.server_name, name));
}

std::string many_entry(const BrowserInfo& info, int index) {
    return browser_entry(info.server_name, browser_many_name(index), kBrowserOtherPortBase + index, "");
}

// addr is already in network byte order and is copied as it is; port comes in host order and is
// converted here.
sockaddr_in address_of(const in_addr& addr, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(port);
    return sa;
}

// A TCP socket bound to addr on a port the kernel picks.
int bound_tcp_socket(const in_addr& addr, std::uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Port 0 asks the kernel to choose, and getsockname then overwrites sa with the address that
    // was really bound.
    sockaddr_in sa = address_of(addr, 0);
    socklen_t len = sizeof sa;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

std::string browser_entry(const std::string& server_name, const std::string& instance, int tcp_port,
                          const std::string& pipe) {
    // Each field ends with its own ';' and one more closes the entry, so an entry with port 1433
    // and no pipe ends in "tcp;1433;;". That double ';' is what separates entries when several are
    // joined.
    std::string s = "ServerName;" + server_name + ";InstanceName;" + instance + ";IsClustered;No;Version;" + kVersion + ";";
    if (tcp_port != 0) s += "tcp;" + std::to_string(tcp_port) + ";";
    if (!pipe.empty()) s += "np;" + pipe + ";";
    return s + ";";
}

std::string browser_instance_text(const BrowserInfo& info) {
    return browser_entry(info.server_name, info.instance, info.tcp_port, "");
}

std::string browser_pipe_name(const std::string& server_name, const std::string& instance) {
    if (iequals(instance, "MSSQLSERVER")) return "\\\\" + server_name + "\\pipe\\sql\\query";
    return "\\\\" + server_name + "\\pipe\\MSSQL$" + instance + "\\sql\\query";
}

std::string browser_many_name(int i) {
    // The buffer holds "OTHER", the ten digits of the largest int and the NUL. Four digits are a
    // minimum width: 7 gives OTHER0007.
    char name[16];
    std::snprintf(name, sizeof name, "OTHER%04d", i);
    return name;
}

int browser_many_cap(const std::string& server_name) {
    // Every entry has the same length: 4-digit names and 5-digit ports.
    std::size_t entry = many_entry(BrowserInfo{server_name, "", 0, 0, 0}, 1).size();
    // An entry is 82 characters plus the server name. With a 4-character name that is 86, and
    // 65504 / 86 gives 761 whole entries before kMaxBrowserMany is applied.
    std::size_t fit = kBrowserMaxData / entry;
    return int(std::min<std::size_t>(fit, std::size_t(kMaxBrowserMany)));
}

std::string browser_answer(const BrowserInfo& info, const BrowserSetting& setting, const std::uint8_t* req,
                           std::size_t len) {
    if (len < 1) return {};
    // These two request bytes ask for the full list and need no name, so asked stays empty for
    // them.
    const bool all = req[0] == 0x02 || req[0] == 0x03;
    const std::string asked = requested_instance(req, len);
    if (!all && asked.empty()) return {};
    // The modes that describe only our instance stay silent when another name is asked for, as the
    // text would otherwise describe the wrong one.
    const bool ours = all || iequals(asked, info.instance);

    switch (setting.mode) {
        case BrowserMode::Silent:
            return {};
        case BrowserMode::Answer:
            return ours ? ssrp(browser_instance_text(info)) : std::string();
        case BrowserMode::NpOnly:
            // Port 0 leaves out the tcp field, so the pipe is the only way in that the client is
            // told of.
            return ours ? ssrp(browser_entry(info.server_name, info.instance, 0,
                                             browser_pipe_name(info.server_name, info.instance)))
                        : std::string();
        case BrowserMode::DeadPort:
            return ours ? ssrp(browser_entry(info.server_name, info.instance, info.dead_port, "")) : std::string();
        case BrowserMode::BlackHole:
            return ours ? ssrp(browser_entry(info.server_name, info.instance, info.black_hole_port, ""))
                        : std::string();
        case BrowserMode::Garbage:
            return ours ? std::string(kBrowserGarbage) : std::string();
        case BrowserMode::Oversized: {
            if (!ours) return {};
            // Our real entry first: a client that ignores the length field finds it and goes on.
            std::string data = browser_instance_text(info);
            // Padding brings the text to exactly 65504 bytes, which with the header fills the
            // largest datagram that can be sent, while the header states 65535.
            data.resize(kBrowserMaxData, 'X');
            return with_header(data, 0xFFFF);
        }
        case BrowserMode::Others: {
            // Each listed name keeps the port of its place in the list; ours is never listed.
            std::string data;
            for (std::size_t i = 0; i < setting.others.size(); ++i) {
                const std::string& name = setting.others[i];
                // Skipping does not renumber the rest: if ours is second of three, the third name
                // still gets 40003, in a full list and in a single answer alike.
                if (iequals(name, info.instance)) continue;
                if (all)
                    data += other_entry(info, name, int(i + 1));
                else if (iequals(name, asked))
                    return ssrp(other_entry(info, name, int(i + 1)));
            }
            // Empty data means that no name matched or that only ours was listed; no answer is
            // sent then, not even a bare header.
            return data.empty() ? std::string() : ssrp(data);
        }
        case BrowserMode::Many: {
            // The cap holds for single requests too, so a name too far down to fit in the full
            // list is not answered on its own either.
            const int count = std::min(setting.many, browser_many_cap(info.server_name));
            std::string data;
            for (int i = 1; i <= count; ++i) {
                if (all)
                    data += many_entry(info, i);
                else if (iequals(browser_many_name(i), asked))
                    return ssrp(many_entry(info, i));
            }
            return data.empty() ? std::string() : ssrp(data);
        }
    }
    return {};
}

FaultPorts::~FaultPorts() {
    // The descriptors start at -1, so this also cleans up after an open() that failed halfway and
    // left some sockets made.
    for (int fd : {hole_filler_fd_, hole_listen_fd_, dead_fd_})
        if (fd >= 0) close(fd);
}

bool FaultPorts::open(const in_addr& addr, std::string& error) {
    // Dead port: bound but never listening, so a SYN gets a reset (connection
    // refused), and keeping it bound stops anything else from taking the port.
    dead_fd_ = bound_tcp_socket(addr, dead_port_);
    if (dead_fd_ < 0) {
        error = std::string("cannot reserve a dead TCP port: ") + std::strerror(errno);
        return false;
    }
    // Black hole: a listener with backlog 0 whose accept queue holds one connection
    // that is never accepted. Linux drops SYNs to a listener whose accept queue is
    // full, so a client's connect() waits as if a firewall dropped them.
    hole_listen_fd_ = bound_tcp_socket(addr, black_hole_port_);
    if (hole_listen_fd_ < 0 || listen(hole_listen_fd_, 0) != 0) {
        error = std::string("cannot listen on the black-hole port: ") + std::strerror(errno);
        return false;
    }
    std::uint16_t unused = 0;
    hole_filler_fd_ = bound_tcp_socket(addr, unused);
    if (hole_filler_fd_ < 0) {
        error = std::string("cannot make the black-hole filler: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in to = address_of(addr, black_hole_port_);
    // This connect completes although nobody calls accept, since the kernel finishes the handshake
    // for a listening socket.
    if (connect(hole_filler_fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        error = std::string("cannot fill the black-hole queue: ") + std::strerror(errno);
        return false;
    }
    // The queue is full once the listener reports the connection as acceptable.
    pollfd p{hole_listen_fd_, POLLIN, 0};
    // connect can return before the listener's side has queued the connection, so wait up to two
    // seconds for it. Without this, an early client could still take the free place and get
    // through.
    if (poll(&p, 1, 2000) != 1) {
        error = "the black-hole filler connection never reached the accept queue";
        return false;
    }
    return true;
}

void browser_serve(int fd, const BrowserInfo& info, ConfigSource& config, Recorder& rec) {
    std::uint8_t buf[2048];
    // Any result other than Ready ends the service.
    while (wait_readable(fd, -1) == WaitResult::Ready) {
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer), &plen);
        // Skips errors and empty datagrams, so buf[0] below is always a received byte.
        if (n <= 0) continue;
        const BrowserSetting setting = config.load().browser;
        std::string answer = browser_answer(info, setting, buf, std::size_t(n));
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", buf[0]);
        // The event is recorded before sending, so "answered" tells that an answer was built, not
        // that it went out.
        rec.event(0, "browser", {{"request", hex},
                                 {"instance", requested_instance(buf, std::size_t(n))},
                                 {"answered", answer.empty() ? "no" : "yes"},
                                 {"mode", browser_mode_name(setting.mode)}});
        if (!answer.empty())
            sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&peer), plen);
    }
}

}  // namespace tds
