// Times each part of the look at the VELKOR server itself with the real
// system services: this machine's names, the instance's registry, the four
// services (the instance's, the Browser's and Windows Firewall's two, over
// one connection to the service manager, as the look asks them), and the
// firewall itself (through COM, which the look asks only where a firewall
// service is). Prints "NAME: S s" per part, twice: the first round pays
// for loading what each part needs, the second shows what a part costs.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "probes/ServerSide.h"
#include "ui/win32/SystemServices.h"

int main() {
  auto services = velkor::ui::win32::MakeSystemServices();
  velkor::platform::Platform platform = services.View();
  using Clock = std::chrono::steady_clock;
  const auto timed = [](const char* name, const auto& part) {
    const auto before = Clock::now();
    part();
    const std::chrono::duration<double> took = Clock::now() - before;
    std::printf("%s: %.4f s\n", name, took.count());
  };
  for (int round = 1; round <= 2; ++round) {
    std::printf("round %d\n", round);
    timed("names", [&] { platform.network.ThisMachine(); });
    timed("registry", [&] { velkor::probes::ReadInstanceConfig(platform.registry); });
    timed("services", [&] {
      platform.services->QueryEach({"MSSQL$VELKOR2010", "SQLBrowser", "MpsSvc", "SharedAccess"});
    });
    timed("firewall", [&] { platform.firewall->Look({"", 1433}); });
  }
  return 0;
}
