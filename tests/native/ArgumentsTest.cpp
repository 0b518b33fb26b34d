// The program's own command line split into arguments as the system's
// CommandLineToArgvW splits it (tests/win/arguments_test.cpp holds the two
// side by side under Wine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProcessLauncher.h"

namespace velkor {
namespace {

using Args = std::vector<std::string>;

TEST(SplitArguments, AsTheSystemSplitsThem) {
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {"Sihirbaz.com", {}},
      {"Sihirbaz.com   ", {}},
      {"Sihirbaz /check", {"/check"}},
      {"\"C:\\A B\\Sihirbaz.com\" /check /out \"C:\\r a\\x.txt\"",
       {"/check", "/out", "C:\\r a\\x.txt"}},
      {"x  /check\t\t/format  json  ", {"/check", "/format", "json"}},
      {"x /out C:\\dir\\", {"/out", "C:\\dir\\"}},
      // Backslashes count only before a quote: 2n give n and a quote that
      // toggles, 2n+1 give n and a literal quote.
      {"x \"C:\\dir\\\\\" next", {"C:\\dir\\", "next"}},
      {"x a\\\"b", {"a\"b"}},
      {"x a\\\\\\\"b", {"a\\\"b"}},
      {"x a\\\\b", {"a\\\\b"}},
      // Quoted parts join what is around them; an empty pair is an argument.
      {"x a\"b c\"d", {"ab cd"}},
      {"x \"\" y", {"", "y"}},
      {"x \"unclosed arg", {"unclosed arg"}},
      // In a run of quotes every third is a literal quote.
      {"x \"a\"\"b\"", {"a\"b"}},
      {"x \"\"\"a b\"\"\"", {"\"a", "b\""}},
      {"x \"\"\"\"\"\"", {"\"\""}},
      // The name ends at its closing quote even without a space after it.
      {"\"x\"/check", {"/check"}},
      // UTF-8 (WTF-8) passes through as it is.
      {"x /out \"C:\\Rapor \xC3\xBC\\\xED\xA0\x80.txt\"", {"/out", "C:\\Rapor \xC3\xBC\\\xED\xA0\x80.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(platform::SplitArguments(c.line), c.args);
  }
}

}  // namespace
}  // namespace velkor
