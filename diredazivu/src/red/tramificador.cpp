#include "red/tramificador.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>

#include <unistd.h>

#include "geored/barrido.h"
#include "utilidades/avisos.h"
#include "geored/geometria.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/es_descriptor.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

// A crossing found by the pair search, with its place in the search: arc i
// against itself (j = -1) or against the later arc j, in halving order.
struct Hallazgo {
  uint32_t i = 0;
  int64_t j = 0;
  uint64_t orden = 0;
  uint32_t arco_a = 0;
  int32_t a = 0;
  uint32_t arco_b = 0;
  int32_t c = 0;
  int32_t x = 0;
  int32_t y = 0;
};

int64_t distancia2(const CCorte& c, const vexo::Point& p) {
  const int64_t dx = int64_t{c.x} - p.x;
  const int64_t dy = int64_t{c.y} - p.y;
  return dx * dx + dy * dy;
}

// One crossing of a line with itself found twice: only on neighbouring
// segments, as the two passes of a line over itself lie further apart and
// stay two crossings, even at one height.
bool mismo_corte_propio(const CCorte& a, const CCorte& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.otra == b.otra && a.z_otra == b.z_otra &&
         std::abs(a.segmento - b.segmento) <= 1;
}

bool en_xy(const CCorte& c, const vexo::Point& p) { return c.x == p.x && c.y == p.y; }

// A piece as it is written: 3 points closing on themselves within 1 unit
// lose the third; 2 points within 1 unit are not written (false).
bool ajusta_tramo(std::vector<vexo::Point>& tramo) {
  auto juntos = [](const vexo::Point& p, const vexo::Point& q) {
    return std::llabs(int64_t{p.x} - q.x) < 2 && std::llabs(int64_t{p.y} - q.y) < 2;
  };
  if (tramo.size() == 3 && juntos(tramo[0], tramo[2])) {
    tramo.resize(2);
    return true;
  }
  return !(tramo.size() == 2 && juntos(tramo[0], tramo[1]));
}

}  // namespace

CTramificador::CTramificador(const std::string& ruta_dibujo, const std::string& ruta_codigos, int32_t modo,
                             int32_t& resultado)
    : ruta_dibujo_(ruta_dibujo), ruta_codigos_(ruta_codigos), modo_(modo) {
  resultado = Carga(true);
}

CTramificador::CTramificador(const std::string& ruta_dibujo, const std::string& ruta_codigos,
                             const std::string& nombre_tarea, double correccion, double error, int32_t unidades,
                             int32_t desplazamiento, int32_t equidistancia, bool divide_por_equidistancia,
                             int32_t& resultado)
    : tolerancia_correccion(geored::a_entero(std::trunc(correccion))),
      tolerancia_error(geored::a_entero(std::trunc(error))),
      equidistancia_(equidistancia),
      ruta_dibujo_(ruta_dibujo),
      ruta_codigos_(ruta_codigos) {
  // Every argument is checked before anything is created.
  if (unidades <= 0 || (divide_por_equidistancia && equidistancia <= 0)) {
    resultado = kRedArgumentoInvalido;
    return;
  }
  const std::string ruta_tareas = ruta_dibujo + "." + nombre_tarea + ".task.xml";
  // A check that corrects the drawing must be able to report each
  // correction: refused before anything changes.
  const bool corrige = tolerancia_correccion > 0;
  if (vfs::output_is_input({ruta_tareas}, {ruta_dibujo, ruta_codigos}) ||
      (corrige && !CFicheroTareas::PuedeNombrar(ruta_dibujo))) {
    resultado = kRedTareasNoCreadas;
    return;
  }
  salida_ = std::make_unique<SalidaControl>(ruta_dibujo, "SEGMARU", unidades, desplazamiento);
  // The task file and the drawing say what they have for the log (the
  // console) once for the check.
  AvisosEnConsola consola;
  dibujo_.AvisaEn(&consola.avisos);
  // Under a temporary name: a drawing or code list refused below leaves the
  // previous task file as it was.
  const bool abierta = salida_->Abre(ruta_tareas, true, &consola.carpetas);
  if (abierta) resultado = Carga(corrige);
  dibujo_.AvisaEn(nullptr);
  if (!abierta) {
    resultado = kRedTareasNoCreadas;
    return;
  }
  if (resultado != kRedHecha) salida_->Descarta();
  // The corrections wait for the task file, however many they are.
  if (resultado == kRedHecha && corrige) dibujo_.RetieneEscrituras();
}

