#include "control/control_de_bordes.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <unordered_set>

#include "bd/conexion_bd.h"
#include "bd/tablas_bta.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr char kModulo[] = "Velantra Control de Bordes";

constexpr int kSeveridad[kNumClasesBorde] = {2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 2, 1, 0, 0, 2};

const char* const kTitulo[kNumClasesBorde] = {
    "Dos tramos comunes con diferentes c\u00f3digos",
    "Dos tramos comunes con diferentes atributos",
    "Dos tramos comunes con diferentes codigos secundarios",
    "Dos tramos comunes del borde con diferente n\xc3\xbamero de puntos",
    "CORREGIDO (Z): Mismo punto de dos tramos comunes con Z diferentes (%d %d %d)(%d %d %d)",
    "Mismo punto de dos tramos comunes con las coordenadas diferentes (%d %d %d)(%d %d %d)",
    "Dos entidades en borde con coordenadas diferentes",
    "Dos diredazivu de poligonos colindantes con diferente codigo %s y %s",
    "Dos diredazivu de poligonos colindantes con diferentes atributos",
    "Dos diredazivu de poligonos con diferentes codigos secundarios",
    "Centroide de poligono en el borde sin correspondiente al otro lado",
    "Punto de borde con n\xc3\xbamero distinto de entidades a cada lado %d %d",
    "Dos entidades que llegan al mismo punto del borde con diferentes atributos",
    "Dos entidades que llegan al mismo punto del borde con diferentes codigos secundarios",
    "CORREGIDO: Dos entidades que llegaban al mismo punto del borde con diferentes Z (%d %d %d)(%d %d %d)",
    "Dos entidades que llegan al mismo punto del borde con diferentes Z (%d %d %d)(%d %d %d)",
    "Entidad que llega al borde sin continuidad a otro lado",
    "Punto fuera de zona cartografiada",
    "Dos diredazivu de poligonos colindantes con diferentes Z %f y %f",
};
constexpr char kSegmentoFuera[] = "Segmento fuera de zona cartografiada";

bool mismo_xy(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

int64_t dif(int32_t a, int32_t b) { return int64_t{a} - int64_t{b}; }

bool cerca(int64_t d, int32_t tolerancia) { return std::llabs(d) < tolerancia; }

using Caja = CajaXY;

Caja caja(std::span<const vexo::Point> puntos) {
  if (puntos.empty()) return {};
  Caja c{puntos[0].x, puntos[0].y, puntos[0].x, puntos[0].y};
  for (const vexo::Point& p : puntos) {
    c.xmin = std::min(c.xmin, p.x);
    c.xmax = std::max(c.xmax, p.x);
    c.ymin = std::min(c.ymin, p.y);
    c.ymax = std::max(c.ymax, p.y);
  }
  return c;
}

Caja caja_de_arcos(const std::vector<Caja>& cajas, const std::vector<int>& arcos) {
  Caja c;
  bool primera = true;
  for (const int a : arcos) {
    const Caja& d = cajas[static_cast<std::size_t>(a)];
    if (d.xmin > d.xmax) continue;
    if (primera) {
      c = d;
      primera = false;
      continue;
    }
    c.xmin = std::min(c.xmin, d.xmin);
    c.ymin = std::min(c.ymin, d.ymin);
    c.xmax = std::max(c.xmax, d.xmax);
    c.ymax = std::max(c.ymax, d.ymax);
  }
  return c;
}

bool linea_viva(const CEntidad& e) { return e.Viva() && e.Tipo() == vexo::kKindLine && !e.puntos.empty(); }

// Floor division for grid cells.
int64_t celda(int32_t v, int64_t lado) {
  const int64_t q = v / lado;
  return (v % lado != 0 && v < 0) ? q - 1 : q;
}

uint64_t clave_celda(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(cy & 0xffffffff);
}

bool punto_en(const vexo::Point& p, int32_t x, int32_t y) { return p.x == x && p.y == y; }

}  // namespace

CControlDeBordes::CControlDeBordes(int32_t unidades, int32_t desplazamiento, int32_t mascara, int32_t tol_xy,
                                   int32_t tol_z)
    : escala_(1.0 / unidades), desplazamiento_(desplazamiento), mascara_(mascara), tol_xy_(tol_xy), tol_z_(tol_z) {}

