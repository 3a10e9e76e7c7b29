// CGrupoDGN8: the maps of a DGN V8 run whose saves wait to be made
// together, and every map's status, handed over in map order once the map's
// save is made: a run of many small maps syncs its files and its database
// once for several maps, not once for each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dgn8/bindgn8.h"
#include "diredazivu/informe_bta.h"

class CGrupoDGN8 {
 public:
  // `informe` (null for none) gets each map's status; up to
  // `mapas_por_grupo` maps are saved together.
  CGrupoDGN8(const InformeBTA* informe, std::size_t mapas_por_grupo)
      : informe_(informe), mapas_por_grupo_(mapas_por_grupo) {}
  CGrupoDGN8(const CGrupoDGN8&) = delete;
  CGrupoDGN8& operator=(const CGrupoDGN8&) = delete;

  // A map ended with `estado` (Traduce's, or the run's for a map that could
  // not run): `trabajo`, when it waits for its save, is kept until the
  // maps saved with it are done; the status is handed over after the
  // statuses of the maps before it.
  void Anade(const char* control, int32_t estado, std::unique_ptr<CBINDGN8> trabajo);
  // Saves the maps that wait and hands over every status kept; true when a
  // map waited.
  bool Guarda();
  // 0, or the first status handed over that is not 0.
  int32_t Resultado() const { return resultado_; }

 private:
  struct Mapa {
    const char* control;
    int32_t estado;
    std::unique_ptr<CBINDGN8> trabajo;  // null: nothing to save
  };
  void Entrega(const Mapa& m);

  const InformeBTA* informe_;
  std::size_t mapas_por_grupo_;
  std::vector<Mapa> mapas_;      // statuses not handed over yet, in map order
  std::size_t esperan_ = 0;      // maps of mapas_ whose saves wait
  std::size_t elementos_ = 0;    // their DGN files' elements
  int32_t resultado_ = 0;
};
