/*
 * Builds a short time format without seconds from the locale's own format, and formats times and
 * dates with the locale's formats. RemoveSeconds copies a strftime format through FormatWriter. It
 * drops %S together with one punctuation mark just before it, turns %T and %X into "%H:%M", and
 * expands %r by recursing once into the locale's am/pm format. FormatWriter fills a fixed buffer;
 * once anything does not fit it takes no more text and reports 0. FormatShortTime then falls back
 * to "%H:%M".
 */
#include "platform/LocalTime.h"

#include <langinfo.h>

#include <cstring>

namespace {

bool IsSeparatorPunctuation(char c) { return c == ':' || c == '.' || c == ',' || c == '-'; }

class FormatWriter {
 public:
  FormatWriter(char* out, std::size_t size) : out(out), size(size) {}

  void Append(const char* text, std::size_t length) {
    // Keeps one byte for the terminator; with size 8 and 5 used, at most 2 bytes fit. Failure is
    // permanent.
    if (!fits || length >= size - used) {
      fits = false;
      return;
    }
    std::memcpy(out + used, text, length);
    used += length;
    out[used] = '\0';
  }

  // Drops the separator that stood before a removed seconds field ("%M:" + "%S").
  void DropSeparator(std::size_t literalStart) {
    // Only a single separator is dropped: in "%M:%S" the ":" goes, giving "%M", but " and " in "%M
    // and %S" stays.
    if (fits && used == literalStart + 1 && IsSeparatorPunctuation(out[literalStart])) {
      out[--used] = '\0';
    }
  }

  std::size_t Length() const { return used; }
  std::size_t Result() const { return fits ? used : 0; }

 private:
  char* out;
  std::size_t size;
  std::size_t used = 0;
  bool fits = true;
};

void RemoveSeconds(const char* format, const char* ampmFormat, FormatWriter& writer) {
  std::size_t literalStart = writer.Length();
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      writer.Append(p++, 1);
      continue;
    }
    // A conversion: %, flags, width, an E or O modifier, the conversion letter.
    const char* start = p++;
    while (*p != '\0' && std::strchr("_-0^#", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == 'E' || *p == 'O') ++p;
    // A conversion cut off by the end of the format is copied unchanged.
    if (*p == '\0') {
      writer.Append(start, static_cast<std::size_t>(p - start));
      break;
    }
    char conversion = *p++;
    if (conversion == 'S') {
      writer.DropSeparator(literalStart);
    } else if (conversion == 'T' || conversion == 'X') {
      writer.Append("%H:%M", 5);
    } else if (conversion == 'r' && ampmFormat != nullptr) {
      // Null for the am/pm format, so a %r inside it is copied rather than expanded again.
      RemoveSeconds(ampmFormat, nullptr, writer);
    } else {
      writer.Append(start, static_cast<std::size_t>(p - start));
    }
    // Literal text is counted afresh from each conversion.
    literalStart = writer.Length();
  }
}

}  // namespace

std::size_t TimeFormatWithoutSeconds(const char* format, const char* ampmFormat, char* out,
                                     std::size_t size) noexcept {
  if (format == nullptr || out == nullptr || size == 0) return 0;
  out[0] = '\0';
  FormatWriter writer(out, size);
  RemoveSeconds(format, ampmFormat, writer);
  return writer.Result();
}

bool CurrentLocalTime(std::tm* now) noexcept {
  if (now == nullptr) return false;
  std::time_t seconds = std::time(nullptr);
  return seconds != static_cast<std::time_t>(-1) && localtime_r(&seconds, now) != nullptr;
}

std::size_t FormatShortTime(const std::tm& now, char* buffer, std::size_t size) noexcept {
  if (buffer == nullptr || size == 0) return 0;
  char format[128];
  const char* ampm = nl_langinfo(T_FMT_AMPM);
  if (ampm == nullptr || ampm[0] == '\0') ampm = "%I:%M:%S %p";
  // Also 0 for an empty result, such as an empty T_FMT, which falls back to "%H:%M".
  if (TimeFormatWithoutSeconds(nl_langinfo(T_FMT), ampm, format, sizeof format) == 0) {
    std::strcpy(format, "%H:%M");
  }
  buffer[0] = '\0';
  // strftime answers 0 when the text does not fit in size bytes.
  return std::strftime(buffer, size, format, &now);
}

std::size_t FormatShortDate(const std::tm& now, char* buffer, std::size_t size) noexcept {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  return std::strftime(buffer, size, "%x", &now);
}
