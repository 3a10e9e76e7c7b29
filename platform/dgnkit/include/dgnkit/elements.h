// Elements of the DGN kit stand-in, held as DGN V7 3-D element bytes: a
// header element and, for groups (cells, complex shapes, shared cell
// definitions), its components.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dgnkit/runtime.h"

namespace dgnkit {

struct Point {
  double x = 0, y = 0, z = 0;
};

struct Symbology {
  int level = 1;   // 1-63
  int color = 0;   // 0-255
  int style = 0;   // 0-7; custom (negative) styles are written as 0
  int weight = 0;  // 0-31
  int graphic_group = 0;
};

struct TextSpec {
  std::string text;  // 8-bit characters, at most 255
  int font = 0;      // 0-255; any other is replaced by font 0
  int justification = 0;
  double height = 0, width = 0;  // UORs
  double rotation = 0;           // degrees about z
  Point origin;
};

// The element's type, and the font it was given (texts).
class Element {
 public:
  Element() = default;
  explicit Element(std::vector<unsigned char> header) : head_(std::move(header)) {}

  int type() const;
  int font() const;  // texts: the font stored
  void set_symbology(const Symbology& s);
  void set_level(int level);
  // Marks the element as a component of a cell or complex element.
  void set_component(bool component);
  // An ODBC database linkage (user data 0x5E62): entity number and MSLINK.
  Status add_db_linkage(int entity, int32_t mslink);
  // A fill colour linkage.
  Status add_fill_color(int color);
  // A dependency linkage (user data 0x0010): the application value and the
  // identifier of the element depended on.
  Status add_dependency(int application_value, int64_t element_id);
  // A symbol pattern linkage (user data 0x0009): both spacings and the
  // scale in UORs, both angles 0, no rotation.
  Status add_symbol_pattern(double spacing, double scale);
  // Appends a component (complex shapes, cells, shared cell definitions);
  // kTooLarge, nothing appended, when the group would pass the length its
  // header can hold. The range of a cell header or complex element becomes
  // the union of its components' ranges.
  Status add_component(const Element& component);
  std::size_t component_count() const { return components_.size(); }
  // Bytes of the header and its components.
  std::size_t size() const;
  // The header element followed by its components, group length set.
  std::vector<unsigned char> bytes() const;
  const std::vector<unsigned char>& header() const { return head_; }

 private:
  void widen_range(const Element& component);

  std::vector<unsigned char> head_;
  std::vector<Element> components_;
};

// New elements; kOutOfRange when a coordinate does not fit 32 bits,
// kTooLarge beyond an element's capacity, kInvalidArgument for too few
// vertices.
Status make_line(const Point& a, const Point& b, Element& out);
Status make_line_string(const std::vector<Point>& vertices, Element& out);
Status make_shape(const std::vector<Point>& vertices, Element& out);
Status make_complex_shape(Element& out);
Status make_text(const TextSpec& spec, Element& out);
// A cell header at `origin` rotated by `rotation` degrees about z.
Status make_cell_header(const std::string& name, const Point& origin, double rotation,
                        Element& out);
// The header of a shared cell definition (its components are added to it).
Status make_shared_cell_definition(const std::string& name, Element& out);
Status make_shared_cell_reference(const std::string& name, const Point& origin, Element& out);

// Placement of a cell's elements: scaled, rotated about z, then moved to the
// point (the cell's own origin goes to the point).
struct Placement {
  Point cell_origin;
  Point point;
  double sx = 1, sy = 1, sz = 1;
  double rotation = 0;  // degrees
};

}  // namespace dgnkit
