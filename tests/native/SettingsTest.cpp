// The deployment settings read from SIHIRBAZ.INI beside the wizard.
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "platform/IniText.h"
#include "platform/SettingsFile.h"
#include "profile/Settings.h"
#include "profile/Text.h"

namespace velkor {
namespace {

struct SettingsCase {
  const char* name;
  const char* path;     // where SIHIRBAZ.INI lies; nullptr: nowhere
  bool folder;          // a folder of that name instead
  const char* content;
  const char* sa;
  const char* login;
  const char* password;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class DeploymentSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(DeploymentSettings, ReadFromTheWizardsFolder) {
  const SettingsCase& c = GetParam();
  fakes::Harness h;
  h.files.module_path = "E:\\Kurulum Çağrı\\Sihirbaz.exe";
  if (c.path && c.folder) h.files.AddFolder(c.path);
  else if (c.path) h.files.AddFile(c.path, c.content);
  const auto& s = h.window().settings();
  EXPECT_EQ(s.SaPassword(), c.sa);
  EXPECT_EQ(s.AppLogin(), c.login);
  EXPECT_EQ(s.AppPassword(), c.password);
  EXPECT_EQ(h.files.ini_alive, 0);
}

const char* const kHere = "E:\\Kurulum Çağrı\\SIHIRBAZ.INI";
const char* const kFull = "[AYARLAR]\nSaPassword=s1\nAppLogin=velkor_app\nAppPassword=a1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeploymentSettings,
    ::testing::Values(
        SettingsCase{"all_present", kHere, false, kFull, "s1", "velkor_app", "a1"},
        SettingsCase{"missing_file", nullptr, false, "", "", "", ""},
        SettingsCase{"a_folder", kHere, true, "", "", "", ""},
        SettingsCase{"elsewhere", "C:\\Setup\\SIHIRBAZ.INI", false, kFull, "", "", ""},
        SettingsCase{"missing_section", kHere, false,
                     "[BAGLANTI_STRINGI]\nSaPassword=s1\nAppLogin=x\nAppPassword=a1\n", "", "",
                     ""},
        SettingsCase{"missing_keys", kHere, false, "[AYARLAR]\nAppLogin=velkor_app\n", "",
                     "velkor_app", ""},
        SettingsCase{"other_letter_case", kHere, false,
                     "[ayarlar]\nsapassword=s1\nAPPLOGIN=velkor_app\nappPassword=a1\n", "s1",
                     "velkor_app", "a1"}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- SIHIRBAZ.INI in the encodings editors write ----------------------------

std::string Utf16File(const std::u16string& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// A password with the Turkish letters that code page 1252 lacks, a space and
// a quote: each encoding must give it back exactly.
const char* const kTurkishPassword = "Şifre ğüİı 'x\" 1";
const char* const kTurkishLogin = "kullanıcı";

TEST(SettingsEncodings, EachGivesTheSameValues) {
  const std::string body = std::string("[AYARLAR]\r\nSaPassword=") + kTurkishPassword +
                           "\r\nAppLogin=" + kTurkishLogin + "\r\nAppPassword=" + kTurkishPassword +
                           "\r\n";
  const std::u16string wide = profile::Utf8ToUtf16(body);
  // The same text in code page 1254: ASCII stays, each Turkish letter is one byte.
  std::string cp1254;
  for (char16_t c : wide) {
    switch (c) {
      case u'Ş': cp1254 += '\xDE'; break;
      case u'ğ': cp1254 += '\xF0'; break;
      case u'ü': cp1254 += '\xFC'; break;
      case u'İ': cp1254 += '\xDD'; break;
      case u'ı': cp1254 += '\xFD'; break;
      default: cp1254 += static_cast<char>(c);
    }
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8 without BOM", body},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + body},
      {"UTF-16 LE with BOM", Utf16File(wide, false)},
      {"UTF-16 BE with BOM", Utf16File(wide, true)},
      {"ANSI (1254)", cp1254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::MemoryFiles files;
    files.AddFile("C:\\Setup\\SIHIRBAZ.INI", c.bytes);
    const auto settings = platform::LoadSettings(files, "C:\\Setup\\");
    EXPECT_EQ(settings.SaPassword(), kTurkishPassword);
    EXPECT_EQ(settings.AppLogin(), kTurkishLogin);
    EXPECT_EQ(settings.AppPassword(), kTurkishPassword);
  }
}

TEST(SettingsEncodings, OnlyBytesThatAreNotUtf8GoToTheAnsiCodePage) {
  const auto decode = [](const std::string& bytes) {
    return profile::Utf16ToUtf8(platform::DecodeIniBytes(bytes, [](const std::string& ansi) {
      return "ansi:" + std::to_string(ansi.size()) + " bytes";
    }));
  };
  EXPECT_EQ(decode("a=\xC5\x9E"), "a=Ş");               // valid UTF-8
  EXPECT_EQ(decode("a=\xDE"), "ansi:3 bytes");        // a lone 1254 letter is not UTF-8
  EXPECT_EQ(decode("a=\xED\xA0\x80"), "ansi:5 bytes");  // a surrogate form is not UTF-8
  EXPECT_EQ(decode("\xEF\xBB\xBF" "a=1"), "a=1");     // the BOM is no part of the text
  EXPECT_EQ(decode(std::string("\xFF\xFE" "a\0=\0" "1", 7)), "a=");  // an odd last byte is dropped
  EXPECT_EQ(decode(""), "");
}

// The private-profile rules the system's reader follows (pinned against it
// in tests/win/files_test.cpp), read by the settings reader.
TEST(SettingsRules, AsTheSystemsReader) {
  const std::string long_value(3000, 'v');
  const struct {
    const char* name;
    std::string content;
    std::optional<std::string> expected;
  } cases[] = {
      {"plain", "[AYARLAR]\r\nKEY=value\r\n", "value"},
      {"double quotes", "[AYARLAR]\r\nKEY=\"value\"\r\n", "value"},
      {"single quotes", "[AYARLAR]\r\nKEY='value'\r\n", "value"},
      {"unmatched quotes", "[AYARLAR]\r\nKEY=\"value'\r\n", "\"value'"},
      {"one quote", "[AYARLAR]\r\nKEY=\"\r\n", "\""},
      {"empty quotes", "[AYARLAR]\r\nKEY=\"\"\r\n", ""},
      {"spaces around", "[AYARLAR]\r\n  KEY =    value   \r\n", "value"},
      {"spaces inside quotes", "[AYARLAR]\r\nKEY = \" my value \"\r\n", " my value "},
      {"quotes inside", "[AYARLAR]\r\nKEY=a \"b\" c\r\n", "a \"b\" c"},
      {"equals in the value", "[AYARLAR]\r\nKEY=a=b;c\r\n", "a=b;c"},
      {"other letter case", "[ayarlar]\r\nkey=lower\r\n", "lower"},
      {"LF only", "[AYARLAR]\nKEY=lf\n", "lf"},
      {"no line end", "[AYARLAR]\r\nKEY=last", "last"},
      {"no key", "[AYARLAR]\r\nOTHER=value\r\n", std::nullopt},
      {"key without =", "[AYARLAR]\r\nKEY\r\nKEY=later\r\n", std::nullopt},
      {"spaces inside the header", "[ AYARLAR ]\r\nKEY=x\r\n", "x"},
      {"empty value", "[AYARLAR]\r\nKEY=\r\n", ""},
      {"other section", "[BAGLANTI]\r\nKEY=value\r\n", std::nullopt},
      {"before any section", "KEY=value\r\n[AYARLAR]\r\n", std::nullopt},
      {"first of two", "[AYARLAR]\r\nKEY=one\r\nKEY=two\r\n", "one"},
      {"later section", "[X]\r\nKEY=x\r\n[AYARLAR]\r\nKEY=mine\r\n", "mine"},
      {"comment", "[AYARLAR]\r\n;KEY=commented\r\n", std::nullopt},
      {"header to the last ]", "[AYARLAR]]\r\nKEY=x\r\n", std::nullopt},
      {"cut at 2047", "[AYARLAR]\r\nKEY=" + long_value + "\r\n", long_value.substr(0, 2047)},
      {"exactly 2047", "[AYARLAR]\r\nKEY=" + long_value.substr(0, 2047) + "\r\n",
       long_value.substr(0, 2047)},
      {"NUL ends the value", std::string("[AYARLAR]\r\nKEY=ab\0cd\r\n", 21), "ab"},
      {"Turkish letters", "[AYARLAR]\r\nKEY=ÇĞİÖŞÜçğıöşü\r\n", "ÇĞİÖŞÜçğıöşü"},
      {"empty file", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = platform::DecodeIniBytes(c.content, [](const std::string& s) { return s; });
    EXPECT_EQ(platform::IniValue(text, "AYARLAR", "KEY"), c.expected);
  }
}

TEST(SettingsRules, NamesFoldOnlyAsciiLetters) {
  const auto text = profile::Utf8ToUtf16("[ayarlar]\r\nAPPLOGİN=dotted\r\napplogin=plain\r\n");
  EXPECT_EQ(platform::IniValue(text, "AYARLAR", "AppLogin"), "plain");
}

TEST(SettingsEncodings, AFileTooLargeGivesEmptySettings) {
  fakes::MemoryFiles files;
  std::string huge = "[AYARLAR]\r\nSaPassword=x\r\n";
  huge.resize(platform::kLargestSettingsFile + 1, ' ');
  files.AddFile("C:\\Setup\\SIHIRBAZ.INI", huge);
  EXPECT_EQ(platform::LoadSettings(files, "C:\\Setup\\").SaPassword(), "");
  huge.resize(platform::kLargestSettingsFile);
  files.AddFile("C:\\Setup\\SIHIRBAZ.INI", huge);
  EXPECT_EQ(platform::LoadSettings(files, "C:\\Setup\\").SaPassword(), "x");
}

}  // namespace
}  // namespace velkor
