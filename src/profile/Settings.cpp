#include "profile/Settings.h"

namespace velkor::profile {

Settings Settings::Load(platform::FileSystem& files, const std::string& exeDir) {
  const std::string path = exeDir + kSettingsIni;
  if (!files.FileExists(path)) return {};
  auto ini = files.OpenIni(path);
  if (!ini) return {};
  return Settings(ini->ReadString(kSettingsSection, "SaPassword", ""),
                  ini->ReadString(kSettingsSection, "AppLogin", ""),
                  ini->ReadString(kSettingsSection, "AppPassword", ""));
}

}  // namespace velkor::profile
