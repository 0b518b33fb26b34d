// The product's files in the recorded installation folder, and the SQL Server
// host named in the product's connection settings file beside the wizard.
#pragma once
#include <string>

#include "platform/FileSystem.h"
#include "platform/RegistryBackend.h"
#include "probes/Finding.h"

namespace velkor::probes {

// Whether a file (not a folder) exists at the installation folder recorded in
// the registry, read afresh, followed by `relative` with nothing put between.
// With no folder recorded the path is relative to the current folder.
bool InstalledFileExists(platform::RegistryBackend& registry, platform::FileSystem& files,
                         const char* relative);
// The same look, and when no file is there, why: the full path, and whether
// it is absent, a folder or could not be looked at.
Finding LookForInstalledFile(platform::RegistryBackend& registry, platform::FileSystem& files,
                             const char* relative);

struct ConnectionServer {
  std::string name;    // the host without the instance part; may be empty
  bool found = false;  // whether the settings file existed (as a file)
  // Why the name is empty: the file missing (or a folder, or unreachable),
  // its section or key missing, or the value empty. Empty when a name was read.
  std::string problem;
};

// The host of ACILIS.INI [BAGLANTI_STRINGI] SERVER in exeDir. Without the
// file nothing is read and the result is empty and not found.
ConnectionServer ReadConnectionServer(platform::FileSystem& files, const std::string& exeDir);

}  // namespace velkor::probes
