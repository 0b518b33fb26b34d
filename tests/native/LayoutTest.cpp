// The wizard window's layout: complete, consistent and in keyboard order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/Layout.h"
#include "ui/ResultRows.h"

namespace velkor::ui {
namespace {

TEST(LayoutTest, EveryControlHasExactlyOneEntry) {
  std::map<Ctl, int> seen;
  for (const auto& spec : WizardLayout()) ++seen[spec.id];
  for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << ControlName(id);
  for (int i = 0; i < static_cast<int>(Ctl::FirstRowControl); ++i)
    EXPECT_EQ(seen.count(static_cast<Ctl>(i)), 1u) << ControlName(static_cast<Ctl>(i));
  for (int row = 1; row <= 14; ++row) {
    EXPECT_EQ(seen.count(RowCaption(row)), 1u) << row;
    EXPECT_EQ(seen.count(RowField(row)), 1u) << row;
  }
}

TEST(LayoutTest, ParentsComeFirstAndHoldTheirChildren) {
  std::set<Ctl> created;
  const FormSpec& form = WizardForm();
  for (const auto& spec : WizardLayout()) {
    const std::string name = ControlName(spec.id);
    int parent_width = form.client_width;
    int parent_height = form.client_height;
    if (spec.parent != kForm) {
      ASSERT_TRUE(created.count(spec.parent)) << name << " comes before its parent";
      const ControlSpec& parent = SpecOf(spec.parent);
      EXPECT_TRUE(parent.kind == Kind::Panel || parent.kind == Kind::GroupBox) << name;
      parent_width = parent.width;
      parent_height = parent.height;
    }
    EXPECT_GE(spec.left, 0) << name;
    EXPECT_GE(spec.top, 0) << name;
    EXPECT_LE(spec.left + spec.width, parent_width) << name;
    EXPECT_LE(spec.top + spec.height, parent_height) << name;
    const bool self_sizing = spec.kind == Kind::Label && !spec.fixed_size;
    EXPECT_EQ(self_sizing, spec.width == 0 && spec.height == 0) << name;
    created.insert(spec.id);
  }
}

TEST(LayoutTest, KeyboardOrderIsStartCloseFieldsThenRowButtons) {
  std::vector<Ctl> order;
  for (const auto& spec : WizardLayout()) {
    if (TakesFocus(spec.kind)) order.push_back(spec.id);
  }
  std::vector<Ctl> expected{Ctl::StartButton, Ctl::CloseButton};
  for (int row = 1; row <= 14; ++row) expected.push_back(RowField(row));
  // The row buttons keep the order of the form they come from, which is not
  // row order: (row, button from the left).
  const std::pair<int, int> buttons[] = {{1, 1}, {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},
                                         {7, 1}, {8, 1},  {10, 1}, {11, 1}, {12, 1}, {1, 2},
                                         {2, 2}, {13, 1}, {9, 1},  {9, 2}};
  for (const auto& [row, index] : buttons) expected.push_back(RowButton(row, index));
  // The offer to open the instance to clients comes after all of them.
  expected.push_back(Ctl::OpenToClientsButton);
  EXPECT_EQ(order, expected);
}

TEST(LayoutTest, ValueLabelsStartWithTheirOwnNames) {
  const std::pair<Ctl, const char*> labels[] = {
      {Ctl::SystemDescription, "Label1"}, {Ctl::VersionTagValue, "Label2"},
      {Ctl::PlatformTagValue, "Label3"},  {Ctl::WindowsVersionValue, "Label4"},
      {Ctl::VersionTextValue, "Label5"},  {Ctl::ServicePackValue, "Label6"},
      {Ctl::ProductTypeValue, "Label7"},  {Ctl::SuiteValue, "Label8"}};
  for (const auto& [id, text] : labels) EXPECT_STREQ(SpecOf(id).text, text) << ControlName(id);
}

TEST(LayoutTest, OnlyTheNamedControlsAreHiddenOrDisabled) {
  const std::set<Ctl> hidden{Ctl::VersionTagValue,    Ctl::PlatformTagValue,
                             Ctl::VersionTextValue,   Ctl::SuiteValue,
                             Ctl::VersionTagCaption,  Ctl::PlatformTagCaption,
                             Ctl::VersionTextCaption, Ctl::SuiteCaption,
                             RowCaption(14),          RowField(14),
                             RowButton(8, 1),         Ctl::BusyText,
                             Ctl::ClientsVerdict,     Ctl::OpenToClientsButton};
  const std::set<Ctl> grey{Ctl::StartButton, Ctl::CloseButton, Ctl::OpenToClientsButton};
  for (const auto& spec : WizardLayout()) {
    const std::string name = ControlName(spec.id);
    EXPECT_EQ(spec.visible, hidden.count(spec.id) == 0) << name;
    EXPECT_EQ(spec.enabled, spec.id != RowButton(9, 2)) << name;
    EXPECT_EQ(spec.grey_face, grey.count(spec.id) == 1) << name;
  }
}

// The window's size and the places that follow the number of rows, as the
// form gives them for its fourteen rows.
TEST(LayoutTest, TheFootStandsWhereTheFormPutsIt) {
  EXPECT_EQ(WizardForm().client_width, 510);
  EXPECT_EQ(WizardForm().client_height, 613);
  const struct {
    Ctl id;
    int top, height;
  } places[] = {{Ctl::TestGroup, 192, 362},  {Ctl::CaptionRule, 20, 335}, {Ctl::FooterName, 561, 0},
                {Ctl::FooterRule, 567, 1},   {Ctl::BusyText, 581, 17},    {Ctl::StartButton, 576, 25},
                {Ctl::CloseButton, 576, 25}};
  for (const auto& p : places) {
    EXPECT_EQ(SpecOf(p.id).top, p.top) << ControlName(p.id);
    EXPECT_EQ(SpecOf(p.id).height, p.height) << ControlName(p.id);
  }
}

// ---- The layout at the display's DPI ---------------------------------------

constexpr int kDpis[] = {96, 120, 144, 192};

// value * dpi / 96 rounded half up, worked out here apart from the code
// under test (every position and size of the layout is positive).
int Scaled(int value, int dpi) { return (2 * value * dpi + 96) / 192; }

TEST(LayoutAtDpi, EveryBoxIsItsBoxAt96DpiWithItsEdgesScaled) {
  for (int dpi : kDpis) {
    const std::vector<ControlSpec> scaled = WizardLayoutAt(dpi);
    ASSERT_EQ(scaled.size(), WizardLayout().size());
    for (std::size_t i = 0; i < scaled.size(); ++i) {
      const ControlSpec& base = WizardLayout()[i];
      const ControlSpec& got = scaled[i];
      SCOPED_TRACE(ControlName(base.id) + " at " + std::to_string(dpi));
      ASSERT_EQ(got.id, base.id);
      EXPECT_EQ(got.left, Scaled(base.left, dpi));
      EXPECT_EQ(got.top, Scaled(base.top, dpi));
      EXPECT_EQ(got.left + got.width, Scaled(base.left + base.width, dpi));
      EXPECT_EQ(got.top + got.height, Scaled(base.top + base.height, dpi));
      // Nothing but the box changes.
      EXPECT_EQ(got.parent, base.parent);
      EXPECT_EQ(got.kind, base.kind);
      EXPECT_STREQ(got.text, base.text);
      EXPECT_EQ(got.visible, base.visible);
      EXPECT_EQ(got.fixed_size, base.fixed_size);
    }
  }
}

// The window and some of its controls at each scale, worked out by hand
// (left, top, width, height; the font's height in pixels).
TEST(LayoutAtDpi, TheWindowAtEachScale) {
  struct Place {
    Ctl id;
    Box box;
  };
  const struct {
    int dpi;
    int left, top, client_width, client_height, font_height;
    std::vector<Place> places;
  } cases[] = {
      {96, 299, 48, 510, 613, -11,
       {{Ctl::TestGroup, {16, 192, 489, 362}}, {RowField(1), {160, 22, 240, 21}},
        {RowField(13), {160, 310, 240, 21}},   {Ctl::StartButton, {272, 576, 75, 25}},
        {Ctl::Logo, {10, 10, 33, 33}},         {Ctl::BusyText, {215, 581, 231, 17}},
        {Ctl::CaptionRule, {149, 20, 1, 335}}, {RowCaption(13), {8, 312, 0, 0}}}},
      {120, 374, 60, 638, 766, -14,
       {{Ctl::TestGroup, {20, 240, 611, 453}}, {RowField(1), {200, 28, 300, 26}},
        {RowField(13), {200, 388, 300, 26}},   {Ctl::StartButton, {340, 720, 94, 31}},
        {Ctl::Logo, {13, 13, 41, 41}},         {Ctl::BusyText, {269, 726, 289, 22}},
        {Ctl::CaptionRule, {186, 25, 2, 419}}, {RowCaption(13), {10, 390, 0, 0}}}},
      {144, 449, 72, 765, 920, -17,
       {{Ctl::TestGroup, {24, 288, 734, 543}}, {RowField(1), {240, 33, 360, 32}},
        {RowField(13), {240, 465, 360, 32}},   {Ctl::StartButton, {408, 864, 113, 38}},
        {Ctl::Logo, {15, 15, 50, 50}},         {Ctl::BusyText, {323, 872, 346, 25}},
        {Ctl::CaptionRule, {224, 30, 1, 503}}, {RowCaption(13), {12, 468, 0, 0}}}},
      {192, 598, 96, 1020, 1226, -22,
       {{Ctl::TestGroup, {32, 384, 978, 724}}, {RowField(1), {320, 44, 480, 42}},
        {RowField(13), {320, 620, 480, 42}},   {Ctl::StartButton, {544, 1152, 150, 50}},
        {Ctl::Logo, {20, 20, 66, 66}},         {Ctl::BusyText, {430, 1162, 462, 34}},
        {Ctl::CaptionRule, {298, 40, 2, 670}}, {RowCaption(13), {16, 624, 0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    const FormSpec form = WizardFormAt(c.dpi);
    EXPECT_EQ(form.left, c.left);
    EXPECT_EQ(form.top, c.top);
    EXPECT_EQ(form.client_width, c.client_width);
    EXPECT_EQ(form.client_height, c.client_height);
    EXPECT_EQ(form.font_height, c.font_height);
    EXPECT_STREQ(form.font_name, WizardForm().font_name);
    const std::vector<ControlSpec> layout = WizardLayoutAt(c.dpi);
    for (const Place& p : c.places) {
      const auto found = std::find_if(layout.begin(), layout.end(),
                                      [&](const ControlSpec& s) { return s.id == p.id; });
      ASSERT_NE(found, layout.end()) << ControlName(p.id);
      EXPECT_EQ(BoxOf(*found), p.box) << ControlName(p.id) << ": got " << found->left << ","
                                      << found->top << " " << found->width << "x" << found->height;
    }
  }
}

TEST(LayoutAtDpi, ChildrenStayInsideTheirParentsAndRowsNeverOverlap) {
  for (int dpi : kDpis) {
    SCOPED_TRACE(dpi);
    const FormSpec form = WizardFormAt(dpi);
    const std::vector<ControlSpec> layout = WizardLayoutAt(dpi);
    std::map<Ctl, Box> boxes;
    for (const ControlSpec& spec : layout) boxes[spec.id] = BoxOf(spec);
    for (const ControlSpec& spec : layout) {
      const Box parent = spec.parent == kForm ? Box{0, 0, form.client_width, form.client_height}
                                              : boxes[spec.parent];
      EXPECT_GE(spec.left, 0) << ControlName(spec.id);
      EXPECT_GE(spec.top, 0) << ControlName(spec.id);
      EXPECT_LE(spec.left + spec.width, parent.width) << ControlName(spec.id);
      EXPECT_LE(spec.top + spec.height, parent.height) << ControlName(spec.id);
    }
    // Each visible row's band: from its caption's top to the lowest bottom
    // of its field and buttons. A band ends before the next one begins, and
    // the rows stand at one pitch, their fields all of one height.
    std::vector<std::pair<int, int>> bands;
    std::vector<int> field_tops, field_heights;
    for (const ResultRow& row : ResultRows()) {
      if (row.kind == RowKind::Hidden) continue;
      int top = boxes[RowCaption(row.number)].top;
      int bottom = top;
      for (Ctl id : {RowField(row.number), RowButton(row.number, 1), RowButton(row.number, 2)}) {
        if (!boxes.count(id)) continue;
        top = std::min(top, boxes[id].top);
        bottom = std::max(bottom, boxes[id].bottom());
      }
      bands.emplace_back(top, bottom);
      field_tops.push_back(boxes[RowField(row.number)].top);
      field_heights.push_back(boxes[RowField(row.number)].height);
    }
    ASSERT_EQ(bands.size(), 13u);
    for (std::size_t i = 1; i < bands.size(); ++i) {
      EXPECT_LE(bands[i - 1].second, bands[i].first) << "rows " << i << " and " << i + 1;
      EXPECT_EQ(field_tops[i] - field_tops[i - 1], Scaled(24, dpi)) << "row " << i + 1;
      EXPECT_EQ(field_heights[i], field_heights[0]) << "row " << i + 1;
    }
  }
}

TEST(LayoutAtDpi, At96DpiTheLayoutIsUnchanged) {
  const std::vector<ControlSpec> at96 = WizardLayoutAt(kLayoutDpi);
  ASSERT_EQ(at96.size(), WizardLayout().size());
  for (std::size_t i = 0; i < at96.size(); ++i)
    EXPECT_EQ(BoxOf(at96[i]), BoxOf(WizardLayout()[i])) << ControlName(at96[i].id);
  const FormSpec form = WizardFormAt(kLayoutDpi);
  EXPECT_EQ(form.left, WizardForm().left);
  EXPECT_EQ(form.top, WizardForm().top);
  EXPECT_EQ(form.client_width, WizardForm().client_width);
  EXPECT_EQ(form.client_height, WizardForm().client_height);
  EXPECT_EQ(form.font_height, WizardForm().font_height);
}

// The line on whether clients can connect and its button are new to the
// window: they come after every other control, stand in the free space of
// the foot at every scale (over nothing that shows, the foot's name above
// them), and the button stands in line with Start and Close.
TEST(LayoutAtDpi, TheClientsLineStandsInTheFootsFreeSpace) {
  const std::vector<ControlSpec>& layout = WizardLayout();
  ASSERT_GE(layout.size(), 2u);
  EXPECT_EQ(layout[layout.size() - 2].id, Ctl::ClientsVerdict);
  EXPECT_EQ(layout[layout.size() - 1].id, Ctl::OpenToClientsButton);
  EXPECT_STREQ(SpecOf(Ctl::OpenToClientsButton).text, "İstemcilere aç");
  EXPECT_TRUE(SpecOf(Ctl::ClientsVerdict).wraps);
  for (int dpi : kDpis) {
    SCOPED_TRACE(dpi);
    std::map<Ctl, Box> boxes;
    for (const ControlSpec& spec : WizardLayoutAt(dpi)) boxes[spec.id] = BoxOf(spec);
    const auto overlap = [](const Box& a, const Box& b) {
      return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.bottom() &&
             b.top < a.bottom();
    };
    const Box verdict = boxes[Ctl::ClientsVerdict];
    const Box button = boxes[Ctl::OpenToClientsButton];
    EXPECT_FALSE(overlap(verdict, button));
    // (The busy text's box reaches under the button, as under Start and
    // Close: it shows only during a run, when all three are hidden.)
    EXPECT_FALSE(overlap(verdict, boxes[Ctl::BusyText]));
    for (Ctl other : {Ctl::StartButton, Ctl::CloseButton, Ctl::FooterRule, Ctl::TestGroup,
                      Ctl::HeaderPanel}) {
      EXPECT_FALSE(overlap(verdict, boxes[other])) << ControlName(other);
      EXPECT_FALSE(overlap(button, boxes[other])) << ControlName(other);
    }
    // Below the foot's name, a line of the font high.
    EXPECT_GE(verdict.top, boxes[Ctl::FooterName].top - WizardFormAt(dpi).font_height);
    EXPECT_EQ(button.top, boxes[Ctl::StartButton].top);
    EXPECT_EQ(button.height, boxes[Ctl::StartButton].height);
    EXPECT_LE(verdict.bottom(), WizardFormAt(dpi).client_height);
    // Three lines of the font fit in the line's box.
    EXPECT_GE(verdict.height, -3 * WizardFormAt(dpi).font_height);
  }
}

TEST(LayoutAtDpi, TheRestoreWindowAtEachScale) {
  const struct {
    int dpi;
    Box outer, button;
  } cases[] = {
      {96, {401, 197, 238, 153}, {80, 40, 75, 25}},
      {120, {501, 246, 298, 192}, {100, 50, 94, 31}},
      {144, {602, 296, 357, 229}, {120, 60, 113, 38}},
      {192, {802, 394, 476, 306}, {160, 80, 150, 50}},
  };
  for (const auto& c : cases) {
    const RestoreFormSpec form = RestoreFormAt(c.dpi);
    EXPECT_EQ(form.outer, c.outer) << c.dpi;
    EXPECT_EQ(form.button, c.button) << c.dpi;
  }
}

TEST(ControlNames, ReadBackToTheirControls) {
  std::set<std::string> names;
  for (const auto& spec : WizardLayout()) {
    const std::string name = ControlName(spec.id);
    EXPECT_TRUE(names.insert(name).second) << name << " named twice";
    Ctl found;
    ASSERT_TRUE(ControlByName(name, found)) << name;
    EXPECT_EQ(found, spec.id) << name;
  }
  EXPECT_EQ(ControlName(RowButton(9, 2)), "row9.button2");
  Ctl unused;
  for (const char* bad : {"", "row", "row0.field", "row5", "row5.", "row5.fields", "rowx.field",
                          "Start", "row12345.field"})
    EXPECT_FALSE(ControlByName(bad, unused)) << bad;
}

}  // namespace
}  // namespace velkor::ui
