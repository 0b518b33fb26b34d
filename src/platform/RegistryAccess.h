// Registry operations as the checks and repairs use them: one root selected,
// at most one key open, every key opened with full access. Lives for one use;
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
  // On success the key becomes the open key; on failure the previous one stays open.
  bool OpenPath(const std::string& path, bool create);
  // As OpenPath(path, false), saying why the key did not open (the returned
  // key, when there is one, belongs to this object as its open key).
  KeyOpening OpenExisting(const std::string& path);
  bool HasValue(const std::string& name);
  // String or expandable string, cut at its first NUL, not expanded. Absent
  // value, value without data or no open key: "". Raises AppError
  // "Invalid data type for '%s'" or "Failed to get data for '%s'".
  std::string ReadText(const std::string& name);
  // REG_SZ; raises AppError "Failed to set data for '%s'" when refused.
  void WriteText(const std::string& name, const std::string& text);
  // Deletes the key and its subkeys, deepest first; true when the key itself
  // went. A link, the key itself or any key below it, is deleted as a link:
  // the key it points at and everything under that stay as they are.
  bool DeletePath(const std::string& path);
  void ClosePath();
  bool HasOpenKey() const { return key_ != kNoKey; }

 private:
  RegistryBackend& backend_;
  RegRoot root_ = RegRoot::CurrentUser;
  KeyHandle key_ = kNoKey;
};

// Decodes registry string data (UTF-16LE bytes, any length) to UTF-8, cut at
// the first NUL; a trailing odd byte is ignored.
std::string DecodeRegistryString(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> EncodeRegistryString(const std::string& text);

}  // namespace velkor::platform
