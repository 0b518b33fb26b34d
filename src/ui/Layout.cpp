#include "ui/Layout.h"

#include <algorithm>
#include <stdexcept>

#include "ui/ResultRows.h"

namespace velkor::ui {

namespace {

ControlSpec Label(Ctl id, Ctl parent, int left, int top, const char* text) {
  return ControlSpec{id, Kind::Label, parent, left, top, 0, 0, text};
}

ControlSpec Hidden(ControlSpec s) {
  s.visible = false;
  return s;
}

ControlSpec Bold(ControlSpec s) {
  s.bold = true;
  return s;
}

ControlSpec Line(Ctl id, Ctl parent, int left, int top, int width, int height, Color color) {
  ControlSpec s{id, Kind::Line, parent, left, top, width, height, ""};
  s.color = color;
  return s;
}

ControlSpec Button(Ctl id, Ctl parent, int left, int top, int width, int height, const char* text) {
  return ControlSpec{id, Kind::Button, parent, left, top, width, height, text};
}

// Rows stand 24 pixels apart in the test group; the caption at the left, the
// result field past the separator. The group grows with the rows, and the
// foot of the window (product name, busy text, Start and Close) stands below
// it: for the fourteen rows of today, the group is 362 pixels high and the
// client area 613.
constexpr int kRowPitch = 24;
constexpr int kGroupTop = 192;

int GroupHeight() { return 26 + kRowPitch * static_cast<int>(ResultRows().size()); }
int FootTop() { return kGroupTop + GroupHeight(); }
constexpr int kCaptionLeft = 8;
constexpr int kFieldLeft = 160;
constexpr int kFieldWidth = 240;
constexpr int kFieldHeight = 21;

void AddRows(std::vector<ControlSpec>& v) {
  const Ctl group = Ctl::TestGroup;
  for (const ResultRow& row : ResultRows()) {
    ControlSpec caption =
        Label(RowCaption(row.number), group, kCaptionLeft, kRowPitch * row.number, row.caption);
    caption.visible = row.kind != RowKind::Hidden;
    v.push_back(caption);
  }
  for (const ResultRow& row : ResultRows()) {
    ControlSpec field{RowField(row.number),       Kind::Edit,  group,        kFieldLeft,
                      kRowPitch * row.number - 2, kFieldWidth, kFieldHeight, ""};
    if (row.kind == RowKind::Hidden) {
      field.kind = Kind::Memo;
      field.visible = false;
    }
    v.push_back(field);
  }
  // The row buttons in keyboard order, which is not row order.
  struct Placed {
    int tab_position;
    ControlSpec spec;
  };
  std::vector<Placed> buttons;
  for (const ResultRow& row : ResultRows()) {
    for (int index = 1; index <= kButtonsPerRow; ++index) {
      const RowButtonSpec& b = row.buttons[index - 1];
      if (!b.caption) continue;
      ControlSpec spec =
          Button(RowButton(row.number, index), group, b.left, b.top, b.width, b.height, b.caption);
      spec.visible = b.visible;
      spec.enabled = b.enabled;
      buttons.push_back({b.tab_position, spec});
    }
  }
  std::stable_sort(buttons.begin(), buttons.end(), [](const Placed& a, const Placed& b) {
    return a.tab_position < b.tab_position;
  });
  for (const Placed& b : buttons) v.push_back(b.spec);
}

std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> v;
  // The white heading panel across the top.
  v.push_back({Ctl::HeaderPanel, Kind::Panel, kForm, 0, 0, 510, 57, ""});
  v.push_back({Ctl::Logo, Kind::Picture, Ctl::HeaderPanel, 10, 10, 33, 33, ""});
  v.push_back(
      Bold(Label(Ctl::WelcomeTitle, Ctl::HeaderPanel, 56, 16, "VELKOR ürününe hos geldiniz.")));
  v.push_back(Label(Ctl::WelcomeText, Ctl::HeaderPanel, 96, 34,
                    "VELKOR sihirbazi, kurulum esnasinda size yardimci olacaktir."));

  // System information. The value labels show their own names until the
  // panel is filled.
  v.push_back(Bold(Label(Ctl::SystemHeading, kForm, 8, 64, "Sistem Bilgisi")));
  v.push_back(Label(Ctl::SystemDescription, kForm, 32, 82, "Label1"));
  v.push_back(Label(Ctl::WindowsVersionCaption, kForm, 40, 106, "Windows Version"));
  v.push_back(Label(Ctl::WindowsVersionValue, kForm, 144, 106, "Label4"));
  v.push_back(Label(Ctl::ServicePackCaption, kForm, 40, 130, "Service Pack"));
  v.push_back(Label(Ctl::ServicePackValue, kForm, 144, 130, "Label6"));
  v.push_back(Label(Ctl::ProductTypeCaption, kForm, 40, 154, "Product Type"));
  v.push_back(Label(Ctl::ProductTypeValue, kForm, 144, 154, "Label7"));
  v.push_back(Hidden(Label(Ctl::VersionTagCaption, kForm, 304, 106, "Windows Versiyon")));
  v.push_back(Hidden(Label(Ctl::VersionTagValue, kForm, 416, 106, "Label2")));
  v.push_back(Hidden(Label(Ctl::PlatformTagCaption, kForm, 304, 130, "Windows Platform")));
  v.push_back(Hidden(Label(Ctl::PlatformTagValue, kForm, 416, 130, "Label3")));
  v.push_back(Hidden(Label(Ctl::VersionTextCaption, kForm, 304, 154, "Windows Build")));
  v.push_back(Hidden(Label(Ctl::VersionTextValue, kForm, 416, 154, "Label5")));
  v.push_back(Hidden(Label(Ctl::SuiteCaption, kForm, 304, 178, "Suite Mask")));
  v.push_back(Hidden(Label(Ctl::SuiteValue, kForm, 416, 178, "Label8")));
  v.push_back(Line(Ctl::SystemValuesRule, kForm, 134, 106, 1, 63, kBlack));
  v.push_back(Line(Ctl::SystemPanelRule, kForm, 7, 176, 498, 1, kBlack));

