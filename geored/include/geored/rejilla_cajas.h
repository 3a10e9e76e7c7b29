// Boxes filed in square cells of several sizes: each box goes into the
// smallest size of cell it spans at most two of a side, so the index holds
// at most four entries per box whatever the boxes' sizes (one segment that
// runs far off the sheet costs as much as a short one), and a query reads
// the few cells of each size used that meet its box.
#pragma once
#include <cstdint>
#include <vector>

#include "geored/geometria.h"

namespace geored {

class RejillaCajas {
 public:
  // `lado`: the side of the smallest cells (at least 1). A query box whose
  // width and height stay below it reads at most four cells of each size.
  explicit RejillaCajas(int64_t lado);

  // Files box `id`. Call ordena() after the last one, before any query.
  void anade(uint32_t id, const Caja& caja);
  void ordena();

  // Appends to `ids` every box filed in a cell that meets `caja`: all the
  // boxes that meet it and some near it, unordered, one filed in several
  // of those cells more than once.
  void busca(const Caja& caja, std::vector<uint32_t>& ids) const;

  // Entries filed: at most four per box.
  std::size_t entradas() const;

 private:
  struct Entrada {
    int64_t i = 0;
    int64_t j = 0;
    uint32_t id = 0;
  };
  struct Nivel {
    int64_t lado = 1;
    std::vector<Entrada> entradas;  // by cell (i, j), then id, after ordena()
  };
  Nivel& nivel_de(int64_t ancho);

  int64_t lado_ = 1;
  std::vector<Nivel> niveles_;  // cell side lado_ << k at k
};

}  // namespace geored
