#include "platform/win32/Win32Version.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/Wide.h"

namespace velkor::platform::win32 {

static_assert(sizeof(OSVERSIONINFOA) == 148, "basic version record");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version record");

namespace {

// szCSDVersion is in the ANSI code page; taken up to its first NUL.
std::string ServiceText(const char (&csd)[128]) {
  const int length = static_cast<int>(strnlen(csd, sizeof csd));
  if (length == 0) return "";
  const int units = MultiByteToWideChar(CP_ACP, 0, csd, length, nullptr, 0);
  if (units <= 0) return "";
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, csd, length, wide.data(), units);
  return Narrow(wide);
}

void CopyBasic(const OSVERSIONINFOA& from, OsVersionInfo& to) {
  to.major = from.dwMajorVersion;
  to.minor = from.dwMinorVersion;
  to.build_number = from.dwBuildNumber;
  to.platform_id = from.dwPlatformId;
  to.csd_version = ServiceText(from.szCSDVersion);
}

}  // namespace

bool Win32Version::Basic(OsVersionInfo& info) {
  OSVERSIONINFOA record;
  std::memset(&record, 0, sizeof record);
  record.dwOSVersionInfoSize = sizeof record;
  if (!GetVersionExA(&record)) return false;
  CopyBasic(record, info);
  return true;
}

bool Win32Version::Extended(OsVersionInfoEx& info) {
  OSVERSIONINFOEXA record;
  std::memset(&record, 0, sizeof record);
  record.dwOSVersionInfoSize = sizeof record;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record))) return false;
  OSVERSIONINFOA basic;
  std::memcpy(&basic, &record, sizeof basic);
  CopyBasic(basic, info);
  info.service_pack_major = record.wServicePackMajor;
  info.service_pack_minor = record.wServicePackMinor;
  info.suite_mask = record.wSuiteMask;
  info.product_type = record.wProductType;
  return true;
}

}  // namespace velkor::platform::win32
