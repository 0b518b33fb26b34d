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

// What a key is opened for. A check only reads; a repair asks for what it
// changes, when it changes it. On Windows with User Account Control a program
// that is not elevated may read the machine's keys but not change them.
enum class KeyAccess {
  Read,    // values and subkeys read
  Change,  // values read and written
};

// The system's number for "access denied".
inline constexpr std::uint32_t kErrorAccessDenied = 5;

// What became of opening (or creating) a key: the key, or why there is none.
struct KeyOpening {
  KeyHandle key = kNoKey;
  bool absent = false;  // no key: it does not exist (and was not to be created)
  // No key because the system refused the access asked for: want of rights.
  // `refused_by` is the key that refused, from the root: the key itself or,
  // for a key to be created, the nearest existing key above it.
  bool denied = false;
  std::string refused_by;
  std::string error;  // no key for a reason other than absence: the system's text for it
};

// What became of deleting a key with everything under it.
struct KeyDeletion {
  bool deleted = false;  // the key itself is gone
  // The first key of the tree the system refused to delete for want of
  // rights (from the root), with the system's text; empty when none was.
  std::string refused_key;
  std::string error;
};

// The registry's two views on 64-bit Windows. The program's own is the one
// every check reads (the 32-bit view, as the shipped program is 32-bit); a
// 64-bit program such as a 64-bit SQL Server writes the other, native one.
// 32-bit Windows has one view, which both name.
enum class RegView { Program, Native };

class RegistryBackend {
 public:
  virtual ~RegistryBackend() = default;
  // Opens the key for `access`; with `create`, a missing key (and every
  // missing key above it) is created first, which the nearest existing key
  // above it must allow. Says why there is no key when there is none.
  virtual KeyOpening Open(RegRoot root, const std::string& path, bool create,
                          KeyAccess access) = 0;
  // Opens an existing key for reading in `view`. A backend with one view
  // answers the native view's question with its only one.
  virtual KeyOpening OpenInView(RegRoot root, const std::string& path, RegView view) {
    (void)view;
    return Open(root, path, false, KeyAccess::Read);
  }
  // Opens an existing key in `view` to read and set its values (a repair of
  // a 64-bit program's settings). Says why there is no key when there is none.
  virtual KeyOpening OpenInViewToChange(RegRoot root, const std::string& path, RegView view) {
    (void)view;
    return Open(root, path, false, KeyAccess::Change);
  }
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
  // `parent`, for enumerating, querying and deleting; says why there is no
  // key when there is none (refused_by is left to the caller, who knows the
  // whole path).
  virtual KeyOpening OpenForDelete(RegRoot root, KeyHandle parent, const std::string& path) = 0;
  // Whether the key opened by OpenForDelete is a link.
  virtual bool IsLink(KeyHandle key) = 0;
  // Deletes the key opened by OpenForDelete, which must have no subkeys; the
  // handle is still to be closed. 0 when it went, else the system's error
  // number (kErrorAccessDenied when refused for want of rights).
  virtual std::uint32_t DeleteKey(KeyHandle key) = 0;
  // The system's text for one of its error numbers.
  virtual std::string ErrorText(std::uint32_t error) = 0;
};

}  // namespace velkor::platform
