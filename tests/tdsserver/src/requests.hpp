// Decoding SQL batch and RPC request messages.
#pragma once

#include "bytes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tds {

// Byte offset of the SQL text/RPC body: skips the ALL_HEADERS block when present.
std::size_t skip_all_headers(const Bytes& payload, bool tds72);

// The UTF-8 text of a SQL batch message.
std::string parse_sql_batch(const Bytes& payload, bool tds72);

struct RpcParam {
    std::string name;
    std::uint8_t type = 0;
    std::optional<std::string> text;  // string parameters only; nullopt for NULL or other types
};

struct RpcRequest {
    std::string proc_name;  // name as sent, or the well-known name of a procedure id
    std::uint16_t proc_id = 0;
    std::vector<RpcParam> params;  // as many as could be decoded
};

// Throws ProtocolError when even the procedure name cannot be read.
RpcRequest parse_rpc(const Bytes& payload, bool tds72);

}  // namespace tds
