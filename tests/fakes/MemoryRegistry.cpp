#include "fakes/MemoryRegistry.h"

#include "platform/RegistryAccess.h"

namespace velkor::fakes {

namespace {

std::string Lower(const std::string& s) {
  std::string out = s;
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string Strip(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size() && path[start] == '\\') ++start;
  std::string out = path.substr(start);
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

std::string MemoryRegistry::Id(RegRoot root, const std::string& path) {
  return std::to_string(static_cast<int>(root)) + "|" + Lower(Strip(path));
}

void MemoryRegistry::AddKey(RegRoot root, const std::string& path) {
  const std::string p = Strip(path);
  std::size_t pos = 0;
  while (true) {
    pos = p.find('\\', pos);
    const std::string part = pos == std::string::npos ? p : p.substr(0, pos);
    if (!part.empty()) {
      keys_[Id(root, part)];
      display_.emplace(Id(root, part), part);
    }
    if (pos == std::string::npos) break;
    ++pos;
  }
}

void MemoryRegistry::AddId(const std::string& id) {
  const std::size_t bar = id.find('|');
  std::size_t pos = bar + 1;
  while (pos <= id.size()) {
    std::size_t next = id.find('\\', pos);
    if (next == std::string::npos) next = id.size();
    const std::string part = id.substr(0, next);
    if (next > bar + 1) {
      keys_[part];
      display_.emplace(part, part.substr(bar + 1));
    }
    pos = next + 1;
  }
}

void MemoryRegistry::AddLink(RegRoot root, const std::string& path, RegRoot target_root,
                             const std::string& target_path) {
  AddKey(root, path);
  links_[Id(root, path)] = Id(target_root, target_path);
}

std::string MemoryRegistry::Resolve(const std::string& start, const std::string& path,
                                    bool follow_last) const {
  const std::string names = Lower(Strip(path));
  std::string current = start;
  std::size_t pos = 0;
  while (pos < names.size()) {
    std::size_t next = names.find('\\', pos);
    const bool last = next == std::string::npos;
    if (last) next = names.size();
    if (next > pos) {
      if (current.back() != '|') current += '\\';
      current += names.substr(pos, next - pos);
      // Links may point at links; the system gives up after a few.
      for (int hops = 0; (!last || follow_last) && hops < 16; ++hops) {
        const auto link = links_.find(current);
        if (link == links_.end()) break;
        current = link->second;
      }
    }
    pos = next + 1;
  }
  return current;
}

void MemoryRegistry::SetRaw(RegRoot root, const std::string& path, const std::string& name,
                            std::uint32_t type, std::vector<std::uint8_t> bytes) {
  AddKey(root, path);
  keys_[Id(root, path)].values[Lower(name)] = Value{name, type, std::move(bytes)};
}

void MemoryRegistry::SetString(RegRoot root, const std::string& path, const std::string& name,
                               const std::string& text, std::uint32_t type) {
  SetRaw(root, path, name, type, platform::EncodeRegistryString(text));
}

void MemoryRegistry::SetDword(RegRoot root, const std::string& path, const std::string& name,
                              std::uint32_t value) {
  SetRaw(root, path, name, platform::kRegDword,
         {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

bool MemoryRegistry::KeyExists(RegRoot root, const std::string& path) const {
  return keys_.count(Id(root, path)) != 0;
}

std::vector<std::string> MemoryRegistry::TreeOf(RegRoot root, const std::string& path) const {
  const std::string id = Id(root, path);
  std::vector<std::string> names;
  for (const auto& entry : display_) {
    if (entry.first == id || entry.first.compare(0, id.size() + 1, id + "\\") == 0)
      names.push_back(entry.second);
  }
  return names;
}

const MemoryRegistry::Value* MemoryRegistry::Find(RegRoot root, const std::string& path,
                                                  const std::string& name) const {
  const auto key = keys_.find(Id(root, path));
  if (key == keys_.end()) return nullptr;
  const auto value = key->second.values.find(Lower(name));
  return value == key->second.values.end() ? nullptr : &value->second;
}

std::string MemoryRegistry::StringOf(RegRoot root, const std::string& path,
                                     const std::string& name) const {
  const Value* value = Find(root, path, name);
  return value ? platform::DecodeRegistryString(value->bytes) : std::string();
}

void MemoryRegistry::MakeReadOnly(RegRoot root, const std::string& path) {
  read_only_.insert(Id(root, path));
}

void MemoryRegistry::RefuseAccess(RegRoot root, const std::string& path) {
  refuse_access_.insert(Id(root, path));
}

void MemoryRegistry::RefuseDelete(RegRoot root, const std::string& path) {
  refuse_deletes.insert(Id(root, path));
}

platform::KeyOpening MemoryRegistry::Denied(const std::string& id) const {
  platform::KeyOpening opening;
  opening.denied = true;
  opening.error = kAccessDenied;
  const auto shown = display_.find(id);
  opening.refused_by = shown == display_.end() ? std::string() : shown->second;
  return opening;
}

KeyHandle MemoryRegistry::NewHandle(const std::string& id) {
  const KeyHandle handle = next_++;
  handles_[handle] = id;
  return handle;
}

std::string MemoryRegistry::In64BitView(const std::string& path) {
  return "(64-bit view)\\" + path;
}

platform::KeyOpening MemoryRegistry::OpenInView(RegRoot root, const std::string& path,
                                                platform::RegView view) {
  return Open(root, view == platform::RegView::Native ? In64BitView(path) : path, false,
              platform::KeyAccess::Read);
}

platform::KeyOpening MemoryRegistry::OpenInViewToChange(RegRoot root, const std::string& path,
                                                        platform::RegView view) {
  return Open(root, view == platform::RegView::Native ? In64BitView(path) : path, false,
              platform::KeyAccess::Change);
}

platform::KeyOpening MemoryRegistry::Open(RegRoot root, const std::string& path, bool create,
                                          platform::KeyAccess access) {
  const std::string id = Resolve(Id(root, ""), path, true);
  platform::KeyOpening opening;
  if (Strip(path).empty() && !create) {
    opening.absent = true;
  } else if (keys_.count(id)) {
    if (refuse_access_.count(id) ||
        (access == platform::KeyAccess::Change && read_only_.count(id)))
      opening = Denied(id);
  } else if (!create) {
    opening.absent = true;
  } else if (refuse_creates) {
    opening.error = kCannotCreate;
  } else {
    // Created under the nearest existing key above it, which must allow it.
    std::string above = id;
    while (above.back() != '|' && !keys_.count(above)) {
      const auto slash = above.rfind('\\');
      above = slash == std::string::npos ? above.substr(0, above.find('|') + 1)
                                         : above.substr(0, slash);
    }
    if (read_only_.count(above) || refuse_access_.count(above)) {
      opening = Denied(above);
    } else if (id == Id(root, path)) {
      AddKey(root, path);
    } else {
      AddId(id);  // created where the links lead
    }
  }
  const bool ok = !opening.absent && !opening.denied && opening.error.empty();
  opens.push_back({root, Strip(path), create, ok, access});
  if (ok) opening.key = NewHandle(id);
  return opening;
}

void MemoryRegistry::Close(KeyHandle key) { handles_.erase(key); }

MemoryRegistry::Key* MemoryRegistry::KeyOf(KeyHandle key) {
  const auto handle = handles_.find(key);
  if (handle == handles_.end()) return nullptr;
  const auto found = keys_.find(handle->second);
  return found == keys_.end() ? nullptr : &found->second;
}

platform::ValueInfo MemoryRegistry::QueryInfo(KeyHandle key, const std::string& name) {
  Key* k = KeyOf(key);
  if (!k) return {};
  const auto value = k->values.find(Lower(name));
  if (value == k->values.end()) return {};
  return {true, value->second.type, static_cast<std::uint32_t>(value->second.bytes.size())};
}

platform::ValueData MemoryRegistry::QueryData(KeyHandle key, const std::string& name,
                                              std::uint32_t capacity) {
  if (between_info_and_data) {
    auto hook = std::move(between_info_and_data);
    between_info_and_data = nullptr;
    hook();
  }
  Key* k = KeyOf(key);
  if (!k) return {};
  const auto value = k->values.find(Lower(name));
  if (value == k->values.end() || value->second.bytes.size() > capacity) return {};
  return {true, value->second.type, value->second.bytes};
}

bool MemoryRegistry::SetValue(KeyHandle key, const std::string& name, std::uint32_t type,
                              const std::vector<std::uint8_t>& bytes) {
  Key* k = KeyOf(key);
  if (!k || refuse_writes) return false;
  auto& slot = k->values[Lower(name)];
  if (slot.name.empty()) slot.name = name;
  slot.type = type;
  slot.bytes = bytes;
  return true;
}

std::vector<std::string> MemoryRegistry::SubkeyNames(KeyHandle key) {
  const auto handle = handles_.find(key);
  if (handle == handles_.end()) return {};
  const std::string prefix = handle->second + "\\";
  std::vector<std::string> names;
  for (const auto& [id, key_data] : keys_) {
    if (id.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = id.substr(prefix.size());
    if (rest.find('\\') == std::string::npos) {
      const std::string& shown = display_[id];
      names.push_back(shown.substr(shown.rfind('\\') + 1));
    }
  }
  return names;
}

platform::KeyOpening MemoryRegistry::OpenForDelete(RegRoot root, KeyHandle parent,
                                                   const std::string& path) {
  platform::KeyOpening opening;
  if (Strip(path).empty()) return opening;
  std::string start = Id(root, "");
  if (parent != platform::kNoKey) {
    const auto handle = handles_.find(parent);
    if (handle == handles_.end()) return opening;
    start = handle->second;
  }
  const std::string id = Resolve(start, path, false);
  if (!keys_.count(id)) {
    opening.absent = true;
    return opening;
  }
  if (read_only_.count(id) || refuse_access_.count(id)) return Denied(id);
  opening.key = NewHandle(id);
  return opening;
}

bool MemoryRegistry::IsLink(KeyHandle key) {
  const auto handle = handles_.find(key);
  return handle != handles_.end() && links_.count(handle->second) != 0;
}

std::uint32_t MemoryRegistry::DeleteKey(KeyHandle key) {
  constexpr std::uint32_t kInvalidHandle = 6;
  constexpr std::uint32_t kCannotDelete = 1018;  // "illegal operation on a key marked for deletion"
  const auto handle = handles_.find(key);
  if (handle == handles_.end()) return kInvalidHandle;
  if (refuse_deletes.count(handle->second) || !DeleteId(handle->second)) return kCannotDelete;
  return 0;
}

std::string MemoryRegistry::ErrorText(std::uint32_t error) {
  if (error == platform::kErrorAccessDenied) return kAccessDenied;
  return "error " + std::to_string(error);
}

bool MemoryRegistry::DeleteLeaf(RegRoot root, const std::string& path) {
  return DeleteId(Id(root, path));
}

bool MemoryRegistry::DeleteId(const std::string& id) {
  if (!keys_.count(id) || id.back() == '|') return false;
  const std::string prefix = id + "\\";
  for (const auto& entry : keys_)
    if (entry.first.compare(0, prefix.size(), prefix) == 0) return false;
  keys_.erase(id);
  display_.erase(id);
  links_.erase(id);
  return true;
}

}  // namespace velkor::fakes
