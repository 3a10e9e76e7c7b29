// Drawing files as readable text, and back: every record with its offset,
// kind, status, code, counts, extents, words, points, links and text, and
// where and why loading stops. Building the dump of a file gives the file
// back byte for byte.
//
// Text form (one item a line; '#' starts a comment outside quotes; quoted
// texts are bytes, with \" \\ and \xHH escapes):
//
//   record offset=0 index=0 kind=C status="=" code="100" links=1 points=2
//     extents 0 0 0 10 10 0          # min x y z, max x y z
//     words 1100315 140509 0         # lines: date time 0; texts: size justification angle
//     point 0 0 0                    # one a point; a text has only its insertion point
//     point 10 10 0
//     text "abc"                     # texts: bytes of the slots after the insertion
//                                    # point, trailing zero bytes left out
//     link 1 0 "200"                 # table mslink code
//     cut 57                         # only the first 57 bytes of the record are in the file
//   end
//   stop offset=N result=R reason="..."   # loading stops at N (informative)
//   raw 3d0a...                      # bytes written as they are (what follows a stop)
//
// In `record`, offset and index are informative; every other key may be left
// out: kind C, status "=", code "", links and points counted from the lines
// (a text: its text's length / 12 + 2; an 'A' record: 1 point), extents
// computed from the points or the text box, words 0 0 0. An 'A' record is
// its header alone, so it takes no point, text or link line.
#pragma once
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexotext {

// A text that does not describe a drawing file; what() names the line.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes of the drawing file the text describes.
std::vector<unsigned char> build(std::string_view text);
// Writes them to a file (replaced whole); throws BuildError, or
// std::runtime_error when the file cannot be written.
void build_file(std::string_view text, const std::string& path);

// The text form of drawing-file bytes.
std::string dump(std::span<const unsigned char> data);
// The text form of a file; throws std::runtime_error when it cannot be read.
std::string dump_file(const std::string& path);

}  // namespace vexotext
