// The "Kur" button with the real process creation, registry, services, files
// and machine facts: a stub setup program in a wizard folder of its own
// records what it received, writes a chosen summary log, registers the
// instance when told, and ends with a chosen code. The look before the setup
// against the real registry (.NET Framework 2.0, the instance, a pending
// restart) and the real msi.dll.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "fakes/FakeSystem.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Machine.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32Threads.h"
#include "setup/ProcessRunner.h"
#include "setup/SetupPreflight.h"
#include "setup/SetupVerdict.h"
#include "support/StandIns.h"
#include "ui/ErrorReport.h"
#include "ui/InstallReport.h"
#include "ui/WizardWindow.h"

namespace velkor {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

const std::string kDone = ui::kInstallDone;
const std::string kFailed = ui::kInstallFailed;
// A made-up password with a space and an apostrophe, strong by SQL Server's
// rule; only the stub sees it.
const char* const kTestPassword = "Fake pw'1";
const wchar_t* const kInstanceNames =
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";

// ---- Files and keys ---------------------------------------------------------

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  std::wstring text(path, length);
  return text.substr(0, text.rfind(L'\\') + 1);
}

std::optional<std::wstring> ReadWide(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<char> bytes(GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!bytes.empty())
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), read / sizeof(wchar_t));
}

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

void SetDword(const wchar_t* path, const wchar_t* name, DWORD value, REGSAM view) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void SetRaw(const wchar_t* path, const wchar_t* name, DWORD type, const std::wstring& data) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size() * sizeof(wchar_t)));
  RegCloseKey(key);
}

void DeleteValue(const wchar_t* path, const wchar_t* name, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS)
    return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

void DeleteService(const wchar_t* name) {
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return;
  if (const SC_HANDLE service = OpenServiceW(manager, name, DELETE)) {
    ::DeleteService(service);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
}

std::wstring KeyPath(const std::string& key) { return Wide(key); }

// The 32-bit setup's summary log, under the Program Files the 32-bit view names.
std::wstring SummaryLogPath() {
  platform::win32::Win32Registry registry;
  return Wide(setup::SummaryLogPaths(registry)[0]);
}

// A wizard folder with spaces, apostrophes and Turkish letters, holding the
// stub as SQLServer\SQLEXPR.EXE and SIHIRBAZ.INI; a machine with .NET 2.0.
class InstallerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    folder_ = std::wstring(temp) + L"Ali'nin Kurulum CD'si \u015e " +
              std::to_wstring(GetCurrentProcessId()) + L"\\";
    setup_dir_ = folder_ + L"SQLServer\\";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(setup_dir_.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((OwnFolder() + L"sqlexpr_stub.exe").c_str(),
                          (setup_dir_ + L"SQLEXPR.EXE").c_str(), FALSE))
        << "the stub setup program is built beside this test";
    WriteText(folder_ + L"SIHIRBAZ.INI",
              std::string("[AYARLAR]\r\nSaPassword=") + kTestPassword + "\r\n");
    SetDword(KeyPath(setup::kDotNet2Key).c_str(), L"Install", 1, KEY_WOW64_32KEY);
  }
  void TearDown() override {
    for (const wchar_t* name : {L"SQLEXPR.EXE", L"received.txt", L"startup.txt", L"exitcode.txt",
                                L"summary.txt", L"register.txt"})
      DeleteFileW((setup_dir_ + name).c_str());
    DeleteFileW((folder_ + L"SIHIRBAZ.INI").c_str());
    RemoveDirectoryW(setup_dir_.c_str());
    RemoveDirectoryW(folder_.c_str());
    DeleteFileW(SummaryLogPath().c_str());
    DeleteValue(kInstanceNames, L"VELKOR2010", KEY_WOW64_32KEY);
    DeleteValue(KeyPath(setup::kDotNet2Key).c_str(), L"Install", KEY_WOW64_32KEY);
    DeleteService(L"MSSQL$VELKOR2010");
  }

  // Presses "Kur" in a wizard window started from the test folder, over the
  // real system but for the version query (Windows XP SP3: Wine's own
  // version is one SQL Server 2005 does not support) and the database.
  fakes::FakeView PressKur(std::deque<bool> answers = {}) {
    platform::win32::Win32ProcessLauncher launcher;
    return PressKurWith(launcher, std::move(answers));
  }
  fakes::FakeView PressKurWith(platform::ProcessLauncher& launcher, std::deque<bool> answers = {}) {
    wintest::FilesWithModuleAt files(Narrow(folder_) + "Sihirbaz.exe");
    platform::win32::Win32Registry registry;
    fakes::FakeVersion version;
    version.ReportXpSp3();
    fakes::FakeDbServer db;
    fakes::FakeDbFactory databases{db};
    platform::win32::Win32Threads threads;
    fakes::FakeNetwork network;
    platform::win32::Win32Services services;
    platform::win32::Win32Machine machine;
    platform::Platform platform{registry, files,   version,   databases, launcher,
                                threads,  network, &services, nullptr,   &machine};
    fakes::FakeView view;
    view.real_waiting = &threads;
    view.yes_no_answers = std::move(answers);
    ui::WizardWindow window(view, platform);
    ui::RunHandler(view, [&] { window.OnPress(ui::RowButton(9, 1)); });
    return view;
  }

  std::wstring Expected() const {
    return L"\"" + folder_ +
           L"SQLServer\\SQLEXPR.EXE\" /qb ADDLOCAL=ALL instancename=VELKOR2010 "
           L"SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL "
           L"SAPWD=\"Fake pw'1\" SQLACCOUNT=\"NT AUTHORITY\\SYSTEM\" ";
  }

  std::wstring folder_;
  std::wstring setup_dir_;
};

