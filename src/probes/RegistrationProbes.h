// The product's registration in the registry: whether its keys exist, the
// server flag and the recorded installation folder. Each call opens the key
// afresh, without creating it, and changes nothing.
#pragma once
#include <string>

#include "platform/RegistryBackend.h"
#include "probes/Finding.h"
#include "profile/ProductProfile.h"

namespace velkor::probes {

// "HKEY_LOCAL_MACHINE\SOFTWARE\..." as the registry editor names the key.
std::string KeyText(profile::RegRoot root, const std::string& path);
std::string KeyText(const profile::RegKeyName& key);
// Why a key did not open for reading: that it is absent, or that it could not
// be opened for reading, with the system's text.
std::string KeyProblem(const std::string& key_text, const platform::KeyOpening& opening);

// Whether the key opens for reading, and when not, why. A key that exists
// but refuses even reading counts as absent.
Finding LookForKey(platform::RegistryBackend& registry, const profile::RegKeyName& key);
bool KeyExists(platform::RegistryBackend& registry, const profile::RegKeyName& key);

// The server flag of the ZUV key as stored; empty when the key or the value is
// missing. A value of a non-string type raises the registry read error.
std::string ReadServerFlag(platform::RegistryBackend& registry);

// A text read from a registry value, and why it is empty when it is.
struct ValueText {
  std::string text;
  std::string why_empty;  // the key absent or refused, the value missing, or empty
};

// The installation folder recorded in the VELKOR key, unchanged (no trimming);
// empty when the key or the value is missing. Raises as ReadServerFlag does.
std::string ReadInstallFolder(platform::RegistryBackend& registry);
ValueText LookUpInstallFolder(platform::RegistryBackend& registry);

}  // namespace velkor::probes
