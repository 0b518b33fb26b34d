// Sihirbaz.exe's unattended check, built from the same code, with one
// difference: work that the program runs on threads of its own runs here in
// place, on the main thread, as the program itself does when no thread can be
// started. Under qemu-user the 32-bit Wine loader cannot run a program that
// keeps two or more threads besides its main one (the emulated threads share
// one descriptor table, so their thread-local storage gets mixed up and the
// process dies), and every database row starts such threads. This program
// lets the ring check the 32-bit build's rows, ODBC calls, report and exit
// code all the same.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/Threads.h"
#include "platform/win32/Win32Files.h"
#include "profile/ExeDir.h"
#include "ui/CheckMode.h"
#include "ui/win32/CheckConsole.h"
#include "ui/win32/SystemServices.h"

namespace {

class InPlaceThreads : public velkor::platform::Threads {
 public:
  bool Start(std::function<void()>) override { return false; }
  std::uint32_t TickMs() override { return GetTickCount(); }
  velkor::platform::UtcTime UtcNow() override {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }
  void SleepMs(std::uint32_t milliseconds) override { Sleep(milliseconds); }
  void WaitForAnEnd(std::uint32_t milliseconds) override {
    Sleep(milliseconds < 5 ? milliseconds : 5);
  }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::string title =
      velkor::profile::ApplicationTitleOf(velkor::platform::win32::ModuleFileName(MAX_PATH));
  velkor::ui::win32::SystemServices services = velkor::ui::win32::MakeSystemServices();
  services.threads = std::make_unique<InPlaceThreads>();
  velkor::platform::Platform platform = services.View();
  const velkor::ui::CommandLine command_line =
      velkor::ui::ParseCommandLine(velkor::ui::win32::ProgramArguments());
  if (command_line.mode == velkor::ui::CommandLine::Window) return 2;
  return static_cast<int>(velkor::ui::win32::RunCommandLine(command_line, platform, title));
}
