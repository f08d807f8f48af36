#pragma once
// Numbers to and from text in the "C" numeric conventions, whatever the
// process locale: the configuration file always uses '.' as decimal point.
// Parsers skip leading white space, read the longest number they can and ignore
// what follows; each returns 1 when a number was found (storing it in out) and
// 0, leaving out untouched, when the text does not begin with one.

#include <cstddef>
#include <cstdint>

// Optional sign; hexadecimal after "0x", octal after a leading "0", else decimal
// (as "%i"). Values beyond 64 bits saturate.
int ParseAnyBase64(const char* text, std::int64_t* out) noexcept;
// As ParseAnyBase64, keeping the low 32 bits (as "%i" into an int).
int ParseAnyBase32(const char* text, std::int32_t* out) noexcept;
// Decimal only (as "%d" and its 64-bit form).
int ParseDecimal64(const char* text, std::int64_t* out) noexcept;
int ParseDecimal32(const char* text, std::int32_t* out) noexcept;
// Hexadecimal with an optional "0x" (as "%X"): the low 32 bits of the number
// read as an unsigned 64-bit one, where a sign negates modulo 2^64 and more
// than 64 bits saturate to all ones.
int ParseHex32(const char* text, std::uint32_t* out) noexcept;
// Floating point (as "%f" into a float and "%lf" into a double).
int ParseFloat(const char* text, float* out) noexcept;
int ParseDouble(const char* text, double* out) noexcept;

// snprintf in the "C" locale; the text is always terminated (cut when the
// buffer is short). Returns what snprintf returns.
int FormatNumber(char* buffer, std::size_t size, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

// Holds the "C" numeric locale for the calling thread while it lives, so that
// stdio formatting of numbers gives '.' as decimal point.
class CNumericScope {
 public:
  CNumericScope() noexcept;
  ~CNumericScope();
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

 private:
  void* previous;
};
