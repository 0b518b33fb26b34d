// Win32Files against the real file system and private-profile reader of a
// throwaway Wine prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/IniText.h"
#include "platform/win32/Win32Files.h"
#include "support/StandIns.h"

namespace velkor {
namespace {

using platform::win32::Win32Files;
using wintest::ScratchFolder;
using wintest::U;
using wintest::W;

std::string TestName() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// UTF-16LE with a byte-order mark, as an editor saves "Unicode".
std::string Utf16File(const std::string& utf8) {
  const std::wstring wide = W(utf8);
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

std::string ReadAll(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<no report>";
  std::string bytes(65536, '\0');
  DWORD read = 0;
  ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

class RealFiles : public ::testing::Test {
 protected:
  ScratchFolder dir{"velkor_files_" + TestName()};
  Win32Files files;
};

TEST_F(RealFiles, FileExistsOnlyForFiles) {
  ASSERT_TRUE(dir.MakeFile("App\\VELKOR.EXE"));
  ASSERT_TRUE(dir.MakeFile("App\\Data\\VELKOR_Data.mdf"));
  ASSERT_TRUE(dir.MakeFile("App\\Data\\VELKOR_LOG.LDF"));
  ASSERT_TRUE(dir.MakeFolder("Other\\VELKOR.EXE"));
  ASSERT_TRUE(dir.MakeFile("Çağrı Şube İĞÜ\\ACILIS.INI"));
  ASSERT_TRUE(dir.MakeFile("Kur 'Ali' Dosyaları\\VELKOR.EXE"));
  const std::string base = dir.path();
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {base + "App\\VELKOR.EXE", true},
      {base + "App\\velkor.exe", true},
      {base + "App\\\\Data\\VELKOR_Data.mdf", true},  // doubled separator
      {base + "App\\\\Data\\VELKOR_Log.ldf", true},   // other letter case on disk
      {base + "Other\\VELKOR.EXE", false},            // a folder of that name
      {base + "App", false},
      {base + "App\\", false},
      {base + "App\\Data\\VELKOR_Data.ldf", false},
      {base + "AppVELKOR.EXE", false},                 // folder without its backslash
      {base + "Çağrı Şube İĞÜ\\ACILIS.INI", true},
      {base + "Cagri Sube IGU\\ACILIS.INI", false},  // no folding of Turkish letters
      {base + "Kur 'Ali' Dosyaları\\VELKOR.EXE", true},
      {base + "App\\VELKOR.*", false},
      {base + "App\\VELKOR.EX?", false},
      {std::string("App\\VELKOR.EXE\0.ldf", 19), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files.FileExists(c.path), c.exists) << c.path;
}

TEST_F(RealFiles, PathsWithoutFolderStartAtTheCurrentFolder) {
  ASSERT_TRUE(dir.MakeFile("App\\VELKOR.EXE"));
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(W(dir.path() + "App").c_str()));
  EXPECT_TRUE(files.FileExists("VELKOR.EXE"));
  EXPECT_FALSE(files.FileExists("VELKOR.EX"));
  SetCurrentDirectoryW(before);
}

// Deep folders beyond MAX_PATH: a clear answer for the path asked, never for
// a shorter one.
TEST_F(RealFiles, LongPathsNameExactlyTheirFile) {
  const std::string component(100, 'k');
  const std::string deep = component + "\\" + component + "\\" + component;
  ASSERT_TRUE(dir.MakeFile(deep + "\\VELKOR.EXE"));
  ASSERT_TRUE(dir.MakeFolder(deep + "\\Data"));
  const std::string folder = dir.path() + deep + "\\";
  ASSERT_GT(folder.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_TRUE(files.FileExists(folder + "VELKOR.EXE"));
  EXPECT_TRUE(files.FileExists(dir.path() + deep + "\\\\VELKOR.EXE"));
  EXPECT_FALSE(files.FileExists(folder + "Data"));
  EXPECT_FALSE(files.FileExists(folder + "Missing.exe"));
  EXPECT_FALSE(files.FileExists(folder + "VELKOR.EXE" + std::string(40000, 'x')));

  // A file whose full path is MAX_PATH - 1 characters long, and a longer name
  // that begins with it: cutting the longer one would find the first.
  const std::string edge = dir.path() + component + "\\";
  const std::string name(MAX_PATH - 1 - edge.size(), 'n');
  ASSERT_TRUE(dir.MakeFile(component + "\\" + name));
  ASSERT_EQ((edge + name).size(), static_cast<std::size_t>(MAX_PATH - 1));
  EXPECT_TRUE(files.FileExists(edge + name));
  EXPECT_FALSE(files.FileExists(edge + name + "more"));
  EXPECT_FALSE(files.FileExists(edge + name + std::string(300, 'z')));
}

struct IniCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::string expected;
};

TEST_F(RealFiles, IniEntriesFollowThePrivateProfileRules) {
  const std::string long_value(3000, 'v');
  const IniCase cases[] = {
      {"plain", "[BAGLANTI_STRINGI]\r\nSERVER=DBHOST\r\n", "BAGLANTI_STRINGI", "SERVER", "DBHOST"},
      {"double quotes", "[BAGLANTI_STRINGI]\r\nSERVER=\"DBHOST\"\r\n", "BAGLANTI_STRINGI",
       "SERVER", "DBHOST"},
      {"single quotes", "[BAGLANTI_STRINGI]\r\nSERVER='DBHOST'\r\n", "BAGLANTI_STRINGI",
       "SERVER", "DBHOST"},
      {"spaces around", "[BAGLANTI_STRINGI]\r\nSERVER =    DBHOST   \r\n", "BAGLANTI_STRINGI",
       "SERVER", "DBHOST"},
      {"spaces inside quotes", "[BAGLANTI_STRINGI]\r\nSERVER = \" my host \"\r\n",
       "BAGLANTI_STRINGI", "SERVER", " my host "},
      {"quotes inside", "[BAGLANTI_STRINGI]\r\nSERVER=a \"b\" c\r\n", "BAGLANTI_STRINGI",
       "SERVER", "a \"b\" c"},
      {"other letter case", "[baglanti_Stringi]\r\nserver=lower\r\n", "BAGLANTI_STRINGI",
       "SERVER", "lower"},
      {"no key", "[BAGLANTI_STRINGI]\r\nHOST=DBHOST\r\n", "BAGLANTI_STRINGI", "SERVER", ""},
      {"empty value", "[BAGLANTI_STRINGI]\r\nSERVER=\r\n", "BAGLANTI_STRINGI", "SERVER", ""},
      {"other section", "[AYARLAR]\r\nSERVER=DBHOST\r\n", "BAGLANTI_STRINGI", "SERVER", ""},
      {"empty file", "", "BAGLANTI_STRINGI", "SERVER", ""},
      {"cut at 2047", "[BAGLANTI_STRINGI]\r\nSERVER=" + long_value + "\r\n", "BAGLANTI_STRINGI",
       "SERVER", long_value.substr(0, 2047)},
      {"exactly 2047", "[BAGLANTI_STRINGI]\r\nSERVER=" + long_value.substr(0, 2047) + "\r\n",
       "BAGLANTI_STRINGI", "SERVER", long_value.substr(0, 2047)},
      {"UTF-16 with BOM",
       Utf16File("[BAGLANTI_STRINGI]\r\nSERVER=SUNUCU-ÇĞİÖŞÜçğıöşü\r\n"), "BAGLANTI_STRINGI",
       "SERVER", "SUNUCU-ÇĞİÖŞÜçğıöşü"},
      {"UTF-16 other case", Utf16File("[Baglanti_Stringi]\r\nServer = 'DB 1'\r\n"),
       "BAGLANTI_STRINGI", "SERVER", "DB 1"},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string file = "ini" + std::to_string(index++) + ".ini";
    ASSERT_TRUE(dir.MakeFile(file, c.content)) << c.name;
    auto ini = files.OpenIni(dir.path() + file);
    ASSERT_TRUE(ini) << c.name;
    EXPECT_EQ(ini->ReadString(c.section, c.key, ""), c.expected) << c.name;
  }
}

// The settings file has a reader of its own (it takes UTF-8 without a BOM);
// on files that both readers take the same way (ASCII, UTF-16 with a BOM) it
// gives what the system's reader gives, entry for entry.
TEST_F(RealFiles, SettingsReaderFollowsTheSystemsRules) {
  const std::string long_value(3000, 'v');
  const std::vector<std::pair<const char*, std::string>> files_and_names = {
      {"plain", "[S]\r\nK=v\r\n"},
      {"quotes", "[S]\r\nK=\"v\"\r\nQ='w'\r\nU=\"v'\r\nO=\"\r\nE=\"\"\r\n"},
      {"spaces", "[S]\r\n  K =    v w   \r\nT=\t\"\tx\t\"\t\r\n"},
      {"case", "[s]\r\nk=lower\r\n"},
      {"lf only", "[S]\nK=lf\n"},
      {"no line end", "[S]\r\nK=last"},
      {"key without =", "[S]\r\nK\r\nK=later\r\n"},
      {"control spaces", "[S]\r\nK=\v\f\x1A v \x1A\f\v\r\n"},
      {"empty value", "[S]\r\nK=\r\n"},
      {"before any section", "K=before\r\n[S]\r\n"},
      {"first of two keys", "[S]\r\nK=one\r\nK=two\r\n"},
      {"second of two sections", "[S]\r\nA=1\r\n[T]\r\nK=t\r\n[S]\r\nK=second\r\n"},
      {"later section", "[X]\r\nK=x\r\n[S]\r\nK=mine\r\n"},
      {"comment", "[S]\r\n;K=commented\r\n"},
      {"header to the last ]", "[S]]\r\nK=x\r\n"},
      {"header with trailing text", "[S] trailing\r\nK=x\r\n"},
      {"spaces inside the header", "[ S ]\r\nK=x\r\n"},
      {"header without ]", "[S]\r\n[broken\r\nK=kept\r\n"},
      {"equals in the value", "[S]\r\nK=a=b;c\r\n"},
      {"cut at 2047", "[S]\r\nK=" + long_value + "\r\n"},
      {"quoted at 2047", "[S]\r\nK=\"" + long_value.substr(0, 2046) + "\"\r\n"},
      {"quoted at 2048", "[S]\r\nK=\"" + long_value.substr(0, 2047) + "\"\r\n"},
      {"quoted beyond", "[S]\r\nK=\"" + long_value + "\"\r\n"},
      {"UTF-16", Utf16File("[S]\r\nK=ÇĞİÖŞÜçğıöşü\r\n")},
      {"UTF-16 other spaces", Utf16File("[S]\r\nK=\u00a0\u3000v\u00a0\r\n")},
      {"UTF-16 case", Utf16File("[ş]\r\nk=x\r\n")},
  };
  int index = 0;
  for (const auto& [name, content] : files_and_names) {
    SCOPED_TRACE(name);
    const std::string file = dir.path() + "rules" + std::to_string(index++) + ".ini";
    ASSERT_TRUE(dir.MakeFile("rules" + std::to_string(index - 1) + ".ini", content));
    auto system = files.OpenIni(file);
    const auto bytes = files.ReadBytes(file, 1 << 20);
    ASSERT_TRUE(bytes.has_value());
    const auto text = platform::DecodeIniBytes(
        *bytes, [this](const std::string& ansi) { return files.AnsiToUtf8(ansi); });
    for (const char* section : {"S", "s", "Ş"}) {
      for (const char* key : {"K", "Q", "U", "O", "E", "T", "A"}) {
        EXPECT_EQ(platform::IniValue(text, section, key).value_or("<none>"),
                  system->ReadString(section, key, "<none>"))
            << "[" << section << "] " << key;
      }
    }
  }
}

TEST_F(RealFiles, IniFallbackForMissingFileSectionOrKey) {
  ASSERT_TRUE(dir.MakeFile("ACILIS.INI", "[BAGLANTI_STRINGI]\r\nSERVER=DBHOST\r\n"));
  auto missing = files.OpenIni(dir.path() + "YOK.INI");
  EXPECT_EQ(missing->ReadString("BAGLANTI_STRINGI", "SERVER", ""), "");
  EXPECT_EQ(missing->ReadString("BAGLANTI_STRINGI", "SERVER", "fb"), "fb");
  auto present = files.OpenIni(dir.path() + "ACILIS.INI");
  EXPECT_EQ(present->ReadString("YOK", "SERVER", "fb"), "fb");
  EXPECT_EQ(present->ReadString("BAGLANTI_STRINGI", "YOK", "fb"), "fb");
  EXPECT_EQ(present->ReadString("BAGLANTI_STRINGI", "SERVER", "fb"), "DBHOST");
  auto folder = files.OpenIni(dir.path());
  EXPECT_EQ(folder->ReadString("BAGLANTI_STRINGI", "SERVER", ""), "");
}

TEST_F(RealFiles, IniInFoldersWithTurkishLettersQuotesAndLongNames) {
  const std::string content = "[BAGLANTI_STRINGI]\r\nSERVER=DBHOST\r\n";
  const std::string long_folder = std::string(120, 'a') + "\\" + std::string(120, 'b');
  for (const std::string folder : {std::string("Çağrı Şube İĞÜ"), std::string("Kur 'Ali' Dosyaları"),
                                   long_folder}) {
    ASSERT_TRUE(dir.MakeFile(folder + "\\ACILIS.INI", content)) << folder;
    auto ini = files.OpenIni(dir.path() + folder + "\\ACILIS.INI");
    EXPECT_EQ(ini->ReadString("BAGLANTI_STRINGI", "SERVER", ""), "DBHOST") << folder;
  }
}

// The system's reader would look for a bare name in the Windows folder; the
// wizard reads the file that its existence test saw.
TEST_F(RealFiles, IniWithoutFolderIsReadFromTheCurrentFolder) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::wstring decoy = std::wstring(windows) + L"\\VELKORTEST.INI";
  const HANDLE file = CreateFileW(decoy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const char decoy_text[] = "[BAGLANTI_STRINGI]\r\nSERVER=WINDIR\r\n";
  DWORD written = 0;
  WriteFile(file, decoy_text, sizeof decoy_text - 1, &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(dir.MakeFile("VELKORTEST.INI", "[BAGLANTI_STRINGI]\r\nSERVER=HERE\r\n"));

  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(W(dir.path()).c_str()));
  auto ini = files.OpenIni("VELKORTEST.INI");
  const std::string value = ini->ReadString("BAGLANTI_STRINGI", "SERVER", "");
  SetCurrentDirectoryW(before);
  DeleteFileW(decoy.c_str());
  EXPECT_EQ(value, "HERE");
}

TEST_F(RealFiles, ModulePathIsThisProgram) {
  std::wstring truth(32768, L'\0');
  truth.resize(GetModuleFileNameW(nullptr, &truth[0], static_cast<DWORD>(truth.size())));
  const std::string path = files.ModulePath();
  EXPECT_EQ(path, U(truth));
  ASSERT_GT(path.size(), 15u);
  EXPECT_EQ(path.substr(path.size() - 15), "\\files_test.exe");
}

// Paths beyond MAX_PATH need a larger buffer than the first; a first buffer
// shorter than this program's path takes the same way.
TEST(ModuleFileName, GrowsUntilTheWholePathFits) {
  const std::string truth = Win32Files().ModulePath();
  ASSERT_GT(truth.size(), 20u);
  for (std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{7}, truth.size() - 1,
                            truth.size(), truth.size() + 1}) {
    EXPECT_EQ(platform::win32::ModuleFileName(first), truth) << "first buffer " << first;
  }
}

// Run by ModulePathBeyondMaxPath in a copy of this program: reports what the
// copy sees as its own path.
TEST(ModulePathChild, Report) {
  const char* out = std::getenv("VELKOR_MODULE_PATH_OUT");
  if (!out) GTEST_SKIP() << "runs only as the child of ModulePathBeyondMaxPath";
  const std::string path = Win32Files().ModulePath();
  const HANDLE file = CreateFileW(W(out).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, path.data(), static_cast<DWORD>(path.size()), &written, nullptr);
  CloseHandle(file);
}

TEST_F(RealFiles, ModulePathBeyondMaxPath) {
  const std::string deep = std::string(110, 'm') + "\\" + std::string(110, 'n');
  ASSERT_TRUE(dir.MakeFolder(deep));
  const std::string copy = dir.path() + deep + "\\Sihirbaz Kopyası.exe";
  ASSERT_GT(copy.size(), static_cast<std::size_t>(MAX_PATH));
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size())));
  ASSERT_TRUE(CopyFileW(self.c_str(), wintest::Long(copy).c_str(), FALSE));

  const std::string report = dir.path() + "report.txt";
  SetEnvironmentVariableW(L"VELKOR_MODULE_PATH_OUT", W(report).c_str());
  std::wstring command = L"\"" + W(copy) + L"\" --gtest_filter=ModulePathChild.Report";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // Systems differ in how they accept a program this deep: try its plain and
  // its long-path form.
  BOOL started = FALSE;
  DWORD error = 0;
  for (const std::wstring& program : {W(copy), wintest::Long(copy)}) {
    started = CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process);
    if (started) break;
    error = GetLastError();
  }
  SetEnvironmentVariableW(L"VELKOR_MODULE_PATH_OUT", nullptr);
  if (!started) GTEST_SKIP() << "this system does not start programs this deep: " << error;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(code, 0u);

  std::string seen = ReadAll(W(report));
  // Started through the long-path form, the system may report it with its prefix.
  if (seen.rfind("\\\\?\\", 0) == 0) seen = seen.substr(4);
  EXPECT_EQ(seen, copy);
}

TEST(SystemPath, ShortPathsStayAsGivenLongOnesGetThePrefix) {
  EXPECT_EQ(platform::win32::SystemPath("C:\\App\\VELKOR.EXE"), L"C:\\App\\VELKOR.EXE");
  EXPECT_EQ(platform::win32::SystemPath("VELKOR.EXE"), L"VELKOR.EXE");
  EXPECT_EQ(platform::win32::SystemPath(""), L"");
  EXPECT_EQ(platform::win32::SystemPath(std::string("C:\\a\0b", 6)), L"");
  const std::string long_path = "C:\\" + std::string(150, 'a') + "\\\\" + std::string(150, 'b');
  EXPECT_EQ(platform::win32::SystemPath(long_path),
            L"\\\\?\\C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b'));
  const std::string unc = "\\\\host\\share\\" + std::string(300, 'c');
  EXPECT_EQ(platform::win32::SystemPath(unc),
            L"\\\\?\\UNC\\host\\share\\" + std::wstring(300, L'c'));
}

}  // namespace
}  // namespace velkor
