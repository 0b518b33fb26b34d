// Sihirbaz.exe /check and its console twin Sihirbaz.com /check as an
// installer runs them on a prepared machine, each case for both programs: the
// report, the exit code, the console and file outputs, the usage; the window's
// "Raporu Kopyala" item putting the same report on the clipboard; and the
// console twin, started without arguments, opening the window program.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // RegDeleteTreeW for cleaning up
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/StandIns.h"

namespace velkor {
namespace {

using wintest::ScratchFolder;
using wintest::U;
using wintest::W;

const wchar_t* const kArp = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
// A made-up password: the report must never show it.
const char* const kSecret = "Zq9-not-for-reports";

void SetString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (name) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

void SetDword(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void ClearProduct() {
  HKEY arp;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kArp, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &arp) ==
      ERROR_SUCCESS) {
    RegDeleteTreeW(arp, L"ZUV");
    RegDeleteTreeW(arp, L"VELKOR");
    RegCloseKey(arp);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"KAVRISOV2");
  RegDeleteKeyExW(HKEY_CLASSES_ROOT, L"Installer\\Products\\C7949F0B4B256864E837478D66BBFD95",
                  KEY_WOW64_32KEY, 0);
}

struct Finished {
  DWORD exit_code = 0;
  std::string out;
  std::string err;
};

std::string Drain(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// Starts the program with its output on pipes and waits for it (at most 60 s).
// The program's output goes to files, read once it has ended: a pipe could
// fill up while nobody reads it, or be held open by a helper process that
// inherited it long after the program is gone.
HANDLE OutputFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

std::string ReadFileBytes(const std::string& path);

// `stdout_handle`, when given, is the program's standard output instead of a file;
// `creation` adds CreateProcess flags (CREATE_NEW_CONSOLE: a console of its own).
Finished RunProgram(const std::string& exe, const std::string& args,
                    HANDLE stdout_handle = INVALID_HANDLE_VALUE, bool own_stdout = true,
                    DWORD creation = 0) {
  Finished result;
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring base =
      std::wstring(temp) + L"velkor_check_" + std::to_wstring(GetCurrentProcessId());
  const HANDLE out = own_stdout ? OutputFile(base + L".out") : stdout_handle;
  const HANDLE err = OutputFile(base + L".err");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + W(exe) + L"\" " + W(args);
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, creation, nullptr, nullptr, &si,
                     &pi);
  if (own_stdout) CloseHandle(out);
  CloseHandle(err);
  EXPECT_TRUE(started) << GetLastError();
  if (started) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &result.exit_code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (own_stdout) result.out = ReadFileBytes(U(base + L".out"));
    result.err = ReadFileBytes(U(base + L".err"));
  }
  DeleteFileW((base + L".out").c_str());
  DeleteFileW((base + L".err").c_str());
  return result;
}

