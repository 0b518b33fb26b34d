#include "requests.hpp"

namespace tds {

std::size_t skip_all_headers(const Bytes& payload, bool tds72) {
    if (!tds72 || payload.size() < 4) return 0;
    ByteReader r(payload);
    std::uint32_t total = r.u32le();
    // ALL_HEADERS carries its own total length, which includes these 4 bytes.
    if (total < 4 || total > payload.size()) throw ProtocolError("ALL_HEADERS length out of range");
    return total;
}

std::string parse_sql_batch(const Bytes& payload, bool tds72) {
    std::size_t off = skip_all_headers(payload, tds72);
    std::size_t n = (payload.size() - off) & ~std::size_t(1);
    return utf16le_to_utf8(payload.data() + off, n);
}

namespace {

const char* well_known_proc(std::uint16_t id) {
    switch (id) {
        case 1: return "sp_cursor";
        case 2: return "sp_cursoropen";
        case 3: return "sp_cursorprepare";
        case 4: return "sp_cursorexecute";
        case 5: return "sp_cursorprepexec";
        case 6: return "sp_cursorunprepare";
        case 7: return "sp_cursorfetch";
        case 8: return "sp_cursoroption";
        case 9: return "sp_cursorclose";
        case 10: return "sp_executesql";
        case 11: return "sp_prepare";
        case 12: return "sp_execute";
        case 13: return "sp_prepexec";
        case 14: return "sp_prepexecrpc";
        case 15: return "sp_unprepare";
        default: return "";
    }
}

bool has_collation(std::uint8_t t) { return t == 0xE7 || t == 0xA7 || t == 0xEF || t == 0xAF || t == 0x63 || t == 0x23; }
bool is_unicode(std::uint8_t t) { return t == 0xE7 || t == 0xEF || t == 0x63; }

std::optional<std::string> as_text(std::uint8_t type, const Bytes& v) {
    if (is_unicode(type)) return utf16le_to_utf8(v.data(), v.size() & ~std::size_t(1));
    if (has_collation(type)) return std::string(v.begin(), v.end());
    return std::nullopt;
}

// Reads one parameter; returns false when its type is not understood.
bool read_param(ByteReader& r, RpcParam& p) {
    std::uint8_t name_len = r.u8();
    p.name = r.ucs2(name_len);
    r.u8();  // status flags
    p.type = r.u8();
    switch (p.type) {
        // Fixed-length types.
        case 0x30: r.skip(1); return true;  // tinyint
        case 0x32: r.skip(1); return true;  // bit
        case 0x34: r.skip(2); return true;  // smallint
        case 0x38: r.skip(4); return true;  // int
        case 0x3B: r.skip(4); return true;  // real
        case 0x3E: r.skip(8); return true;  // float
        case 0x7F: r.skip(8); return true;  // bigint
        // One-byte length types.
        case 0x24: case 0x26: case 0x68: case 0x6D: case 0x6E: case 0x6F: {
            r.u8();  // max length
            std::uint8_t len = r.u8();
            r.skip(len);
            return true;
        }
        // Two-byte length types, possibly PLP when the max length is 0xFFFF.
        case 0xE7: case 0xA7: case 0xEF: case 0xAF: case 0xA5: case 0xAD: {
            std::uint16_t max_len = r.u16le();
            if (has_collation(p.type)) r.skip(5);
            if (max_len == 0xFFFF) {
                std::uint64_t total = r.u64le();
                if (total == 0xFFFFFFFFFFFFFFFFull) return true;  // NULL
                Bytes v;
                for (;;) {
                    std::uint32_t chunk = r.u32le();
                    if (chunk == 0) break;
                    Bytes part = r.bytes(chunk);
                    v.insert(v.end(), part.begin(), part.end());
                }
                p.text = as_text(p.type, v);
            } else {
                std::uint16_t len = r.u16le();
                if (len == 0xFFFF) return true;  // NULL
                p.text = as_text(p.type, r.bytes(len));
            }
            return true;
        }
        // text/ntext/image: four-byte lengths.
        case 0x23: case 0x63: case 0x22: {
            r.u32le();  // max length
            if (has_collation(p.type)) r.skip(5);
            std::uint32_t len = r.u32le();
            if (len == 0xFFFFFFFFu) return true;
            p.text = as_text(p.type, r.bytes(len));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

RpcRequest parse_rpc(const Bytes& payload, bool tds72) {
    ByteReader r(payload);
    r.seek(skip_all_headers(payload, tds72));
    RpcRequest req;
    std::uint16_t name_len = r.u16le();
    if (name_len == 0xFFFF) {
        req.proc_id = r.u16le();
        req.proc_name = well_known_proc(req.proc_id);
    } else {
        req.proc_name = r.ucs2(name_len);
    }
    r.u16le();  // option flags
    try {
        while (!r.at_end()) {
            std::uint8_t next = payload[r.pos()];
            if (next == 0x80 || next == 0xFF || next == 0xFE) break;  // next RPC in the same message
            RpcParam p;
            if (!read_param(r, p)) break;
            req.params.push_back(std::move(p));
        }
    } catch (const ProtocolError&) {
        // Keep the parameters decoded so far.
    }
    return req;
}

}  // namespace tds
