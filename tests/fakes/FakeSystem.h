// In-memory stand-ins for the files, the version query, the database server
// and the process launcher, and a harness that wires them to the wizard window.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/FakeMachine.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakeServerSide.h"
#include "fakes/FakeThreads.h"
#include "fakes/FakeView.h"
#include "fakes/MemoryRegistry.h"
#include "platform/DbError.h"
#include "platform/Platform.h"
#include "ui/WizardWindow.h"

namespace velkor::fakes {

class MemoryFiles : public platform::FileSystem {
 public:
  std::string module_path = "C:\\Setup\\Sihirbaz.exe";
  std::set<std::string> files;  // compared without regard to case
  std::set<std::string> folders;
  std::map<std::string, std::string> ini_text;  // path -> file content
  int ini_opened = 0;
  int ini_alive = 0;
  std::vector<std::string> exists_asked;

  void AddFile(const std::string& path, const std::string& content = "");
  void AddFolder(const std::string& path) { folders.insert(Norm(path)); }
  void RemoveFile(const std::string& path);
  // Paths the system cannot look at, with its text for why.
  std::map<std::string, std::string> unreachable;  // normalised path -> error text
  void MakeUnreachable(const std::string& path, const std::string& error) {
    unreachable[Norm(path)] = error;
  }

  bool FileExists(const std::string& path) override;
  platform::PathLook LookAt(const std::string& path) override;
  std::unique_ptr<platform::IniFile> OpenIni(const std::string& path) override;
  std::optional<std::string> ReadBytes(const std::string& path, std::size_t limit) override;
  // Each file's last write time (0, long ago, unless set), and files that
  // exist but refuse to be read.
  std::map<std::string, platform::FileTime> written;  // normalised path -> time
  std::set<std::string> unreadable;                    // normalised paths
  void SetWritten(const std::string& path, platform::FileTime time) { written[Norm(path)] = time; }
  std::optional<platform::FileHead> ReadHead(const std::string& path, std::size_t limit) override;
  // The fake system's ANSI code page is 1254 (Turkish) for its letters; the
  // bytes 0x80-0x9F, which no test uses, become U+FFFD.
  std::string AnsiToUtf8(const std::string& bytes) override;
  std::string ModulePath() override { return module_path; }

  // The private-profile rules: names without regard to case, spaces trimmed,
  // one pair of enclosing quotes dropped, at most 2047 characters.
  static std::string ReadIni(const std::string& content, const std::string& section,
                             const std::string& key, const std::string& fallback);
  static bool IniHasSection(const std::string& content, const std::string& section);
  static std::string Norm(const std::string& path);
};

// The version a fake system reports; build_number is dwBuildNumber as a whole.
struct ReportedSystem {
  std::uint32_t major, minor, build_number, platform;
  const char* csd;
  std::uint8_t product_type;
  std::uint16_t suite_mask;
};

class FakeVersion : public platform::VersionQuery {
 public:
  void Report(const ReportedSystem& s);
  // Windows XP Professional, Service Pack 3 (5.1.2600).
  void ReportXpSp3();
  bool basic_ok = true;
  bool extended_ok = true;
  platform::OsVersionInfoEx info;
  int basic_calls = 0;
  int extended_calls = 0;
  bool Basic(platform::OsVersionInfo& out) override;
  bool Extended(platform::OsVersionInfoEx& out) override;
};

// A database server in memory, and the connections that talk to it.
struct FakeDbServer {
  struct Account {
    std::string password;
    std::set<std::string> catalogs;  // empty: any existing
  };
  std::string server = "\\VELKOR2010";  // the data source that answers
  bool reachable = true;
  std::map<std::string, Account> accounts;
  std::vector<std::string> databases{"master", "tempdb", "model", "msdb"};
  // Failed opens raise what FreeTDS gives against our test server (DbError
  // with its records: 20009 for a server that does not answer, 18456 for a
  // login, 4060 for a database) instead of the plain "Login failed" text.
  bool driver_records = false;
  // Set: every open fails with these records, as the driver gives them
  // (DbError); otherwise a failed open raises "Login failed for user '<login>'."
  std::vector<platform::DbDiagnostic> open_fault;
  // Set: the listing fails with these records (DbError).
  std::vector<platform::DbDiagnostic> listing_fault;
  bool listing_fails = false;
  bool listing_without_name_column = false;
  std::optional<std::string> execute_error;  // statement failure text
  std::optional<std::string> close_error;    // Close raises this
  // Log: "open <connection string>", "open failed", "close", "query <sql>", "execute <sql>".
  std::vector<std::string> log;
  int queries = 0;
  std::vector<std::string> queried_over;  // the connection string of each query's connection
};

// What became of one connection the factory made, kept after it is gone.
struct ConnectionRecord {
  int connect_timeout = -1;
  int command_timeout = -1;
  bool alive = true;
  bool open = false;
};

class FakeConnection : public platform::DbConnection {
 public:
  FakeConnection(FakeDbServer& server, std::shared_ptr<ConnectionRecord> record)
      : server_(server), record_(std::move(record)) {}
  ~FakeConnection() override { record_->alive = false; }
  void SetConnectionString(const std::string& text) override;
  std::string ConnectionString() const override { return text_; }
  void SetTimeouts(int connect_seconds, int command_seconds) override;
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::unique_ptr<platform::RowSet> Query(const std::string& sql) override;
  void Execute(const std::string& sql) override;
  void Cancel() override;