void CControlDeBordes::Item(int clase, const std::string& titulo, const vexo::Point& p, const std::string& fichero,
                            const std::vector<DibujoTarea>& dibujos, Codificacion titulo_en) {
  if (!Escribe(clase)) return;
  ItemTarea item;
  item.severidad = kSeveridad[clase];
  item.fichero = fichero;
  item.modulo = kModulo;
  item.titulo = titulo;
  item.titulo_en = titulo_en;
  tareas_.GotoPoint(item, punto_tarea_por_escala(p.x, p.y, p.z, escala_, desplazamiento_), dibujos);
  if (clase != kZCorregidaEnTramo && clase != kZCorregidaEnPunto) ++items_;
}

// Loads the drawing of the list read (`leida`) and the topologies of rows 1
// on. A list of fewer than two lines has no edge polygons to work with.
int CControlDeBordes::CargaHoja(Hoja& hoja, bool leida, int sin_lista, int sin_dibujo, bool para_editar) {
  if (!leida) return sin_lista;
  if (hoja.filas.size() < 2) return kBordesNoAbierto;
  hoja.ruta = hoja.filas[0]->ruta_topologia;
  const bool abierto = para_editar ? abre_para_editar(hoja.dibujo, hoja.ruta) : abre_para_leer(hoja.dibujo, hoja.ruta);
  if (!abierto) {
    // A drawing not read whole checks nothing: the earlier task file stays.
    tareas_.Descarta();
    return sin_dibujo;
  }
  // Its corrections wait for Ejecuta's end, however many they are.
  if (para_editar) hoja.dibujo.RetieneEscrituras();
  for (std::size_t i = 1; i < hoja.filas.size(); ++i) {
    CFilaTopologica& fila = *hoja.filas[i];
    std::string ruta = fila.ruta_topologia;
    const int r = fila.topologia.Carga(hoja.dibujo, ruta, 0);
    if (r > 0) return r;
  }
  return kBordesHecho;
}

namespace {

// Every file a run names: the lists, then each list's drawing and the
// topology files of its rows 1 on, and the model database, which is read
// only when there is a neighbour but is never replaced by the task file
// either way.
std::vector<std::string> entradas_bordes(const std::string& lista_hoja, const FilasTopologicas& hoja,
                                         const std::string& lista_vecina, const FilasTopologicas& vecina,
                                         const std::string& ruta_modelo) {
  std::vector<std::string> entradas = {lista_hoja, lista_vecina, ruta_modelo};
  for (const FilasTopologicas* filas : {&hoja, &vecina}) {
    for (std::size_t i = 0; i < filas->size(); ++i) {
      const std::string& ruta = (*filas)[i]->ruta_topologia;
      entradas.push_back(i == 0 ? ruta : vfs::change_extension(ruta, ".top"));
    }
  }
  return entradas;
}

}  // namespace

int CControlDeBordes::Ejecuta(const std::string& lista_hoja, const std::string& lista_vecina,
                              const std::string& ruta_tareas, const std::string& ruta_modelo) {
  const int r = Compara(lista_hoja, lista_vecina, ruta_tareas, ruta_modelo);
  if (vecina_.dibujo.descriptor < 0) return r;
  // The neighbour's height corrections are written only once the task file
  // reporting them is whole on the disk; without it they are dropped.
  if (!tareas_.Prepara()) {
    vecina_.dibujo.Descarta();
    return kBordesTareasNoCreadas;
  }
  if (vecina_.dibujo.Vuelca()) return r;
  // Corrections that did not reach the drawing are not reported as made.
  tareas_.Descarta();
  return r == kBordesHecho ? kBordesDibujoNoEscrito : r;
}