  // The foot: product name, grey rule, busy text and the two main buttons.
  const int foot = FootTop();
  v.push_back(Label(Ctl::FooterName, kForm, 8, foot + 7, "VELKOR"));
  v.push_back(Line(Ctl::FooterRule, kForm, 62, foot + 13, 388, 1, kLineGrey));
  ControlSpec busy = Hidden(Label(Ctl::BusyText, kForm, 215, foot + 27, kBusyText));
  busy.width = 231;
  busy.height = 17;
  busy.fixed_size = true;
  busy.color = kMaroon;
  v.push_back(busy);
  // Start and Close come first in keyboard order, before the rows.
  ControlSpec start = Button(Ctl::StartButton, kForm, 272, foot + 22, 75, 25, "Baslat");
  start.grey_face = true;
  v.push_back(start);
  ControlSpec close = Button(Ctl::CloseButton, kForm, 368, foot + 22, 75, 25, "Kapat");
  close.grey_face = true;
  v.push_back(close);

  // The test list.
  v.push_back(
      {Ctl::TestGroup, Kind::GroupBox, kForm, 16, kGroupTop, 489, GroupHeight(), "Test Adimlari"});
  v.push_back(Line(Ctl::CaptionRule, Ctl::TestGroup, 149, 20, 1, GroupHeight() - 27, kBlack));
  AddRows(v);

  // On the server, after a run: whether clients can connect, in the free
  // space of the foot left of Start (up to three lines, down to the window's
  // edge), and beside it, in line with Start and Close, the offer to open
  // the instance to them. Both come after every other control in keyboard
  // order, and are hidden until a run on the server shows them.
  ControlSpec verdict = Hidden(Label(Ctl::ClientsVerdict, kForm, 8, foot + 20, ""));
  verdict.width = 150;
  verdict.height = 39;
  verdict.fixed_size = true;
  verdict.wraps = true;
  verdict.color = kMaroon;
  v.push_back(verdict);
  ControlSpec open = Hidden(Button(Ctl::OpenToClientsButton, kForm, 165, foot + 22, 86, 25,
                                   "İstemcilere aç"));
  open.grey_face = true;
  v.push_back(open);
  return v;
}

}  // namespace

const FormSpec& WizardForm() {
  static const FormSpec form{"VELKOR Sihibazi", 299, 48, 510, FootTop() + 59,
                             kFace, "MS Sans Serif", -11};
  return form;
}

FormSpec WizardFormAt(int dpi) {
  FormSpec form = WizardForm();
  form.left = ScaleForDpi(form.left, dpi);
  form.top = ScaleForDpi(form.top, dpi);
  const Box client = ScaleBox({0, 0, form.client_width, form.client_height}, dpi);
  form.client_width = client.width;
  form.client_height = client.height;
  form.font_height = ScaleForDpi(form.font_height, dpi);
  return form;
}

const std::vector<ControlSpec>& WizardLayout() {
  static const std::vector<ControlSpec> layout = BuildLayout();
  return layout;
}

std::vector<ControlSpec> WizardLayoutAt(int dpi) {
  std::vector<ControlSpec> layout = WizardLayout();
  for (ControlSpec& spec : layout) {
    const Box box = ScaleBox(BoxOf(spec), dpi);
    spec.left = box.left;
    spec.top = box.top;
    spec.width = box.width;
    spec.height = box.height;
  }
  return layout;
}

Box BoxOf(const ControlSpec& spec) { return {spec.left, spec.top, spec.width, spec.height}; }

const RestoreFormSpec& RestoreForm() {
  // Outer size 238 x 153 at 401, 197; the button in its client area.
  static const RestoreFormSpec form{{401, 197, 238, 153}, {80, 40, 75, 25}};
  return form;
}

RestoreFormSpec RestoreFormAt(int dpi) {
  return {ScaleBox(RestoreForm().outer, dpi), ScaleBox(RestoreForm().button, dpi)};
}

const ControlSpec& SpecOf(Ctl id) {
  for (const auto& spec : WizardLayout()) {
    if (spec.id == id) return spec;
  }
  throw std::out_of_range("no layout entry for a control");
}

bool TakesFocus(Kind kind) {
  return kind == Kind::Edit || kind == Kind::Memo || kind == Kind::Button;
}

}  // namespace velkor::ui
