/*
 * Turns a topology file into polygons whose rings, centroids and holes are resolved against a
 * loaded drawing, and finds the polygon that holds a point. Carga takes one polygon record at a
 * time, maps its line references to entity indexes and joins their points into rings, then sorts
 * the polygons and builds the extents and band indexes over that order. Both searches decide
 * through Contiene, so they share one meaning of holding a point. The indexes go by position in
 * poligonos, so they fit only while that vector keeps the order Carga left.
 */
#include "topologia/topologia.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "topologia/geometria_plana.h"
#include "vexo/fichero_vexo.h"
#include "vfs/paths.h"

namespace {

// Rings of at least this many points get a band index at load.
constexpr std::size_t kPuntosAnilloConIndice = 64;

// The topology tool names its files ".TOP", other programs ".top": both
// names are tried as written, so that a run of many maps does not list the
// folder for each load; only another case variant is looked for by listing.
std::string nombre_topologia(const std::string& ruta) {
  for (const std::string& nombre : {ruta, vfs::change_extension(ruta, ".TOP")}) {
    struct stat st;
    const std::string escrito = vfs::to_slashes(nombre);
    if (::stat(escrito.c_str(), &st) == 0) return escrito;
  }
  return ruta;
}

bool lee_fichero(const std::string& ruta, vexo::FileBytes& datos) {
  const int fd = vfs::open_regular(ruta);
  if (fd < 0) return false;
  const bool leido = vexo::read_whole_file(fd, datos);
  ::close(fd);
  return leido;
}

// The entity index of a line reference; -1 when no record has that offset.
int busca_referencia(const CFicheroVexo& f, int32_t referencia) {
  // The sign only gives the direction, so 101 and -101 both lead to offset 100, and a reference of
  // 0 gives -1 and is refused. The negation is done in 64 bits because the lowest int32_t has no
  // positive counterpart.
  const int64_t offset = (referencia < 0 ? -int64_t{referencia} : int64_t{referencia}) - 1;
  if (offset < 0 || offset > INT32_MAX) return -1;
  return f.BuscaOffset(static_cast<int32_t>(offset));
}

// Resolves the references into entity indexes and the ring's points: each
// line in traversal order, the first point of every line after the first
// left out (it repeats the last point of the line before).
template <typename Anillo>
int resuelve_anillo(const CFicheroVexo& f, Anillo& a, int no_encontrado, int no_es_linea,
                    int filtro_codigo, bool* con_codigo) {
  for (const int32_t r : a.referencias) {
    const int i = busca_referencia(f, r);
    if (i < 0) return no_encontrado;
    const CEntidad& e = *f.entidades[static_cast<std::size_t>(i)];
    if (e.Tipo() != vexo::kKindLine) return no_es_linea;
    a.arcos.push_back(i);
    // Once one line carries the code the rest are not asked. Holes pass a null pointer, so they
    // take no part in the filter.
    if (con_codigo != nullptr && filtro_codigo > 0 && !*con_codigo && e.TieneCodigo(filtro_codigo)) {
      *con_codigo = true;
    }
    const std::size_t desde = a.anillo.empty() ? 0 : 1;
    const std::size_t n = e.puntos.size();
    for (std::size_t k = desde; k < n; ++k) a.anillo.push_back(r > 0 ? e.puntos[k] : e.puntos[n - 1 - k]);
  }
  return kTopologiaCargada;
}

}  // namespace

const char* texto_carga_topologia(int resultado) {
  switch (resultado) {
    case kTopologiaCargada: return "cargada";
    case kTopologiaNoAbierta: return "no se pudo abrir el fichero";
    case kTopologiaDefectuosa:
      return "el fichero est\xC3\xA1 da\xC3\xB1" "ado (un registro cortado o ilegible, un centroide que no es un "
             "texto del dibujo o un hueco que no es hueco)";
    case kArcoNoEncontrado: return "una l\xC3\xADnea de un pol\xC3\xADgono no est\xC3\xA1 en el dibujo";
    case kArcoNoEsLinea: return "una l\xC3\xADnea de un pol\xC3\xADgono no es una l\xC3\xADnea del dibujo";
    case kArcoDeHuecoNoEncontrado: return "una l\xC3\xADnea de un hueco no est\xC3\xA1 en el dibujo";
    case kArcoDeHuecoNoEsLinea: return "una l\xC3\xADnea de un hueco no es una l\xC3\xADnea del dibujo";
    default: return "resultado desconocido";
  }
}

void CTopologia::Libera() {
  poligonos.clear();
  indice_.Libera();
  anillos_.clear();
}

int CTopologia::Carga(CFicheroVexo& f, char* ruta, int filtro_codigo) {
  if (ruta == nullptr) return kTopologiaNoAbierta;
  std::string r = ruta;
  const int resultado = Carga(f, r, filtro_codigo);
  // A new path no longer than the old one fits together with its terminator; a longer one leaves
  // the buffer as it was. This is done whatever the result of the load.
  if (r.size() <= std::strlen(ruta)) std::memcpy(ruta, r.c_str(), r.size() + 1);
  return resultado;
}