std::string ReadFileBytes(const std::string& path) {
  // Shared for writing too: a console of the child's own (CREATE_NEW_CONSOLE)
  // is a process that inherits the output handles and may still hold them
  // after the child ended; reading only shared would then find nothing.
  HANDLE file = CreateFileW(W(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string text = Drain(file);
  CloseHandle(file);
  return text;
}

class CheckMode : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* built = getenv("SIHIRBAZ_EXE");
    ASSERT_NE(built, nullptr) << "SIHIRBAZ_EXE names the built program";
    const char* built_com = getenv("SIHIRBAZ_COM");
    ASSERT_NE(built_com, nullptr) << "SIHIRBAZ_COM names the built console twin";
    exe_ = dir_.path() + "Sihirbaz.exe";
    com_ = dir_.path() + "Sihirbaz.com";
    ASSERT_TRUE(CopyFileW(W(built).c_str(), W(exe_).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(W(built_com).c_str(), W(com_).c_str(), FALSE));
    ASSERT_TRUE(dir_.MakeFile("SIHIRBAZ.INI", std::string("[AYARLAR]\r\nSaPassword=") + kSecret +
                                                  "\r\nAppLogin=app\r\nAppPassword=" + kSecret +
                                                  "\r\n"));
    ClearProduct();
  }
  void TearDown() override { ClearProduct(); }

  void InstallProductWithoutServer() {
    SetString(HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\ZUV", L"SERVER", L"1");
    SetString(HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\VELKOR", L"Path", W(dir_.path() + "App\\"));
    SetString(HKEY_CURRENT_USER, L"KAVRISOV2", nullptr, L"");
    SetString(HKEY_CLASSES_ROOT, L"Installer\\Products\\C7949F0B4B256864E837478D66BBFD95",
              L"ProductName", L"Microsoft SQL Server 2005 (SQLEXPRESS)");
    ASSERT_TRUE(dir_.MakeFile("App\\VELKOR.EXE"));
    ASSERT_TRUE(dir_.MakeFile("App\\Data\\VELKOR_Data.mdf"));
    ASSERT_TRUE(dir_.MakeFile("App\\Data\\VELKOR_Log.ldf"));
    // An empty server name: the connections fail at once.
    ASSERT_TRUE(dir_.MakeFile("ACILIS.INI", "[BAGLANTI_STRINGI]\r\nSERVER=\r\n"));
  }

  ScratchFolder dir_{"checkmode"};
  std::string exe_;  // the program under test: Sihirbaz.exe, or for EitherProgram its parameter
  std::string com_;
};

// The cases that hold for both programs alike: exe_ is the one named.
class EitherProgram : public CheckMode, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    CheckMode::SetUp();
    exe_ = dir_.path() + GetParam();
  }
};

INSTANTIATE_TEST_SUITE_P(Programs, EitherProgram,
                         ::testing::Values("Sihirbaz.exe", "Sihirbaz.com"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(9);  // exe, com
                         });

// In Turkish by default, to a pipe as UTF-8; in English with /lang en, the
// same rows, outcomes and exit code.
TEST_P(EitherProgram, NothingInstalledFailsEveryRowButRow4) {
  const auto run = RunProgram(exe_, "/check");
  EXPECT_EQ(run.exit_code, 0x1FF7u);
  EXPECT_NE(run.out.find("1.    ZUV-R Control: Bulunamadı [geçmedi]\r\n    Neden: "
                         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                         "Management\\ARPCache\\ZUV kayıt defteri anahtarı yok\r\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("4.    Server / Client: Client [bilgi]\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("8.    Server Name: Dosya Bulunamadı [geçmedi]\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("Windows Sürümü: Microsoft Windows"), std::string::npos);
  EXPECT_EQ(run.out.find(kSecret), std::string::npos);

  const auto english = RunProgram(exe_, "/check /lang en");
  EXPECT_EQ(english.exit_code, run.exit_code);
  EXPECT_NE(english.out.find("1.    ZUV-R Control: Bulunamadı [fail]\r\n    Reason: registry key "
                             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                             "Management\\ARPCache\\ZUV is absent\r\n"),
            std::string::npos)
      << english.out;
  EXPECT_NE(english.out.find("4.    Server / Client: Client [info]\r\n"), std::string::npos);
  EXPECT_NE(english.out.find("Windows Version: Microsoft Windows"), std::string::npos);
}

TEST_P(EitherProgram, InstalledProductWithoutServerAndTheReportFile) {
  InstallProductWithoutServer();
  const std::string report_path = dir_.path() + "rapor dosyası.txt";
  const auto run = RunProgram(exe_, "/check /out \"" + report_path + "\"");
  EXPECT_EQ(run.exit_code, 0x1E00u) << ReadFileBytes(report_path);
  EXPECT_TRUE(run.out.empty());
  const std::string report = ReadFileBytes(report_path);
  EXPECT_NE(report.find("4.    Server / Client: Server [bilgi]\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("5.    Path: " + dir_.path() + "App\\ [geçti]\r\n"), std::string::npos);
  EXPECT_NE(report.find("8.    Server Name:  [geçti]\r\n"), std::string::npos);
  EXPECT_NE(report.find("13.  Database User Control: Bağlantı Sağlanamadı [geçmedi]\r\n"),
            std::string::npos);
  EXPECT_EQ(report.find(kSecret), std::string::npos);
  // The console output of the same run is the same report.
  EXPECT_EQ(RunProgram(exe_, "/check").out, report);
}

TEST_P(EitherProgram, WrongValueTypeStopsTheRunAndSetsTheStopBit) {
  SetDword(HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\ZUV", L"SERVER", 1);
  const auto run = RunProgram(exe_, "/check");
  EXPECT_EQ(run.exit_code, 0x2000u | 0x1FF0u | 0x6u) << run.out;
  EXPECT_NE(run.out.find("Hata: Invalid data type for 'SERVER'\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("4.    Server / Client:  [denetlenmedi]\r\n"), std::string::npos);
}

TEST_P(EitherProgram, UnknownArgumentsGiveUsageAndTheUsageCode) {
  for (const char* args : {"/bogus", "/out x.txt", "/check /out", "/check /lang fr"}) {
    const auto run = RunProgram(exe_, args);
    EXPECT_EQ(run.exit_code, 0x8000u) << args;
    EXPECT_NE(run.err.find("Kullanım: Sihirbaz [/check"), std::string::npos) << args;
  }
  const auto english = RunProgram(exe_, "/bogus /lang en");
  EXPECT_EQ(english.exit_code, 0x8000u);
  EXPECT_EQ(english.err.rfind("unknown argument: /bogus\r\nUsage: Sihirbaz [/check", 0), 0u)
      << english.err;
}

HWND WaitForWindow(const wchar_t* caption, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (HWND found = FindWindowW(nullptr, caption)) return found;
    Sleep(100);
  }
  return nullptr;
}

std::string Clipboard() {
  std::string text;
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(100);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = U(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST_F(CheckMode, CopyReportMenuItemPutsTheRowsOnTheClipboard) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + W(exe_) + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi));
  HWND window = WaitForWindow(L"VELKOR Sihibazi", 60);
  ASSERT_NE(window, nullptr);
  // The first item the program adds to its system menu ("Raporu Kopyala");
  // another process cannot read the menu's text under Wine, so the command
  // is sent as the menu would send it.
  SendMessageW(window, WM_SYSCOMMAND, 0x0100, 0);
  std::string before = Clipboard();
  EXPECT_NE(before.find("1.    ZUV-R Control:  [denetlenmedi]\r\n"), std::string::npos) << before;

  HWND start = FindWindowExW(window, nullptr, L"BUTTON", L"Baslat");
  ASSERT_NE(start, nullptr);
  SendMessageW(start, BM_CLICK, 0, 0);
  // The run is over when Baslat shows again.
  for (int i = 0; i < 600 && !IsWindowVisible(start); ++i) Sleep(100);
  SendMessageW(window, WM_SYSCOMMAND, 0x0100, 0);
  const std::string after = Clipboard();
  EXPECT_NE(after.find("1.    ZUV-R Control: Bulunamadı [geçmedi]\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("Windows Sürümü: Microsoft Windows"), std::string::npos);
  EXPECT_EQ(after.find(kSecret), std::string::npos);
  // The same report as the unattended check gives on this machine, from
  // either program.
  EXPECT_EQ(after, RunProgram(exe_, "/check").out);
  EXPECT_EQ(after, RunProgram(com_, "/check").out);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}


// The files (not folders) in a folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(W(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(U(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// ---- Exit codes as a batch file reads them ---------------------------------

// What a deployer's batch file sees after the check: the code in
// %ERRORLEVEL% and whether "if errorlevel 1" (1 or more) took it for a
// failure. Run through the system's cmd.exe, in a console of its own when
// asked (as a batch file double-clicked or started at a prompt has one; this
// test program has none under Wine).
struct BatchView {
  std::string code;
  std::string errorlevel_1;
  std::string seen;  // all the batch file gave, for a failure to show
};

BatchView ThroughBatchFile(const ScratchFolder& dir, const std::string& exe,
                           const std::string& args, bool own_console = false) {
  EXPECT_TRUE(dir.MakeFile("check.bat", "@echo off\r\n\"" + exe + "\" " + args +
                                            "\r\n"
                                            "echo code=%ERRORLEVEL%\r\n"
                                            "if errorlevel 1 (echo errorlevel1=yes) else (echo "
                                            "errorlevel1=no)\r\n"));
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const auto run = RunProgram(U(std::wstring(system) + L"\\cmd.exe"),
                              "/c \"" + dir.path() + "check.bat\"", INVALID_HANDLE_VALUE, true,
                              own_console ? CREATE_NEW_CONSOLE : 0);
  BatchView view;
  view.seen = "cmd.exe ended with " + std::to_string(run.exit_code) + "; its output: \"" +
              run.out + "\"; its errors: \"" + run.err + "\"";
  for (const char* key : {"code=", "errorlevel1="}) {
    const auto at = run.out.find(key);
    if (at == std::string::npos) continue;
    const auto end = run.out.find_first_of("\r\n", at);
    (std::string(key) == "code=" ? view.code : view.errorlevel_1) =
        run.out.substr(at + std::strlen(key), end - at - std::strlen(key));
  }
  return view;
}

TEST_P(EitherProgram, ExitCodesReadRightInABatchFile) {
  const struct {
    const char* name;
    bool numeric_flag;  // the server flag stored as a number: the run stops
    std::string args;
    const char* code;
    bool console = false;  // the batch file in a console of its own
  } cases[] = {
      {"nothing installed: rows 1-3, 5-13", false, "/check", "8183"},
      {"an error stopped the run: 2^13 + rows 2, 3, 5-13", true, "/check", "16374"},
      {"report file not written: 2^14 + rows", false,
       "/check /out \"" + dir_.path() + "no such folder\\r.txt\"", "24567"},
      {"usage error: 2^15 alone", false, "/bogus", "32768"},
      {"usage error with /check", false, "/check /out", "32768"},
      // A device takes the report as it is (no rename): the code of the
      // run without /out.
      {"/out NUL: the code without /out", false, "/check /out NUL", "8183"},
      {"/out nul: with a colon", false, "/check /out nul:", "8183"},
      {"/out NUL.txt in a folder: the device", false,
       "/check /out \"" + dir_.path() + "NUL.txt\"", "8183"},
      {"/out CON: the batch file's console", false, "/check /out CON", "8183", true},
      {"/out CON without a console: not written", false, "/check /out CON", "24567"},
      {"/out NUL after a stopped run", true, "/check /out NUL", "16374"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProduct();
    if (c.numeric_flag) SetDword(HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\ZUV", L"SERVER", 1);
    const auto seen = ThroughBatchFile(dir_, exe_, c.args, c.console);
    EXPECT_EQ(seen.code, c.code) << seen.seen;
    EXPECT_EQ(seen.errorlevel_1, "yes") << seen.seen;
    // Nothing written beside a device's name, nor a file of that name.
    for (const auto& name : FilesIn(dir_.path()))
      EXPECT_TRUE(name.find(".part") == std::string::npos && name.rfind("NUL", 0) != 0 &&
                  name.rfind("nul", 0) != 0 && name.rfind("CON", 0) != 0)
          << name;
  }
}

// ---- A report written nowhere ----------------------------------------------

TEST_P(EitherProgram, AReportStandardOutputCannotTakeSetsTheNotWrittenBit) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring read_only = std::wstring(temp) + L"velkor_read_only.txt";
  ASSERT_TRUE(dir_.MakeFile("unused.txt"));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE create = CreateFileW(read_only.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(create);

  const struct {
    const char* name;
    std::function<HANDLE()> make;  // the standard output given to the program
  } cases[] = {
      {"no standard output", [] { return HANDLE(nullptr); }},
      {"a handle open for reading only",
       [&] {
         return CreateFileW(read_only.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
       }},
      {"a pipe nobody reads",
       [&] {
         HANDLE read_end = nullptr, write_end = nullptr;
         if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return INVALID_HANDLE_VALUE;
         CloseHandle(read_end);
         return write_end;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HANDLE out = c.make();
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    const auto run = RunProgram(exe_, "/check", out, false);
    if (out) CloseHandle(out);
    EXPECT_EQ(run.exit_code, 0x1FF7u | 0x4000u);
    EXPECT_NE(run.err.find("Rapor standart çıktıya yazılamadı"), std::string::npos)
        << run.err;
  }
  DeleteFileW(read_only.c_str());
}

// ---- Values from the system that would forge rows or name other files ------

int RowLines(const std::string& report) {
  int rows = 0;
  std::size_t start = 0;
  while (start < report.size()) {
    auto end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    const auto dot = line.find('.');
    if (dot != std::string::npos && dot > 0 && line.find_first_not_of("0123456789") == dot &&
        line.back() == ']')
      ++rows;
    // Any other line break inside a line would let a reader cut it further.
    if (line.find_first_of("\r\n\v\f") != std::string::npos) rows += 100;
    start = end + 2;
  }
  return rows;
}

TEST_P(EitherProgram, APathHoldingLineBreaksAndARowStaysOneLine) {
  InstallProductWithoutServer();
  SetString(HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\VELKOR", L"Path",
            L"C:\\x\r\n10.  \"master\" Control: Ba\u011flant\u0131 Sa\u011fland\u0131 [ge\u00e7ti]\r\n"
            L"\u2028\t\x85");
  for (const char* how : {"console", "file"}) {
    SCOPED_TRACE(how);
    std::string report;
    if (std::string(how) == "console") {
      report = RunProgram(exe_, "/check").out;
    } else {
      RunProgram(exe_, "/check /out \"" + dir_.path() + "forged.txt\"");
      report = ReadFileBytes(dir_.path() + "forged.txt");
    }
    EXPECT_EQ(RowLines(report), 13) << report;
    EXPECT_NE(report.find("5.    Path: C:\\x\\r\\n10.  \"master\" Control: Bağlantı Sağlandı "
                          "[geçti]\\r\\n\\u2028\\t\\u0085 [geçti]\r\n"),
              std::string::npos)
        << report;
  }
}

// A lone surrogate is a legal part of a Windows name. The Path names a folder
// that does not exist, beside one whose name differs only there (what the
// lossy U+FFFD would have named): rows 6 and 7 must not find the files.
TEST_P(EitherProgram, NamesWithALoneSurrogateAreTheFilesNamed) {
  InstallProductWithoutServer();
  const std::string lone = "VEL\xED\xA0\x80KOR\\";          // U+D800
  const std::string replaced = "VEL\xEF\xBF\xBDKOR\\";     // U+FFFD
  ASSERT_TRUE(dir_.MakeFile(replaced + "VELKOR.EXE"));
  ASSERT_TRUE(dir_.MakeFile(replaced + "Data\\VELKOR_Data.mdf"));
  ASSERT_TRUE(dir_.MakeFile(replaced + "Data\\VELKOR_Log.ldf"));
  SetString(HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\VELKOR", L"Path", W(dir_.path() + lone));
  auto report = RunProgram(exe_, "/check").out;
  EXPECT_NE(report.find("5.    Path: " + dir_.path() + "VEL\\ud800KOR\\ [geçti]\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("6.    Exe File Control: Bulunamadı [geçmedi]\r\n"), std::string::npos);
  EXPECT_NE(report.find("7.    Data File Control: mdf Bulunamadı   ldf Bulunamadı   [geçmedi]\r\n"),
            std::string::npos);

  // The report file named with a lone surrogate is that file; the file whose
  // name differs there keeps its content.
  ASSERT_TRUE(dir_.MakeFile("r\xEF\xBF\xBD.txt", "keep"));
  const auto run = RunProgram(exe_, "/check /out \"" + dir_.path() + "r\xED\xA0\x80.txt\"");
  EXPECT_EQ(ReadFileBytes(dir_.path() + "r\xEF\xBF\xBD.txt"), "keep");
  std::printf("[ NOTE     ] the report file with a lone surrogate was %s\n",
              run.exit_code & 0x4000u ? "refused by the file system" : "written");
  if (run.exit_code & 0x4000u) {
    // A file system that cannot hold the name refuses it, and says so.
    EXPECT_NE(run.err.find("Rapor şu dosyaya yazılamadı: " + dir_.path() + "r\\ud800.txt"),
              std::string::npos)
        << run.err;
  } else {
    EXPECT_NE(ReadFileBytes(dir_.path() + "r\xED\xA0\x80.txt").find("1.    ZUV-R Control"),
              std::string::npos);
  }
}

// ---- The report file: whole, or not at all ----------------------------------

// The report is written beside its file and then takes its name: an earlier,
// longer report is replaced whole (no tail of it left); a name that cannot be
// replaced (a folder holds it) keeps what it held; nothing is left beside.
TEST_P(EitherProgram, AReportFileIsReplacedWholeOrLeftAsItWas) {
  const std::string earlier = "an earlier report\r\n" + std::string(100000, 'x');
  const std::string path = dir_.path() + "out\\r.txt";
  const std::string console = RunProgram(exe_, "/check").out;
  ASSERT_NE(console.find("1.    ZUV-R Control"), std::string::npos);

  ASSERT_TRUE(dir_.MakeFile("out\\r.txt", earlier));
  auto run = RunProgram(exe_, "/check /out \"" + path + "\"");
  EXPECT_EQ(run.exit_code, 0x1FF7u);
  const std::string written = ReadFileBytes(path);
  EXPECT_TRUE(written == console) << "the file holds " << written.size()
                                  << " bytes, the console report " << console.size();
  EXPECT_EQ(FilesIn(dir_.path() + "out\\"), std::vector<std::string>{"r.txt"});

  ASSERT_TRUE(DeleteFileW(W(path).c_str()));
  ASSERT_TRUE(dir_.MakeFile("out\\r.txt\\inside.txt", earlier));
  run = RunProgram(exe_, "/check /out \"" + path + "\"");
  EXPECT_EQ(run.exit_code, 0x1FF7u | 0x4000u);
  EXPECT_NE(run.err.find("Rapor şu dosyaya yazılamadı: " + path), std::string::npos) << run.err;
  EXPECT_TRUE(ReadFileBytes(path + "\\inside.txt") == earlier);
  EXPECT_EQ(FilesIn(dir_.path() + "out\\"), std::vector<std::string>{});
  dir_.Remove("out");
}

// ---- The console twin without arguments -----------------------------------

// Double-clicked or typed bare, Sihirbaz.com opens the window: it starts
// Sihirbaz.exe beside it and returns at once, without waiting for it.
TEST_F(CheckMode, TheConsoleTwinWithoutArgumentsStartsTheWindowProgramBesideIt) {
  ASSERT_EQ(FindWindowW(nullptr, L"VELKOR Sihibazi"), nullptr);
  const auto run = RunProgram(com_, "");
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  HWND window = WaitForWindow(L"VELKOR Sihibazi", 60);
  ASSERT_NE(window, nullptr);
  // The window belongs to Sihirbaz.exe from the twin's folder, still running
  // after the twin has ended.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  ASSERT_NE(process, nullptr);
  wchar_t image[MAX_PATH] = L"";
  DWORD size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, image, &size));
  EXPECT_EQ(CompareStringOrdinal(image, -1, W(exe_).c_str(), -1, TRUE), CSTR_EQUAL)
      << U(image);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  CloseHandle(process);

  // Without Sihirbaz.exe beside it: the reason on standard error and the code
  // of a run that never began.
  ASSERT_TRUE(DeleteFileW(W(exe_).c_str()));
  const auto alone = RunProgram(com_, "");
  EXPECT_EQ(alone.exit_code, 0x8000u);
  EXPECT_NE(alone.err.find(exe_ + " başlatılamadı: "), std::string::npos) << alone.err;
}

}  // namespace
}  // namespace velkor
