#include "input/rate_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(RateText, ReadsTheNumberAtTheStartOfTheFirstLine) {
  const struct {
    const char* text;
    float rate;
  } cases[] = {
      {"240hz, max", 240.0f},
      {"  120", 120.0f},
      {"\t94hz", 94.0f},
      {"+60", 60.0f},
      {"-5", -5.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1.5e2hz", 150.0f},
      {"2e", 2.0f},
      {"2e+", 2.0f},
      {"75\n99", 75.0f},
      {"\r75", 0.0f},
      {"", 0.0f},
      {" ", 0.0f},
      {"hz", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"0x1A", 0.0f},
      {"inf", 0.0f},
      {"nan", 0.0f},
      {"1e39", 0.0f},
      {"1e-50", 0.0f},
      {"+-3", 0.0f},
      {"+ 3", 0.0f},
      {"-.5", -0.5f},
      {"1.e2", 100.0f},
      {"5E-1", 0.5f},
      {"1e+2", 100.0f},
      // Texts that from_chars reads as no finite number, or reads only in part.
      {"infinity", 0.0f},
      {"-inf", 0.0f},
      {"+inf", 0.0f},
      {"nan(1)", 0.0f},
      {"0x1p3", 0.0f},
      {"3.4028235e38", 3.4028235e38f},
      {"3.4028236e38", 0.0f},
      // Only the first 15 characters count.
      {"000000000000001234", 1.0f},
      {"              7", 7.0f},
      {"               7", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseRateText(c.text), c.rate) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vantrel
