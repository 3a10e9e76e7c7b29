// DGN V7 design-file elements: byte-level decode and encode.
//
// An element is a 4-byte header (level byte, type byte, words to follow)
// and 2 x words-to-follow bytes. 16-bit words are little-endian; 32-bit
// integers are two such words, the high word first. The first element of a
// file is the control block (type 9); a word 0xFFFF (or the end of the file)
// ends the design.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dgn7 {

using Bytes = std::span<const unsigned char>;

// ---- element header -------------------------------------------------------
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kOffAttrIndex = 30;   // int16: linkage data at word 16 + it
inline constexpr std::size_t kOffProperties = 32;  // uint16
inline constexpr std::size_t kOffSymbology = 34;   // style bits 0-2, weight 3-7, colour high byte
inline constexpr std::size_t kOffData = 36;        // element data of a graphic element
inline constexpr std::size_t kMaxElementSize = kHeaderSize + 2 * 65535;

inline constexpr uint16_t kPropClassMask = 0x000F;
inline constexpr uint16_t kPropLinkage = 0x0800;
inline constexpr unsigned char kComplexBit = 0x80;  // byte 0
inline constexpr unsigned char kDeletedBit = 0x80;  // byte 1

enum Type : int {
  kCellLibraryHeader = 1,
  kCellHeader = 2,
  kLine = 3,
  kLineString = 4,
  kGroupData = 5,
  kShape = 6,
  kTextNode = 7,
  kControlBlock = 9,
  kLevelSymbology = 10,
  kCurve = 11,
  kComplexChain = 12,
  kComplexShape = 14,
  kEllipse = 15,
  kArc = 16,
  kText = 17,
  kSharedCellDefinition = 34,  // type 34 in the type byte
  kSharedCellReference = 35,
};

// Control-block first byte of a 2-D and of a 3-D design file.
inline constexpr unsigned char kControl2D = 0x08;
inline constexpr unsigned char kControl3D = 0xC8;
// Bytes 1240, 1248, 1256 of a 3-D control block: the global origin.
inline constexpr std::size_t kOffGlobalOrigin = 1240;
inline constexpr std::size_t kControlBlockSize = 1536;

// ---- words ----------------------------------------------------------------
uint16_t get_u16(const unsigned char* p);
void put_u16(unsigned char* p, uint16_t v);
int32_t get_i32(const unsigned char* p);  // high word first
void put_i32(unsigned char* p, int32_t v);

// VAX D-float (4 little-endian words, sign/exponent/fraction high bits in
// the first) to IEEE double and back. The exponent is rebiased by 894 and
// the 3 lowest fraction bits are dropped (added as zeros going back). A
// value too large for a D-float is written as the largest one of its sign,
// one too small as 0.
double vax_to_double(const unsigned char* p);
void double_to_vax(double v, unsigned char* p);

// ---- header fields ----------------------------------------------------------
// The whole element is given (at least the header for these four).
inline int level(Bytes e) { return e[0] & 0x3F; }
inline bool complex_component(Bytes e) { return (e[0] & kComplexBit) != 0; }
inline int type(Bytes e) { return e[1] & 0x7F; }
inline bool deleted(Bytes e) { return (e[1] & kDeletedBit) != 0; }
// Length in bytes announced by the header (4 + 2 x words to follow).
std::size_t element_size(const unsigned char* header);
// The fields below need a graphic element of at least 36 bytes; elements
// shorter than that give 0.
uint16_t properties(Bytes e);
int element_class(Bytes e);
bool has_linkage(Bytes e);

// ---- linkages -------------------------------------------------------------
// The application linkage: 8 words, header 0x1007, 0x9007 or 0x9107,
// signature 0x5E62 0x0F81, kind (2 = code, otherwise an attribute table),
// 32-bit value low word first.
inline constexpr uint16_t kSignature1 = 0x5E62;
inline constexpr uint16_t kSignature2 = 0x0F81;
inline constexpr int kKindCode = 2;
inline constexpr std::size_t kAppLinkageSize = 16;

struct AppLinkage {
  std::size_t offset = 0;  // byte offset of the linkage in its element
  uint16_t header = 0;
  int kind = 0;
  int32_t value = 0;
};

// Walks the linkage data of an element that carries some (properties bit
// 0x800): every application linkage found is appended to `out`. Other
// linkages are skipped by their length (low byte of the header + 1 words); a
// zero header word skips 4 words, and may run into the element's end (that
// ends the walk). False when the linkage start lies outside the element or a
// non-zero linkage runs past its end.
bool app_linkages(Bytes e, std::vector<AppLinkage>& out);
// Rewrites the value of the linkage at `offset` (high word, low word order of
// the value words as stored: low word first).
void set_linkage_value(std::span<unsigned char> e, std::size_t offset, int32_t value);

