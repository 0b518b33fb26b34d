// The system services the wizard uses, gathered for the window objects.
#pragma once
#include "platform/Database.h"
#include "platform/FileSystem.h"
#include "platform/Network.h"
#include "platform/ProcessLauncher.h"
#include "platform/RegistryBackend.h"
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
};

}  // namespace velkor::platform
