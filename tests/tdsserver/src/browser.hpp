// SQL Server Browser answers on UDP 1434 for one named instance.
#pragma once

#include <cstdint>
#include <string>

namespace tds {

class Recorder;

struct BrowserInfo {
    std::string server_name;  // host name shown to clients
    std::string instance;
    std::uint16_t tcp_port;
};

// The answer text for one instance (without the 0x05 + length prefix).
std::string browser_instance_text(const BrowserInfo& info);
// Builds the datagram answering request; empty when it should go unanswered.
std::string browser_answer(const BrowserInfo& info, const std::uint8_t* req, std::size_t len);
// Serves requests on fd (a bound UDP socket) until stop is raised.
void browser_serve(int fd, const BrowserInfo& info, Recorder& rec);

}  // namespace tds
