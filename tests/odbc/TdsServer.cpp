/*
 * Runs a separate TDS server process for a test and reads back what that process recorded. The
 * constructor makes a temporary folder, writes the config there, starts the server and waits for
 * its first line of output, so a finished object is one that can be connected to. After that the
 * two sides share only files in that folder: Configure() replaces the config, and Events() parses
 * the record. The destructor stops the process before it deletes the files. The ODBC set-up is
 * separate, and changes the environment of the whole test process.
 */
#include "TdsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velkor::itest {

namespace {

std::string MakeTempDir() {
  std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  pattern += "/velkor-odbc.XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
  // pattern then holds the real name.
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void WriteFile(const std::string& path, const std::string& text) {
  // Through a new file and a rename, so the server never reads half of it.
  const std::string temp = path + ".new";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + temp);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename");
}

// A file that does not exist reads as empty text, so a record not yet written gives no events.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Undoes the record's escapes: `a\x3Bb` becomes `a;b`. A backslash before any other character
// yields that character, so a doubled one gives a single backslash; one at the very end is kept.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 't') out += '\t';
    else if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

}  // namespace

void UsePrivateOdbcSetup() {
  // The static's initialiser runs once per process, so later calls change nothing.
  static const std::string dir = [] {
    const std::string d = MakeTempDir();
    const char* driver = std::getenv("FREETDS_ODBC_DRIVER");
    WriteFile(d + "/odbcinst.ini",
              std::string("[SQL Native Client]\nDescription = FreeTDS\nDriver = ") +
                  (driver ? driver : "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so") + "\n");
    WriteFile(d + "/odbc.ini", "");
    WriteFile(d + "/freetds.conf", "[global]\n");
    setenv("ODBCSYSINI", d.c_str(), 1);
    setenv("ODBCINI", (d + "/odbc.ini").c_str(), 1);
    setenv("FREETDSCONF", (d + "/freetds.conf").c_str(), 1);
    // "auto" retries a login that never answers with an older protocol for ever.
    setenv("TDSVER", "7.2", 1);
    return d;
  }();
}

namespace {

// Whether a socket of `type` can be bound to address:port now.
bool CanBind(const std::string& address, int type, int port) {
  const int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool bound = inet_pton(AF_INET, address.c_str(), &at.sin_addr) == 1 &&
                     bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
  // Closing frees the port again, so a true result reserves nothing.
  close(s);
  return bound;
}

}  // namespace

std::string FreeLoopbackAddress() {
  static std::mt19937 pick{std::random_device{}()};
  for (int tries = 0; tries < 200; ++tries) {
    // 64 + 0..190 gives 64..254 for the second part; the last runs from 1 to 254, leaving out 0
    // and 255.
    const std::string address = "127." + std::to_string(64 + pick() % 191) + "." +
                                std::to_string(pick() % 256) + "." +
                                std::to_string(1 + pick() % 254);
    if (CanBind(address, SOCK_DGRAM, 1434) && CanBind(address, SOCK_STREAM, 1433)) return address;
  }
  throw std::runtime_error("no free loopback address found");
}

TdsServer::TdsServer(const std::string& config, const std::vector<std::string>& secrets)
    : dir_(MakeTempDir()), address_(FreeLoopbackAddress()) {
  Configure(config);
  const char* bin = std::getenv("TDSSERVER_BIN");
  if (!bin) throw std::runtime_error("TDSSERVER_BIN is not set");
  std::vector<std::string> args = {bin, "--addr", address_, "--port", "0",
                                   "--instance", "VELKOR2010", "--config", dir_ + "/server.conf",
                                   "--record", dir_ + "/record.log"};
  // The pointers lead into the strings of args, and envp's into env_text, so neither vector may
  // change between here and the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), secrets.begin(), secrets.end());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  int out[2];
  // The child loses both pipe ends at exec and keeps only the copy on descriptor 1, which dup2
  // makes without the close-on-exec flag.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const int rc = posix_spawn(&pid_, bin, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a server that dies early ends the read below at once
  // instead of using up the wait.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start the TDS test server");
  }
  // It prints "PORT n" once it listens.
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  // The ten seconds apply to each wait for output, not to the whole start.
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buffer[128];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // The port number is not kept, since DataSource() names the instance. The process is killed and
  // reaped here because a constructor that throws never gets its destructor run.
  if (line.rfind("PORT ", 0) != 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("the TDS test server did not start on " + address_);
  }
}

TdsServer::~TdsServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits up to 100 times 50 ms, about five seconds, for a normal exit. Once the child is
    // reaped, the next waitpid returns -1 rather than 0, so SIGKILL cannot hit a reused PID.
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  std::remove((dir_ + "/server.conf").c_str());
  std::remove((dir_ + "/record.log").c_str());
  // rmdir removes only an empty folder, so the files go first.
  rmdir(dir_.c_str());
}

void TdsServer::Configure(const std::string& config) { WriteFile(dir_ + "/server.conf", config); }

std::string TdsServer::RecordText() const { return ReadFile(dir_ + "/record.log"); }

// Takes each record line as tab-separated parts: the second is the event's name, and those from
// the third on are name=value fields. Events come back in the order recorded.
std::vector<std::map<std::string, std::string>> TdsServer::Events(const std::string& event) const {
  std::vector<std::map<std::string, std::string>> found;
  std::istringstream in(RecordText());
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const auto tab = line.find('\t', start);
      parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (parts.size() < 2 || parts[1] != event) continue;
    std::map<std::string, std::string> fields;
    for (std::size_t i = 2; i < parts.size(); ++i) {
      const auto eq = parts[i].find('=');
      // Values are unescaped only after the split, so an escaped tab stays inside its field. The
      // first '=' divides, so `user=a=b` gives user the value `a=b`.
      if (eq != std::string::npos) fields[parts[i].substr(0, eq)] = Unescape(parts[i].substr(eq + 1));
    }
    found.push_back(fields);
  }
  return found;
}

}  // namespace velkor::itest
