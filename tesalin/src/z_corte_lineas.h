// Which height a crossing of two pieces of line takes.
#pragma once

namespace Nodera {

enum ZCorteLineas : int {
  ZPrimera = 0,  // z of the first piece at the crossing
  ZSegunda = 1,  // z of the second piece
  ZMedia = 2,    // mean of the two
  ZPropia = 3,   // as ZPrimera here; polyline crossings keep each line's own z
  ZMayor = 4,    // the higher of the two
  ZMenor = 5,    // the lower of the two
};

}  // namespace Nodera
