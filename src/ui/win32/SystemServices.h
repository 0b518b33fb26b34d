// The Win32 adapters behind platform::Platform, made once at start-up and kept
// for the life of the program.
#pragma once
#include <memory>

#include "platform/Platform.h"

namespace velkor::ui::win32 {

struct SystemServices {
  std::unique_ptr<platform::RegistryBackend> registry;
  std::unique_ptr<platform::FileSystem> files;
  std::unique_ptr<platform::VersionQuery> version;
  std::unique_ptr<platform::DbConnectionFactory> databases;
  std::unique_ptr<platform::ProcessLauncher> processes;
  std::unique_ptr<platform::Threads> threads;
  std::unique_ptr<platform::Network> network;
  std::unique_ptr<platform::ServiceControl> services;
  std::unique_ptr<platform::Firewall> firewall;
  std::unique_ptr<platform::MachineFacts> machine;

  platform::Platform View() {
    return {*registry, *files,   *version,       *databases,     *processes,
            *threads,  *network, services.get(), firewall.get(), machine.get()};
  }
};

// The real system: registry, files and INI, version query, ODBC, processes and
// the network (Winsock), the services and the firewall, and the machine's
// facts a setup asks about.
SystemServices MakeSystemServices();

}  // namespace velkor::ui::win32
