// Paths on a case-sensitive file system for data made on a case-insensitive one.
#pragma once
#include <string>
#include <string_view>

namespace vfs {

// The name to open for an existing file: the exact path when it exists,
// otherwise, folder by folder, the one entry whose name matches ignoring
// ASCII case. When nothing matches, the path is returned as given.
std::string resolve(std::string_view path);

// The name to create a file under: an existing case variant of it when there
// is one (see resolve), else the path as given (its folders resolved).
std::string resolve_for_create(std::string_view path);

// True when the (resolved) path names an existing file or folder.
bool exists(std::string_view path);

// Both '/' and '\' separate folders.
bool is_separator(char c);
// Index just past the last separator, 0 when there is none.
std::size_t last_component_start(std::string_view path);
// The last component (file name) of a path.
std::string_view file_name(std::string_view path);
// The path up to and including its last separator; empty when none.
std::string_view directory_of(std::string_view path);
// Every '\' turned into '/'.
std::string to_slashes(std::string_view path);
// Replaces the extension of the last component (the text from its last '.')
// with ext, which carries its dot; a last component without '.' gets ext appended.
std::string change_extension(std::string_view path, std::string_view ext);

// True when both paths name the same existing file (same device and inode).
bool same_file(std::string_view a, std::string_view b);

// Removes / renames through the resolver. Return true on success.
bool remove_file(std::string_view path);
bool rename_file(std::string_view from, std::string_view to);

}  // namespace vfs
