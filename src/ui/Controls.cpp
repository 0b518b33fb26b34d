#include "ui/Controls.h"

namespace velkor::ui {

namespace {

// In the order of the enumeration, up to FirstRowControl.
const char* const kFixedNames[] = {
    "HeaderPanel",
    "Logo",
    "WelcomeTitle",
    "WelcomeText",
    "SystemHeading",
    "SystemDescription",
    "WindowsVersionCaption",
    "WindowsVersionValue",
    "ServicePackCaption",
    "ServicePackValue",
    "ProductTypeCaption",
    "ProductTypeValue",
    "VersionTagCaption",
    "VersionTagValue",
    "PlatformTagCaption",
    "PlatformTagValue",
    "VersionTextCaption",
    "VersionTextValue",
    "SuiteCaption",
    "SuiteValue",
    "SystemValuesRule",
    "SystemPanelRule",
    "TestGroup",
    "CaptionRule",
    "FooterName",
    "FooterRule",
    "BusyText",
    "StartButton",
    "CloseButton",
    "ClientsVerdict",
    "OpenToClientsButton",
};
constexpr int kFixedCount = static_cast<int>(sizeof kFixedNames / sizeof kFixedNames[0]);
static_assert(kFixedCount == static_cast<int>(Ctl::FirstRowControl),
              "every fixed control has a name");

const char* const kRowParts[] = {"caption", "field", "button1", "button2"};

}  // namespace

std::string ControlName(Ctl control) {
  const int id = static_cast<int>(control);
  if (id < 0) return "?";
  if (id < kFixedCount) return kFixedNames[id];
  const int offset = id - kFixedCount;
  return "row" + std::to_string(offset / kRowControls + 1) + "." + kRowParts[offset % kRowControls];
}

bool ControlByName(const std::string& name, Ctl& control) {
  for (int id = 0; id < kFixedCount; ++id) {
    if (name == kFixedNames[id]) {
      control = static_cast<Ctl>(id);
      return true;
    }
  }
  if (name.compare(0, 3, "row") != 0) return false;
  const auto dot = name.find('.');
  if (dot == std::string::npos || dot == 3 || dot > 6) return false;
  int row = 0;
  for (std::size_t i = 3; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    row = row * 10 + (name[i] - '0');
  }
  if (row < 1) return false;
  for (int part = 0; part < kRowControls; ++part) {
    if (name.compare(dot + 1, std::string::npos, kRowParts[part]) == 0) {
      control = static_cast<Ctl>(kFixedCount + (row - 1) * kRowControls + part);
      return true;
    }
  }
  return false;
}

}  // namespace velkor::ui
