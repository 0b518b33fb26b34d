// Start-up of Sihirbaz.exe: the wizard window as the main window, the restore
// window hidden beside it, and the message loop until the wizard window
// closes. With arguments the program runs the checks unattended instead.
#include <windows.h>

#include <string>

#include "platform/win32/Win32Files.h"
#include "profile/ExeDir.h"
#include "resource.h"
#include "ui/CheckMode.h"
#include "ui/Report.h"
#include "ui/RestoreWindow.h"
#include "ui/StartErrors.h"
#include "ui/WizardWindow.h"
#include "ui/win32/CheckConsole.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/LateLibraries.h"
#include "ui/win32/StartErrorOutput.h"
#include "ui/win32/SystemServices.h"
#include "ui/win32/Win32RestoreView.h"
#include "ui/win32/Win32WizardView.h"

using velkor::ui::Ctl;
using velkor::ui::WizardWindow;
using velkor::ui::win32::Win32RestoreView;
using velkor::ui::win32::Win32WizardView;

namespace {

// A window that could not be made ends the program, never silently: the
// system's reason on standard error (or in the event log) and in a box, and
// an exit code of its own.
int WindowNotOpened(const std::string& title, velkor::ui::ProgramWindow window, DWORD error) {
  velkor::ui::win32::SystemStartErrorOutput output;
  return static_cast<int>(velkor::ui::ReportWindowNotOpened(
      output, title, window, velkor::ui::win32::StartErrorReason(error)));
}

// The wizard window with everything it needs, from creation to the end of
// its message loop.
int RunWizard(const std::string& title, velkor::platform::Platform& platform, HICON icon,
              HBITMAP logo, int show_command) {
  Win32WizardView view(title);
  if (!view.Create(icon, logo))
    return WindowNotOpened(title, velkor::ui::ProgramWindow::Wizard, GetLastError());
  WizardWindow window(view, platform);
  view.OnButton([&window](Ctl button) { window.OnPress(button); });
  view.OnRestoreShortcut([&window] { window.OnRestoreShortcut(); });
  // The rows as they stand, as text a support person can paste into a ticket.
  view.AddSystemMenuItem("Raporu Kopyala", [&view, &window] {
    auto report = velkor::ui::CollectReport(view, window.rows_shown(), window.reasons(),
                                            window.causes());
    // On the server, whether clients reach the instance, as the last run found it.
    report.clients = window.clients();
    velkor::ui::win32::CopyTextToClipboard(view.Handle(), velkor::ui::FormatReport(report));
  });
  // An error while the panel is filled is reported and the window is shown all the same.
  view.RunEvent([&window] { window.OnCreate(); });

  // The restore window, created hidden; the shortcut shows it modally.
  Win32RestoreView restore_view(title);
  velkor::ui::RestoreWindow restore(restore_view, platform);
  restore_view.OnRestorePressed([&restore] { restore.OnRestorePressed(); });
  if (!restore_view.Create(view.Handle(), icon))
    return WindowNotOpened(title, velkor::ui::ProgramWindow::Restore, GetLastError());
  view.SetRestoreWindow(&restore_view);

  view.Show(show_command == SW_SHOWDEFAULT ? SW_SHOWNORMAL : show_command);
  const int exit_code = view.RunMessageLoop();
  view.SetRestoreWindow(nullptr);
  return exit_code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // The task bar and every box show the application's title, as the window
  // system's application object would.
  const std::string title =
      velkor::profile::ApplicationTitleOf(velkor::platform::win32::ModuleFileName(MAX_PATH));
  velkor::ui::win32::SystemServices services = velkor::ui::win32::MakeSystemServices();
  velkor::platform::Platform platform = services.View();

  // With arguments the program runs the checks unattended (or explains its
  // usage) and never shows the wizard window.
  const velkor::ui::CommandLine command_line =
      velkor::ui::ParseCommandLine(velkor::ui::win32::ProgramArguments());
  if (command_line.mode != velkor::ui::CommandLine::Window)
    return static_cast<int>(velkor::ui::win32::RunCommandLine(command_line, platform, title));

  velkor::ui::win32::InitCommonControlsLate();
  // Shared: the icon belongs to the window classes and is never destroyed.
  auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SIHIRBAZ), IMAGE_ICON,
                                            32, 32, LR_DEFAULTCOLOR | LR_SHARED));
  // The logo at its own size; the window resizes it smoothly into its box at
  // the display's DPI.
  auto logo = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_LOGO), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  const int exit_code = RunWizard(title, platform, icon, logo, show_command);
  if (logo) DeleteObject(logo);
  return exit_code;
}
