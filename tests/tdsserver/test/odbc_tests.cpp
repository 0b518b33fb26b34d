// tdsserver seen through real ODBC: unixODBC + the FreeTDS ODBC driver registered
// as "SQL Native Client", connected with SQLDriverConnectW the way the product does.
#include "server_process.hpp"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tdstest;

namespace {

// Checks tdsserver from both ends: what an ODBC caller gets back from connects, queries, timeouts
// and cancels, and what the server wrote in its record file. A test writes a config, starts a
// server process through Fixture, connects an OdbcConnection by address and instance name, runs
// statements, and may then read the recorded events. A global environment object prepares the
// driver's files and variables before the first test runs. To change the server's behaviour
// mid-test, the config file is rewritten while the connection stays open. Text is UTF-8 in the
// tests and wide characters at the ODBC boundary.
const char* const kInstance = "VELKOR2010";
// Passwords live in environment variables of the server process, never in its files.
const char* const kSaPasswordEnv = "TDSTEST_SA_PASSWORD";
// The semicolon, quotes and spaces all mean something in a connection string, so this value
// reaches the server intact only if conn_string braces it.
const std::string kSaPassword = "p;w'd\" x y";
const char* const kLimitedPasswordEnv = "TDSTEST_LIMITED_PASSWORD";
const std::string kLimitedPassword = "plain1";

// Entries have the form NAME=value. The names must match those in the accounts of base_config,
// since the config carries only the variable name and not the password.
std::vector<std::string> server_env() {
    return {std::string(kSaPasswordEnv) + "=" + kSaPassword,
            std::string(kLimitedPasswordEnv) + "=" + kLimitedPassword};
}

// ------------------------------------------------------------ ODBC helpers

std::vector<SQLWCHAR> wide(const std::string& s) {
    // Decodes UTF-8 by hand and encodes UTF-16. The input must be well-formed: the lead byte alone
    // decides how many following bytes are read, with no check that they are there.
    std::vector<SQLWCHAR> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        std::size_t len = 1;
        // The lead byte gives the length and each following byte adds six bits. For the euro sign,
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        if (c >= 0xF0) { cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu); len = 4; }
        else if (c >= 0xE0) { cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu); len = 3; }
        else if (c >= 0xC0) { cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu); len = 2; }
        i += len;
        // Code points above the 16-bit range become a surrogate pair. U+1F600 less 0x10000 is
        // 0xF600, whose upper part 0x3D and lower part 0x200 give D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(SQLWCHAR(0xD800 + (cp >> 10)));
            out.push_back(SQLWCHAR(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(SQLWCHAR(cp));
        }
    }
    // The terminator is part of the vector because callers pass data() with SQL_NTS, which makes
    // ODBC look for the end itself. An empty string thus gives one element, not none.
    out.push_back(0);
    return out;
}

// The reverse of wide, but the length comes from the caller in SQLWCHAR units and no terminator is
// expected.
std::string narrow(const SQLWCHAR* w, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t cp = w[i];
        // A high surrogate consumes the next unit too, hence the ++i inside the expression. One in
        // the last position has no partner and is encoded by itself as three bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) cp = 0x10000 + ((cp - 0xD800) << 10) + (w[++i] - 0xDC00);
        if (cp < 0x80) out.push_back(char(cp));
        else if (cp < 0x800) { out.push_back(char(0xC0 | (cp >> 6))); out.push_back(char(0x80 | (cp & 0x3F))); }
        else if (cp < 0x10000) { out.push_back(char(0xE0 | (cp >> 12))); out.push_back(char(0x80 | ((cp >> 6) & 0x3F))); out.push_back(char(0x80 | (cp & 0x3F))); }
        else { out.push_back(char(0xF0 | (cp >> 18))); out.push_back(char(0x80 | ((cp >> 12) & 0x3F))); out.push_back(char(0x80 | ((cp >> 6) & 0x3F))); out.push_back(char(0x80 | (cp & 0x3F))); }
    }
    return out;
}

