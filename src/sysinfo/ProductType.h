// Product type, suite and service pack: from the extended version record where
// the system answers it, else from the product options in the registry (the
// legacy path of systems older than the extended query).
#pragma once
#include <cstdint>
#include <string>

#include "platform/RegistryBackend.h"
#include "platform/VersionQuery.h"

namespace velkor::sysinfo {

// wProductType values.
inline constexpr std::uint8_t kNtWorkstation = 1;
inline constexpr std::uint8_t kNtDomainController = 2;
inline constexpr std::uint8_t kNtServer = 3;

struct ProductTypeInfo {
  bool isServer = false;
  std::string productType;
  std::string suite;
  std::string servicePack;
};

// The suite names the mask holds for this product type code, joined with no
// separator: for a workstation only "Personal" and "Home Edition" count.
std::string SuiteText(std::uint8_t productTypeCode, std::uint32_t minor, std::uint16_t suiteMask);

// From an answered extended query. Only a workstation counts as no server.
ProductTypeInfo ProductTypeFromExtended(const platform::OsVersionInfoEx& info);

// Upper case of the letters a to z only, whatever the system's language.
std::string UpperAsciiLetters(std::string text);

inline constexpr const char* kProductOptionsKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
inline constexpr const char* kWindowsKey = "SYSTEM\\CurrentControlSet\\Control\\Windows";

// The legacy path: reads ProductType, SuiteMask and CSDVersion under
// HKEY_LOCAL_MACHINE. Both keys are opened with creation allowed, so a missing
// one is created empty. A value of a non-string type raises the registry read
// error, which is left to the caller; the accessor is released either way.
ProductTypeInfo LegacyProductType(platform::RegistryBackend& registry);

}  // namespace velkor::sysinfo
