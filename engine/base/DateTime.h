// Local wall-clock time as ticks: 100 ns units since 0001-01-01 00:00 local
// time (proleptic Gregorian calendar), the format progress data stores.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tw {

class DateTime {
public:
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
    // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    constexpr DateTime() = default;
    // Ticks outside 0..kMaxTicks are clamped.
    explicit constexpr DateTime(int64_t ticks)
        : ticks_(ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks)) {}
    // Fields out of range are clamped to the nearest valid date and time.
    static DateTime FromDate(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);

    // The local time now, or the override when one is set.
    static DateTime Now();
    // Tests: makes Now() return these ticks; nullopt goes back to the clock.
    static void SetNowOverride(std::optional<int64_t> ticks);

    constexpr int64_t Ticks() const { return ticks_; }
    // Clamped to the representable range; NaN changes nothing.
    DateTime AddHours(double hours) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddTicks(int64_t ticks) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    // "YYYY-MM-DD hh:mm:ss", for logs.
    std::string ToString() const;

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
    // Ticks between two times (positive when a is later).
    friend constexpr int64_t operator-(const DateTime& a, const DateTime& b) {
        return a.ticks_ - b.ticks_;
    }

private:
    int64_t ticks_ = 0;
};

}  // namespace tw
