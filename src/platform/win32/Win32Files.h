// The file system and the private-profile (INI) reader of the system behind
// FileSystem: wide API throughout, so folder names in any language work.
#pragma once
#include <string>

#include "platform/FileSystem.h"

namespace velkor::platform::win32 {

class Win32Files : public FileSystem {
 public:
  bool FileExists(const std::string& path) override;
  PathLook LookAt(const std::string& path) override;
  // The reader is made whatever the file's state; a missing or unreadable file
  // gives every entry its fallback.
  std::unique_ptr<IniFile> OpenIni(const std::string& path) override;
  std::optional<std::string> ReadBytes(const std::string& path, std::size_t limit) override;
  std::optional<FileHead> ReadHead(const std::string& path, std::size_t limit) override;
  std::string AnsiToUtf8(const std::string& bytes) override;
  std::string ModulePath() override;
};

// The form of `path` the system accepts at any length: unchanged when short,
// otherwise made absolute and given the long-path prefix. Empty when the path
// cannot be named (an embedded NUL, or a name the system rejects).
std::wstring SystemPath(const std::string& path);

// The running program's full path, asked with a buffer of the given size first
// and a larger one as long as the name does not fit; empty on failure.
std::string ModuleFileName(std::size_t first_buffer_chars);

}  // namespace velkor::platform::win32