// One ODBC diagnostic record. The native number is the server's own error number when the error
// came from the server, which is what the tests compare.
struct Diag {
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};

// Must run before the next ODBC call on the same handle, since such a call discards the records of
// the previous one. A handle without records gives an empty vector.
std::vector<Diag> diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    std::vector<Diag> out;
    // ODBC numbers diagnostic records from 1, and the first number without a record ends the loop.
    for (SQLSMALLINT i = 1;; ++i) {
        // A SQLSTATE is five characters, and the sixth element holds the terminator.
        SQLWCHAR state[6] = {0};
        SQLWCHAR msg[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, h, i, state, &native, msg, SQLSMALLINT(sizeof msg / sizeof msg[0]), &len);
        if (!SQL_SUCCEEDED(rc)) break;
        out.push_back({narrow(state, 5), native, narrow(msg, std::size_t(len))});
    }
    return out;
}

std::string describe(const std::vector<Diag>& ds) {
    std::string s;
    for (const Diag& d : ds) s += "[" + d.state + "/" + std::to_string(d.native) + "] " + d.message + "\n";
    return s;
}

bool has_native(const std::vector<Diag>& ds, SQLINTEGER native) {
    for (const Diag& d : ds)
        if (d.native == native) return true;
    return false;
}

// A result can break at two points: executed stays false when the statement itself fails, while
// fetch_failed marks an error after rows began to be read. Rows fetched before the failure stay in
// first_column. Tests of cut or cancelled results accept either form, as the driver decides where
// the error shows up.
struct QueryResult {
    bool executed = false;
    bool fetch_failed = false;
    std::vector<std::string> first_column;
    std::vector<Diag> diags;
};

// Owns one environment and one connection handle. Statement handles live only inside query, so
// successive queries share nothing but the connection, which lets tests check that it survives a
// failure or a cancel.
class OdbcConnection {
public:
    OdbcConnection() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        // The version has to be declared before a connection handle can be allocated. ODBC 3
        // behaviour also settles the SQLSTATE spelling, such as the HY008 expected after a cancel.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    }
    ~OdbcConnection() {
        // Release goes in the reverse order of allocation: an open connection must be disconnected
        // before its handle can be freed, and the environment can go only once it has no
        // connection handles left.
        if (connected_) SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    void set_login_timeout(int seconds) {
        // Takes effect only when set before connect. ODBC passes integer attributes in the pointer
        // argument itself, so the number is cast and not pointed to.
        SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
    }
    bool connect(const std::string& conn_str) {
        std::vector<SQLWCHAR> w = wide(conn_str);
        SQLWCHAR out[1024];
        SQLSMALLINT out_len = 0;
        // SQL_DRIVER_NOPROMPT makes the driver fail on incomplete information instead of opening a
        // dialog, which is why no window handle is needed.
        SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, w.data(), SQL_NTS, out, 1024, &out_len, SQL_DRIVER_NOPROMPT);
        // Read on success too, because a connect may succeed with informational records. Each
        // connect replaces the records of the one before.
        diags_ = diagnostics(SQL_HANDLE_DBC, dbc_);
        connected_ = SQL_SUCCEEDED(rc);
        return connected_;
    }
    const std::vector<Diag>& diags() const { return diags_; }

