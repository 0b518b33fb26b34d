#include "tokens.hpp"

#include <cstdlib>

namespace tds {

const std::uint8_t kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

namespace {
constexpr std::uint8_t kTokEnvChange = 0xE3;
constexpr std::uint8_t kTokError = 0xAA;
constexpr std::uint8_t kTokInfo = 0xAB;
constexpr std::uint8_t kTokLoginAck = 0xAD;
constexpr std::uint8_t kTokColMetadata = 0x81;
constexpr std::uint8_t kTokRow = 0xD1;
constexpr std::uint8_t kTokReturnStatus = 0x79;

constexpr std::uint8_t kTypeNVarChar = 0xE7;
constexpr std::uint8_t kTypeVarChar = 0xA7;
constexpr std::uint8_t kTypeIntN = 0x26;

// Starts a token with a 2-byte length; returns where to patch the length.
std::size_t begin_sized(ByteWriter& w, std::uint8_t token) {
    w.u8(token);
    std::size_t at = w.size();
    w.u16le(0);
    return at;
}
void end_sized(ByteWriter& w, std::size_t at) { w.patch_u16le(at, std::uint16_t(w.size() - at - 2)); }
}  // namespace

void TokenStream::env_change_string(std::uint8_t type, const std::string& new_value, const std::string& old_value) {
    std::size_t at = begin_sized(w_, kTokEnvChange);
    w_.u8(type);
    w_.b_varchar(new_value);
    w_.b_varchar(old_value);
    end_sized(w_, at);
}

void TokenStream::env_change_collation() {
    std::size_t at = begin_sized(w_, kTokEnvChange);
    w_.u8(7);
    w_.u8(5);
    for (std::uint8_t b : kCollation) w_.u8(b);
    w_.u8(0);
    end_sized(w_, at);
}

void TokenStream::message(bool error, std::uint32_t number, std::uint8_t state, std::uint8_t cls,
                          const std::string& text, const std::string& server, const std::string& proc,
                          std::uint32_t line) {
    std::size_t at = begin_sized(w_, error ? kTokError : kTokInfo);
    w_.u32le(number);
    w_.u8(state);
    w_.u8(cls);
    w_.us_varchar(text);
    w_.b_varchar(server);
    w_.b_varchar(proc);
    if (tds72_)
        w_.u32le(line);
    else
        w_.u16le(std::uint16_t(line));
    end_sized(w_, at);
}

void TokenStream::login_ack(std::uint32_t tds_version, const std::string& prog_name, std::uint8_t major,
                            std::uint8_t minor, std::uint16_t build) {
    std::size_t at = begin_sized(w_, kTokLoginAck);
    w_.u8(1);  // interface: SQL_TSQL
    w_.u32be(tds_version);
    w_.b_varchar(prog_name);
    w_.u8(major);
    w_.u8(minor);
    w_.u16be(build);
    end_sized(w_, at);
}

void TokenStream::done(std::uint8_t token, std::uint16_t status, std::uint16_t cur_cmd, std::uint64_t rows) {
    w_.u8(token);
    w_.u16le(status);
    w_.u16le(cur_cmd);
    if (tds72_)
        w_.u64le(rows);
    else
        w_.u32le(std::uint32_t(rows));
}

void TokenStream::col_metadata(const std::vector<Column>& cols) {
    w_.u8(kTokColMetadata);
    w_.u16le(std::uint16_t(cols.size()));
    for (const Column& c : cols) {
        if (tds72_)
            w_.u32le(0);
        else
            w_.u16le(0);
        w_.u16le(c.nullable ? 0x0001 : 0x0000);
        switch (c.type) {
            case ColumnType::NVarChar:
                w_.u8(kTypeNVarChar);
                w_.u16le(std::uint16_t(c.max_len * 2));
                for (std::uint8_t b : kCollation) w_.u8(b);
                break;
            case ColumnType::VarChar:
                w_.u8(kTypeVarChar);
                w_.u16le(c.max_len);
                for (std::uint8_t b : kCollation) w_.u8(b);
                break;
            case ColumnType::Int:
                w_.u8(kTypeIntN);
                w_.u8(4);
                break;
        }
        w_.b_varchar(c.name);
    }
}

void TokenStream::row(const std::vector<Column>& cols, const std::vector<Cell>& cells) {
    w_.u8(kTokRow);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const Cell& cell = i < cells.size() ? cells[i] : Cell{};
        switch (cols[i].type) {
            case ColumnType::NVarChar: {
                if (!cell) {
                    w_.u16le(0xFFFF);
                    break;
                }
                std::u16string u = utf8_to_utf16(*cell);
                if (u.size() > cols[i].max_len) u.resize(cols[i].max_len);
                w_.u16le(std::uint16_t(u.size() * 2));
                for (char16_t ch : u) w_.u16le(std::uint16_t(ch));
                break;
            }
            case ColumnType::VarChar: {
                if (!cell) {
                    w_.u16le(0xFFFF);
                    break;
                }
                std::string s = cell->substr(0, cols[i].max_len);
                w_.u16le(std::uint16_t(s.size()));
                w_.raw(s);
                break;
            }
            case ColumnType::Int:
                if (!cell) {
                    w_.u8(0);
                } else {
                    w_.u8(4);
                    w_.u32le(std::uint32_t(std::strtol(cell->c_str(), nullptr, 10)));
                }
                break;
        }
    }
}

void TokenStream::return_status(std::int32_t value) {
    w_.u8(kTokReturnStatus);
    w_.u32le(std::uint32_t(value));
}

}  // namespace tds
