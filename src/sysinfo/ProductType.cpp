#include "sysinfo/ProductType.h"

#include "platform/RegistryAccess.h"

namespace velkor::sysinfo {

namespace {

struct SuiteBit {
  std::uint16_t bit;
  const char* name;
};

// 0x0002 is handled apart: its name depends on the minor version.
const SuiteBit kServerSuites[] = {
    {0x0001, "Small Business Server"},
    {0x0002, nullptr},
    {0x0004, "BackOffice components"},
    {0x0008, "Communication components"},
    {0x0010, "Terminal Services"},
    {0x0020, "Small Business Server with restrictive client license"},
    {0x0040, "Embedded NT"},
    {0x0080, "DataCenter Server"},
    {0x0400, "Web Server"},
};

}  // namespace

std::string SuiteText(std::uint8_t productTypeCode, std::uint32_t minor, std::uint16_t suiteMask) {
  std::string suite;
  if (productTypeCode == kNtWorkstation) {
    if (suiteMask & 0x0100) suite = "Personal";
    if (suiteMask & 0x0200) suite += "Home Edition";
    return suite;
  }
  for (const auto& entry : kServerSuites) {
    if (!(suiteMask & entry.bit)) continue;
    if (entry.name) {
      suite += entry.name;
    } else {
      suite += minor == 0 ? "Advanced Server" : "Enterprise Server";
    }
  }
  return suite;
}

ProductTypeInfo ProductTypeFromExtended(const platform::OsVersionInfoEx& info) {
  ProductTypeInfo out;
  switch (info.product_type) {
    case kNtWorkstation: out.productType = "Professional"; break;
    case kNtDomainController: out.productType = "Domain controller"; break;
    case kNtServer: out.productType = "Server"; break;
    default: break;
  }
  out.isServer = info.product_type != kNtWorkstation;
  out.suite = SuiteText(info.product_type, info.minor, info.suite_mask);
  out.servicePack = info.csd_version;
  return out;
}

std::string UpperAsciiLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

ProductTypeInfo LegacyProductType(platform::RegistryBackend& registry) {
  ProductTypeInfo out;
  platform::RegistryAccess reg(registry);
  reg.SelectRoot(platform::RegRoot::LocalMachine);
  if (reg.OpenPath(kProductOptionsKey, true, platform::KeyAccess::Read)) {
    if (reg.HasValue("ProductType")) {
      const std::string type = UpperAsciiLetters(reg.ReadText("ProductType"));
      if (type.find("WINNT") != std::string::npos) {
        out.isServer = false;
        out.productType = "Professional";
      } else {
        out.isServer = true;
        if (type.find("SERVERNT") != std::string::npos) out.productType = "Server";
        if (type.find("LANMANNT") != std::string::npos) out.productType = "Advanced Server";
      }
    }
    if (reg.HasValue("SuiteMask")) {
      out.suite = reg.ReadText("SuiteMask");
      out.isServer = true;
    }
  }
  reg.ClosePath();
  if (reg.OpenPath(kWindowsKey, true, platform::KeyAccess::Read) && reg.HasValue("CSDVersion")) {
    out.servicePack = reg.ReadText("CSDVersion");
  }
  reg.ClosePath();
  return out;
}

}  // namespace velkor::sysinfo
