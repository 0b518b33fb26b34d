// Deployment settings: SQL Server credentials supplied beside the wizard in
// SIHIRBAZ.INI, section AYARLAR. They are never shown, written or logged.
#pragma once
#include <string>

#include "platform/FileSystem.h"

namespace velkor::profile {

inline constexpr const char* kSettingsIni = "SIHIRBAZ.INI";
inline constexpr const char* kSettingsSection = "AYARLAR";

class Settings {
 public:
  Settings() = default;
  Settings(std::string saPassword, std::string appLogin, std::string appPassword)
      : sa_password_(std::move(saPassword)),
        app_login_(std::move(appLogin)),
        app_password_(std::move(appPassword)) {}

  // Reads the three keys from exeDir + SIHIRBAZ.INI; anything missing is empty.
  static Settings Load(platform::FileSystem& files, const std::string& exeDir);

  const std::string& SaPassword() const { return sa_password_; }
  const std::string& AppLogin() const { return app_login_; }
  const std::string& AppPassword() const { return app_password_; }

 private:
  std::string sa_password_;
  std::string app_login_;
  std::string app_password_;
};

}  // namespace velkor::profile