// ---- element data (3-D layout unless said) --------------------------------
struct Vertex {
  int32_t x = 0, y = 0, z = 0;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

// Vertices of a line (2) or of a line string or shape (count at 36).
// False when the element is too short for them.
bool vertices(Bytes e, std::vector<Vertex>& out);
// Cell header (type 2): origin at 112.
bool cell_origin(Bytes e, Vertex& out);
// Complex groups (cell header 2, complex chain 12, complex shape 14, text
// node 7, shared-cell definition 34): whether an element of the type heads
// one, and the total bytes of the header and its components, 38 + 2 x the
// word at 36 (0 when the element is too short).
bool group_header(int type);
std::size_t group_size(Bytes e);

struct Text {
  int font = 0;
  int justification = 0;
  int32_t length_mult = 0;
  int32_t height_mult = 0;
  std::array<int32_t, 4> quaternion{};  // scalar first, units of 1/2147483647
  Vertex origin;
  std::string chars;  // the stored characters
};
// Text element (17). False when the element is too short for its fields or
// its character count.
bool decode_text(Bytes e, Text& out);
// A text's height or length multiplier is its size in UORs x 1000 / 6.
inline constexpr double kTextSizePerMultiplier = 6.0 / 1000.0;
// The corners of a text's box: its origin (the lower left corner) and the
// characters' length (count x length) by its height, turned by its rotation
// about z.
std::vector<Vertex> text_box(const Text& t);

// True when every count and index of the element stays inside it: the
// linkage data of any element that announces some, and for graphic elements
// vertex counts of lines, line strings and shapes, the character count of a
// text, the fixed fields of cells and texts, the group length word of
// complex headers not below the header. `three_d` selects the 3-D or 2-D
// layout.
bool well_formed(Bytes e, bool three_d);

// ---- rotations ------------------------------------------------------------
// Rotation about z of a text quaternion, in degrees [0, 360): acos of the
// matrix element m00 = 1 - 2(q2^2 + q3^2), replaced by 360 minus it when
// m10 = 2(q1 q2 - q0 q3) is negative (q0 the scalar part).
double rotation_degrees(const std::array<int32_t, 4>& q);
// The quaternion that rotation_degrees reads as `degrees`.
std::array<int32_t, 4> quaternion_for(double degrees);

// ---- writing ----------------------------------------------------------------
// Symbology and header values of a new graphic element.
struct Symbology {
  int level = 1;         // 1-63
  int color = 0;         // 0-255
  int weight = 0;        // 0-31
  int style = 0;         // 0-7
  int element_class = 0; // 0-15
  bool complex = false;  // a component of a cell or complex element
};

// A new 3-D graphic element: header, range (computed from `range`), graphic
// group 0, symbology and the type's data (its byte count even). Linkages are
// added with add_linkage.
std::vector<unsigned char> new_element(int type, const Symbology& s, Bytes data,
                                       const std::vector<Vertex>& range);
// Sets the range block of a 3-D element to the box of the vertices (zero
// when there are none).
void set_range(std::span<unsigned char> e, const std::vector<Vertex>& range);
// The low and high corners of an element's range block; false when the
// element is shorter than the block.
bool get_range(Bytes e, Vertex& low, Vertex& high);
// Appends raw linkage words (an even number of bytes) to an element, sets the
// attribute index (when it was the first) and the linkage bit, and fixes the
// words to follow.
void add_linkage(std::vector<unsigned char>& e, Bytes linkage);
// The 16 bytes of an application linkage (header 0x1007).
std::array<unsigned char, kAppLinkageSize> app_linkage(int kind, int32_t value);
// Data blocks of the 3-D elements.
std::vector<unsigned char> line_data(const Vertex& a, const Vertex& b);
std::vector<unsigned char> line_string_data(const std::vector<Vertex>& v);
std::vector<unsigned char> text_data(const Text& t);
// Cell header: name (6 characters, radix-50), class, levels bitmap, range,
// unit transform, origin. `group_words` is the header's word at 36.
std::vector<unsigned char> cell_data(const std::string& name, const Vertex& origin,
                                     const Vertex& low, const Vertex& high,
                                     uint16_t group_words);
// Complex chain or shape header data: group word and component count.
std::vector<unsigned char> complex_data(uint16_t group_words, uint16_t components);
// Sets the word at 36 of a complex header so that the group spans `size` bytes.
void set_group_size(std::vector<unsigned char>& e, std::size_t size);
// The 6-character radix-50 name text to two words and back.
void put_radix50(unsigned char* p, const std::string& name);
std::string get_radix50(const unsigned char* p);

}  // namespace dgn7
