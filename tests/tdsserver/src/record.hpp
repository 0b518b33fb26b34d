// The event record: one line per event, fields separated by TAB, flushed per line.
//
// Line layout:  conn=<id> TAB <event> TAB key=value TAB key=value ...
// Values escape backslash, TAB, CR and LF as \\ \t \r \n and other control
// characters as \xNN (FreeTDS sends the server name as "host<NUL>instance"); text is UTF-8.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tds {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string escape_field(const std::string& s);

class Recorder {
public:
    explicit Recorder(const std::string& path);  // empty path = record nothing
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    void event(unsigned long conn, const std::string& name, const Fields& fields = {});

private:
    std::mutex mu_;
    std::FILE* f_ = nullptr;
};

}  // namespace tds
