// Inputs found by the fuzz targets in fuzz/, kept so they stay fixed.
#include <gtest/gtest.h>

#include "platform/ConnectionString.h"

namespace velkor {
namespace {

TEST(FuzzRegression, PasswordStartingWithEqualsStaysThePassword) {
  for (const std::string password : {"=", "==x", "=;User ID=evil"}) {
    const auto attributes = platform::ParseConnectionString(
        platform::ProductConnectionString(password, "sa", "master", "\\VELKOR2010"));
    ASSERT_EQ(attributes.size(), 6u) << password;
    EXPECT_EQ(attributes[1].first, "Password");
    EXPECT_EQ(attributes[1].second, password);
    EXPECT_EQ(attributes[3].second, "sa");
  }
}

}  // namespace
}  // namespace velkor
