#pragma once
// Texts of the local time for log lines, in the short forms of the process locale
// (its LC_TIME category as the host program set it). Safe from many threads.

#include <cstddef>
#include <ctime>

// The current local time; false when it cannot be read. Take it once and format
// both texts from it, so that time and date belong to the same moment.
bool CurrentLocalTime(std::tm* now) noexcept;

// The time of day without seconds: the locale's time form with its seconds taken
// out. Writes it zero-terminated into buffer (room for size bytes) and returns its
// length; 0 when it does not fit.
std::size_t FormatShortTime(const std::tm& now, char* buffer, std::size_t size) noexcept;

// The locale's short date form. Same contract as FormatShortTime.
std::size_t FormatShortDate(const std::tm& now, char* buffer, std::size_t size) noexcept;

// Turns a strftime time form into the same form without seconds: "%H:%M:%S" gives
// "%H:%M". %T is expanded, %r is taken from ampmFormat. Returns the length written
// into out, 0 when it does not fit in size bytes.
std::size_t TimeFormatWithoutSeconds(const char* format, const char* ampmFormat, char* out,
                                     std::size_t size) noexcept;
