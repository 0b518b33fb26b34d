#include "platform/ViewKey.h"

#include "platform/RegistryAccess.h"
#include "profile/Text.h"

namespace velkor::platform {

namespace {

// Values are read whole up to this size; a larger one is not read.
constexpr std::uint32_t kLargestValue = 1u << 20;

}  // namespace

ViewKey::ViewKey(RegistryBackend& registry, const std::string& path, RegView view)
    : registry_(registry),
      opening_(registry.OpenInView(profile::RegRoot::LocalMachine, path, view)) {}

ViewKey::~ViewKey() {
  if (open()) registry_.Close(opening_.key);
}

bool ViewKey::Number(const std::string& name, std::uint32_t& out) {
  if (!open()) return false;
  const ValueData data = registry_.QueryData(opening_.key, name, 4);
  if (!data.ok || data.type != kRegDword || data.bytes.size() < 4) return false;
  out = static_cast<std::uint32_t>(data.bytes[0]) | static_cast<std::uint32_t>(data.bytes[1]) << 8 |
        static_cast<std::uint32_t>(data.bytes[2]) << 16 |
        static_cast<std::uint32_t>(data.bytes[3]) << 24;
  return true;
}

std::string ViewKey::Text(const std::string& name) {
  if (!open()) return {};
  const ValueInfo info = registry_.QueryInfo(opening_.key, name);
  if (!info.exists || (info.type != kRegSz && info.type != kRegExpandSz) ||
      info.size > kLargestValue)
    return {};
  const ValueData data = registry_.QueryData(opening_.key, name, info.size);
  if (!data.ok) return {};
  return profile::TrimText(DecodeRegistryString(data.bytes));
}

std::vector<std::string> ViewKey::Texts(const std::string& name) {
  std::vector<std::string> texts;
  if (!open()) return texts;
  const ValueInfo info = registry_.QueryInfo(opening_.key, name);
  if (!info.exists || info.type != kRegMultiSz || info.size > kLargestValue) return texts;
  const ValueData data = registry_.QueryData(opening_.key, name, info.size);
  if (!data.ok) return texts;
  // UTF-16 strings, each ended by a NUL; an odd last byte is ignored.
  std::vector<std::uint8_t> one;
  for (std::size_t at = 0; at + 1 < data.bytes.size(); at += 2) {
    if (data.bytes[at] == 0 && data.bytes[at + 1] == 0) {
      if (!one.empty()) texts.push_back(DecodeRegistryString(one));
      one.clear();
      continue;
    }
    one.push_back(data.bytes[at]);
    one.push_back(data.bytes[at + 1]);
  }
  if (!one.empty()) texts.push_back(DecodeRegistryString(one));
  return texts;
}

}  // namespace velkor::platform
