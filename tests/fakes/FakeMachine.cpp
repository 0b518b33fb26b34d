#include "fakes/FakeMachine.h"

#include "profile/Text.h"

namespace velkor::fakes {

FakeMachine::FakeMachine() { SetVersion(MsiPath(), {4, 5, 6001, 22159}); }

void FakeMachine::SetVersion(const std::string& path, platform::FileVersion version) {
  platform::FileVersionLook look;
  look.kind = platform::FileVersionLook::Found;
  look.version = version;
  versions[profile::LowerCaseText(path)] = look;
}

std::optional<std::uint64_t> FakeMachine::FreeBytesOn(const std::string& folder) {
  free_asked.push_back(folder);
  return free_bytes;
}

platform::FileVersionLook FakeMachine::VersionOf(const std::string& path) {
  const auto found = versions.find(profile::LowerCaseText(path));
  if (found != versions.end()) return found->second;
  platform::FileVersionLook absent;
  absent.kind = platform::FileVersionLook::Absent;
  return absent;
}

}  // namespace velkor::fakes
