// The wizard window's controls, made from the layout: each a real child window
// of its standard class (EDIT fields, BUTTON buttons and group box, STATIC
// labels and lines), its text its window text, so that screen readers and
// automation see what the user sees.
#pragma once
#include <windows.h>

#include <map>

#include "ui/Controls.h"

namespace velkor::ui::win32 {

class WizardControls {
 public:
  WizardControls() = default;
  ~WizardControls();
  WizardControls(const WizardControls&) = delete;
  WizardControls& operator=(const WizardControls&) = delete;

  // Creates every control of the layout at `dpi` inside `form`. `logo` is
  // the logo's picture at any size, kept by the caller while the controls
  // live; it is resized smoothly into its box. The controls go with the form;
  // the fonts and the resized logo with this object.
  bool Create(HWND form, HBITMAP logo, int dpi);
  // Lays every control out again at `dpi`: places, sizes, fonts and logo.
  void Rescale(int dpi);
  int dpi() const { return dpi_; }

  // The control's window; nullptr for a control the layout lacks.
  HWND Handle(Ctl control) const;
  // Which control a window is; false for any other window.
  bool Find(HWND hwnd, Ctl& control) const;
  HFONT font() const { return font_; }
  HFONT bold_font() const { return bold_font_; }
  // A self-sizing label takes the size of its text in its font.
  void FitLabel(Ctl control);

  // Control identifiers are kFirstId plus the control's number, so tools
  // outside the program find a control with GetDlgItem.
  static constexpr int kFirstId = 100;
  static int IdOf(Ctl control) { return kFirstId + static_cast<int>(control); }

 private:
  // Gives the logo's control the source resized to `box_width` x `box_height`.
  void ShowLogo(HWND control, int box_width, int box_height);

  std::map<Ctl, HWND> handles_;
  std::map<HWND, Ctl> controls_;
  HFONT font_ = nullptr;
  HFONT bold_font_ = nullptr;
  HBITMAP logo_source_ = nullptr;
  HBITMAP logo_ = nullptr;
  int dpi_ = 96;
};

}  // namespace velkor::ui::win32
