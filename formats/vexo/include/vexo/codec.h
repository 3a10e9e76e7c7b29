// Drawing-file (.bin) records: little-endian, field-by-field encode and decode
// of the 48-byte header, 12-byte points and 12-byte links, the record reader
// (its results and stopping rules, on bytes in memory), the
// whole-file loader, extents, texts in the point block and error markers.
//
// A drawing file is a headerless sequence of records. A record of kind 'C'
// (line or point feature) or 'T' (text) is its header, point_count points and
// link_count links; a record of kind 'A' is its header alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vfs/file_identity.h"

namespace vexo {

inline constexpr std::size_t kHeaderSize = 48;
inline constexpr std::size_t kPointSize = 12;
inline constexpr std::size_t kLinkSize = 12;
// A record is deleted by rewriting these first bytes of its header with the
// status byte (offset kStatusOffset) set to a blank.
inline constexpr std::size_t kStatusBlockSize = 12;
inline constexpr std::size_t kStatusOffset = 1;

inline constexpr int kMaxPoints = 15000;
inline constexpr int kMaxLinks = 255;
inline constexpr std::size_t kHeaderCodeField = 7;  // up to 6 characters and a zero
inline constexpr std::size_t kLinkCodeField = 6;    // not terminated when full
inline constexpr std::size_t kMaxCodeLength = 6;

inline constexpr char kKindLine = 'C';
inline constexpr char kKindText = 'T';
inline constexpr char kKindHeaderOnly = 'A';
inline constexpr char kStatusLive = '=';
inline constexpr char kStatusDeleted = ' ';

// Meaning of the three words at header bytes 36-47.
inline constexpr int kWordDate = 0;           // lines: (year-1900)*10000 + month*100 + day
inline constexpr int kWordTime = 1;           // lines: hours*10000 + minutes*100 + seconds
inline constexpr int kWordSize = 0;           // texts: character height and width
inline constexpr int kWordJustification = 1;  // texts: carried unchanged
inline constexpr int kWordAngle = 2;          // texts: hundredths of a degree, counter-clockwise

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Link {
  int16_t table = 0;
  int32_t mslink = 0;
  char code[kLinkCodeField] = {};  // zero-filled after the text
  friend bool operator==(const Link&, const Link&) = default;
};

struct Extents {
  int32_t min_x = 0;
  int32_t min_y = 0;
  int32_t min_z = 0;
  int32_t max_x = 0;
  int32_t max_y = 0;
  int32_t max_z = 0;
  friend bool operator==(const Extents&, const Extents&) = default;
};

// The 48 header bytes, field by field; decode followed by encode gives the
// same bytes back.
struct Header {
  char kind = kKindLine;                  // byte 0
  char status = kStatusLive;              // byte 1
  char code[kHeaderCodeField] = {};       // bytes 2-8
  uint8_t link_count = 0;                 // byte 9
  uint16_t point_count = 0;               // bytes 10-11
  Extents extents;                        // bytes 12-35
  int32_t words[3] = {0, 0, 0};           // bytes 36-47
  friend bool operator==(const Header&, const Header&) = default;
};

struct Record {
  std::size_t offset = 0;  // byte offset of the record in its file
  Header header;
  std::vector<Point> points;
  std::vector<Link> links;
};

// ---- field-by-field encode / decode ---------------------------------------
// `in` holds at least the size of the item, `out` has room for it.
void decode_header(const unsigned char* in, Header& h);
void encode_header(const Header& h, unsigned char* out);
// Only the fields of the first 12 bytes (kind, status, code, counts).
void decode_status_block(const unsigned char* in, Header& h);
void decode_point(const unsigned char* in, Point& p);
void encode_point(const Point& p, unsigned char* out);
void decode_link(const unsigned char* in, Link& l);
void encode_link(const Link& l, unsigned char* out);

// Bytes the record takes in a file: the header alone for kind 'A'.
std::size_t record_size(const Header& h);
// Appends the record to `out`: the header, then header.point_count points and
// header.link_count links (entries missing from the arrays are written as
// zeros); a record of kind 'A' as its header alone.
void encode_record(const Header& h, std::span<const Point> points,
                   std::span<const Link> links, std::vector<unsigned char>& out);
void encode_record(const Record& r, std::vector<unsigned char>& out);

// ---- codes ----------------------------------------------------------------
// The code text: the field's bytes up to the first zero byte.
std::string code_text(const Header& h);  // at most 7 characters
std::string code_text(const Link& l);    // at most 6 characters
// Writes the text and zero-fills the rest of the field. A text longer than 6
// characters is refused (false) and the field left unchanged.
bool set_code(Header& h, std::string_view code);
bool set_code(Link& l, std::string_view code);
// A code text read as a number: leading white space skipped, an optional
// sign, then decimal figures up to the first other character; no figure
// gives 0 (so "0123" and "123" are the same code, "12A" reads as 12).
int32_t code_number(std::string_view text);
int32_t code_number(const Header& h);
int32_t code_number(const Link& l);
// The link's code text is empty (its first code byte is zero).
bool link_code_empty(const Link& l);
// A job writes all its codes in one form: six figures, zero-padded, when
// its code length is 6, plain decimal otherwise. A drawing whose codes show
// both forms is mixed: there each new code takes the form of the code it
// replaces.
enum class CodeForm { kPlain, kSixFigures, kMixed };
// What a drawing's codes tell of its job's form: a code of one to five
// figures that does not begin with a zero (or is "0") is written only by a
// plain job, a six-figure code that begins with a zero only by a six-figure
// job. Callers note the main codes of live records only: a deleted record
// or a secondary link may carry a code from anywhere.
struct CodeFormClues {
  bool plain = false;
  bool six_figures = false;
};
void note_code_form(CodeFormClues& clues, std::string_view code);
// Six figures or plain when only that form shows, mixed when both do; plain
// when nothing shows the form.
CodeForm code_form(const CodeFormClues& clues);
// A code written in a job's form: "%d", or in six figures zero-padded after
// the sign ("%06d": 42 is "000042", -42 is "-00042"), so that a code never
// needs more than the field's 6 characters to show the form. In a mixed
// drawing the form is that of `replaced`, the code the new one replaces or
// joins: six figures when it is six figures. Empty when the result does
// not fit the field.
std::string code_in_form(int32_t code, CodeForm form, std::string_view replaced = {});

// ---- texts ----------------------------------------------------------------
// A text record keeps its insertion point in point slot 0 and its text,
// zero-terminated, from slot 1 on; its point count is length / 12 + 2.
inline constexpr std::size_t kMaxTextLength = (kMaxPoints - 1) * kPointSize - 1;
int text_point_count(std::size_t length);
// The bytes of slots 1 on, as stored (12 per slot).
std::string text_block(std::span<const Point> points);
// The text: the bytes from slot 1 up to the first zero byte, or to the end of
// the block when it holds none; empty when there is no slot 1.
std::string text_of(std::span<const Point> points);
// Decodes raw block bytes into the slots `out` (12 per slot), zeros after them;
// bytes past the last slot are not stored.
void fill_text_slots(std::span<Point> out, std::string_view bytes);
// Stores raw block bytes from slot 1 on into `slot_count` slots after slot 0
// (zero-filled after them). False when they do not fit. `Points` is a
// vector of points of any allocator.
template <typename Points>
bool put_text_block(Points& points, std::string_view bytes, std::size_t slot_count) {
  if (bytes.size() > slot_count * kPointSize) return false;
  const Point first = points.empty() ? Point{} : points[0];
  points.resize(slot_count + 1);
  points[0] = first;
  fill_text_slots(std::span<Point>(points.data() + 1, slot_count), bytes);
  return true;
}
// Resizes points to text_point_count(text.size()) (slot 0 kept, a zero point
// when there was none) and stores the text from slot 1 on, zero-filled after
// it. False, nothing changed, when the text is longer than kMaxTextLength.
template <typename Points>
bool put_text(Points& points, std::string_view text) {
  if (text.size() > kMaxTextLength) return false;
  return put_text_block(points, text, static_cast<std::size_t>(text_point_count(text.size()) - 1));
}

// ---- extents --------------------------------------------------------------
// Minimum and maximum x, y and z of the points (all zero when there is none).
Extents point_extents(std::span<const Point> points);
// The box of a text of `length` characters: size s in drawing units, angle in
// hundredths of a degree. A text starting with '@' is the square of side s
// centred on the insertion point; any other the rectangle W = length * s long
// along the text direction and s high with a corner at the insertion point.
// Corners are computed in double precision and truncated toward zero; z is
// the insertion point's.
Extents text_extents(const Point& insertion, int32_t size, int32_t angle,
                     std::size_t length, bool at_sign);

// ---- error markers --------------------------------------------------------
// The error-marker record: a live 'C' record coded ERROR1/2/3 for kind 0/1/2,
// no link, 6 points (the error point, four corners of the square of half-size
// h around it, the error point again, all at its z), its extents, the three
// words 0. False for any other kind.
bool make_error_marker(const Point& at, int32_t half_size, int kind, Record& out);

// ---- reading --------------------------------------------------------------
// Results of reading one record.
enum ReadResult : int {
  kRead = 0,
  kNothingRead = 1,    // end of the data, or no point bytes after the header
  kNoPoints = 2,       // point count 0
  kTooManyPoints = 3,  // point count above 15000
  kBadKind = 6,        // kind other than 'A', 'C' and 'T'
  kBadStatus = 7,      // status neither '=' nor ' '
};

// Where the data ended inside a record.
enum class CutIn { kNone, kHeader, kPoints, kLinks };

struct ReadInfo {
  int result = kNothingRead;
  std::size_t size = 0;      // bytes of the data this record spans from its offset
  // Where the data ended inside the record. A record cut in its header, or
  // right after it, is refused; one cut later is read (result 0) with the
  // missing bytes as zeros.
  CutIn cut = CutIn::kNone;
};

// What read_record gives for the record at `offset` (result, size, cut),
// without decoding its points and links; the header as read_record leaves it.
ReadInfo measure_record(std::span<const unsigned char> data, std::size_t offset, Header& h);
ReadInfo measure_record(std::span<const unsigned char> data, std::size_t offset);
// Points a record read with this header holds: none for kind 'A'.
std::size_t point_slots(const Header& h);
// The body of a record that measure_record read (result 0) with header `h`:
// point_slots(h) points into `points` and the header's link count of links,
// the bytes the data lacks as zeros.
void decode_body(std::span<const unsigned char> data, std::size_t offset, const Header& h, Point* points,
                 std::vector<Link>& links);
// Reads the record at `offset` of `data`, as a reader of the file reads it:
//  - nothing at the offset: 1;
//  - a header cut short is refused (2 when its point count is incomplete or
//    0, 3 above 15000, 6/7 for a bad kind/status, otherwise 1);
//  - point count 0: 2, above 15000: 3; kind 'A': 0, header alone, status not
//    examined; kind not 'C'/'T': 6; status not '='/' ': 7;
//  - header byte 8 set to 0; points and links read; no point byte at all: 1;
//    a point or link block cut short is loaded with the missing bytes zero.
// On result 0 the next record starts at offset + info.size.
// (`Points`: a vector of points of any allocator.)
template <typename Points>
ReadInfo read_record(std::span<const unsigned char> data, std::size_t offset, Header& h, Points& points,
                     std::vector<Link>& links) {
  const ReadInfo info = measure_record(data, offset, h);
  if (info.result == kRead) {
    points.resize(point_slots(h));
    decode_body(data, offset, h, points.data(), links);
  }
  return info;
}
ReadInfo read_record(std::span<const unsigned char> data, std::size_t offset, Record& out);

// How loading a whole file ended.
struct LoadEnd {
  std::size_t offset = 0;    // the refused record's offset (the data's size at a clean end)
  int result = kNothingRead; // the refusing result
  CutIn cut = CutIn::kNone;  // a cut record: the refused one (kHeader) or the last loaded one
  std::size_t cut_offset = 0;  // offset of the cut record
  std::size_t size = 0;        // size of the data
  bool read_error = false;     // the file itself could not be read
  // The file's size or modification time moved while it was read (scan_file): it
  // was rewritten meanwhile, and what was read need not be one drawing.
  bool changed = false;
  // True unless every byte was read as whole records up to a clean end, of
  // a file that did not change meanwhile.
  bool damaged() const {
    return read_error || changed || cut != CutIn::kNone || result != kNothingRead || offset != size;
  }
};

// A drawing's file as seen at one moment (vfs::FileStamp): which file, its
// size and modification time. A file rewritten in place changes the size
// or the modification time; another file renamed over the name is another
// file; a chmod, a second name added and removed, a read or a rename away
// and back change none of them.
using FileStamp = vfs::FileStamp;
FileStamp file_stamp(int fd);
// The stamp of the file the path names now.
FileStamp file_stamp(const std::string& path);
// Both stamps known and not of the same file as it was. The reader holds
// the file open from `before` on, so its inode cannot have been reused:
// the same device and inode are the same file even where no birth time
// tells.
bool changed_between(const FileStamp& before, const FileStamp& after);

// Reads records from offset 0 until one is refused (the end of the data
// included): what loading a drawing file keeps.
std::vector<Record> read_records(std::span<const unsigned char> data, LoadEnd* end = nullptr);

// The largest record the reader accepts.
inline constexpr std::size_t kMaxRecordSize =
    kHeaderSize + kPointSize * kMaxPoints + kLinkSize * kMaxLinks;

// Receives each record of a file in turn: `window` starts at the record (at
// file offset `offset`) and holds either the whole record as its header
// declares it, or at least kMaxRecordSize bytes, or everything up to the end
// of the file, so read_record(window, 0, ...) reads it exactly as on the
// whole file. Returns that ReadInfo; or, taking with the record the
// repeated_records after it, that ReadInfo with a size spanning them all.
using RecordTaker =
    std::function<ReadInfo(std::span<const unsigned char> window, std::size_t offset)>;

// Walks the records of a file from offset 0, reading it in large blocks
// (positioned reads), until `take` returns a result other than 0; as
// read_records, without holding the whole file in memory.
LoadEnd scan_file(int fd, const RecordTaker& take);

// How many records right after the one at the start of `window`, read
// whole (result 0, nothing cut) in `size` bytes, repeat its 12 status bytes
// and lie whole in the window, up to `limit`: each reads as that one does
// (the same result and size), so a run of records alike (a sheet's spot
// heights) can be taken at once.
std::size_t repeated_records(std::span<const unsigned char> window, std::size_t size, std::size_t limit);

// How many records scanning the file would read (headers only).
std::size_t count_records(int fd);
// The records read_records gives for the file's bytes, read from the
// descriptor in large blocks (scan_file) instead of from a copy of the whole
// file; the end as scan_file reports it.
std::vector<Record> read_records(int fd, LoadEnd* end = nullptr);

// An allocator whose vectors leave what resize adds uninitialised, for a
// buffer that a read fills next: no byte is written twice.
template <typename T>
struct NoInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = NoInitAllocator<U>;
  };
  NoInitAllocator() noexcept = default;
  template <typename U>
  NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
// The bytes of a whole file.
using FileBytes = std::vector<unsigned char, NoInitAllocator<unsigned char>>;

// Asks the kernel to back the whole 2 MB pages inside [p, p + n) with huge
// pages where it offers them (a refusal changes nothing): a large buffer
// then takes a few page faults on first touch instead of one per 4 KB.
void advise_huge_pages(void* p, std::size_t n);

// Reads everything from the descriptor's offset 0 to its end in large blocks
// (positioned reads; the descriptor's position is not used) into an
// uninitialised buffer of the file's size. False on a read error (`out`
// then holds the bytes read before it).
bool read_whole_file(int fd, FileBytes& out);
// A drawing read whole into `out` as read_whole_file does, and how reading
// it ends as scan_file reports it: a read error (at the byte it hit), a file
// rewritten meanwhile (its stamp moved between the open and the end), or the
// first record a loader refuses. What a reader of the whole bytes decides by.
LoadEnd read_whole_drawing(int fd, FileBytes& out);

}  // namespace vexo
