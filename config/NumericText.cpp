#include "config/NumericText.h"

#include <locale.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Made once and kept for the process; null when the C library cannot make it,
// and the process locale is then used as it is.
locale_t CLocale() noexcept {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The range a number is read into: a signed one saturates at its own limits
// (as strtoll); an unsigned one saturates at 2^64 - 1 whatever the sign and
// otherwise negates modulo 2^64 (as strtoull).
enum class Range { Signed, Unsigned };

// base 0 picks the base from the prefix as "%i" does; 16 accepts an optional
// "0x". The result's bits go to out; returns 0 when no digit was found.
int ParseInteger(const char* text, int base, Range range, std::uint64_t* out) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (base == 0) {
    base = 10;
    if (*p == '0') {
      base = 8;
      if ((p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        base = 16;
        p += 2;
      }
    }
  } else if (base == 16 && *p == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
  }
  if (DigitValue(*p) >= base) return 0;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  const std::uint64_t limit = range == Range::Unsigned ? ~std::uint64_t{0}
                              : negative                ? std::uint64_t{1} << 63
                                                        : (std::uint64_t{1} << 63) - 1;
  for (; DigitValue(*p) < base; ++p) {
    std::uint64_t digit = static_cast<std::uint64_t>(DigitValue(*p));
    if (magnitude > (limit - digit) / static_cast<std::uint64_t>(base)) {
      overflow = true;
    } else {
      magnitude = magnitude * static_cast<std::uint64_t>(base) + digit;
    }
  }
  if (overflow && range == Range::Unsigned) {
    *out = limit;
    return 1;
  }
  if (overflow) magnitude = limit;
  // Two's complement negation of the magnitude covers INT64_MIN as well.
  *out = negative ? ~magnitude + 1 : magnitude;
  return 1;
}

// The signed reading's bits as a number.
int ParseSigned(const char* text, int base, std::int64_t* out) {
  std::uint64_t bits = 0;
  if (!ParseInteger(text, base, Range::Signed, &bits)) return 0;
  *out = static_cast<std::int64_t>(bits);
  return 1;
}

}  // namespace

int ParseAnyBase64(const char* text, std::int64_t* out) noexcept { return ParseSigned(text, 0, out); }

int ParseAnyBase32(const char* text, std::int32_t* out) noexcept {
  std::int64_t wide = 0;
  if (!ParseSigned(text, 0, &wide)) return 0;
  *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
  return 1;
}

int ParseDecimal64(const char* text, std::int64_t* out) noexcept { return ParseSigned(text, 10, out); }

int ParseDecimal32(const char* text, std::int32_t* out) noexcept {
  std::int64_t wide = 0;
  if (!ParseSigned(text, 10, &wide)) return 0;
  *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
  return 1;
}

int ParseHex32(const char* text, std::uint32_t* out) noexcept {
  // Read as unsigned, so that 64-bit numbers above 2^63 keep their low bits.
  std::uint64_t wide = 0;
  if (!ParseInteger(text, 16, Range::Unsigned, &wide)) return 0;
  *out = static_cast<std::uint32_t>(wide);
  return 1;
}

int ParseFloat(const char* text, float* out) noexcept {
  if (text == nullptr) return 0;
  char* end = nullptr;
  int savedErrno = errno;
  float value = CLocale() != static_cast<locale_t>(0) ? strtof_l(text, &end, CLocale())
                                                       : std::strtof(text, &end);
  errno = savedErrno;
  if (end == text) return 0;
  *out = value;
  return 1;
}

int ParseDouble(const char* text, double* out) noexcept {
  if (text == nullptr) return 0;
  char* end = nullptr;
  int savedErrno = errno;
  double value = CLocale() != static_cast<locale_t>(0) ? strtod_l(text, &end, CLocale())
                                                        : std::strtod(text, &end);
  errno = savedErrno;
  if (end == text) return 0;
  *out = value;
  return 1;
}

int FormatNumber(char* buffer, std::size_t size, const char* format, ...) noexcept {
  CNumericScope scope;
  va_list arguments;
  va_start(arguments, format);
  int result = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  if (result < 0 && size > 0) buffer[0] = '\0';
  return result;
}

CNumericScope::CNumericScope() noexcept : previous(nullptr) {
  if (CLocale() != static_cast<locale_t>(0)) previous = uselocale(CLocale());
}

CNumericScope::~CNumericScope() {
  if (previous != nullptr) uselocale(static_cast<locale_t>(previous));
}
