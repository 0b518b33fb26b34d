// The thin layer under RegistryAccess: the system registry in the program, an
// in-memory registry in tests. Paths never start with a backslash here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "profile/ProductProfile.h"

namespace velkor::platform {

using profile::RegRoot;

// Registry value types, numbered as the system numbers them.
enum RegType : std::uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegDwordBigEndian = 5,
  kRegLink = 6,
  kRegMultiSz = 7,
  kRegQword = 11,
};

using KeyHandle = std::uintptr_t;  // 0: no key
inline constexpr KeyHandle kNoKey = 0;

struct ValueInfo {
  bool exists = false;
  std::uint32_t type = kRegNone;
  std::uint32_t size = 0;  // bytes
};

struct ValueData {
  bool ok = false;  // false: gone, or larger than the buffer offered
  std::uint32_t type = kRegNone;
  std::vector<std::uint8_t> bytes;
};

// What became of opening an existing key: the key, or why there is none.
struct KeyOpening {
  KeyHandle key = kNoKey;
  bool absent = false;  // no key: it does not exist
  std::string error;    // no key for another reason: the system's text for it
};

class RegistryBackend {
 public:
  virtual ~RegistryBackend() = default;
  // Opens (with create, creates first) the key with full access; kNoKey when
  // it does not exist, cannot be created or full access is refused.
  virtual KeyHandle Open(RegRoot root, const std::string& path, bool create) = 0;
  // Opens the key as Open(root, path, false) does, and says why it did not.
  virtual KeyOpening OpenExisting(RegRoot root, const std::string& path) = 0;
  virtual void Close(KeyHandle key) = 0;
  virtual ValueInfo QueryInfo(KeyHandle key, const std::string& name) = 0;
  // Reads at most `capacity` bytes; a value that grew past it is not ok.
  virtual ValueData QueryData(KeyHandle key, const std::string& name,
                              std::uint32_t capacity) = 0;
  virtual bool SetValue(KeyHandle key, const std::string& name, std::uint32_t type,
                        const std::vector<std::uint8_t>& bytes) = 0;
  virtual std::vector<std::string> SubkeyNames(KeyHandle key) = 0;

  // Deleting. A key may be a link (a key whose SymbolicLinkValue names
  // another key); whoever can write the parent can make one. A delete must
  // remove the link itself and never the key it points at, so these open the
  // last name as it is, never following a link there.
  //
  // Opens `path` under `root` (parent kNoKey), or the subkey `path` of
  // `parent`, for enumerating, querying and deleting; kNoKey when absent or
  // refused.
  virtual KeyHandle OpenForDelete(RegRoot root, KeyHandle parent, const std::string& path) = 0;
  // Whether the key opened by OpenForDelete is a link.
  virtual bool IsLink(KeyHandle key) = 0;
  // Deletes the key opened by OpenForDelete, which must have no subkeys; the
  // handle is still to be closed.
  virtual bool DeleteKey(KeyHandle key) = 0;
};

}  // namespace velkor::platform
