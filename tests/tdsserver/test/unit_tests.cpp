// In-process checks of the decoders and parsers, including that they survive hostile bytes.
#include "bytes.hpp"
#include "config.hpp"
#include "login.hpp"
#include "record.hpp"
#include "requests.hpp"
#include "statements.hpp"
#include "tds_client.hpp"
#include "tokens.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tds;

namespace {

// What a client does to a password: nibble swap, then XOR 0xA5, on the UTF-16LE bytes.
Bytes encode_password(const std::string& utf8) {
    ByteWriter w;
    w.ucs2(utf8);
    Bytes b = w.data();
    for (auto& x : b) x = std::uint8_t((((x << 4) & 0xF0) | ((x >> 4) & 0x0F)) ^ 0xA5);
    return b;
}

Bytes build_login7(const std::string& user, const std::string& password, const std::string& db) {
    std::vector<std::pair<std::size_t, Bytes>> fields;  // offset slot -> bytes
    auto ucs = [](const std::string& s) { ByteWriter w; w.ucs2(s); return w.data(); };
    fields = {{40, ucs(user)}, {44, encode_password(password)}, {68, ucs(db)}};
    Bytes l(94, 0);
    l[4] = 0x04; l[7] = 0x74;
    std::size_t off = 94;
    for (auto& f : fields) {
        l[f.first] = std::uint8_t(off); l[f.first + 1] = std::uint8_t(off >> 8);
        std::size_t n = f.second.size() / 2;
        l[f.first + 2] = std::uint8_t(n); l[f.first + 3] = std::uint8_t(n >> 8);
        l.insert(l.end(), f.second.begin(), f.second.end());
        off += f.second.size();
    }
    for (int i = 0; i < 4; ++i) l[i] = std::uint8_t(l.size() >> (8 * i));
    return l;
}

TEST(Login7, DecodesFieldsAndPassword) {
    const std::string passwords[] = {"", "p;w'd\" x", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", std::string(128, 'z')};
    for (const std::string& pw : passwords) {
        Login7 l = parse_login7(build_login7("sa", pw, "VELKOR_Data"));
        EXPECT_EQ(l.user_name, "sa");
        EXPECT_EQ(l.database, "VELKOR_Data");
        EXPECT_TRUE(l.password == pw) << "password decoded wrongly (length " << pw.size() << ")";
        EXPECT_EQ(l.tds_version, 0x74000004u);
    }
}

// Every prefix and many random corruptions either parse or raise ProtocolError.
template <typename Parse>
void survives_hostile_input(const Bytes& valid, Parse parse) {
    for (std::size_t n = 0; n <= valid.size(); ++n) {
        Bytes cut(valid.begin(), valid.begin() + std::ptrdiff_t(n));
        try { parse(cut); } catch (const ProtocolError&) {}
    }
    std::mt19937 rng(12345);
    for (int i = 0; i < 3000; ++i) {
        Bytes b = valid;
        for (int k = 0; k < 4; ++k) b[rng() % b.size()] = std::uint8_t(rng());
        try { parse(b); } catch (const ProtocolError&) {}
    }
}

TEST(Robustness, ParsersSurviveTruncationAndCorruption) {
    survives_hostile_input(build_login7("sa", "secret", "master"), [](const Bytes& b) { parse_login7(b); });
    survives_hostile_input(build_prelogin_response(), [](const Bytes& b) { parse_prelogin(b); });
    ByteWriter rpc;
    rpc.u32le(22); rpc.u32le(18); rpc.u16le(2); for (int i = 0; i < 12; ++i) rpc.u8(0);
    rpc.u16le(0xFFFF); rpc.u16le(10); rpc.u16le(0);
    rpc.u8(0); rpc.u8(0); rpc.u8(0xE7); rpc.u16le(8000); for (int i = 0; i < 5; ++i) rpc.u8(0);
    rpc.u16le(4); rpc.ucs2("go");
    survives_hostile_input(rpc.data(), [](const Bytes& b) { parse_rpc(b, true); });
    survives_hostile_input(rpc.data(), [](const Bytes& b) { parse_sql_batch(b, true); });
}

TEST(Rpc, ExecuteSqlStatementIsDecoded) {
    ByteWriter w;
    w.u32le(22); w.u32le(18); w.u16le(2); for (int i = 0; i < 12; ++i) w.u8(0);
    w.u16le(0xFFFF); w.u16le(10); w.u16le(0);
    const std::string stmt = "RESTORE DATABASE [x] FROM DISK = N'\xC3\xA4.bak'";
    ByteWriter text; text.ucs2(stmt);
    w.u8(0); w.u8(0); w.u8(0xE7); w.u16le(8000); for (int i = 0; i < 5; ++i) w.u8(0);
    w.u16le(std::uint16_t(text.size())); w.raw(text.data());
    RpcRequest r = parse_rpc(w.data(), true);
    EXPECT_EQ(r.proc_name, "sp_executesql");
    ASSERT_EQ(r.params.size(), 1u);
    ASSERT_TRUE(r.params[0].text.has_value());
    EXPECT_EQ(*r.params[0].text, stmt);
}

TEST(Prelogin, AnswerSaysEncryptionNotSupported) {
    Prelogin p = parse_prelogin(build_prelogin_response());
    EXPECT_EQ(p.encryption, 2);
    EXPECT_TRUE(p.has_version);
}

struct SpDatabasesCase { const char* sql; bool match; };

TEST(Statements, RecognisesSpDatabasesSpellings) {
    const SpDatabasesCase cases[] = {
        {"EXEC sp_databases", true}, {"exec sp_databases;", true}, {"  EXECUTE\n\tsp_databases  ", true},
        {"exec [sp_databases]", true}, {"EXEC dbo.sp_databases", true}, {"EXEC master.dbo.sp_databases", true},
        {"EXEC sp_databasesx", false}, {"sp_databases", false}, {"EXEC sp_databases 1", false},
        {"SELECT 'EXEC sp_databases'", false}, {"EXECsp_databases", false}};
    for (const auto& c : cases) EXPECT_EQ(is_exec_sp_databases(c.sql), c.match) << c.sql;
}

struct ConfigCase { const char* name; const char* text; bool valid; };

TEST(Config, ParsesAndRejects) {
    const ConfigCase cases[] = {
        {"empty", "", true},
        {"full", "account sa\npassword  a b;c'\"\nallow Db1, Db2\ndatabase Db1\ndatabase Db2\n"
                 "restore error 3201 Cannot open.\ndelay_login_ms 10\ndrop_mid_result yes\n", true},
        {"comments and CRLF", "# c\r\ndatabase master\r\n", true},
        {"password before account", "password x\n", false},
        {"unknown key", "colour blue\n", false},
        {"bad number", "delay_batch_ms soon\n", false},
        {"bad bool", "refuse_connections maybe\n", false},
        {"restore without number", "restore error oops\n", false},
        {"slow answers", "drip_prelogin_ms 5\ndrip_login_ms 0\ndrip_rows_ms 1000\nignore_cancel on\nfiller_databases 100000\n", true},
        {"filler over the cap", "filler_databases 100001\n", false},
        {"negative drip", "drip_rows_ms -1\n", false},
        {"drip not a number", "drip_login_ms 5ms\n", false},
        {"ignore_cancel not a bool", "ignore_cancel sometimes\n", false},
        {"refused listing", "listing error 229 The EXECUTE permission was denied.\n", true},
        {"listing neither ok nor error", "listing maybe\n", false},
        {"listing error without number", "listing error denied\n", false}};
    for (const auto& c : cases) {
        bool ok = true;
        try { parse_config(c.text); } catch (const std::exception&) { ok = false; }
        EXPECT_EQ(ok, c.valid) << c.name;
    }
    Config cfg = parse_config(cases[1].text);
    ASSERT_EQ(cfg.accounts.size(), 1u);
    EXPECT_EQ(cfg.accounts[0].password, " a b;c'\"");  // everything after one separator
    EXPECT_FALSE(cfg.accounts[0].any_database);
    EXPECT_TRUE(Config::account_may_open(cfg.accounts[0], "db2"));
    EXPECT_FALSE(Config::account_may_open(cfg.accounts[0], "master"));
    EXPECT_FALSE(cfg.restore.ok);
    EXPECT_EQ(cfg.restore.error_number, 3201);
    EXPECT_EQ(cfg.restore.error_message, "Cannot open.");
    EXPECT_EQ(cfg.delay_login_ms, 10);
    EXPECT_TRUE(cfg.drop_mid_result);
    // Slow answers are off unless asked for.
    EXPECT_EQ(cfg.drip_prelogin_ms + cfg.drip_login_ms + cfg.drip_rows_ms + cfg.filler_databases, 0);
    EXPECT_FALSE(cfg.ignore_cancel);
    Config slow = parse_config(cases[8].text);
    EXPECT_EQ(slow.drip_prelogin_ms, 5);
    EXPECT_EQ(slow.drip_login_ms, 0);
    EXPECT_EQ(slow.drip_rows_ms, 1000);
    EXPECT_TRUE(slow.ignore_cancel);
    EXPECT_EQ(slow.filler_databases, 100000);
    // The listing answers unless refused.
    EXPECT_TRUE(cfg.listing.ok);
    Config refused = parse_config(cases[13].text);
    EXPECT_FALSE(refused.listing.ok);
    EXPECT_EQ(refused.listing.error_number, 229);
    EXPECT_EQ(refused.listing.error_message, "The EXECUTE permission was denied.");
}

struct FillerNameCase { int i; int count; const char* name; };

TEST(Fillers, NamesHaveOneWidthPerListing) {
    const FillerNameCase cases[] = {{1, 1, "filler0001"},   {7, 300, "filler0007"},    {300, 300, "filler0300"},
                                    {9999, 9999, "filler9999"}, {1, 10000, "filler00001"}, {10000, 10000, "filler10000"},
                                    {42, 100000, "filler000042"}};
    for (const auto& c : cases) EXPECT_EQ(filler_database_name(c.i, c.count), c.name) << c.i << " of " << c.count;
}

struct ListingCase {
    const char* name;
    int fillers;
    std::vector<std::string> configured;
    std::vector<std::string> expected;
};

TEST(Fillers, ListedBeforeTheConfiguredDatabases) {
    const ListingCase cases[] = {
        {"none", 0, {"master", "VELKOR_Data"}, {"master", "VELKOR_Data"}},
        {"fillers first", 2, {"master", "VELKOR_Data"}, {"filler0001", "filler0002", "master", "VELKOR_Data"}},
        {"only fillers", 3, {}, {"filler0001", "filler0002", "filler0003"}},
        {"nothing", 0, {}, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config cfg;
        cfg.filler_databases = c.fillers;
        for (const std::string& d : c.configured) cfg.databases.push_back(DatabaseEntry{d, 8192});
        std::string current = "master";
        StatementContext ctx{cfg, "srv", current};
        TokenStream ts(0x74000004);
        StatementResult r = sp_databases(ctx, ts);
        ts.done(kDoneCount, 0xC1, r.rows.value_or(0));
        EXPECT_EQ(tdstest::row_names(tdstest::decode_tokens(ts.data())), c.expected);
        ASSERT_TRUE(r.rows.has_value());
        EXPECT_EQ(*r.rows, c.expected.size());
        // The offsets cut the stream into COLMETADATA, then one whole row each.
        ASSERT_TRUE(r.rows_begin.has_value());
        ASSERT_EQ(r.row_ends.size(), c.expected.size());
        std::size_t from = *r.rows_begin;
        const Bytes metadata(ts.data().begin(), ts.data().begin() + std::ptrdiff_t(from));
        EXPECT_EQ(tdstest::decode_tokens(metadata).size(), 1u);
        for (std::size_t i = 0; i < r.row_ends.size(); ++i) {
            Bytes one = metadata;
            one.insert(one.end(), ts.data().begin() + std::ptrdiff_t(from), ts.data().begin() + std::ptrdiff_t(r.row_ends[i]));
            auto tokens = tdstest::decode_tokens(one);
            ASSERT_EQ(tokens.size(), 2u);
            EXPECT_EQ(tokens[1].name, c.expected[i]);
            from = r.row_ends[i];
        }
        // Fillers exist only in the listing.
        if (c.fillers > 0) EXPECT_EQ(cfg.find_database("filler0001"), nullptr);
        // A drop in the middle cuts after the first row, or after COLMETADATA when there is none.
        EXPECT_EQ(r.cut_at(), c.expected.empty() ? r.rows_begin : std::optional<std::size_t>(r.row_ends[0]));
    }
}

TEST(Text, Utf16RoundTripAndRecordEscaping) {
    const std::string s = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z";
    ByteWriter w;
    w.ucs2(s);
    EXPECT_EQ(utf16le_to_utf8(w.data().data(), w.size()), s);
    EXPECT_EQ(escape_field(std::string("a\tb\\c\r\nd\0e", 10)), "a\\tb\\\\c\\r\\nd\\x00e");
}

}  // namespace
