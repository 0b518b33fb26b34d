// The machine's facts behind MachineFacts: free space, memory, a file's
// version resource, the Windows folders and the user's and computer's names.
// Every call is one that Windows XP has; the version resource is read
// through version.dll looked up at run time, so that the programs import
// nothing more for it.
#pragma once
#include "platform/MachineFacts.h"

namespace velkor::platform::win32 {

class Win32Machine : public MachineFacts {
 public:
  std::optional<std::uint64_t> FreeBytesOn(const std::string& folder) override;
  std::optional<std::uint64_t> MemoryBytes() override;
  FileVersionLook VersionOf(const std::string& path) override;
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
  std::string UserName() override;
  std::string ComputerName() override;
};

}  // namespace velkor::platform::win32