int CTopologia::Carga(CFicheroVexo& f, std::string& ruta, int filtro_codigo) {
  ruta = vfs::change_extension(ruta, ".top");
  vexo::FileBytes datos;
  if (!lee_fichero(nombre_topologia(ruta), datos)) return kTopologiaNoAbierta;
  // Emptied only once the file has been read, so a topology that cannot be opened leaves the
  // polygons of an earlier load in place.
  Libera();
  fichero = &f;

  topo::Reader lector(datos);
  int resultado = kTopologiaCargada;
  for (;;) {
    CPoligono p;
    const auto leido = lector.record(p.cabecera, p.referencias);
    if (leido == topo::Reader::Result::kEnd) break;
    if (leido != topo::Reader::Result::kRead) {
      resultado = kTopologiaDefectuosa;
      break;
    }
    if (p.cabecera.centroid > 0) {
      const int i = f.BuscaOffset(p.cabecera.centroid - 1);
      // Only the kind is checked: a deleted text is still a centroid.
      if (i < 0 || f.entidades[static_cast<std::size_t>(i)]->Tipo() != vexo::kKindText) {
        resultado = kTopologiaDefectuosa;
        break;
      }
      p.centroide = i;
    }
    bool con_codigo = false;
    resultado = resuelve_anillo(f, p, kArcoNoEncontrado, kArcoNoEsLinea, filtro_codigo, &con_codigo);
    if (resultado != kTopologiaCargada) break;
    for (int h = 0; h < p.cabecera.hole_count && resultado == kTopologiaCargada; ++h) {
      CHueco hueco;
      const auto cabecera = lector.face(hueco.cabecera);
      // This leaves only the hole loop, with the result still kTopologiaCargada, so the polygon
      // can be accepted with the holes read so far.
      if (cabecera == topo::Reader::Result::kEnd) break;  // the file ends in the hole list
      if (cabecera != topo::Reader::Result::kRead ||
          lector.references(hueco.cabecera.reference_count, hueco.referencias) != topo::Reader::Result::kRead ||
          hueco.cabecera.type != topo::kTypeHole) {
        resultado = kTopologiaDefectuosa;
        break;
      }
      resultado = resuelve_anillo(f, hueco, kArcoDeHuecoNoEncontrado, kArcoDeHuecoNoEsLinea, 0, nullptr);
      p.huecos.push_back(std::move(hueco));
    }
    if (resultado != kTopologiaCargada) break;
    // The filter is applied this late because the hole records follow their polygon in the file
    // and have to be read to reach the next one.
    if (!p.referencias.empty() && (filtro_codigo <= 0 || con_codigo)) poligonos.push_back(std::move(p));
  }
  if (resultado == kTopologiaCargada) {
    // Areas 50, 80, 50 become 80, 50, 50, the equal ones in file order. The sort has to come
    // before the indexes are built, since those go by position.
    std::stable_sort(poligonos.begin(), poligonos.end(), [](const CPoligono& a, const CPoligono& b) {
      return a.cabecera.area > b.cabecera.area;
    });
  }
  std::vector<geored::Caja> extensiones;
  extensiones.reserve(poligonos.size());
  for (const CPoligono& p : poligonos) {
    const auto& c = p.cabecera;
    extensiones.push_back({c.xmin, c.ymin, c.xmax, c.ymax});
  }
  indice_.Construye(extensiones);
  anillos_.assign(poligonos.size(), CIndiceAnillo{});
  for (std::size_t i = 0; i < poligonos.size(); ++i) {
    if (poligonos[i].anillo.size() >= kPuntosAnilloConIndice) anillos_[i].Construye(poligonos[i].anillo);
  }
  return resultado;
}

bool CTopologia::Contiene(std::size_t i, const vexo::Point& p, bool tambien_sin_centroide,
                         int* resultado_anillo) const {
  const CPoligono& poligono = poligonos[i];
  if (!poligono.TieneCentroide() && !tambien_sin_centroide) return false;
  const auto& c = poligono.cabecera;
  if (p.x < c.xmin || p.x > c.xmax || p.y < c.ymin || p.y > c.ymax) return false;
  // poligonos is public and may have grown since the load; a polygon with no entry in anillos_ has
  // its ring tested directly.
  const int r = i < anillos_.size() ? anillos_[i].Posicion(p, poligono.anillo) : punto_en_anillo(p, poligono.anillo);
  // Stored before the holes are tested, so it may report a point on or inside the ring although a
  // hole then makes the answer false. A point outside the extents leaves it untouched.
  if (resultado_anillo != nullptr) *resultado_anillo = r;
  if (r == kFueraDeAnillo) return false;
  for (const CHueco& h : poligono.huecos) {
    const auto& hc = h.cabecera;
    if (p.x < hc.xmin || p.x > hc.xmax || p.y < hc.ymin || p.y > hc.ymax) continue;
    if (punto_en_anillo(p, h.anillo) != kFueraDeAnillo) return false;
  }
  return true;
}

int CTopologia::BuscaPoligono(const vexo::Point& p, bool tambien_sin_centroide, int* resultado_anillo) const {
  return indice_.Busca(p.x, p.y, [&](int i) {
    return Contiene(static_cast<std::size_t>(i), p, tambien_sin_centroide, resultado_anillo);
  });
}

int CTopologia::BuscaPoligonoRecorriendo(const vexo::Point& p, bool tambien_sin_centroide,
                                         int* resultado_anillo) const {
  for (std::size_t i = 0; i < poligonos.size(); ++i) {
    if (Contiene(i, p, tambien_sin_centroide, resultado_anillo)) return static_cast<int>(i);
  }
  return -1;
}
