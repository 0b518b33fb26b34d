// Product type, suite and service pack: from the extended version record, and
// from the registry when the system refuses that record (the legacy path).
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "platform/AppError.h"
#include "sysinfo/ProductType.h"
#include "sysinfo/SystemIdentification.h"

namespace velkor {
namespace {

using fakes::Harness;
using profile::RegRoot;
constexpr RegRoot HKLM = RegRoot::LocalMachine;
const char* const kOptions = sysinfo::kProductOptionsKey;
const char* const kWindows = sysinfo::kWindowsKey;

struct Result {
  bool is_server;
  const char* product_type;
  const char* suite;
  const char* service_pack;
};

void ExpectResult(Harness& h, const Result& want) {
  const sysinfo::ProductTypeInfo got = sysinfo::ReadProductType(h.version, h.registry);
  EXPECT_EQ(got.isServer, want.is_server);
  EXPECT_EQ(got.productType, want.product_type);
  EXPECT_EQ(got.suite, want.suite);
  EXPECT_EQ(got.servicePack, want.service_pack);
}

struct ExtendedCase {
  const char* what;
  std::uint32_t minor;
  std::uint8_t code;
  std::uint16_t mask;
  const char* csd;
  Result want;
};

TEST(ReadProductType, ExtendedRecord) {
  const ExtendedCase cases[] = {
      {"workstation, personal and home", 1, 1, 0x0300, "Service Pack 3",
       {false, "Professional", "PersonalHome Edition", "Service Pack 3"}},
      {"workstation, home only", 1, 1, 0x0200, "", {false, "Professional", "Home Edition", ""}},
      {"workstation, personal only", 1, 1, 0x0100, "", {false, "Professional", "Personal", ""}},
      {"workstation ignores server suites", 1, 1, 0x0012, "", {false, "Professional", "", ""}},
      {"workstation ignores every other bit", 1, 1, 0xFCFF, "", {false, "Professional", "", ""}},
      {"domain controller, no suite", 2, 2, 0, "", {true, "Domain controller", "", ""}},
      {"server 5.2, enterprise and terminal", 2, 3, 0x0012, "Service Pack 2",
       {true, "Server", "Enterprise ServerTerminal Services", "Service Pack 2"}},
      {"server 5.0, advanced", 0, 3, 0x0002, "", {true, "Server", "Advanced Server", ""}},
      {"server ignores personal and home", 2, 3, 0x0300, "", {true, "Server", "", ""}},
      {"server, every named bit in table order", 0, 3, 0x04FF, "",
       {true, "Server",
        "Small Business ServerAdvanced ServerBackOffice componentsCommunication components"
        "Terminal ServicesSmall Business Server with restrictive client licenseEmbedded NT"
        "DataCenter ServerWeb Server",
        ""}},
      {"server, bits above web server add nothing", 1, 3, 0xF800 | 0x0400, "",
       {true, "Server", "Web Server", ""}},
      {"domain controller, small business", 0, 2, 0x0021, "",
       {true, "Domain controller",
        "Small Business ServerSmall Business Server with restrictive client license", ""}},
      {"unknown code, no suite", 1, 0, 0, "SP", {true, "", "", "SP"}},
      {"unknown code still lists the suite", 1, 5, 0x0010, "", {true, "", "Terminal Services", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.version.info.major = 5;
    h.version.info.minor = c.minor;
    h.version.info.platform_id = 2;
    h.version.info.product_type = c.code;
    h.version.info.suite_mask = c.mask;
    h.version.info.csd_version = c.csd;
    ExpectResult(h, c.want);
    EXPECT_EQ(h.version.extended_calls, 1);
    EXPECT_EQ(h.version.basic_calls, 0);
    EXPECT_TRUE(h.registry.opens.empty()) << "the registry is only for the legacy path";
  }
}

struct LegacyCase {
  const char* what;
  const char* product_type;  // nullptr: no such value
  const char* suite_mask;    // nullptr: no such value
  const char* csd;           // nullptr: no such value
  Result want;
};

TEST(ReadProductType, LegacyRegistry) {
  const LegacyCase cases[] = {
      {"LanmanNT in mixed case", "lAnManNt", nullptr, nullptr, {true, "Advanced Server", "", ""}},
      {"ServerNT", "ServerNT", nullptr, "Service Pack 6", {true, "Server", "", "Service Pack 6"}},
      {"winnt in lower case", "winnt", nullptr, nullptr, {false, "Professional", "", ""}},
      {"WinNT found inside other text", "xxWinNTyy", nullptr, nullptr,
       {false, "Professional", "", ""}},
      {"LanmanNT wins over ServerNT", "ServerNT LanmanNT", nullptr, nullptr,
       {true, "Advanced Server", "", ""}},
      {"WinNT wins over the server words", "LanmanNT WinNT", nullptr, nullptr,
       {false, "Professional", "", ""}},
      {"empty product type", "", nullptr, nullptr, {true, "", "", ""}},
      {"none of the words", "Enterprise", nullptr, nullptr, {true, "", "", ""}},
      {"only ASCII letters are raised: a dotless i stays", "wınnt", nullptr, nullptr,
       {true, "", "", ""}},
      {"WinNT with a suite mask is a server", "WinNT", "Terminal Server", nullptr,
       {true, "Professional", "Terminal Server", ""}},
      {"an empty suite mask still makes a server", "WinNT", "", nullptr,
       {true, "Professional", "", ""}},
      {"suite mask without product type", nullptr, "0x12", nullptr, {true, "", "0x12", ""}},
      {"nothing but the service pack", nullptr, nullptr, " Service Pack 1 ",
       {false, "", "", " Service Pack 1 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.version.extended_ok = false;
    h.registry.AddKey(HKLM, kOptions);
    h.registry.AddKey(HKLM, kWindows);
    if (c.product_type) h.registry.SetString(HKLM, kOptions, "ProductType", c.product_type);
    if (c.suite_mask) h.registry.SetString(HKLM, kOptions, "SuiteMask", c.suite_mask);
    if (c.csd) h.registry.SetString(HKLM, kWindows, "CSDVersion", c.csd, platform::kRegExpandSz);
    ExpectResult(h, c.want);
    EXPECT_EQ(h.registry.open_handles(), 0);
  }
}

TEST(ReadProductType, LegacyOpensBothKeysWithCreateUnderLocalMachine) {
  Harness h;
  h.version.extended_ok = false;
  ExpectResult(h, {false, "", "", ""});
  ASSERT_EQ(h.registry.opens.size(), 2u);
  EXPECT_EQ(h.registry.opens[0].root, HKLM);
  EXPECT_EQ(h.registry.opens[0].path, kOptions);
  EXPECT_TRUE(h.registry.opens[0].create);
  EXPECT_EQ(h.registry.opens[1].root, HKLM);
  EXPECT_EQ(h.registry.opens[1].path, kWindows);
  EXPECT_TRUE(h.registry.opens[1].create);
  // Missing keys are created, empty.
  EXPECT_TRUE(h.registry.KeyExists(HKLM, kOptions));
  EXPECT_TRUE(h.registry.KeyExists(HKLM, kWindows));
  EXPECT_EQ(h.registry.Find(HKLM, kOptions, "ProductType"), nullptr);
  EXPECT_EQ(h.registry.open_handles(), 0);
}

TEST(ReadProductType, LegacyKeysThatCannotOpenAreNoError) {
  Harness h;
  h.version.extended_ok = false;
  h.registry.SetString(HKLM, kOptions, "ProductType", "ServerNT");
  h.registry.SetString(HKLM, kWindows, "CSDVersion", "Service Pack 6");
  h.registry.RefuseAccess(HKLM, kOptions);
  h.registry.RefuseAccess(HKLM, kWindows);
  ExpectResult(h, {false, "", "", ""});
  EXPECT_EQ(h.registry.open_handles(), 0);
}

TEST(ReadProductType, LegacyServicePackReadEvenWhenProductOptionsIsRefused) {
  Harness h;
  h.version.extended_ok = false;
  h.registry.SetString(HKLM, kOptions, "ProductType", "ServerNT");
  h.registry.SetString(HKLM, kWindows, "CSDVersion", "Service Pack 5");
  h.registry.RefuseAccess(HKLM, kOptions);
  ExpectResult(h, {false, "", "", "Service Pack 5"});
}

TEST(ReadProductType, LegacyValueOfAnotherTypeRaisesAndReleasesTheKey) {
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {{kOptions, "ProductType"}, {kOptions, "SuiteMask"},
                        {kWindows, "CSDVersion"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Harness h;
    h.version.extended_ok = false;
    h.registry.SetString(HKLM, kOptions, "ProductType", "WinNT");
    h.registry.SetDword(HKLM, c.key, c.value, 0x0012);
    try {
      sysinfo::ReadProductType(h.version, h.registry);
      FAIL() << "no error";
    } catch (const platform::AppError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + c.value + "'");
    }
    EXPECT_EQ(h.registry.open_handles(), 0);
  }
}

TEST(ReadProductType, LegacyEmptyDwordIsAnEmptyText) {
  // A value without data reads as empty whatever its type.
  Harness h;
  h.version.extended_ok = false;
  h.registry.SetRaw(HKLM, kOptions, "SuiteMask", platform::kRegDword, {});
  ExpectResult(h, {true, "", "", ""});
}

TEST(SysinfoText, UpperAsciiLettersOnly) {
  EXPECT_EQ(sysinfo::UpperAsciiLetters("azAZ09 _-{}`"), "AZAZ09 _-{}`");
  EXPECT_EQ(sysinfo::UpperAsciiLetters("ılşğ"), "ıLşğ");
}

}  // namespace
}  // namespace velkor
