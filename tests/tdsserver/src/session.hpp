// One client connection: prelogin, login, batches, RPCs and attention.
#pragma once

#include "config.hpp"
#include "record.hpp"

#include <string>

namespace tds {

struct ServerContext {
    ConfigSource& config;
    Recorder& recorder;
    std::string host_name;  // used when the config names no server
};

// Serves the connection on fd until the client leaves, a fault ends it, or stop is raised.
// Closes fd before returning.
void run_session(int fd, unsigned long id, const std::string& peer, ServerContext& ctx);

}  // namespace tds
