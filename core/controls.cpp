#include "core/controls.h"

#include <algorithm>
#include <charconv>

#include "core/ports.h"
#include "core/read/num_text.h"
#include "core/read/trim.h"

namespace vibspec {

int spin_value_of(const std::string& text, int min_value) {
  // Leading and trailing blanks are tolerated, as a typed " 12" still reads as 12.
  const std::string_view digits = trim(text);
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  if (first != last && *first == '+') ++first;
  int v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || first == last) return min_value;
  return v;
}

int SpinControl::value() const { return spin_value_of(text, MinValue); }

int SpinControl::clamp(long long v) const {
  return static_cast<int>(std::clamp<long long>(v, MinValue, MaxValue));
}

bool SpinControl::set_value(int v) {
  std::string next = std::to_string(clamp(v));
  if (next == text) return false;
  text = std::move(next);
  return true;
}

namespace {

// The width controls count hundredths of a wavenumber: 200 shows as 2, 150 as 1.5, 1 as 0.01.
// A value typed below the control's minimum is taken as it stands (0 gives 0, -5 gives -0.05).
void width_change(const SpinControl& spin, std::string& width_text, int limit, Dialogs& dialogs,
                  char separator) {
  const int v = spin.value();
  if (v > limit) {
    dialogs.show_message("Maximum allowed value = " + std::to_string(limit));
    return;
  }
  const long double width = static_cast<long double>(v) / 100.0L;
  width_text = number_to_text(static_cast<double>(width), separator);
}

}  // namespace

void SpinEdit1Change(Controls& controls, Dialogs& dialogs, char separator) {
  width_change(controls.SpinEdit1, controls.broadening_factor, 10000, dialogs, separator);
}

void SpinEdit5Change(Controls& controls, Dialogs& dialogs, char separator) {
  width_change(controls.SpinEdit5, controls.broadening_lztn, 1000000, dialogs, separator);
}

// Computed in 64 bits: a typed -2147483648 must not overflow on its way into 0..100.
bool SpinEdit3Change(Controls& controls) {
  SpinControl& other = controls.SpinEdit4;
  return other.set_value(other.clamp(100LL - controls.SpinEdit3.value()));
}

bool SpinEdit4Change(Controls& controls) {
  SpinControl& other = controls.SpinEdit3;
  return other.set_value(other.clamp(100LL - controls.SpinEdit4.value()));
}

}  // namespace vibspec