    // cancel_after_ms >= 0: another thread calls SQLCancel on the statement that
    // long after the query starts, as a watchdog would.
    QueryResult query(const std::string& sql, int query_timeout_s = 0, int cancel_after_ms = -1) {
        // Runs the statement and collects the first column of its result as text. Diagnostics are
        // copied out before the statement handle is freed, since they go away with it.
        QueryResult r;
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        if (query_timeout_s > 0)
            SQLSetStmtAttrW(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(query_timeout_s)), 0);
        std::thread watchdog;
        // The thread starts before the statement is executed, so its delay runs from just before
        // the send, and it can interrupt either the execute or a later fetch. SQLCancel is one of
        // the few ODBC calls meant to be made on a statement that another thread is using.
        if (cancel_after_ms >= 0)
            watchdog = std::thread([st, cancel_after_ms] {
                std::this_thread::sleep_for(std::chrono::milliseconds(cancel_after_ms));
                SQLCancel(st);
            });
        // Covers an exit by exception: destroying a std::thread that is still joinable terminates
        // the process. The normal paths join explicitly, because this destructor would run only
        // after their SQLFreeHandle.
        struct Join {
            std::thread& t;
            ~Join() { if (t.joinable()) t.join(); }
        } join{watchdog};  // before the statement is freed
        std::vector<SQLWCHAR> w = wide(sql);
        SQLRETURN rc = SQLExecDirectW(st, w.data(), SQL_NTS);
        r.executed = SQL_SUCCEEDED(rc);
        if (!r.executed) {
            r.diags = diagnostics(SQL_HANDLE_STMT, st);
            // The wait lasts until the sleep is over and SQLCancel has returned, even if the
            // statement failed at once. With a cancel delay, query therefore never returns sooner
            // than that delay.
            if (watchdog.joinable()) watchdog.join();
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            return r;
        }
        SQLSMALLINT ncols = 0;
        SQLNumResultCols(st, &ncols);
        // A statement without a result set, such as RESTORE, has zero columns, so the loop is
        // skipped and first_column stays empty.
        while (ncols > 0) {
            rc = SQLFetch(st);
            // The one exit that means the whole result was read. Every other way out of the loop
            // sets fetch_failed.
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) {
                r.fetch_failed = true;
                r.diags = diagnostics(SQL_HANDLE_STMT, st);
                break;
            }
            SQLWCHAR buf[512];
            SQLLEN ind = 0;
            rc = SQLGetData(st, 1, SQL_C_WCHAR, buf, sizeof buf, &ind);
            if (!SQL_SUCCEEDED(rc)) {
                r.fetch_failed = true;
                r.diags = diagnostics(SQL_HANDLE_STMT, st);
                break;
            }
            // The indicator counts bytes, so it is divided down to characters. NULL gets a visible
            // marker to keep it apart from an empty string.
            r.first_column.push_back(ind == SQL_NULL_DATA ? "<NULL>" : narrow(buf, std::size_t(ind) / sizeof(SQLWCHAR)));
        }
        if (watchdog.joinable()) watchdog.join();
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return r;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::vector<Diag> diags_;
};

// The connection string as the product builds it: every value braced, ending with ';'.
std::string conn_string(const std::string& server, const std::string& user, const std::string& password,
                        const std::string& database) {
    // Braces keep semicolons, quotes and spaces literal. The values must not contain a closing
    // brace, as it would end the braced value early and nothing here doubles it.
    std::string s = "DRIVER={SQL Native Client};SERVER={" + server + "};UID={" + user + "};PWD={" + password + "};";
    // With no database the key is left out altogether, and the tests then expect the server to
    // record an empty database name.
    if (!database.empty()) s += "DATABASE={" + database + "};";
    return s;
}

// ------------------------------------------------------------ environment

class OdbcEnvironment : public ::testing::Environment {
public:
    // Points unixODBC and FreeTDS at files in a temporary directory, so the drivers, data sources
    // and FreeTDS settings configured on the machine don't influence the tests.
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before any driver can read it.
        std::ofstream(dir_->file("odbcinst.ini"))
            << "[SQL Native Client]\nDescription = FreeTDS standing in for SQL Native Client\nDriver = "
            << env_or("TDSSERVER_ODBC_DRIVER", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so") << "\n";
        std::ofstream(dir_->file("odbc.ini")) << "";
        std::ofstream(dir_->file("freetds.conf")) << "[global]\n";
        setenv("ODBCSYSINI", dir_->path().c_str(), 1);
        setenv("ODBCINI", dir_->file("odbc.ini").c_str(), 1);
        setenv("FREETDSCONF", dir_->file("freetds.conf").c_str(), 1);
        // The final 0 keeps a value that is already set, so the whole suite can be run with
        // another protocol version from outside. expected_tds_version reads the same variable.
        setenv("TDSVER", "7.2", 0);
    }
    void TearDown() override { dir_.reset(); }

private:
    // Holds the ini files for the whole run. They are looked up again as connections are made, so
    // the directory must stay until TearDown.
    std::unique_ptr<TempDir> dir_;
};

