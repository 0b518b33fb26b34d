#include "platform/RegistryAccess.h"

#include "platform/AppError.h"
#include "profile/Text.h"

namespace velkor::platform {

namespace {

std::string FromRoot(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size() && path[start] == '\\') ++start;
  return path.substr(start);
}

std::string Quoted(const char* format, const std::string& name) {
  std::string text(format);
  const auto at = text.find("%s");
  text.replace(at, 2, name);
  return text;
}

// Deletes the opened key with everything under it. Each subkey is opened
// through its parent's handle, as itself: the walk never leaves the tree it
// started in, whatever links it holds or an attacker adds meanwhile.
bool DeleteTree(RegistryBackend& backend, RegRoot root, KeyHandle key, int depth) {
  // Registry paths nest at most 512 levels; stop well before the stack does.
  if (depth > 600) return false;
  if (!backend.IsLink(key)) {
    for (const auto& name : backend.SubkeyNames(key)) {
      const KeyHandle child = backend.OpenForDelete(root, key, name);
      if (child == kNoKey) continue;
      DeleteTree(backend, root, child, depth + 1);
      backend.Close(child);
    }
  }
  return backend.DeleteKey(key);
}

}  // namespace

std::string DecodeRegistryString(const std::vector<std::uint8_t>& bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  return profile::Utf16ToUtf8(units);
}

std::vector<std::uint8_t> EncodeRegistryString(const std::string& text) {
  const std::u16string units = profile::Utf8ToUtf16(text);
  std::vector<std::uint8_t> bytes;
  bytes.reserve((units.size() + 1) * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

void RegistryAccess::SelectRoot(RegRoot root) {
  if (root == root_) return;
  ClosePath();
  root_ = root;
}

bool RegistryAccess::OpenPath(const std::string& path, bool create) {
  const KeyHandle key = backend_.Open(root_, FromRoot(path), create);
  if (key == kNoKey) return false;
  ClosePath();
  key_ = key;
  return true;
}

KeyOpening RegistryAccess::OpenExisting(const std::string& path) {
  KeyOpening opening = backend_.OpenExisting(root_, FromRoot(path));
  if (opening.key == kNoKey) return opening;
  ClosePath();
  key_ = opening.key;
  return opening;
}

bool RegistryAccess::HasValue(const std::string& name) {
  if (key_ == kNoKey) return false;
  return backend_.QueryInfo(key_, name).exists;
}

std::string RegistryAccess::ReadText(const std::string& name) {
  if (key_ == kNoKey) return {};
  const ValueInfo info = backend_.QueryInfo(key_, name);
  if (!info.exists || info.size == 0) return {};
  const ValueData data = backend_.QueryData(key_, name, info.size);
  if (!data.ok) throw AppError(Quoted("Failed to get data for '%s'", name));
  if (data.type != kRegSz && data.type != kRegExpandSz)
    throw AppError(Quoted("Invalid data type for '%s'", name));
  return DecodeRegistryString(data.bytes);
}

void RegistryAccess::WriteText(const std::string& name, const std::string& text) {
  if (key_ == kNoKey || !backend_.SetValue(key_, name, kRegSz, EncodeRegistryString(text)))
    throw AppError(Quoted("Failed to set data for '%s'", name));
}

bool RegistryAccess::DeletePath(const std::string& path) {
  const std::string relative = FromRoot(path);
  // Never the root itself.
  if (relative.empty()) return false;
  const KeyHandle key = backend_.OpenForDelete(root_, kNoKey, relative);
  if (key == kNoKey) return false;
  const bool deleted = DeleteTree(backend_, root_, key, 0);
  backend_.Close(key);
  return deleted;
}

void RegistryAccess::ClosePath() {
  if (key_ == kNoKey) return;
  backend_.Close(key_);
  key_ = kNoKey;
}

}  // namespace velkor::platform