CTramificador::~CTramificador() { CierraTareas(); }

bool CTramificador::CierraTareas() { return !salida_ || salida_->Cierra(); }

int32_t CTramificador::Carga(bool escribe) {
  if (ruta_dibujo_.empty()) return kRedDibujoNoAbierto;
  const bool abierto = escribe ? abre_para_editar(dibujo_, ruta_dibujo_) : abre_para_leer(dibujo_, ruta_dibujo_);
  if (!abierto) return kRedDibujoNoAbierto;
  if (lee_lista_codigos(ruta_codigos_.c_str(), codigos_) != 0) return kRedCodigosNoAbiertos;
  for (std::size_t k = 0; k < dibujo_.entidades.size(); ++k) {
    const CEntidad& e = *dibujo_.entidades[k];
    if (e.Tipo() != vexo::kKindLine || !e.Viva() || e.puntos.size() < 2) continue;
    if (codigos_.empty() || e.BuscaCodigoEnLista(codigos_) < 0) continue;
    arcos.push_back({static_cast<int32_t>(k), false, false, {}});
  }
  // By the lowest y of the stored extents; equal values keep file order.
  std::stable_sort(arcos.begin(), arcos.end(), [this](const CArco& p, const CArco& q) {
    return Entidad(p).cabecera.extents.min_y < Entidad(q).cabecera.extents.min_y;
  });
  return kRedHecha;
}

bool CTramificador::LlevaPrimerCodigo(const CArco& arco) const {
  const std::vector<int32_t> primero{codigos_.front()};
  return dibujo_.entidades[static_cast<std::size_t>(arco.entidad)]->BuscaCodigoEnLista(primero) >= 0;
}

void CTramificador::BuscaNodo(int32_t& x, int32_t& y, bool inserta) {
  int32_t* enlace = nullptr;
  int32_t actual = nodos_.empty() ? -1 : 0;
  while (actual >= 0) {
    CNodo& n = nodos_[static_cast<std::size_t>(actual)];
    if (std::llabs(int64_t{n.x} - x) < 3 && std::llabs(int64_t{n.y} - y) < 3) {
      x = n.x;
      y = n.y;
      return;
    }
    enlace = n.x < x ? &n.derecho : &n.izquierdo;
    actual = *enlace;
  }
  if (!inserta) return;
  const auto nuevo = static_cast<int32_t>(nodos_.size());
  if (enlace != nullptr) *enlace = nuevo;  // before the push: it may move the nodes
  nodos_.push_back({x, y, -1, -1});
}

bool CTramificador::CortaSegmentos(std::size_t ia, int32_t a, std::size_t ib, int32_t c, bool propio, int32_t& x,
                                   int32_t& y) {
  const PuntosVexo& pa = Entidad(arcos[ia]).puntos;
  const PuntosVexo& pb = Entidad(arcos[ib]).puntos;
  const int32_t b = a + 1;
  const int32_t d = c + 1;
  const auto ultimo_a = static_cast<int32_t>(pa.size()) - 1;
  const auto ultimo_b = static_cast<int32_t>(pb.size()) - 1;
  if (propio) {
    if (a == c || a == d || b == c || b == d) return false;
    const bool cerrada = geored::mismo_xy(pa.front(), pa.back());
    if (cerrada && ((a == 0 && d == ultimo_a) || (c == 0 && b == ultimo_a))) return false;
  }
  double px = 0;
  double py = 0;
  if (!geored::corte_rectas(pa[a], pa[b], pb[c], pb[d], px, py)) return false;

  const unsigned en = geored::ajusta_extremos(pa[a], pa[b], pb[c], pb[d], px, py);
  if (!geored::caja_segmento(pa[a], pa[b], 1).contiene_real(px, py) ||
      !geored::caja_segmento(pb[c], pb[d], 1).contiene_real(px, py)) {
    return false;
  }
  if (modo_ == 1 || modo_ == -1) {
    const bool extremo_a = ((en & geored::kEnA) && a == 0) || ((en & geored::kEnB) && b == ultimo_a);
    const bool extremo_b = ((en & geored::kEnC) && c == 0) || ((en & geored::kEnD) && d == ultimo_b);
    if (extremo_a && extremo_b) return false;
  }
  x = geored::a_entero(px);
  y = geored::a_entero(py);
  return true;
}