int CControlDeBordes::Compara(const std::string& lista_hoja, const std::string& lista_vecina,
                              const std::string& ruta_tareas, const std::string& ruta_modelo) {
  // Both lists are read first: the task file never replaces one of them nor
  // any file they name, and nothing is created before that is known.
  const bool hoja_leida = lee_filas_topologicas(lista_hoja, hoja_.filas);
  const bool vecina_leida = lista_vecina.empty() || lee_filas_topologicas(lista_vecina, vecina_.filas);
  const std::vector<std::string> entradas =
      entradas_bordes(lista_hoja, hoja_.filas, lista_vecina, vecina_.filas, ruta_modelo);
  // The task file is written under a temporary name: the previous one stays
  // whole until the run ends, or for good when a drawing is not read whole
  // or the neighbour's corrections are not written.
  if (vfs::output_is_input({ruta_tareas}, entradas) ||
      !tareas_.Abre(ruta_tareas, vfs::CrlfWriter::Mode::Replace, &consola_.carpetas))
    return kBordesTareasNoCreadas;
  hoja_.dibujo.AvisaEn(&consola_.avisos);
  vecina_.dibujo.AvisaEn(&consola_.avisos);
  int r = CargaHoja(hoja_, hoja_leida, kBordesNoAbierto, kBordesDibujoNoAbierto, false);
  if (r != kBordesHecho) return r;
  if (lista_vecina.empty()) {
    PuntosFueraDeZona(hoja_.filas[1]->topologia);
    return kBordesHecho;
  }
  // The neighbour takes the height corrections: a damaged one is refused,
  // and so is one the task file could not name with each correction.
  r = CargaHoja(vecina_, vecina_leida, kBordesDibujoNoAbierto, kBordesNoAbierto, true);
  if (r != kBordesHecho) return r;
  if (!CFicheroTareas::PuedeNombrar(hoja_.ruta) || !CFicheroTareas::PuedeNombrar(vecina_.ruta)) {
    tareas_.Descarta();  // the previous task file stays as it was
    return kBordesTareasNoCreadas;
  }
  ExtremosCercanos();
  ComparaBordes();
  PuntosDeBorde();
  if (vecina_no_escrita_) {
    vecina_.dibujo.Descarta();
    return kBordesDibujoNoEscrito;
  }
  CConexionBD modelo;
  if (!modelo.Abre(ruta_modelo.c_str(), "Admin", "")) {
    tareas_.Linea("Error no se pudo abrir la Base de Datos=" + ruta_modelo);
    return kBordesNoAbierto;
  }
  CargaCatalogo(modelo);
  DiredazivuColindantes();
  return kBordesHecho;
}

// Every live line of the sheet against every live line of the neighbour
// (both of more than one point): end points closer than the XY tolerance but
// not equal. The neighbour's ends go into a grid of cells of the tolerance,
// so only the lines ending in the cells around a sheet end are compared.
void CControlDeBordes::ExtremosCercanos() {
  if (!Escribe(kExtremosCercanos) || tol_xy_ <= 0) return;
  const int64_t lado = std::max<int64_t>(tol_xy_, 1);
  auto es_linea = [](const CEntidad& e) { return linea_viva(e) && e.puntos.size() > 1; };
  std::unordered_map<uint64_t, std::vector<int>> rejilla;
  const auto& vecinas = vecina_.dibujo.entidades;
  for (std::size_t j = 0; j < vecinas.size(); ++j) {
    if (!es_linea(*vecinas[j])) continue;
    for (const vexo::Point* p : {&vecinas[j]->puntos.front(), &vecinas[j]->puntos.back()}) {
      auto& lista = rejilla[clave_celda(celda(p->x, lado), celda(p->y, lado))];
      if (lista.empty() || lista.back() != static_cast<int>(j)) lista.push_back(static_cast<int>(j));
    }
  }
  std::vector<int> candidatas;
  const auto& hojas = hoja_.dibujo.entidades;
  for (std::size_t i = 0; i < hojas.size(); ++i) {
    const CEntidad& a = *hojas[i];
    if (!es_linea(a)) continue;
    candidatas.clear();
    for (const vexo::Point* p : {&a.puntos.front(), &a.puntos.back()}) {
      const int64_t cx = celda(p->x, lado), cy = celda(p->y, lado);
      for (int64_t dx = -1; dx <= 1; ++dx) {
        for (int64_t dy = -1; dy <= 1; ++dy) {
          const auto it = rejilla.find(clave_celda(cx + dx, cy + dy));
          if (it != rejilla.end()) candidatas.insert(candidatas.end(), it->second.begin(), it->second.end());
        }
      }
    }
    std::sort(candidatas.begin(), candidatas.end());
    candidatas.erase(std::unique(candidatas.begin(), candidatas.end()), candidatas.end());
    for (const int j : candidatas) {
      const CEntidad& b = *vecinas[static_cast<std::size_t>(j)];
      const vexo::Point* ultimo = nullptr;
      for (const vexo::Point* p : {&a.puntos.front(), &a.puntos.back()}) {
        for (const vexo::Point* q : {&b.puntos.front(), &b.puntos.back()}) {
          if (cerca(dif(p->x, q->x), tol_xy_) && cerca(dif(p->y, q->y), tol_xy_) && !mismo_xy(*p, *q)) ultimo = p;
        }
      }
      if (ultimo == nullptr) continue;
      Item(kExtremosCercanos, kTitulo[kExtremosCercanos], *ultimo, "",
           {DibujoTarea{hoja_.ruta, {static_cast<int32_t>(i)}}, DibujoTarea{vecina_.ruta, {j}}});
    }
  }
}

