#include "platform/SettingsFile.h"

#include "platform/IniText.h"

namespace velkor::platform {

profile::Settings LoadSettings(FileSystem& files, const std::string& exeDir) {
  const std::string path = exeDir + kSettingsIni;
  if (!files.FileExists(path)) return {};
  const auto bytes = files.ReadBytes(path, kLargestSettingsFile);
  if (!bytes) return {};
  const std::u16string text =
      DecodeIniBytes(*bytes, [&files](const std::string& ansi) { return files.AnsiToUtf8(ansi); });
  const auto value = [&text](const char* key) {
    return IniValue(text, kSettingsSection, key).value_or(std::string());
  };
  return profile::Settings(value("SaPassword"), value("AppLogin"), value("AppPassword"));
}

}  // namespace velkor::platform