// Initialising this global registers the environment before main starts the tests. GoogleTest
// takes ownership of the object and deletes it, so it must not be deleted here.
const ::testing::Environment* const kOdbcEnv = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

// TDSVER as LOGIN7 carries it.
std::string expected_tds_version() {
    // A TDSVER not listed here falls through to the 7.2 value, so running the suite with a further
    // version needs a new line.
    std::string v = env_or("TDSVER", "7.2");
    if (v == "7.4") return "0x74000004";
    if (v == "7.3") return "0x730b0003";
    if (v == "7.1") return "0x71000001";
    return "0x72090002";
}

// The third account field limits the databases a login may open: velkor_setup gets in only to
// VELKOR_Data, while the empty list of sa sets no limit. The order of the databases matters,
// because listings are compared with this vector element by element.
ServerConfig base_config() {
    ServerConfig c;
    c.accounts = {{"sa", kSaPasswordEnv, {}}, {"velkor_setup", kLimitedPasswordEnv, {"VELKOR_Data"}}};
    c.databases = {"master", "VELKOR_Data", "archive_2010", "Zeta Reports", "tempdb"};
    return c;
}

// One server on its own address, with its config and record files.
struct Fixture {
    // Declared first because the two paths are built from it. Members are destroyed in reverse
    // order, so the server object goes before the directory that holds its files.
    TempDir dir;
    std::string config_path = dir.file("server.conf");
    std::string record_path = dir.file("record.log");
    std::unique_ptr<ServerProcess> server;

    explicit Fixture(const ServerConfig& cfg) {
        // The config must exist before the process is started with its path.
        write_file_atomic(config_path, cfg.text());
        server = std::make_unique<ServerProcess>(next_address(), config_path, record_path, kInstance, server_env());
    }
    // Gives address\instance without a port, which forces the driver to ask the Browser for it.
    std::string instance_server() const { return server->addr() + "\\" + kInstance; }
    // No restart or wait follows, because the server reads the file again for its next request.
    // Open connections stay up.
    void reconfigure(const ServerConfig& cfg) { write_file_atomic(config_path, cfg.text()); }
    std::vector<RecordLine> record() const { return read_record(record_path); }
    // No password text may ever reach the record.
    void expect_no_password_in_record() const {
        std::string text = read_file(record_path);
        EXPECT_EQ(text.find(kSaPassword), std::string::npos) << "record holds a password";
        EXPECT_EQ(text.find(kLimitedPassword), std::string::npos) << "record holds a password";
    }
};

// ------------------------------------------------------------ login cases

struct LoginCase {
    // Becomes part of the test name, so it must be unique in its list and hold only letters,
    // digits and underscores.
    const char* name;
    const char* user;
    std::string password;
    const char* database;
    bool expect_ok;
    int expect_native;  // native error on failure
    // Separate from expect_ok, because a login with the right password still fails when its
    // database is missing or not allowed.
    bool expect_password_matched;
};

// gtest would otherwise print the raw bytes of a case, password included.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class OdbcLogin : public ::testing::TestWithParam<LoginCase> {};