// Every polygon of the sheet's edge topology against every polygon of the
// neighbour's, in their orders; pairs whose extents do not meet can share no
// point and are passed over.
void CControlDeBordes::ComparaBordes() {
  for (Hoja* h : {&hoja_, &vecina_}) {
    h->cajas.reserve(h->dibujo.entidades.size());
    for (const auto& e : h->dibujo.entidades) h->cajas.push_back(caja(e->puntos));
  }
  const auto& ph = hoja_.filas[1]->topologia.poligonos;
  const auto& pv = vecina_.filas[1]->topologia.poligonos;
  std::vector<Caja> caja_v;
  for (const CPoligono& l : pv) caja_v.push_back(caja_de_arcos(vecina_.cajas, l.arcos));
  // Neighbour polygons by their least x, to find those a sheet polygon meets.
  std::vector<int> por_x(pv.size());
  for (std::size_t l = 0; l < pv.size(); ++l) por_x[l] = static_cast<int>(l);
  std::stable_sort(por_x.begin(), por_x.end(), [&](int a, int b) { return caja_v[a].xmin < caja_v[b].xmin; });
  std::vector<int> candidatos;
  for (const CPoligono& k : ph) {
    const Caja ck = caja_de_arcos(hoja_.cajas, k.arcos);
    if (ck.xmin > ck.xmax) continue;
    candidatos.clear();
    for (const int l : por_x) {
      if (caja_v[l].xmin > ck.xmax) break;
      if (caja_v[l].Corta(ck)) candidatos.push_back(l);
    }
    std::sort(candidatos.begin(), candidatos.end());
    for (const int l : candidatos) ComparaPoligonos(k, pv[static_cast<std::size_t>(l)]);
  }
}

// Every line a of k against every line b of l: a common stretch when at
// least two of their points are equal; its codes, attributes and secondary
// codes are then compared.
void CControlDeBordes::ComparaPoligonos(const CPoligono& k, const CPoligono& l) {
  for (const int a : k.arcos) {
    for (const int b : l.arcos) {
      if (!hoja_.cajas[static_cast<std::size_t>(a)].Corta(vecina_.cajas[static_cast<std::size_t>(b)])) continue;
      if (ComparaTramos(a, b) < 2) continue;
      hoja_.tramos.push_back(a);
      vecina_.tramos.push_back(b);
      CEntidad& ea = *hoja_.dibujo.entidades[static_cast<std::size_t>(a)];
      CEntidad& eb = *vecina_.dibujo.entidades[static_cast<std::size_t>(b)];
      const vexo::Point& p = ea.puntos.front();
      const std::vector<DibujoTarea> dibujos{DibujoTarea{hoja_.ruta, {a}}};
      if (vexo::code_number(ea.cabecera) != vexo::code_number(eb.cabecera)) {
        Item(kCodigosDiferentes, kTitulo[kCodigosDiferentes], p, hoja_.ruta, dibujos);
      }
      if (!ea.MismosAtributos(eb)) Item(kAtributosDiferentes, kTitulo[kAtributosDiferentes], p, hoja_.ruta, dibujos);
      if (!ea.MismosCodigosSecundarios(eb)) {
        Item(kSecundariosDiferentes, kTitulo[kSecundariosDiferentes], p, hoja_.ruta, dibujos);
      }
    }
  }
}

