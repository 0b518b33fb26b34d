// The rows of the test list, described once: caption, check, what its answer
// shows, whether it only informs, and the buttons beside it. The run, the
// window's layout, the report and the buttons all read this table.
#pragma once
#include <optional>
#include <vector>

#include "probes/DatabaseProbes.h"

#include "ui/Controls.h"

namespace velkor::ui {

class WizardWindow;

// What a check's answer shows in its row's result field: the text is set
// first, then the background colour.
struct StepOutcome {
  const char* text;
  Color color;
};

inline constexpr StepOutcome kFound{"Bulundu", kWhite};
inline constexpr StepOutcome kNotFound{"Bulunamadı", kRed};
inline constexpr StepOutcome kConnected{"Bağlantı Sağlandı", kWhite};
inline constexpr StepOutcome kNotConnected{"Bağlantı Sağlanamadı", kRed};

// Shown while a run is in progress, over the place of the Start and Close buttons.
inline constexpr const char* kBusyText = "Test Islemi Gerçeklestiriliyor. Lütfen Bekleyiniz ...";

enum class RowKind {
  Check,    // passes on white, fails on red
  Informs,  // shows a text only; its colour is never set and it never fails
  Hidden,   // laid out hidden and never written
};

// A yes/no check: its answer, and when it is no, why (kept beside the row).
using RowCheck = probes::Finding (*)(WizardWindow& window);
using RowPresentation = void (*)(WizardWindow& window, int row);
using RowAction = void (*)(WizardWindow& window, int row);

struct RowButtonSpec {
  const char* caption = nullptr;                 // nullptr: no button in this place
  int left = 0, top = 0, width = 0, height = 0;  // in the test group, at 96 DPI
  int tab_position = 0;        // place among all row buttons in keyboard order, from 1
  RowAction action = nullptr;  // nullptr: the button does nothing
  bool visible = true;
  bool enabled = true;
};

struct ResultRow {
  int number = 0;
  const char* caption = nullptr;
  RowKind kind = RowKind::Check;
  // A yes/no check and what each answer shows (a connecting row names its
  // login instead of a check)...
  RowCheck check = nullptr;
  std::optional<probes::Login> login;
  StepOutcome pass{};
  StepOutcome fail{};
  // ...or, for rows with texts of their own, a presentation that writes the
  // row's field itself (and, when it shows a failure, the row's reason).
  RowPresentation present = nullptr;
  RowButtonSpec buttons[kButtonsPerRow] = {};
};

// Every row in step order; the rows a run checks come first.
const std::vector<ResultRow>& ResultRows();
// The row numbered `row` (from 1).
const ResultRow& RowSpec(int row);
// The number of the last row that a run checks.
int LastCheckedRow();

}  // namespace velkor::ui
