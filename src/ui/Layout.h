// Where every control of the wizard window sits and what it shows at first, as
// one list: the Win32 window is built from it and the layout checks read it.
// The rows of the test list come from the row table. Positions are pixels at
// 96 dpi, relative to the parent's client area; the window scales them to the
// display's DPI with WizardLayoutAt (see DisplayScale.h).
#pragma once
#include <vector>

#include "ui/Controls.h"
#include "ui/DisplayScale.h"

namespace velkor::ui {

enum class Kind {
  Panel,     // white box with a flat border that holds other controls
  Picture,   // the logo, stretched to its box
  Label,     // one line of text; sizes itself to its text unless `fixed_size`
  Line,      // a filled rectangle one pixel thick
  GroupBox,
  Edit,      // one-line editable result field
  Memo,      // multi-line field
  Button,
};

// The form itself as a parent.
inline constexpr Ctl kForm = static_cast<Ctl>(-1);

struct ControlSpec {
  Ctl id;
  Kind kind;
  Ctl parent;
  int left, top, width, height;  // width/height 0 for self-sizing labels
  const char* text;
  bool visible = true;
  bool enabled = true;
  bool bold = false;
  bool fixed_size = false;    // a label whose box is given, not sized to its text
  bool wraps = false;         // a fixed-size label whose text wraps at words onto more lines
  bool grey_face = false;     // a button drawn with the window's face colour
  Color color = kBlack;       // text colour of a label, fill of a line
};

struct FormSpec {
  const char* caption;
  int left, top;             // outer top-left on the screen when first shown
  int client_width, client_height;
  Color face;
  const char* font_name;
  int font_height;           // in pixels, negative: the height of the letters
};

const FormSpec& WizardForm();
// The form at `dpi`: its position, client size and font height scaled.
FormSpec WizardFormAt(int dpi);

// Every control, parents before their children, in keyboard (Tab) order among
// the controls that take focus.
const std::vector<ControlSpec>& WizardLayout();

// The layout at `dpi`: every control's box scaled by its edges (ScaleBox);
// labels that size themselves to their text keep no size. At 96 DPI it is
// WizardLayout() itself.
std::vector<ControlSpec> WizardLayoutAt(int dpi);

// The entry of `id`; throws std::out_of_range for a control the layout lacks.
const ControlSpec& SpecOf(Ctl id);

// The control's box in its parent.
Box BoxOf(const ControlSpec& spec);

// The restore window: its outer box on the screen (frame and caption
// included) and its one button, in pixels at 96 DPI.
struct RestoreFormSpec {
  Box outer;
  Box button;
};
const RestoreFormSpec& RestoreForm();
RestoreFormSpec RestoreFormAt(int dpi);

// Whether the control takes part in keyboard navigation (buttons and fields).
bool TakesFocus(Kind kind);

}  // namespace velkor::ui
