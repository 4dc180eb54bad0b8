// JSON text as every reader takes it: escapes, names that are no UTF-8, numbers without NaN.
#include "app/convert/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vantrel {
namespace {

TEST(JsonText, StringsEscapeWhatJsonMustAndKeepTheBytesOfEveryName) {
  const struct {
    std::string_view text;
    std::string_view json;
  } cases[] = {
      {"walk.tmot", "\"walk.tmot\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nend\ttab\x7f", "\"line\\u000aend\\u0009tab\\u007f\""},
      // UTF-8 stays as it is; a byte that is no UTF-8 stands for itself, so two names that
      // differ by such a byte stay apart.
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"a\xff.bin", "\"a\\udcff.bin\""},
      {"a\xfe.bin", "\"a\\udcfe.bin\""},
      {"\xc3", "\"\\udcc3\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonString(c.text), c.json) << c.text;
  }
}

TEST(JsonText, NumbersHoldEveryDigitOfAFloatAndNoNaN) {
  EXPECT_EQ(jsonNumber(120.0), "120");
  EXPECT_EQ(jsonNumber(static_cast<double>(1.0f / 60)), "0.0166666675");
  EXPECT_EQ(jsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(jsonNumber(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(jsonBool(false), "false");
  EXPECT_EQ(jsonArray(std::vector<int>{}, [](int) { return std::string("x"); }), "[]");
  EXPECT_EQ(jsonArray(std::vector<double>{1, 2.5}, jsonNumber), "[1, 2.5]");
}

}  // namespace
}  // namespace vantrel
