// Builders for the tokens of a TDS tabular-result stream.
#pragma once

#include "bytes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tds {

enum DoneStatus : std::uint16_t {
    kDoneFinal = 0x0000,
    kDoneMore = 0x0001,
    kDoneError = 0x0002,
    kDoneCount = 0x0010,
    kDoneAttn = 0x0020,
    kDoneSrvError = 0x0100,
};

enum class ColumnType { NVarChar, Int, VarChar };

struct Column {
    std::string name;
    ColumnType type;
    std::uint16_t max_len;  // in characters for strings
    bool nullable;
};

// A cell is either NULL or a value written as text (ints are parsed).
using Cell = std::optional<std::string>;

// Server collation sent in ENVCHANGE and column metadata: SQL_Latin1_General_CP1_CI_AS.
extern const std::uint8_t kCollation[5];

class TokenStream {
public:
    // tds_version as the client sent it in LOGIN7 (0 until login).
    explicit TokenStream(std::uint32_t tds_version) : tds72_(is_tds72(tds_version)) {}
    static bool is_tds72(std::uint32_t v) { return (v >> 24) >= 0x72; }

    Bytes& data() { return w_.data(); }
    std::size_t size() const { return w_.size(); }

    void env_change_string(std::uint8_t type, const std::string& new_value, const std::string& old_value);
    void env_change_collation();
    void message(bool error, std::uint32_t number, std::uint8_t state, std::uint8_t cls, const std::string& text,
                 const std::string& server, const std::string& proc = "", std::uint32_t line = 1);
    void login_ack(std::uint32_t tds_version, const std::string& prog_name, std::uint8_t major, std::uint8_t minor,
                   std::uint16_t build);
    void done(std::uint8_t token, std::uint16_t status, std::uint16_t cur_cmd, std::uint64_t rows);
    void done(std::uint16_t status, std::uint16_t cur_cmd, std::uint64_t rows) { done(0xFD, status, cur_cmd, rows); }
    void col_metadata(const std::vector<Column>& cols);
    void row(const std::vector<Column>& cols, const std::vector<Cell>& cells);
    void return_status(std::int32_t value);

private:
    bool tds72_;
    ByteWriter w_;
};

}  // namespace tds
