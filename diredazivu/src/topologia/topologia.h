// CTopologia: the polygons of one topology file (.top) resolved against a
// loaded drawing file: for each polygon its face record, its outer ring as
// points, the entities of the ring's lines, its centroid text and its holes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "topo/codec.h"
#include "geored/indice_extensiones.h"
#include "topologia/geometria_plana.h"
#include "vexo/codec.h"

class CFicheroVexo;

// One direct hole of a polygon.
struct CHueco {
  topo::CabeceraPoligono cabecera;
  std::vector<int32_t> referencias;  // signed: offset + 1, negative = reversed
  std::vector<int> arcos;            // entity index per reference, in ring order
  std::vector<vexo::Point> anillo;
};

struct CPoligono {
  topo::CabeceraPoligono cabecera;
  std::vector<int32_t> referencias;
  std::vector<int> arcos;
  std::vector<vexo::Point> anillo;
  // Entity index of the centroid text; -1 when the stored reference is not
  // positive.
  int centroide = -1;
  std::vector<CHueco> huecos;  // in file order

  // A stored reference of 0 or more marks a polygon with a centroid, even
  // though 0 names no text (centroide stays -1 then): the polygon search and
  // the area and boundary checks count it.
  bool TieneCentroide() const { return cabecera.centroid >= 0; }
  // The centroid text is loaded (a positive reference that names a text):
  // whatever reads the centroid record asks this, never TieneCentroide.
  bool TieneTextoCentroide() const { return centroide >= 0; }
  // The stored area less its holes' (a hole's stored area is negative), so
  // that an island polygon inside it is not counted twice in a total.
  double AreaNeta() const {
    double area = cabecera.area;
    for (const CHueco& h : huecos) area += h.cabecera.area;
    return area;
  }
};

// Results of Carga.
enum ResultadoCargaTopologia : int {
  kTopologiaCargada = 0,
  kTopologiaNoAbierta = 3,
  // A centroid that names no text record, a hole record that is not a hole,
  // or a file cut short inside a record.
  kTopologiaDefectuosa = 4,
  kArcoNoEncontrado = 5,
  kArcoNoEsLinea = 6,
  kArcoDeHuecoNoEncontrado = 7,
  kArcoDeHuecoNoEsLinea = 8,
};

// What a result of Carga means, in words for a log.
const char* texto_carga_topologia(int resultado);

class CTopologia {
 public:
  CTopologia() = default;
  ~CTopologia() { Libera(); }
  CTopologia(const CTopologia&) = delete;
  CTopologia& operator=(const CTopologia&) = delete;

  // Loads the topology file: `ruta` gets the extension ".top" (so the
  // drawing's path, a .top path or any path with the map's base name will
  // do) and the file is read against `fichero`, which must outlive this
  // object. The file is the one of that name, else the one the topology
  // tool writes (extension ".TOP"), else a case variant found by listing
  // the folder. A code filter > 0 keeps only polygons one of whose outer-ring
  // lines carries that code (main or secondary). Polygons end up sorted by
  // area, largest first (equal areas in file order). Results: 0, 3 to 8; on
  // a failure the polygons accepted before it stay. The extents index that
  // BuscaPoligono reads is built here, over `poligonos` as they stand.
  int Carga(CFicheroVexo& fichero, std::string& ruta, int filtro_codigo);
  // The same on a path buffer: the new path is written back only when it
  // fits in the buffer's length.
  int Carga(CFicheroVexo& fichero, char* ruta, int filtro_codigo);
  void Libera();

  // Index of the polygon (largest first) that holds p: inside or on its
  // outer ring and not in one of its holes (their edges included); -1 when
  // none. Polygons without centroid are skipped unless tambien_sin_centroide.
  // *resultado_anillo (when given) gets the ring test of the last polygon
  // whose extents held p. The answer is the one of a scan of `poligonos`
  // in order, found through the extents index.
  int BuscaPoligono(const vexo::Point& p, bool tambien_sin_centroide, int* resultado_anillo) const;
  // The same by scanning every polygon: the reference the index must match.
  int BuscaPoligonoRecorriendo(const vexo::Point& p, bool tambien_sin_centroide, int* resultado_anillo) const;

  std::vector<CPoligono> poligonos;
  CFicheroVexo* fichero = nullptr;

 private:
  // Tests polygon i for BuscaPoligono; false when it does not hold p.
  bool Contiene(std::size_t i, const vexo::Point& p, bool tambien_sin_centroide, int* resultado_anillo) const;

  geored::CIndiceExtensiones indice_;
  // Per polygon, the band index of its outer ring when the ring is long
  // enough for it to pay (an empty index walks the ring).
  std::vector<CIndiceAnillo> anillos_;
};
