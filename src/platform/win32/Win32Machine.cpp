#include "platform/win32/Win32Machine.h"

#include <windows.h>

#include <vector>

#include "platform/win32/LateFunctions.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Files.h"

namespace velkor::platform::win32 {

namespace {

// A folder the system names into a buffer ("C:\WINDOWS"), asked again with
// the size it says it needs.
template <class Ask>
std::string AskedFolder(Ask ask) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int tries = 0; tries < 3; ++tries) {
    const UINT length = ask(&buffer[0], static_cast<UINT>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      while (!buffer.empty() && buffer.back() == L'\\') buffer.pop_back();
      return Narrow(buffer);
    }
    buffer.assign(length + 1, L'\0');
  }
  return {};
}

}  // namespace

std::optional<std::uint64_t> Win32Machine::FreeBytesOn(const std::string& folder) {
  std::wstring wide = Wide(folder);
  if (!wide.empty() && wide.back() != L'\\') wide += L'\\';
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::optional<std::uint64_t> Win32Machine::MemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
  return status.ullTotalPhys;
}

FileVersionLook Win32Machine::VersionOf(const std::string& path) {
  FileVersionLook look;
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return look;
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      look.kind = FileVersionLook::Absent;
      return look;
    }
    look.error = SystemErrorText(error);
    return look;
  }
  using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  const auto size_of = LateFunction<SizeFn>(L"version.dll", "GetFileVersionInfoSizeW");
  const auto info_of = LateFunction<InfoFn>(L"version.dll", "GetFileVersionInfoW");
  const auto query = LateFunction<QueryFn>(L"version.dll", "VerQueryValueW");
  if (!size_of || !info_of || !query) {
    look.error = SystemErrorText(ERROR_PROC_NOT_FOUND);
    return look;
  }
  DWORD ignored = 0;
  const DWORD size = size_of(wide.c_str(), &ignored);
  if (size == 0) {
    look.error = SystemErrorText(GetLastError());
    return look;
  }
  std::vector<BYTE> data(size);
  if (!info_of(wide.c_str(), 0, size, data.data())) {
    look.error = SystemErrorText(GetLastError());
    return look;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!query(data.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed ||
      length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
    look.error = SystemErrorText(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return look;
  }
  look.kind = FileVersionLook::Found;
  look.version.major = HIWORD(fixed->dwFileVersionMS);
  look.version.minor = LOWORD(fixed->dwFileVersionMS);
  look.version.build = HIWORD(fixed->dwFileVersionLS);
  look.version.revision = LOWORD(fixed->dwFileVersionLS);
  return look;
}

std::string Win32Machine::WindowsFolder() {
  // The system's own Windows folder, also under Terminal Services, where
  // GetWindowsDirectory names a folder of the user's.
  return AskedFolder(
      [](wchar_t* buffer, UINT size) { return GetSystemWindowsDirectoryW(buffer, size); });
}

std::string Win32Machine::SystemFolder() {
  return AskedFolder([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
}

std::string Win32Machine::UserName() {
  wchar_t buffer[257] = {};
  DWORD size = sizeof buffer / sizeof buffer[0];
  if (!GetUserNameW(buffer, &size)) return {};
  return Narrow(buffer);
}

std::string Win32Machine::ComputerName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof buffer / sizeof buffer[0];
  if (!GetComputerNameW(buffer, &size)) return {};
  return Narrow(buffer, size);
}

}  // namespace velkor::platform::win32