TEST_P(OdbcLogin, ThroughInstanceName) {
    const LoginCase& c = GetParam();
    Fixture f(base_config());
    OdbcConnection conn;
    // Only bounds a hang; none of these cases is meant to reach it.
    conn.set_login_timeout(10);
    bool ok = conn.connect(conn_string(f.instance_server(), c.user, c.password, c.database));
    EXPECT_EQ(ok, c.expect_ok) << describe(conn.diags());
    // The error may come with other records, so the whole list is searched for its number.
    if (!c.expect_ok) EXPECT_TRUE(has_native(conn.diags(), c.expect_native)) << describe(conn.diags());

    auto logins = events_named(f.record(), "login");
    // Exactly one login also shows that the driver did not try again after a refusal.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].fields["user"], c.user);
    EXPECT_EQ(logins[0].fields["database"], c.database);
    EXPECT_EQ(logins[0].fields["password_matched"], c.expect_password_matched ? "yes" : "no");
    EXPECT_EQ(logins[0].fields["tds_version"], expected_tds_version());
    // The driver names the server it was asked for: address and instance.
    EXPECT_EQ(logins[0].fields["server"].rfind(f.server->addr(), 0), 0u) << logins[0].fields["server"];
    // Together with the prefix check above, this shows that both halves of address\instance
    // reached the server in the login.
    EXPECT_NE(logins[0].fields["server"].find(kInstance), std::string::npos) << logins[0].fields["server"];
    auto browser = events_named(f.record(), "browser");
    ASSERT_FALSE(browser.empty()) << "the driver did not ask the Browser for the instance port";
    EXPECT_EQ(browser[0].fields["answered"], "yes");
    f.expect_no_password_in_record();
}

// The refusals cover a password cut short, one in another letter case and a valid password under
// an unknown user, so both user and whole password have to match. Database names, by contrast, are
// accepted in another letter case. The two 4060 cases have a matching password and fail only on
// the database.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcLogin,
    ::testing::Values(
        LoginCase{"SaMaster", "sa", kSaPassword, "master", true, 0, true},
        LoginCase{"SaNoDatabase", "sa", kSaPassword, "", true, 0, true},
        LoginCase{"DatabaseNameOtherCase", "sa", kSaPassword, "velkor_data", true, 0, true},
        LoginCase{"DatabaseWithSpace", "sa", kSaPassword, "Zeta Reports", true, 0, true},
        LoginCase{"WrongPassword", "sa", "p;w'd\" x", "master", false, 18456, false},
        LoginCase{"PasswordOtherCase", "sa", "P;W'D\" X Y", "master", false, 18456, false},
        LoginCase{"UnknownLogin", "nobody", kSaPassword, "master", false, 18456, false},
        LoginCase{"MissingDatabase", "sa", kSaPassword, "NoSuchDb", false, 4060, true},
        LoginCase{"LimitedAllowed", "velkor_setup", kLimitedPassword, "VELKOR_Data", true, 0, true},
        LoginCase{"LimitedRefused", "velkor_setup", kLimitedPassword, "master", false, 4060, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ queries

TEST(OdbcQuery, SpDatabasesListsConfiguredDatabasesInOrder) {
    ServerConfig cfg = base_config();
    Fixture f(cfg);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    // Plain text goes as a SQL batch; the ODBC call escape makes the driver send an RPC.
    const std::vector<std::string> spellings = {"EXEC sp_databases", "exec   sp_databases ",
                                                "EXECUTE dbo.sp_databases;", "\n\tExec\n[sp_databases]",
                                                "{call sp_databases}", "{ call dbo.sp_databases }"};
    for (const std::string& sql : spellings) {
        SCOPED_TRACE(sql);
        QueryResult r = conn.query(sql);
        ASSERT_TRUE(r.executed) << describe(r.diags);
        EXPECT_FALSE(r.fetch_failed) << describe(r.diags);
        EXPECT_EQ(r.first_column, cfg.databases);
    }
    // Whatever the driver turned the query into, the server saw the text.
    auto all = f.record();
    auto batches = events_named(all, "batch");
    // The first four spellings are plain text and the last two use the call escape. Keep the plain
    // ones first, since the loop below pairs batch i with spelling i.
    ASSERT_EQ(batches.size(), 4u);
    for (std::size_t i = 0; i < batches.size(); ++i) EXPECT_EQ(batches[i].fields["text"], spellings[i]);
    auto rpcs = events_named(all, "rpc");
    ASSERT_EQ(rpcs.size(), 2u);
    for (const auto& rpc : rpcs) EXPECT_NE(rpc.fields.at("proc").find("sp_databases"), std::string::npos);
}

TEST(OdbcQuery, UnknownStatementFails) {
    Fixture f(base_config());
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, ""))) << describe(conn.diags());
    struct Case {
        const char* sql;
        int native;
    } cases[] = {{"EXEC sp_no_such_procedure", 2812}, {"DROP TABLE x", 156}};
    // Both statements use one connection, so the second also shows that a failed statement leaves
    // the session usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QueryResult r = conn.query(c.sql);
        EXPECT_FALSE(r.executed);
        EXPECT_TRUE(has_native(r.diags, c.native)) << describe(r.diags);
    }
}

