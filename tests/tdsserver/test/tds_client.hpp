// Test support: a raw TDS client over a loopback socket, the requests it sends,
// and a decoder for the answers the tests look into (sp_databases, DONE, errors).
#pragma once

#include "bytes.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tdstest {

using tds::Bytes;
using Clock = std::chrono::steady_clock;

// Milliseconds from a to b.
double ms_between(Clock::time_point a, Clock::time_point b);

// ------------------------------------------------------------ requests

// PRELOGIN with VERSION and ENCRYPTION off.
Bytes prelogin_request();
// LOGIN7 for TDS 7.4 (0x74000004) with the password encoded as clients do.
Bytes login7_request(const std::string& user, const std::string& password, const std::string& database);
// SQL batch payload for TDS 7.2+ (with ALL_HEADERS).
Bytes sql_batch_request(const std::string& sql);
// RPC payload calling a procedure by name, without parameters (TDS 7.2+).
Bytes rpc_request(const std::string& proc_name);

// ------------------------------------------------------------ the client

// One packet as it arrived: header fields, payload, when its last byte came,
// and how many recv() calls brought it in.
struct Packet {
    std::uint8_t type = 0;
    std::uint8_t status = 0;
    Bytes wire;  // header and payload, as received
    Bytes payload;
    Clock::time_point arrived;
    int recv_calls = 0;
    bool eom() const { return (status & 0x01) != 0; }
};

// One whole message: its packets, joined payload and wire bytes.
struct Received {
    std::vector<Packet> packets;
    Bytes payload;
    Bytes wire;
    Clock::time_point first_byte;  // when the first byte of the message came
    Clock::time_point arrived;     // when its last byte came
    int recv_calls = 0;
};

class Client {
public:
    Client(const std::string& addr, int port);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    void send_raw(const Bytes& b);
    void send_packet(std::uint8_t type, const Bytes& payload, std::uint8_t status = 1);
    // An attention (cancel) packet.
    void send_attention() { send_packet(6, {}); }
    // Reads one packet; false on close or when nothing comes within wait_ms.
    // first_byte, when given, is set to when the packet's first byte came.
    bool read_packet(Packet& p, int wait_ms = 3000, Clock::time_point* first_byte = nullptr);
    // Reads packets up to and including one with the end-of-message flag.
    bool read_message(Received& m, int wait_ms = 3000);
    bool read_message(Bytes& payload, int wait_ms = 3000);
    // PRELOGIN then LOGIN7; true when the login was accepted (LOGINACK, no error).
    bool log_in(const std::string& user, const std::string& password, const std::string& database = "");
    // True when the server closes the connection within wait_ms.
    bool closed_by_server(int wait_ms);
    // True when any byte arrives within wait_ms.
    bool has_data_within(int wait_ms);

private:
    // Reads exactly n bytes, one recv() at a time, each as soon as it arrives.
    bool read_exact(std::size_t n, Bytes& out, int wait_ms, int& recv_calls, Clock::time_point* first);
    int fd_ = -1;
    bool connected_ = false;
};

// ------------------------------------------------------------ decoding answers

struct Token {
    std::uint8_t type = 0;
    // ROW of sp_databases: DATABASE_NAME, DATABASE_SIZE.
    std::string name;
    std::int64_t size = 0;
    // DONE, DONEPROC, DONEINPROC.
    std::uint16_t status = 0;
    std::uint64_t count = 0;
    // ERROR, INFO.
    std::uint32_t number = 0;
};

constexpr std::uint8_t kColMetadata = 0x81;
constexpr std::uint8_t kRow = 0xD1;
constexpr std::uint8_t kDone = 0xFD;
constexpr std::uint8_t kDoneProc = 0xFE;
constexpr std::uint8_t kDoneInProc = 0xFF;
constexpr std::uint8_t kLoginAck = 0xAD;
constexpr std::uint8_t kError = 0xAA;
constexpr std::uint16_t kDoneAttn = 0x20;

// Decodes a TDS 7.2+ token stream of the tokens this server sends. Rows are
// decoded with the columns of the last COLMETADATA (sp_databases' three).
// Throws tds::ProtocolError on anything else or on a token cut short.
std::vector<Token> decode_tokens(const Bytes& stream);
std::vector<std::string> row_names(const std::vector<Token>& tokens);

// ------------------------------------------------------------ SQL Server Browser

// A Browser answer taken apart: 0x05, a 16-bit little-endian length that must
// match the rest, then per instance key;value; pairs closed by one more ';'.
struct SsrpAnswer {
    bool valid = false;
    std::string problem;  // why it is not a valid answer
    std::size_t stated_length = 0;
    std::vector<std::vector<std::pair<std::string, std::string>>> instances;  // pairs in the order sent
};
SsrpAnswer parse_ssrp_answer(const std::string& datagram);
// The value of key in one instance ("" when absent).
std::string ssrp_field(const std::vector<std::pair<std::string, std::string>>& instance, const std::string& key);

}  // namespace tdstest
