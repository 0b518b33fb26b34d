// The system registry behind RegistryBackend: wide API, each key opened for
// what is done with it, and the 32-bit view that the shipped 32-bit program
// sees on its own (the 64-bit build used by the tests asks for that view
// explicitly).
#pragma once
#include "platform/RegistryBackend.h"

namespace velkor::platform::win32 {

class Win32Registry : public RegistryBackend {
 public:
  KeyOpening Open(RegRoot root, const std::string& path, bool create, KeyAccess access) override;
  // The native view is asked with KEY_WOW64_64KEY, which 32-bit Windows
  // ignores (its one view is the native one).
  KeyOpening OpenInView(RegRoot root, const std::string& path, RegView view) override;
  KeyOpening OpenInViewToChange(RegRoot root, const std::string& path, RegView view) override;
  void Close(KeyHandle key) override;
  ValueInfo QueryInfo(KeyHandle key, const std::string& name) override;
  ValueData QueryData(KeyHandle key, const std::string& name, std::uint32_t capacity) override;
  bool SetValue(KeyHandle key, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& bytes) override;
  std::vector<std::string> SubkeyNames(KeyHandle key) override;
  KeyOpening OpenForDelete(RegRoot root, KeyHandle parent, const std::string& path) override;
  bool IsLink(KeyHandle key) override;
  std::uint32_t DeleteKey(KeyHandle key) override;
  std::string ErrorText(std::uint32_t error) override;
};

}  // namespace velkor::platform::win32
