// The setup's summary log read from its bytes: the layouts seen on failed
// setups, the encodings a machine holds it in, and files cut short, huge or
// strange, each read as far as it makes sense.
#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeSystem.h"
#include "setup/SummaryLog.h"
#include "SummaryLogSamples.h"

namespace velkor {
namespace {

using setup::LogEncoding;
using setup::ReadSummaryLog;
using setup::SummaryLog;

// The fake system's ANSI code page, Windows-1254.
std::string Ansi(const std::string& bytes) {
  fakes::MemoryFiles files;
  return files.AnsiToUtf8(bytes);
}

std::string Utf16LeOf(const std::u16string& text, bool mark) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// The sample up to (not including) `marker`, plus `extra` characters of it.
std::string CutAt(const std::string& text, const std::string& marker, std::size_t extra) {
  return text.substr(0, text.find(marker) + extra);
}

const std::string kNativeClientLog =
    "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\"
    "SQLSetup0003_MAGAZA-PC_SQLNCLI_1.log";
const std::string kNativeClientError =
    "An installation package for the product Microsoft SQL Native Client cannot be found. Try the "
    "installation again using a valid copy of the installation package 'sqlncli.msi'.";

struct LogCase {
  const char* name;
  std::string bytes;
  bool cut;
  LogEncoding encoding;
  std::size_t blocks;
  // The first failed block (product empty: none failed).
  std::string product;
  std::string number;
  std::string text;
  std::string log_file;
  std::string exit_code = "";
};

const LogCase kLogs[] = {
    {"FullFailedBlock", samples::kNativeClientFailed, false, LogEncoding::Ansi, 3,
     "Microsoft SQL Server Native Client", "1706", kNativeClientError, kNativeClientLog},
    {"OnlyAnErrorNumber", samples::kOnlyErrorNumber, false, LogEncoding::Ansi, 1,
     "Microsoft SQL Server 2005 Express Edition", "1603", "", ""},
    {"InstallationSuccessful", samples::kAllSuccessful, false, LogEncoding::Ansi, 2, "", "", "",
     ""},
    {"ShortErrorFormBeforeABlock", samples::kShortErrorForm, false, LogEncoding::Ansi, 2,
     "Microsoft SQL Server 2005", "",
     "SQL Server Setup failed to obtain system account information for the ASPNET account.", ""},
    {"ServicePackLayout", samples::kServicePack, false, LogEncoding::Ansi, 2, "MSXML 6.0 Parser",
     "1622", "Unable to install Windows Installer MSI file",
     "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Hotfix\\"
     "Redist9_Hotfix_KB921896_msxml6.msi.log",
     "1622"},
    {"Utf16WithByteOrderMark", samples::Utf16Le(samples::kNativeClientFailed, true), false,
     LogEncoding::Utf16Le, 3, "Microsoft SQL Server Native Client", "1706", kNativeClientError,
     kNativeClientLog},
    {"Utf16WithoutByteOrderMark", samples::Utf16Le(samples::kServiceDidNotStart, false), false,
     LogEncoding::Utf16Le, 2, "SQL Server Database Services", "29503",
     "The SQL Server service failed to start. For more information, see the SQL Server Books "
     "Online topics, \"How to: View SQL Server 2005 Setup Log Files\" and \"Starting SQL Server "
     "Manually.\"",
     "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\"
     "SQLSetup0001_MAGAZA-PC_SQL.log"},
    // A Turkish machine's ANSI code page: 1254's ş (0xFE), ı (0xFD), İ (0xDD).
    {"AnsiTurkish",
     "Machine : \xDDSTANBUL-01\r\nProduct : SQL Server Database Services\r\n"
     "Install : Failed\r\nError String : Kurulum ba\xFE" "ar\xFD" "s\xFD" "z\r\nError Number : 1603\r\n",
     false, LogEncoding::Ansi, 1, "SQL Server Database Services", "1603", "Kurulum başarısız", ""},
    {"Utf16Turkish",
     Utf16LeOf(u"Machine : İSTANBUL-01\r\nProduct : Veritabanı Hizmetleri\r\nInstall : Failed\r\n"
               u"Error Number : 29503\r\n",
               true),
     false, LogEncoding::Utf16Le, 1, "Veritabanı Hizmetleri", "29503", "", ""},
    {"Utf8WithByteOrderMark",
     "\xEF\xBB\xBFMachine : X\nProduct : Veritabanı\nInstall : Failed\nError Number : 1603\n",
     false, LogEncoding::Utf8, 1, "Veritabanı", "1603", "", ""},
    {"Utf8WithoutMark", "Machine : X\nProduct : Veritabanı\nInstall : Failed\n", false,
     LogEncoding::Utf8, 1, "Veritabanı", "", "", ""},
    // Cut in the middle of the failed block's error text: the cut line is
    // not read, what stood before it is.
    {"CutInsideTheFailedBlock",
     CutAt(samples::kNativeClientFailed, "Error String    : An installation", 30), true,
     LogEncoding::Ansi, 2, "Microsoft SQL Server Native Client", "", "", kNativeClientLog},
    // 70 characters and a byte: the machine's line whole, the product's cut.
    {"CutUtf16OnAnOddByte",
     samples::Utf16Le(samples::kOnlyErrorNumber, true).substr(0, 2 + 2 * 70 + 1), true, LogEncoding::Utf16Le, 1, "", "", "", ""},
    {"LineEndsOfEveryKind",
     "Machine : A\rProduct : P1\rInstall : Successful\r----------\n"
     "Machine : A\nProduct : P2\nInstall : Failed\nError Number : 1603\n",
     false, LogEncoding::Ansi, 2, "P2", "1603", "", ""},
    {"KeysInOtherCaseWithoutPadding",
     "MACHINE:A\r\nPRODUCT:SQL Server Database Services\r\nINSTALL:FAILED\r\n"
     "ERROR NUMBER:1603\r\nERROR STRING:x\r\n",
     false, LogEncoding::Ansi, 1, "SQL Server Database Services", "1603", "x", ""},
    {"AnErrorTextOnTwoLines",
     "Product : P\r\nInstall : Failed\r\nError String : first part\r\n  second part\r\n"
     "Error Number : 29503\r\n",
     false, LogEncoding::Ansi, 1, "P", "29503", "first part second part", ""},
    {"ControlCharactersBecomeSpaces",
     Bytes("Product : P\x01Q\r\nInstall : Failed\r\nError String : a\tb\0c\r\n"), false,
     LogEncoding::Ansi, 1, "P Q", "", "a b c", ""},
    {"Empty", "", false, LogEncoding::Ansi, 0, "", "", "", ""},
    {"NoBlocksAtAll", "Microsoft SQL Server 2005\r\n=====\r\nnothing else\r\n", false,
     LogEncoding::Ansi, 0, "", "", "", ""},
    {"NulsOnly", std::string(64, '\0'), false, LogEncoding::Ansi, 0, "", "", "", ""},
};

class SummaryLogTable : public ::testing::TestWithParam<LogCase> {};

TEST_P(SummaryLogTable, IsReadAsFarAsItMakesSense) {
  const auto& c = GetParam();
  const SummaryLog log = ReadSummaryLog(c.bytes, Ansi, c.cut);
  EXPECT_EQ(log.encoding, c.encoding);
  EXPECT_EQ(log.blocks.size(), c.blocks);
  EXPECT_EQ(log.exit_code, c.exit_code);
  const setup::SummaryBlock* failed = setup::FirstFailedBlock(log);
  if (c.product.empty() && c.number.empty() && c.text.empty()) {
    EXPECT_EQ(failed, nullptr);
    return;
  }
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->product, c.product);
  EXPECT_EQ(failed->error_number, c.number);
  EXPECT_EQ(failed->error_text, c.text);
  EXPECT_EQ(failed->log_file, c.log_file);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SummaryLogTable, ::testing::ValuesIn(kLogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryLog, EveryFieldOfAFullBlock) {
  const SummaryLog log = ReadSummaryLog(samples::kNativeClientFailed, Ansi);
  ASSERT_EQ(log.blocks.size(), 3u);
  const auto& block = log.blocks[1];
  EXPECT_EQ(block.machine, "MAGAZA-PC");
  EXPECT_EQ(block.product_version, "9.00.3042.00");
  EXPECT_EQ(block.outcome, "Failed");
  EXPECT_EQ(block.last_action, "InstallFinalize");
  EXPECT_FALSE(log.blocks[0].Failed());
  EXPECT_TRUE(log.blocks[1].Failed());
  EXPECT_TRUE(log.blocks[2].Failed());  // only an error number, and "Failed"
}

TEST(SummaryLog, ASuccessWithErrorNumberZeroIsNoFailure) {
  const struct {
    const char* outcome;
    const char* number;
    const char* text;
    bool failed;
  } cases[] = {
      {"Success", "0", "", false},      {"Successful", "1603", "", false},
      {"", "0", "", false},             {"", "00", "", false},
      {"Failure", "0", "", true},       {"FAILED", "", "", true},
      {"", "29503", "", true},          {"", "", "text alone", true},
      {"", "0", "a text beside 0", false}, {"", "", "", false},
  };
  for (const auto& c : cases) {
    setup::SummaryBlock block;
    block.outcome = c.outcome;
    block.error_number = c.number;
    block.error_text = c.text;
    EXPECT_EQ(block.Failed(), c.failed) << c.outcome << "|" << c.number << "|" << c.text;
  }
}

// A huge file: at most kMostBlocks blocks, each field cut at kLongestField
// bytes, never inside a character; the first failure is still found.
TEST(SummaryLog, AHugeFileIsHeldToItsLimits) {
  std::string bytes = "Product : " + std::string(5000, 'x') + "ş\r\nInstall : Failed\r\n";
  for (int i = 0; i < 3000; ++i) bytes += "-----\r\nProduct : P" + std::to_string(i) + "\r\n";
  const std::string long_turkish = "Error String : " + std::string(1023, 'y') + "ş" + "\r\n";
  bytes += long_turkish;
  const SummaryLog log = ReadSummaryLog(bytes, Ansi);
  EXPECT_EQ(log.blocks.size(), setup::kMostBlocks);
  const setup::SummaryBlock* failed = setup::FirstFailedBlock(log);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->product, std::string(setup::kLongestField, 'x'));
  // A field whose last character would cross the limit ends before it.
  const SummaryLog cut = ReadSummaryLog("Product : P\r\n" + long_turkish, Ansi);
  ASSERT_EQ(cut.blocks.size(), 1u);
  EXPECT_EQ(cut.blocks[0].error_text, std::string(1023, 'y'));
}

// Bytes that are text in no encoding: read as the ANSI code page, or as
// UTF-8 with U+FFFD for what is not, never a crash.
TEST(SummaryLog, BytesThatAreNoTextStillGiveText) {
  const std::string invalid_utf8_after_mark =
      "\xEF\xBB\xBFProduct : a\xC0\xAF\r\nInstall : Failed\r\n";
  const SummaryLog log = ReadSummaryLog(invalid_utf8_after_mark, Ansi);
  ASSERT_EQ(log.blocks.size(), 1u);
  EXPECT_EQ(log.blocks[0].product, "a\xEF\xBF\xBD");  // the overlong pair, replaced
  const std::string lone_surrogate = Utf16LeOf(u"Product : a\xD800z\r\nInstall : Failed\r\n", true);
  const SummaryLog utf16 = ReadSummaryLog(lone_surrogate, Ansi);
  ASSERT_EQ(utf16.blocks.size(), 1u);
  EXPECT_EQ(utf16.blocks[0].product.size(), 5u);  // a, the surrogate's three bytes, z
}

}  // namespace
}  // namespace velkor
