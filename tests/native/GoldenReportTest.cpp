// The whole report of a typical failed run, as an installer at a client
// reads it: kept as a reviewed sample (tests/golden) and shown in the README.
// A change of any word of the report shows here, to be read and accepted by
// writing the sample again (VELKOR_WRITE_GOLDEN=1) and reviewing its diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/FakeSystem.h"
#include "profile/ProductProfile.h"
#include "ui/CheckMode.h"

namespace velkor {
namespace {

using profile::RegRoot;

const std::string kRoot = VELKOR_SOURCE_ROOT;
const std::string kSample = kRoot + "/tests/golden/client_server_unreachable.txt";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A client in a customer's office: VELKOR installed, SQL Server Express not
// (it runs on the server), ACILIS.INI naming the server MUHASEBE-SRV, whose SQL
// Server Browser does not answer; the SQL Native Client says what it says
// when the instance cannot be located.
std::string TypicalFailedRun() {
  fakes::Harness h;
  const std::string arp = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\";
  h.registry.SetString(RegRoot::LocalMachine, arp + "ZUV", "SERVER", "0");
  h.registry.SetString(RegRoot::LocalMachine, arp + "VELKOR", "Path", "C:\\VELKOR\\");
  h.registry.AddKey(RegRoot::CurrentUser, "KAVRISOV2");
  for (const char* file : {"C:\\VELKOR\\VELKOR.EXE", "C:\\VELKOR\\Data\\VELKOR_Data.mdf",
                           "C:\\VELKOR\\Data\\VELKOR_Log.ldf"})
    h.files.AddFile(file);
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\r\nSERVER=MUHASEBE-SRV\r\n");
  h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI",
                  "[AYARLAR]\r\nSaPassword=not-in-the-report\r\nAppLogin=velkor_app\r\n"
                  "AppPassword=not-either\r\n");
  h.network.hosts["MUHASEBE-SRV"] = {true, {"192.168.1.20"}, ""};
  h.network.browsers["192.168.1.20"] = {platform::DatagramAnswer{}};
  h.db.reachable = false;
  h.db.open_fault = {
      {"08001", -1,
       "[Microsoft][SQL Native Client]SQL Network Interfaces: Error Locating Server/Instance "
       "Specified [xFFFFFFFF]. "},
      {"HYT00", 0, "[Microsoft][SQL Native Client]Login timeout expired"}};
  h.version.Report({6, 1, 7601, 2, "Service Pack 1", 1, 0});
  return ui::RunUnattendedCheck(h.platform).report;
}

TEST(GoldenReport, ATypicalFailedRunReadsAsTheReviewedSample) {
  const std::string report = TypicalFailedRun();
  if (const char* write = std::getenv("VELKOR_WRITE_GOLDEN"); write && std::string(write) == "1") {
    std::ofstream(kSample, std::ios::binary) << report;
    GTEST_SKIP() << "wrote " << kSample;
  }
  const std::string sample = ReadWhole(kSample);
  ASSERT_FALSE(sample.empty()) << kSample;
  EXPECT_EQ(report, sample) << "the report of a typical failed run changed; write the sample "
                               "again with VELKOR_WRITE_GOLDEN=1 and review its diff";
  EXPECT_EQ(report.find("not-in-the-report"), std::string::npos);
}

// The README shows the same sample, line for line (its line ends aside).
TEST(GoldenReport, TheReadmeShowsTheSample) {
  std::string sample = ReadWhole(kSample);
  std::string lf;
  for (char c : sample)
    if (c != '\r') lf += c;
  const std::string readme = ReadWhole(kRoot + "/README.md");
  EXPECT_NE(readme.find("```\n" + lf + "```\n"), std::string::npos)
      << "README.md does not show tests/golden/client_server_unreachable.txt as it is";
}

}  // namespace
}  // namespace velkor
