#include "ui/win32/CheckConsole.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/Wide.h"
#include "profile/Text.h"

namespace velkor::ui::win32 {

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// The console of the program that started us, when there is one. A GUI
// program has none of its own; one started with its output redirected has a
// handle without a console.
HANDLE ParentOutput(DWORD which) {
  AttachConsole(ATTACH_PARENT_PROCESS);
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return handle;
}

// Writes all of `text`, in pieces: a console takes a limited amount at once,
// and a pipe may take less than offered. False when anything is refused (a
// full disk, a pipe nobody reads, a handle not open for writing).
bool WriteText(HANDLE handle, const std::string& text) {
  constexpr std::size_t kPiece = 8192;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(text);
    for (std::size_t done = 0; done < wide.size();) {
      const DWORD piece = static_cast<DWORD>(std::min(kPiece, wide.size() - done));
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data() + done, piece, &written, nullptr) || written == 0)
        return false;
      done += written;
    }
    return true;
  }
  for (std::size_t done = 0; done < text.size();) {
    const DWORD piece = static_cast<DWORD>(std::min(kPiece, text.size() - done));
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, piece, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

bool WriteFileUtf8(const std::string& path, const std::string& text) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = WriteText(file, text);
  return CloseHandle(file) && ok;
}

}  // namespace

bool WriteStandardError(const std::string& text) {
  const HANDLE err = ParentOutput(STD_ERROR_HANDLE);
  return err && WriteText(err, text);
}

std::vector<std::string> ProgramArguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(Narrow(argv[i]));
  if (argv) LocalFree(argv);
  return args;
}

std::uint32_t RunCommandLine(const CommandLine& line, platform::Platform& platform,
                             const std::string& title) {
  if (line.mode == CommandLine::Usage) {
    const std::string text = line.problem + "\r\n" + kUsageText;
    if (WriteStandardError(text)) return kUsageExitCode;
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
    return kUsageExitCode;
  }
  const CheckResult result = RunUnattendedCheck(platform, line.format);
  if (!line.out_file.empty()) {
    if (WriteFileUtf8(line.out_file, result.report)) return result.exit_code;
    // Standard error says why the exit code says what it says; nothing more
    // can be done when that fails too.
    WriteStandardError("Cannot write the report to " + profile::VisibleText(line.out_file) +
                       "\r\n");
    return result.exit_code | kReportNotWritten;
  }
  // No standard output at all (started without a console or a redirection),
  // or one that takes nothing: the report is lost, and the exit code says so.
  const HANDLE out = ParentOutput(STD_OUTPUT_HANDLE);
  if (out && WriteText(out, result.report)) return result.exit_code;
  WriteStandardError("Cannot write the report to standard output\r\n");
  return result.exit_code | kReportNotWritten;
}

bool CopyTextToClipboard(void* owner_window, const std::string& text) {
  const std::wstring wide = Wide(text);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (!memory) return false;
  auto* target = static_cast<wchar_t*>(GlobalLock(memory));
  std::copy(wide.begin(), wide.end(), target);
  target[wide.size()] = L'\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(static_cast<HWND>(owner_window))) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(memory);
  return ok;
}

}  // namespace velkor::ui::win32