 private:
  FakeDbServer& server_;
  std::shared_ptr<ConnectionRecord> record_;
  std::string text_;
  bool open_ = false;
};

class FakeDbFactory : public platform::DbConnectionFactory {
 public:
  explicit FakeDbFactory(FakeDbServer& server) : server_(server) {}
  std::unique_ptr<platform::DbConnection> Create() override;
  std::vector<std::shared_ptr<ConnectionRecord>> created;
  // Connections not destroyed yet, and those of them that are open.
  int Alive() const;
  int Open() const;

 private:
  FakeDbServer& server_;
};

// Starts nothing: answers each start as set, and records it.
class FakeLauncher : public platform::ProcessLauncher {
 public:
  std::optional<std::uint32_t> exit_code = 0u;  // nullopt: cannot start
  // The system's error when a start fails (the program missing, by default).
  std::uint32_t start_error = 2;
  std::vector<std::pair<std::string, std::uint16_t>> runs;
  // Runs while a started program "runs" (before its exit code is given):
  // what a setup program leaves behind (its log, its registrations).
  std::function<void()> while_running;
  // Starts through elevation: what each answers (started, or the error), in
  // order; none left: started, with exit_code.
  std::deque<platform::Launch> elevated_answers;
  struct ElevatedRun {
    std::string program;
    std::string parameters;
    std::uint16_t show_state;
  };
  std::vector<ElevatedRun> elevated_runs;
  platform::Elevation elevation = platform::Elevation::Elevated;
  std::deque<platform::Launch> restart_answers;  // none left: started
  int restarts = 0;

  platform::Launch RunAndWait(const std::string& command_line, std::uint16_t show_state) override;
  platform::Launch RunElevatedAndWait(const std::string& program, const std::string& parameters,
                                      std::uint16_t show_state) override;
  platform::Elevation OwnElevation() override { return elevation; }
  platform::Launch RestartElevated() override;
};

// A start that failed with the system's `error`.
platform::Launch FailedStart(std::uint32_t error, const std::string& text = "");

// Everything a wizard window needs, in memory. The window object is made on
// first use so that a test can prepare settings files first.
struct Harness {
  MemoryRegistry registry;
  MemoryFiles files;
  FakeVersion version;
  FakeDbServer db;
  FakeDbFactory db_factory{db};
  FakeLauncher launcher;
  FakeView view;
  FakeThreads threads;
  FakeNetwork network;
  FakeServices services;
  FakeFirewall firewall;
  FakeMachine machine;
  platform::Platform platform{registry, files,     version,    db_factory, launcher,
                              threads,  network,   &services,  &firewall,  &machine};
  std::unique_ptr<ui::WizardWindow> made;

  ui::WizardWindow& window();
  // Presses a button of the window as the window system does: an error goes
  // to the error report.
  void Press(ui::Ctl button);
  // Runs `action` on the window as an event handler.
  void Run(const std::function<void(ui::WizardWindow&)>& action);
  // A machine on which rows 10 to 13 all connect: ACILIS.INI naming DBHOST,
  // the settings, and a server where sa reaches master and VELKOR and the
  // application login VELKOR, with VELKOR listed.
  void ServeEveryConnection();
  // A machine on which the SQL Server 2005 Express setup has all it needs:
  // Windows XP SP3, .NET Framework 2.0, the setup program beside the
  // wizard, and SIHIRBAZ.INI giving `sa_password` (a strong one unless
  // given). Windows Installer, space and memory are FakeMachine's own.
  void ReadyForSetup(const std::string& sa_password = "Kur-Parola1");
  // VELKOR2010 as its setup leaves it: listed under the SQL Server
  // instances and its service there (stopped).
  void RegisterInstance();
  // The setup program, when it runs, registers VELKOR2010.
  void SetupRegistersInstance() {
    launcher.while_running = [this] { RegisterInstance(); };
  }
};


}  // namespace velkor::fakes
