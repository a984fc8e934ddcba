#pragma once
// RFC 3339 date-times ("2024-03-01T08:05:09.120+08:00"): parsing with range checks, and the
// display form "2024-03-01 8:05:09.12 +08:00:00" that the update check hands to the page.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zora::rfc3339 {

struct DateTime {
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;  // digits past the ninth are dropped
  int offsetSeconds = 0;         // local time minus UTC

  // Needs a full date-time with "T" and an offset ("Z" or ±hh:mm), case-insensitive letters.
  // A leap second (:60) is accepted only at 23:59 UTC on the last day of a month and is held as
  // 23:59:59.999999999 UTC, local time.
  static std::expected<DateTime, std::string> parse(std::string_view text);

  // Date, time and offset separated by spaces: the hour without a leading zero, the fraction
  // without trailing zeros (at least one digit) and the offset with seconds.
  std::string toDisplayString() const;

  bool operator==(const DateTime&) const = default;
};

}  // namespace zora::rfc3339