TEST(OdbcQuery, RefusedListingFailsWithTheServersErrorInBothForms) {
    ServerConfig cfg = base_config();
    cfg.listing_error = 229;
    cfg.listing_message = "The EXECUTE permission was denied on the object 'sp_databases'.";
    Fixture f(cfg);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    // One form goes as a batch and the other as an RPC. The server ends these with different
    // tokens, so the error has to get through on both paths.
    for (const char* sql : {"EXEC sp_databases", "{call sp_databases}"}) {
        SCOPED_TRACE(sql);
        QueryResult r = conn.query(sql);
        EXPECT_FALSE(r.executed);
        EXPECT_TRUE(r.first_column.empty());
        ASSERT_TRUE(has_native(r.diags, 229)) << describe(r.diags);
        EXPECT_NE(describe(r.diags).find(cfg.listing_message), std::string::npos) << describe(r.diags);
    }
    // The connection goes on: the listing answers again once allowed.
    cfg.listing_error = 0;
    // Only the error number is reset. The message is still configured, so a number of 0 is what
    // turns the refusal off.
    f.reconfigure(cfg);
    QueryResult again = conn.query("EXEC sp_databases");
    ASSERT_TRUE(again.executed) << describe(again.diags);
    EXPECT_EQ(again.first_column, cfg.databases);
}

struct RestoreCase {
    const char* name;
    bool restore_ok;
    int error_number;
    const char* error_message;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class OdbcRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(OdbcRestore, StatementRecordedExactlyAndAnswered) {
    const RestoreCase& c = GetParam();
    ServerConfig cfg = base_config();
    cfg.restore_ok = c.restore_ok;
    cfg.restore_error = c.error_number;
    cfg.restore_message = c.error_message;
    Fixture f(cfg);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    // Mixes what is easily damaged on the way: two- and three-byte UTF-8 characters, backslashes,
    // a line break, brackets and a doubled quote. The recorded text must match it byte for byte.
    const std::string sql =
        "RESTORE DATABASE [VELKOR_Data] FROM DISK = N'C:\\Backups\\Velkor \xC3\xA4\xE2\x82\xAC.bak'\r\n"
        "WITH REPLACE, MOVE N'VELKOR_Data' TO N'D:\\Data\\VELKOR_Data.mdf', MOVE N'VELKOR_Log' TO N'D:\\Log\\it''s.ldf'";
    QueryResult r = conn.query(sql);
    EXPECT_EQ(r.executed, c.restore_ok) << describe(r.diags);
    if (!c.restore_ok) {
        ASSERT_FALSE(r.diags.empty());
        // The server's error has to be the first record, as a caller that reads just one would see
        // it.
        EXPECT_EQ(r.diags[0].native, c.error_number) << describe(r.diags);
        EXPECT_NE(r.diags[0].message.find(c.error_message), std::string::npos) << describe(r.diags);
    }
    auto all = f.record();
    std::vector<std::string> texts;
    for (const auto& e : events_named(all, "batch")) texts.push_back(e.fields.at("text"));
    // The driver is free to send the text either way, so both kinds of event are searched.
    for (const auto& e : events_named(all, "rpc")) texts.push_back(e.fields.at("text"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), sql), texts.end()) << "RESTORE text not recorded exactly";
}

