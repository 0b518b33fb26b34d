// The run report and its exit code, and the command line of the check mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "fakes/FakeSystem.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"
#include "ui/CheckMode.h"
#include "ui/JsonReport.h"
#include "ui/Report.h"

namespace velkor {
namespace {

using ui::RowResult;

TEST(Report, NothingInstalledFailsEveryRowButTheInformingOne) {
  fakes::Harness h;
  h.Press(ui::Ctl::StartButton);
  const auto report = ui::CollectReport(h.view, h.window().rows_shown());
  ASSERT_EQ(report.rows.size(), 13u);
  for (const auto& row : report.rows)
    EXPECT_EQ(row.result, row.step == 4 ? RowResult::Info : RowResult::Fail) << row.step;
  EXPECT_EQ(ui::ExitCodeOf(report), 0x1FFFu & ~(1u << 3));
  const std::string text = ui::FormatReport(report);
  EXPECT_NE(text.find("1.    ZUV-R Control: Bulunamadı [geçmedi]\r\n"), std::string::npos);
  EXPECT_NE(text.find("4.    Server / Client: Client [bilgi]\r\n"), std::string::npos);
  EXPECT_NE(text.find("7.    Data File Control: mdf Bulunamadı   ldf Bulunamadı   [geçmedi]\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("10.  \"master\" Control: Bağlantı Sağlanamadı [geçmedi]\r\n"),
            std::string::npos);
  // The same report in English for scripts written against its old words;
  // the row captions and texts are the window's own in both.
  profile::LanguageForTest english(profile::Language::English);
  const std::string in_english = ui::FormatReport(report);
  EXPECT_NE(in_english.find("1.    ZUV-R Control: Bulunamadı [fail]\r\n"), std::string::npos);
  EXPECT_NE(in_english.find("4.    Server / Client: Client [info]\r\n"), std::string::npos);
}

TEST(Report, PassingRowsGiveZeroAndAStoppedRunSetsTheStopBit) {
  fakes::FakeView view;
  for (int row = 1; row <= 13; ++row) {
    view.SetText(ui::RowField(row), "Bulundu");
    view.SetColor(ui::RowField(row), ui::kWhite);
  }
  EXPECT_EQ(ui::ExitCodeOf(ui::CollectReport(view, 0x1FFF)), 0u);
  view.SetColor(ui::RowField(13), ui::kRed);
  EXPECT_EQ(ui::ExitCodeOf(ui::CollectReport(view, 0x1FFF)), 1u << 12);

  // Stopped at step 4: rows 4 to 13 did not run; row 4 still never counts.
  auto stopped = ui::CollectReport(view, 0x7);
  stopped.stop_error = "Invalid data type for 'SERVER'";
  EXPECT_EQ(stopped.rows[3].result, RowResult::NotRun);
  std::uint32_t expected = ui::kRunStoppedBit;
  for (int row = 5; row <= 13; ++row) expected |= 1u << (row - 1);
  EXPECT_EQ(ui::ExitCodeOf(stopped), expected);
  const std::string text = ui::FormatReport(stopped);
  EXPECT_NE(text.find("[denetlenmedi]"), std::string::npos);
  EXPECT_NE(text.find("Hata: Invalid data type for 'SERVER'\r\n"), std::string::npos);
}

TEST(Report, SystemLinesAreThePanelsValues) {
  fakes::FakeView view;
  view.SetText(ui::Ctl::SystemDescription,
               "Microsoft Windows XP 5.01.2600 Service Pack 2 Professional");
  view.SetText(ui::Ctl::WindowsVersionValue, " Microsoft Windows XP");
  view.SetText(ui::Ctl::ServicePackValue, " Service Pack 2");
  view.SetText(ui::Ctl::ProductTypeValue, " Professional");
  EXPECT_EQ(ui::CollectReport(view, 0x1FFF).system,
            (std::vector<std::string>{"Microsoft Windows XP 5.01.2600 Service Pack 2 Professional",
                                      "Windows Sürümü: Microsoft Windows XP",
                                      "Hizmet Paketi: Service Pack 2",
                                      "Ürün Türü: Professional"}));
  profile::LanguageForTest english(profile::Language::English);
  EXPECT_EQ(ui::CollectReport(view, 0x1FFF).system,
            (std::vector<std::string>{"Microsoft Windows XP 5.01.2600 Service Pack 2 Professional",
                                      "Windows Version: Microsoft Windows XP",
                                      "Service Pack: Service Pack 2", "Product Type: Professional"}));
}

TEST(CommandLineArgs, Table) {
  using ui::CommandLine;
  const struct {
    std::vector<std::string> args;
    CommandLine::Mode mode;
    const char* out;
  } cases[] = {
      {{}, CommandLine::Window, ""},
      {{"/check"}, CommandLine::Check, ""},
      {{"/CHECK"}, CommandLine::Check, ""},
      {{"-check"}, CommandLine::Check, ""},
      {{"/check", "/out", "C:\\r a\\report.txt"}, CommandLine::Check, "C:\\r a\\report.txt"},
      {{"/out", "r.txt", "/check"}, CommandLine::Check, "r.txt"},
      {{"/out", "r.txt"}, CommandLine::Usage, ""},
      {{"/check", "/out"}, CommandLine::Usage, ""},
      {{"/check", "/check"}, CommandLine::Usage, ""},
      {{"/check", "extra"}, CommandLine::Usage, ""},
      {{"/help"}, CommandLine::Usage, ""},
      {{"check"}, CommandLine::Usage, ""},
      {{"/check", "/lang", "en"}, CommandLine::Check, ""},
      {{"/LANG", "TR", "/check"}, CommandLine::Check, ""},
      {{"/check", "/lang", "de"}, CommandLine::Usage, ""},
      {{"/check", "/lang"}, CommandLine::Usage, ""},
      {{"/check", "/lang", "en", "/lang", "tr"}, CommandLine::Usage, ""},
      {{"/lang", "en"}, CommandLine::Usage, ""},
  };
  for (const auto& c : cases) {
    const auto line = ui::ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << ::testing::PrintToString(c.args);
    if (c.mode == CommandLine::Check) {
      EXPECT_EQ(line.out_file, c.out) << ::testing::PrintToString(c.args);
    }
  }
}

// The language the command line names, and what is wrong with it said in
// that language (Turkish when none is named).
TEST(CommandLineArgs, TheLanguageAndTheProblemInIt) {
  using profile::Language;
  const struct {
    std::vector<std::string> args;
    Language language;
    const char* problem;  // empty: the check runs
  } cases[] = {
      {{"/check"}, Language::Turkish, ""},
      {{"/check", "/lang", "EN"}, Language::English, ""},
      {{"/check", "/lang", "tr"}, Language::Turkish, ""},
      {{"/check", "/bogus"}, Language::Turkish, "bilinmeyen bağımsız değişken: /bogus"},
      {{"/bogus", "/lang", "en"}, Language::English, "unknown argument: /bogus"},
      {{"/check", "/format", "xml", "/lang", "en"}, Language::English,
       "unknown report format: xml"},
      {{"/check", "/format", "xml"}, Language::Turkish, "bilinmeyen rapor biçimi: xml"},
      {{"/check", "/lang", "de"}, Language::Turkish, "bilinmeyen dil: de (tr ya da en olmalı)"},
      {{"/out", "r.txt", "/lang", "en"}, Language::English,
       "/out, /format and /lang need /check, /install or /open-clients"},
      {{"/out", "r.txt"}, Language::Turkish,
       "/out, /format ve /lang; /check, /install ya da /open-clients ile birlikte kullanılır"},
  };
  for (const auto& c : cases) {
    const auto line = ui::ParseCommandLine(c.args);
    EXPECT_EQ(line.language, c.language) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.problem, c.problem) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

TEST(CheckMode, RunsWithoutAWindowAndReportsNoSecret) {
  fakes::Harness h;
  h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI",
                  "[AYARLAR]\nSaPassword=Zq9-secret\nAppLogin=app\nAppPassword=Zq9-other\n");
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n");
  h.version.ReportXpSp3();
  const auto result = ui::RunUnattendedCheck(h.platform);
  EXPECT_NE(result.report.find("8.    Server Name: DBHOST [geçti]\r\n"), std::string::npos);
  EXPECT_NE(result.report.find("Windows Sürümü: Microsoft Windows XP\r\n"), std::string::npos);
  EXPECT_NE(result.report.find("Microsoft Windows XP 5.01.2600 Service Pack 3 Professional\r\n"),
            std::string::npos);
  EXPECT_EQ(result.report.find("Zq9"), std::string::npos);
  EXPECT_EQ(result.exit_code, 0x1FFFu & ~(1u << 3) & ~(1u << 7));
  // The check never touched the harness's own window.
  EXPECT_TRUE(h.view.log.empty());
}

TEST(CheckMode, WrongValueTypeStopsTheRunAndSetsTheStopBit) {
  fakes::Harness h;
  h.registry.SetDword(profile::RegRoot::LocalMachine, profile::kVelkorKey.path, "Path", 1);
  const auto result = ui::RunUnattendedCheck(h.platform);
  EXPECT_EQ(result.exit_code & ui::kRunStoppedBit, ui::kRunStoppedBit);
  // Rows 1 and 3 failed, row 2 (the key holding the value) passed, row 4
  // never counts, and rows 5 to 13 did not run.
  EXPECT_EQ(result.exit_code, 0x2000u | 0x1FF0u | 0x5u);
  EXPECT_NE(result.report.find("5.    Path:  [denetlenmedi]\r\n"), std::string::npos);
  EXPECT_NE(result.report.find("Hata: Invalid data type for 'Path'\r\n"), std::string::npos);
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

TEST(Report, RowsNeverCheckedAreNotRunEvenWhenWhite) {
  fakes::Harness h;
  // Before any run, the white empty fields are no passes.
  auto report = ui::CollectReport(h.view, h.window().rows_shown());
  for (const auto& row : report.rows) EXPECT_EQ(row.result, RowResult::NotRun) << row.step;
  // A re-check shows its own row only; a run that raises leaves its row unshown.
  h.files.AddFile("C:\\VELKOR\\VELKOR.EXE");
  h.registry.SetString(profile::RegRoot::LocalMachine, profile::kVelkorKey.path, "Path",
                       "C:\\VELKOR\\");
  h.Press(ui::RowButton(6, 1));
  h.registry.SetDword(profile::RegRoot::LocalMachine, profile::kVelkorKey.path, "Path", 3);
  h.Press(ui::RowButton(7, 1));
  EXPECT_EQ(h.window().rows_shown(), 1u << 5);
  report = ui::CollectReport(h.view, h.window().rows_shown());
  EXPECT_EQ(report.rows[5].result, RowResult::Pass);
  EXPECT_EQ(report.rows[6].result, RowResult::NotRun);
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

// The lines of a report as a strict reader would cut them: at every
// character Unicode counts as a line break.
std::vector<std::string> CutLines(const std::string& text) {
  std::vector<std::string> lines(1);
  const std::u16string units = profile::Utf8ToUtf16(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') continue;
    if (c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
        c == 0x2029) {
      lines.emplace_back();
    } else {
      lines.back() += profile::Utf16ToUtf8(std::u16string(1, c));
    }
  }
  return lines;
}

int RowLines(const std::vector<std::string>& lines) {
  int rows = 0;
  for (const auto& line : lines) {
    const auto dot = line.find('.');
    if (dot == 0 || dot == std::string::npos ||
        line.find_first_not_of("0123456789") != dot)
      continue;
    for (const char* tail : {"[geçti]", "[geçmedi]", "[bilgi]", "[denetlenmedi]"}) {
      const std::string t(tail);
      if (line.size() >= t.size() && line.compare(line.size() - t.size(), t.size(), t) == 0) ++rows;
    }
  }
  return rows;
}

// A value from the system (a registry Path, a service pack text) holding a
// line break and a made-up row must stay inside its own line, whatever the
// break is: the report still reads as thirteen rows.
TEST(Report, TextsWithControlCharactersCannotAddRows) {
  std::vector<char16_t> breaks;
  for (char16_t c = 0; c < 0x20; ++c) breaks.push_back(c);
  for (char16_t c = 0x7F; c <= 0x9F; ++c) breaks.push_back(c);
  for (char16_t c : {0x2028, 0x2029, 0x202E, 0xD800, 0xDC00}) breaks.push_back(c);
  for (char16_t c : breaks) {
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<int>(c));
    const std::string cut = profile::Utf16ToUtf8(std::u16string(1, c));
    const std::string forged =
        "C:\\VELKOR\\" + cut + "10.  \"master\" Control: Bağlantı Sağlandı [geçti]" + cut;
    fakes::FakeView view;
    for (int row = 1; row <= 13; ++row) {
      view.SetText(ui::RowField(row), forged);
      view.SetColor(ui::RowField(row), ui::kRed);
    }
    view.SetText(ui::Ctl::SystemDescription, forged);
    view.SetText(ui::Ctl::ServicePackValue, forged);
    // Each failed row's reason names the same path.
    std::map<int, std::string> reasons;
    for (int row = 1; row <= 13; ++row) reasons[row] = "file " + forged + " is absent";
    auto report = ui::CollectReport(view, 0x1FFF, reasons);
    report.stop_error = forged;
    const std::string text = ui::FormatReport(report);
    const auto lines = CutLines(text);
    EXPECT_EQ(RowLines(lines), 13) << text;
    // 13 rows, 12 reasons (row 4 only informs), a blank line, 4 system lines,
    // the error, and the final line end.
    EXPECT_EQ(lines.size(), 13u + 12 + 1 + 4 + 1 + 1) << text;
    EXPECT_NE(text.find("5.    Path: C:\\VELKOR\\"), std::string::npos);
    EXPECT_NE(text.find("\r\n    Neden: file C:\\VELKOR\\" + profile::VisibleText(cut) + "10."),
              std::string::npos);
    // The report itself is valid UTF-8 that any reader takes as it is.
    EXPECT_TRUE(profile::IsValidUtf8(text));

    // The JSON report holds the very texts the text report shows, nothing
    // that a reader would take as a control or a reordering.
    const std::string json_text = ui::FormatJsonReport(report, "1.0.0.0", {});
    EXPECT_TRUE(profile::IsValidUtf8(json_text));
    std::string flat = json_text;  // the document's own line breaks aside
    flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
    EXPECT_EQ(profile::VisibleText(flat), flat) << json_text;
    const auto doc = nlohmann::json::parse(json_text);
    const std::string shown = profile::VisibleText(forged);
    for (const auto& row : doc.at("rows")) {
      EXPECT_EQ(row.at("text"), shown);
      if (row.at("number") != 4) {
        EXPECT_EQ(row.at("reason"), "file " + shown + " is absent");
      }
    }
    EXPECT_EQ(doc.at("system")[0], shown);
    EXPECT_EQ(doc.at("error"), shown);
  }
}

}  // namespace
}  // namespace velkor
