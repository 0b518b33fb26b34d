#include "fakes/FakeSystem.h"

#include "platform/AppError.h"
#include "platform/ConnectionString.h"
#include "profile/ExeDir.h"
#include "profile/Text.h"
#include "setup/SetupPreflight.h"
#include "ui/ErrorReport.h"

namespace velkor::fakes {

namespace {

std::string LowerAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string TrimSpaces(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

class MemoryIni : public platform::IniFile {
 public:
  MemoryIni(MemoryFiles& owner, std::string content) : owner_(owner), content_(std::move(content)) {
    ++owner_.ini_opened;
    ++owner_.ini_alive;
  }
  ~MemoryIni() override { --owner_.ini_alive; }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) override {
    return MemoryFiles::ReadIni(content_, section, key, fallback);
  }
  bool HasSection(const std::string& section) override {
    return MemoryFiles::IniHasSection(content_, section);
  }

 private:
  MemoryFiles& owner_;
  std::string content_;
};

class ListedRows : public platform::RowSet {
 public:
  ListedRows(std::vector<std::string> names, bool has_name_column)
      : names_(std::move(names)), has_name_column_(has_name_column) {}
  bool Next() override { return ++at_ < static_cast<long>(names_.size()); }
  std::string Field(const std::string& column) override {
    if (at_ < 0 || at_ >= static_cast<long>(names_.size()))
      throw platform::AppError("no current row");
    if (column != "DATABASE_NAME" || !has_name_column_)
      throw platform::AppError("column not found: " + column);
    return names_[at_];
  }