// Equal points (x, y and z) of the two lines; from two on, the lines are
// compared point by point and close heights of b corrected to a's.
int64_t CControlDeBordes::ComparaTramos(int a, int b) {
  CEntidad& ea = *hoja_.dibujo.entidades[static_cast<std::size_t>(a)];
  CEntidad& eb = *vecina_.dibujo.entidades[static_cast<std::size_t>(b)];
  auto menor = [](const vexo::Point& p, const vexo::Point& q) {
    return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
  };
  PuntosVexo ordenados = eb.puntos;
  std::sort(ordenados.begin(), ordenados.end(), menor);
  int64_t m = 0;
  for (const vexo::Point& p : ea.puntos) {
    const auto [desde, hasta] = std::equal_range(ordenados.begin(), ordenados.end(), p, menor);
    m += hasta - desde;
  }
  if (m < 2) return m;
  const std::vector<DibujoTarea> dibujos{DibujoTarea{hoja_.ruta, {a}}};
  if (ea.puntos.size() != eb.puntos.size()) {
    Item(kNumeroDePuntos, kTitulo[kNumeroDePuntos], ea.puntos.front(), hoja_.ruta, dibujos);
    return m;
  }
  const std::size_t n = ea.puntos.size();
  const bool mismo_sentido = mismo_xy(eb.puntos.front(), ea.puntos.front());
  // The items in point order; the corrections' only once the line is
  // stored with its new heights.
  struct Hallazgo {
    int clase;
    std::string titulo;
    vexo::Point p;
  };
  std::vector<Hallazgo> hallazgos;
  const PuntosVexo antes = eb.puntos;
  bool corregida = false;
  for (std::size_t i = 0; i < n; ++i) {
    const vexo::Point& p = ea.puntos[i];
    vexo::Point& q = eb.puntos[mismo_sentido ? i : n - 1 - i];
    if (!cerca(dif(p.x, q.x), tol_xy_) || !cerca(dif(p.y, q.y), tol_xy_)) continue;
    if (cerca(dif(p.z, q.z), tol_z_)) {
      if (p.z == q.z || !Escribe(kZCorregidaEnTramo)) continue;
      hallazgos.push_back(
          {kZCorregidaEnTramo, vfs::cformat(kTitulo[kZCorregidaEnTramo], p.x, p.y, p.z, q.x, q.y, q.z), p});
      q.z = p.z;
      corregida = true;
    } else if (!mismo_xy(p, q)) {
      hallazgos.push_back(
          {kCoordenadasDiferentes, vfs::cformat(kTitulo[kCoordenadasDiferentes], p.x, p.y, p.z, q.x, q.y, q.z), p});
    }
  }
  const bool grabada = !corregida || GrabaVecina(eb);
  if (!grabada) eb.puntos = antes;
  for (const Hallazgo& h : hallazgos) {
    if (grabada || h.clase != kZCorregidaEnTramo) Item(h.clase, h.titulo, h.p, hoja_.ruta, dibujos);
  }
  return m;
}

// Gathered, and written only at the end of the run (see Ejecuta).
bool CControlDeBordes::GrabaVecina(CEntidad& e) {
  vecina_no_escrita_ = vecina_no_escrita_ || vecina_.dibujo.Graba(e) != kGrabado;
  return !vecina_no_escrita_;
}

// Every point of the common stretches, sheet's then neighbour's, each (x, y)
// once. The lines ending at a point are found through a map of the end points
// of every live 'C' entity of each drawing.
void CControlDeBordes::PuntosDeBorde() {
  constexpr int32_t kClases = (1 << kEntidadesACadaLado) | (1 << kLleganAtributos) | (1 << kLleganSecundarios) |
                              (1 << kZCorregidaEnPunto) | (1 << kLleganZ) | (1 << kSinContinuidad);
  if ((mascara_ & kClases) == 0) return;  // nothing would be written or corrected
  for (Hoja* h : {&hoja_, &vecina_}) {
    h->en_tramo.assign(h->dibujo.entidades.size(), 0);
    for (const int t : h->tramos) h->en_tramo[static_cast<std::size_t>(t)] = 1;
    h->extremos.Construye(h->dibujo, linea_viva);
  }
  std::unordered_set<uint64_t> vistos;
  for (const Hoja* h : {&hoja_, &vecina_}) {
    for (const int t : h->tramos) {
      // Copied: a correction may change the heights of this very line.
      const PuntosVexo puntos = h->dibujo.entidades[static_cast<std::size_t>(t)]->puntos;
      for (const vexo::Point& p : puntos) {
        if (vistos.insert(clave_xy(p.x, p.y)).second) PuntoDeBorde(p.x, p.y, p.z);
      }
    }
  }
}

