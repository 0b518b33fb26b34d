// The machine's facts as a test sets them: a machine where SQL Server 2005
// Express installs unless a test takes something away.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/MachineFacts.h"

namespace velkor::fakes {

class FakeMachine : public platform::MachineFacts {
 public:
  std::optional<std::uint64_t> free_bytes = 20ull << 30;  // on every drive
  std::optional<std::uint64_t> memory_bytes = 1ull << 30;
  std::string windows_folder = "C:\\WINDOWS";
  std::string system_folder = "C:\\WINDOWS\\system32";
  std::string user_name = "Kurulumcu";
  std::string computer_name = "MAGAZA-PC";
  // Versions by path (compared without regard to case); a path not here is
  // absent. Windows Installer 4.5 is there.
  std::map<std::string, platform::FileVersionLook> versions;
  std::vector<std::string> free_asked;  // the folders asked about

  FakeMachine();
  void SetVersion(const std::string& path, platform::FileVersion version);
  // The Windows Installer library this machine has.
  std::string MsiPath() const { return system_folder + "\\msi.dll"; }

  std::optional<std::uint64_t> FreeBytesOn(const std::string& folder) override;
  std::optional<std::uint64_t> MemoryBytes() override { return memory_bytes; }
  platform::FileVersionLook VersionOf(const std::string& path) override;
  std::string WindowsFolder() override { return windows_folder; }
  std::string SystemFolder() override { return system_folder; }
  std::string UserName() override { return user_name; }
  std::string ComputerName() override { return computer_name; }
};

}  // namespace velkor::fakes
