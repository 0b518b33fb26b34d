// The controls of the wizard window, by their names.
#pragma once
#include <cstdint>

namespace velkor::ui {

enum class Ctl : int {
  Panel1, Image1,
  Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
  Label11, Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20,
  Label21, Label22, Label23, Label24, Label25, Label26, Label27, Label28, Label29, Label30,
  Label31, Label32, Label33,
  Shape1, Shape2, Shape3, Shape4,
  GroupBox1,
  ed1, ed2, ed3, ed4, ed5, ed6, ed7, ed8, ed9, ed10, ed11, ed12, ed13, ed14,
  cxButton1, cxButton2, cxButton3, cxButton4, cxButton5, cxButton6, cxButton7, cxButton8,
  cxButton9, cxButton10, cxButton11, cxButton12, cxButton13, cxButton14, cxButton15,
  cxButton16,
  cxLabel1, btn_ileri, btn_iptal,
  Count
};

// The result field of row n (1 to 14).
inline Ctl ResultField(int row) { return static_cast<Ctl>(static_cast<int>(Ctl::ed1) + row - 1); }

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
