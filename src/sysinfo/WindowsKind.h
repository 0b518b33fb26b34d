// Classification of the running Windows version: the raw version record as the
// wizard reads it, the kind with its display name, the dotted version text, the
// one-line description and the short tags of the hidden panel labels. Pure
// functions over the values the version query returned.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/VersionQuery.h"

namespace velkor::sysinfo {

// The kinds the wizard knows; everything after the 5.x family falls into XP
// (its kind and tag; its name is the real system's, see ClassifyWindows).
enum WindowsKind : int {
  kWin311 = 0,
  kWin95 = 1,
  kWin95Osr2 = 2,
  kWin98 = 3,
  kWin98Se = 4,
  kWinMe = 5,
  kWinNt = 6,
  kWinNtServer = 7,
  kWin2000 = 8,
  kWin2000Server = 9,
  kWinXp = 10,
  kWinNetServer = 11,
};

// dwPlatformId values.
inline constexpr std::uint32_t kPlatformWin32s = 0;
inline constexpr std::uint32_t kPlatformWindows = 1;
inline constexpr std::uint32_t kPlatformNt = 2;

struct RawVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;  // low 16 bits of the build number
  std::uint32_t platform = kPlatformNt;
  std::string serviceText;
};

// The record from the basic query's answer. The 9x family keeps its real minor
// number in bits 16 to 23 of the build number; a refused query reads as NT 0.0.0.
RawVersion DecodeVersion(bool queryOk, const platform::OsVersionInfo& info);

// True when the first occurrence of `letter` (case-sensitive) in `text` is its
// first or second character; false when the letter is absent.
bool FirstOccurrenceAtStart(const std::string& text, char letter);

struct WindowsInfo {
  int kind = kWinXp;
  int platformCode = 2;
  std::string name;
  std::string versionText;
};

// Kind, platform code, name and version text. `isServer` is asked only on the
// NT platform, whatever the major number, and nowhere else. The name is the
// kind's for the versions the kinds name (the NT family up to 5.1, the 9x
// family, Win32s); a later NT version is named as the system it is (see
// LaterWindowsName).
WindowsInfo ClassifyWindows(const RawVersion& version, const std::function<bool()>& isServer);

// The name of an NT version after 5.1, from "Microsoft Windows Server 2003"
// and "Microsoft Windows XP Professional x64" (5.2) to Windows 11 (10.0 from
// build 22000 on a workstation) and the servers of 10.0 by their build; a
// later version the wizard does not know is "Microsoft Windows". Empty for
// the versions the kinds name.
std::string LaterWindowsName(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                             bool isServer);

// "Microsoft Windows " followed by the kind's suffix; empty for an unknown kind.
std::string WindowsKindName(int kind);

// major "." minor with at least two digits "." build, e.g. "5.01.2600".
std::string VersionText(std::uint32_t major, std::uint32_t minor, std::uint32_t build);

// name, a space, the version text, then the service pack, product type and
// suite texts, each after one space and only when not empty, untrimmed.
std::string LongInfoText(const std::string& name, const std::string& versionText,
                         const std::string& servicePack, const std::string& productType,
                         const std::string& suite);

// The hidden panel's tags, each with its leading space; empty when unknown.
std::string ShortVersionTag(int kind);
std::string PlatformTag(int platformCode);

}  // namespace velkor::sysinfo
