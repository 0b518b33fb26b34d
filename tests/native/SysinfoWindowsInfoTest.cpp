// Windows version classification: the raw record, the kind with its name and
// version text, and the one-line description, over the fake version query.
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "platform/AppError.h"
#include "sysinfo/ProductType.h"
#include "sysinfo/SystemIdentification.h"
#include "sysinfo/WindowsKind.h"

namespace velkor {
namespace {

using fakes::Harness;

constexpr std::uint32_t Win32s = 0, NineX = 1, Nt = 2;
constexpr std::uint8_t Workstation = 1, DomainController = 2, Server = 3;

using System = fakes::ReportedSystem;

void Report(Harness& h, const System& s) { h.version.Report(s); }

// dwBuildNumber as the 9x family fills it: major, minor and build in one.
constexpr std::uint32_t NineXBuild(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  return major << 24 | minor << 16 | build;
}

struct RawCase {
  const char* what;
  System system;
  bool basic_ok;
  std::uint32_t major, minor, build, platform;
  const char* service;
};

TEST(ReadWindowsVersion, DecodesTheBasicRecord) {
  const RawCase cases[] = {
      {"NT takes minor as reported", {5, 1, 2600, Nt, "Service Pack 2", 0, 0}, true,
       5, 1, 2600, Nt, "Service Pack 2"},
      {"9x minor comes from bits 16-23 of the build number",
       {4, 0, NineXBuild(4, 10, 2222), NineX, " A ", 0, 0}, true, 4, 10, 2222, NineX, " A "},
      {"9x with a minor field that disagrees", {4, 77, NineXBuild(4, 90, 3000), NineX, " ", 0, 0},
       true, 4, 90, 3000, NineX, " "},
      {"NT keeps only the low 16 bits of the build", {6, 1, 0xABCD1DB1u, Nt, "", 0, 0}, true,
       6, 1, 0x1DB1, Nt, ""},
      {"Win32s keeps its minor field", {3, 10, NineXBuild(9, 9, 5), Win32s, "Win32s 1.3", 0, 0},
       true, 3, 10, 5, Win32s, "Win32s 1.3"},
      {"refused query reads as NT 0.0.0", {4, 10, 2222, NineX, " A ", 0, 0}, false, 0, 0, 0, Nt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Report(h, c.system);
    h.version.basic_ok = c.basic_ok;
    const sysinfo::RawVersion v = sysinfo::ReadWindowsVersion(h.version);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.build, c.build);
    EXPECT_EQ(v.platform, c.platform);
    if (c.basic_ok) {
      EXPECT_EQ(v.serviceText, c.service);
    }
    EXPECT_EQ(h.version.basic_calls, 1);
    EXPECT_EQ(h.version.extended_calls, 0);
  }
}

struct InfoCase {
  const char* what;
  System system;
  int kind;
  int platform_code;
  const char* name;
  const char* version_text;
  int product_type_queries;  // 1: the server flag was asked for
};

TEST(ReadWindowsInfo, ClassifiesEveryFamily) {
  const InfoCase cases[] = {
      {"2000 workstation", {5, 0, 2195, Nt, "", Workstation, 0}, 8, 2,
       "Microsoft Windows 2000", "5.00.2195", 1},
      {"2000 server", {5, 0, 2195, Nt, "", Server, 0}, 9, 2,
       "Microsoft Windows 2000 Server", "5.00.2195", 1},
      {"2000 domain controller", {5, 0, 2195, Nt, "", DomainController, 0}, 9, 2,
       "Microsoft Windows 2000 Server", "5.00.2195", 1},
      {"XP workstation", {5, 1, 2600, Nt, "Service Pack 2", Workstation, 0}, 10, 2,
       "Microsoft Windows XP", "5.01.2600", 1},
      {"5.1 domain controller", {5, 1, 2600, Nt, "", DomainController, 0}, 11, 2,
       "Microsoft Windows .NET Server", "5.01.2600", 1},
      {"5.1 server", {5, 1, 2600, Nt, "", Server, 0}, 11, 2,
       "Microsoft Windows .NET Server", "5.01.2600", 1},
      {"5.1 unknown product code", {5, 1, 2600, Nt, "", 7, 0}, 11, 2,
       "Microsoft Windows .NET Server", "5.01.2600", 1},
      // Later versions keep the XP kind (and its tag) but are named as they are.
      {"5.2 server stays kind 10", {5, 2, 3790, Nt, "Service Pack 2", Server, 0}, 10, 2,
       "Microsoft Windows Server 2003", "5.02.3790", 1},
      {"6.1", {6, 1, 7601, Nt, "Service Pack 1", Workstation, 0}, 10, 2,
       "Microsoft Windows 7", "6.01.7601", 1},
      {"6.1 server", {6, 1, 7601, Nt, "", Server, 0}, 10, 2, "Microsoft Windows Server 2008 R2",
       "6.01.7601", 1},
      {"10.0 with a five-digit build", {10, 0, 19045, Nt, "", Workstation, 0}, 10, 2,
       "Microsoft Windows 10", "10.00.19045", 1},
      {"NT 4 workstation", {4, 0, 1381, Nt, "Service Pack 6", Workstation, 0}, 6, 2,
       "Microsoft Windows NT", "4.00.1381", 1},
      {"NT 4 server", {4, 0, 1381, Nt, "", Server, 0}, 7, 2,
       "Microsoft Windows NT Server", "4.00.1381", 1},
      {"NT 3.51 counts as NT", {3, 51, 1057, Nt, "", Workstation, 0}, 6, 2,
       "Microsoft Windows NT", "3.51.1057", 1},
      {"98 SE", {4, 0, NineXBuild(4, 10, 2222), NineX, " A ", 0, 0}, 4, 1,
       "Microsoft Windows 98 SE", "4.10.2222", 0},
      {"98", {4, 0, NineXBuild(4, 10, 1998), NineX, " ", 0, 0}, 3, 1,
       "Microsoft Windows 98", "4.10.1998", 0},
      {"98 with A only third", {4, 10, NineXBuild(4, 10, 1998), NineX, "  A", 0, 0}, 3, 1,
       "Microsoft Windows 98", "4.10.1998", 0},
      {"98 at the top of its range, A first", {4, 0, NineXBuild(4, 89, 1), NineX, "A", 0, 0}, 4, 1,
       "Microsoft Windows 98 SE", "4.89.1", 0},
      {"95 with B", {4, 0, NineXBuild(4, 0, 1111), NineX, " B", 0, 0}, 1, 1,
       "Microsoft Windows 95", "4.00.1111", 0},
      {"95 with C second", {4, 0, NineXBuild(4, 0, 1212), NineX, " C", 0, 0}, 2, 1,
       "Microsoft Windows 95 OSR2", "4.00.1212", 0},
      {"95 with C alone", {4, 0, NineXBuild(4, 3, 1214), NineX, "C", 0, 0}, 2, 1,
       "Microsoft Windows 95 OSR2", "4.03.1214", 0},
      {"95 with C only third", {4, 0, NineXBuild(4, 0, 950), NineX, "  C", 0, 0}, 1, 1,
       "Microsoft Windows 95", "4.00.950", 0},
      {"95 with lower-case c", {4, 0, NineXBuild(4, 0, 950), NineX, " c", 0, 0}, 1, 1,
       "Microsoft Windows 95", "4.00.950", 0},
      {"95 with C after two letters, minor field 0", {4, 0, 950, NineX, "xyCC", 0, 0},
       1, 1, "Microsoft Windows 95", "4.00.950", 0},
      {"95 with an empty service text", {4, 0, NineXBuild(4, 0, 950), NineX, "", 0, 0}, 1, 1,
       "Microsoft Windows 95", "4.00.950", 0},
      {"95 at the top of its range", {4, 0, NineXBuild(4, 9, 1), NineX, "", 0, 0}, 1, 1,
       "Microsoft Windows 95", "4.09.1", 0},
      {"Me whatever the service text", {4, 0, NineXBuild(4, 90, 3000), NineX, " A C", 0, 0}, 5, 1,
       "Microsoft Windows Me", "4.90.3000", 0},
      {"Me at the top of its range", {4, 0, NineXBuild(4, 99, 3000), NineX, "", 0, 0}, 5, 1,
       "Microsoft Windows Me", "4.99.3000", 0},
      {"9x minor 100", {4, 0, NineXBuild(4, 100, 5), NineX, "", 0, 0}, 10, 1,
       "Microsoft Windows XP", "4.100.5", 0},
      {"9x with major 5", {5, 0, NineXBuild(5, 10, 5), NineX, " A ", 0, 0}, 10, 1,
       "Microsoft Windows XP", "5.10.5", 0},
      {"Win32s", {3, 10, 0, Win32s, "Win32s 1.3", 0, 0}, 0, 0,
       "Microsoft Windows 3.11", "3.10.0", 0},
      {"platform 3", {5, 1, 2600, 3, "", Server, 0}, 10, 2, "Microsoft Windows XP", "5.01.2600", 0},
      {"platform 0xFFFFFFFF", {4, 0, 1381, 0xFFFFFFFFu, "", Server, 0}, 10, 2,
       "Microsoft Windows XP", "4.00.1381", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Report(h, c.system);
    const sysinfo::WindowsInfo info = sysinfo::ReadWindowsInfo(h.version, h.registry);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.platformCode, c.platform_code);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.versionText, c.version_text);
    EXPECT_EQ(h.version.extended_calls, c.product_type_queries);
  }
}

TEST(ReadWindowsInfo, RefusedQueryIsNtZeroByTheServerFlag) {
  for (const auto type : {Workstation, Server}) {
    Harness h;
    Report(h, {5, 1, 2600, Nt, "Service Pack 3", type, 0});
    h.version.basic_ok = false;
    const sysinfo::WindowsInfo info = sysinfo::ReadWindowsInfo(h.version, h.registry);
    EXPECT_EQ(info.kind, type == Server ? 7 : 6);
    EXPECT_EQ(info.platformCode, 2);
    EXPECT_EQ(info.name, type == Server ? "Microsoft Windows NT Server" : "Microsoft Windows NT");
    EXPECT_EQ(info.versionText, "0.00.0");
  }
}

TEST(ReadWindowsInfo, LegacyServerFlagComesFromTheRegistry) {
  // NT 4 before its sixth service pack answers only the basic query.
  Harness h;
  Report(h, {4, 0, 1381, Nt, "Service Pack 3", 0, 0});
  h.version.extended_ok = false;
  h.registry.SetString(profile::RegRoot::LocalMachine, sysinfo::kProductOptionsKey, "ProductType",
                       "ServerNT");
  const sysinfo::WindowsInfo info = sysinfo::ReadWindowsInfo(h.version, h.registry);
  EXPECT_EQ(info.kind, 7);
  EXPECT_EQ(info.name, "Microsoft Windows NT Server");
}

// The systems after XP by their numbers: the name says which Windows it is,
// while the kind (and the hidden tag) stay those of XP.
TEST(ReadWindowsInfo, LaterSystemsAreNamedAsTheyAre) {
  const struct {
    std::uint32_t major, minor, build;
    std::uint8_t product_type;
    const char* name;
  } cases[] = {
      {5, 2, 3790, Workstation, "Microsoft Windows XP Professional x64"},
      {5, 2, 3790, Server, "Microsoft Windows Server 2003"},
      {5, 2, 3790, DomainController, "Microsoft Windows Server 2003"},
      {6, 0, 6002, Workstation, "Microsoft Windows Vista"},
      {6, 0, 6002, Server, "Microsoft Windows Server 2008"},
      {6, 1, 7601, Workstation, "Microsoft Windows 7"},
      {6, 1, 7601, Server, "Microsoft Windows Server 2008 R2"},
      {6, 2, 9200, Workstation, "Microsoft Windows 8"},
      {6, 2, 9200, Server, "Microsoft Windows Server 2012"},
      {6, 3, 9600, Workstation, "Microsoft Windows 8.1"},
      {6, 3, 9600, Server, "Microsoft Windows Server 2012 R2"},
      {10, 0, 10240, Workstation, "Microsoft Windows 10"},
      {10, 0, 21999, Workstation, "Microsoft Windows 10"},
      {10, 0, 22000, Workstation, "Microsoft Windows 11"},
      {10, 0, 26100, Workstation, "Microsoft Windows 11"},
      {10, 0, 14393, Server, "Microsoft Windows Server 2016"},
      {10, 0, 17763, Server, "Microsoft Windows Server 2019"},
      {10, 0, 20348, DomainController, "Microsoft Windows Server 2022"},
      {10, 0, 26100, Server, "Microsoft Windows Server 2025"},
      {10, 0, 22000, Server, "Microsoft Windows Server"},
      {10, 0, 17763, 7, "Microsoft Windows Server 2019"},  // other codes count as servers
      // Versions the wizard does not know yet are not given another's name.
      {6, 4, 9841, Workstation, "Microsoft Windows"},
      {10, 1, 30000, Workstation, "Microsoft Windows"},
      {11, 0, 30000, Server, "Microsoft Windows"},
      {5, 3, 4000, Workstation, "Microsoft Windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." +
                 std::to_string(c.build) + " type " + std::to_string(c.product_type));
    Harness h;
    Report(h, {c.major, c.minor, c.build, Nt, "", c.product_type, 0});
    const sysinfo::WindowsInfo info = sysinfo::ReadWindowsInfo(h.version, h.registry);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.kind, 10);
    EXPECT_EQ(sysinfo::ShortVersionTag(info.kind), " WinXP");
  }
}

