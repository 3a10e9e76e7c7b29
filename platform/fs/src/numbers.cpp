/*
 * Formats and parses numbers under the "C" locale, so the decimal point stays a dot whatever
 * locale the program has set. Formatting switches the calling thread's locale for the length of
 * the call, while parsing passes the locale to the _l functions.
 */
#include "vfs/numbers.h"

#include <locale.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace vfs {
namespace {

locale_t c_locale() {
  static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(::uselocale(c_locale())) {}
  ~CLocaleScope() { ::uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

std::string vcformat(const char* fmt, std::va_list args) {
  CLocaleScope scope;
  char small[256];
  std::va_list copy;
  // The first vsnprintf uses up its list, so it gets a copy and args stays intact for the second
  // pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  // n leaves out the terminator: 255 characters fit in the buffer, 256 take the second pass.
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string cformat(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::string out = vcformat(fmt, args);
  va_end(args);
  return out;
}

double c_strtod(const char* text, char** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0.0;
  }
  return ::strtod_l(text, end, c_locale());
}

double c_atof(const char* text) { return c_strtod(text); }

long long c_atoll(const char* text) {
  if (!text) return 0;
  return ::strtoll_l(text, nullptr, 10, c_locale());  // saturates at the limits
}

int c_atoi(const char* text) {
  long long v = c_atoll(text);
  // Clamped, since a plain cast would change the value: "3000000000" gives 2147483647.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace vfs
