// The behaviour file: accounts, databases, RESTORE answer and faults.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tds {

struct Account {
    std::string login;
    std::string password;
    bool password_set = false;  // false: no password can match
    bool any_database = true;
    std::vector<std::string> databases;  // allowed when any_database is false
};

struct DatabaseEntry {
    std::string name;  // case preserved
    int size_kb = 8192;
};

struct RestoreAnswer {
    bool ok = true;
    int error_number = 0;
    std::string error_message;
};

// How the SQL Server Browser service (UDP 1434) behaves; see browser.hpp.
enum class BrowserMode {
    Answer,     // our instance with the server's TCP port
    Silent,     // no answer to anything
    Others,     // only the listed instances, never ours
    Many,       // N made-up instances OTHER0001..., never ours, in one datagram
    NpOnly,     // our instance with a named pipe and no tcp pair
    DeadPort,   // our instance with a TCP port nothing listens on
    BlackHole,  // our instance with a TCP port whose connection attempts go unanswered
    Garbage,    // a datagram that is not an SSRP answer
    Oversized,  // a 65,507-byte datagram whose length field says 65,535
};

struct BrowserSetting {
    BrowserMode mode = BrowserMode::Answer;
    std::vector<std::string> others;  // Others: the names, in the order given
    int many = 0;                     // Many: how many made-up instances were asked for
};

const char* browser_mode_name(BrowserMode mode);

// Limits of the browser setting: `others` takes at most this many names of
// at most kMaxInstanceNameLength characters (SQL Server's own limit);
// `many` takes 1 to kMaxBrowserMany (names keep 4 digits).
constexpr std::size_t kMaxBrowserOthers = 64;
constexpr std::size_t kMaxInstanceNameLength = 16;
constexpr int kMaxBrowserMany = 9999;

struct Config {
    std::vector<Account> accounts;
    std::vector<DatabaseEntry> databases;  // listing order
    RestoreAnswer restore;
    // Answer to sp_databases: the listing (ok), or an error in its place.
    RestoreAnswer listing;
    std::string server_name;  // shown in messages; empty = host name

    // Faults.
    bool refuse_connections = false;
    int delay_prelogin_ms = 0;
    int delay_login_ms = 0;
    bool never_answer_login = false;
    int delay_batch_ms = 0;
    bool drop_mid_result = false;
    // Slow answers: a pause of N ms before each byte (PRELOGIN, LOGIN7 answers)
    // or before each row of a result set; 0 = send at once.
    int drip_prelogin_ms = 0;
    int drip_login_ms = 0;
    int drip_rows_ms = 0;
    // A cancel read while delaying or dripping is recorded and has no effect.
    bool ignore_cancel = false;
    // sp_databases lists this many made-up databases before the configured ones.
    int filler_databases = 0;
    // The Browser service's behaviour (`browser MODE [ARGS]`).
    BrowserSetting browser;

    const Account* find_account(const std::string& login) const;
    const DatabaseEntry* find_database(const std::string& name) const;
    static bool account_may_open(const Account& a, const std::string& db);
};

// Parses config text; throws std::runtime_error naming the bad line.
Config parse_config(const std::string& text);

// Re-reads a config file on demand, keeping the last good one when the file
// is missing or malformed (reported once per problem on stderr).
class ConfigSource {
public:
    explicit ConfigSource(std::string path) : path_(std::move(path)) {}
    // Thread-safe.
    Config load();

private:
    std::mutex mu_;
    std::string path_;
    std::optional<Config> last_good_;
    std::string last_problem_;
};

bool iequals(const std::string& a, const std::string& b);

// Largest filler_databases accepted.
constexpr int kMaxFillerDatabases = 100000;
// Name of filler database i (1-based) of count: "filler" and i zero-padded to at
// least 4 digits, all of one width, so that the names sort in listing order.
std::string filler_database_name(int i, int count);

}  // namespace tds
