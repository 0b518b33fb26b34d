// The JSON report of /check: its strings escaped as RFC 8259 asks, the
// document read back by a real JSON parser and checked field by field for a
// bare machine, a connected machine and a run stopped by a value of the
// wrong type; and the command line that asks for it.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "profile/Json.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Version.h"
#include "ui/CheckMode.h"
#include "ui/JsonReport.h"
#include "ui/Report.h"
#include "ui/ResultRows.h"

namespace velkor {
namespace {

using nlohmann::json;

TEST(JsonString, EscapesWhatJsonAsksAndReplacesWhatIsNoUtf8) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "abc", "\"abc\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"controls", std::string("\0\x01\t\n\r\x1f", 6), "\"\\u0000\\u0001\\u0009\\u000a\\u000d\\u001f\""},
      {"delete", "\x7f", "\"\\u007f\""},
      {"slash stays", "C:/a\\b", "\"C:/a\\\\b\""},
      {"Turkish letters pass", "Bağlantı Sağlanamadı", "\"Bağlantı Sağlanamadı\""},
      {"four-byte character passes", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
      {"lone continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"cut short at the end", "x\xE2\x82", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile::JsonString(c.in), c.out) << c.name;
    // A real parser takes it, and valid text comes back as it went in.
    const json parsed = json::parse(c.out);
    if (c.in.find('\x80') == std::string::npos && c.in.find('\xC0') == std::string::npos &&
        c.in.find('\xED') == std::string::npos && c.in.find('\xF4') == std::string::npos &&
        c.in.rfind('\x82') == std::string::npos) {
      EXPECT_EQ(parsed.get<std::string>(), c.in) << c.name;
    }
  }
}

TEST(JsonWriter, NestsAndIndents) {
  profile::JsonWriter w;
  w.BeginObject().Key("a").Number(-3).Key("list").BeginArray().String("x").Null().EndArray();
  w.Key("none").BeginArray().EndArray().Key("o").BeginObject().EndObject().EndObject();
  EXPECT_EQ(w.Text(),
            "{\n  \"a\": -3,\n  \"list\": [\n    \"x\",\n    null\n  ],\n  \"none\": [],\n"
            "  \"o\": {}\n}\n");
}

// The report's document as a tool reads it: every field, each of its type.
void ExpectWellFormed(const json& doc, const ui::CheckResult& result) {
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc.at("format"), "velkor-check-report/1");
  EXPECT_EQ(doc.at("version"), profile::kProgramVersion);
  EXPECT_EQ(doc.at("time"), "2024-05-06T07:08:09Z");  // the fake clock's
  EXPECT_EQ(doc.at("exit_code"), result.exit_code);
  ASSERT_EQ(doc.at("rows").size(), 13u);
  for (int n = 1; n <= 13; ++n) {
    const json& row = doc.at("rows")[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(row.at("number"), n);
    EXPECT_EQ(row.at("caption"), ui::RowSpec(n).caption);
    EXPECT_TRUE(row.at("text").is_string());
    const std::string outcome = row.at("outcome");
    // A failed row always says why; no other row has a reason.
    EXPECT_EQ(row.at("reason").is_string(), outcome == "fail") << n;
    if (outcome == "fail") {
      EXPECT_FALSE(row.at("reason").get<std::string>().empty());
    }
    // Only a failed connecting row has a cause, and each has one.
    EXPECT_EQ(row.at("cause").is_string(), outcome == "fail" && n >= 10) << n;
  }
  ASSERT_EQ(doc.at("system").size(), 4u);
  EXPECT_TRUE(doc.at("other_errors").is_array());
  // On the server, whether clients reach the instance; null elsewhere.
  const json& clients = doc.at("clients");
  if (!clients.is_null()) {
    EXPECT_EQ(clients.size(), 3u);
    EXPECT_TRUE(clients.at("reachable").is_boolean() || clients.at("reachable").is_null());
    EXPECT_TRUE(clients.at("causes").is_array());
    const std::string line = clients.at("line");
    EXPECT_TRUE(line.rfind("İstemciler: ", 0) == 0 || line.rfind("Clients: ", 0) == 0) << line;
  }
  EXPECT_EQ(doc.size(), 9u);
}

std::vector<std::string> Outcomes(const json& doc) {
  std::vector<std::string> out;
  for (const auto& row : doc.at("rows")) out.push_back(row.at("outcome"));
  return out;
}

TEST(JsonReport, BareMachine) {
  fakes::Harness h;
  h.version.ReportXpSp3();
  const auto result = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Json);
  const json doc = json::parse(result.report);
  ExpectWellFormed(doc, result);
  EXPECT_EQ(result.exit_code, 0x1FF7u);
  std::vector<std::string> expected(13, "fail");
  expected[3] = "info";
  EXPECT_EQ(Outcomes(doc), expected);
  const json& zuv = doc.at("rows")[0];
  EXPECT_EQ(zuv.at("text"), "Bulunamadı");
  EXPECT_EQ(zuv.at("reason"),
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
            "Management\\ARPCache\\ZUV kayıt defteri anahtarı yok");
  EXPECT_EQ(doc.at("rows")[3].at("text"), "Client");
  EXPECT_TRUE(doc.at("rows")[3].at("reason").is_null());
  EXPECT_EQ(doc.at("rows")[6].at("text"), "mdf Bulunamadı   ldf Bulunamadı  ");
  EXPECT_EQ(doc.at("rows")[7].at("reason"), "C:\\Setup\\ACILIS.INI ayar dosyası yok");
  EXPECT_EQ(doc.at("system")[1], "Windows Sürümü: Microsoft Windows XP");
  EXPECT_EQ(doc.at("system")[0], "Microsoft Windows XP 5.01.2600 Service Pack 3 Professional");
  EXPECT_TRUE(doc.at("error").is_null());
  EXPECT_TRUE(doc.at("other_errors").empty());
  // The same run as text gives the same rows, reasons and exit code; the
  // outcome's code is the JSON's, its word the text report's.
  const std::map<std::string, std::string> words = {
      {"pass", "geçti"}, {"fail", "geçmedi"}, {"info", "bilgi"}, {"not run", "denetlenmedi"}};
  const auto text = ui::RunUnattendedCheck(h.platform);
  EXPECT_EQ(text.exit_code, result.exit_code);
  for (const auto& row : doc.at("rows")) {
    std::string line = row.at("caption").get<std::string>() + ": " +
                       row.at("text").get<std::string>() + " [" +
                       words.at(row.at("outcome").get<std::string>()) + "]\r\n";
    if (row.at("reason").is_string()) line += "    Neden: " + row.at("reason").get<std::string>() + "\r\n";
    EXPECT_NE(text.report.find(line), std::string::npos) << line;
  }
}