TEST_F(InstallerRun, SetupProgramReceivesTheCommandLineAsBuilt) {
  WriteText(setup_dir_ + L"register.txt", "");
  const auto view = PressKur();
  EXPECT_EQ(view.infos, std::vector<std::string>{kDone});
  EXPECT_TRUE(view.questions.empty());
  const auto received = ReadWide(setup_dir_ + L"received.txt");
  ASSERT_TRUE(received.has_value()) << "the setup program did not run";
  EXPECT_TRUE(*received == Expected()) << "received: " << Narrow(*received);
}

// The stand-in ends with a chosen code, writes a chosen summary log and
// registers the instance or not: the box says what it did.
TEST_F(InstallerRun, TheBoxSaysWhatTheSetupDid) {
  const std::string failed_log =
      "Machine         : MAGAZA-PC\r\n"
      "Product         : SQL Server Database Services\r\n"
      "Product Version : 9.00.3042.00\r\n"
      "Install         : Failed\r\n"
      "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0001_X_SQL.log\r\n"
      "Error String    : The SQL Server service failed to start.\r\n"
      "Error Number    : 29503\r\n"
      "--------------------------------------------------------------------------------\r\n";
  const std::string log_path = Narrow(SummaryLogPath());
  const struct {
    const char* name;
    const char* code;
    bool registers;
    std::string log;  // empty: none written
    std::string box;
  } cases[] = {
      {"0 with the instance registered", "0", true, "", kDone},
      {"0 without it", "0", false, "",
       kFailed + "\r\nKurulum programı 0 koduyla bitti, ama VELKOR2010 örneğini kurmadı: kayıt "
                 "defterinde HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance "
                 "Names\\SQL anahtarı VELKOR2010'u listelemiyor; MSSQL$VELKOR2010 hizmeti yok.\r\n"
                 "Kurulum bu çalıştırmada özet günlüğü yazmadı (" + log_path + " yok)."},
      {"3010 with the instance registered", "3010", true, "",
       kDone + "\r\nKurulumun tamamlanması için Windows yeniden başlatılmalı."},
      {"1603 with a failed block", "1603", false, failed_log,
       kFailed + "\r\nKurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata "
                 "oluştu (Windows Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
                 "Başarısız olan ilk ürün: SQL Server Database Services.\r\n"
                 "Hata 29503: The SQL Server service failed to start.\r\n"
                 "Ayrıntılar için şu günlüğü okuyun: C:\\Program Files\\Microsoft SQL Server\\90\\"
                 "Setup Bootstrap\\LOG\\Files\\SQLSetup0001_X_SQL.log\r\n"
                 "Ne yapmalı: Olay Görüntüleyicisi'nin Uygulama günlüğünde MSSQL$VELKOR2010 "
                 "hizmetinin neden başlamadığına bakın; yarım kalan örneği Program Ekle/Kaldır'dan "
                 "kaldırıp yeniden deneyin."},
      // The log of the case before stays where it is: an earlier run's.
      {"1603 with the earlier run's log left", "1603", false, "",
       kFailed + "\r\nKurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata "
                 "oluştu (Windows Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
                 "Kurulum bu çalıştırmada özet günlüğü yazmadı (" + log_path +
                 " bu kurulumdan önce yazılmış).\r\n"
                 "Ne yapmalı: Yarım kalmış bir önceki kurulumun kalıntıları (VELKOR2010 "
                 "anahtarları, MSSQL$VELKOR2010 hizmeti, Microsoft SQL Server klasörleri) kurulumu "
                 "engelleyebilir: Program Ekle/Kaldır'dan kalanları kaldırın, Windows'u yeniden "
                 "başlatın ve yeniden deneyin."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(setup_dir_ + L"exitcode.txt", c.code);
    DeleteFileW((setup_dir_ + L"received.txt").c_str());
    DeleteFileW((setup_dir_ + L"register.txt").c_str());
    DeleteFileW((setup_dir_ + L"summary.txt").c_str());
    if (c.registers) WriteText(setup_dir_ + L"register.txt", "");
    if (!c.log.empty()) WriteText(setup_dir_ + L"summary.txt", c.log);
    // A second between runs: the earlier run's log is older than this one's start.
    Sleep(1100);
    const auto view = PressKur();
    EXPECT_EQ(view.infos, std::vector<std::string>{c.box});
    EXPECT_TRUE(ReadWide(setup_dir_ + L"received.txt").has_value());
    // What the stand-in registered goes, so that the next case starts bare.
    DeleteValue(kInstanceNames, L"VELKOR2010", KEY_WOW64_32KEY);
    DeleteService(L"MSSQL$VELKOR2010");
  }
}

// What stands in the way, found in the real registry and files: nothing
// starts (or a question comes first), and the box says why.
TEST_F(InstallerRun, TheLookBeforeTheSetupReadsTheRealSystem) {
  platform::win32::Win32Registry registry;
  platform::win32::Win32Machine machine;
  // Wine's msi.dll is a Windows Installer newer than 3.1.
  const platform::FileVersionLook msi = machine.VersionOf(machine.SystemFolder() + "\\msi.dll");
  ASSERT_EQ(msi.kind, platform::FileVersionLook::Found) << msi.error;
  const platform::FileVersion windows_installer_31{3, 1, 4000, 2435};
  EXPECT_FALSE(msi.version < windows_installer_31) << msi.version.Text();

  // .NET Framework 2.0 missing: refused, nothing started.
  DeleteValue(KeyPath(setup::kDotNet2Key).c_str(), L"Install", KEY_WOW64_32KEY);
  auto view = PressKur();
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_NE(view.infos[0].find(".NET Framework 2.0 kurulu değil"), std::string::npos)
      << view.infos[0];
  EXPECT_FALSE(ReadWide(setup_dir_ + L"received.txt").has_value());
  // In the native view only (a 64-bit Windows' own): found.
  SetDword(KeyPath(setup::kDotNet2Key).c_str(), L"Install", 1, KEY_WOW64_64KEY);
  fakes::FakeVersion xp;
  xp.ReportXpSp3();
  {
    wintest::FilesWithModuleAt files(Narrow(folder_) + "Sihirbaz.exe");
    fakes::FakeDbServer db;
    fakes::FakeDbFactory databases{db};
    fakes::FakeLauncher launcher;
    platform::win32::Win32Threads threads;
    fakes::FakeNetwork network;
    platform::win32::Win32Services services;
    platform::Platform platform{registry, files,   xp,        databases, launcher,
                                threads,  network, &services, nullptr,   &machine};
    EXPECT_TRUE(setup::LookBeforeSetup(platform, Narrow(folder_), kTestPassword).empty());
  }
  DeleteValue(KeyPath(setup::kDotNet2Key).c_str(), L"Install", KEY_WOW64_64KEY);
  SetDword(KeyPath(setup::kDotNet2Key).c_str(), L"Install", 1, KEY_WOW64_32KEY);

  // VELKOR2010 already listed: refused.
  SetRaw(kInstanceNames, L"VELKOR2010", REG_SZ, std::wstring(L"MSSQL.1") + L'\0');
  view = PressKur();
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_NE(view.infos[0].find("VELKOR2010 örneği bu bilgisayarda zaten var"), std::string::npos)
      << view.infos[0];
  EXPECT_FALSE(ReadWide(setup_dir_ + L"received.txt").has_value());
  DeleteValue(kInstanceNames, L"VELKOR2010", KEY_WOW64_32KEY);

  // A restart pending: asked; No starts nothing, Yes starts the setup.
  const std::wstring session = KeyPath(setup::kSessionManagerKey);
  SetRaw(session.c_str(), L"PendingFileRenameOperations", REG_MULTI_SZ,
         std::wstring(L"\\??\\C:\\old.dll") + L'\0' + L'\0' + L'\0');
  view = PressKur({false});
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_NE(view.questions[0].find("Windows yeniden başlatılmayı bekliyor"), std::string::npos);
  EXPECT_TRUE(view.infos.empty());
  EXPECT_FALSE(ReadWide(setup_dir_ + L"received.txt").has_value());
  WriteText(setup_dir_ + L"register.txt", "");
  view = PressKur({true});
  EXPECT_EQ(view.infos, std::vector<std::string>{kDone});
  EXPECT_TRUE(ReadWide(setup_dir_ + L"received.txt").has_value());
  DeleteValue(session.c_str(), L"PendingFileRenameOperations", KEY_WOW64_32KEY);
}

TEST_F(InstallerRun, MissingSetupProgramIsFoundBeforehand) {
  ASSERT_TRUE(DeleteFileW((setup_dir_ + L"SQLEXPR.EXE").c_str()));
  const auto view = PressKur();
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0],
            kFailed + "\r\nKurulum başlatılmadı. Şunlar kurulumu kesinlikle başarısız kılar; önce "
                      "bunları giderin:\r\n- Kurulum programı bulunamadı: " +
                Narrow(setup_dir_) +
                "SQLEXPR.EXE. SQL Server 2005 Express'in kurulum programını (SQLEXPR.EXE) "
                "sihirbazın yanındaki SQLServer klasörüne koyun.");
}