 private:
  std::vector<std::string> names_;
  bool has_name_column_;
  long at_ = -1;
};

}  // namespace

std::string MemoryFiles::Norm(const std::string& path) { return LowerAscii(path); }

void MemoryFiles::AddFile(const std::string& path, const std::string& content) {
  files.insert(Norm(path));
  ini_text[Norm(path)] = content;
}

void MemoryFiles::RemoveFile(const std::string& path) { files.erase(Norm(path)); }

bool MemoryFiles::FileExists(const std::string& path) {
  return LookAt(path).kind == platform::PathLook::File;
}

platform::PathLook MemoryFiles::LookAt(const std::string& path) {
  exists_asked.push_back(path);
  // The file system accepts a doubled backslash inside a path.
  std::string p;
  for (char c : path)
    if (!(c == '\\' && !p.empty() && p.back() == '\\')) p += c;
  auto refused = unreachable.find(Norm(path));
  if (refused == unreachable.end()) refused = unreachable.find(Norm(p));
  if (refused != unreachable.end()) return {platform::PathLook::Unreachable, refused->second};
  if (files.count(Norm(p))) return {platform::PathLook::File, ""};
  if (folders.count(Norm(p))) return {platform::PathLook::Folder, ""};
  return {platform::PathLook::Absent, ""};
}

bool MemoryFiles::IniHasSection(const std::string& content, const std::string& section) {
  std::size_t pos = 0;
  while (pos <= content.size()) {
    const auto end = content.find('\n', pos);
    const std::string line =
        TrimSpaces(content.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? content.size() + 1 : end + 1;
    const auto close = line.find(']');
    if (!line.empty() && line[0] == '[' && close != std::string::npos &&
        LowerAscii(TrimSpaces(line.substr(1, close - 1))) == LowerAscii(section))
      return true;
  }
  return false;
}

std::unique_ptr<platform::IniFile> MemoryFiles::OpenIni(const std::string& path) {
  const auto found = ini_text.find(Norm(path));
  return std::make_unique<MemoryIni>(*this, found == ini_text.end() ? "" : found->second);
}

std::optional<std::string> MemoryFiles::ReadBytes(const std::string& path, std::size_t limit) {
  if (!files.count(Norm(path))) return std::nullopt;
  const auto found = ini_text.find(Norm(path));
  const std::string bytes = found == ini_text.end() ? std::string() : found->second;
  if (bytes.size() > limit) return std::nullopt;
  return bytes;
}

std::optional<platform::FileHead> MemoryFiles::ReadHead(const std::string& path,
                                                       std::size_t limit) {
  if (!files.count(Norm(path)) || unreadable.count(Norm(path))) return std::nullopt;
  const auto found = ini_text.find(Norm(path));
  const std::string bytes = found == ini_text.end() ? std::string() : found->second;
  platform::FileHead head;
  head.cut = bytes.size() > limit;
  head.bytes = bytes.substr(0, limit);
  const auto time = written.find(Norm(path));
  head.written = time == written.end() ? 0 : time->second;
  return head;
}

std::string MemoryFiles::AnsiToUtf8(const std::string& bytes) {
  std::u16string text;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (b) {
      case 0xD0: text += u'\u011E'; break;  // Ğ
      case 0xDD: text += u'\u0130'; break;  // İ
      case 0xDE: text += u'\u015E'; break;  // Ş
      case 0xF0: text += u'\u011F'; break;  // ğ
      case 0xFD: text += u'\u0131'; break;  // ı
      case 0xFE: text += u'\u015F'; break;  // ş
      default: text += (b >= 0x80 && b <= 0x9F) ? u'\uFFFD' : static_cast<char16_t>(b);
    }
  }
  return profile::Utf16ToUtf8(text);
}

std::string MemoryFiles::ReadIni(const std::string& content, const std::string& section,
                                 const std::string& key, const std::string& fallback) {
  bool in_section = false;
  std::size_t pos = 0;
  while (pos <= content.size()) {
    const auto end = content.find('\n', pos);
    const std::string line =
        TrimSpaces(content.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? content.size() + 1 : end + 1;
    if (!line.empty() && line[0] == '[') {
      const auto close = line.find(']');
      in_section = close != std::string::npos &&
                   LowerAscii(TrimSpaces(line.substr(1, close - 1))) == LowerAscii(section);
      continue;
    }
    if (!in_section) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || LowerAscii(TrimSpaces(line.substr(0, eq))) != LowerAscii(key))
      continue;
    std::string value = TrimSpaces(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (value.size() > 2047) value.resize(2047);
    return value;
  }
  return fallback;
}

void FakeVersion::ReportXpSp3() {
  info.major = 5;
  info.minor = 1;
  info.build_number = 2600;
  info.platform_id = 2;
  info.csd_version = "Service Pack 3";
  info.service_pack_major = 3;
  info.product_type = 1;
}

void FakeVersion::Report(const ReportedSystem& s) {
  info.major = s.major;
  info.minor = s.minor;
  info.build_number = s.build_number;
  info.platform_id = s.platform;
  info.csd_version = s.csd;
  info.product_type = s.product_type;
  info.suite_mask = s.suite_mask;
}

bool FakeVersion::Basic(platform::OsVersionInfo& out) {
  ++basic_calls;
  if (!basic_ok) return false;
  out = info;
  return true;
}

bool FakeVersion::Extended(platform::OsVersionInfoEx& out) {
  ++extended_calls;
  if (!extended_ok) return false;
  out = info;
  return true;
}

void FakeConnection::SetConnectionString(const std::string& text) {
  if (open_) throw platform::AppError("Operation is not allowed when the object is open");
  text_ = text;
}

void FakeConnection::SetTimeouts(int connect_seconds, int command_seconds) {
  record_->connect_timeout = connect_seconds;
  record_->command_timeout = command_seconds;
}

void FakeConnection::Open() {
  if (open_) return;
  std::string password, login, catalog, source;
  for (const auto& [k, v] : platform::ParseConnectionString(text_)) {
    if (k == "Password") password = v;
    if (k == "User ID") login = v;
    if (k == "Initial Catalog") catalog = v;
    if (k == "Data Source") source = v;
  }
  const auto account = server_.accounts.find(login);
  bool catalog_exists = false;
  for (const auto& name : server_.databases) catalog_exists |= name == catalog;
  const bool answers = server_.reachable && source == server_.server;
  const bool logs_in =
      answers && account != server_.accounts.end() && account->second.password == password;
  const bool ok = logs_in && catalog_exists &&
                  (account->second.catalogs.empty() || account->second.catalogs.count(catalog));
  if (!ok && server_.driver_records && server_.open_fault.empty()) {
    server_.log.push_back("open failed " + text_);
    const platform::DbDiagnostic unable{"08001", 0,
                                        "[FreeTDS][SQL Server]Unable to connect to data source"};
    if (!answers)
      throw platform::DbError(
          platform::DbCall::Open,
          {{"08S01", 20009,
            "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not "
            "exist"},
           unable},
          "");
    if (!logs_in)
      throw platform::DbError(
          platform::DbCall::Open,
          {{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user '" + login + "'."}, unable},
          "");
    throw platform::DbError(platform::DbCall::Open,
                            {{"42000", 4060,
                              "[FreeTDS][SQL Server]Cannot open database \"" + catalog +
                                  "\" requested by the login. The login failed."},
                             unable},
                            "");
  }
  if (!server_.open_fault.empty()) {
    server_.log.push_back("open failed " + text_);
    throw platform::DbError(platform::DbCall::Open, server_.open_fault, "open failed");
  }
  if (!ok) {
    server_.log.push_back("open failed " + text_);
    throw platform::AppError("Login failed for user '" + login + "'.");
  }
  server_.log.push_back("open " + text_);
  open_ = true;
  record_->open = true;
}

void FakeConnection::Close() {
  server_.log.push_back("close");
  if (server_.close_error) throw platform::AppError(*server_.close_error);
  open_ = false;
  record_->open = false;
}

std::unique_ptr<platform::RowSet> FakeConnection::Query(const std::string& sql) {
  server_.log.push_back("query " + sql);
  ++server_.queries;
  server_.queried_over.push_back(text_);
  if (!open_) throw platform::AppError("Operation is not allowed when the object is closed");
  if (server_.listing_fails) throw platform::AppError("Query timeout expired");
  if (!server_.listing_fault.empty())
    throw platform::DbError(platform::DbCall::Statement, server_.listing_fault, "query failed");
  return std::make_unique<ListedRows>(server_.databases, !server_.listing_without_name_column);
}

void FakeConnection::Execute(const std::string& sql) {
  server_.log.push_back("execute " + sql);
  if (!open_) throw platform::AppError("Operation is not allowed when the object is closed");
  if (server_.execute_error) throw platform::AppError(*server_.execute_error);
}

void FakeConnection::Cancel() { server_.log.push_back("cancel"); }

std::unique_ptr<platform::DbConnection> FakeDbFactory::Create() {
  created.push_back(std::make_shared<ConnectionRecord>());
  return std::make_unique<FakeConnection>(server_, created.back());
}

int FakeDbFactory::Alive() const {
  int alive = 0;
  for (const auto& record : created) alive += record->alive;
  return alive;
}

int FakeDbFactory::Open() const {
  int open = 0;
  for (const auto& record : created) open += record->alive && record->open;
  return open;
}

platform::Launch FailedStart(std::uint32_t error, const std::string& text) {
  platform::Launch launch;
  launch.error = error;
  launch.error_text = text.empty() ? "error " + std::to_string(error) : text;
  return launch;
}

platform::Launch FakeLauncher::RunAndWait(const std::string& command_line,
                                          std::uint16_t show_state) {
  runs.emplace_back(command_line, show_state);
  if (!exit_code) return FailedStart(start_error);
  if (while_running) while_running();
  platform::Launch launch;
  launch.started = true;
  launch.exit_code = *exit_code;
  return launch;
}

platform::Launch FakeLauncher::RunElevatedAndWait(const std::string& program,
                                                  const std::string& parameters,
                                                  std::uint16_t show_state) {
  elevated_runs.push_back({program, parameters, show_state});
  if (!elevated_answers.empty()) {
    const platform::Launch answer = elevated_answers.front();
    elevated_answers.pop_front();
    if (answer.started && while_running) while_running();
    return answer;
  }
  if (while_running) while_running();
  platform::Launch launch;
  launch.started = true;
  launch.exit_code = exit_code.value_or(0);
  return launch;
}

platform::Launch FakeLauncher::RestartElevated() {
  ++restarts;
  if (restart_answers.empty()) {
    platform::Launch launch;
    launch.started = true;
    return launch;
  }
  const platform::Launch answer = restart_answers.front();
  restart_answers.pop_front();
  return answer;
}

ui::WizardWindow& Harness::window() {
  if (!made) made = std::make_unique<ui::WizardWindow>(view, platform);
  return *made;
}

void Harness::Press(ui::Ctl button) {
  auto& w = window();
  ui::RunHandler(view, [&] { w.OnPress(button); });
}

void Harness::ServeEveryConnection() {
  files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n");
  files.AddFile("C:\\Setup\\SIHIRBAZ.INI",
                "[AYARLAR]\nSaPassword=fake-sa\nAppLogin=velkor_app\nAppPassword=fake-app\n");
  db.server = "DBHOST\\VELKOR2010";
  db.databases.push_back("VELKOR");
  db.accounts["sa"] = {"fake-sa", {}};
  db.accounts["velkor_app"] = {"fake-app", {}};
}

void Harness::ReadyForSetup(const std::string& sa_password) {
  version.ReportXpSp3();
  registry.SetDword(RegRoot::LocalMachine, setup::kDotNet2Key, "Install", 1);
  files.AddFile(profile::ExeDirOf(files.module_path) + "SQLServer\\SQLEXPR.EXE");
  files.AddFile(profile::ExeDirOf(files.module_path) + "SIHIRBAZ.INI",
                "[AYARLAR]\nSaPassword=" + sa_password + "\n");
}

void Harness::RegisterInstance() {
  registry.SetString(RegRoot::LocalMachine,
                     "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL",
                     "VELKOR2010", "MSSQL.1");
  services.Set("MSSQL$VELKOR2010", platform::ServiceStatus::Stopped);
}

void Harness::Run(const std::function<void(ui::WizardWindow&)>& action) {
  auto& w = window();
  ui::RunHandler(view, [&] { action(w); });
}

}  // namespace velkor::fakes
