// SQL Server Browser answers (SSRP) on UDP 1434 for one named instance, and
// the ways the service can be told to misbehave (config `browser MODE`).
#pragma once

#include "config.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include <netinet/in.h>

namespace tds {

class Recorder;

struct BrowserInfo {
    std::string server_name;  // host name shown to clients
    std::string instance;
    std::uint16_t tcp_port = 0;
    // Ports of the faults: nothing listens on dead_port (connects are refused);
    // connection attempts to black_hole_port are never answered.
    std::uint16_t dead_port = 0;
    std::uint16_t black_hole_port = 0;
};

// The largest UDP payload over IPv4 (65,535 - 20 - 8), so the most an answer
// can hold is 3 header bytes and kBrowserMaxData bytes of text (less than the
// 65,535 the 16-bit length field could state).
constexpr std::size_t kBrowserMaxDatagram = 65507;
constexpr std::size_t kBrowserMaxData = kBrowserMaxDatagram - 3;
// Made-up instances (`others`, `many`) listen on this port + their 1-based index.
constexpr int kBrowserOtherPortBase = 40000;
// The whole `garbage` answer: no 0x05 header, no ';'.
constexpr const char* kBrowserGarbage = "this is not an SSRP answer\r\n";

// One instance's text: ServerName;..;InstanceName;..;IsClustered;No;Version;..;
// then tcp;PORT; when tcp_port != 0 and np;PIPE; when pipe is not empty, then ';'.
std::string browser_entry(const std::string& server_name, const std::string& instance, int tcp_port,
                          const std::string& pipe);
// The answer text for our instance as the `answer` mode gives it.
std::string browser_instance_text(const BrowserInfo& info);
// The default pipe of an instance: \\HOST\pipe\MSSQL$NAME\sql\query (\\HOST\pipe\sql\query for MSSQLSERVER).
std::string browser_pipe_name(const std::string& server_name, const std::string& instance);
// Name of made-up instance i (1-based) of `many`: OTHER0001 ...
std::string browser_many_name(int i);
// How many `many` instances fit in one datagram for this server name.
int browser_many_cap(const std::string& server_name);
// Builds the datagram answering request; empty when it should go unanswered.
std::string browser_answer(const BrowserInfo& info, const BrowserSetting& setting, const std::uint8_t* req,
                           std::size_t len);

// The sockets behind dead_port and black_hole_port, made once and kept for the
// server's life so that every answer names the same ports.
class FaultPorts {
public:
    FaultPorts() = default;
    ~FaultPorts();
    FaultPorts(const FaultPorts&) = delete;
    FaultPorts& operator=(const FaultPorts&) = delete;
    // Returns false with error set when a socket cannot be made.
    bool open(const in_addr& addr, std::string& error);
    std::uint16_t dead_port() const { return dead_port_; }
    std::uint16_t black_hole_port() const { return black_hole_port_; }

private:
    int dead_fd_ = -1;
    int hole_listen_fd_ = -1;
    int hole_filler_fd_ = -1;
    std::uint16_t dead_port_ = 0;
    std::uint16_t black_hole_port_ = 0;
};

// Serves requests on fd (a bound UDP socket) until stop is raised; the
// behaviour comes from config, read again for every request.
void browser_serve(int fd, const BrowserInfo& info, ConfigSource& config, Recorder& rec);

}  // namespace tds
