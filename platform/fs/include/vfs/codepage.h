// Conversions between the 8-bit code pages of peer files and UTF-8.
//
// Where a UTF-8 text is expected but a byte is not part of a valid UTF-8
// sequence, that byte is taken as Windows-1252 (the code page of the peer
// files), so no text is lost on the way.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vfs {

// Valid UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// cut sequence.
bool is_valid_utf8(std::string_view text);
// The characters of UTF-8 text: its bytes that do not continue a sequence.
std::size_t utf8_length(std::string_view text);
// The first `count` characters of UTF-8 text (all of it when shorter).
std::string utf8_prefix(std::string_view text, std::size_t count);

// Windows-1252 bytes to UTF-8 (the five unassigned bytes map to U+0081 etc.).
std::string cp1252_to_utf8(std::string_view text);
// UTF-8 to Windows-1252; a character without a byte there becomes '?'.
std::string utf8_to_cp1252(std::string_view text);

// ISO-8859-1 bytes to UTF-8.
std::string latin1_to_utf8(std::string_view text);
// UTF-8 to ISO-8859-1 for XML: a character outside ISO-8859-1 is written as a
// numeric character reference "&#N;"; a character XML 1.0 does not allow
// (controls other than TAB, LF and CR; U+FFFE, U+FFFF) is dropped. Markup
// characters are not escaped here: escape them first, so that the
// references stay references.
std::string utf8_to_latin1_xml(std::string_view text);
// True when utf8_to_latin1_xml drops no character of the text: none that
// XML cannot hold (control characters but TAB, LF and CR; surrogates;
// U+FFFE, U+FFFF).
bool xml_keeps(std::string_view text);
// Windows-1252 bytes to ISO-8859-1 for XML: the bytes 0x80-0x9F that
// Windows-1252 gives other characters are written as "&#N;"; the controls
// XML 1.0 does not allow are dropped.
std::string cp1252_to_latin1_xml(std::string_view text);

// A text read from a file: kept when it is valid UTF-8, otherwise taken as
// Windows-1252 and converted to UTF-8.
std::string text_to_utf8(std::string_view text);

}  // namespace vfs
