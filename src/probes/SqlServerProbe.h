// Whether SQL Server 2005 Express is installed, from two Windows Installer
// product registrations and the Add/Remove Programs cache. Reads only.
#pragma once
#include "platform/RegistryBackend.h"
#include "probes/Finding.h"

namespace velkor::probes {

// One registry accessor serves the whole probe, so a product key that opened
// stays open (and is read again) when the next one does not open. A product
// name of a non-string type raises the registry read error.
bool SqlServerExpressInstalled(platform::RegistryBackend& registry);
// The same probe, and when it finds nothing, what each of the three keys held.
Finding LookForSqlServerExpress(platform::RegistryBackend& registry);

}  // namespace velkor::probes
