/*
 * Checks that DateTime::parse turns RFC 3339 text into local date and time fields plus an offset
 * in seconds, and that toDisplayString renders those fields in a fixed form. One table pairs
 * accepted texts with their display, a single case pins the stored fields, and another table pairs
 * refused texts with their exact messages. The leap second rules are split between the two tables,
 * so a change to them touches both.
 */
#include "support/rfc3339.h"

#include <gtest/gtest.h>

namespace zora::rfc3339 {
namespace {

// Display drops the hour's leading zero and the fraction's trailing zeros but keeps at least one
// digit, so 08:05:09.120 becomes 8:05:09.12 and a whole second ends in .0. Digits after the ninth
// are cut off, and -00:00 shows as +00:00:00. A leap second is shown as the last nanosecond of
// second 59. Whether it is allowed depends on UTC: 2017-01-01T08:59:60+09:00 is 23:59:60 on 31
// December there.
TEST(Rfc3339, ParsesAndRendersForDisplay) {
  const std::pair<std::string, std::string> cases[] = {
      {"2020-06-22T19:25:57Z", "2020-06-22 19:25:57.0 +00:00:00"},
      {"2024-03-01T08:05:09.120+08:00", "2024-03-01 8:05:09.12 +08:00:00"},
      {"2024-03-01t00:00:00z", "2024-03-01 0:00:00.0 +00:00:00"},
      {"1999-12-31T23:59:59.000000001-05:30", "1999-12-31 23:59:59.000000001 -05:30:00"},
      {"2000-01-01T12:00:00.1234567891234-00:00", "2000-01-01 12:00:00.123456789 +00:00:00"},
      {"2024-02-29T10:00:00+23:59", "2024-02-29 10:00:00.0 +23:59:00"},
      {"0001-01-01T00:00:00Z", "0001-01-01 0:00:00.0 +00:00:00"},
      // Leap seconds: the last second of a UTC month only.
      {"2016-12-31T23:59:60Z", "2016-12-31 23:59:59.999999999 +00:00:00"},
      {"2016-12-31T15:59:60-08:00", "2016-12-31 15:59:59.999999999 -08:00:00"},
      {"2017-01-01T08:59:60+09:00", "2017-01-01 8:59:59.999999999 +09:00:00"},
  };
  for (const auto& [text, display] : cases) {
    SCOPED_TRACE(text);
    const auto dateTime = DateTime::parse(text);
    ASSERT_TRUE(dateTime) << dateTime.error();
    EXPECT_EQ(dateTime->toDisplayString(), display);
  }
}

// The fields are not shifted to UTC: the hour stays 8 although the UTC hour is 0. The fraction
// .120 is held as 120,000,000 nanoseconds and the offset as 28,800 seconds. The extra parentheses
// keep the commas in the braces from splitting the macro's arguments.
TEST(Rfc3339, KeepsTheFieldsAsWritten) {
  const auto dateTime = DateTime::parse("2024-03-01T08:05:09.120+08:00").value();
  EXPECT_EQ(dateTime, (DateTime{2024, 3, 1, 8, 5, 9, 120'000'000, 8 * 3600}));
}

// Second 60 is refused when the UTC time is not the end of a month: 23:59:60+01:00 on 31 December
// is 22:59:60 UTC. Second 61 is always out of range. The day limit follows the month and leap
// year, so 29 February fails in 2021, while the table above accepts it in 2024.
TEST(Rfc3339, RejectsIncompleteOrOutOfRangeDateTimes) {
  const std::pair<std::string, std::string> cases[] = {
      {"2020-06-22", "unexpected end of input, expected 'T' between the date and the time"},
      {"2020-06-22 19:25:57Z",
       "unexpected character ' ', expected 'T' between the date and the time"},
      {"", "unexpected end of input, expected 4 digits of the year"},
      {"20-06-22T19:25:57Z", "unexpected character '-', expected 4 digits of the year"},
      {"2020/06/22T19:25:57Z", "unexpected character '/', expected '-' after the year"},
      {"2020-06-22T19:25Z", "unexpected character 'Z', expected ':' after the minute"},
      {"2020-06-22T19:25:57", "unexpected end of input, expected 'Z' or a signed offset"},
      {"2020-06-22T19:25:57.Z",
       "unexpected character 'Z', expected a digit of the fraction of the second"},
      {"2020-06-22T19:25:57+0800", "unexpected character '0', expected ':' in the offset"},
      {"2020-06-22T19:25:57Z ", "unexpected character ' ' after the offset"},
      {"2020-13-01T00:00:00Z", "month out of range"},
      {"2020-00-01T00:00:00Z", "month out of range"},
      {"2021-02-29T00:00:00Z", "day out of range"},
      {"2020-04-31T00:00:00Z", "day out of range"},
      {"2020-04-00T00:00:00Z", "day out of range"},
      {"2020-04-30T24:00:00Z", "hour out of range"},
      {"2020-04-30T23:60:00Z", "minute out of range"},
      {"2020-04-30T23:59:61Z", "second out of range"},
      {"2016-12-31T22:59:60Z", "second out of range"},
      {"2016-12-30T23:59:60Z", "second out of range"},
      {"2016-12-31T23:59:60+01:00", "second out of range"},
      {"2020-04-30T23:59:00+24:00", "offset hour out of range"},
      {"2020-04-30T23:59:00-01:60", "offset minute out of range"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const auto dateTime = DateTime::parse(text);
    ASSERT_FALSE(dateTime);
    // The comparison is exact, so rewording a parser message means changing this table too.
    EXPECT_EQ(dateTime.error(), message);
  }
}

}  // namespace
}  // namespace zora::rfc3339