void CTramificador::ConstruyeRed() {
  nodos_.clear();
  for (CArco& arco : arcos) {
    arco.cortes.clear();
    const PuntosVexo& p = Entidad(arco).puntos;
    for (const vexo::Point* q : {&p.front(), &p.back()}) {
      int32_t x = q->x, y = q->y;
      BuscaNodo(x, y, true);
    }
  }

  std::vector<geored::LineaBarrido> lineas;
  lineas.reserve(arcos.size());
  for (const CArco& arco : arcos) {
    const CEntidad& e = Entidad(arco);
    const vexo::Extents& x = e.cabecera.extents;
    lineas.push_back({e.puntos, x.min_x, x.min_y, x.max_x, x.max_y});
  }
  std::vector<char> primer_codigo;
  std::function<bool(uint32_t, uint32_t)> acepta;
  if (modo_ == -2) {
    for (const CArco& arco : arcos) primer_codigo.push_back(LlevaPrimerCodigo(arco));
    acepta = [&](uint32_t l, uint32_t c) { return primer_codigo[l] || primer_codigo[c]; };
  }
  std::vector<Hallazgo> hallazgos;
  geored::busca_pares(
      lineas,
      [&](const geored::ParSegmentos& par) {
        int32_t x = 0, y = 0;
        if (!CortaSegmentos(par.linea_l, par.a, par.linea_c, par.c, par.propio, x, y)) return;
        const auto ultimo_l = static_cast<int32_t>(lineas[par.linea_l].puntos.size()) - 1;
        const auto ultimo_c = static_cast<int32_t>(lineas[par.linea_c].puntos.size()) - 1;
        hallazgos.push_back({par.linea_l, par.propio ? -1 : int64_t{par.linea_c},
                             geored::orden_halving(ultimo_l, par.a, ultimo_c, par.c), par.linea_l, par.a,
                             par.linea_c, par.c, x, y});
      },
      acepta);
  // The node tree snaps each point in the order the pair search meets it.
  std::sort(hallazgos.begin(), hallazgos.end(), [](const Hallazgo& p, const Hallazgo& q) {
    if (p.i != q.i) return p.i < q.i;
    if (p.j != q.j) return p.j < q.j;
    return p.orden < q.orden;
  });
  for (Hallazgo& h : hallazgos) {
    BuscaNodo(h.x, h.y, true);
    CArco& arco_a = arcos[h.arco_a];
    CArco& arco_b = arcos[h.arco_b];
    const PuntosVexo& pa = Entidad(arco_a).puntos;
    const PuntosVexo& pb = Entidad(arco_b).puntos;
    const int32_t za = geored::altura_en(pa[h.a], pa[h.a + 1], h.x, h.y);
    const int32_t zb = geored::altura_en(pb[h.c], pb[h.c + 1], h.x, h.y);
    arco_a.cortes.push_back({h.x, h.y, za, arco_b.entidad, zb, h.a});
    arco_b.cortes.push_back({h.x, h.y, zb, arco_a.entidad, za, h.c});
  }
  for (CArco& arco : arcos) {
    OrdenaCortes(arco);
    ExtremosLibres(arco);
  }
}

void CTramificador::OrdenaCortes(CArco& arco) {
  std::vector<CCorte>& cortes = arco.cortes;
  if (cortes.size() < 2) return;
  const PuntosVexo& p = Entidad(arco).puntos;
  std::stable_sort(cortes.begin(), cortes.end(), [&p](const CCorte& u, const CCorte& v) {
    if (u.segmento != v.segmento) return u.segmento < v.segmento;
    const vexo::Point& origen = p[static_cast<std::size_t>(u.segmento)];
    return distancia2(u, origen) < distancia2(v, origen);
  });
  // A crossing with another line found twice lies on any two segments (a
  // ring's first and last), with other crossings sorted between: the first
  // find is kept wherever the second stands. A crossing with itself is
  // merged only with the crossing kept before it.
  const int32_t propia = arco.entidad;
  using Clave = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;
  std::set<Clave> con_otras;
  std::size_t n = 0;
  for (std::size_t k = 0; k < cortes.size(); ++k) {
    const CCorte& c = cortes[k];
    if (c.otra != propia) {
      if (!con_otras.insert({c.x, c.y, c.z, c.otra, c.z_otra}).second) continue;
    } else if (n > 0 && mismo_corte_propio(cortes[n - 1], c)) {
      continue;
    }
    cortes[n++] = c;
  }
  cortes.resize(n);
}

