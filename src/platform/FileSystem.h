// Files the wizard looks at: existence tests, private-profile (INI) entries and
// the path of its own executable.
#pragma once
#include <memory>
#include <string>

namespace velkor::platform {

// One INI file opened for reading entries; released when destroyed.
class IniFile {
 public:
  virtual ~IniFile() = default;
  // Section and key match without regard to case; spaces around the value are
  // trimmed and one pair of enclosing quotes dropped; at most 2047 characters.
  // A missing file, section or key gives `fallback`.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True only for an existing file, never for a folder of that name.
  virtual bool FileExists(const std::string& path) = 0;
  virtual std::unique_ptr<IniFile> OpenIni(const std::string& path) = 0;
  // Full path of the running executable.
  virtual std::string ModulePath() = 0;
};

}  // namespace velkor::platform
