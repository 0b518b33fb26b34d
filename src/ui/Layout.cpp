#include "ui/Layout.h"

#include <array>
#include <stdexcept>

#include "probes/StepOutcome.h"

namespace velkor::ui {

namespace {

ControlSpec Label(Ctl id, const char* name, Ctl parent, int left, int top, const char* text) {
  ControlSpec s{id, name, Kind::Label, parent, left, top, 0, 0, text};
  return s;
}

ControlSpec Hidden(ControlSpec s) {
  s.visible = false;
  return s;
}

ControlSpec Bold(ControlSpec s) {
  s.bold = true;
  return s;
}

ControlSpec Line(Ctl id, const char* name, Ctl parent, int left, int top, int width, int height,
                 Color color) {
  ControlSpec s{id, name, Kind::Line, parent, left, top, width, height, ""};
  s.color = color;
  return s;
}

ControlSpec Button(Ctl id, const char* name, Ctl parent, int left, int top, int width, int height,
                   const char* text) {
  return ControlSpec{id, name, Kind::Button, parent, left, top, width, height, text};
}

// The field names, in row order; kResultRows names the controls, these their texts.
constexpr std::array<const char*, 14> kFieldNames{"ed1", "ed2",  "ed3",  "ed4",  "ed5",
                                                  "ed6", "ed7",  "ed8",  "ed9",  "ed10",
                                                  "ed11", "ed12", "ed13", "ed14"};
constexpr std::array<const char*, 14> kCaptionNames{
    "Label29", "Label30", "Label31", "Label20", "Label21", "Label22", "Label23",
    "Label32", "Label33", "Label24", "Label25", "Label26", "Label27", "Label28"};

std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> v;
  // The white heading panel across the top.
  v.push_back({Ctl::Panel1, "Panel1", Kind::Panel, kForm, 0, 0, 510, 57, ""});
  v.push_back({Ctl::Image1, "Image1", Kind::Picture, Ctl::Panel1, 10, 10, 33, 33, ""});
  v.push_back(Bold(Label(Ctl::Label16, "Label16", Ctl::Panel1, 56, 16,
                         "VELKOR ürününe hos geldiniz.")));
  v.push_back(Label(Ctl::Label17, "Label17", Ctl::Panel1, 96, 34,
                    "VELKOR sihirbazi, kurulum esnasinda size yardimci olacaktir."));

  // System information.
  v.push_back(Bold(Label(Ctl::Label18, "Label18", kForm, 8, 64, "Sistem Bilgisi")));
  v.push_back(Label(Ctl::Label1, "Label1", kForm, 32, 82, "Label1"));
  v.push_back(Label(Ctl::Label11, "Label11", kForm, 40, 106, "Windows Version"));
  v.push_back(Label(Ctl::Label4, "Label4", kForm, 144, 106, "Label4"));
  v.push_back(Label(Ctl::Label13, "Label13", kForm, 40, 130, "Service Pack"));
  v.push_back(Label(Ctl::Label6, "Label6", kForm, 144, 130, "Label6"));
  v.push_back(Label(Ctl::Label14, "Label14", kForm, 40, 154, "Product Type"));
  v.push_back(Label(Ctl::Label7, "Label7", kForm, 144, 154, "Label7"));
  v.push_back(Hidden(Label(Ctl::Label9, "Label9", kForm, 304, 106, "Windows Versiyon")));
  v.push_back(Hidden(Label(Ctl::Label2, "Label2", kForm, 416, 106, "Label2")));
  v.push_back(Hidden(Label(Ctl::Label10, "Label10", kForm, 304, 130, "Windows Platform")));
  v.push_back(Hidden(Label(Ctl::Label3, "Label3", kForm, 416, 130, "Label3")));
  v.push_back(Hidden(Label(Ctl::Label12, "Label12", kForm, 304, 154, "Windows Build")));
  v.push_back(Hidden(Label(Ctl::Label5, "Label5", kForm, 416, 154, "Label5")));
  v.push_back(Hidden(Label(Ctl::Label15, "Label15", kForm, 304, 178, "Suite Mask")));
  v.push_back(Hidden(Label(Ctl::Label8, "Label8", kForm, 416, 178, "Label8")));
  v.push_back(Line(Ctl::Shape1, "Shape1", kForm, 134, 106, 1, 63, kBlack));
  v.push_back(Line(Ctl::Shape2, "Shape2", kForm, 7, 176, 498, 1, kBlack));

