// PRELOGIN and LOGIN7 messages: decoding what the client sends, building the PRELOGIN answer.
#pragma once

#include "bytes.hpp"

#include <string>

namespace tds {

struct Prelogin {
    bool has_version = false;
    std::uint32_t client_version = 0;
    int encryption = -1;  // client's ENCRYPTION byte, -1 if absent
    std::string instance;
    bool mars = false;
};

// Throws ProtocolError on malformed option tables.
Prelogin parse_prelogin(const Bytes& payload);
// Server answer: our VERSION, ENCRYPTION = not supported, INSTOPT match, no MARS.
Bytes build_prelogin_response();

struct Login7 {
    std::uint32_t tds_version = 0;  // as sent, e.g. 0x74000004
    std::uint32_t packet_size = 0;
    std::string host_name;
    std::string user_name;
    std::string password;  // decoded; never written anywhere
    std::string app_name;
    std::string server_name;
    std::string library_name;
    std::string language;
    std::string database;
    bool sspi = false;
};

// Throws ProtocolError when the fixed part or an offset/length points outside the message.
Login7 parse_login7(const Bytes& payload);
// The password bytes on the wire are nibble-swapped and XORed with 0xA5.
std::string decode_password(const std::uint8_t* data, std::size_t nbytes);

}  // namespace tds
