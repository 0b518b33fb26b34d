/*
 * Runs tdsserver and client programs as child processes for the tests, and supplies the temporary
 * folders, config text and record parsing around them. ServerProcess forks the server with its
 * standard output on a pipe and waits for a PORT line; if none comes, it stops that child and
 * tries another loopback address. run_command feeds a program's stdin and gathers its output in
 * one poll loop. Both prepare the environment with make_env before forking and reap the child
 * through wait_until, with SIGKILL once the time is up.
 */
#include "server_process.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tdstest {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as "wait forever"; a deadline already past
// must make it return at once.
int ms_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// Builds a NULL-terminated envp from this process's environment plus extra. The returned pointers
// point into storage, so the caller must keep storage alive and unchanged until execve.
std::vector<char*> make_env(const std::vector<std::string>& extra, std::vector<std::string>& storage) {
    storage.clear();
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == name) overridden = true;
        // An inherited entry gives way to one of the same name in extra; otherwise the child would
        // get the name twice and might read the old value.
        if (!overridden) storage.push_back(entry);
    }
    for (const std::string& x : extra) storage.push_back(x);
    std::vector<char*> out;
    // Pointers are taken only after storage is complete, since a later push_back could reallocate
    // it and leave them dangling.
    for (std::string& s : storage) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Waits for pid until deadline; returns true and sets status when it exited.
bool wait_until(pid_t pid, Clock::time_point deadline, int& status) {
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        // An error such as ECHILD ends the wait too, because there is no child left to wait for.
        // status then keeps what the caller put in it.
        if (r < 0 && errno != EINTR) return true;
        // Checked after waitpid, so even a deadline already past gets one look at the child.
        if (Clock::now() >= deadline) return false;
        usleep(10 * 1000);
    }
}

