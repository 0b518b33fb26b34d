/*
 * Speaks TDS to the server over a plain socket and takes the answers apart. The request functions
 * build payloads, Client::send_packet frames them, and read_message joins the packets of an answer
 * into the payload that decode_tokens turns into tokens; log_in runs that whole path. Reads wait
 * in poll() with a time limit and note arrival times and recv() counts, so tests can look at
 * pacing as well as content. Browser answers are parsed separately from a string, without using a
 * Client.
 */
#include "tds_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tdstest {

using tds::ByteReader;
using tds::ByteWriter;
using tds::ProtocolError;

// Negative when b is earlier than a.
double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// ------------------------------------------------------------ requests

namespace {

Bytes ucs2(const std::string& s) {
    ByteWriter w;
    w.ucs2(s);
    return w.data();
}

// ALL_HEADERS with one transaction descriptor header (TDS 7.2+).
void all_headers(ByteWriter& w) {
    // Total length, counting these four bytes: 4 + 18 = 22.
    w.u32le(22);
    // Length of the one header, counting itself: 4 for the length, 2 for the type, 8 for the
    // descriptor and 4 for the request count.
    w.u32le(18);
    w.u16le(2);
    for (int i = 0; i < 8; ++i) w.u8(0);  // transaction descriptor
    w.u32le(1);                           // outstanding requests
}

}  // namespace

Bytes prelogin_request() {
    // VERSION (6 bytes at 11), ENCRYPTION (1 byte at 17, off), terminator.
    return {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF, 9, 0, 0, 0, 0, 0, 0};
}

// Lays out a 94-byte fixed part followed by the three strings. Slots of the other LOGIN7 fields
// stay zero, which gives them length 0.
Bytes login7_request(const std::string& user, const std::string& password, const std::string& database) {
    Bytes pw = ucs2(password);
    // Swaps the two halves of each byte, then XORs with 0xA5. The letter a (0x61) becomes 0x16 and
    // then 0xB3; its zero high byte becomes 0xA5.
    for (auto& b : pw) b = std::uint8_t((((b << 4) & 0xF0) | ((b >> 4) & 0x0F)) ^ 0xA5);
    // Offset slots of the fixed part: user name, password, database.
    const std::pair<std::size_t, Bytes> fields[] = {{40, ucs2(user)}, {44, pw}, {68, ucs2(database)}};
    Bytes l(94, 0);
    l[4] = 0x04;  // TDS 7.4: 0x74000004, little-endian
    l[7] = 0x74;
    // Offsets count bytes from the start of the payload, while lengths count two-byte characters.
    // The user name sa gets offset 94 and length 2, and takes 4 bytes, so the password starts at
    // 98.
    std::size_t off = l.size();
    for (const auto& f : fields) {
        l[f.first] = std::uint8_t(off);
        l[f.first + 1] = std::uint8_t(off >> 8);
        std::size_t nchars = f.second.size() / 2;
        l[f.first + 2] = std::uint8_t(nchars);
        l[f.first + 3] = std::uint8_t(nchars >> 8);
        l.insert(l.end(), f.second.begin(), f.second.end());
        off += f.second.size();
    }
    // The total length goes in last, once the strings have been added, as four little-endian
    // bytes.
    for (int i = 0; i < 4; ++i) l[std::size_t(i)] = std::uint8_t(l.size() >> (8 * i));
    return l;
}

Bytes sql_batch_request(const std::string& sql) {
    ByteWriter w;
    all_headers(w);
    w.ucs2(sql);
    return w.data();
}

Bytes rpc_request(const std::string& proc_name) {
    ByteWriter w;
    all_headers(w);
    // The name is preceded by its length in two-byte units, not in bytes.
    w.u16le(std::uint16_t(ucs2(proc_name).size() / 2));
    w.ucs2(proc_name);
    w.u16le(0);  // option flags
    return w.data();
}

// ------------------------------------------------------------ the client

Client::Client(const std::string& addr, int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

Client::~Client() { close(fd_); }

// MSG_NOSIGNAL keeps a connection the server has closed from raising SIGPIPE in the test process.
void Client::send_raw(const Bytes& b) { send(fd_, b.data(), b.size(), MSG_NOSIGNAL); }

// Sends the payload as one packet without splitting it. The big-endian length includes the 8-byte
// header, so 18 payload bytes give 26; being 16 bits wide, it limits the payload to 65527 bytes. A
// status without bit 0x01 announces that more packets follow.
void Client::send_packet(std::uint8_t type, const Bytes& payload, std::uint8_t status) {
    std::size_t len = payload.size() + 8;
    Bytes p = {type, status, std::uint8_t(len >> 8), std::uint8_t(len), 0, 0, 1, 0};
    p.insert(p.end(), payload.begin(), payload.end());
    send_raw(p);
}

bool Client::read_exact(std::size_t n, Bytes& out, int wait_ms, int& recv_calls, Clock::time_point* first) {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd_, POLLIN, 0};
        // The limit applies to each wait, not to the whole read: a server that drips bytes may
        // take far longer than wait_ms in total.
        if (poll(&p, 1, wait_ms) <= 0) return false;
        ssize_t r = recv(fd_, out.data() + got, n - got, 0);
        if (r <= 0) return false;
        // Taken after the first successful recv(), so it marks when the data was read here.
        if (first && got == 0) *first = Clock::now();
        ++recv_calls;
        got += std::size_t(r);
    }
    return true;
}