// The lines of both drawings (outside the common stretches) that end at
// (x, y): their counts, codes, attributes and heights compared, close
// heights of the neighbour's corrected to the sheet's.
void CControlDeBordes::PuntoDeBorde(int32_t x, int32_t y, int32_t z) {
  const vexo::Point punto{x, y, z};
  auto llegan = [x, y](const Hoja& h) {
    std::vector<int> lista;
    for (const int i : h.extremos.En(x, y)) {
      if (!h.en_tramo[static_cast<std::size_t>(i)]) lista.push_back(i);
    }
    return lista;
  };
  const std::vector<int> de_hoja = llegan(hoja_), de_vecina = llegan(vecina_);
  if (!de_hoja.empty() && !de_vecina.empty() && de_hoja.size() != de_vecina.size()) {
    Item(kEntidadesACadaLado,
         vfs::cformat(kTitulo[kEntidadesACadaLado], static_cast<int>(de_hoja.size()), static_cast<int>(de_vecina.size())),
         punto, hoja_.ruta, {});
  }
  std::vector<char> hoja_casada(de_hoja.size(), 0), vecina_casada(de_vecina.size(), 0);
  for (std::size_t i = 0; i < de_hoja.size(); ++i) {
    CEntidad& s = *hoja_.dibujo.entidades[static_cast<std::size_t>(de_hoja[i])];
    const std::vector<DibujoTarea> dibujos{DibujoTarea{hoja_.ruta, {de_hoja[i]}}};
    for (std::size_t j = 0; j < de_vecina.size(); ++j) {
      if (vecina_casada[j]) continue;
      CEntidad& n = *vecina_.dibujo.entidades[static_cast<std::size_t>(de_vecina[j])];
      if (vexo::code_number(s.cabecera) != vexo::code_number(n.cabecera)) continue;
      if (!s.MismosAtributos(n)) Item(kLleganAtributos, kTitulo[kLleganAtributos], punto, hoja_.ruta, dibujos);
      if (!s.MismosCodigosSecundarios(n)) {
        Item(kLleganSecundarios, kTitulo[kLleganSecundarios], punto, hoja_.ruta, dibujos);
      }
      const int32_t jz = punto_en(s.puntos.back(), x, y) ? s.puntos.back().z : s.puntos.front().z;
      // Corrects n's height at one of its ends to J when it differs by less
      // than the Z tolerance.
      auto corrige = [&](vexo::Point& q) {
        if (q.z == jz || !cerca(dif(jz, q.z), tol_z_) || !Escribe(kZCorregidaEnPunto)) return false;
        const int32_t z = q.z;
        q.z = jz;
        if (!GrabaVecina(n)) {
          q.z = z;
          return false;
        }
        Item(kZCorregidaEnPunto, vfs::cformat(kTitulo[kZCorregidaEnPunto], x, y, jz, x, y, z), punto, hoja_.ruta,
             dibujos);
        return true;
      };
      int32_t h = jz;
      bool resuelto = false;
      if (punto_en(n.puntos.front(), x, y)) {
        corrige(n.puntos.front());
        h = n.puntos.front().z;
      }
      if (punto_en(n.puntos.back(), x, y)) {
        h = n.puntos.back().z;
        resuelto = h == jz || corrige(n.puntos.back());
      }
      if (!resuelto && h != jz) {
        Item(kLleganZ, vfs::cformat(kTitulo[kLleganZ], x, y, jz, x, y, h), punto, hoja_.ruta, dibujos);
      }
      hoja_casada[i] = 1;
      vecina_casada[j] = 1;
    }
  }
  for (std::size_t i = 0; i < de_hoja.size(); ++i) {
    if (!hoja_casada[i]) {
      Item(kSinContinuidad, kTitulo[kSinContinuidad], punto, hoja_.ruta, {DibujoTarea{hoja_.ruta, {de_hoja[i]}}});
    }
  }
  for (std::size_t j = 0; j < de_vecina.size(); ++j) {
    if (!vecina_casada[j]) {
      Item(kSinContinuidad, kTitulo[kSinContinuidad], punto, vecina_.ruta,
           {DibujoTarea{vecina_.ruta, {de_vecina[j]}}});
    }
  }
}

