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

// Notes the first key of the tree refused for want of rights.
void NoteRefusal(KeyDeletion& deletion, const std::string& path, const std::string& error) {
  if (!deletion.refused_key.empty()) return;
  deletion.refused_key = path;
  deletion.error = error;
}

// Deletes the opened key (at `path` from the root) with everything under it.
// Each subkey is opened through its parent's handle, as itself: the walk
// never leaves the tree it started in, whatever links it holds or an
// attacker adds meanwhile.
bool DeleteTree(RegistryBackend& backend, RegRoot root, KeyHandle key, const std::string& path,
                int depth, KeyDeletion& deletion) {
  // Registry paths nest at most 512 levels; stop well before the stack does.
  if (depth > 600) return false;
  if (!backend.IsLink(key)) {
    for (const auto& name : backend.SubkeyNames(key)) {
      const std::string child_path = path + "\\" + name;
      const KeyOpening child = backend.OpenForDelete(root, key, name);
      if (child.key == kNoKey) {
        if (child.denied) NoteRefusal(deletion, child_path, child.error);
        continue;
      }
      DeleteTree(backend, root, child.key, child_path, depth + 1, deletion);
      backend.Close(child.key);
    }
  }
  const std::uint32_t error = backend.DeleteKey(key);
  if (error == kErrorAccessDenied) NoteRefusal(deletion, path, backend.ErrorText(error));
  return error == 0;
}

}  // namespace

std::string WriteErrorText(const std::string& name) {
  return Quoted("Failed to set data for '%s'", name);
}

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

KeyOpening RegistryAccess::Open(const std::string& path, bool create, KeyAccess access) {
  KeyOpening opening = backend_.Open(root_, FromRoot(path), create, access);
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
    throw AppError(WriteErrorText(name));
}

KeyDeletion RegistryAccess::DeletePath(const std::string& path) {
  KeyDeletion deletion;
  const std::string relative = FromRoot(path);
  // Never the root itself.
  if (relative.empty()) return deletion;
  const KeyOpening key = backend_.OpenForDelete(root_, kNoKey, relative);
  if (key.key == kNoKey) {
    if (key.denied) NoteRefusal(deletion, relative, key.error);
    return deletion;
  }
  deletion.deleted = DeleteTree(backend_, root_, key.key, relative, 0, deletion);
  backend_.Close(key.key);
  return deletion;
}

void RegistryAccess::ClosePath() {
  if (key_ == kNoKey) return;
  backend_.Close(key_);
  key_ = kNoKey;
}

}  // namespace velkor::platform
