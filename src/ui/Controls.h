// The controls of the wizard window, named for what they are, and the colours
// the window uses. The rows of the test list come after the fixed controls,
// each row with its caption, its result field and two places for buttons.
#pragma once
#include <cstdint>
#include <string>

namespace velkor::ui {

enum class Ctl : int {
  // The white heading panel.
  HeaderPanel,
  Logo,
  WelcomeTitle,
  WelcomeText,
  // System information: the one-line description and the visible pairs...
  SystemHeading,
  SystemDescription,
  WindowsVersionCaption,
  WindowsVersionValue,
  ServicePackCaption,
  ServicePackValue,
  ProductTypeCaption,
  ProductTypeValue,
  // ...and the hidden pairs, filled but never shown.
  VersionTagCaption,
  VersionTagValue,
  PlatformTagCaption,
  PlatformTagValue,
  VersionTextCaption,
  VersionTextValue,
  SuiteCaption,
  SuiteValue,
  SystemValuesRule,
  SystemPanelRule,
  // The test list and the foot of the window.
  TestGroup,
  CaptionRule,
  FooterName,
  FooterRule,
  BusyText,
  StartButton,
  CloseButton,
  // On the server: whether clients can connect, and the offer to open the
  // instance to them.
  ClientsVerdict,
  OpenToClientsButton,
  // Row n (from 1) owns the kRowControls identifiers from
  // FirstRowControl + (n - 1) * kRowControls: caption, field, button 1, button 2.
  FirstRowControl,
};

inline constexpr int kRowControls = 4;
inline constexpr int kButtonsPerRow = 2;

inline Ctl RowCaption(int row) {
  return static_cast<Ctl>(static_cast<int>(Ctl::FirstRowControl) + (row - 1) * kRowControls);
}
inline Ctl RowField(int row) { return static_cast<Ctl>(static_cast<int>(RowCaption(row)) + 1); }
// Button `index` (1 or 2) of the row, from left to right.
inline Ctl RowButton(int row, int index) {
  return static_cast<Ctl>(static_cast<int>(RowCaption(row)) + 1 + index);
}
// The row a control belongs to, or 0 for the fixed controls.
inline int RowOf(Ctl control) {
  const int offset = static_cast<int>(control) - static_cast<int>(Ctl::FirstRowControl);
  return offset < 0 ? 0 : offset / kRowControls + 1;
}
// Which button of its row a control is (1 or 2), or 0 when it is no row button.
inline int ButtonIndexOf(Ctl control) {
  if (RowOf(control) == 0) return 0;
  const int slot =
      (static_cast<int>(control) - static_cast<int>(Ctl::FirstRowControl)) % kRowControls;
  return slot >= 2 ? slot - 1 : 0;
}

// A readable name for logs and for tools that find a control by name:
// "StartButton", "row5.field", "row1.button2" and so on.
std::string ControlName(Ctl control);
// The control of that name; false when there is none.
bool ControlByName(const std::string& name, Ctl& control);

struct Color {
  std::uint8_t r, g, b;
  friend bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend bool operator!=(Color a, Color b) { return !(a == b); }
};

inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kRed{255, 0, 0};
inline constexpr Color kFace{226, 226, 226};
inline constexpr Color kMaroon{128, 0, 0};
inline constexpr Color kLineGrey{201, 201, 201};
inline constexpr Color kBlack{0, 0, 0};

}  // namespace velkor::ui