INSTANTIATE_TEST_SUITE_P(Cases, OdbcRestore,
                         ::testing::Values(RestoreCase{"Succeeds", true, 0, ""},
                                           RestoreCase{"DeviceError", false, 3201,
                                                       "Cannot open backup device 'C:\\Backups\\x.bak'."},
                                           RestoreCase{"DiskFull", false, 3257,
                                                       "There is insufficient free space on disk volume 'D:\\'."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OdbcQuery, ConfigChangeBetweenQueriesIsSeen) {
    ServerConfig first = base_config();
    Fixture f(first);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    QueryResult r1 = conn.query("EXEC sp_databases");
    ASSERT_TRUE(r1.executed) << describe(r1.diags);
    EXPECT_EQ(r1.first_column, first.databases);

    ServerConfig second = first;
    // Differs from the first list in length, order and one new name, so a stale or merged listing
    // can't pass.
    second.databases = {"tempdb", "VELKOR2010_Restored", "master"};
    f.reconfigure(second);
    QueryResult r2 = conn.query("EXEC sp_databases");
    ASSERT_TRUE(r2.executed) << describe(r2.diags);
    EXPECT_EQ(r2.first_column, second.databases);
}

TEST(OdbcFaults, DropInTheMiddleOfAResultMakesTheFetchFail) {
    ServerConfig cfg = base_config();
    cfg.drop_mid_result = true;
    Fixture f(cfg);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    auto start = std::chrono::steady_clock::now();
    QueryResult r = conn.query("EXEC sp_databases");
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The cut may show up in the execute or in a fetch. What must not happen is an ordinary end of
    // data after too few rows.
    EXPECT_TRUE(!r.executed || r.fetch_failed) << "the cut result set looked complete";
    EXPECT_LT(r.first_column.size(), cfg.databases.size());
    // Far above the normal time; it only catches a driver left waiting on the lost connection.
    EXPECT_LT(secs, 10.0);
    EXPECT_FALSE(events_named(f.record(), "dropped").empty());
}

struct TimeoutCase {
    const char* name;
    int delay_prelogin_ms;
    int delay_login_ms;
    bool never_answer;
};

// Without this, gtest prints the raw bytes of the struct, including a pointer value that can
// change from run to run.
void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.name; }

class OdbcLoginTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(OdbcLoginTimeout, FailsWithinBounds) {
    const TimeoutCase& c = GetParam();
    ServerConfig cfg = base_config();
    // Delays of 8000 ms lie well beyond the 2 s login timeout, so the driver has to give up before
    // the server answers.
    cfg.delay_prelogin_ms = c.delay_prelogin_ms;
    cfg.delay_login_ms = c.delay_login_ms;
    cfg.never_answer_login = c.never_answer;
    Fixture f(cfg);
    OdbcConnection conn;
    const int timeout_s = 2;
    conn.set_login_timeout(timeout_s);
    auto start = std::chrono::steady_clock::now();
    bool ok = conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"));
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(ok);
    // At least 1 s shows that the driver really waited and did not fail for another reason at
    // once. The upper bound of 6 s stays below the 8 s delay, so waiting for the late answer would
    // fail too.
    EXPECT_GE(secs, timeout_s * 0.5);
    EXPECT_LT(secs, timeout_s + 4.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OdbcLoginTimeout,
                         ::testing::Values(TimeoutCase{"SlowPrelogin", 8000, 0, false},
                                           TimeoutCase{"SlowLogin", 0, 8000, false},
                                           TimeoutCase{"LoginNeverAnswered", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OdbcFaults, QueryTimeoutSendsCancel) {
    ServerConfig cfg = base_config();
    Fixture f(cfg);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    // Set only after the connection is up, so the delay falls on the query alone.
    cfg.delay_batch_ms = 8000;
    f.reconfigure(cfg);
    auto start = std::chrono::steady_clock::now();
    QueryResult r = conn.query("EXEC sp_databases", /*query_timeout_s=*/1);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.executed);
    // The query timeout is 1 s and the answer is due after 8 s, so anything under 6 s means the
    // wait was cut short.
    EXPECT_LT(secs, 6.0);
    EXPECT_FALSE(events_named(f.record(), "attention").empty()) << "no cancel reached the server";
}

TEST(OdbcFaults, CancelDuringDrippedRowsEndsTheFetchAndKeepsTheConnection) {
    ServerConfig cfg = base_config();
    Fixture f(cfg);
    OdbcConnection conn;
    ASSERT_TRUE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master"))) << describe(conn.diags());
    // 20 rows, 100 ms apart: 2 s for the whole listing, cancelled after 350 ms.
    const int gap_ms = 100, cancel_after_ms = 350;
    cfg.filler_databases = 15;
    cfg.drip_rows_ms = gap_ms;
    f.reconfigure(cfg);
    // Five configured databases and 15 fillers make the 20 rows.
    const std::size_t rows = cfg.databases.size() + std::size_t(cfg.filler_databases);
    auto start = std::chrono::steady_clock::now();
    // The query timeout only bounds the test should the acknowledgment never come.
    QueryResult r = conn.query("EXEC sp_databases", /*query_timeout_s=*/3, cancel_after_ms);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(!r.executed || r.fetch_failed) << "the cancelled listing looked complete";
    // HY008 is the ODBC state for a cancelled operation, which tells this ending from a lost
    // connection.
    EXPECT_TRUE(std::any_of(r.diags.begin(), r.diags.end(), [](const Diag& d) { return d.state == "HY008"; }))
        << describe(r.diags);
    EXPECT_LT(r.first_column.size(), rows);
    EXPECT_GE(ms, cancel_after_ms);
    // 350 + 3 * 100 + 500 = 1150 ms, short of both the 2 s that the full listing takes and the 3 s
    // query timeout, so neither of those can pass for a working cancel.
    EXPECT_LT(ms, cancel_after_ms + 3 * gap_ms + 500) << "the cancel did not end the rows";
    auto all = f.record();
    auto attentions = events_named(all, "attention");
    ASSERT_EQ(attentions.size(), 1u);
    EXPECT_EQ(attentions[0].fields["during"], "drip_rows");
    EXPECT_EQ(attentions[0].fields["result"], "acknowledged");
    auto ends = events_named(all, "drip_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].fields["result"], "cancelled");
    // The driver drops a row that crossed its cancel on the way.
    const std::size_t sent = std::stoul(ends[0].fields["sent"]);
    // The server can't have sent fewer rows than were fetched, and at most one more may have been
    // under way when the cancel arrived.
    EXPECT_GE(sent, r.first_column.size());
    EXPECT_LE(sent, r.first_column.size() + 1);

    // The connection goes on serving.
    cfg.drip_rows_ms = 0;
    // The fillers stay configured and only the gaps go, so the same 20 rows are expected, now
    // without pauses. Fillers are listed first and the configured databases last.
    f.reconfigure(cfg);
    QueryResult again = conn.query("EXEC sp_databases");
    ASSERT_TRUE(again.executed) << describe(again.diags);
    EXPECT_FALSE(again.fetch_failed) << describe(again.diags);
    ASSERT_EQ(again.first_column.size(), rows);
    EXPECT_EQ(again.first_column.front(), "filler0001");
    EXPECT_EQ(again.first_column.back(), cfg.databases.back());
}

TEST(OdbcFaults, RefusedConnectionFailsFast) {
    ServerConfig cfg = base_config();
    cfg.refuse_connections = true;
    Fixture f(cfg);
    OdbcConnection conn;
    conn.set_login_timeout(10);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(conn.connect(conn_string(f.instance_server(), "sa", kSaPassword, "master")));
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Kept below the 10 s login timeout, so a connect that merely times out fails the test.
    EXPECT_LT(secs, 8.0);
    // The server notices the attempt and records it, but the exchange never gets as far as a
    // login.
    EXPECT_TRUE(events_named(f.record(), "login").empty());
    EXPECT_FALSE(events_named(f.record(), "connect").empty());
}

}  // namespace
