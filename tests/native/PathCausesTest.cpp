// A run's connecting rows when the way to VELKOR2010 breaks: each failed row
// 10 to 13 leads its reason with the broken link and what to do, keeps its
// cause code (also in the JSON report), and keeps its text and colour; row 11
// names row 10's cause when its connection never opened. One look serves the
// whole run; a connected run, and a refused login, send nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "ui/JsonReport.h"
#include "ui/Report.h"

namespace velkor {
namespace {

using fakes::BrowserDatagram;
using fakes::BrowserInstanceText;
using fakes::Harness;
using platform::DatagramAnswer;

const char kConnected[] = "Bağlantı Sağlandı";
const char kNotConnected[] = "Bağlantı Sağlanamadı";

bool StartsWith(const std::string& text, const std::string& lead) {
  return text.compare(0, lead.size(), lead) == 0;
}

void BrowserOfDbHost(Harness& h, DatagramAnswer answer) {
  h.network.hosts["DBHOST"] = {true, {"10.1.2.3"}, ""};
  h.network.browsers["10.1.2.3"] = {std::move(answer)};
}

DatagramAnswer Listing(const std::string& instances) {
  DatagramAnswer answer;
  answer.kind = DatagramAnswer::Answered;
  answer.data = BrowserDatagram(instances);
  return answer;
}

struct RunCase {
  const char* name;
  std::function<void(Harness&)> prepare;
  // Rows 10 to 13: the cause each keeps (empty: the row passes).
  std::vector<std::string> causes;
  std::string lead;  // how each failed connecting row's reason begins ("" for none)
  bool network_asked;
  std::string row11 = {};  // a part of row 11's reason, when it failed
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunCauses : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunCauses, EachFailedConnectingRowSaysItsCause) {
  const RunCase& c = GetParam();
  Harness h;
  h.ServeEveryConnection();
  h.db.driver_records = true;
  c.prepare(h);
  h.Press(ui::Ctl::StartButton);
  ASSERT_TRUE(h.view.errors.empty()) << h.view.errors[0];
  for (int row = 10; row <= 13; ++row) {
    const std::string& cause = c.causes[static_cast<std::size_t>(row - 10)];
    const ui::Ctl field = ui::RowField(row);
    EXPECT_EQ(h.window().Cause(row), cause) << row;
    if (cause.empty()) {
      EXPECT_EQ(h.view.TextOf(field), kConnected) << row;
      EXPECT_EQ(h.window().Reason(row), "") << row;
      continue;
    }
    // Text and colour as any failure; the reason leads with the cause.
    EXPECT_EQ(h.view.TextOf(field), kNotConnected) << row;
    EXPECT_EQ(h.view.at(field).color, ui::kRed) << row;
    const std::string reason = h.window().Reason(row);
    if (row == 11) {
      EXPECT_NE(reason.find(c.row11), std::string::npos) << reason;
    }
    if (!c.lead.empty() && (row != 11 || c.row11.empty())) {
      EXPECT_TRUE(StartsWith(reason, c.lead)) << row << ": " << reason;
    }
    EXPECT_EQ(h.view.tips[field], reason) << row;
  }
  // One look for the whole run, or none.
  const auto lookups = std::count_if(h.network.log.begin(), h.network.log.end(),
                                     [](const std::string& l) { return StartsWith(l, "lookup"); });
  EXPECT_EQ(lookups, c.network_asked ? 1 : 0);

  // The JSON report carries each row's cause beside its reason; null where
  // there is none.
  const auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons(),
                                        h.window().causes());
  const std::string json = ui::FormatJsonReport(report, "1.0.0.0", {});
  for (int row = 1; row <= 13; ++row) {
    const auto& line = report.rows[static_cast<std::size_t>(row - 1)];
    const std::string want = row >= 10 ? c.causes[static_cast<std::size_t>(row - 10)] : "";
    EXPECT_EQ(line.cause, want) << row;
  }
  for (const auto& cause : c.causes) {
    if (!cause.empty()) {
      EXPECT_NE(json.find("\"cause\": \"" + cause + "\""), std::string::npos) << cause;
    }
  }
  EXPECT_NE(json.find("\"cause\": null"), std::string::npos);  // rows 1 to 9
}

const std::string kSilent =
    "DBHOST (UDP 1434, 10.1.2.3 adresinde) üzerindeki SQL Server Browser yanıt vermiyor: o "
    "makinede hizmeti durdurulmuş ya da bir güvenlik duvarı UDP 1434'ü engelliyor. DBHOST "
    "makinesinde SQL Server Browser hizmetini başlatın ve güvenlik duvarında UDP 1434'e izin "
    "verin. ";

INSTANTIATE_TEST_SUITE_P(
    Runs, RunCauses,
    ::testing::Values(
        RunCase{"EverythingRight", [](Harness&) {}, {"", "", "", ""}, "", false},
        RunCase{"BrowserSilent",
                [](Harness& h) {
                  h.db.reachable = false;
                  BrowserOfDbHost(h, DatagramAnswer{});
                },
                {"browser_silent", "browser_silent", "browser_silent", "browser_silent"}, kSilent,
                true},
        RunCase{"InstanceNotListed",
                [](Harness& h) {
                  h.db.reachable = false;
                  BrowserOfDbHost(h, Listing(BrowserInstanceText("DBHOST", "SQLEXPRESS", 1433)));
                },
                {"instance_not_listed", "instance_not_listed", "instance_not_listed",
                 "instance_not_listed"},
                "DBHOST (10.1.2.3 adresinde) üzerindeki SQL Server Browser VELKOR2010 örneğini "
                "listelemiyor (listelediği: SQLEXPRESS).",
                true},
        RunCase{"WrongSaPassword",
                [](Harness& h) { h.db.accounts["sa"].password = "other"; },
                {"login_refused", "login_refused", "login_refused", ""}, "Oturum açma reddedildi: ",
                false,
                "Sunucuya sorulmadı: bağlantı açık değildi (son denenen: veri kaynağı "
                "DBHOST\\VELKOR2010, kullanıcı sa, veritabanı master; sonucu: oturum açma "
                "reddedildi)"},
        RunCase{"NoProductDatabase",
                [](Harness& h) {
                  h.db.databases.erase(
                      std::find(h.db.databases.begin(), h.db.databases.end(), "VELKOR"));
                },
                {"", "database_not_listed", "database_missing", "database_missing"}, "", false},
        RunCase{"NoDriver",
                [](Harness& h) {
                  h.db.open_fault = {{"IM002", 0, "[Microsoft][ODBC Driver Manager] Data source "
                                                  "name not found"}};
                },
                {"no_driver", "no_driver", "no_driver", "no_driver"},
                "Bu makinede \"SQL Native Client\" ODBC sürücüsü kurulu değil; 10-13. satırlar "
                "bu sürücüyle bağlanır. SQL Native Client'ı sqlncli.msi ile kurun",
                false, "sonucu: sürücü kurulu değil)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 11 re-checked alone after row 10 failed names row 10's cause, without
// a new look; a row 10 re-check looks again.
TEST(RowCauses, AReCheckedListingNamesTheLastOpensCauseAndARecheckedOpenLooksAgain) {
  Harness h;
  h.ServeEveryConnection();
  h.db.driver_records = true;
  h.db.reachable = false;
  BrowserOfDbHost(h, DatagramAnswer{});
  h.Run([](ui::WizardWindow& w) {
    w.ReadConnectionServer();
    w.PresentRow(10);
  });
  EXPECT_EQ(h.window().Cause(10), "browser_silent");
  const std::size_t asked = h.network.log.size();
  h.Run([](ui::WizardWindow& w) { w.PresentRow(11); });
  EXPECT_EQ(h.window().Cause(11), "browser_silent");
  EXPECT_TRUE(StartsWith(h.window().Reason(11), kSilent + "Sunucuya sorulmadı"))
      << h.window().Reason(11);
  EXPECT_EQ(h.network.log.size(), asked);
  h.Run([](ui::WizardWindow& w) { w.PresentRow(10); });
  EXPECT_EQ(h.network.log.size(), 2 * asked);

  // Once a connection opens, a listing that cannot ask has no old cause.
  h.db.reachable = true;
  h.Run([](ui::WizardWindow& w) { w.PresentRow(10); });
  EXPECT_EQ(h.window().Cause(10), "");
  h.window().database().connection().Close();
  h.Run([](ui::WizardWindow& w) { w.PresentRow(11); });
  EXPECT_EQ(h.window().Cause(11), "not_connected");
}

}  // namespace
}  // namespace velkor