TEST_F(InstallerRun, LauncherShowsTheWindowAsAskedInTheWizardFolder) {
  platform::win32::Win32ProcessLauncher launcher;
  WriteText(setup_dir_ + L"exitcode.txt", "3010");
  const std::string command = "\"" + Narrow(setup_dir_) + "SQLEXPR.EXE\" ";
  EXPECT_EQ(launcher.RunAndWait(command, 1).exit_code, 3010u);
  const auto facts = ReadWide(setup_dir_ + L"startup.txt");
  ASSERT_TRUE(facts.has_value());
  const auto first = facts->find(L'\n');
  const auto second = facts->find(L'\n', first + 1);
  ASSERT_NE(second, std::wstring::npos);
  const unsigned long flags = std::stoul(facts->substr(0, first));
  EXPECT_TRUE(flags & STARTF_USESHOWWINDOW) << flags;
  EXPECT_EQ(facts->substr(first + 1, second - first - 1), L"1");
  wchar_t current[MAX_PATH * 4] = {};
  GetCurrentDirectoryW(sizeof current / sizeof current[0], current);
  EXPECT_TRUE(lstrcmpiW(facts->substr(second + 1).c_str(), current) == 0)
      << Narrow(facts->substr(second + 1));

  WriteText(setup_dir_ + L"exitcode.txt", "-1");
  EXPECT_EQ(launcher.RunAndWait(command, 1).exit_code, 0xFFFFFFFFu);
  EXPECT_EQ(setup::RunAndWait(launcher, command, 1), -1);
  const platform::Launch absent =
      launcher.RunAndWait("\"" + Narrow(setup_dir_) + "ABSENT.EXE\" ", 1);
  EXPECT_FALSE(absent.started);
  EXPECT_EQ(absent.error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(absent.error_text.empty());
}

// The start through the shell, which asks for elevation: the setup program
// gets the same command line, show state and folder as from CreateProcess,
// and its exit code is read. (Wine's own token is elevated already, so no
// prompt is shown there.)
TEST_F(InstallerRun, ShellStartGivesTheSameCommandLineAndReadsTheExitCode) {
  platform::win32::Win32ProcessLauncher launcher;
  WriteText(setup_dir_ + L"exitcode.txt", "3010");
  const platform::Launch launch = launcher.RunElevatedAndWait(
      Narrow(setup_dir_) + "SQLEXPR.EXE", "/qb SAPWD=\"fake pw'1\" ", 1);
  EXPECT_TRUE(launch.started) << launch.error_text;
  EXPECT_EQ(launch.exit_code, 3010u);
  const auto received = ReadWide(setup_dir_ + L"received.txt");
  ASSERT_TRUE(received.has_value()) << "the setup program did not run";
  EXPECT_TRUE(*received == L"\"" + setup_dir_ + L"SQLEXPR.EXE\" /qb SAPWD=\"fake pw'1\" ")
      << "received: " << Narrow(*received);
  const auto facts = ReadWide(setup_dir_ + L"startup.txt");
  ASSERT_TRUE(facts.has_value());
  const auto first = facts->find(L'\n');
  const auto second = facts->find(L'\n', first + 1);
  EXPECT_EQ(facts->substr(first + 1, second - first - 1), L"1");

  const platform::Launch absent =
      launcher.RunElevatedAndWait(Narrow(setup_dir_) + "ABSENT.EXE", "", 1);
  EXPECT_FALSE(absent.started);
  EXPECT_NE(absent.error, 0u);
}

// "Kur" when the system refuses the direct start because the setup program
// asks for elevation (what an unelevated wizard meets on Windows with User
// Account Control): the same command line reaches the setup program through
// the shell.
TEST_F(InstallerRun, ASetupProgramAskingForElevationStartsThroughTheShell) {
  struct RefusingDirectStarts : platform::win32::Win32ProcessLauncher {
    int direct = 0;
    platform::Launch RunAndWait(const std::string&, std::uint16_t) override {
      ++direct;
      return fakes::FailedStart(platform::kErrorElevationRequired);
    }
  } launcher;
  WriteText(setup_dir_ + L"exitcode.txt", "0");
  WriteText(setup_dir_ + L"register.txt", "");
  EXPECT_EQ(PressKurWith(launcher).infos, std::vector<std::string>{kDone});
  EXPECT_EQ(launcher.direct, 1);
  const auto received = ReadWide(setup_dir_ + L"received.txt");
  ASSERT_TRUE(received.has_value()) << "the setup program did not run";
  EXPECT_TRUE(*received == Expected()) << "received: " << Narrow(*received);
}

// Wine gives its programs an elevated token: the wizard never offers to start
// again there. What a Windows without User Account Control answers (Unknown)
// is never Wine's.
TEST(OwnElevation, WinesTokenIsElevated) {
  platform::win32::Win32ProcessLauncher launcher;
  EXPECT_EQ(launcher.OwnElevation(), platform::Elevation::Elevated);
}

// The machine's facts as the system gives them.
TEST(MachineFacts, TheSystemAnswersEachQuestion) {
  platform::win32::Win32Machine machine;
  const std::string windows = machine.WindowsFolder();
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows.substr(1, 2), ":\\");
  EXPECT_NE(windows.back(), '\\');
  EXPECT_EQ(machine.SystemFolder().rfind(windows, 0), 0u) << machine.SystemFolder();
  const auto free = machine.FreeBytesOn(windows.substr(0, 3));
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);
  const auto memory = machine.MemoryBytes();
  ASSERT_TRUE(memory.has_value());
  EXPECT_GT(*memory, 64ull << 20);
  EXPECT_FALSE(machine.UserName().empty());
  EXPECT_FALSE(machine.ComputerName().empty());
  // A file without a version resource, and one that is not there.
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring plain = std::wstring(temp) + L"velkor_no_version.txt";
  WriteText(plain, "text");
  EXPECT_EQ(machine.VersionOf(Narrow(plain)).kind, platform::FileVersionLook::Unreadable);
  DeleteFileW(plain.c_str());
  EXPECT_EQ(machine.VersionOf(Narrow(plain)).kind, platform::FileVersionLook::Absent);
}