bool Client::read_packet(Packet& p, int wait_ms, Clock::time_point* first_byte) {
    p = Packet{};
    Bytes hdr;
    if (!read_exact(8, hdr, wait_ms, p.recv_calls, first_byte)) return false;
    std::size_t len = std::size_t((hdr[2] << 8) | hdr[3]);
    // A length below the header's own size would make len - 8 wrap round to a huge unsigned
    // number.
    if (len < 8) return false;
    // The first-byte time is not requested here because the header read has already set it. For a
    // packet with no payload this returns true without waiting.
    if (!read_exact(len - 8, p.payload, wait_ms, p.recv_calls, nullptr)) return false;
    p.arrived = Clock::now();
    p.type = hdr[0];
    p.status = hdr[1];
    p.wire = hdr;
    p.wire.insert(p.wire.end(), p.payload.begin(), p.payload.end());
    return true;
}

// On false, m still holds the packets that arrived whole before the failure, so a test can examine
// an answer that was cut off.
bool Client::read_message(Received& m, int wait_ms) {
    m = Received{};
    for (;;) {
        Packet p;
        Clock::time_point first;
        if (!read_packet(p, wait_ms, &first)) return false;
        // Later packets have their own first byte; the message keeps that of its first packet.
        if (m.packets.empty()) m.first_byte = first;
        m.payload.insert(m.payload.end(), p.payload.begin(), p.payload.end());
        m.wire.insert(m.wire.end(), p.wire.begin(), p.wire.end());
        m.recv_calls += p.recv_calls;
        m.arrived = p.arrived;
        bool last = p.eom();
        m.packets.push_back(std::move(p));
        if (last) return true;
    }
}

bool Client::read_message(Bytes& payload, int wait_ms) {
    Received m;
    bool ok = read_message(m, wait_ms);
    // Copied on failure too, so payload may hold the start of an incomplete message.
    payload = m.payload;
    return ok;
}

// Sends the login only after the PRELOGIN answer has come in, without looking at that answer's
// content. An ERROR token means refusal even if LOGINACK came before it. Throws ProtocolError when
// decode_tokens can't read the login answer.
bool Client::log_in(const std::string& user, const std::string& password, const std::string& database) {
    Bytes answer;
    send_packet(18, prelogin_request());
    if (!read_message(answer)) return false;
    send_packet(16, login7_request(user, password, database));
    if (!read_message(answer)) return false;
    bool ack = false;
    for (const Token& t : decode_tokens(answer)) {
        if (t.type == kError) return false;
        if (t.type == kLoginAck) ack = true;
    }
    return ack;
}

bool Client::closed_by_server(int wait_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char c;
    // Either data or a close wakes poll(). If data came, one byte of it is consumed here, so the
    // stream can't be read as packets afterwards.
    return recv(fd_, &c, 1, 0) <= 0;
}

bool Client::has_data_within(int wait_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char c;
    // MSG_PEEK leaves the byte in place for the next read_packet. A close also wakes poll(), but
    // recv() then returns 0 and the answer is false.
    return recv(fd_, &c, 1, MSG_PEEK) > 0;
}

// ------------------------------------------------------------ decoding answers

namespace {

constexpr std::uint8_t kTypeNVarChar = 0xE7;
constexpr std::uint8_t kTypeVarChar = 0xA7;
constexpr std::uint8_t kTypeIntN = 0x26;

}  // namespace

