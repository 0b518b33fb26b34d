#include "ui/RestoreWindow.h"

#include <exception>
#include <string>

#include "profile/ExeDir.h"

namespace velkor::ui {

namespace {

constexpr const char* kRestoreDone = "Attach Yapıldı";
constexpr const char* kRestoreFailed = "Hata Oluştu";

}  // namespace

RestoreWindow::RestoreWindow(RestoreView& view, platform::Platform& platform)
    : view_(view), platform_(platform), restore_(platform.databases) {}

void RestoreWindow::OnRestorePressed() {
  const std::string exeDir = profile::ExeDirOf(platform_.files.ModulePath());
  try {
    // The restore may take minutes: the window stays painted meanwhile.
    platform::RunWaiting(platform_.threads, view_, [&] { restore_.Run(exeDir); });
  } catch (const std::exception& error) {
    // The two parts are joined by a carriage return alone, without a line feed.
    view_.ShowInfo(std::string(kRestoreFailed) + "\r" + error.what());
    return;
  }
  // The connection stays open for the next press, whatever the outcome.
  view_.ShowInfo(kRestoreDone);
}

}  // namespace velkor::ui
