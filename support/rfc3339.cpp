/*
 * Reads a date-time in two passes and formats one for display. Parser walks the text once from
 * left to right and settles only the syntax, apart from the offset, whose hour and minute it also
 * checks. checkRanges() then judges the calendar and clock values and rewrites an accepted leap
 * second. Because syntax comes first, "2024-13-01" is reported as ending too early, not for its
 * month.
 */
#include "support/rfc3339.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "support/utf8.h"

namespace zora::rfc3339 {
namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kNanosecondDigits = 9;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool equalsIgnoringCase(char c, char upper) {
  return c == upper || c == upper - 'A' + 'a';
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::expected<DateTime, std::string> parse() {
    DateTime dateTime;
    // A braced list is evaluated from left to right, which these steps rely on since they share
    // `position_`. All of them are called even after a failure; `failed_` turns the later ones
    // into successes that read nothing, so the loop below finds a single error.
    std::expected<void, std::string> steps[] = {
        digits(4, "year", dateTime.year),     literal('-', "after the year"),
        digits(2, "month", dateTime.month),   literal('-', "after the month"),
        digits(2, "day", dateTime.day),       letter('T', "between the date and the time"),
        digits(2, "hour", dateTime.hour),     literal(':', "after the hour"),
        digits(2, "minute", dateTime.minute), literal(':', "after the minute"),
        digits(2, "second", dateTime.second), fraction(dateTime.nanosecond),
        offset(dateTime.offsetSeconds),
    };
    for (auto& step : steps) {
      if (!step) return std::unexpected(std::move(step.error()));
    }
    if (!atEnd()) {
      return std::unexpected(fmt::format("unexpected character {} after the offset",
                                         utf8::quoteFirstCharacter(rest())));
    }
    return dateTime;
  }

 private:
  bool atEnd() const { return position_ >= text_.size(); }
  std::string_view rest() const { return text_.substr(position_); }

  // Steps after a failed one do nothing, so the first failure is the one reported.
  bool failed() const { return failed_; }
  std::expected<void, std::string> fail(std::string message) {
    failed_ = true;
    return std::unexpected(std::move(message));
  }
  std::expected<void, std::string> unexpected(std::string_view expectation) {
    if (atEnd()) return fail(fmt::format("unexpected end of input, expected {}", expectation));
    return fail(fmt::format("unexpected character {}, expected {}",
                            utf8::quoteFirstCharacter(rest()), expectation));
  }

  std::expected<void, std::string> digits(int count, std::string_view part, int& value) {
    if (failed()) return {};
    value = 0;
    // Exactly `count` digits are taken, so the value cannot overflow: four digits give at most
    // 9999. A further digit is left for the next step to refuse.
    for (int i = 0; i < count; ++i) {
      if (atEnd() || !isDigit(text_[position_])) {
        return unexpected(fmt::format("{} digits of the {}", count, part));
      }
      value = value * 10 + (text_[position_++] - '0');
    }
    return {};
  }

  std::expected<void, std::string> literal(char expected, std::string_view where) {
    if (failed()) return {};
    if (atEnd() || text_[position_] != expected) {
      return unexpected(fmt::format("'{}' {}", expected, where));
    }
    ++position_;
    return {};
  }

  std::expected<void, std::string> letter(char upper, std::string_view where) {
    if (failed()) return {};
    if (atEnd() || !equalsIgnoringCase(text_[position_], upper)) {
      return unexpected(fmt::format("'{}' {}", upper, where));
    }
    ++position_;
    return {};
  }

  std::expected<void, std::string> fraction(std::uint32_t& nanosecond) {
    // The fraction is optional: without a "." the nanoseconds keep their default of 0.
    if (failed() || atEnd() || text_[position_] != '.') return {};
    ++position_;
    int digitCount = 0;
    nanosecond = 0;
    for (; !atEnd() && isDigit(text_[position_]); ++position_, ++digitCount) {
      if (digitCount < kNanosecondDigits) nanosecond = nanosecond * 10 + (text_[position_] - '0');
    }
    if (digitCount == 0) return unexpected("a digit of the fraction of the second");
    // Pads to nine digits: ".12" is read as 12 and multiplied by ten seven times, giving
    // 120000000. Digits after the ninth were consumed without being added, so the value is cut
    // off, not rounded.
    for (; digitCount < kNanosecondDigits; ++digitCount) nanosecond *= 10;
    return {};
  }

  std::expected<void, std::string> offset(int& offsetSeconds) {
    if (failed()) return {};
    if (!atEnd() && equalsIgnoringCase(text_[position_], 'Z')) {
      ++position_;
      offsetSeconds = 0;
      return {};
    }
    if (atEnd() || (text_[position_] != '+' && text_[position_] != '-')) {
      return unexpected("'Z' or a signed offset");
    }
    const int sign = text_[position_++] == '-' ? -1 : 1;
    int hours = 0;
    int minutes = 0;
    if (auto step = digits(2, "offset hour", hours); !step) return step;
    if (auto step = literal(':', "in the offset"); !step) return step;
    if (auto step = digits(2, "offset minute", minutes); !step) return step;
    // Checked here because only the combined seconds are kept. They stay within 23:59 either way,
    // and isAtLeapSecond() depends on that.
    if (hours > 23) return fail("offset hour out of range");
    if (minutes > 59) return fail("offset minute out of range");
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return {};
  }

  std::string_view text_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// Does not normalise: 30 February stays an invalid date that ok() reports. The month must already
// be known to lie in 1 to 12.
std::chrono::year_month_day dateOf(const DateTime& dateTime) {
  return std::chrono::year{dateTime.year} / dateTime.month / dateTime.day;
}

bool isLastDayOfMonth(std::chrono::year_month_day date) {
  return date.day() ==
         std::chrono::year_month_day_last{date.year() / date.month() / std::chrono::last}.day();
}

// A leap second exists only as the last second of a UTC month.
bool isAtLeapSecond(const DateTime& dateTime) {
  // Offsets are shorter than a day, so UTC is at most one day away from the local date. For
  // 2017-01-01T07:59:60+08:00 the local minute is 479 and the UTC minute 479 - 480 = -1; that
  // shifts the date to 2016-12-31 and the minute to 1439, the last of the day. The date must be
  // valid before this is called.
  const int localMinute = dateTime.hour * 60 + dateTime.minute;
  const int utcMinute = localMinute - dateTime.offsetSeconds / 60;
  const int dayShift = utcMinute < 0 ? -1 : (utcMinute >= kMinutesPerDay ? 1 : 0);
  const auto utcDate = std::chrono::year_month_day{std::chrono::sys_days{dateOf(dateTime)} +
                                                   std::chrono::days{dayShift}};
  const int minuteOfUtcDay = utcMinute - dayShift * kMinutesPerDay;
  return minuteOfUtcDay == kMinutesPerDay - 1 && isLastDayOfMonth(utcDate);
}

std::expected<DateTime, std::string> checkRanges(DateTime dateTime) {
  if (dateTime.month < 1 || dateTime.month > 12) return std::unexpected("month out of range");
  if (dateTime.day < 1 || !dateOf(dateTime).ok()) return std::unexpected("day out of range");
  if (dateTime.hour > 23) return std::unexpected("hour out of range");
  if (dateTime.minute > 59) return std::unexpected("minute out of range");
  // Runs after the date, hour and minute checks because the conversion to UTC needs valid values.
  // A :60 at another moment falls through to the range error below.
  if (dateTime.second == 60 && isAtLeapSecond(dateTime)) {
    dateTime.second = 59;
    dateTime.nanosecond = 999'999'999;
  }
  if (dateTime.second > 59) return std::unexpected("second out of range");
  return dateTime;
}

}  // namespace

std::expected<DateTime, std::string> DateTime::parse(std::string_view text) {
  auto parsed = Parser(text).parse();
  if (!parsed) return parsed;
  return checkRanges(*parsed);
}

std::string DateTime::toDisplayString() const {
  std::string fraction = fmt::format("{:09}", nanosecond);
  // "120000000" is cut to "12". For all zeros the search returns npos, npos + 1 wraps to 0, and
  // the maximum keeps one "0".
  fraction.erase(std::max<std::size_t>(1, fraction.find_last_not_of('0') + 1));
  // The sign is printed separately, so the divisions work on the magnitude: -19800 becomes
  // "-05:30:00".
  const int offsetMagnitude = std::abs(offsetSeconds);
  return fmt::format("{:04}-{:02}-{:02} {}:{:02}:{:02}.{} {}{:02}:{:02}:{:02}", year, month, day,
                     hour, minute, second, fraction, offsetSeconds < 0 ? '-' : '+',
                     offsetMagnitude / 3600, offsetMagnitude / 60 % 60, offsetMagnitude % 60);
}

}  // namespace zora::rfc3339
