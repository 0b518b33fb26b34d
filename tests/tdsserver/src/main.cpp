// tdsserver: a small TDS server standing in for SQL Server in tests.
#include "browser.hpp"
#include "config.hpp"
#include "packet.hpp"
#include "record.hpp"
#include "session.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    std::string addr;
    int port = 0;
    std::string port_file;
    std::string instance;
    std::string config;
    std::string record;
    int browser_port = 1434;
};

void usage(std::ostream& os) {
    os << "usage: tdsserver --addr 127.0.0.N [--port P] [--port-file FILE] [--instance NAME]\n"
          "                 [--config FILE] [--record FILE] [--browser-port P]\n"
          "  --addr        loopback address to listen on (127.0.0.0/8 only)\n"
          "  --port        TCP port, 0 (default) picks a free one; printed as 'PORT <n>'\n"
          "  --port-file   also write the chosen port to FILE\n"
          "  --instance    instance name answered by the Browser service on UDP --browser-port\n"
          "  --config      behaviour file, re-read at every connection and request\n"
          "  --record      append one line per received event to FILE\n"
          "  --browser-port  UDP port of the Browser service (default 1434)\n";
}

bool parse_port(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s, &used);
        if (used != s.size() || v < 0 || v > 65535) return false;
        out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << "tdsserver: " << a << " needs a value\n";
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--addr") o.addr = v;
        else if (a == "--port") {
            if (!parse_port(v, o.port)) { std::cerr << "tdsserver: bad --port " << v << "\n"; return 2; }
        } else if (a == "--browser-port") {
            if (!parse_port(v, o.browser_port) || o.browser_port == 0) {
                std::cerr << "tdsserver: bad --browser-port " << v << "\n";
                return 2;
            }
        } else if (a == "--port-file") o.port_file = v;
        else if (a == "--instance") o.instance = v;
        else if (a == "--config") o.config = v;
        else if (a == "--record") o.record = v;
        else {
            std::cerr << "tdsserver: unknown option " << a << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (o.addr.empty()) {
        std::cerr << "tdsserver: --addr is required\n";
        return 2;
    }
    return -1;
}

extern "C" void on_signal(int) { tds::stop_signal_raise(); }

int bind_socket(int type, const in_addr& addr, int port) {
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // TCP only: on UDP, SO_REUSEADDR would let two servers share one Browser port.
    if (type == SOCK_STREAM) {
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(std::uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
    int fd = -1;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    int rc = parse_options(argc, argv, opt);
    if (rc >= 0) return rc;

    in_addr addr{};
    if (inet_pton(AF_INET, opt.addr.c_str(), &addr) != 1) {
        std::cerr << "tdsserver: --addr must be an IPv4 address: " << opt.addr << "\n";
        return 2;
    }
    if ((ntohl(addr.s_addr) >> 24) != 127) {
        std::cerr << "tdsserver: refusing non-loopback address " << opt.addr << " (use 127.0.0.0/8)\n";
        return 2;
    }

    tds::stop_signal_init();
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int listen_fd = bind_socket(SOCK_STREAM, addr, opt.port);
    if (listen_fd < 0 || listen(listen_fd, 64) != 0) {
        std::cerr << "tdsserver: cannot listen on " << opt.addr << ":" << opt.port << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    sockaddr_in bound{};
    socklen_t blen = sizeof bound;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&bound), &blen);
    const int port = ntohs(bound.sin_port);

    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);

    std::unique_ptr<tds::Recorder> recorder;
    try {
        recorder = std::make_unique<tds::Recorder>(opt.record);
    } catch (const std::exception& e) {
        std::cerr << "tdsserver: " << e.what() << "\n";
        return 1;
    }
    tds::ConfigSource config(opt.config);
    config.load();  // reports a bad file early

    int browser_fd = -1;
    std::thread browser;
    tds::FaultPorts fault_ports;
    if (!opt.instance.empty()) {
        browser_fd = bind_socket(SOCK_DGRAM, addr, opt.browser_port);
        if (browser_fd < 0) {
            std::cerr << "tdsserver: cannot bind UDP " << opt.addr << ":" << opt.browser_port << ": "
                      << std::strerror(errno) << "\n";
            return 1;
        }
        std::string error;
        if (!fault_ports.open(addr, error)) {
            std::cerr << "tdsserver: " << opt.addr << ": " << error << "\n";
            return 1;
        }
        tds::BrowserInfo info{host, opt.instance, std::uint16_t(port), fault_ports.dead_port(),
                              fault_ports.black_hole_port()};
        browser = std::thread(
            [browser_fd, info, &config, &recorder] { tds::browser_serve(browser_fd, info, config, *recorder); });
    }

    if (!opt.port_file.empty()) {
        std::string tmp = opt.port_file + ".tmp";
        {
            std::ofstream pf(tmp);
            pf << port << "\n";
        }
        std::rename(tmp.c_str(), opt.port_file.c_str());
    }
    std::printf("PORT %d\n", port);
    std::fflush(stdout);

    tds::ServerContext ctx{config, *recorder, host};
    std::list<Worker> workers;
    std::mutex workers_mu;
    unsigned long next_id = 1;

    auto reap = [&] {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->done.load()) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    };

    while (tds::wait_readable(listen_fd, 1000) != tds::WaitResult::Stop) {
        std::lock_guard<std::mutex> lock(workers_mu);
        reap();
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        int fd = accept4(listen_fd, reinterpret_cast<sockaddr*>(&peer), &plen, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        // Sessions use blocking sends; readiness for reads is awaited with poll.
        int fl = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
        std::string peer_text = std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
        workers.emplace_back();
        Worker& w = workers.back();
        w.fd = fd;
        unsigned long id = next_id++;
        w.thread = std::thread([fd, id, peer_text, &ctx, &w] {
            tds::run_session(fd, id, peer_text, ctx);
            w.done.store(true);
        });
    }

    // Stop: unblock every session, then wait for all of them.
    close(listen_fd);
    {
        std::lock_guard<std::mutex> lock(workers_mu);
        for (Worker& w : workers)
            if (!w.done.load()) shutdown(w.fd, SHUT_RDWR);
        for (Worker& w : workers) w.thread.join();
        workers.clear();
    }
    if (browser.joinable()) browser.join();
    if (browser_fd >= 0) close(browser_fd);
    return 0;
}
