/*
 * Converts between calendar fields and a count of 100 ns ticks, and does clamped arithmetic on
 * that count. Dates pass through a day number relative to 1970: FromDate goes from fields to days
 * to ticks, and DateOf goes back for Year, Month, Day and ToString. Now reads the system clock as
 * local time unless an override is set.
 */
#include "engine/base/DateTime.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace tw {

namespace {

std::optional<int64_t>& NowOverride() {
    static std::optional<int64_t> value;
    return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month formula regular.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: year -1 gives
    // (-1 - 399) / 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t y;
    int m;
    int d;
};

constexpr Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0. A doy of 306 gives 1532 / 153 = 10, which maps to January, day
    // 1.
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr int64_t kEpochDays = DaysFromCivil(1, 1, 1);  // 0001-01-01 in days since 1970

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, since it indexes the table.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

Civil DateOf(int64_t ticks) {
    // Ticks 0 gives day -719162, which converts back to 0001-01-01.
    return CivilFromDays(ticks / DateTime::kTicksPerDay + kEpochDays);
}

}  // namespace

DateTime DateTime::FromDate(int year, int month, int day, int hour, int minute, int second) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // Year and month are clamped first because the day limit depends on them: 2023-02-31 becomes
    // 2023-02-28.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    int64_t days = DaysFromCivil(year, month, day) - kEpochDays;
    return DateTime(days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
                    second * kTicksPerSecond);
}

DateTime DateTime::Now() {
    if (NowOverride()) return DateTime(*NowOverride());
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto since = now.time_since_epoch();
    const int64_t unixSeconds = duration_cast<seconds>(since).count();
    // The part below one second in ticks: 123456700 ns gives 1234567.
    const int64_t subTicks = duration_cast<nanoseconds>(since).count() % 1'000'000'000 / 100;
    std::time_t tt = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&tt, &local);
    DateTime d = FromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59));
    return d.AddTicks(subTicks < 0 ? 0 : subTicks);
}

void DateTime::SetNowOverride(std::optional<int64_t> ticks) {
    NowOverride() = ticks;
}

DateTime DateTime::AddTicks(int64_t ticks) const {
    // Saturating add: the constructor clamps, but the sum itself must not overflow.
    if (ticks > 0 && ticks_ > kMaxTicks - ticks) return DateTime(kMaxTicks);
    if (ticks < 0 && ticks_ < -ticks) return DateTime(0);
    return DateTime(ticks_ + ticks);
}

DateTime DateTime::AddHours(double hours) const {
    return AddSeconds(std::isnan(hours) ? 0.0 : hours * 3600.0);
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds)) return *this;
    double t = seconds * static_cast<double>(kTicksPerSecond);
    // Both limits are tested before rounding, because llround has no defined result for a value
    // beyond 64 bits. Infinities end at the limits too.
    if (t >= static_cast<double>(kMaxTicks)) return DateTime(kMaxTicks);
    if (t <= -static_cast<double>(kMaxTicks)) return DateTime(0);
    return AddTicks(std::llround(t));
}

int DateTime::Year() const {
    return static_cast<int>(DateOf(ticks_).y);
}
int DateTime::Month() const {
    return DateOf(ticks_).m;
}
int DateTime::Day() const {
    return DateOf(ticks_).d;
}

std::string DateTime::ToString() const {
    Civil c = DateOf(ticks_);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", c.y, c.m, c.d, Hour(), Minute(),
                       Second());
}

}  // namespace tw
