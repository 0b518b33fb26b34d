// Test support: temp folders, config files, starting/stopping tdsserver,
// running client programs with a time limit, and reading the event record.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tdstest {

std::string env_or(const char* name, const std::string& fallback);
// A fresh loopback address for this test process: 127.<TDSSERVER_TEST_NET>.0.<n>.
std::string next_address();

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes via a temporary file and rename, so a server re-reading it never sees half a file.
void write_file_atomic(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);

struct Account {
    std::string login;
    std::string password_env;  // environment variable holding the password
    std::vector<std::string> databases;  // empty = any
};

// Builds config text in the tdsserver format.
struct ServerConfig {
    std::vector<Account> accounts;
    std::vector<std::string> databases;
    bool restore_ok = true;
    int restore_error = 0;
    std::string restore_message;
    int listing_error = 0;  // 0: sp_databases lists; else its error number
    std::string listing_message;
    bool refuse_connections = false;
    int delay_prelogin_ms = 0;
    int delay_login_ms = 0;
    bool never_answer_login = false;
    int delay_batch_ms = 0;
    bool drop_mid_result = false;
    int drip_prelogin_ms = 0;
    int drip_login_ms = 0;
    int drip_rows_ms = 0;
    bool ignore_cancel = false;
    int filler_databases = 0;
    std::string browser;  // `browser` setting, e.g. "others A,B"; empty = not written (answer)
    std::string text() const;
};

struct RecordLine {
    int conn = -1;
    std::string event;
    std::map<std::string, std::string> fields;  // unescaped values
};
std::vector<RecordLine> read_record(const std::string& path);
std::vector<RecordLine> events_named(const std::vector<RecordLine>& all, const std::string& event);

class ServerProcess {
public:
    // extra_env: NAME=VALUE entries added to the server's environment (passwords go here).
    // When addr is busy the server is started on the next address from next_address().
    ServerProcess(std::string addr, std::string config_path, std::string record_path, std::string instance,
                  std::vector<std::string> extra_env, std::vector<std::string> extra_args = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& addr() const { return addr_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    // SIGTERM then wait (SIGKILL after timeout_ms). Returns the exit status, -1 if killed.
    int stop(int timeout_ms = 5000);

private:
    bool start(const std::string& config_path, const std::string& record_path, const std::string& instance,
               const std::vector<std::string>& extra_env, const std::vector<std::string>& extra_args,
               std::string& error);
    std::string addr_;
    pid_t pid_ = -1;
    int port_ = 0;
};

struct RunResult {
    int exit_code = -1;  // -1 when killed for exceeding the time limit
    bool timed_out = false;
    std::string output;  // stdout and stderr together
    double seconds = 0;
};
// Runs argv with extra environment entries, feeding stdin_text, killing it (by PID) after timeout_ms.
RunResult run_command(const std::vector<std::string>& argv, const std::string& stdin_text,
                      const std::vector<std::string>& extra_env, int timeout_ms);

}  // namespace tdstest
