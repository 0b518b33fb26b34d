// The system information panel filled when the window is created.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/FakeSystem.h"
#include "sysinfo/ProductType.h"

namespace velkor {
namespace {

using fakes::Harness;
using ui::Ctl;
constexpr auto HKLM = profile::RegRoot::LocalMachine;

const Ctl kPanelLabels[] = {Ctl::Label1, Ctl::Label2, Ctl::Label3, Ctl::Label4,
                            Ctl::Label5, Ctl::Label6, Ctl::Label7, Ctl::Label8};

// The labels carry their own names until FormCreate sets them.
void StartWindow(Harness& h) {
  for (const Ctl label : kPanelLabels) h.view.controls[label].text = fakes::CtlName(label);
}

using System = fakes::ReportedSystem;

void Report(Harness& h, const System& s) { h.version.Report(s); }

struct PanelCase {
  const char* what;
  System system;
  bool basic_ok;
  bool extended_ok;
  const char* labels[8];  // Label1 to Label8
};

TEST(FormCreate, FillsThePanel) {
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
    StartWindow(h);
    Report(h, c.system);
    h.version.basic_ok = c.basic_ok;
    h.version.extended_ok = c.extended_ok;
    h.Click(&ui::Tfrm_SistemBilgileri::FormCreate);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.view.TextOf(kPanelLabels[i]), c.labels[i]) << "Label" << i + 1;
    EXPECT_TRUE(h.view.errors.empty());
  }
}

TEST(FormCreate, SetsTheLabelsInOrderAndQueriesAfreshEachStep) {
  Harness h;
  Report(h, {5, 2, 3790, 2, "Service Pack 2", 3, 0});
  h.Click(&ui::Tfrm_SistemBilgileri::FormCreate);
  const std::vector<std::string> want = {
      "text Label2= WinXP",   "text Label3= WIN32_NT",       "text Label4= Microsoft Windows XP",
      "text Label5= 5.02.3790", "text Label7=",              "text Label8=",
      "text Label6=",          "text Label6= Service Pack 2", "text Label7= Server",
      "text Label8= ",
      "text Label1=Microsoft Windows XP 5.02.3790 Service Pack 2 Server"};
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
  int labels_set;  // how many of Label2, Label3, Label4, Label5, Label7, Label8, Label6 were set
};

TEST(FormCreate, LegacyReadErrorEndsItAtThatStep) {
  const FailureCase cases[] = {
      // On NT the product type is asked for in step 1: no label is set.
      {"NT 4 before its extended record", {4, 0, 1381, 2, "Service Pack 3", 0, 0},
       sysinfo::kProductOptionsKey, "ProductType", "Invalid data type for 'ProductType'", 0},
      // On 9x only the long text in the last step asks for it.
      {"98 with a numeric service pack", {4, 10, 0x040A07CE, 1, " ", 0, 0}, sysinfo::kWindowsKey,
       "CSDVersion", "Invalid data type for 'CSDVersion'", 7},
  };
  const Ctl order[] = {Ctl::Label2, Ctl::Label3, Ctl::Label4, Ctl::Label5,
                       Ctl::Label7, Ctl::Label8, Ctl::Label6};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    StartWindow(h);
    Report(h, c.system);
    h.version.extended_ok = false;
    h.registry.SetDword(HKLM, c.bad_key, c.bad_value, 1);
    h.Click(&ui::Tfrm_SistemBilgileri::FormCreate);
    ASSERT_EQ(h.view.errors.size(), 1u);
    EXPECT_EQ(h.view.errors[0], c.message);
    EXPECT_EQ(h.view.TextOf(Ctl::Label1), "Label1");
    for (int i = 0; i < 7; ++i) {
      const std::string name = fakes::CtlName(order[i]);
      const bool set = std::any_of(h.view.log.begin(), h.view.log.end(), [&](const std::string& e) {
        return e.rfind("text " + name + "=", 0) == 0;
      });
      EXPECT_EQ(set, i < c.labels_set) << name;
      if (!set) {
        EXPECT_EQ(h.view.TextOf(order[i]), name);
      }
    }
    EXPECT_EQ(h.registry.open_handles(), 0);
  }
}

}  // namespace
}  // namespace velkor