  // The foot: product name, grey rule, busy text and the two main buttons.
  v.push_back(Label(Ctl::Label19, "Label19", kForm, 8, 561, "VELKOR"));
  v.push_back(Line(Ctl::Shape3, "Shape3", kForm, 62, 567, 388, 1, kLineGrey));
  ControlSpec busy = Hidden(Label(Ctl::cxLabel1, "cxLabel1", kForm, 215, 581, probes::kBusyText));
  busy.width = 231;
  busy.height = 17;
  busy.fixed_size = true;
  busy.color = kMaroon;
  v.push_back(busy);
  // Start and Close come first in keyboard order, before the rows.
  ControlSpec start = Button(Ctl::btn_ileri, "btn_ileri", kForm, 272, 576, 75, 25, "Baslat");
  start.grey_face = true;
  v.push_back(start);
  ControlSpec close = Button(Ctl::btn_iptal, "btn_iptal", kForm, 368, 576, 75, 25, "Kapat");
  close.grey_face = true;
  v.push_back(close);

  // The test list.
  v.push_back({Ctl::GroupBox1, "GroupBox1", Kind::GroupBox, kForm, 16, 192, 489, 362,
               "Test Adimlari"});
  v.push_back(Line(Ctl::Shape4, "Shape4", Ctl::GroupBox1, 149, 20, 1, 335, kBlack));
  for (const auto& row : probes::kResultRows) {
    ControlSpec caption = Label(row.caption_label, kCaptionNames[row.step - 1], Ctl::GroupBox1, 8,
                                24 * row.step, row.caption);
    if (row.step == 14) caption.visible = false;
    v.push_back(caption);
  }
  for (const auto& row : probes::kResultRows) {
    ControlSpec field{row.field, kFieldNames[row.step - 1], Kind::Edit, Ctl::GroupBox1, 160,
                      24 * row.step - 2, 240, 21, ""};
    if (row.step == 14) {
      field.kind = Kind::Memo;
      field.visible = false;
    }
    v.push_back(field);
  }
  const Ctl g = Ctl::GroupBox1;
  v.push_back(Button(Ctl::cxButton1, "cxButton1", g, 407, 23, 26, 19, "Sil"));
  v.push_back(Button(Ctl::cxButton2, "cxButton2", g, 406, 47, 27, 19, "Sil"));
  v.push_back(Button(Ctl::cxButton3, "cxButton3", g, 406, 72, 75, 18, "Sil"));
  v.push_back(Button(Ctl::cxButton4, "cxButton4", g, 406, 95, 75, 19, "Degistir"));
  v.push_back(Button(Ctl::cxButton5, "cxButton5", g, 406, 119, 75, 19, "Onar"));
  v.push_back(Button(Ctl::cxButton6, "cxButton6", g, 406, 143, 75, 19, "Kontrol Et"));
  v.push_back(Button(Ctl::cxButton7, "cxButton7", g, 406, 167, 75, 19, "Kontrol Et"));
  v.push_back(Hidden(Button(Ctl::cxButton8, "cxButton8", g, 406, 191, 75, 19, "Degistir")));
  v.push_back(Button(Ctl::cxButton9, "cxButton9", g, 406, 239, 75, 19, "Kontrol Et"));
  v.push_back(Button(Ctl::cxButton10, "cxButton10", g, 406, 263, 75, 19, "Kontrol Et"));
  v.push_back(Button(Ctl::cxButton11, "cxButton11", g, 406, 287, 75, 19, "Kontrol Et"));
  v.push_back(Button(Ctl::cxButton12, "cxButton12", g, 436, 23, 45, 19, "Olustur"));
  v.push_back(Button(Ctl::cxButton13, "cxButton13", g, 436, 47, 45, 19, "Olustur"));
  v.push_back(Button(Ctl::cxButton14, "cxButton14", g, 406, 311, 75, 19, "Kontrol Et"));
  v.push_back(Button(Ctl::cxButton15, "cxButton15", g, 406, 215, 27, 19, "Kur"));
  ControlSpec remove = Button(Ctl::cxButton16, "cxButton16", g, 436, 215, 45, 19, "Kaldir");
  remove.enabled = false;
  v.push_back(remove);
  return v;
}

}  // namespace

const FormSpec& WizardForm() {
  static const FormSpec form{"VELKOR Sihibazi", 299, 48, 510, 613, kFace, "MS Sans Serif", -11};
  return form;
}

const std::vector<ControlSpec>& WizardLayout() {
  static const std::vector<ControlSpec> layout = BuildLayout();
  return layout;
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
