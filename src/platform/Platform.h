// The system services the wizard uses, gathered for the window objects.
#pragma once
#include "platform/Database.h"
#include "platform/FileSystem.h"
#include "platform/Firewall.h"
#include "platform/MachineFacts.h"
#include "platform/Network.h"
#include "platform/ProcessLauncher.h"
#include "platform/RegistryBackend.h"
#include "platform/ServiceControl.h"
#include "platform/Threads.h"
#include "platform/VersionQuery.h"

namespace velkor::platform {

struct Platform {
  RegistryBackend& registry;
  FileSystem& files;
  VersionQuery& version;
  DbConnectionFactory& databases;
  ProcessLauncher& processes;
  Threads& threads;
  Network& network;
  // The services and the firewall of this machine, looked at when the
  // connection settings name it as the server. Absent (a harness that does
  // not serve them): that look says it could not ask.
  ServiceControl* services = nullptr;
  Firewall* firewall = nullptr;
  // What the SQL Server setup asks of this machine (space, memory, the
  // Windows Installer's version, names). Absent: the look before a setup
  // leaves those questions out.
  MachineFacts* machine = nullptr;
};

}  // namespace velkor::platform
