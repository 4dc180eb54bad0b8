/*
 * Checks readRate, which returns either a rate or the reason for refusing a text, and rateOrZero,
 * which returns a bare float. Accepted texts must give the exact float and refused ones a reason
 * holding the expected piece, so a reworded message fails here just as a changed grammar does.
 */
#include "input/rate_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// One grammar for the window, the command line and Python: a number, an optional hz and the
// catalogue's ", max"; the first line only.
TEST(RateText, ReadsARateAndNothingElse) {
  const struct {
    const char* text;
    float rate;
  } taken[] = {
      {"240hz, max", 240.0f},
      {"  120", 120.0f},
      {"\t94hz", 94.0f},
      {"+60", 60.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1.5e2hz", 150.0f},
      {"75\n99", 75.0f},
      {"119.88 Hz", 119.88f},
      {"60hz,max", 60.0f},
      {"1.e2", 100.0f},
      {"5E-1", 0.5f},
      {"3.4028235e38", 3.4028235e38f},
  };
  // The ASSERT comes before the dereference, so a refused text ends the test with its reason
  // instead of being read as a rate.
  for (const auto& c : taken) {
    const Expected<float> rate = readRate(c.text);
    ASSERT_TRUE(rate) << '"' << c.text << "\": " << rate.reason();
    EXPECT_EQ(*rate, c.rate) << '"' << c.text << '"';
  }
  // "-5" fails as a number, while "0" is read and then refused for its value. 3.4028236e38 rounds
  // past the largest finite float and 1e-50 rounds to zero. The escape literal is split because
  // "\x1bb" would be read as one escape.
  const struct {
    const char* text;
    const char* reason;
  } refused[] = {
      {"119,88", "'119,88' has a decimal comma; write 119.88"},
      {"240hz, most", "'240hz, most' is no frame rate: write a number, such as 120 or 29.97hz"},
      {"120 fps", "is no frame rate"},
      {"2e", "is no frame rate"},
      {"-5", "is no frame rate"},
      {"+-3", "is no frame rate"},
      {"\r75", "is no frame rate"},
      {"", "is no frame rate"},
      {" ", "is no frame rate"},
      {"hz", "is no frame rate"},
      {"0x1A", "is no frame rate"},
      {"inf", "is no frame rate"},
      {"nan", "is no frame rate"},
      {"0", "holds no frame rate above 0"},
      {"1e39", "holds no frame rate above 0"},
      {"1e-50", "holds no frame rate above 0"},
      {"3.4028236e38", "holds no frame rate above 0"},
      {"a\x1b"
       "b",
       "'a\\x1bb' is no frame rate"},
  };
  for (const auto& c : refused) {
    const Expected<float> rate = readRate(c.text);
    ASSERT_FALSE(rate) << '"' << c.text << '"';
    EXPECT_NE(rate.reason().find(c.reason), std::string::npos) << rate.reason();
  }
}

TEST(RateText, TheProgramsOwnTextsGiveTheirRateOrZero) {
  EXPECT_EQ(rateOrZero("47hz, max"), 47.0f);
  EXPECT_EQ(rateOrZero(" "), 0.0f);
}

}  // namespace
}  // namespace vantrel
