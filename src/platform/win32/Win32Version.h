// The system's version query behind VersionQuery: GetVersionExA with the basic
// (148-byte) and the extended (156-byte) records. The ANSI call is kept on
// purpose: it is the query the wizard has always made, and systems that know
// only the basic record refuse the extended one, which selects the legacy path.
#pragma once
#include "platform/VersionQuery.h"

namespace velkor::platform::win32 {

class Win32Version : public VersionQuery {
 public:
  bool Basic(OsVersionInfo& info) override;
  bool Extended(OsVersionInfoEx& info) override;
};

}  // namespace velkor::platform::win32
