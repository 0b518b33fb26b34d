// The "Kur" button with the real process creation: a stub setup program in a
// wizard folder of its own records what it received and ends with a chosen code.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "fakes/FakeSystem.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Threads.h"
#include "setup/ProcessRunner.h"
#include "ui/ErrorReport.h"
#include "ui/WizardWindow.h"

namespace velkor {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

const char* const kDone = "Kurulum Başarıyla Yapıldı";
const char* const kFailed = "Kurulum Sırasında Hata Oluştu";
// A made-up password with a space and an apostrophe; only the stub sees it.
const char* const kTestPassword = "fake pw'1";

// ---- What the wizard window needs besides the launcher ----------------------

// Only SIHIRBAZ.INI exists beside the wizard, holding the sa password.
class WizardFolder : public platform::FileSystem {
 public:
  explicit WizardFolder(std::string module_path) : module_path_(std::move(module_path)) {}
  bool FileExists(const std::string& path) override { return IsSettings(path); }
  platform::PathLook LookAt(const std::string& path) override {
    return {IsSettings(path) ? platform::PathLook::File : platform::PathLook::Absent, ""};
  }
  std::unique_ptr<platform::IniFile> OpenIni(const std::string&) override { return nullptr; }
  std::optional<std::string> ReadBytes(const std::string& path, std::size_t) override {
    if (!IsSettings(path)) return std::nullopt;
    return std::string("[AYARLAR]\r\nSaPassword=") + kTestPassword + "\r\n";
  }
  std::string AnsiToUtf8(const std::string& bytes) override { return bytes; }
  std::string ModulePath() override { return module_path_; }

 private:
  static bool IsSettings(const std::string& path) {
    return path.size() >= 12 && path.compare(path.size() - 12, 12, "SIHIRBAZ.INI") == 0;
  }
  std::string module_path_;
};

// ---- Files -----------------------------------------------------------------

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
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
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

// A wizard folder with spaces, apostrophes and Turkish letters, holding the
// stub as SQLServer\SQLEXPR.EXE.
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
  }
  void TearDown() override {
    for (const wchar_t* name : {L"SQLEXPR.EXE", L"received.txt", L"startup.txt", L"exitcode.txt"})
      DeleteFileW((setup_dir_ + name).c_str());
    RemoveDirectoryW(setup_dir_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  // Presses "Kur" in a wizard window started from the test folder.
  std::vector<std::string> PressKur() {
    platform::win32::Win32ProcessLauncher launcher;
    return PressKurWith(launcher);
  }
  std::vector<std::string> PressKurWith(platform::ProcessLauncher& launcher) {
    WizardFolder files(Narrow(folder_) + "Sihirbaz.exe");
    platform::win32::Win32Registry registry;
    fakes::FakeVersion version;
    fakes::FakeDbServer db;
    fakes::FakeDbFactory databases{db};
    platform::win32::Win32Threads threads;
    fakes::FakeNetwork network;
    platform::Platform platform{registry, files, version, databases, launcher, threads, network};
    fakes::FakeView view;
    view.real_waiting = &threads;
    ui::WizardWindow window(view, platform);
    ui::RunHandler(view, [&] { window.OnPress(ui::RowButton(9, 1)); });
    return view.log;
  }

  std::wstring Expected() const {
    return L"\"" + folder_ +
           L"SQLServer\\SQLEXPR.EXE\" /qb ADDLOCAL=ALL instancename=VELKOR2010 "
           L"SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL "
           L"SAPWD=\"fake pw'1\" SQLACCOUNT=\"NT AUTHORITY\\SYSTEM\" ";
  }

  std::wstring folder_;
  std::wstring setup_dir_;
};

TEST_F(InstallerRun, SetupProgramReceivesTheCommandLineAsBuilt) {
  EXPECT_EQ(PressKur(), std::vector<std::string>{std::string("info ") + kDone});
  const auto received = ReadWide(setup_dir_ + L"received.txt");
  ASSERT_TRUE(received.has_value()) << "the setup program did not run";
  EXPECT_TRUE(*received == Expected()) << "received: " << Narrow(*received);
}

TEST_F(InstallerRun, ExitCodeDecidesTheMessageOnlyAtMinusOne) {
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"0", kDone}, {"3010", kDone}, {"1", kDone}, {"-1", kFailed},
  };
  for (const auto& c : cases) {
    WriteText(setup_dir_ + L"exitcode.txt", c.code);
    DeleteFileW((setup_dir_ + L"received.txt").c_str());
    EXPECT_EQ(PressKur(), std::vector<std::string>{std::string("info ") + c.message}) << c.code;
    EXPECT_TRUE(ReadWide(setup_dir_ + L"received.txt").has_value()) << c.code;
  }
}

TEST_F(InstallerRun, MissingSetupProgramFails) {
  ASSERT_TRUE(DeleteFileW((setup_dir_ + L"SQLEXPR.EXE").c_str()));
  EXPECT_EQ(PressKur(), std::vector<std::string>{std::string("info ") + kFailed});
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
  EXPECT_EQ(PressKurWith(launcher), std::vector<std::string>{std::string("info ") + kDone});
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

}  // namespace
}  // namespace velkor