// Undoes backslash escapes in a record value: \t, \r, \n and \xHH become one byte, and another
// escaped character stands for itself. For example, a\x41b gives aAb. A lone backslash at the end
// is copied as it is.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            if (n == 'x' && i + 2 < s.size()) {
                // std::stoi throws when the characters after \x are not hex digits.
                out.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                i += 2;
                continue;
            }
            out.push_back(n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

// A variable that is set but empty counts as unset and gives the fallback.
std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string next_address() {
    static std::atomic<int> n{1};
    int k = ++n;
    return "127." + env_or("TDSSERVER_TEST_NET", "20") + "." + std::to_string(k / 250) + "." +
           std::to_string(k % 250 + 2);
}

TempDir::TempDir() {
    std::string tmpl = env_or("TMPDIR", "/tmp") + "/tdsserver-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    // Setting TDSSERVER_KEEP_TEMP to a non-empty value leaves the folder behind for inspection.
    if (env_or("TDSSERVER_KEEP_TEMP", "").empty()) {
        std::string cmd = "rm -rf '" + path_ + "'";
        int r = std::system(cmd.c_str());
        (void)r;
    }
}

void write_file_atomic(const std::string& path, const std::string& content) {
    // The temporary file sits beside the target, so both are in the same folder and rename can
    // replace the target in one step. Two writers of the same path would share this name.
    std::string tmp = path + ".new";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << content;
        if (!f) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename to " + path);
}

// A file that can't be opened gives an empty string, not an error, so read_record returns no lines
// for a record that does not exist yet.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Writes one setting per line. An account's password_env and allow lines follow directly after its
// account line; an account without databases gets "allow *", and one with A and B gets "allow
// A,B".
std::string ServerConfig::text() const {
    std::ostringstream o;
    for (const Account& a : accounts) {
        o << "account " << a.login << "\n";
        o << "password_env " << a.password_env << "\n";
        if (a.databases.empty()) {
            o << "allow *\n";
        } else {
            o << "allow ";
            for (std::size_t i = 0; i < a.databases.size(); ++i) o << (i ? "," : "") << a.databases[i];
            o << "\n";
        }
    }
    for (const std::string& d : databases) o << "database " << d << "\n";
    if (restore_ok)
        o << "restore ok\n";
    else
        o << "restore error " << restore_error << " " << restore_message << "\n";
    // Left out when the number is 0, the value that stands for a normal listing.
    if (listing_error) o << "listing error " << listing_error << " " << listing_message << "\n";
    o << "refuse_connections " << (refuse_connections ? "yes" : "no") << "\n";
    o << "delay_prelogin_ms " << delay_prelogin_ms << "\n";
    o << "delay_login_ms " << delay_login_ms << "\n";
    o << "never_answer_login " << (never_answer_login ? "yes" : "no") << "\n";
    o << "delay_batch_ms " << delay_batch_ms << "\n";
    o << "drop_mid_result " << (drop_mid_result ? "yes" : "no") << "\n";
    o << "drip_prelogin_ms " << drip_prelogin_ms << "\n";
    o << "drip_login_ms " << drip_login_ms << "\n";
    o << "drip_rows_ms " << drip_rows_ms << "\n";
    o << "ignore_cancel " << (ignore_cancel ? "yes" : "no") << "\n";
    o << "filler_databases " << filler_databases << "\n";
    if (!browser.empty()) o << "browser " << browser << "\n";
    return o.str();
}

// Parses tab-separated lines. "conn=3", "login" and "user=sa" joined by tabs give conn 3, event
// login and the field user with value sa. Lines without a leading conn= or without an event are
// skipped.
std::vector<RecordLine> read_record(const std::string& path) {
    std::vector<RecordLine> out;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        RecordLine r;
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // The split comes before unescaping, so a tab written as \t inside a value does not
            // break the field apart.
            parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (parts.size() < 2 || parts[0].rfind("conn=", 0) != 0) continue;
        r.conn = std::atoi(parts[0].c_str() + 5);
        r.event = parts[1];
        for (std::size_t i = 2; i < parts.size(); ++i) {
            // Split at the first '=', so the value itself may contain more of them.
            std::size_t eq = parts[i].find('=');
            if (eq == std::string::npos) continue;
            r.fields[parts[i].substr(0, eq)] = unescape(parts[i].substr(eq + 1));
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<RecordLine> events_named(const std::vector<RecordLine>& all, const std::string& event) {
    std::vector<RecordLine> out;
    for (const RecordLine& r : all)
        if (r.event == event) out.push_back(r);
    return out;
}

// Tries up to ten addresses and throws the last error when none works. As addr_ may change on the
// way, callers must read addr() afterwards instead of reusing what they passed. Pipe and fork
// failures throw from start() and are not retried.
ServerProcess::ServerProcess(std::string addr, std::string config_path, std::string record_path,
                             std::string instance, std::vector<std::string> extra_env,
                             std::vector<std::string> extra_args)
    : addr_(std::move(addr)) {
    // An address may be taken by another test run on the same machine (the Browser
    // port 1434 is per address): then move on to the next free address.
    std::string last_error;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) addr_ = next_address();
        if (start(config_path, record_path, instance, extra_env, extra_args, last_error)) return;
    }
    throw std::runtime_error(last_error);
}

// Launches the server once on addr_ and returns true when it has reported its port. On false the
// child has been stopped and reaped, and error says what it printed.
bool ServerProcess::start(const std::string& config_path, const std::string& record_path,
                          const std::string& instance, const std::vector<std::string>& extra_env,
                          const std::vector<std::string>& extra_args, std::string& error) {
    std::vector<std::string> argv = {env_or("TDSSERVER_BIN", "tdsserver"), "--addr", addr_, "--port", "0",
                                     "--config", config_path, "--record", record_path};
    if (!instance.empty()) {
        argv.push_back("--instance");
        argv.push_back(instance);
    }
    for (const std::string& a : extra_args) argv.push_back(a);
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the server; the copy dup2 makes on
    // descriptor 1 does not inherit that flag.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> env_storage;
    // Prepared before fork so that the child has nothing left to allocate and goes straight to
    // dup2 and execve.
    std::vector<char*> envp = make_env(extra_env, env_storage);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(out[1], 1);
        // execve does not search PATH, so a TDSSERVER_BIN without a slash is looked up in the
        // current folder.
        execve(args[0], args.data(), envp.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    // While the parent held the write end, a server that died early would not show as end of file
    // and the loop would run to its deadline.
    close(out[1]);
    // Wait for the "PORT <n>" line.
    std::string got;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (got.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, ms_left(deadline)) <= 0) break;
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, std::size_t(n));
    }
    close(out[0]);
    if (got.rfind("PORT ", 0) != 0) {
        // Resets pid_, so the next attempt starts without a leftover child.
        stop(1000);
        error = "tdsserver on " + addr_ + " did not report its port (got '" + got + "')";
        return false;
    }
    port_ = std::atoi(got.c_str() + 5);
    return true;
}