// Loading says nothing: the task file holds only its items.
void CControlDeBordes::CargaCatalogo(CConexionBD& modelo) {
  jet::Recordset rs;
  if (!modelo.AbreConsulta("SELECT MSLINK,[Tipo grafico],[Tipo 3-D],[Tabla Geographics] FROM catalogo", rs, 8)) {
    return;
  }
  for (; !rs.eof(); rs.move_next()) {
    CFilaTipo3D fila;
    fila.codigo = vfs::c_atoi(texto_campo(rs.field(0)).c_str());
    fila.tipo_grafico = vfs::c_atoi(texto_campo(rs.field(1)).c_str());
    fila.clase_3d = clase_3d(texto_campo(rs.field(2)));
    fila.tabla_geographics = vfs::c_atoi(texto_campo(rs.field(3)).c_str());
    clase_por_codigo_.emplace(fila.codigo, fila.clase_3d);
    catalogo_.push_back(fila);
  }
}

int CControlDeBordes::Tipo3D(int32_t codigo) const {
  const auto it = clase_por_codigo_.find(codigo);
  return it == clase_por_codigo_.end() ? -1 : it->second;
}

// The centroids of the polygons (enclosure rows 2 on) on both sides of each
// common stretch, matched by their rows' border codes.
void CControlDeBordes::DiredazivuColindantes() {
  constexpr int32_t kClases = (1 << kCentroidesCodigo) | (1 << kCentroidesAtributos) |
                              (1 << kCentroidesSecundarios) | (1 << kCentroideSinPareja) | (1 << kCentroidesZ);
  if ((mascara_ & kClases) == 0) return;  // nothing would be written
  // Per line of each drawing, the centroids of the polygons that hold it, in
  // row and polygon order.
  auto por_linea = [](const Hoja& h) {
    std::unordered_map<int, std::vector<Centroide>> mapa;
    for (std::size_t r = 2; r < h.filas.size(); ++r) {
      for (const CPoligono& p : h.filas[r]->topologia.poligonos) {
        if (!p.TieneTextoCentroide()) continue;
        for (const int a : p.arcos) {
          auto& lista = mapa[a];
          if (lista.empty() || lista.back().entidad != p.centroide || lista.back().poligono != &p) {
            lista.push_back({h.filas[r]->codigo, p.centroide, &p});
          }
        }
      }
    }
    return mapa;
  };
  const auto de_hoja = por_linea(hoja_), de_vecina = por_linea(vecina_);
  const std::vector<Centroide> ninguno;
  auto centroides = [&ninguno](const std::unordered_map<int, std::vector<Centroide>>& mapa, int linea) {
    const auto it = mapa.find(linea);
    return it == mapa.end() ? ninguno : it->second;
  };
  auto primer_punto = [](const CEntidad& e) { return e.puntos.empty() ? vexo::Point{} : e.puntos.front(); };
  for (std::size_t t = 0; t < hoja_.tramos.size(); ++t) {
    const std::vector<Centroide> hs = centroides(de_hoja, hoja_.tramos[t]);
    const std::vector<Centroide> vs = centroides(de_vecina, vecina_.tramos[t]);
    std::vector<char> h_casado(hs.size(), 0), v_casado(vs.size(), 0);
    for (std::size_t i = 0; i < hs.size(); ++i) {
      CEntidad& c1 = *hoja_.dibujo.entidades[static_cast<std::size_t>(hs[i].entidad)];
      for (std::size_t j = 0; j < vs.size(); ++j) {
        if (v_casado[j] || hs[i].codigo_fila != vs[j].codigo_fila) continue;
        h_casado[i] = v_casado[j] = 1;
        CEntidad& c2 = *vecina_.dibujo.entidades[static_cast<std::size_t>(vs[j].entidad)];
        const vexo::Point p1 = primer_punto(c1), p2 = primer_punto(c2);
        const std::vector<DibujoTarea> dibujos{DibujoTarea{hoja_.ruta, {hs[i].entidad}},
                                               DibujoTarea{vecina_.ruta, {vs[j].entidad}}};
        if (Tipo3D(vexo::code_number(c1.cabecera)) == 2 && p1.z != p2.z) {
          Item(kCentroidesZ, vfs::cformat(kTitulo[kCentroidesZ], p1.z * escala_, p2.z * escala_), p1, "", dibujos);
        }
        if (vexo::code_number(c1.cabecera) != vexo::code_number(c2.cabecera)) {
          Item(kCentroidesCodigo, vfs::cformat(kTitulo[kCentroidesCodigo], c1.Codigo().c_str(), c2.Codigo().c_str()),
               p1, "", dibujos, Codificacion::Cp1252);
        }
        if (!c1.MismosAtributos(c2)) Item(kCentroidesAtributos, kTitulo[kCentroidesAtributos], p1, hoja_.ruta, dibujos);
        if (!c1.MismosCodigosSecundarios(c2)) {
          Item(kCentroidesSecundarios, kTitulo[kCentroidesSecundarios], p1, hoja_.ruta, dibujos);
        }
      }
    }
    for (std::size_t i = 0; i < hs.size(); ++i) {
      if (h_casado[i]) continue;
      Item(kCentroideSinPareja, kTitulo[kCentroideSinPareja],
           primer_punto(*hoja_.dibujo.entidades[static_cast<std::size_t>(hs[i].entidad)]), hoja_.ruta,
           {DibujoTarea{hoja_.ruta, {hs[i].entidad}}});
    }
    for (std::size_t j = 0; j < vs.size(); ++j) {
      if (v_casado[j]) continue;
      Item(kCentroideSinPareja, kTitulo[kCentroideSinPareja],
           primer_punto(*vecina_.dibujo.entidades[static_cast<std::size_t>(vs[j].entidad)]), vecina_.ruta,
           {DibujoTarea{vecina_.ruta, {vs[j].entidad}}});
    }
  }
}

