// How the wizard window's controls are coloured and drawn: the face colour
// behind labels, the lines' fills, the result fields' backgrounds (through
// WM_CTLCOLOREDIT with cached brushes) and the grey Start and Close buttons.
#pragma once
#include <windows.h>

#include <map>

#include "ui/Controls.h"

namespace velkor::ui::win32 {

class WizardControls;

class WizardPainter {
 public:
  explicit WizardPainter(const WizardControls& controls) : controls_(controls) {}
  ~WizardPainter();
  WizardPainter(const WizardPainter&) = delete;
  WizardPainter& operator=(const WizardPainter&) = delete;

  // A result field's background, or a label's text colour, as set; the
  // system's window colour until then.
  void SetFieldColor(Ctl control, Color color);
  Color FieldColor(Ctl control) const;

  // Answers WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT: sets the text and
  // background colours on `dc` and returns the brush to fill with.
  LRESULT OnCtlColorStatic(HDC dc, HWND control);
  LRESULT OnCtlColorEdit(HDC dc, HWND control);
  // Draws an owner-drawn button in the window's face colour.
  void DrawGreyButton(const DRAWITEMSTRUCT& item);

  // A brush of that colour, kept until the painter goes.
  HBRUSH BrushFor(COLORREF color);

 private:
  const WizardControls& controls_;
  std::map<Ctl, COLORREF> field_colors_;
  std::map<COLORREF, HBRUSH> brushes_;
};

COLORREF ToColorRef(Color color);

}  // namespace velkor::ui::win32
