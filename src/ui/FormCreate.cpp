// Fills the system information panel when the window is created. Each step
// queries the system afresh; an error ends the fill at that step and leaves
// the labels not yet reached with their initial texts.
#include "sysinfo/WindowsKind.h"
#include "ui/Unit1.h"

namespace velkor::ui {

void Tfrm_SistemBilgileri::FormCreate() {
  int kind = 0, platformCode = 0;
  std::string name, versionText;
  GetWindowsInfo(kind, platformCode, name, versionText);

  const std::string shortTag = sysinfo::ShortVersionTag(kind);
  if (!shortTag.empty()) view_.SetText(Ctl::Label2, shortTag);
  const std::string platformTag = sysinfo::PlatformTag(platformCode);
  if (!platformTag.empty()) view_.SetText(Ctl::Label3, platformTag);
  view_.SetText(Ctl::Label4, " " + name);
  view_.SetText(Ctl::Label5, " " + versionText);

  view_.SetText(Ctl::Label7, "");
  view_.SetText(Ctl::Label8, "");
  view_.SetText(Ctl::Label6, "");
  if (platformCode == 2) {
    bool isServer = false;
    std::string productType, suite, servicePack;
    GetProductType(isServer, productType, suite, servicePack);
    view_.SetText(Ctl::Label6, " " + servicePack);
    view_.SetText(Ctl::Label7, " " + productType);
    view_.SetText(Ctl::Label8, " " + suite);
  }

  std::string longText;
  GetWindowsLongInfo(longText);
  view_.SetText(Ctl::Label1, longText);
}

}  // namespace velkor::ui
