#include "browser.hpp"

#include "config.hpp"
#include "packet.hpp"
#include "record.hpp"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tds {

std::string browser_instance_text(const BrowserInfo& info) {
    return "ServerName;" + info.server_name + ";InstanceName;" + info.instance +
           ";IsClustered;No;Version;9.00.1399.06;tcp;" + std::to_string(info.tcp_port) + ";;";
}

std::string browser_answer(const BrowserInfo& info, const std::uint8_t* req, std::size_t len) {
    if (len < 1) return {};
    std::uint8_t kind = req[0];
    bool match = false;
    if (kind == 0x02 || kind == 0x03) {
        match = true;  // every instance
    } else if (kind == 0x04) {
        std::string name(reinterpret_cast<const char*>(req + 1), len - 1);
        std::size_t nul = name.find('\0');
        if (nul != std::string::npos) name.resize(nul);
        match = iequals(name, info.instance);
    }
    if (!match) return {};
    std::string text = browser_instance_text(info);
    std::string out;
    out.push_back(char(0x05));
    out.push_back(char(text.size() & 0xFF));
    out.push_back(char((text.size() >> 8) & 0xFF));
    return out + text;
}

void browser_serve(int fd, const BrowserInfo& info, Recorder& rec) {
    std::uint8_t buf[2048];
    while (wait_readable(fd, -1) == WaitResult::Ready) {
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer), &plen);
        if (n <= 0) continue;
        std::string answer = browser_answer(info, buf, std::size_t(n));
        std::string requested;
        if (buf[0] == 0x04 && n > 1) {
            requested.assign(reinterpret_cast<const char*>(buf + 1), std::size_t(n - 1));
            std::size_t nul = requested.find('\0');
            if (nul != std::string::npos) requested.resize(nul);
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", buf[0]);
        rec.event(0, "browser", {{"request", hex}, {"instance", requested}, {"answered", answer.empty() ? "no" : "yes"}});
        if (!answer.empty())
            sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&peer), plen);
    }
}

}  // namespace tds
