// What this machine has, as a setup program asks before it installs: free
// space on a drive, the memory installed, the version a program file
// carries, its folders, and who and what it is (the user's and the
// computer's names). Reading only, never over the network; every answer
// says when the system gave none.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace velkor::platform {

// The four numbers of a file's version ("3.1.4000.2435"), compared in order.
struct FileVersion {
  std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
  std::string Text() const;
};
bool operator<(const FileVersion& a, const FileVersion& b);

// What a file's version resource gave.
struct FileVersionLook {
  enum Kind {
    Found,       // `version` holds it
    Absent,      // no such file
    Unreadable,  // a file without a version, or one the system would not read: `error`
  } kind = Unreadable;
  FileVersion version;
  std::string error;
};

class MachineFacts {
 public:
  virtual ~MachineFacts() = default;
  // Bytes free to this user on the drive that holds `folder`.
  virtual std::optional<std::uint64_t> FreeBytesOn(const std::string& folder) = 0;
  // The physical memory installed, in bytes.
  virtual std::optional<std::uint64_t> MemoryBytes() = 0;
  // The file version of a program or library.
  virtual FileVersionLook VersionOf(const std::string& path) = 0;
  // The Windows folder ("C:\WINDOWS") and its system folder
  // ("C:\WINDOWS\system32"), without a final backslash; empty when unknown.
  virtual std::string WindowsFolder() = 0;
  virtual std::string SystemFolder() = 0;
  // The name of the user this program runs as, and the computer's name;
  // empty when unknown.
  virtual std::string UserName() = 0;
  virtual std::string ComputerName() = 0;
};

}  // namespace velkor::platform
