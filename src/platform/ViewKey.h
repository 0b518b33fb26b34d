// One key of HKEY_LOCAL_MACHINE opened for reading in one registry view, and
// its values read by type, for the looks that only read: what stands in the
// way of a setup, what a setup left behind. Closed when it goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegistryBackend.h"

namespace velkor::platform {

class ViewKey {
 public:
  ViewKey(RegistryBackend& registry, const std::string& path, RegView view);
  ~ViewKey();
  ViewKey(const ViewKey&) = delete;
  ViewKey& operator=(const ViewKey&) = delete;

  bool open() const { return opening_.key != kNoKey; }
  const KeyOpening& opening() const { return opening_; }
  // A REG_DWORD, or false.
  bool Number(const std::string& name, std::uint32_t& out);
  // A string (or expandable string, not expanded), trimmed; empty when
  // absent or of another type.
  std::string Text(const std::string& name);
  // A REG_MULTI_SZ's strings, the empty ones left out; none when absent or
  // of another type.
  std::vector<std::string> Texts(const std::string& name);

 private:
  RegistryBackend& registry_;
  KeyOpening opening_;
};

}  // namespace velkor::platform
