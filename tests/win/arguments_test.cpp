// The program's own command line split as the system splits it: our
// SplitArguments (which the programs use, so as not to load the shell
// library) against the system's CommandLineToArgvW, on the same lines.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/ProcessLauncher.h"
#include "platform/win32/Wide.h"

namespace velkor {
namespace {

std::vector<std::string> SystemSplit(const std::wstring& line) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(platform::win32::Narrow(argv[i]));
  if (argv) LocalFree(argv);
  return args;
}

TEST(SplitArguments, AsCommandLineToArgvW) {
  const wchar_t* const lines[] = {
      L"Sihirbaz.com",
      L"Sihirbaz.com   ",
      L"Sihirbaz /check",
      L"\"C:\\A B\\Sihirbaz.com\" /check /out \"C:\\r a\\x.txt\"",
      L"x  /check\t\t/format  json  ",
      L"x /out C:\\dir\\",
      L"x \"C:\\dir\\\\\" next",
      L"x a\\\"b",
      L"x a\\\\\\\"b",
      L"x a\\\\b",
      L"x a\\\\\\\\\"b c\" d",
      L"x a\"b c\"d",
      L"x \"\" y",
      L"x \"unclosed arg",
      L"x \"a\"\"b\"",
      L"x \"\"\"a b\"\"\"",
      L"x \"\"\"\"\"\"",
      L"x \"\"\"\"",
      L"x a\"\"b",
      L"x \"a\"\"\"b\" c",
      L"\"x\"/check",
      L"\"x y\" \"/out\" \"C:\\Rapor \u00fc\\\xd800.txt\"",
      L"x /check /out \"C:\\with \"\"quotes\"\" inside\\r.txt\"",
  };
  for (const wchar_t* line : lines) {
    SCOPED_TRACE(platform::win32::Narrow(line));
    EXPECT_EQ(platform::SplitArguments(platform::win32::Narrow(line)), SystemSplit(line));
  }
}

}  // namespace
}  // namespace velkor
