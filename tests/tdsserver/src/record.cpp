#include "record.hpp"

#include <stdexcept>

namespace tds {

std::string escape_field(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

Recorder::Recorder(const std::string& path) {
    if (path.empty()) return;
    f_ = std::fopen(path.c_str(), "a");
    if (!f_) throw std::runtime_error("cannot open record file " + path);
}

Recorder::~Recorder() {
    if (f_) std::fclose(f_);
}

void Recorder::event(unsigned long conn, const std::string& name, const Fields& fields) {
    if (!f_) return;
    std::string line = "conn=" + std::to_string(conn) + "\t" + name;
    for (const auto& kv : fields) line += "\t" + kv.first + "=" + escape_field(kv.second);
    line += "\n";
    std::lock_guard<std::mutex> lock(mu_);
    std::fwrite(line.data(), 1, line.size(), f_);
    std::fflush(f_);
}

}  // namespace tds
