#include "set_journal/codec.h"

namespace set_journal {
namespace {

constexpr std::string_view kMagic = "file set 2\n";
constexpr std::string_view kEnd = "end\n";
constexpr std::string_view kSuffix = ".set";

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool unhex(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int h = digit(text[i]), l = digit(text[i + 1]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
  }
  return true;
}

}  // namespace

std::string journal_name(std::string_view first_target) {
  return "." + std::string(first_target) + std::string(kSuffix);
}

bool is_journal_name(std::string_view name) {
  return name.size() > kSuffix.size() + 1 && name[0] == '.' && name.ends_with(kSuffix);
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool is_temp_name(std::string_view entry, std::string_view target_name) {
  if (entry.size() != target_name.size() + 2 + kTempLetters || entry[0] != '.') return false;
  if (entry.substr(1, target_name.size()) != target_name || entry[target_name.size() + 1] != '.') return false;
  for (char c : entry.substr(target_name.size() + 2)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::string encode(const std::vector<Entry>& entries) {
  std::string text(kMagic);
  for (const Entry& e : entries) text += hex(e.target) + ' ' + hex(e.temp) + ' ' + (e.old ? '1' : '0') + '\n';
  return text += kEnd;
}

bool decode(std::string_view text, std::string_view name, std::vector<Entry>& entries) {
  if (!text.starts_with(kMagic) || text.size() < kMagic.size() + kEnd.size() || !text.ends_with(kEnd)) return false;
  text = text.substr(kMagic.size(), text.size() - kMagic.size() - kEnd.size());
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    if (eol == std::string_view::npos) return false;
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    const std::size_t a = line.find(' '), b = line.rfind(' ');
    Entry e;
    if (a == std::string_view::npos || b != line.size() - 2 || a >= b || !unhex(line.substr(0, a), e.target) ||
        !unhex(line.substr(a + 1, b - a - 1), e.temp) || (line.back() != '0' && line.back() != '1')) {
      return false;
    }
    e.old = line.back() == '1';
    if (!plain_name(e.target) || !is_temp_name(e.temp, e.target)) return false;
    for (const Entry& other : entries) {
      if (other.target == e.target) return false;
    }
    entries.push_back(std::move(e));
  }
  return !entries.empty() && journal_name(entries.front().target) == name;
}

}  // namespace set_journal
