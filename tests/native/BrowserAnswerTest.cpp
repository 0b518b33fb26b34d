// The SQL Server Browser's answer as the wizard reads it: instances, their
// TCP ports and protocols from a well-formed answer, and for anything else
// "unreadable" with what was wrong, never a crash or a made-up instance.
#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeNetwork.h"
#include "platform/BrowserAnswer.h"

namespace velkor {
namespace {

using fakes::BrowserDatagram;
using fakes::BrowserInstanceText;
using platform::ReadBrowserAnswer;

TEST(BrowserAnswer, ReadsEachInstanceWithItsPortAndProtocols) {
  const std::string data = BrowserInstanceText("DBHOST", "SQLEXPRESS", 1433) +
                           BrowserInstanceText("DBHOST", "VELKOR2010", 49172) +
                           BrowserInstanceText("DBHOST", "PIPESONLY", 0);
  const auto listing = ReadBrowserAnswer(BrowserDatagram(data));
  ASSERT_TRUE(listing.readable) << listing.problem;
  ASSERT_EQ(listing.instances.size(), 3u);
  EXPECT_EQ(listing.instances[0].name, "SQLEXPRESS");
  EXPECT_EQ(listing.instances[0].server_name, "DBHOST");
  EXPECT_EQ(listing.instances[0].version, "9.00.5000.00");
  const auto* velkor = platform::FindInstance(listing, "velkor2010");  // any letter case
  ASSERT_NE(velkor, nullptr);
  EXPECT_TRUE(velkor->has_tcp);
  EXPECT_EQ(velkor->tcp_port, 49172);
  EXPECT_EQ(velkor->protocols, (std::vector<std::string>{"tcp", "np"}));
  const auto* pipes = platform::FindInstance(listing, "PIPESONLY");
  ASSERT_NE(pipes, nullptr);
  EXPECT_FALSE(pipes->has_tcp);
  EXPECT_EQ(pipes->protocols, (std::vector<std::string>{"np"}));
  EXPECT_EQ(platform::FindInstance(listing, "VELKOR201"), nullptr);
}

TEST(BrowserAnswer, AnEmptyValueIsAValueNotTheInstancesEnd) {
  const auto listing = ReadBrowserAnswer(BrowserDatagram(
      "ServerName;H;InstanceName;VELKOR2010;IsClustered;No;Version;;tcp;1500;;"));
  ASSERT_TRUE(listing.readable) << listing.problem;
  ASSERT_EQ(listing.instances.size(), 1u);
  EXPECT_EQ(listing.instances[0].version, "");
  EXPECT_EQ(listing.instances[0].tcp_port, 1500);
}

TEST(BrowserAnswer, TheLargestAnswerIsReadWhole) {
  std::string data;
  int count = 0;
  for (;;) {
    const std::string next = BrowserInstanceText("H", "I" + std::to_string(count), 1000);
    if (data.size() + next.size() > 65535) break;
    data += next;
    ++count;
  }
  const auto listing = ReadBrowserAnswer(BrowserDatagram(data));
  ASSERT_TRUE(listing.readable) << listing.problem;
  EXPECT_EQ(listing.instances.size(), static_cast<std::size_t>(count));
}

struct Malformed {
  const char* name;
  std::string datagram;
  std::string problem;  // a part of what is said
};

void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class UnreadableBrowserAnswer : public ::testing::TestWithParam<Malformed> {};

TEST_P(UnreadableBrowserAnswer, SaysWhatWasWrongAndListsNothing) {
  const Malformed& c = GetParam();
  const auto listing = ReadBrowserAnswer(c.datagram);
  EXPECT_FALSE(listing.readable);
  EXPECT_TRUE(listing.instances.empty());
  EXPECT_NE(listing.problem.find(c.problem), std::string::npos) << listing.problem;
}

const std::string kGood = BrowserInstanceText("H", "VELKOR2010", 1433);
constexpr char kNulField[] = "ServerName;H;InstanceName;VEL\0KOR;;";
const std::string kWithNul(kNulField, sizeof kNulField - 1);

INSTANTIATE_TEST_SUITE_P(
    Answers, UnreadableBrowserAnswer,
    ::testing::Values(
        Malformed{"Empty", "", "kendi başlığından kısa"},
        Malformed{"HeaderCut", std::string("\x05\x10", 2), "kendi başlığından kısa"},
        Malformed{"NotAnAnswer", "\x04" + BrowserDatagram(kGood).substr(1), "yanıtı gibi başlamıyor"},
        Malformed{"Text", "HTTP/1.1 400 Bad Request\r\n\r\n", "yanıtı gibi başlamıyor"},
        Malformed{"LengthLongerThanHeld", BrowserDatagram(kGood).substr(0, 20),
                  std::to_string(kGood.size()) + " bayt taşıdığını söylüyor, ama 17 bayt taşıyor"},
        Malformed{"LengthShorterThanHeld", BrowserDatagram(kGood) + "tail",
                  "ama " + std::to_string(kGood.size() + 4) + " bayt taşıyor"},
        Malformed{"Oversized", std::string("\x05\xFF\xFF", 3) + std::string(65504, 'A'),
                  "65535 bayt taşıdığını söylüyor, ama 65504 bayt taşıyor"},
        Malformed{"NoData", BrowserDatagram(""), "hiçbir şey listelemiyor"},
        Malformed{"NotClosed", BrowserDatagram(kGood.substr(0, kGood.size() - 1)),
                  "ile kapatılmamış"},
        Malformed{"EndsInsideAField", BrowserDatagram("ServerName;H;InstanceName"),
                  "bir alanın ortasında bitiyor"},
        Malformed{"ValueThenEnd", BrowserDatagram("ServerName;H;InstanceName;;"),
                  "ile kapatılmamış"},
        Malformed{"NoInstanceName", BrowserDatagram("ServerName;H;tcp;1433;;"),
                  "adı olmayan bir örnek"},
        Malformed{"OnlyClosers", BrowserDatagram(";;;;"), "adı olmayan bir örnek"},
        Malformed{"PortNotANumber",
                  BrowserDatagram("ServerName;H;InstanceName;VELKOR2010;tcp;14x3;;"),
                  "geçerli bir sayı değil"},
        Malformed{"PortZero", BrowserDatagram("ServerName;H;InstanceName;VELKOR2010;tcp;0;;"),
                  "geçerli bir sayı değil"},
        Malformed{"PortTooLarge",
                  BrowserDatagram("ServerName;H;InstanceName;VELKOR2010;tcp;65536;;"),
                  "geçerli bir sayı değil"},
        Malformed{"PortNegative",
                  BrowserDatagram("ServerName;H;InstanceName;VELKOR2010;tcp;-1;;"),
                  "geçerli bir sayı değil"},
        Malformed{"NulInAField", BrowserDatagram(kWithNul), "NUL"},
        Malformed{"EmptyInstanceAfterAGoodOne",
                  BrowserDatagram("ServerName;H;InstanceName;X;;;"), "adı olmayan bir örnek"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor
