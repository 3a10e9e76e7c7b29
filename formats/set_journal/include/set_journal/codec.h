// Journals of multi-file set commits: a text file named ".<first target>.set"
// in the set's folder, "file set 2", then one line per file of the set
// (target and temporary names in lowercase hex, then 1 when the old file is
// kept aside, 0 otherwise, separated by single spaces), then "end". Names
// are bytes as the folder holds them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace set_journal {

// Random letters closing a temporary name: ".<target>.<12 letters>".
inline constexpr std::size_t kTempLetters = 12;

// One file of a set by its names in the set's folder: the target, the
// temporary holding the new file, and whether the old file is kept aside.
struct Entry {
  std::string target, temp;
  bool old = false;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The journal's name for a set whose first target is `first_target`.
std::string journal_name(std::string_view first_target);
// True for a folder entry of the form of a journal's name.
bool is_journal_name(std::string_view name);
// A name of a file in the folder itself: no folder part, no "." or "..".
bool plain_name(std::string_view name);
// True when `entry` has the form of a temporary name of the target named
// `target_name` in the same folder: ".<name>.<12 of a-z 0-9>".
bool is_temp_name(std::string_view entry, std::string_view target_name);

// The journal's text of a set (at least one entry).
std::string encode(const std::vector<Entry>& entries);
// The entries of a whole journal of the set named `name`: every target a
// plain name, every temporary of the form of its target's, no target twice,
// `name` the journal's name of the first target. False for anything else,
// which is then no journal of a set.
bool decode(std::string_view text, std::string_view name, std::vector<Entry>& entries);

}  // namespace set_journal
