// The system information panel filled when the window is created.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/FakeSystem.h"
#include "sysinfo/ProductType.h"
#include "ui/Layout.h"

namespace velkor {
namespace {

using fakes::Harness;
using ui::Ctl;
constexpr auto HKLM = profile::RegRoot::LocalMachine;

const Ctl kPanelLabels[] = {ui::Ctl::SystemDescription, ui::Ctl::VersionTagValue,
                            ui::Ctl::PlatformTagValue,  ui::Ctl::WindowsVersionValue,
                            ui::Ctl::VersionTextValue,  ui::Ctl::ServicePackValue,
                            ui::Ctl::ProductTypeValue,  ui::Ctl::SuiteValue};

using System = fakes::ReportedSystem;

void Report(Harness& h, const System& s) { h.version.Report(s); }

struct PanelCase {
  const char* what;
  System system;
  bool basic_ok;
  bool extended_ok;
  const char* labels[8];  // in the order of kPanelLabels
};

TEST(SystemPanel, FillsThePanel) {
  const PanelCase cases[] = {
      {"XP professional", {5, 1, 2600, 2, "Service Pack 2", 1, 0}, true, true,
       {"Microsoft Windows XP 5.01.2600 Service Pack 2 Professional", " WinXP", " WIN32_NT",
        " Microsoft Windows XP", " 5.01.2600", " Service Pack 2", " Professional", " "}},
      {"2000 advanced server", {5, 0, 2195, 2, "Service Pack 4", 3, 0x0012}, true, true,
       {"Microsoft Windows 2000 Server 5.00.2195 Service Pack 4 Server Advanced ServerTerminal "
        "Services",
        " Win2KServer", " WIN32_NT", " Microsoft Windows 2000 Server", " 5.00.2195",
        " Service Pack 4", " Server", " Advanced ServerTerminal Services"}},
      {".NET server", {5, 1, 2600, 2, "", 2, 0}, true, true,
       {"Microsoft Windows .NET Server 5.01.2600 Domain controller", " WinXPServer", " WIN32_NT",
        " Microsoft Windows .NET Server", " 5.01.2600", " ", " Domain controller", " "}},
      {"refused version query on a workstation", {6, 1, 7601, 2, "Service Pack 1", 1, 0}, false,
       true,
       {"Microsoft Windows NT 0.00.0 Service Pack 1 Professional", " WinNT", " WIN32_NT",
        " Microsoft Windows NT", " 0.00.0", " Service Pack 1", " Professional", " "}},
      {"refused version query on a server", {6, 1, 7601, 2, "", 3, 0}, false, true,
       {"Microsoft Windows NT Server 0.00.0 Server", " WinNTServer", " WIN32_NT",
        " Microsoft Windows NT Server", " 0.00.0", " ", " Server", " "}},
      {"98 SE leaves the product values empty", {4, 10, 0x040A08AE, 1, " A ", 0, 0}, true, false,
       {"Microsoft Windows 98 SE 4.10.2222", " Win98SE", " WIN32_WINDOWS",
        " Microsoft Windows 98 SE", " 4.10.2222", "", "", ""}},
      {"Win32s", {3, 10, 0, 0, "", 0, 0}, true, false,
       {"Microsoft Windows 3.11 3.10.0", " Win311", " WIN32s", " Microsoft Windows 3.11",
        " 3.10.0", "", "", ""}},
      // Reported as NT, so the panel asks for the product values after all.
      {"unknown platform", {5, 1, 2600, 7, "SP", 1, 0x0100}, true, true,
       {"Microsoft Windows XP 5.01.2600 SP Professional Personal", " WinXP", " WIN32_NT",
        " Microsoft Windows XP", " 5.01.2600", " SP", " Professional", " Personal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Report(h, c.system);
    h.version.basic_ok = c.basic_ok;
    h.version.extended_ok = c.extended_ok;
    h.Run([](ui::WizardWindow& w) { w.OnCreate(); });
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.view.TextOf(kPanelLabels[i]), c.labels[i]) << "Label" << i + 1;
    EXPECT_TRUE(h.view.errors.empty());
  }
}

TEST(SystemPanel, SetsTheLabelsInOrderAndQueriesAfreshEachStep) {
  Harness h;
  Report(h, {5, 2, 3790, 2, "Service Pack 2", 3, 0});
  h.Run([](ui::WizardWindow& w) { w.OnCreate(); });
  const std::vector<std::string> want = {
      "text VersionTagValue= WinXP",
      "text PlatformTagValue= WIN32_NT",
      "text WindowsVersionValue= Microsoft Windows Server 2003",
      "text VersionTextValue= 5.02.3790",
      "text ProductTypeValue=",
      "text SuiteValue=",
      "text ServicePackValue=",
      "text ServicePackValue= Service Pack 2",
      "text ProductTypeValue= Server",
      "text SuiteValue= ",
      "text SystemDescription=Microsoft Windows Server 2003 5.02.3790 Service Pack 2 Server"};
  EXPECT_EQ(h.view.log, want);
  // Basic query: steps 1 and 6; product type: steps 1, 5 and twice in step 6.
  EXPECT_EQ(h.version.basic_calls, 2);
  EXPECT_EQ(h.version.extended_calls, 4);
}

struct FailureCase {
  const char* what;
  System system;
  const char* bad_key;
  const char* bad_value;
  const char* message;  // an apostrophe at the end gets no full stop
  int labels_set;       // how many of the values were set, in the order they are set
};

TEST(SystemPanel, LegacyReadErrorEndsItAtThatStep) {
  const FailureCase cases[] = {
      // On NT the product type is asked for in step 1: no label is set.
      {"NT 4 before its extended record", {4, 0, 1381, 2, "Service Pack 3", 0, 0},
       sysinfo::kProductOptionsKey, "ProductType", "Invalid data type for 'ProductType'", 0},
      // On 9x only the long text in the last step asks for it.
      {"98 with a numeric service pack", {4, 10, 0x040A07CE, 1, " ", 0, 0}, sysinfo::kWindowsKey,
       "CSDVersion", "Invalid data type for 'CSDVersion'", 7},
  };
  const Ctl order[] = {ui::Ctl::VersionTagValue,     ui::Ctl::PlatformTagValue,
                       ui::Ctl::WindowsVersionValue, ui::Ctl::VersionTextValue,
                       ui::Ctl::ProductTypeValue,    ui::Ctl::SuiteValue,
                       ui::Ctl::ServicePackValue};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Report(h, c.system);
    h.version.extended_ok = false;
    h.registry.SetDword(HKLM, c.bad_key, c.bad_value, 1);
    h.Run([](ui::WizardWindow& w) { w.OnCreate(); });
    ASSERT_EQ(h.view.errors.size(), 1u);
    EXPECT_EQ(h.view.errors[0], c.message);
    EXPECT_EQ(h.view.TextOf(ui::Ctl::SystemDescription), "Label1");
    for (int i = 0; i < 7; ++i) {
      const std::string name = fakes::CtlName(order[i]);
      const bool set = std::any_of(h.view.log.begin(), h.view.log.end(), [&](const std::string& e) {
        return e.rfind("text " + name + "=", 0) == 0;
      });
      EXPECT_EQ(set, i < c.labels_set) << name;
      // A value not reached keeps the text it starts with.
      if (!set) {
        EXPECT_EQ(h.view.TextOf(order[i]), ui::SpecOf(order[i]).text);
      }
    }
    EXPECT_EQ(h.registry.open_handles(), 0);
  }
}

}  // namespace
}  // namespace velkor
