// Number formatting and parsing with a full stop as the decimal separator,
// whatever the process locale.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

namespace vfs {

// printf-style formatting in the "C" locale (the calling thread is switched
// to it for the call only; the process locale is left alone).
std::string cformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vcformat(const char* fmt, std::va_list args);

// strtod in the "C" locale: leading blanks skipped, reading stops at the
// first character that does not fit; *end (when given) points past the number.
double c_strtod(const char* text, char** end = nullptr);  // null text gives 0
// atof/atoi/atol semantics in the "C" locale (no number gives 0; atoi and
// atol saturate instead of overflowing).
double c_atof(const char* text);
int c_atoi(const char* text);
long long c_atoll(const char* text);

}  // namespace vfs
