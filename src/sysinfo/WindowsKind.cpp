#include "sysinfo/WindowsKind.h"

#include <cstdio>

namespace velkor::sysinfo {

namespace {

const char* const kSuffixes[] = {"3.11", "95", "95 OSR2", "98", "98 SE", "Me",
                                 "NT", "NT Server", "2000", "2000 Server", "XP", ".NET Server"};

const char* const kShortTags[] = {" Win311", " Win95", " Win95OSR2", " Win98",
                                  " Win98SE", " WinMe", " WinNT", " WinNTServer",
                                  " Win2K", " Win2KServer", " WinXP", " WinXPServer"};

const char* const kPlatformTags[] = {" WIN32s", " WIN32_WINDOWS", " WIN32_NT"};

constexpr int kKinds = static_cast<int>(sizeof kSuffixes / sizeof kSuffixes[0]);

int NineXKind(const RawVersion& v) {
  if (v.major != 4) return kWinXp;
  if (v.minor < 10) return FirstOccurrenceAtStart(v.serviceText, 'C') ? kWin95Osr2 : kWin95;
  if (v.minor < 90) return FirstOccurrenceAtStart(v.serviceText, 'A') ? kWin98Se : kWin98;
  if (v.minor < 100) return kWinMe;
  return kWinXp;
}

int NtKind(const RawVersion& v, bool server) {
  if (v.major == 5) {
    if (v.minor == 0) return server ? kWin2000Server : kWin2000;
    if (v.minor == 1) return server ? kWinNetServer : kWinXp;
    return kWinXp;
  }
  if (v.major <= 4) return server ? kWinNtServer : kWinNt;
  return kWinXp;
}

}  // namespace

RawVersion DecodeVersion(bool queryOk, const platform::OsVersionInfo& info) {
  RawVersion v;
  if (!queryOk) return v;  // NT 0.0.0; the service text is never looked at then
  v.major = info.major;
  v.minor = info.minor;
  v.build = info.build_number & 0xFFFFu;
  v.platform = info.platform_id;
  v.serviceText = info.csd_version;
  if (v.platform == kPlatformWindows) v.minor = (info.build_number >> 16) & 0xFFu;
  return v;
}

bool FirstOccurrenceAtStart(const std::string& text, char letter) {
  const auto at = text.find(letter);
  return at != std::string::npos && at <= 1;
}

WindowsInfo ClassifyWindows(const RawVersion& version, const std::function<bool()>& isServer) {
  WindowsInfo info;
  switch (version.platform) {
    case kPlatformWin32s:
      info.platformCode = 0;
      info.kind = kWin311;
      break;
    case kPlatformWindows:
      info.platformCode = 1;
      info.kind = NineXKind(version);
      break;
    case kPlatformNt: {
      const bool server = isServer();
      info.kind = NtKind(version, server);
      info.name = LaterWindowsName(version.major, version.minor, version.build, server);
      break;
    }
    default:
      // An unknown platform is reported as NT, without asking for the product type.
      break;
  }
  if (info.name.empty()) info.name = WindowsKindName(info.kind);
  info.versionText = VersionText(version.major, version.minor, version.build);
  return info;
}

std::string LaterWindowsName(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                             bool isServer) {
  const auto named = [](const char* workstation, const char* server, bool is_server) {
    return std::string("Microsoft Windows ") + (is_server ? server : workstation);
  };
  if (major < 5 || (major == 5 && minor < 2)) return "";
  if (major == 5 && minor == 2) return named("XP Professional x64", "Server 2003", isServer);
  if (major == 6) {
    switch (minor) {
      case 0: return named("Vista", "Server 2008", isServer);
      case 1: return named("7", "Server 2008 R2", isServer);
      case 2: return named("8", "Server 2012", isServer);
      case 3: return named("8.1", "Server 2012 R2", isServer);
      default: break;
    }
  }
  if (major == 10 && minor == 0) {
    if (!isServer) return named(build >= 22000 ? "11" : "10", "", false);
    switch (build) {
      case 14393: return named("", "Server 2016", true);
      case 17763: return named("", "Server 2019", true);
      case 20348: return named("", "Server 2022", true);
      case 26100: return named("", "Server 2025", true);
      default: return named("", "Server", true);
    }
  }
  // A version after those above: its numbers follow the name in the panel.
  return "Microsoft Windows";
}

std::string WindowsKindName(int kind) {
  if (kind < 0 || kind >= kKinds) return "";
  return std::string("Microsoft Windows ") + kSuffixes[kind];
}

std::string VersionText(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  char text[40];
  std::snprintf(text, sizeof text, "%u.%2.2u.%u", static_cast<unsigned>(major),
                static_cast<unsigned>(minor), static_cast<unsigned>(build));
  return text;
}

std::string LongInfoText(const std::string& name, const std::string& versionText,
                         const std::string& servicePack, const std::string& productType,
                         const std::string& suite) {
  std::string text = name + " " + versionText;
  for (const std::string* part : {&servicePack, &productType, &suite}) {
    if (!part->empty()) text += " " + *part;
  }
  return text;
}

std::string ShortVersionTag(int kind) {
  return kind >= 0 && kind < kKinds ? kShortTags[kind] : "";
}

std::string PlatformTag(int platformCode) {
  return platformCode >= 0 && platformCode <= 2 ? kPlatformTags[platformCode] : "";
}

}  // namespace velkor::sysinfo
