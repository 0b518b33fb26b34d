// Where the deployment settings come from: SIHIRBAZ.INI beside the wizard,
// section AYARLAR, keys SaPassword, AppLogin and AppPassword.
#pragma once
#include <string>

#include "platform/FileSystem.h"
#include "profile/Settings.h"

namespace velkor::platform {

inline constexpr const char* kSettingsIni = "SIHIRBAZ.INI";
inline constexpr const char* kSettingsSection = "AYARLAR";

// The largest settings file read; a larger one gives empty settings rather
// than values cut somewhere.
inline constexpr std::size_t kLargestSettingsFile = 16u << 20;

// Reads the three keys from exeDir + SIHIRBAZ.INI; anything missing is empty.
// The file is ours, so the deployer need not know about BOMs: it is read as
// UTF-8 when it is valid UTF-8 (with or without a BOM), as UTF-16 after a
// UTF-16 BOM, and in the ANSI code page otherwise, by the private-profile
// rules (IniText.h). ACILIS.INI belongs to the product and keeps the system's
// reader.
profile::Settings LoadSettings(FileSystem& files, const std::string& exeDir);

}  // namespace velkor::platform
