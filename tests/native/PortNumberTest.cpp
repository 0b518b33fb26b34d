// A port written as text, read by the one helper that the settings' server
// name, the SQL Server Browser's answer and the instance's registry share.
#include <gtest/gtest.h>

#include "profile/PortNumber.h"

namespace velkor {
namespace {

TEST(PortNumber, OneToFiveDigitsFromOneTo65535AndNothingElse) {
  const struct {
    const char* text;
    bool read;
    std::uint16_t port;
  } cases[] = {
      {"1433", true, 1433},  {"1", true, 1},        {"65535", true, 65535}, {"00080", true, 80},
      {"0", false, 0},       {"65536", false, 0},   {"99999", false, 0},    {"123456", false, 0},
      {"", false, 0},        {" 1433", false, 0},   {"1433 ", false, 0},    {"+1433", false, 0},
      {"-1", false, 0},      {"14a3", false, 0},    {"0x59", false, 0},     {"1,433", false, 0},
  };
  for (const auto& c : cases) {
    std::uint16_t port = 7;  // untouched when not read
    EXPECT_EQ(profile::ReadPortNumber(c.text, port), c.read) << '"' << c.text << '"';
    EXPECT_EQ(port, c.read ? c.port : 7) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace velkor
