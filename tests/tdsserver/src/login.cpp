#include "login.hpp"

namespace tds {

Prelogin parse_prelogin(const Bytes& payload) {
    Prelogin p;
    ByteReader r(payload);
    for (int guard = 0; guard < 64; ++guard) {
        std::uint8_t token = r.u8();
        if (token == 0xFF) return p;
        std::uint16_t off = r.u16be();
        std::uint16_t len = r.u16be();
        if (std::size_t(off) + len > payload.size()) throw ProtocolError("prelogin option outside message");
        ByteReader v(payload.data() + off, len);
        switch (token) {
            case 0:  // VERSION
                if (len >= 4) {
                    p.has_version = true;
                    p.client_version = (std::uint32_t(v.u8()) << 24) | (std::uint32_t(v.u8()) << 16);
                    p.client_version |= v.u16be();
                }
                break;
            case 1:  // ENCRYPTION
                if (len >= 1) p.encryption = v.u8();
                break;
            case 2: {  // INSTOPT
                std::string s;
                while (!v.at_end()) {
                    char c = char(v.u8());
                    if (c == 0) break;
                    s.push_back(c);
                }
                p.instance = s;
                break;
            }
            case 4:  // MARS
                if (len >= 1) p.mars = v.u8() != 0;
                break;
            default:
                break;
        }
    }
    throw ProtocolError("prelogin option table without terminator");
}

Bytes build_prelogin_response() {
    // Options: VERSION(6) ENCRYPTION(1) INSTOPT(1) THREADID(0) MARS(1), terminator.
    struct Opt {
        std::uint8_t token;
        Bytes value;
    };
    const Opt opts[] = {
        {0, {10, 50, 0x06, 0x40, 0, 0}},  // 10.50.1600.0
        {1, {2}},                         // ENCRYPT_NOT_SUP
        {2, {0}},                         // instance matches
        {3, {}},
        {4, {0}},
    };
    const std::size_t n = sizeof(opts) / sizeof(opts[0]);
    ByteWriter w;
    std::size_t off = n * 5 + 1;
    for (const Opt& o : opts) {
        w.u8(o.token);
        w.u16be(std::uint16_t(off));
        w.u16be(std::uint16_t(o.value.size()));
        off += o.value.size();
    }
    w.u8(0xFF);
    for (const Opt& o : opts) w.raw(o.value);
    return w.data();
}

std::string decode_password(const std::uint8_t* data, std::size_t nbytes) {
    Bytes plain(nbytes);
    for (std::size_t i = 0; i < nbytes; ++i) {
        std::uint8_t b = data[i] ^ 0xA5;
        plain[i] = std::uint8_t(((b << 4) & 0xF0) | ((b >> 4) & 0x0F));
    }
    return utf16le_to_utf8(plain.data(), plain.size());
}

Login7 parse_login7(const Bytes& payload) {
    constexpr std::size_t kFixed70 = 86;  // TDS 7.0 has no ChangePassword/cbSSPILong fields
    if (payload.size() < kFixed70) throw ProtocolError("LOGIN7 shorter than its fixed part");
    ByteReader r(payload);
    Login7 l;
    std::uint32_t total = r.u32le();
    if (total > payload.size() || total < kFixed70) throw ProtocolError("LOGIN7 length field out of range");
    l.tds_version = r.u32le();
    l.packet_size = r.u32le();
    r.skip(4 + 4 + 4);  // client program version, PID, connection id
    r.skip(1);          // OptionFlags1
    std::uint8_t flags2 = r.u8();
    l.sspi = (flags2 & 0x80) != 0;
    r.skip(1 + 1 + 4 + 4);  // TypeFlags, OptionFlags3, time zone, LCID
    if (r.pos() != 36) throw ProtocolError("LOGIN7 fixed part misparsed");

    auto field = [&](std::size_t at, bool password = false) -> std::string {
        ByteReader f(payload.data(), total);
        f.seek(at);
        std::uint16_t off = f.u16le();
        std::uint16_t nchars = f.u16le();
        if (nchars == 0) return {};
        std::size_t nbytes = std::size_t(nchars) * 2;
        if (off < kFixed70 || std::size_t(off) + nbytes > total) throw ProtocolError("LOGIN7 field outside message");
        if (password) return decode_password(payload.data() + off, nbytes);
        return utf16le_to_utf8(payload.data() + off, nbytes);
    };
    l.host_name = field(36);
    l.user_name = field(40);
    l.password = field(44, true);
    l.app_name = field(48);
    l.server_name = field(52);
    l.library_name = field(60);
    l.language = field(64);
    l.database = field(68);
    return l;
}

}  // namespace tds
