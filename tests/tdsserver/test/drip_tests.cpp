// Slow and hostile answers over a raw socket: PRELOGIN and LOGIN7 answers sent one
// byte at a time, result rows sent one at a time, cancels honoured or ignored.
// Every timing check has a lower bound (the server really waited) and an upper one
// (it did not stall), the upper ones with room for a loaded machine: the tests run
// beside the whole suite.
#include "server_process.hpp"
#include "tds_client.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tdstest;

namespace {

const char* const kPasswordEnv = "TDSTEST_DRIP_PASSWORD";
const std::string kPassword = "dr;p 'pw'";

ServerConfig base_config() {
    ServerConfig c;
    c.accounts = {{"sa", kPasswordEnv, {}}};
    c.databases = {"master", "VELKOR_Data"};
    return c;
}

// One server on its own address; no instance, so no Browser port is needed.
struct Server {
    TempDir dir;
    std::unique_ptr<ServerProcess> process;

    explicit Server(const ServerConfig& cfg) {
        reconfigure(cfg);
        process = std::make_unique<ServerProcess>(next_address(), dir.file("server.conf"), dir.file("record.log"), "",
                                                  std::vector<std::string>{std::string(kPasswordEnv) + "=" + kPassword});
    }
    // The server re-reads its config at every request.
    void reconfigure(const ServerConfig& cfg) { write_file_atomic(dir.file("server.conf"), cfg.text()); }
    std::unique_ptr<Client> connect() const { return std::make_unique<Client>(process->addr(), process->port()); }
    std::vector<RecordLine> record() const { return read_record(dir.file("record.log")); }
    void expect_no_password_in_record() const {
        EXPECT_EQ(read_file(dir.file("record.log")).find(kPassword), std::string::npos) << "record holds a password";
    }
};

// The sp_databases listing: fillers first, then the configured databases.
std::vector<std::string> listing(int fillers, const ServerConfig& cfg) {
    std::vector<std::string> names;
    for (int i = 1; i <= fillers; ++i) {
        std::string n = std::to_string(i);
        names.push_back("filler" + std::string(4 - n.size(), '0') + n);
    }
    names.insert(names.end(), cfg.databases.begin(), cfg.databases.end());
    return names;
}

Bytes joined(const std::vector<Packet>& packets) {
    Bytes all;
    for (const Packet& p : packets) all.insert(all.end(), p.payload.begin(), p.payload.end());
    return all;
}

std::vector<Token> tokens_of_type(const std::vector<Token>& all, std::uint8_t type) {
    std::vector<Token> out;
    for (const Token& t : all)
        if (t.type == type) out.push_back(t);
    return out;
}

// ------------------------------------------------------------ PRELOGIN and LOGIN7 answers

struct ByteDripCase {
    const char* name;
    const char* what;  // the answer dripped: "prelogin" or "login"
    int gap_ms;
    std::string password;
};

// gtest would otherwise print the raw bytes of a case, password included.
void PrintTo(const ByteDripCase& c, std::ostream* os) { *os << c.name; }

class ByteDrip : public ::testing::TestWithParam<ByteDripCase> {};

TEST_P(ByteDrip, AnswerArrivesWholeOneByteAtATime) {
    const ByteDripCase& c = GetParam();
    const bool prelogin = std::string(c.what) == "prelogin";
    const bool password_right = c.password == kPassword;
    ServerConfig cfg = base_config();
    Server s(cfg);

    // The answers as the server sends them at once.
    Received plain_prelogin, plain_login;
    {
        auto a = s.connect();
        a->send_packet(18, prelogin_request());
        ASSERT_TRUE(a->read_message(plain_prelogin));
        a->send_packet(16, login7_request("sa", c.password, "master"));
        ASSERT_TRUE(a->read_message(plain_login));
    }

    (prelogin ? cfg.drip_prelogin_ms : cfg.drip_login_ms) = c.gap_ms;
    s.reconfigure(cfg);
    auto b = s.connect();
    Received got_prelogin, got_login;
    const auto prelogin_sent = Clock::now();
    b->send_packet(18, prelogin_request());
    ASSERT_TRUE(b->read_message(got_prelogin, 10000));
    const auto login_sent = Clock::now();
    b->send_packet(16, login7_request("sa", c.password, "master"));
    ASSERT_TRUE(b->read_message(got_login, 10000));

    // Whole and correct: byte for byte what is sent without the drip.
    EXPECT_EQ(got_prelogin.wire, plain_prelogin.wire);
    EXPECT_EQ(got_login.wire, plain_login.wire);
    const std::vector<Token> login_tokens = decode_tokens(got_login.payload);
    EXPECT_EQ(tokens_of_type(login_tokens, kLoginAck).size(), password_right ? 1u : 0u);
    EXPECT_EQ(tokens_of_type(login_tokens, kError).size(), password_right ? 0u : 1u);

    const Received& dripped = prelogin ? got_prelogin : got_login;
    const auto sent = prelogin ? prelogin_sent : login_sent;
    const std::size_t bytes = dripped.wire.size();
    const double least = double(bytes) * c.gap_ms;
    const double took = ms_between(sent, dripped.arrived);
    EXPECT_GE(took, least) << bytes << " bytes";
    EXPECT_LE(took, least * 4 + 3000) << bytes << " bytes";
    // One byte at a time: the first after one pause, the rest in many small reads.
    EXPECT_GE(ms_between(sent, dripped.first_byte), c.gap_ms);
    EXPECT_LT(ms_between(sent, dripped.first_byte), least);
    EXPECT_GE(std::size_t(dripped.recv_calls), bytes / 2) << "the answer came in a few large pieces";

    // Only the configured answer was dripped, and the record says so.
    auto rec = s.record();
    auto drips = events_named(rec, "drip");
    ASSERT_EQ(drips.size(), 1u);
    EXPECT_EQ(drips[0].fields["what"], c.what);
    EXPECT_EQ(drips[0].fields["gap_ms"], std::to_string(c.gap_ms));
    EXPECT_EQ(drips[0].fields["units"], std::to_string(bytes));
    auto ends = events_named(rec, "drip_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].fields["what"], c.what);
    EXPECT_EQ(ends[0].fields["sent"], std::to_string(bytes));
    EXPECT_EQ(ends[0].fields["result"], "complete");
    auto logins = events_named(rec, "login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].fields["result"], password_right ? "ok" : "login_failed");
    s.expect_no_password_in_record();
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteDrip,
                         ::testing::Values(ByteDripCase{"Prelogin", "prelogin", 10, kPassword},
                                           ByteDripCase{"LoginAccepted", "login", 2, kPassword},
                                           ByteDripCase{"LoginRefused", "login", 2, "wrong"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ rows

struct RowDripCase {
    const char* name;
    bool rpc;  // sp_databases as an RPC (what {call sp_databases} becomes) or as a SQL batch
};

void PrintTo(const RowDripCase& c, std::ostream* os) { *os << c.name; }

void send_sp_databases(Client& c, bool rpc) {
    if (rpc)
        c.send_packet(3, rpc_request("sp_databases"));
    else
        c.send_packet(1, sql_batch_request("EXEC sp_databases"));
}

class RowDrip : public ::testing::TestWithParam<RowDripCase> {};

TEST_P(RowDrip, RowsComeOneByOneInOrderWithTheirGaps) {
    const bool rpc = GetParam().rpc;
    const int gap_ms = 40;
    const int fillers = 3;
    ServerConfig cfg = base_config();
    cfg.filler_databases = fillers;
    cfg.drip_rows_ms = gap_ms;
    Server s(cfg);
    auto c = s.connect();
    ASSERT_TRUE(c->log_in("sa", kPassword, "master"));

    const auto sent = Clock::now();
    send_sp_databases(*c, rpc);
    Received m;
    ASSERT_TRUE(c->read_message(m, 10000));
    const std::vector<std::string> expected = listing(fillers, cfg);
    const std::size_t rows = expected.size();

    // COLMETADATA alone, then one packet per row, then the closing tokens.
    ASSERT_EQ(m.packets.size(), rows + 2);
    const Bytes& metadata = m.packets[0].payload;
    const std::vector<Token> head = decode_tokens(metadata);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].type, kColMetadata);
    for (std::size_t i = 1; i <= rows; ++i) {
        SCOPED_TRACE("row packet " + std::to_string(i));
        Bytes with_columns = metadata;
        with_columns.insert(with_columns.end(), m.packets[i].payload.begin(), m.packets[i].payload.end());
        const std::vector<Token> t = decode_tokens(with_columns);
        ASSERT_EQ(t.size(), 2u) << "a packet holds exactly one row";
        EXPECT_EQ(t[1].type, kRow);
        EXPECT_EQ(t[1].name, expected[i - 1]);
        EXPECT_FALSE(m.packets[i].eom());
        // The server pauses a whole gap before each row; a late read on this side
        // can shorten one observed gap, but not below half.
        EXPECT_GE(ms_between(m.packets[i - 1].arrived, m.packets[i].arrived), gap_ms / 2.0);
    }
    const std::vector<Token> tail = decode_tokens(m.packets.back().payload);
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail[0].type, rpc ? kDoneInProc : kDone);
    EXPECT_EQ(tail[0].count, rows);
    EXPECT_EQ(tail.back().type, rpc ? kDoneProc : kDone);
    EXPECT_EQ(tail.back().status & kDoneAttn, 0);

    const double least = double(rows) * gap_ms;
    const double took = ms_between(sent, m.packets[rows].arrived);
    EXPECT_GE(took, least);
    EXPECT_LE(took, least * 4 + 3000);
    EXPECT_EQ(row_names(decode_tokens(m.payload)), expected);

    auto rec = s.record();
    auto drips = events_named(rec, "drip");
    ASSERT_EQ(drips.size(), 1u);
    EXPECT_EQ(drips[0].fields["what"], "rows");
    EXPECT_EQ(drips[0].fields["gap_ms"], std::to_string(gap_ms));
    EXPECT_EQ(drips[0].fields["units"], std::to_string(rows));
    auto ends = events_named(rec, "drip_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].fields["sent"], std::to_string(rows));
    EXPECT_EQ(ends[0].fields["result"], "complete");
}

INSTANTIATE_TEST_SUITE_P(Cases, RowDrip,
                         ::testing::Values(RowDripCase{"SqlBatch", false}, RowDripCase{"Rpc", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ cancel while busy

enum class Busy { DrippingRows, Delaying };

struct CancelCase {
    const char* name;
    Busy busy;
    bool ignore_cancel;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelWhileBusy : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelWhileBusy, HonouredByDefaultIgnoredWhenConfigured) {
    const CancelCase& c = GetParam();
    const bool dripping = c.busy == Busy::DrippingRows;
    const int gap_ms = 40;
    const int delay_ms = 400;
    const int fillers = 8;
    const int rows_before_cancel = 2;
    ServerConfig cfg = base_config();
    cfg.filler_databases = fillers;
    cfg.ignore_cancel = c.ignore_cancel;
    (dripping ? cfg.drip_rows_ms : cfg.delay_batch_ms) = dripping ? gap_ms : delay_ms;
    Server s(cfg);
    auto client = s.connect();
    ASSERT_TRUE(client->log_in("sa", kPassword, "master"));
    const std::vector<std::string> expected = listing(fillers, cfg);
    // What the whole answer takes when nothing cuts it short.
    const double busy_ms = dripping ? double(expected.size()) * gap_ms : delay_ms;

    const auto sent = Clock::now();
    send_sp_databases(*client, false);
    std::vector<Packet> before;  // what came before the cancel
    if (dripping) {
        for (int i = 0; i <= rows_before_cancel; ++i) {  // COLMETADATA and the first rows
            Packet p;
            ASSERT_TRUE(client->read_packet(p));
            before.push_back(p);
        }
    } else {
        ASSERT_FALSE(client->has_data_within(100)) << "the delayed answer came early";
    }
    const auto cancelled = Clock::now();
    client->send_attention();
    Received rest;
    ASSERT_TRUE(client->read_message(rest, 5000));
    const double after_cancel = ms_between(cancelled, rest.arrived);

    std::vector<Packet> all = before;
    all.insert(all.end(), rest.packets.begin(), rest.packets.end());
    const std::vector<Token> tokens = decode_tokens(joined(all));
    const std::vector<Token> dones = tokens_of_type(tokens, kDone);
    ASSERT_FALSE(dones.empty());
    const std::vector<std::string> names = row_names(tokens);
    auto rec = s.record();
    auto attentions = events_named(rec, "attention");
    ASSERT_EQ(attentions.size(), 1u);
    EXPECT_EQ(attentions[0].fields["during"], dripping ? "drip_rows" : "delay_batch");
    auto ends = events_named(rec, "drip_end");
    EXPECT_EQ(ends.size(), dripping ? 1u : 0u);

    if (!c.ignore_cancel) {
        // The answer ends at once with the acknowledgment; at most the row already on its way comes first.
        EXPECT_EQ(dones.size(), 1u);
        EXPECT_NE(dones.back().status & kDoneAttn, 0) << "no attention acknowledgment";
        EXPECT_LE(names.size(), std::size_t(rows_before_cancel + 1));
        EXPECT_LT(after_cancel, busy_ms / 2) << "the cancel did not end the wait";
        EXPECT_EQ(attentions[0].fields["result"], "acknowledged");
        if (dripping) {
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].fields["result"], "cancelled");
            EXPECT_EQ(ends[0].fields["sent"], std::to_string(names.size()));
        }
        // The connection goes on serving.
        cfg.drip_rows_ms = 0;
        cfg.delay_batch_ms = 0;
        s.reconfigure(cfg);
        send_sp_databases(*client, false);
        Received again;
        ASSERT_TRUE(client->read_message(again));
        EXPECT_EQ(row_names(decode_tokens(again.payload)), expected);
    } else {
        // Every row comes as if there had been no cancel, and nothing acknowledges it.
        EXPECT_EQ(names, expected);
        EXPECT_EQ(dones.size(), 1u);
        EXPECT_EQ(dones.back().status & kDoneAttn, 0) << "an ignored cancel was acknowledged";
        EXPECT_EQ(dones.back().count, expected.size());
        EXPECT_GE(ms_between(sent, rest.arrived), busy_ms);
        EXPECT_LE(ms_between(sent, rest.arrived), busy_ms * 4 + 3000);
        EXPECT_FALSE(client->has_data_within(250)) << "something came after the answer";
        EXPECT_EQ(attentions[0].fields["result"], "ignored");
        if (dripping) {
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].fields["result"], "complete");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelWhileBusy,
    ::testing::Values(CancelCase{"DrippingRowsAcknowledged", Busy::DrippingRows, false},
                      CancelCase{"DrippingRowsIgnored", Busy::DrippingRows, true},
                      CancelCase{"DelayAcknowledged", Busy::Delaying, false},
                      CancelCase{"DelayIgnored", Busy::Delaying, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel that comes after the answer is acknowledged even with ignore_cancel:
// nothing was running, so there is nothing to refuse to stop.
TEST(CancelWhenIdle, AcknowledgedWhateverTheSetting) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignore_cancel yes" : "ignore_cancel no");
        ServerConfig cfg = base_config();
        cfg.ignore_cancel = ignore;
        Server s(cfg);
        auto c = s.connect();
        ASSERT_TRUE(c->log_in("sa", kPassword));
        c->send_attention();
        Received m;
        ASSERT_TRUE(c->read_message(m));
        const std::vector<Token> t = decode_tokens(m.payload);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].type, kDone);
        EXPECT_NE(t[0].status & kDoneAttn, 0);
        auto attentions = events_named(s.record(), "attention");
        ASSERT_EQ(attentions.size(), 1u);
        EXPECT_EQ(attentions[0].fields["during"], "idle");
        EXPECT_EQ(attentions[0].fields["result"], "acknowledged");
    }
}

}  // namespace
