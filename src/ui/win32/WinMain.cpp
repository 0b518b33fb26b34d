// Start-up of Sihirbaz.exe: the wizard window as the main window, the restore
// window hidden beside it, and the message loop until the wizard window closes.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/win32/Wide.h"
#include "profile/ExeDir.h"
#include "resource.h"
#include "ui/ErrorReport.h"
#include "ui/RestoreView.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "probes/Report.h"
#include "ui/CheckMode.h"
#include "ui/win32/Boxes.h"
#include "ui/win32/CheckConsole.h"
#include "ui/win32/RestoreWindow.h"
#include "ui/win32/SystemServices.h"
#include "ui/win32/Win32WizardView.h"

using velkor::ui::Ctl;
using velkor::ui::Tfrm_SistemBilgileri;
using velkor::ui::win32::RestoreWindow;
using velkor::ui::win32::Win32WizardView;

namespace {

std::string ModulePath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return velkor::platform::win32::Narrow(path);
}

// Each button with its handler; the buttons without an action are left out.
void WireHandlers(Win32WizardView& view, Tfrm_SistemBilgileri& form) {
  using Handler = void (Tfrm_SistemBilgileri::*)();
  const struct {
    Ctl button;
    Handler handler;
  } bindings[] = {
      {Ctl::btn_ileri, &Tfrm_SistemBilgileri::btn_ileriClick},
      {Ctl::btn_iptal, &Tfrm_SistemBilgileri::btn_iptalClick},
      {Ctl::cxButton1, &Tfrm_SistemBilgileri::cxButton1Click},
      {Ctl::cxButton2, &Tfrm_SistemBilgileri::cxButton2Click},
      {Ctl::cxButton3, &Tfrm_SistemBilgileri::cxButton3Click},
      {Ctl::cxButton4, &Tfrm_SistemBilgileri::cxButton4Click},
      {Ctl::cxButton5, &Tfrm_SistemBilgileri::cxButton5Click},
      {Ctl::cxButton6, &Tfrm_SistemBilgileri::cxButton6Click},
      {Ctl::cxButton7, &Tfrm_SistemBilgileri::cxButton7Click},
      {Ctl::cxButton9, &Tfrm_SistemBilgileri::cxButton9Click},
      {Ctl::cxButton10, &Tfrm_SistemBilgileri::cxButton10Click},
      {Ctl::cxButton11, &Tfrm_SistemBilgileri::cxButton11Click},
      {Ctl::cxButton12, &Tfrm_SistemBilgileri::cxButton12Click},
      {Ctl::cxButton13, &Tfrm_SistemBilgileri::cxButton13Click},
      {Ctl::cxButton14, &Tfrm_SistemBilgileri::cxButton14Click},
      {Ctl::cxButton15, &Tfrm_SistemBilgileri::cxButton15Click},
  };
  for (const auto& binding : bindings) {
    const Handler handler = binding.handler;
    view.OnClick(binding.button, [&form, handler] { (form.*handler)(); });
  }
  view.OnAction1([&form] { form.Action1Execute(); });
}

// The restore window's boxes: the same information box as the wizard's.
class Win32RestoreView : public velkor::ui::RestoreView {
 public:
  explicit Win32RestoreView(std::string title) : title_(std::move(title)) {}
  void ShowInfo(const std::string& text) override {
    velkor::ui::win32::ShowInfoBox(title_, text);
  }

 private:
  std::string title_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const std::string title = velkor::profile::ApplicationTitleOf(ModulePath());
  // The task bar shows the application's title, as the window system's
  // application object would.
  auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SIHIRBAZ), IMAGE_ICON,
                                            32, 32, LR_DEFAULTCOLOR));
  // The logo is stretched into its 33 x 33 box once, when loaded.
  auto logo = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_LOGO), IMAGE_BITMAP, 33, 33, LR_DEFAULTCOLOR));

  velkor::ui::win32::SystemServices services = velkor::ui::win32::MakeSystemServices();
  velkor::platform::Platform platform = services.View();

  // With arguments the program runs the checks unattended (or explains its
  // usage) and never shows the wizard window.
  const velkor::ui::CommandLine command_line =
      velkor::ui::ParseCommandLine(velkor::ui::win32::ProgramArguments());
  if (command_line.mode != velkor::ui::CommandLine::Window) {
    if (logo) DeleteObject(logo);
    if (icon) DestroyIcon(icon);
    return static_cast<int>(velkor::ui::win32::RunCommandLine(command_line, platform, title));
  }

  Win32WizardView view(title);
  if (!view.Create(icon, logo)) return 1;
  int exit_code = 0;
  {
    Tfrm_SistemBilgileri form(view, platform);
    WireHandlers(view, form);
    // The rows as they stand, as text a support person can paste into a ticket.
    view.AddSystemMenuItem("Raporu Kopyala", [&view, &form] {
      const auto report = velkor::probes::CollectReport(view, form.rows_shown());
      velkor::ui::win32::CopyTextToClipboard(view.Handle(), velkor::probes::FormatReport(report));
    });
    // An error in FormCreate is reported and the window is shown all the same.
    view.RunEvent([&form] { form.FormCreate(); });

    // The restore window, created hidden; the shortcut shows it modally.
    Win32RestoreView restore_view(title);
    velkor::ui::TForm2 form2(restore_view, platform);
    RestoreWindow restore;
    restore.on_button1 = [&form2, &title] {
      // The restore reports its own failures; anything else goes to the
      // default error report rather than out of the window procedure.
      try {
        form2.Button1Click();
      } catch (const std::exception& error) {
        velkor::ui::win32::ShowErrorBox(title, velkor::ui::ErrorReportText(error.what()));
      }
    };
    restore.Create(view.Font(), icon);
    view.SetRestoreWindow(&restore);

    view.Show(show_command == SW_SHOWDEFAULT ? SW_SHOWNORMAL : show_command);
    exit_code = view.RunMessageLoop();
    view.SetRestoreWindow(nullptr);
    restore.Destroy();
  }
  if (logo) DeleteObject(logo);
  if (icon) DestroyIcon(icon);
  return exit_code;
}
