#include "platform/win32/Win32Files.h"

#include <windows.h>

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::platform::win32 {

namespace {

// GetPrivateProfileStringW's buffer: at most 2047 characters and the NUL.
constexpr DWORD kIniBufferChars = 2048;
// The longest path the wide API takes, with its terminating NUL.
constexpr DWORD kLongestPath = 32768;

std::wstring FullPathOf(const std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0], nullptr);
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    if (length > kLongestPath) return {};
    buffer.resize(length);  // the size asked for includes the NUL
  }
}

bool HasPrefix(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// GetPrivateProfileStringW looks for a bare file name in the Windows folder,
// not beside the wizard; an absolute path makes it read the file that the
// existence test saw.
std::wstring IniPathOf(const std::string& path) {
  std::wstring wide = SystemPath(path);
  if (wide.empty() || HasPrefix(wide, L"\\\\?\\")) return wide;
  return FullPathOf(wide);
}

class Win32Ini : public IniFile {
 public:
  explicit Win32Ini(std::wstring path) : path_(std::move(path)) {}

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) override {
    if (path_.empty()) return fallback;
    const std::wstring wide_fallback = Wide(fallback);
    wchar_t buffer[kIniBufferChars];
    const DWORD length =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), wide_fallback.c_str(),
                                 buffer, kIniBufferChars, path_.c_str());
    return Narrow(buffer, length < kIniBufferChars ? length : kIniBufferChars - 1);
  }

  bool HasSection(const std::string& section) override {
    if (path_.empty()) return false;
    // The names, each ended by a NUL, the list by one more; a buffer too
    // small gives its size less two.
    std::wstring names(4096, L'\0');
    DWORD length = 0;
    for (;;) {
      length = GetPrivateProfileSectionNamesW(&names[0], static_cast<DWORD>(names.size()),
                                              path_.c_str());
      if (length + 2 < names.size() || names.size() >= (1u << 24)) break;
      names.assign(names.size() * 4, L'\0');
    }
    const std::string wanted = profile::LowerCaseText(section);
    for (std::size_t at = 0; at < length;) {
      const std::size_t end = names.find(L'\0', at);
      const std::size_t stop = end == std::wstring::npos ? length : end;
      if (profile::LowerCaseText(Narrow(names.data() + at, stop - at)) == wanted) return true;
      at = stop + 1;
    }
    return false;
  }

 private:
  std::wstring path_;
};

}  // namespace

std::wstring SystemPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  // A NUL would end the name early and name another file.
  if (wide.empty() || wide.find(L'\0') != std::wstring::npos) return {};
  if (wide.size() < MAX_PATH || HasPrefix(wide, L"\\\\?\\")) return wide;
  // Beyond MAX_PATH the system needs the prefixed form, which it takes
  // literally: resolve relative parts and doubled separators first.
  const std::wstring full = FullPathOf(wide);
  if (full.empty()) return {};
  if (HasPrefix(full, L"\\\\?\\") || HasPrefix(full, L"\\\\.\\")) return full;
  if (HasPrefix(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool Win32Files::FileExists(const std::string& path) { return LookAt(path).kind == PathLook::File; }

PathLook Win32Files::LookAt(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return {PathLook::Unreachable, profile::Say(profile::Msg::PathCannotBeNamed)};
  const auto kind_of = [](DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathLook::Folder : PathLook::File;
  };
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return {kind_of(attributes), ""};
  DWORD error = GetLastError();
  // A file held open without sharing (a database file in use) refuses its
  // attributes; its directory entry still tells what it is.
  if (error == ERROR_SHARING_VIOLATION && wide.find_first_of(L"*?") == std::wstring::npos) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      return {kind_of(found.dwFileAttributes), ""};
    }
    error = GetLastError();
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {PathLook::Absent, ""};
  return {PathLook::Unreachable, SystemErrorText(error)};
}

std::unique_ptr<IniFile> Win32Files::OpenIni(const std::string& path) {
  return std::make_unique<Win32Ini>(IniPathOf(path));
}

std::optional<std::string> Win32Files::ReadBytes(const std::string& path, std::size_t limit) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return std::nullopt;
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= limit) {
    std::string read(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    DWORD got = 0;
    while (done < read.size() &&
           ReadFile(file, &read[done], static_cast<DWORD>(read.size() - done), &got, nullptr) &&
           got > 0)
      done += got;
    // A file that shrank meanwhile is read as far as it goes.
    read.resize(done);
    bytes = std::move(read);
  }
  CloseHandle(file);
  return bytes;
}

std::optional<FileHead> Win32Files::ReadHead(const std::string& path, std::size_t limit) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return std::nullopt;
  // Shared for writing and deleting: a program still writing its log is
  // never disturbed by the look.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileHead> head;
  LARGE_INTEGER size;
  FILETIME written;
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      GetFileTime(file, nullptr, nullptr, &written)) {
    FileHead read;
    read.written = (static_cast<FileTime>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    const auto whole = static_cast<unsigned long long>(size.QuadPart);
    read.cut = whole > limit;
    read.bytes.assign(static_cast<std::size_t>(read.cut ? limit : whole), '\0');
    std::size_t done = 0;
    DWORD got = 0;
    while (done < read.bytes.size() &&
           ReadFile(file, &read.bytes[done], static_cast<DWORD>(read.bytes.size() - done), &got,
                    nullptr) &&
           got > 0)
      done += got;
    read.bytes.resize(done);
    head = std::move(read);
  }
  CloseHandle(file);
  return head;
}

std::string Win32Files::AnsiToUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                        nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], count);
  return Narrow(wide);
}

std::string Win32Files::ModulePath() { return ModuleFileName(MAX_PATH); }

std::string ModuleFileName(std::size_t first_buffer_chars) {
  std::wstring buffer(first_buffer_chars ? first_buffer_chars : 1, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A cut name fills the buffer exactly (older systems set no error then).
    if (length < buffer.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      return Narrow(buffer.data(), length);
    if (buffer.size() >= kLongestPath) return {};
    buffer.resize(buffer.size() * 2 > kLongestPath ? kLongestPath : buffer.size() * 2);
  }
}

}  // namespace velkor::platform::win32
