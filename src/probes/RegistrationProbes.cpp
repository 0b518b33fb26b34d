#include "probes/RegistrationProbes.h"

#include "platform/RegistryAccess.h"
#include "profile/Messages.h"

namespace velkor::probes {

namespace {

const char* RootText(profile::RegRoot root) {
  switch (root) {
    case profile::RegRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case profile::RegRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case profile::RegRoot::CurrentUser:
      break;
  }
  return "HKEY_CURRENT_USER";
}

ValueText ReadFromKey(platform::RegistryBackend& registry, const profile::RegKeyName& key,
                      const char* name) {
  platform::RegistryAccess reg(registry);
  reg.SelectRoot(key.root);
  const std::string key_text = KeyText(key);
  const platform::KeyOpening opening = reg.OpenForReading(key.path);
  if (opening.key == platform::kNoKey) {
    if (opening.absent || opening.error.empty())
      return {"", profile::Say(profile::Msg::KeyAbsentValueNotRead, key_text, name)};
    return {"", profile::Say(profile::Msg::KeyRefusedValueNotRead, key_text, opening.error, name)};
  }
  if (!reg.HasValue(name)) return {"", profile::Say(profile::Msg::KeyHasNoValue, key_text, name)};
  ValueText read{reg.ReadText(name), ""};
  if (read.text.empty()) read.why_empty = profile::Say(profile::Msg::ValueEmpty, name, key_text);
  return read;
}

}  // namespace

std::string KeyText(profile::RegRoot root, const std::string& path) {
  std::size_t start = 0;
  while (start < path.size() && path[start] == '\\') ++start;
  return std::string(RootText(root)) + "\\" + path.substr(start);
}

std::string KeyText(const profile::RegKeyName& key) { return KeyText(key.root, key.path); }

std::string KeyProblem(const std::string& key_text, const platform::KeyOpening& opening) {
  if (opening.absent || opening.error.empty()) return profile::Say(profile::Msg::KeyAbsent, key_text);
  return profile::Say(profile::Msg::KeyRefused, key_text, opening.error);
}

Finding LookForKey(platform::RegistryBackend& registry, const profile::RegKeyName& key) {
  platform::RegistryAccess reg(registry);
  reg.SelectRoot(key.root);
  const platform::KeyOpening opening = reg.OpenForReading(key.path);
  if (opening.key != platform::kNoKey) return Found();
  return NotFound(KeyProblem(KeyText(key), opening));
}

bool KeyExists(platform::RegistryBackend& registry, const profile::RegKeyName& key) {
  return LookForKey(registry, key).ok;
}

std::string ReadServerFlag(platform::RegistryBackend& registry) {
  return ReadFromKey(registry, profile::kZuvKey, profile::kServerValueRead).text;
}

std::string ReadInstallFolder(platform::RegistryBackend& registry) {
  return LookUpInstallFolder(registry).text;
}

ValueText LookUpInstallFolder(platform::RegistryBackend& registry) {
  return ReadFromKey(registry, profile::kVelkorKey, profile::kPathValueRead);
}

}  // namespace velkor::probes
