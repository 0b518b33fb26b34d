// Registry operations as the checks and repairs use them: one root selected,
// at most one key open, each key opened for what the caller does with it (a
// check reads; a repair asks to change, when it changes). Lives for one use;
// the destructor closes the open key.
#pragma once
#include <string>

#include "platform/RegistryBackend.h"

namespace velkor::platform {

class RegistryAccess {
 public:
  explicit RegistryAccess(RegistryBackend& backend) : backend_(backend) {}
  ~RegistryAccess() { ClosePath(); }
  RegistryAccess(const RegistryAccess&) = delete;
  RegistryAccess& operator=(const RegistryAccess&) = delete;

  // Selecting another root closes the open key; the same root changes nothing.
  void SelectRoot(RegRoot root);
  RegRoot Root() const { return root_; }
  // Opens (with create, creates first) the key for `access`, saying why it
  // did not. On success the key becomes the open key (it belongs to this
  // object); on failure the previous one stays open.
  KeyOpening Open(const std::string& path, bool create, KeyAccess access);
  bool OpenPath(const std::string& path, bool create, KeyAccess access) {
    return Open(path, create, access).key != kNoKey;
  }
  // An existing key, for reading: what every check opens.
  KeyOpening OpenForReading(const std::string& path) { return Open(path, false, KeyAccess::Read); }
  bool HasValue(const std::string& name);
  // String or expandable string, cut at its first NUL, not expanded. Absent
  // value, value without data or no open key: "". Raises AppError
  // "Invalid data type for '%s'" or "Failed to get data for '%s'".
  std::string ReadText(const std::string& name);
  // REG_SZ; raises AppError WriteErrorText(name) when refused.
  void WriteText(const std::string& name, const std::string& text);
  // Deletes the key and its subkeys, deepest first; `deleted` when the key
  // itself went, and the first key the system refused for want of rights. A
  // link, the key itself or any key below it, is deleted as a link: the key
  // it points at and everything under that stay as they are.
  KeyDeletion DeletePath(const std::string& path);
  void ClosePath();
  bool HasOpenKey() const { return key_ != kNoKey; }

 private:
  RegistryBackend& backend_;
  RegRoot root_ = RegRoot::CurrentUser;
  KeyHandle key_ = kNoKey;
};

// "Failed to set data for '<name>'": the error a refused write raises.
std::string WriteErrorText(const std::string& name);

// Decodes registry string data (UTF-16LE bytes, any length) to UTF-8, cut at
// the first NUL; a trailing odd byte is ignored.
std::string DecodeRegistryString(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> EncodeRegistryString(const std::string& text);

}  // namespace velkor::platform
