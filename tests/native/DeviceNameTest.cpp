// Which /out targets are Windows devices (written to directly) and which are
// files (written beside and renamed): the rule of RtlIsDosDeviceName_U.
#include <gtest/gtest.h>

#include "profile/DeviceName.h"

namespace velkor {
namespace {

TEST(DeviceName, ReservedNamesAsWindowsReadsThem) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      // The names, in any letter case.
      {"NUL", true}, {"nul", true}, {"Con", true}, {"PRN", true}, {"aux", true},
      {"COM1", true}, {"com9", true}, {"LPT1", true}, {"lpt9", true},
      {"COM\xC2\xB9", true}, {"lpt\xC2\xB3", true},
      // A colon, an extension, dots and spaces before them.
      {"NUL:", true}, {"con:", true}, {"NUL.txt", true}, {"nul.tar.gz", true},
      {"LPT1.", true}, {"con .log", true}, {"NUL  ", true}, {"com1:9600", true},
      // The last part of a path, after a drive or a folder.
      {"C:\\Logs\\nul.txt", true}, {"C:nul", true}, {"..\\CON", true}, {"a/b/aux", true},
      {"C:\\nul\\report.txt", false},
      // The device namespace.
      {"\\\\.\\NUL", true}, {"\\\\.\\COM1", true}, {"\\\\.\\pipe\\report", true},
      // Files: other names, ports out of range, names merely holding a device's.
      {"NULL", false}, {"nul1", false}, {"xnul", false}, {"COM0", false}, {"COM10", false},
      {"LPT", false}, {"COM\xC2\xB4", false}, {"COM\xC2\xB9x", false}, {"report.txt", false},
      {"C:\\Logs\\check.txt", false}, {"", false}, {".", false}, {"nul\\", false},
      {" nul", false}, {"C:\\Logs\\", false},
      // UNC paths and the long-path form name files on their own terms.
      {"\\\\server\\share\\nul", false}, {"\\\\?\\C:\\nul", false}, {"\\\\.\\", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.device, profile::IsDeviceName(c.path)) << "path [" << c.path << "]";
}

}  // namespace
}  // namespace velkor