// A file's head and write time through one opening, as the summary log is
// read; the clock in the same unit as the file system's times.
TEST(FileHead, BytesCutAtTheLimitAndTheWriteTimeAsTheSystemKeepsIt) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring path = std::wstring(temp) + L"velkor_head \u015f.txt";
  WriteText(path, "0123456789");
  // A write time of its own, and the file held open for writing meanwhile,
  // as a setup still writing its log would.
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FILETIME when{0x12345678u, 0x01D9ABCDu};
  ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &when));
  platform::win32::Win32Files files;
  const auto head = files.ReadHead(Narrow(path), 4);
  CloseHandle(writer);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->bytes, "0123");
  EXPECT_TRUE(head->cut);
  EXPECT_EQ(head->written, 0x01D9ABCD12345678ull);
  const auto whole = files.ReadHead(Narrow(path), 10);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->bytes, "0123456789");
  EXPECT_FALSE(whole->cut);
  DeleteFileW(path.c_str());
  EXPECT_FALSE(files.ReadHead(Narrow(path), 10).has_value());

  platform::win32::Win32Threads threads;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t system = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  const std::uint64_t clock = platform::FileTimeOf(threads.UtcNow());
  // The clock to the second, never after the system's time.
  EXPECT_LE(clock, system + 10000000ull);
  EXPECT_GE(clock + 20000000ull, system);
}

}  // namespace
}  // namespace velkor