// Every vertex and every segment middle of the sheet's live lines that lies
// in no polygon with a centroid of the mapped zone.
void CControlDeBordes::PuntosFueraDeZona(const CTopologia& zona) {
  if (!Escribe(kFueraDeZona)) return;  // nothing would be written
  const auto& entidades = hoja_.dibujo.entidades;
  for (std::size_t i = 0; i < entidades.size(); ++i) {
    const CEntidad& e = *entidades[i];
    if (!linea_viva(e)) continue;
    const std::vector<DibujoTarea> dibujos{DibujoTarea{hoja_.ruta, {static_cast<int32_t>(i)}}};
    for (const vexo::Point& p : e.puntos) {
      if (zona.BuscaPoligono(p, false, nullptr) < 0) {
        Item(kFueraDeZona, kTitulo[kFueraDeZona], p, hoja_.ruta, dibujos);
      }
    }
    for (std::size_t k = 0; k + 1 < e.puntos.size(); ++k) {
      const vexo::Point& a = e.puntos[k];
      const vexo::Point& b = e.puntos[k + 1];
      const vexo::Point medio{static_cast<int32_t>(0.5 * a.x + 0.5 * b.x), static_cast<int32_t>(0.5 * a.y + 0.5 * b.y),
                              static_cast<int32_t>(0.5 * a.z + 0.5 * b.z)};
      if (zona.BuscaPoligono(medio, false, nullptr) < 0) {
        Item(kFueraDeZona, kSegmentoFuera, medio, hoja_.ruta, dibujos);
      }
    }
  }
}

int32_t ControlDeBordes(char* lista_hoja, char* lista_vecina, char* tareas, int32_t* count, int32_t* unidades,
                        int32_t* desplazamiento, int32_t* mascara, int32_t* tol_xy, int32_t* tol_z, char* modelo) {
  auto valor = [](const int32_t* p, int32_t si_no) { return p == nullptr ? si_no : *p; };
  std::unique_ptr<CControlDeBordes> control;
  const int32_t resultado = protege(kBordesTareasNoCreadas, [&]() -> int32_t {
    if (valor(unidades, 1) <= 0) return kBordesUnidadesNoValidas;
    control = std::make_unique<CControlDeBordes>(valor(unidades, 1), valor(desplazamiento, 0), valor(mascara, 0),
                                                 valor(tol_xy, 0), valor(tol_z, 0));
    const int r = control->Ejecuta(texto_argumento(lista_hoja), texto_argumento(lista_vecina),
                                   texto_argumento(tareas), texto_argumento(modelo));
    // Items that never reached the disk leave no complete task file.
    return !control->CierraTareas() && r == kBordesHecho ? kBordesTareasNoCreadas : r;
  });
  if (count != nullptr) *count = control ? control->Items() : 0;
  return resultado;
}
