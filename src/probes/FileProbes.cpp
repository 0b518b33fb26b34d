#include "probes/FileProbes.h"

#include "probes/RegistrationProbes.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"

namespace velkor::probes {

namespace {

using profile::Msg;
using profile::Say;

// Why the product's file at `path` is not there; `folder_recorded` false when
// the registry gave no installation folder to look in.
std::string InstalledFileProblem(const std::string& path, const platform::PathLook& look,
                                 bool folder_recorded) {
  switch (look.kind) {
    case platform::PathLook::File:
      return {};
    case platform::PathLook::Folder:
      return Say(folder_recorded ? Msg::PathIsFolder : Msg::PathIsFolderNoFolder, path);
    case platform::PathLook::Unreachable:
      return Say(folder_recorded ? Msg::FileUnreachable : Msg::FileUnreachableNoFolder, path,
                 look.error);
    case platform::PathLook::Absent:
      break;
  }
  return Say(folder_recorded ? Msg::FileAbsent : Msg::FileAbsentNoFolder, path);
}

// Why the settings file at `path` is not there to read.
std::string SettingsFileProblem(const std::string& path, const platform::PathLook& look) {
  switch (look.kind) {
    case platform::PathLook::File:
      return {};
    case platform::PathLook::Folder:
      return Say(Msg::PathIsFolder, path);
    case platform::PathLook::Unreachable:
      return Say(Msg::SettingsFileUnreachable, path, look.error);
    case platform::PathLook::Absent:
      break;
  }
  return Say(Msg::SettingsFileAbsent, path);
}

}  // namespace

bool InstalledFileExists(platform::RegistryBackend& registry, platform::FileSystem& files,
                         const char* relative) {
  return LookForInstalledFile(registry, files, relative).ok;
}

Finding LookForInstalledFile(platform::RegistryBackend& registry, platform::FileSystem& files,
                             const char* relative) {
  const std::string folder = ReadInstallFolder(registry);
  const std::string path = folder + relative;
  const platform::PathLook look = files.LookAt(path);
  if (look.kind == platform::PathLook::File) return Found();
  return NotFound(InstalledFileProblem(path, look, !folder.empty()));
}

ConnectionServer ReadConnectionServer(platform::FileSystem& files, const std::string& exeDir) {
  const std::string path = exeDir + profile::kConnectionIni;
  const platform::PathLook look = files.LookAt(path);
  if (look.kind != platform::PathLook::File) {
    ConnectionServer missing;
    missing.problem = SettingsFileProblem(path, look);
    return missing;
  }
  auto ini = files.OpenIni(path);
  ConnectionServer server;
  server.found = true;
  if (ini)
    server.name = ini->ReadString(profile::kConnectionSection, profile::kConnectionServerKey, "");
  if (!server.name.empty()) return server;
  const std::string section = std::string("[") + profile::kConnectionSection + "]";
  const std::string key = profile::kConnectionServerKey;
  if (!ini)
    server.problem = Say(Msg::SettingsFileUnreadable, path);
  else if (!ini->HasSection(profile::kConnectionSection))
    server.problem = Say(Msg::SettingsNoSection, path, section);
  else if (!ini->HasKey(profile::kConnectionSection, profile::kConnectionServerKey))
    server.problem = Say(Msg::SettingsNoKey, path, key, section);
  else
    server.problem = Say(Msg::SettingsKeyEmpty, key, section, path);
  return server;
}

}  // namespace velkor::probes
