#pragma once

#include <string>

namespace vibspec {

class Dialogs;

// The value rules of a spin control: the value is the text read as an integer, or MinValue when
// the text is no integer; setting a value brings it into [MinValue, MaxValue].
struct SpinControl {
  int MinValue = 0;
  int MaxValue = 0;
  std::string text;

  int value() const;
  // Sets the clamped value's text. Returns true when the text changed, which is when the
  // control's change event fires.
  bool set_value(int v);
  int clamp(long long v) const;
};

// The integer a spin control reads from text, or min_value when the text is no 32-bit integer.
int spin_value_of(const std::string& text, int min_value);

// The main window's parameter controls as the commands read and write them. The window layer
// copies its widgets into this before a command and copies the written texts back after it.
struct Controls {
  SpinControl SpinEdit1{1, 1000000, "200"};   // Gaussian width in hundredths
  std::string broadening_factor = "1";        // Gaussian sigma as shown; "1" until a handler runs
  SpinControl SpinEdit5{1, 1000000, "200"};   // Lorentzian width in hundredths
  std::string broadening_lztn = "1";          // Lorentzian FWHM as shown
  SpinControl function_selection{0, 2, "1"};  // 0 Gauss, 1 Lorentz, 2 mixed
  SpinControl SpinEdit3{0, 100, "50"};        // Gaussian share of the mixed shape, percent
  SpinControl SpinEdit4{0, 100, "50"};        // Lorentzian share of the mixed shape, percent
  SpinControl npoints{1000, 10000000, "20000"};  // sample intervals
  SpinControl SpinEdit2{1, 100000, "80"};        // scaling percentage of the difference
  std::string Edit1 = "1.0000";                  // factor of spectrum 1
  std::string Edit2 = "-1.0000";                 // factor of spectrum 2
  std::string Xmin;                              // plot x range as text
  std::string Xmax;
};

// The change handlers of the width and share controls. The window layer calls them from its spin
// controls' change signals with the controls as they stand; they run nothing by themselves.

// Bound to SpinEdit1, npoints and SpinEdit2, whichever raised the change: broadening_factor :=
// SpinEdit1 / 100 as number text, or "Maximum allowed value = 10000" and no change above 10000.
void SpinEdit1Change(Controls& controls, Dialogs& dialogs, char separator);

// broadening_lztn := SpinEdit5 / 100, or "Maximum allowed value = 1000000" above 1000000.
void SpinEdit5Change(Controls& controls, Dialogs& dialogs, char separator);

// SpinEdit4 := 100 - SpinEdit3, brought into 0..100. Returns true when SpinEdit4's text changed,
// which is when its own change signal fires and runs SpinEdit4Change in turn.
bool SpinEdit3Change(Controls& controls);

// SpinEdit3 := 100 - SpinEdit4, likewise. Returns true when SpinEdit3's text changed.
bool SpinEdit4Change(Controls& controls);

}  // namespace vibspec
