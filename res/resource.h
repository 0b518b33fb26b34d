// Resource identifiers of Sihirbaz.exe.
#pragma once

#define IDI_SIHIRBAZ 1
#define IDB_LOGO 101
