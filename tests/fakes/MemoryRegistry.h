// An in-memory registry behind the RegistryBackend interface: keys and value
// names match without regard to case, opens are logged, and faults can be set.
// A key can be a link to another key, followed as the system follows one:
// by every open except OpenForDelete's last name.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/RegistryBackend.h"

namespace velkor::fakes {

using platform::KeyHandle;
using platform::RegRoot;

class MemoryRegistry : public platform::RegistryBackend {
 public:
  struct OpenCall {
    RegRoot root;
    std::string path;
    bool create;
    bool ok;
    platform::KeyAccess access;
  };

  // The native (64-bit) view's keys live under this path of their root, so
  // that the set-up helpers reach them: In64BitView("SOFTWARE\\X").
  static std::string In64BitView(const std::string& path);

  // Set-up helpers (paths may start with a backslash).
  void AddKey(RegRoot root, const std::string& path);
  // Makes path a link to the target key (which need not exist).
  void AddLink(RegRoot root, const std::string& path, RegRoot target_root,
               const std::string& target_path);
  // Removes a key without subkeys, the name taken as it is (a link itself).
  bool DeleteLeaf(RegRoot root, const std::string& path);
  void SetString(RegRoot root, const std::string& path, const std::string& name,
                 const std::string& text, std::uint32_t type = platform::kRegSz);
  void SetRaw(RegRoot root, const std::string& path, const std::string& name, std::uint32_t type,
              std::vector<std::uint8_t> bytes);
  void SetDword(RegRoot root, const std::string& path, const std::string& name,
                std::uint32_t value);
  // Whether the key exists under this very name (a link counts as itself).
  bool KeyExists(RegRoot root, const std::string& path) const;
  // The names of every key under path, itself included (links not followed).
  std::vector<std::string> TreeOf(RegRoot root, const std::string& path) const;
  // The value as stored, or nullptr.
  struct Value {
    std::string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
  };
  const Value* Find(RegRoot root, const std::string& path, const std::string& name) const;
  std::string StringOf(RegRoot root, const std::string& path, const std::string& name) const;

  // Rights, as a program that is not elevated meets them on the machine's
  // keys. A read-only key opens for reading, but is refused (access denied)
  // to whoever would change it, delete it or create a key under it. A key
  // that refuses access refuses every open, also for reading.
  static constexpr const char* kAccessDenied = "Access is denied. (error 5)";
  void MakeReadOnly(RegRoot root, const std::string& path);
  void RefuseAccess(RegRoot root, const std::string& path);
  // Other faults, for no want of rights. Keys the system will not delete
  // (lower-case "root|path" entries):
  std::set<std::string> refuse_deletes;
  void RefuseDelete(RegRoot root, const std::string& path);
  bool refuse_writes = false;
  bool refuse_creates = false;  // a missing key cannot be created
  static constexpr const char* kCannotCreate = "The configuration registry key is invalid. (error 1010)";
  // Runs between QueryInfo and QueryData, to change a value while it is read.
  std::function<void()> between_info_and_data;

  std::vector<OpenCall> opens;
  int open_handles() const { return static_cast<int>(handles_.size()); }

  // RegistryBackend
  platform::KeyOpening Open(RegRoot root, const std::string& path, bool create,
                            platform::KeyAccess access) override;
  platform::KeyOpening OpenInView(RegRoot root, const std::string& path,
                                  platform::RegView view) override;
  platform::KeyOpening OpenInViewToChange(RegRoot root, const std::string& path,
                                          platform::RegView view) override;
  void Close(KeyHandle key) override;
  platform::ValueInfo QueryInfo(KeyHandle key, const std::string& name) override;
  platform::ValueData QueryData(KeyHandle key, const std::string& name,
                                std::uint32_t capacity) override;
  bool SetValue(KeyHandle key, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& bytes) override;
  std::vector<std::string> SubkeyNames(KeyHandle key) override;
  platform::KeyOpening OpenForDelete(RegRoot root, KeyHandle parent,
                                     const std::string& path) override;
  bool IsLink(KeyHandle key) override;
  std::uint32_t DeleteKey(KeyHandle key) override;
  std::string ErrorText(std::uint32_t error) override;

 private:
  struct Key {
    std::map<std::string, Value> values;  // by lower-case name
  };
  static std::string Id(RegRoot root, const std::string& path);
  // The key a name reaches from `start` (an Id), following each link on the
  // way, the last name's only when follow_last.
  std::string Resolve(const std::string& start, const std::string& path, bool follow_last) const;
  void AddId(const std::string& id);
  bool DeleteId(const std::string& id);
  Key* KeyOf(KeyHandle key);
  // A denial by the key `id`: refused_by names it as created.
  platform::KeyOpening Denied(const std::string& id) const;
  KeyHandle NewHandle(const std::string& id);
  std::set<std::string> read_only_;
  std::set<std::string> refuse_access_;
  std::map<std::string, Key> keys_;             // by Id; every ancestor present too
  std::map<std::string, std::string> display_;  // Id -> path as created
  std::map<std::string, std::string> links_;    // Id -> the Id it points at
  std::map<KeyHandle, std::string> handles_;
  KeyHandle next_ = 1;
};

}  // namespace velkor::fakes
