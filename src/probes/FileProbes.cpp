#include "probes/FileProbes.h"

#include "probes/RegistrationProbes.h"
#include "profile/ProductProfile.h"

namespace velkor::probes {

std::string FileProblem(const std::string& what, const std::string& path,
                        const platform::PathLook& look) {
  switch (look.kind) {
    case platform::PathLook::File:
      return {};
    case platform::PathLook::Folder:
      return path + " is a folder, not a file";
    case platform::PathLook::Unreachable:
      return what + " " + path + " could not be looked at: " + look.error;
    case platform::PathLook::Absent:
      break;
  }
  return what + " " + path + " is absent";
}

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
  std::string reason = FileProblem("file", path, look);
  if (folder.empty()) reason += " (no installation folder is recorded)";
  return NotFound(reason);
}

ConnectionServer ReadConnectionServer(platform::FileSystem& files, const std::string& exeDir) {
  const std::string path = exeDir + profile::kConnectionIni;
  const platform::PathLook look = files.LookAt(path);
  if (look.kind != platform::PathLook::File) {
    ConnectionServer missing;
    missing.problem = FileProblem("settings file", path, look);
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
    server.problem = "settings file " + path + " could not be read";
  else if (!ini->HasSection(profile::kConnectionSection))
    server.problem = "settings file " + path + " has no section " + section;
  else if (!ini->HasKey(profile::kConnectionSection, profile::kConnectionServerKey))
    server.problem = "settings file " + path + " has no key " + key + " in section " + section;
  else
    server.problem = "key " + key + " in section " + section + " of settings file " + path + " is empty";
  return server;
}

}  // namespace velkor::probes
