// Row 9: SQL Server 2005 Express found through two product registrations or
// the Add/Remove Programs cache, and the exact keys the probe opens.
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "probes/SqlServerProbe.h"

namespace velkor {
namespace {

using fakes::Harness;
using fakes::MemoryRegistry;
using profile::RegRoot;
using ui::Ctl;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCR = RegRoot::ClassesRoot;
const std::string kFirst = "Installer\\Products\\C7949F0B4B256864E837478D66BBFD95";
const std::string kSecond = "Installer\\Products\\7DDFFFA258DE09A4C825D59ABECDB9F8";
const std::string kCache =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\Microsoft SQL "
    "Server 2005";
const char* const kNameA = "Microsoft SQL Server 2005 (SQLEXPRESS)";
const char* const kNameB = "Microsoft SQL Server 2005 Express Edition (SQLEXPRESS)";
const char* const kOther = "Microsoft SQL Server Native Client";

struct Open {
  RegRoot root;
  std::string path;
  bool ok;
};

struct ProbeCase {
  const char* name;
  const char* first;   // ProductName in the first product key; nullptr: no key
  const char* second;  // the same for the second
  bool cache;
  bool result;
  std::vector<Open> opens;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class SqlServerProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(SqlServerProbe, ResultRowAndKeysOpened) {
  const ProbeCase& c = GetParam();
  Harness h;
  if (c.first) h.registry.SetString(HKCR, kFirst, "ProductName", c.first);
  if (c.second) h.registry.SetString(HKCR, kSecond, "ProductName", c.second);
  if (c.cache) h.registry.AddKey(HKLM, kCache);
  h.window();
  h.registry.opens.clear();
  h.Run([](ui::WizardWindow& w) { w.PresentRow(9); });
  EXPECT_EQ(h.view.TextOf(ui::RowField(9)), c.result ? "Bulundu" : "Bulunamadı");
  EXPECT_EQ(h.view.at(ui::RowField(9)).color, c.result ? ui::kWhite : ui::kRed);
  ASSERT_EQ(h.registry.opens.size(), c.opens.size());
  for (std::size_t i = 0; i < c.opens.size(); ++i) {
    const auto& seen = h.registry.opens[i];
    EXPECT_EQ(seen.root, c.opens[i].root) << "open " << i;
    EXPECT_EQ(seen.path, c.opens[i].path) << "open " << i;
    EXPECT_EQ(seen.ok, c.opens[i].ok) << "open " << i;
    EXPECT_FALSE(seen.create) << "open " << i;
  }
  EXPECT_EQ(h.registry.open_handles(), 0);
  EXPECT_TRUE(h.view.errors.empty());
}

const Open kFirstOk{HKCR, kFirst, true};
const Open kFirstNo{HKCR, kFirst, false};
const Open kSecondOk{HKCR, kSecond, true};
const Open kSecondNo{HKCR, kSecond, false};
const Open kCacheOk{HKLM, kCache, true};
const Open kCacheNo{HKLM, kCache, false};

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlServerProbe,
    ::testing::Values(
        ProbeCase{"name_a_in_first_key_opens_nothing_else", kNameA, kNameB, true, true,
                  {kFirstOk}},
        ProbeCase{"name_b_in_first_key_read_again_without_second", kNameB, nullptr, false, true,
                  {kFirstOk, kSecondNo}},
        ProbeCase{"other_product_first_name_b_second", kOther, kNameB, false, true,
                  {kFirstOk, kSecondOk}},
        ProbeCase{"name_a_in_second_key", nullptr, kNameA, false, true,
                  {kFirstNo, kSecondOk}},
        // Name B counts in the first key only when the second does not open.
        ProbeCase{"name_b_first_other_second", kNameB, kOther, false, false,
                  {kFirstOk, kSecondOk, kCacheNo}},
        ProbeCase{"cache_key_alone", nullptr, nullptr, true, true,
                  {kFirstNo, kSecondNo, kCacheOk}},
        ProbeCase{"other_products_and_cache", kOther, kOther, true, true,
                  {kFirstOk, kSecondOk, kCacheOk}},
        ProbeCase{"name_a_in_other_letter_case", "microsoft sql server 2005 (sqlexpress)",
                  nullptr, false, false, {kFirstOk, kSecondNo, kCacheNo}},
        ProbeCase{"name_b_with_trailing_space", nullptr,
                  "Microsoft SQL Server 2005 Express Edition (SQLEXPRESS) ", false, false,
                  {kFirstNo, kSecondOk, kCacheNo}},
        ProbeCase{"nothing_present", nullptr, nullptr, false, false,
                  {kFirstNo, kSecondNo, kCacheNo}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlServerProbe, KeyRefusingReadingCountsAsAbsent) {
  Harness h;
  h.registry.SetString(HKCR, kFirst, "ProductName", kNameA);
  h.registry.RefuseAccess(HKCR, kFirst);
  EXPECT_FALSE(probes::SqlServerExpressInstalled(h.registry));
  h.registry.AddKey(HKLM, kCache);
  EXPECT_TRUE(probes::SqlServerExpressInstalled(h.registry));
}

// What a wizard that is not elevated meets: keys it may read but not change.
// Each registration is read as it is.
TEST(SqlServerProbe, KeysThatMayOnlyBeReadAreRead) {
  const struct {
    const char* name;
    RegRoot root;
    const std::string* key;
    const char* product;
  } cases[] = {{"first", HKCR, &kFirst, kNameA},
               {"second", HKCR, &kSecond, kNameB},
               {"cache", HKLM, &kCache, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    if (c.product)
      h.registry.SetString(c.root, *c.key, "ProductName", c.product);
    else
      h.registry.AddKey(c.root, *c.key);
    h.registry.MakeReadOnly(c.root, *c.key);
    EXPECT_TRUE(probes::SqlServerExpressInstalled(h.registry));
    for (const auto& open : h.registry.opens) EXPECT_EQ(open.access, platform::KeyAccess::Read);
  }
}

TEST(SqlServerProbe, ProductNameOfAnotherTypeRaisesAndReleasesTheAccessor) {
  struct Case {
    const char* name;
    const std::string* key;
  } cases[] = {{"first", &kFirst}, {"second", &kSecond}};
  for (const auto& c : cases) {
    Harness h;
    h.registry.SetDword(HKCR, *c.key, "ProductName", 2005);
    h.registry.AddKey(HKLM, kCache);
    h.Press(ui::Ctl::StartButton);
    EXPECT_EQ(h.view.errors, std::vector<std::string>{"Invalid data type for 'ProductName'"})
        << c.name;
    EXPECT_EQ(h.registry.open_handles(), 0) << c.name;
    // The run stops at step 9: row 9 and the rows after it stay as they were.
    EXPECT_EQ(h.view.TextOf(ui::RowField(9)), "") << c.name;
    EXPECT_EQ(h.view.TextOf(ui::RowField(10)), "") << c.name;
    EXPECT_EQ(h.view.TextOf(ui::RowField(8)), "Dosya Bulunamadı") << c.name;
    EXPECT_TRUE(h.view.at(ui::Ctl::BusyText).visible) << c.name;
  }
}

TEST(SqlServerProbe, EmptyValueOfAnotherTypeReadsAsEmpty) {
  Harness h;
  h.registry.SetRaw(HKCR, kFirst, "ProductName", platform::kRegDword, {});
  EXPECT_FALSE(probes::SqlServerExpressInstalled(h.registry));
  EXPECT_TRUE(h.view.errors.empty());
}

}  // namespace
}  // namespace velkor
