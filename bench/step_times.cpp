// Times each step of a run with the real system services and no window:
// prints one line per step, "step N: S seconds", and the total.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "ui/HeadlessView.h"
#include "ui/WizardWindow.h"
#include "ui/win32/SystemServices.h"

int main() {
  auto services = velkor::ui::win32::MakeSystemServices();
  velkor::platform::Platform platform = services.View();
  velkor::ui::HeadlessView view(platform.threads);
  velkor::ui::WizardWindow window(view, platform);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (int step = 1; step <= velkor::ui::LastCheckedRow(); ++step) {
    const auto before = Clock::now();
    try {
      window.PresentRow(step);
    } catch (const std::exception& error) {
      std::printf("step %d: stopped: %s\n", step, error.what());
      return 1;
    }
    const std::chrono::duration<double> took = Clock::now() - before;
    std::printf("step %d: %.3f s\n", step, took.count());
  }
  const std::chrono::duration<double> total = Clock::now() - start;
  std::printf("total: %.3f s\n", total.count());
  return 0;
}
