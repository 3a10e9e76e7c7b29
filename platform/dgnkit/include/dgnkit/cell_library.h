// A DGN V7 3-D cell library: its cells by name, and the copy of a cell's
// elements into a placement.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "dgnkit/elements.h"
#include "dgnkit/runtime.h"

namespace dgnkit {

struct Cell {
  std::string name;
  Point origin;
  // The cell's graphics elements in order, each with its own components.
  std::vector<std::vector<unsigned char>> elements;
};

class CellLibrary {
 public:
  // kFileNotFound, kNotDesignFile (no cell), kNot3D (2-D cells).
  static Status open(const std::string& path, CellLibrary& out);
  // The first cell whose name matches without regard to case.
  const Cell* find(const std::string& name) const;
  const std::vector<Cell>& cells() const { return cells_; }

 private:
  std::vector<Cell> cells_;
};

// Copies one of a cell's elements into the placement: lines, line strings,
// shapes and curves have every vertex placed, complex chains and shapes
// every component, ellipses, arcs and texts their origin only; the range of
// each copy is that of its placed geometry (an ellipse or arc from its origin
// and axes, a text from its box, a complex element from its components).
// Nothing for a nested cell or another type.
std::optional<Element> copy_cell_element(const std::vector<unsigned char>& element,
                                         const Placement& placement);

}  // namespace dgnkit
