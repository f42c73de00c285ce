#include "core/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_dialogs.h"

namespace vibspec {
namespace {

using testing::FakeDialogs;

// What the window does when the user edits a share control: the text changes, the change signal
// runs its handler, and every set that changes the other control's text runs that one's handler,
// until a set leaves a text as it was.
void type_share(Controls& c, SpinControl Controls::*control, const std::string& text) {
  SpinControl& typed = c.*control;
  if (typed.text == text) return;
  typed.text = text;
  bool third = control == &Controls::SpinEdit3;
  for (int events = 0; events < 100; ++events) {
    const bool changed = third ? SpinEdit3Change(c) : SpinEdit4Change(c);
    if (!changed) return;
    third = !third;
  }
  FAIL() << "the share handlers did not settle";
}

TEST(WidthHandlers, GaussianWidthTextIsHundredths) {
  struct Case {
    const char* spin;
    char separator;
    const char* width;
  };
  const Case cases[] = {
      {"200", '.', "2"},     {"150", '.', "1.5"}, {"1", '.', "0.01"},
      {"10000", '.', "100"}, {"0", '.', "0"},     {"-5", '.', "-0.05"},
      {"150", ',', "1,5"},   {"", '.', "0.01"},  // an empty text reads as MinValue 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin);
    Controls controls;
    FakeDialogs dialogs;
    controls.SpinEdit1.text = c.spin;
    SpinEdit1Change(controls, dialogs, c.separator);
    EXPECT_EQ(controls.broadening_factor, c.width);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

TEST(WidthHandlers, AboveTheLimitShowsTheMessageAndKeepsTheWidth) {
  struct Case {
    const char* spin;
    bool lorentz;
    const char* message;
  };
  const Case cases[] = {
      {"10001", false, "Maximum allowed value = 10000"},
      {"1000000", false, "Maximum allowed value = 10000"},
      {"1000001", true, "Maximum allowed value = 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin);
    Controls controls;
    FakeDialogs dialogs;
    controls.broadening_factor = "3.5";
    controls.broadening_lztn = "4.5";
    (c.lorentz ? controls.SpinEdit5 : controls.SpinEdit1).text = c.spin;
    if (c.lorentz) {
      SpinEdit5Change(controls, dialogs, '.');
    } else {
      SpinEdit1Change(controls, dialogs, '.');
    }
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(controls.broadening_factor, "3.5");
    EXPECT_EQ(controls.broadening_lztn, "4.5");
  }
}

TEST(WidthHandlers, LorentzianAcceptsUpToItsMaximum) {
  Controls controls;
  FakeDialogs dialogs;
  controls.SpinEdit5.text = "1000000";
  SpinEdit5Change(controls, dialogs, '.');
  EXPECT_EQ(controls.broadening_lztn, "10000");
  controls.SpinEdit5.text = "250";
  SpinEdit5Change(controls, dialogs, '.');
  EXPECT_EQ(controls.broadening_lztn, "2.5");
  EXPECT_TRUE(dialogs.messages.empty());
}

// npoints and SpinEdit2 share SpinEdit1's handler: the first change of either turns the start-up
// "1" into SpinEdit1's 2, and while SpinEdit1 is too large each change repeats the message.
TEST(WidthHandlers, StartUpWidthShowsOneUntilAHandlerRuns) {
  Controls controls;
  FakeDialogs dialogs;
  EXPECT_EQ(controls.broadening_factor, "1");
  EXPECT_EQ(controls.broadening_lztn, "1");
  controls.npoints.text = "20001";
  SpinEdit1Change(controls, dialogs, '.');
  EXPECT_EQ(controls.broadening_factor, "2");
  EXPECT_EQ(controls.broadening_lztn, "1");

  controls.SpinEdit1.text = "20000";
  SpinEdit1Change(controls, dialogs, '.');
  controls.SpinEdit2.text = "81";
  SpinEdit1Change(controls, dialogs, '.');
  EXPECT_EQ(dialogs.messages, std::vector<std::string>(2, "Maximum allowed value = 10000"));
  EXPECT_EQ(controls.broadening_factor, "2");
}

TEST(ShareHandlers, EndAtASumOfOneHundred) {
  struct Case {
    SpinControl Controls::*control;
    const char* typed;
    const char* gauss;
    const char* lorentz;
  };
  const Case cases[] = {
      {&Controls::SpinEdit3, "150", "100", "0"},  // -50 is brought to 0, which sends 100 back
      {&Controls::SpinEdit3, "", "0", "100"},     // empty reads as 0
      {&Controls::SpinEdit3, "30", "30", "70"},  {&Controls::SpinEdit4, "-20", "100", "0"},
      {&Controls::SpinEdit4, "100", "0", "100"}, {&Controls::SpinEdit3, "-2147483648", "0", "100"},
      {&Controls::SpinEdit3, "abc", "0", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Controls controls;
    type_share(controls, c.control, c.typed);
    EXPECT_EQ(controls.SpinEdit3.text, c.gauss);
    EXPECT_EQ(controls.SpinEdit4.text, c.lorentz);
  }
}

// Each handler sets only the other control and says whether its text changed; the chain is the
// window's signals, not the handlers'.
TEST(ShareHandlers, OneHandlerSetsOnlyTheOtherControl) {
  Controls controls;
  controls.SpinEdit3.text = "150";
  EXPECT_TRUE(SpinEdit3Change(controls));
  EXPECT_EQ(controls.SpinEdit3.text, "150");
  EXPECT_EQ(controls.SpinEdit4.text, "0");
  EXPECT_FALSE(SpinEdit3Change(controls));
}

}  // namespace
}  // namespace vibspec