// With /lang en the reasons and labels are English; the keys, outcomes,
// causes and the exit code are those of the Turkish report.
TEST(JsonReport, EnglishChangesTheWordsOnly) {
  fakes::Harness h;
  h.version.ReportXpSp3();
  const json turkish = json::parse(ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Json).report);
  profile::LanguageForTest language(profile::Language::English);
  const auto result = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Json);
  const json english = json::parse(result.report);
  ExpectWellFormed(english, result);
  EXPECT_EQ(english.at("exit_code"), turkish.at("exit_code"));
  for (std::size_t i = 0; i < 13; ++i) {
    const json& row = english.at("rows")[i];
    EXPECT_EQ(row.at("outcome"), turkish.at("rows")[i].at("outcome")) << i;
    EXPECT_EQ(row.at("cause"), turkish.at("rows")[i].at("cause")) << i;
    EXPECT_EQ(row.at("text"), turkish.at("rows")[i].at("text")) << i;
  }
  EXPECT_EQ(english.at("rows")[0].at("reason"),
            "registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
            "Management\\ARPCache\\ZUV is absent");
  EXPECT_EQ(english.at("rows")[7].at("reason"), "settings file C:\\Setup\\ACILIS.INI is absent");
  EXPECT_EQ(english.at("system")[1], "Windows Version: Microsoft Windows XP");
}

