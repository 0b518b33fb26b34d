// SIHIRBAZ.INI in each encoding a deployer's editor may write, holding a
// Turkish password: the password must reach the TDS test server exactly.
// Run by odbc-run.sh (the server, its config and record, the password in
// VELKOR_TEST_TURKISH_PASSWORD, never printed) inside turkish-locale.sh, so
// that the ANSI code page is 1254 as on a Turkish Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/FakeNetwork.h"
#include "fakes/FakeSystem.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/win32/Win32Threads.h"
#include "support/StandIns.h"
#include "ui/WizardWindow.h"

namespace velkor {
namespace {

using wintest::ScratchFolder;
using wintest::W;

// The environment as UTF-8 (getenv would give the ANSI code page's bytes).
std::string Env(const char* name) {
  const wchar_t* value = _wgetenv(W(name).c_str());
  return value ? wintest::U(value) : "";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The logins the server recorded after `skip` bytes of its record, as
// "user/database/matched".
std::vector<std::string> LoginsAfter(std::size_t skip) {
  std::vector<std::string> logins;
  std::istringstream in(ReadAll(Env("VELKOR_TEST_RECORD")).substr(skip));
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("\tlogin\t") == std::string::npos) continue;
    std::string user, database, matched, field;
    std::istringstream fields(line);
    while (std::getline(fields, field, '\t')) {
      if (field.rfind("user=", 0) == 0) user = field.substr(5);
      if (field.rfind("database=", 0) == 0) database = field.substr(9);
      if (field.rfind("password_matched=", 0) == 0) matched = field.substr(17);
    }
    logins.push_back(user + "/" + database + "/" + matched);
  }
  return logins;
}

std::string Utf16LeWithBom(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

// The text in the ANSI code page; empty when a character has no byte there.
std::string Ansi(const std::wstring& text) {
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      &bytes[0], size, nullptr, &lossy);
  return lossy ? std::string() : bytes;
}

TEST(SettingsOverOdbc, EachEncodingDeliversTheTurkishPasswordExactly) {
  const std::string password = Env("VELKOR_TEST_TURKISH_PASSWORD");
  ASSERT_FALSE(password.empty()) << "run through odbc-run.sh";
  ASSERT_EQ(GetACP(), 1254u) << "run inside turkish-locale.sh";
  std::ofstream(Env("VELKOR_TEST_CONFIG"), std::ios::binary | std::ios::trunc)
      << "account sa\npassword_env VELKOR_TEST_TURKISH_PASSWORD\nallow *\ndatabase master\n";

  const std::string text = "[AYARLAR]\r\nSaPassword=" + password + "\r\nAppLogin=velkor_app\r\n";
  const std::wstring wide = W(text);
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"UTF-8 without BOM", text},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + text},
      {"UTF-16 LE with BOM", Utf16LeWithBom(wide)},
      {"ANSI 1254", Ansi(wide)},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    ASSERT_FALSE(file.bytes.empty()) << "the password has no form in this code page";
    ScratchFolder dir("velkor_settings_odbc");
    ASSERT_TRUE(dir.MakeFile("SIHIRBAZ.INI", file.bytes));
    ASSERT_TRUE(dir.MakeFile("ACILIS.INI",
                             "[BAGLANTI_STRINGI]\r\nSERVER=" + Env("VELKOR_TEST_ADDR") + "\r\n"));

    fakes::MemoryRegistry registry;
    wintest::FilesWithModuleAt real_files(dir.path() + "Sihirbaz.exe");
    fakes::FakeVersion version;
    fakes::FakeLauncher launcher;
    platform::odbc::OdbcConnectionFactory databases;
    platform::win32::Win32Threads threads;
    fakes::FakeNetwork network;
    platform::Platform platform{registry, real_files, version, databases, launcher, threads, network};
    fakes::FakeView view;
    view.real_waiting = &threads;
    ui::WizardWindow window(view, platform);
    window.ReadConnectionServer();
    const std::size_t skip = ReadAll(Env("VELKOR_TEST_RECORD")).size();
    // Compared here, never printed.
    EXPECT_TRUE(window.settings().SaPassword() == password) << "the settings hold another password";
    EXPECT_TRUE(window.Connect(probes::Login::AdminToSystemDatabase).ok);
    EXPECT_EQ(LoginsAfter(skip), std::vector<std::string>{"sa/master/yes"});
    EXPECT_EQ(window.settings().AppLogin(), "velkor_app");
  }
}

// Why the settings file has a reader of its own: the system's reader takes a
// UTF-8 file without a BOM in the ANSI code page.
TEST(SettingsOverOdbc, TheSystemsReaderGarblesUtf8WithoutBom) {
  const std::string password = Env("VELKOR_TEST_TURKISH_PASSWORD");
  ASSERT_FALSE(password.empty()) << "run through odbc-run.sh";
  ScratchFolder dir("velkor_settings_system");
  ASSERT_TRUE(dir.MakeFile("SIHIRBAZ.INI", "[AYARLAR]\r\nSaPassword=" + password + "\r\n"));
  platform::win32::Win32Files files;
  const auto ini = files.OpenIni(dir.path() + "SIHIRBAZ.INI");
  EXPECT_FALSE(ini->ReadString("AYARLAR", "SaPassword", "") == password);
}

}  // namespace
}  // namespace velkor