// Walks the stream token by token. Tokens carry no common length, so each case must consume
// exactly its own bytes or the next type byte is read from the wrong place.
std::vector<Token> decode_tokens(const Bytes& stream) {
    std::vector<Token> out;
    std::vector<std::uint8_t> columns;  // types of the last COLMETADATA
    ByteReader r(stream);
    while (!r.at_end()) {
        Token t;
        t.type = r.u8();
        switch (t.type) {
            case kColMetadata: {
                std::uint16_t n = r.u16le();
                columns.clear();
                // A column count of 0xFFFF means that no metadata follows, so the column list is
                // left empty.
                for (std::uint16_t i = 0; i < n && n != 0xFFFF; ++i) {
                    r.skip(4 + 2);  // user type, flags
                    std::uint8_t type = r.u8();
                    if (type == kTypeNVarChar || type == kTypeVarChar) {
                        r.skip(2 + 5);  // max length, collation
                    } else if (type == kTypeIntN) {
                        r.skip(1);
                    } else {
                        throw ProtocolError("unexpected column type");
                    }
                    r.ucs2(r.u8());  // column name
                    columns.push_back(type);
                }
                break;
            }
            case kRow:
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    if (columns[i] == kTypeIntN) {
                        std::uint8_t len = r.u8();
                        // A 4-byte value goes into size. NULL has length 0 and leaves size at 0;
                        // other widths are skipped.
                        if (len == 4) t.size = std::int32_t(r.u32le());
                        else r.skip(len);
                        continue;
                    }
                    std::uint16_t len = r.u16le();
                    if (len == 0xFFFF) continue;  // NULL
                    Bytes v = r.bytes(len);
                    // Only the first column supplies the name; the others are still read to reach
                    // the next value.
                    if (i == 0) t.name = tds::utf16le_to_utf8(v.data(), v.size());
                }
                break;
            case kDone: case kDoneProc: case kDoneInProc:
                t.status = r.u16le();
                r.u16le();  // current command
                // The row count is 8 bytes wide from TDS 7.2 on.
                t.count = r.u64le();
                break;
            case 0x79:  // RETURNSTATUS
                r.u32le();
                break;
            case kError: case 0xAB: {  // ERROR, INFO
                std::uint16_t len = r.u16le();
                Bytes body = r.bytes(len);
                // The number is at the front of the body. Reading the body by its stated length
                // first steps past the remaining fields without decoding them.
                t.number = ByteReader(body).u32le();
                break;
            }
            case kLoginAck: case 0xE3:  // LOGINACK, ENVCHANGE
                // The inner call reads the length, which skip() then uses to pass over the body.
                r.skip(r.u16le());
                break;
            default:
                // Without knowing the token's layout there is no way to find where the next one
                // starts.
                throw ProtocolError("unexpected token " + std::to_string(t.type));
        }
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> row_names(const std::vector<Token>& tokens) {
    std::vector<std::string> names;
    for (const Token& t : tokens)
        if (t.type == kRow) names.push_back(t.name);
    return names;
}

// Checks the header, then reads key and value pairs up to the end. Early returns leave valid
// false, with problem set and the instances completed so far kept. After a correct header, the
// body A;1;; gives one instance with the pair A and 1.
SsrpAnswer parse_ssrp_answer(const std::string& d) {
    SsrpAnswer a;
    if (d.size() < 3 || static_cast<unsigned char>(d[0]) != 0x05) {
        a.problem = "no 0x05 header";
        return a;
    }
    // The casts to unsigned char stop bytes from 0x80 up from being sign-extended where char is
    // signed.
    a.stated_length = static_cast<unsigned char>(d[1]) | (std::size_t(static_cast<unsigned char>(d[2])) << 8);
    if (a.stated_length != d.size() - 3) {
        a.problem = "length field " + std::to_string(a.stated_length) + " but " + std::to_string(d.size() - 3) +
                    " bytes follow";
        return a;
    }
    std::size_t p = 3;
    while (p < d.size()) {
        std::vector<std::pair<std::string, std::string>> instance;
        for (;;) {
            std::size_t key_end = d.find(';', p);
            if (key_end == std::string::npos) {
                a.problem = "instance " + std::to_string(a.instances.size() + 1) + " not closed by ';;'";
                return a;
            }
            if (key_end == p) {  // the empty key closes the instance
                ++p;
                break;
            }
            // An empty value is allowed: in K;;; the first two semicolons end the key and its
            // empty value, and the third closes the instance.
            std::size_t value_end = d.find(';', key_end + 1);
            if (value_end == std::string::npos) {
                a.problem = "key without a value in instance " + std::to_string(a.instances.size() + 1);
                return a;
            }
            instance.emplace_back(d.substr(p, key_end - p), d.substr(key_end + 1, value_end - key_end - 1));
            p = value_end + 1;
        }
        a.instances.push_back(std::move(instance));
    }
    // A stated length of 0 passes the length check but brings no instance, so it is rejected here.
    a.valid = !a.instances.empty();
    if (!a.valid) a.problem = "no instance";
    return a;
}

// The first match wins when a key is repeated. An absent key and an empty value look the same to
// the caller.
std::string ssrp_field(const std::vector<std::pair<std::string, std::string>>& instance, const std::string& key) {
    for (const auto& kv : instance)
        if (kv.first == key) return kv.second;
    return {};
}

}  // namespace tdstest

