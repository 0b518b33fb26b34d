#include "ui/win32/CheckConsole.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/ProcessLauncher.h"
#include "platform/win32/Wide.h"
#include "profile/DeviceName.h"
#include "profile/Messages.h"
#include "profile/Text.h"
#include "ui/InstallMode.h"
#include "ui/OpenClientsMode.h"

namespace velkor::ui::win32 {

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// The console of the program that started us, when there is one. A window
// program has none of its own; one started with its output redirected has a
// handle without a console. A console program has its own already, and the
// attaching fails harmlessly.
HANDLE ParentOutput(DWORD which) {
  AttachConsole(ATTACH_PARENT_PROCESS);
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return handle;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle && GetConsoleMode(handle, &mode);
}

// Writes all of `text`, in pieces: a console takes a limited amount at once,
// and a pipe may take less than offered. False when anything is refused (a
// full disk, a pipe nobody reads, a handle not open for writing).
bool WriteText(HANDLE handle, const std::string& text) {
  constexpr std::size_t kPiece = 8192;
  if (IsConsole(handle)) {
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

// The report goes to a file of its own beside `path` first and takes the
// name only once it is whole: whatever stops the program meanwhile, no
// half-written report stands under that name, and an earlier one stays.
//
// A device (`NUL`, `CON`, `COM1`, `\\.\...`; profile::IsDeviceName) takes no
// rename: the report is written to it directly, as a batch file's `/out NUL`
// expects (the exit code kept, the report dropped). Should the system open
// such a name as a disk file (Windows 11 reads `nul.txt` as a file), it is
// written as a file.
bool WriteFileUtf8(const std::string& path, const std::string& text) {
  const std::wstring target = Wide(path);
  if (profile::IsDeviceName(path)) {
    const HANDLE device = CreateFileW(target.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device != INVALID_HANDLE_VALUE) {
      if (GetFileType(device) != FILE_TYPE_DISK) {
        const bool written = WriteText(device, text);
        return CloseHandle(device) != FALSE && written;
      }
      CloseHandle(device);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return false;
    }
  }
  const std::wstring beside =
      target + Wide("." + std::to_string(GetCurrentProcessId()) + ".part");
  const HANDLE file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteText(file, text) && FlushFileBuffers(file);
  const bool closed = CloseHandle(file) != FALSE;
  if (written && closed &&
      MoveFileExW(beside.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileW(beside.c_str());
  return false;
}

// ---- Ctrl+C, Ctrl+Break and the console closed -----------------------------

// Set by the console's control handler (a thread the system starts), read by
// the run between its rows and in its waits.
std::atomic<bool> stop_requested{false};
// Set once the program has done with the run and its report: the system ends
// a program as soon as its handler returns from the console's closing, so
// the handler waits for this first (the system allows about five seconds).
HANDLE run_finished = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      stop_requested.store(true);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      stop_requested.store(true);
      if (run_finished) WaitForSingleObject(run_finished, 4000);
      return TRUE;
    default:
      return FALSE;
  }
}

// The handler in place for as long as the check runs and its report is
// written; the run is over for the handler when this ends.
class ConsoleControl {
 public:
  ConsoleControl() {
    run_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  }
  ~ConsoleControl() {
    if (run_finished) SetEvent(run_finished);
  }
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;
};

// One line on a console's standard error naming the row being checked,
// written over itself and erased at the end, so that the console keeps only
// the report. Nothing when standard error is a file or a pipe.
class ProgressLine {
 public:
  ProgressLine() {
    const HANDLE err = ParentOutput(STD_ERROR_HANDLE);
    if (IsConsole(err)) err_ = err;
  }
  ~ProgressLine() { Erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const std::string& text) {
    if (!err_) return;
    std::wstring line = L"\r" + Wide(profile::VisibleText(text));
    const std::size_t length = line.size() - 1;
    if (length < shown_) line.append(shown_ - length, L' ');
    line += L'\r';
    shown_ = std::max(shown_, length);
    DWORD written = 0;
    WriteConsoleW(err_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  void Erase() {
    if (!err_ || shown_ == 0) return;
    const std::wstring blank = L"\r" + std::wstring(shown_, L' ') + L"\r";
    DWORD written = 0;
    WriteConsoleW(err_, blank.data(), static_cast<DWORD>(blank.size()), &written, nullptr);
    shown_ = 0;
  }

 private:
  HANDLE err_ = nullptr;
  std::size_t shown_ = 0;
};

}  // namespace

bool WriteStandardError(const std::string& text) {
  const HANDLE err = ParentOutput(STD_ERROR_HANDLE);
  return err && WriteText(err, text);
}

std::vector<std::string> ProgramArguments() {
  return platform::SplitArguments(Narrow(GetCommandLineW()));
}

std::uint32_t RunCommandLine(const CommandLine& line, platform::Platform& platform,
                             const std::function<void(const std::string&)>& usage_elsewhere) {
  // Everything from here on speaks the language the command line asked for.
  profile::SetLanguage(line.language);
  if (line.mode == CommandLine::Usage) {
    const std::string text = line.problem + "\r\n" + UsageText();
    if (!WriteStandardError(text) && usage_elsewhere) usage_elsewhere(text);
    return kUsageExitCode;
  }
  ConsoleControl control;
  CheckResult result;
  {
    ProgressLine progress;
    const auto stop = [] { return stop_requested.load(); };
    if (line.mode == CommandLine::Install) {
      const auto show = [&progress](const std::string& text) { progress.Show(text); };
      result = RunUnattendedInstall(platform, line.format, line.force, {show, stop});
    } else {
      RunObserver observer;
      observer.checking = [&progress](int row) { progress.Show(CheckingText(row)); };
      observer.stop_requested = stop;
      observer.doing = [&progress](const std::string& what) { progress.Show(what); };
      result = line.mode == CommandLine::OpenClients
                   ? RunOpeningToClients(platform, line.format, observer)
                   : RunUnattendedCheck(platform, line.format, observer);
    }
  }
  if (result.interrupted) {
    WriteStandardError(profile::Say(line.mode == CommandLine::Install
                                        ? profile::Msg::InstallInterrupted
                                        : profile::Msg::CheckInterrupted) +
                       "\r\n");
    return result.exit_code;
  }
  if (!line.out_file.empty()) {
    if (WriteFileUtf8(line.out_file, result.report)) return result.exit_code;
    // Standard error says why the exit code says what it says; nothing more
    // can be done when that fails too.
    WriteStandardError(
        profile::Say(profile::Msg::ReportNotWrittenTo, profile::VisibleText(line.out_file)) +
        "\r\n");
    return result.exit_code | kReportNotWritten;
  }
  // No standard output at all (started without a console or a redirection),
  // or one that takes nothing: the report is lost, and the exit code says so.
  const HANDLE out = ParentOutput(STD_OUTPUT_HANDLE);
  if (out && WriteText(out, result.report)) return result.exit_code;
  WriteStandardError(profile::Say(profile::Msg::ReportNotWrittenToOutput) + "\r\n");
  return result.exit_code | kReportNotWritten;
}

}  // namespace velkor::ui::win32
