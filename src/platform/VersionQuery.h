// The operating system's version query, as the basic (148-byte) and the
// extended (156-byte) version records.
#pragma once
#include <cstdint>
#include <string>

namespace velkor::platform {

struct OsVersionInfo {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build_number = 0;  // dwBuildNumber as reported, all 32 bits
  std::uint32_t platform_id = 0;
  std::string csd_version;         // szCSDVersion up to its first NUL, as UTF-8
};

struct OsVersionInfoEx : OsVersionInfo {
  std::uint16_t service_pack_major = 0;
  std::uint16_t service_pack_minor = 0;
  std::uint16_t suite_mask = 0;
  std::uint8_t product_type = 0;
};

class VersionQuery {
 public:
  virtual ~VersionQuery() = default;
  // false when the system refuses the query.
  virtual bool Basic(OsVersionInfo& info) = 0;
  virtual bool Extended(OsVersionInfoEx& info) = 0;
};

}  // namespace velkor::platform
