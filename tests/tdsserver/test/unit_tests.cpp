// In-process checks of the decoders and parsers, including that they survive hostile bytes.
#include "browser.hpp"
#include "bytes.hpp"
#include "config.hpp"
#include "login.hpp"
#include "record.hpp"
#include "requests.hpp"
#include "statements.hpp"
#include "tds_client.hpp"
#include "tokens.hpp"

#include <gtest/gtest.h>

#include <cstdio>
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

// ------------------------------------------------------------ Browser modes

struct BrowserSettingCase {
    const char* line;
    bool valid;
    BrowserMode mode;
    std::vector<std::string> others;
    int many;
};

TEST(Config, BrowserSetting) {
    const std::string seventeen(17, 'N');
    const BrowserSettingCase cases[] = {
        {"", true, BrowserMode::Answer, {}, 0},
        {"browser answer", true, BrowserMode::Answer, {}, 0},
        {"browser silent", true, BrowserMode::Silent, {}, 0},
        {"browser np_only", true, BrowserMode::NpOnly, {}, 0},
        {"browser dead_port", true, BrowserMode::DeadPort, {}, 0},
        {"browser black_hole", true, BrowserMode::BlackHole, {}, 0},
        {"browser garbage", true, BrowserMode::Garbage, {}, 0},
        {"browser oversized", true, BrowserMode::Oversized, {}, 0},
        {"browser others SALES", true, BrowserMode::Others, {"SALES"}, 0},
        {"browser others  SALES , MSSQLSERVER,X$1", true, BrowserMode::Others, {"SALES", "MSSQLSERVER", "X$1"}, 0},
        {"browser many 1", true, BrowserMode::Many, {}, 1},
        {"browser many 9999", true, BrowserMode::Many, {}, 9999},
        {"browser silent\nbrowser answer", true, BrowserMode::Answer, {}, 0},  // the last line wins
        {"browser", false, {}, {}, 0},
        {"browser loud", false, {}, {}, 0},
        {"browser silent please", false, {}, {}, 0},
        {"browser others", false, {}, {}, 0},
        {"browser others A,,B", false, {}, {}, 0},
        {"browser others A;B", false, {}, {}, 0},
        {"browser others A B", false, {}, {}, 0},
        {"browser many", false, {}, {}, 0},
        {"browser many 0", false, {}, {}, 0},
        {"browser many 10000", false, {}, {}, 0},
        {"browser many lots", false, {}, {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Config cfg;
        bool ok = true;
        try { cfg = parse_config(c.line); } catch (const std::exception&) { ok = false; }
        ASSERT_EQ(ok, c.valid);
        if (!ok) continue;
        EXPECT_EQ(cfg.browser.mode, c.mode);
        EXPECT_EQ(cfg.browser.others, c.others);
        EXPECT_EQ(cfg.browser.many, c.many);
    }
    // Instance names are at most 16 characters, and at most 64 names are listed.
    EXPECT_NO_THROW(parse_config("browser others " + std::string(16, 'N')));
    EXPECT_THROW(parse_config("browser others " + seventeen), std::runtime_error);
    std::string names;
    for (int i = 1; i <= 65; ++i) names += (i > 1 ? "," : "") + std::string("I") + std::to_string(i);
    EXPECT_THROW(parse_config("browser others " + names), std::runtime_error);
    EXPECT_NO_THROW(parse_config("browser others " + names.substr(0, names.rfind(','))));
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One listed instance as it must arrive, field by field and in order ("" = pair absent).
Pairs listed(const std::string& host, const std::string& instance, const std::string& tcp, const std::string& np) {
    Pairs p = {{"ServerName", host}, {"InstanceName", instance}, {"IsClustered", "No"}, {"Version", "9.00.1399.06"}};
    if (!tcp.empty()) p.emplace_back("tcp", tcp);
    if (!np.empty()) p.emplace_back("np", np);
    return p;
}

enum class Shape { None, Instances, Garbage, Oversized };

struct BrowserAnswerCase {
    std::string setting;  // value of the config's browser line
    std::string request;
    Shape shape;
    std::vector<Pairs> instances;  // Shape::Instances: what the answer lists
};

std::string hex_of(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char ch : s) { std::snprintf(b, sizeof b, "%02x", ch); out += b; }
    return out;
}

TEST(BrowserAnswers, EachModeForEachRequest) {
    const BrowserInfo info{"HOSTX", "VELKOR2010", 1433, 2001, 2002};
    const std::string ours = std::string("\x04velkor2010\0", 12);  // other case and a NUL, as clients may send
    const std::string unknown = "\x04MSSQLSERVER";
    const std::vector<std::string> all_and_ours = {"\x02", "\x03", "\x04VELKOR2010", ours};
    const std::string others = "others SALES, MSSQLSERVER,velkor2010";
    const Pairs sales = listed("HOSTX", "SALES", "40001", "\\\\HOSTX\\pipe\\MSSQL$SALES\\sql\\query");
    const Pairs default_instance = listed("HOSTX", "MSSQLSERVER", "40002", "\\\\HOSTX\\pipe\\sql\\query");

    std::vector<BrowserAnswerCase> cases;
    auto add = [&](const std::string& setting, const std::vector<std::string>& requests, Shape shape,
                   const std::vector<Pairs>& instances = {}) {
        for (const std::string& r : requests) cases.push_back({setting, r, shape, instances});
    };
    add("answer", all_and_ours, Shape::Instances, {listed("HOSTX", "VELKOR2010", "1433", "")});
    add("answer", {unknown, "\x04VELKOR", "\x04", "\x0F", ""}, Shape::None);
    add("silent", {"\x02", "\x03", ours, unknown}, Shape::None);
    add(others, {"\x02", "\x03"}, Shape::Instances, {sales, default_instance});  // never ours, though listed
    add(others, {"\x04sales"}, Shape::Instances, {sales});
    add(others, {"\x04mssqlserver"}, Shape::Instances, {default_instance});
    add(others, {ours, "\x04NOSUCH"}, Shape::None);
    add("others VELKOR2010", {"\x02", "\x03", ours}, Shape::None);
    add("many 3", {"\x02", "\x03"}, Shape::Instances,
        {listed("HOSTX", "OTHER0001", "40001", ""), listed("HOSTX", "OTHER0002", "40002", ""),
         listed("HOSTX", "OTHER0003", "40003", "")});
    add("many 3", {"\x04other0002"}, Shape::Instances, {listed("HOSTX", "OTHER0002", "40002", "")});
    add("many 3", {ours, "\x04OTHER0004", "\x04OTHER0000"}, Shape::None);
    add("np_only", all_and_ours, Shape::Instances,
        {listed("HOSTX", "VELKOR2010", "", "\\\\HOSTX\\pipe\\MSSQL$VELKOR2010\\sql\\query")});
    add("dead_port", all_and_ours, Shape::Instances, {listed("HOSTX", "VELKOR2010", "2001", "")});
    add("black_hole", all_and_ours, Shape::Instances, {listed("HOSTX", "VELKOR2010", "2002", "")});
    add("garbage", all_and_ours, Shape::Garbage);
    add("oversized", all_and_ours, Shape::Oversized);
    for (const char* mode : {"np_only", "dead_port", "black_hole", "garbage", "oversized"})
        add(mode, {unknown, "\x0F"}, Shape::None);

    for (const BrowserAnswerCase& c : cases) {
        SCOPED_TRACE("browser " + c.setting + ", request " + hex_of(c.request));
        const BrowserSetting setting = parse_config("browser " + c.setting).browser;
        const std::string answer = browser_answer(
            info, setting, reinterpret_cast<const std::uint8_t*>(c.request.data()), c.request.size());
        const tdstest::SsrpAnswer parsed = tdstest::parse_ssrp_answer(answer);
        switch (c.shape) {
            case Shape::None:
                EXPECT_EQ(answer, "");
                break;
            case Shape::Instances:
                ASSERT_TRUE(parsed.valid) << parsed.problem << ": " << answer;
                EXPECT_EQ(parsed.instances, c.instances) << answer;
                break;
            case Shape::Garbage:
                EXPECT_EQ(answer, "this is not an SSRP answer\r\n");
                EXPECT_FALSE(parsed.valid);
                break;
            case Shape::Oversized: {
                ASSERT_EQ(answer.size(), 65507u);  // the largest UDP payload over IPv4
                EXPECT_EQ(answer.substr(0, 3), "\x05\xFF\xFF");
                EXPECT_FALSE(parsed.valid);
                EXPECT_EQ(parsed.stated_length, 65535u);
                const std::string entry =
                    "ServerName;HOSTX;InstanceName;VELKOR2010;IsClustered;No;Version;9.00.1399.06;tcp;1433;;";
                EXPECT_EQ(answer.substr(3, entry.size()), entry);
                EXPECT_EQ(answer.find_first_not_of('X', 3 + entry.size()), std::string::npos);
                break;
            }
        }
    }
}

struct ManyCapCase {
    std::string host;
    int cap;  // 65,504 / (82 + host length): the text one IPv4 datagram holds
};

TEST(BrowserAnswers, ManyFillsOneDatagramUpToTheCap) {
    const ManyCapCase cases[] = {{"h", 789}, {"HOSTX", 752}, {std::string(64, 'h'), 448}};
    for (const ManyCapCase& c : cases) {
        SCOPED_TRACE("host name of " + std::to_string(c.host.size()) + " characters");
        const BrowserInfo info{c.host, "VELKOR2010", 1433, 2001, 2002};
        EXPECT_EQ(browser_many_cap(c.host), c.cap);
        auto ask = [&](int many, const std::string& request) {
            BrowserSetting s;
            s.mode = BrowserMode::Many;
            s.many = many;
            return browser_answer(info, s, reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
        };
        for (int many : {c.cap - 1, c.cap, c.cap + 1, kMaxBrowserMany}) {
            SCOPED_TRACE("many " + std::to_string(many));
            const std::string answer = ask(many, "\x03");
            const tdstest::SsrpAnswer parsed = tdstest::parse_ssrp_answer(answer);
            ASSERT_TRUE(parsed.valid) << parsed.problem;
            const int listed_count = std::min(many, c.cap);
            ASSERT_EQ(parsed.instances.size(), std::size_t(listed_count));
            EXPECT_LE(answer.size(), 65507u);
            // Every entry has one length, and one more would not have fit.
            const std::size_t entry = (answer.size() - 3) / std::size_t(listed_count);
            EXPECT_EQ((answer.size() - 3) % entry, 0u);
            if (many >= c.cap) EXPECT_GT(answer.size() + entry, 65507u);
            char last[16];
            std::snprintf(last, sizeof last, "OTHER%04d", listed_count);
            EXPECT_EQ(parsed.instances.back(), listed(c.host, last, std::to_string(40000 + listed_count), ""));
            EXPECT_EQ(tdstest::ssrp_field(parsed.instances.front(), "InstanceName"), "OTHER0001");
            for (const auto& instance : parsed.instances)
                EXPECT_NE(tdstest::ssrp_field(instance, "InstanceName"), "VELKOR2010");
        }
        // An instance beyond what fits is not known to the Browser either.
        char beyond[16];
        std::snprintf(beyond, sizeof beyond, "\x04OTHER%04d", c.cap + 1);
        EXPECT_EQ(ask(kMaxBrowserMany, beyond), "");
        std::snprintf(beyond, sizeof beyond, "\x04OTHER%04d", c.cap);
        EXPECT_NE(ask(kMaxBrowserMany, beyond), "");
    }
}

}  // namespace
