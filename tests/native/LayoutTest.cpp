// The wizard window's layout table: complete, consistent and in keyboard order.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "probes/StepOutcome.h"
#include "ui/Layout.h"

namespace velkor::ui {
namespace {

TEST(LayoutTest, EveryControlHasExactlyOneEntry) {
  std::map<Ctl, int> seen;
  for (const auto& spec : WizardLayout()) ++seen[spec.id];
  for (int i = 0; i < static_cast<int>(Ctl::Count); ++i) {
    EXPECT_EQ(seen[static_cast<Ctl>(i)], 1) << "control number " << i;
  }
  EXPECT_EQ(WizardLayout().size(), static_cast<std::size_t>(Ctl::Count));
}

TEST(LayoutTest, ParentsComeFirstAndHoldTheirChildren) {
  std::set<Ctl> created;
  const FormSpec& form = WizardForm();
  for (const auto& spec : WizardLayout()) {
    int parent_width = form.client_width;
    int parent_height = form.client_height;
    if (spec.parent != kForm) {
      ASSERT_TRUE(created.count(spec.parent)) << spec.name << " comes before its parent";
      const ControlSpec& parent = SpecOf(spec.parent);
      EXPECT_TRUE(parent.kind == Kind::Panel || parent.kind == Kind::GroupBox) << spec.name;
      parent_width = parent.width;
      parent_height = parent.height;
    }
    EXPECT_GE(spec.left, 0) << spec.name;
    EXPECT_GE(spec.top, 0) << spec.name;
    EXPECT_LE(spec.left + spec.width, parent_width) << spec.name;
    EXPECT_LE(spec.top + spec.height, parent_height) << spec.name;
    const bool self_sizing = spec.kind == Kind::Label && !spec.fixed_size;
    EXPECT_EQ(self_sizing, spec.width == 0 && spec.height == 0) << spec.name;
    created.insert(spec.id);
  }
}

TEST(LayoutTest, KeyboardOrderIsStartCloseFieldsThenRowButtons) {
  std::vector<Ctl> order;
  for (const auto& spec : WizardLayout()) {
    if (TakesFocus(spec.kind)) order.push_back(spec.id);
  }
  std::vector<Ctl> expected{Ctl::btn_ileri, Ctl::btn_iptal};
  for (int row = 1; row <= 14; ++row) expected.push_back(ResultField(row));
  for (int i = 0; i < 16; ++i) {
    expected.push_back(static_cast<Ctl>(static_cast<int>(Ctl::cxButton1) + i));
  }
  EXPECT_EQ(order, expected);
}

TEST(LayoutTest, RowsStandEveryTwentyFourPixelsWithTheirCaptions) {
  for (const auto& row : probes::kResultRows) {
    SCOPED_TRACE(row.caption);
    const ControlSpec& caption = SpecOf(row.caption_label);
    EXPECT_STREQ(caption.text, row.caption);
    EXPECT_EQ(caption.parent, Ctl::GroupBox1);
    EXPECT_EQ(caption.left, 8);
    EXPECT_EQ(caption.top, 24 * row.step);
    const ControlSpec& field = SpecOf(row.field);
    EXPECT_EQ(field.parent, Ctl::GroupBox1);
    EXPECT_EQ(field.left, 160);
    EXPECT_EQ(field.top, 24 * row.step - 2);
    EXPECT_EQ(field.width, 240);
    EXPECT_EQ(field.height, 21);
    EXPECT_STREQ(field.text, "");
    const bool last = row.step == 14;
    EXPECT_EQ(field.kind, last ? Kind::Memo : Kind::Edit);
    EXPECT_EQ(field.visible, !last);
    EXPECT_EQ(caption.visible, !last);
  }
}

TEST(LayoutTest, ValueLabelsStartWithTheirOwnNames) {
  for (Ctl id : {Ctl::Label1, Ctl::Label2, Ctl::Label3, Ctl::Label4, Ctl::Label5, Ctl::Label6,
                 Ctl::Label7, Ctl::Label8}) {
    const ControlSpec& spec = SpecOf(id);
    EXPECT_STREQ(spec.text, spec.name);
  }
}

TEST(LayoutTest, OnlyTheNamedControlsAreHiddenOrDisabled) {
  const std::set<Ctl> hidden{Ctl::Label2,  Ctl::Label3,  Ctl::Label5,  Ctl::Label8,
                             Ctl::Label9,  Ctl::Label10, Ctl::Label12, Ctl::Label15,
                             Ctl::Label28, Ctl::ed14,    Ctl::cxButton8, Ctl::cxLabel1};
  for (const auto& spec : WizardLayout()) {
    EXPECT_EQ(spec.visible, hidden.count(spec.id) == 0) << spec.name;
    EXPECT_EQ(spec.enabled, spec.id != Ctl::cxButton16) << spec.name;
    EXPECT_EQ(spec.grey_face, spec.id == Ctl::btn_ileri || spec.id == Ctl::btn_iptal)
        << spec.name;
  }
}

}  // namespace
}  // namespace velkor::ui
