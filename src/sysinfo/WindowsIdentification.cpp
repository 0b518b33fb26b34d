// The window's Windows identification methods: each queries the system afresh
// and leaves the classification to the sysinfo functions.
#include "platform/VersionQuery.h"
#include "sysinfo/ProductType.h"
#include "sysinfo/WindowsKind.h"
#include "ui/Unit1.h"

namespace velkor::ui {

void Tfrm_SistemBilgileri::GetWindowsVersion(std::uint32_t& major, std::uint32_t& minor,
                                             std::uint32_t& build, std::uint32_t& platform,
                                             std::string& serviceText) {
  velkor::platform::OsVersionInfo info;
  const bool ok = platform_.version.Basic(info);
  const sysinfo::RawVersion v = sysinfo::DecodeVersion(ok, info);
  major = v.major;
  minor = v.minor;
  build = v.build;
  platform = v.platform;
  serviceText = v.serviceText;
}

void Tfrm_SistemBilgileri::GetWindowsInfo(int& kind, int& platformCode, std::string& name,
                                          std::string& versionText) {
  sysinfo::RawVersion v;
  GetWindowsVersion(v.major, v.minor, v.build, v.platform, v.serviceText);
  const sysinfo::WindowsInfo info = sysinfo::ClassifyWindows(v, [this] {
    bool isServer = false;
    std::string productType, suite, servicePack;
    GetProductType(isServer, productType, suite, servicePack);
    return isServer;
  });
  kind = info.kind;
  platformCode = info.platformCode;
  name = info.name;
  versionText = info.versionText;
}

void Tfrm_SistemBilgileri::GetWindowsLongInfo(std::string& text) {
  int kind = 0, platformCode = 0;
  std::string name, versionText;
  GetWindowsInfo(kind, platformCode, name, versionText);
  // Asked on every platform: on the 9x family the registry supplies the texts.
  bool isServer = false;
  std::string productType, suite, servicePack;
  GetProductType(isServer, productType, suite, servicePack);
  text = sysinfo::LongInfoText(name, versionText, servicePack, productType, suite);
}

void Tfrm_SistemBilgileri::GetProductType(bool& isServer, std::string& productType,
                                          std::string& suite, std::string& servicePack) {
  isServer = false;
  productType.clear();
  suite.clear();
  servicePack.clear();
  platform::OsVersionInfoEx info;
  const sysinfo::ProductTypeInfo result =
      platform_.version.Extended(info) ? sysinfo::ProductTypeFromExtended(info)
                                       : sysinfo::LegacyProductType(platform_.registry);
  isServer = result.isServer;
  productType = result.productType;
  suite = result.suite;
  servicePack = result.servicePack;
}

}  // namespace velkor::ui
