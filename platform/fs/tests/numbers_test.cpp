/*
 * Checks number formatting and parsing that must use the full stop as decimal separator whatever
 * the process locale. The plain tests fix the results, the characters consumed and the limits; the
 * fixture then switches the whole process to a comma locale and repeats the key calls, ending with
 * a text file written through CrlfWriter.
 */
#include "vfs/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "test_support.h"
#include "vfs/line_reader.h"
#include "vfs/text_writer.h"

namespace {

TEST(Numbers, Format) {
  EXPECT_EQ(vfs::cformat("%1.3f", 1234.5), "1234.500");
  EXPECT_EQ(vfs::cformat("%g|%e", 0.25, -1.5), "0.25|-1.500000e+00");
  EXPECT_EQ(vfs::cformat("%s=%d", "n", 42), "n=42");
  EXPECT_EQ(vfs::cformat("%s", ""), "");
  const std::string big(1000, 'q');  // longer than the first buffer
  EXPECT_EQ(vfs::cformat("[%s]%.1f", big.c_str(), 0.5), "[" + big + "]0.5");
}

// The used count includes leading blanks: in "  -2.25e2xyz" two blanks and seven number characters
// make 9. With no number at all, end stays at the start and the value is 0.
TEST(Numbers, StrtodStopsAtTheFirstCharacterThatDoesNotFit) {
  const struct {
    const char* text;
    double value;
    std::size_t used;
  } cases[] = {
      {"1.5", 1.5, 3},
      {"  -2.25e2xyz", -225.0, 9},
      {"1,5", 1.0, 1},
      {"+.5 7", 0.5, 3},
      {"abc", 0.0, 0},
      {"", 0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char* end = nullptr;
    // Exact comparison works because every value in the table is exactly representable in binary.
    EXPECT_EQ(vfs::c_strtod(c.text, &end), c.value);
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used);
    EXPECT_EQ(vfs::c_atof(c.text), c.value);
  }
  EXPECT_EQ(vfs::c_strtod(nullptr), 0.0);
}

// Each function saturates at its own width: 2147483648 fits in a long long but is one past
// INT_MAX, so only c_atoi clamps it.
TEST(Numbers, IntegersSaturate) {
  const struct {
    const char* text;
    long long ll;
    int i;
  } cases[] = {
      {"42", 42, 42},
      {"  -17abc", -17, -17},
      {"+8", 8, 8},
      {"x1", 0, 0},
      {"3.9", 3, 3},
      {"2147483648", 2147483648LL, INT_MAX},
      {"-2147483649", -2147483649LL, INT_MIN},
      {"99999999999999999999", LLONG_MAX, INT_MAX},
      {"-99999999999999999999", LLONG_MIN, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vfs::c_atoll(c.text), c.ll);
    EXPECT_EQ(vfs::c_atoi(c.text), c.i);
  }
  EXPECT_EQ(vfs::c_atoi(nullptr), 0);
}

// Runs the test body under the Spanish locale, whose decimal separator is a
// comma, and restores the previous locale afterwards.
class SpanishLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setlocale call may overwrite the buffer it returns. It
    // is saved before the asserts, as TearDown runs even when one of them fails.
    saved_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "es_ES.UTF-8"), nullptr)
        << "the es_ES.UTF-8 locale is missing (Debian package locales-all)";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Under a locale that kept the full stop, the test body would pass without proving anything.
    ASSERT_STREQ(probe, "1,5") << "the locale did not change the decimal separator";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(SpanishLocale, NumbersKeepTheFullStop) {
  EXPECT_EQ(vfs::cformat("%1.3f;%g", 1234.5, 0.125), "1234.500;0.125");
  char* end = nullptr;
  const char* text = "3.75,1";
  EXPECT_EQ(vfs::c_strtod(text, &end), 3.75);
  EXPECT_EQ(end, text + 4);
  EXPECT_EQ(vfs::c_atof("-0.5"), -0.5);
  EXPECT_EQ(vfs::c_atoi("1234"), 1234);

  // The process locale is unchanged after the call.
  char probe[32];
  std::snprintf(probe, sizeof probe, "%.2f", 0.25);
  EXPECT_STREQ(probe, "0,25");

  testsupport::TempDir dir;
  vfs::CrlfWriter w;
  ASSERT_TRUE(w.open(dir.file("n.txt")));
  w.printf("%.2f %.1f\n", 10.5, -3.25);
  ASSERT_TRUE(w.close());
  // -3.25 is an exact tie in binary and rounds to the even digit, giving -3.2.
  EXPECT_EQ(testsupport::read_file(dir.file("n.txt")), "10.50 -3.2\r\n");
}

}  // namespace