TEST(JsonReport, ConnectedMachine) {
  fakes::Harness h;
  h.version.ReportXpSp3();
  h.ServeEveryConnection();
  const auto& arp = profile::kVelkorKey;
  h.registry.SetString(profile::RegRoot::LocalMachine, profile::kZuvKey.path, "SERVER", "1");
  h.registry.SetString(profile::RegRoot::LocalMachine, arp.path, "Path", "C:\\VELKOR\\");
  h.registry.AddKey(profile::RegRoot::CurrentUser, "KAVRISOV2");
  h.registry.SetString(profile::RegRoot::ClassesRoot,
                       "Installer\\Products\\C7949F0B4B256864E837478D66BBFD95", "ProductName",
                       "Microsoft SQL Server 2005 (SQLEXPRESS)");
  h.files.AddFile("C:\\VELKOR\\VELKOR.EXE");
  h.files.AddFile("C:\\VELKOR\\Data\\VELKOR_Data.mdf");
  h.files.AddFile("C:\\VELKOR\\Data\\VELKOR_Log.ldf");
  const auto result = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Json);
  const json doc = json::parse(result.report);
  ExpectWellFormed(doc, result);
  EXPECT_EQ(result.exit_code, 0u);
  std::vector<std::string> expected(13, "pass");
  expected[3] = "info";
  EXPECT_EQ(Outcomes(doc), expected);
  const char* texts[] = {"Bulundu", "Bulundu", "Bulundu", "Server", "C:\\VELKOR\\", "Bulundu",
                         "Bulundu", "DBHOST", "Bulundu", "Bağlantı Sağlandı", "Bağlantı Sağlandı",
                         "Bağlantı Sağlandı", "Bağlantı Sağlandı"};
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(doc.at("rows")[i].at("text"), texts[i]) << i + 1;
    EXPECT_TRUE(doc.at("rows")[i].at("reason").is_null()) << i + 1;
  }
  EXPECT_TRUE(doc.at("error").is_null());
  // The settings' passwords are nowhere in it.
  EXPECT_EQ(result.report.find("fake-sa"), std::string::npos);
  EXPECT_EQ(result.report.find("fake-app"), std::string::npos);
}

TEST(JsonReport, WrongTypeStop) {
  fakes::Harness h;
  h.version.ReportXpSp3();
  h.registry.SetDword(profile::RegRoot::LocalMachine, profile::kVelkorKey.path, "Path", 1);
  const auto result = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Json);
  const json doc = json::parse(result.report);
  ExpectWellFormed(doc, result);
  EXPECT_EQ(result.exit_code, ui::kRunStoppedBit | 0x1FF0u | 0x5u);
  EXPECT_EQ(doc.at("exit_code"), 8192u + 8176u + 5u);
  EXPECT_EQ(doc.at("error"), "Invalid data type for 'Path'");
  const std::vector<std::string> expected = {"fail",    "pass",    "fail",    "info",    "not run",
                                             "not run", "not run", "not run", "not run", "not run",
                                             "not run", "not run", "not run"};
  EXPECT_EQ(Outcomes(doc), expected);
  EXPECT_TRUE(doc.at("rows")[1].at("reason").is_null());
  EXPECT_TRUE(doc.at("rows")[4].at("reason").is_null());
}

TEST(JsonReport, TimeIsIso8601InUtc) {
  EXPECT_EQ(ui::Iso8601({2031, 12, 3, 4, 5, 6}), "2031-12-03T04:05:06Z");
  EXPECT_EQ(ui::Iso8601({1999, 1, 1, 23, 59, 59}), "1999-01-01T23:59:59Z");
}

TEST(CommandLineFormat, Table) {
  using ui::CommandLine;
  using ui::ReportFormat;
  const struct {
    std::vector<std::string> args;
    CommandLine::Mode mode;
    ReportFormat format;
    const char* out;
  } cases[] = {
      {{"/check"}, CommandLine::Check, ReportFormat::Text, ""},
      {{"/check", "/format", "json"}, CommandLine::Check, ReportFormat::Json, ""},
      {{"/check", "/FORMAT", "JSON"}, CommandLine::Check, ReportFormat::Json, ""},
      {{"/check", "/format", "text"}, CommandLine::Check, ReportFormat::Text, ""},
      {{"/format", "json", "/out", "r.json", "/check"}, CommandLine::Check, ReportFormat::Json,
       "r.json"},
      {{"/check", "-format", "json", "/out", "C:\\r a\\r.json"}, CommandLine::Check,
       ReportFormat::Json, "C:\\r a\\r.json"},
      {{"/check", "/format", "xml"}, CommandLine::Usage, ReportFormat::Text, ""},
      {{"/check", "/format", ""}, CommandLine::Usage, ReportFormat::Text, ""},
      {{"/check", "/format"}, CommandLine::Usage, ReportFormat::Text, ""},
      {{"/check", "/format", "json", "/format", "text"}, CommandLine::Usage, ReportFormat::Text, ""},
      {{"/format", "json"}, CommandLine::Usage, ReportFormat::Text, ""},
  };
  for (const auto& c : cases) {
    const auto line = ui::ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << ::testing::PrintToString(c.args);
    if (c.mode == CommandLine::Check) {
      EXPECT_EQ(line.format, c.format) << ::testing::PrintToString(c.args);
      EXPECT_EQ(line.out_file, c.out) << ::testing::PrintToString(c.args);
    } else {
      EXPECT_FALSE(line.problem.empty());
    }
  }
}

}  // namespace
}  // namespace velkor
