// The rows of the test list and the outcomes a probe's result gives a row.
#pragma once
#include <array>
#include <string>

#include "ui/Controls.h"

namespace velkor::probes {

struct StepOutcome {
  const char* text;
  ui::Color color;
};

inline constexpr StepOutcome kFound{"Bulundu", ui::kWhite};
inline constexpr StepOutcome kNotFound{"Bulunamadı", ui::kRed};
inline constexpr StepOutcome kConnected{"Bağlantı Sağlandı", ui::kWhite};
inline constexpr StepOutcome kNotConnected{"Bağlantı Sağlanamadı", ui::kRed};

inline constexpr const char* kBusyText = "Test Islemi Gerçeklestiriliyor. Lütfen Bekleyiniz ...";

struct ResultRow {
  int step;
  const char* caption;
  ui::Ctl caption_label;
  ui::Ctl field;
};

// Rows 1 to 14; row 14 is hidden and never written.
inline constexpr std::array<ResultRow, 14> kResultRows{{
    {1, "1.    ZUV-R Control", ui::Ctl::Label29, ui::Ctl::ed1},
    {2, "2.    VELKOR-R Control", ui::Ctl::Label30, ui::Ctl::ed2},
    {3, "3.    KAVRISO-R Control", ui::Ctl::Label31, ui::Ctl::ed3},
    {4, "4.    Server / Client", ui::Ctl::Label20, ui::Ctl::ed4},
    {5, "5.    Path", ui::Ctl::Label21, ui::Ctl::ed5},
    {6, "6.    Exe File Control", ui::Ctl::Label22, ui::Ctl::ed6},
    {7, "7.    Data File Control", ui::Ctl::Label23, ui::Ctl::ed7},
    {8, "8.    Server Name", ui::Ctl::Label32, ui::Ctl::ed8},
    {9, "9.    SQL Server", ui::Ctl::Label33, ui::Ctl::ed9},
    {10, "10.  \"master\" Control", ui::Ctl::Label24, ui::Ctl::ed10},
    {11, "11.   Attach Control", ui::Ctl::Label25, ui::Ctl::ed11},
    {12, "12.  \"admin\" Control", ui::Ctl::Label26, ui::Ctl::ed12},
    {13, "13.  Database User Control", ui::Ctl::Label27, ui::Ctl::ed13},
    {14, "14.  User List", ui::Ctl::Label28, ui::Ctl::ed14},
}};

}  // namespace velkor::probes
