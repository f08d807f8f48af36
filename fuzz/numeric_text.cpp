// Numeric text reading, against the C library's conversions that the header
// names as the model ("%i", "%d", "%X" read as strtoll / strtoull do), and
// FormatNumber into buffers of every small size.

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/NumericText.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The signed reading of text in base, as strtoll; found when a digit was read.
bool SignedModel(const char* text, int base, std::int64_t* value) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(text, &end, base);
  return end != text;
}

void CheckIntegers(const char* text) {
  std::int64_t expected = 0;
  bool found = SignedModel(text, 0, &expected);
  std::int64_t got64 = 0x5A5A;
  std::int32_t got32 = 0x5A5A;
  FUZZ_CHECK(ParseAnyBase64(text, &got64) == (found ? 1 : 0) && got64 == (found ? expected : 0x5A5A),
             "ParseAnyBase64('%s') gave %" PRId64 ", strtoll %" PRId64, text, got64, expected);
  FUZZ_CHECK(ParseAnyBase32(text, &got32) == (found ? 1 : 0) &&
                 got32 == (found ? static_cast<std::int32_t>(static_cast<std::uint32_t>(expected)) : 0x5A5A),
             "ParseAnyBase32('%s') gave %d", text, got32);

  found = SignedModel(text, 10, &expected);
  got64 = 0x5A5A;
  got32 = 0x5A5A;
  FUZZ_CHECK(ParseDecimal64(text, &got64) == (found ? 1 : 0) && got64 == (found ? expected : 0x5A5A),
             "ParseDecimal64('%s') gave %" PRId64 ", strtoll %" PRId64, text, got64, expected);
  FUZZ_CHECK(ParseDecimal32(text, &got32) == (found ? 1 : 0) &&
                 got32 == (found ? static_cast<std::int32_t>(static_cast<std::uint32_t>(expected)) : 0x5A5A),
             "ParseDecimal32('%s') gave %d", text, got32);

  char* end = nullptr;
  unsigned long long hex = std::strtoull(text, &end, 16);
  found = end != text;
  std::uint32_t gotHex = 0x5A5A;
  FUZZ_CHECK(ParseHex32(text, &gotHex) == (found ? 1 : 0) &&
                 gotHex == (found ? static_cast<std::uint32_t>(hex) : 0x5A5Au),
             "ParseHex32('%s') gave %X, strtoull %llX", text, gotHex, hex);
}

bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void CheckFloatingPoint(const char* text) {
  char* end = nullptr;
  double expected = std::strtod(text, &end);
  bool found = end != text;
  double got = 0.5;
  FUZZ_CHECK(ParseDouble(text, &got) == (found ? 1 : 0) && SameNumber(got, found ? expected : 0.5),
             "ParseDouble('%s') gave %g, strtod %g", text, got, expected);
  float expectedFloat = std::strtof(text, &end);
  float gotFloat = 0.5f;
  FUZZ_CHECK(ParseFloat(text, &gotFloat) == (found ? 1 : 0) && SameNumber(gotFloat, found ? expectedFloat : 0.5f),
             "ParseFloat('%s')", text);

  // What the configuration writer prints reads back as the same number.
  if (found && std::isfinite(expected)) {
    char written[64];
    FormatNumber(written, sizeof written, "%.17G", expected);
    double back = 0;
    FUZZ_CHECK(ParseDouble(written, &back) == 1 && back == expected, "%.17G does not read back", expected);
  }
}

// Always terminated, and the same prefix snprintf gives, in a buffer of
// exactly the size it is told.
void CheckFormat(const char* text) {
  std::int64_t value = 0;
  ParseAnyBase64(text, &value);
  char full[64];
  int fullLength = std::snprintf(full, sizeof full, "%" PRId64 "|%s", value, text);
  for (std::size_t size = 0; size <= 24; ++size) {
    std::unique_ptr<char[]> buffer(new char[size > 0 ? size : 1]);
    int result = FormatNumber(size > 0 ? buffer.get() : nullptr, size, "%" PRId64 "|%s", value, text);
    FUZZ_CHECK(result == fullLength, "FormatNumber returned %d, snprintf %d", result, fullLength);
    if (size == 0) continue;
    std::size_t stored = std::min(size - 1, std::strlen(full));
    FUZZ_CHECK(std::memcmp(buffer.get(), full, stored) == 0 && buffer[stored] == '\0',
               "FormatNumber into %zu bytes", size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));
  CheckIntegers(text.c_str());
  CheckFloatingPoint(text.c_str());
  CheckFormat(text.c_str());
  return 0;
}