void CTramificador::ExtremosLibres(CArco& arco) {
  const PuntosVexo& p = Entidad(arco).puntos;
  if (geored::mismo_xy(p.front(), p.back())) {
    arco.inicio_libre = arco.fin_libre = false;
  } else if (arco.cortes.empty()) {
    arco.inicio_libre = arco.fin_libre = true;
  } else {
    arco.inicio_libre = !en_xy(arco.cortes.front(), p.front());
    arco.fin_libre = !en_xy(arco.cortes.back(), p.back());
  }
}

int32_t CTramificador::Tramifica() {
  ConstruyeRed();
  // The pieces of every split line are appended in large writes, in arc
  // order, and then the lines' own records are marked deleted: the file
  // ends as when each line's pieces are appended and its record deleted in
  // turn.
  const int fd = dibujo_.descriptor;
  if (::lseek(fd, 0, SEEK_END) < 0) return kDibujoNoEscrito;
  constexpr std::size_t kBloque = std::size_t{8} << 20;
  std::vector<unsigned char> anexos;
  anexos.reserve(kBloque + (std::size_t{1} << 20));
  std::vector<CEntidad*> partidas;
  for (CArco& arco : arcos) {
    if (arco.cortes.empty()) continue;
    CEntidad& linea = Entidad(arco);
    const PuntosVexo& p = linea.puntos;
    std::vector<std::vector<vexo::Point>> tramos;
    std::vector<vexo::Point> tramo{p.front()};
    auto cierra = [&] {
      if (ajusta_tramo(tramo)) tramos.push_back(tramo);
      const vexo::Point ultimo = tramo.back();
      tramo.assign(1, ultimo);
    };
    std::size_t k = 0;
    for (std::size_t l = 0; l < p.size(); ++l) {
      if (!geored::mismo_xy(p[l], tramo.back())) tramo.push_back(p[l]);
      for (; k < arco.cortes.size() && static_cast<std::size_t>(arco.cortes[k].segmento) == l; ++k) {
        const CCorte& c = arco.cortes[k];
        const vexo::Point q{c.x, c.y, c.z};
        if (!geored::mismo_xy(q, tramo.back())) tramo.push_back(q);
        if (tramo.size() >= 2) cierra();
      }
    }
    if (tramo.size() >= 2 && ajusta_tramo(tramo)) tramos.push_back(tramo);
    // A piece the format cannot hold leaves the line whole.
    if (std::any_of(tramos.begin(), tramos.end(),
                    [](const auto& t) { return t.size() > static_cast<std::size_t>(vexo::kMaxPoints); })) {
      continue;
    }
    for (const std::vector<vexo::Point>& t : tramos) {
      vexo::Header cabecera = linea.cabecera;
      cabecera.point_count = static_cast<uint16_t>(t.size());
      cabecera.extents = vexo::point_extents(t);
      vexo::encode_record(cabecera, t, linea.enlaces, anexos);
    }
    partidas.push_back(&linea);
    if (anexos.size() >= kBloque) {
      if (!escribe_todo(fd, anexos.data(), anexos.size())) return kDibujoNoEscrito;
      anexos.clear();
    }
  }
  if (!anexos.empty() && !escribe_todo(fd, anexos.data(), anexos.size())) return kDibujoNoEscrito;
  for (CEntidad* linea : partidas) {
    if (linea->Borra(fd) != kGrabado) return kDibujoNoEscrito;
    linea->cabecera.status = vexo::kStatusDeleted;
  }
  return kRedHecha;
}

void CTramificador::Item(int severidad, const std::string& titulo, int32_t x, int32_t y, int32_t z,
                         const std::vector<int32_t>& entidades) {
  if (salida_) salida_->Item(severidad, titulo, {x, y, z}, entidades);
}

int32_t TRAMIFICAR(const char* dibujo, const char* codigos, const int32_t* modo) {
  return protege(kRedDibujoNoAbierto, kRedSinMemoria, [&]() -> int32_t {
    int32_t resultado = kRedHecha;
    CTramificador red(texto_argumento(dibujo), texto_argumento(codigos), modo == nullptr ? 0 : *modo, resultado);
    if (resultado == kRedHecha) resultado = red.Tramifica();
    return resultado;
  });
}