struct LongCase {
  const char* what;
  System system;
  const char* text;
};

TEST(ReadWindowsLongInfo, JoinsTheNonEmptyParts) {
  const LongCase cases[] = {
      {"XP professional", {5, 1, 2600, Nt, "Service Pack 2", Workstation, 0},
       "Microsoft Windows XP 5.01.2600 Service Pack 2 Professional"},
      {"2000 advanced server with terminal services",
       {5, 0, 2195, Nt, "Service Pack 4", Server, 0x0012},
       "Microsoft Windows 2000 Server 5.00.2195 Service Pack 4 Server Advanced ServerTerminal "
       "Services"},
      {"no service pack adds no space", {5, 1, 2600, Nt, "", Workstation, 0x0300},
       "Microsoft Windows XP 5.01.2600 Professional PersonalHome Edition"},
      {"unknown product code: no type, no suite", {5, 2, 3790, Nt, "Service Pack 1", 9, 0},
       "Microsoft Windows Server 2003 5.02.3790 Service Pack 1"},
      {"nothing to append", {6, 0, 6000, Nt, "", 0, 0}, "Microsoft Windows Server 2008 6.00.6000"},
      {"spaces of the parts are kept", {5, 1, 2600, Nt, " SP2 ", Workstation, 0},
       "Microsoft Windows XP 5.01.2600  SP2  Professional"},
      {"domain controller with enterprise suite", {5, 2, 3790, Nt, "Service Pack 2",
                                                   DomainController, 0x0002},
       "Microsoft Windows Server 2003 5.02.3790 Service Pack 2 Domain controller Enterprise "
       "Server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Report(h, c.system);
    EXPECT_EQ(sysinfo::ReadWindowsLongInfo(h.version, h.registry), c.text);
  }
}

TEST(ReadWindowsLongInfo, NineXTakesItsTextsFromTheRegistry) {
  Harness h;
  Report(h, {4, 0, NineXBuild(4, 10, 2222), NineX, " A ", 0, 0});
  h.version.extended_ok = false;
  const auto HKLM = profile::RegRoot::LocalMachine;
  h.registry.SetString(HKLM, sysinfo::kProductOptionsKey, "ProductType", "WinNT");
  h.registry.SetString(HKLM, sysinfo::kWindowsKey, "CSDVersion", "Update 1");
  EXPECT_EQ(sysinfo::ReadWindowsLongInfo(h.version, h.registry),
            "Microsoft Windows 98 SE 4.10.2222 Update 1 Professional");
  // Each call queries afresh: the basic query once, the extended once.
  EXPECT_EQ(h.version.basic_calls, 1);
  EXPECT_EQ(h.version.extended_calls, 1);
}

TEST(ReadWindowsLongInfo, LegacyReadErrorPassesThrough) {
  Harness h;
  Report(h, {4, 0, NineXBuild(4, 90, 3000), NineX, " ", 0, 0});
  h.version.extended_ok = false;
  h.registry.SetDword(profile::RegRoot::LocalMachine, sysinfo::kWindowsKey, "CSDVersion", 0x300);
  try {
    sysinfo::ReadWindowsLongInfo(h.version, h.registry);
    FAIL() << "no error";
  } catch (const platform::AppError& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'CSDVersion'");
  }
  EXPECT_EQ(h.registry.open_handles(), 0);
}

TEST(SysinfoText, VersionTextPadsTheMinorOnly) {
  EXPECT_EQ(sysinfo::VersionText(0, 0, 0), "0.00.0");
  EXPECT_EQ(sysinfo::VersionText(4, 9, 7), "4.09.7");
  EXPECT_EQ(sysinfo::VersionText(6, 123, 65535), "6.123.65535");
  EXPECT_EQ(sysinfo::VersionText(4294967295u, 10, 1), "4294967295.10.1");
}

}  // namespace
}  // namespace velkor