ServerProcess::~ServerProcess() {
    if (running()) stop();
}

// Clears pid_ once the child is reaped, so a second call returns -1 and cannot signal an unrelated
// process that got the same pid. A server ended by a signal also gives -1.
int ServerProcess::stop(int timeout_ms) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    bool exited = wait_until(pid_, Clock::now() + std::chrono::milliseconds(timeout_ms), status);
    if (!exited) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (!exited) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls input and output together, because writing all of stdin_text first could deadlock: the
// child may block on a full output pipe while this side blocks on its full input pipe.
RunResult run_command(const std::vector<std::string>& argv, const std::string& stdin_text,
                      const std::vector<std::string>& extra_env, int timeout_ms) {
    RunResult res;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> env_storage;
    std::vector<char*> envp = make_env(extra_env, env_storage);
    std::vector<std::string> argv_copy = argv;
    std::vector<char*> args;
    for (std::string& a : argv_copy) args.push_back(a.data());
    args.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // A child that exits without reading its stdin then makes write() fail with EPIPE instead of
    // ending the test process. The setting applies to the whole process and stays in force
    // afterwards.
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    if (stdin_text.empty()) {
        // Closing the write end at once shows the child an empty stdin.
        close(in[1]);
        in[1] = -1;
    }
    fcntl(in[1] >= 0 ? in[1] : out[0], F_SETFL, O_NONBLOCK);
    auto deadline = start + std::chrono::milliseconds(timeout_ms);
    bool out_open = true;
    while (out_open) {
        pollfd p[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        int n = poll(p, in[1] >= 0 ? 2 : 1, ms_left(deadline));
        if (n == 0) {
            res.timed_out = true;
            break;
        }
        if (n < 0 && errno == EINTR) continue;
        // Tests for any event, since a hang-up may come without POLLIN; read() then returns 0 and
        // ends the loop.
        if (p[0].revents) {
            char buf[4096];
            ssize_t r = read(out[0], buf, sizeof buf);
            if (r <= 0)
                out_open = false;
            else
                res.output.append(buf, std::size_t(r));
        }
        if (in[1] >= 0 && p[1].revents) {
            ssize_t w = write(in[1], stdin_text.data() + written, stdin_text.size() - written);
            if (w > 0) written += std::size_t(w);
            // Closing when the text is finished gives the child its end of file. A write error
            // drops the rest of the text, but output is still collected.
            if (w < 0 || written == stdin_text.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    int status = 0;
    // The child may close its output and keep running, so the rest of the time limit applies here
    // too. After a timeout the deadline is now: one check, then SIGKILL.
    if (!wait_until(pid, res.timed_out ? Clock::now() : deadline, status)) {
        res.timed_out = true;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    res.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    res.exit_code = (!res.timed_out && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return res;
}

}  // namespace tdstest
