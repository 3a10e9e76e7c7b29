#include "control/control_de_cases.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr char kModulo[] = "Velantra Control de Cases";
constexpr char kSinContinuidad[] = "Entidad sin continuidad en este punto";
constexpr char kSinCase[] = "Recinto sin case";
constexpr char kCodigosIncompatibles[] = "Dos Recintos en case con c\xc3\xb3" "digos de diredazivu incompatibles";
constexpr char kAtributosDiferentes[] = "Dos Recintos en case con atributos de diredazivu diferentes";
constexpr int kLineasFijas = 12;

bool a_4000(int64_t a, int64_t b) { return std::llabs(a - b) == 4000; }

bool linea_con_puntos(const CEntidad& e) {
  return e.Viva() && e.Tipo() == vexo::kKindLine && e.puntos.size() > 1;
}

bool mismo_xy(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

vexo::Point primer_punto(const CEntidad& e) { return e.puntos.empty() ? vexo::Point{} : e.puntos.front(); }

}  // namespace

// Lines 1 to 12 and the enclosure rows after them.
bool CControlDeCases::LeeParametros(const std::string& ruta) {
  EntradaTexto entrada;
  if (!entrada.abre(ruta)) return false;
  const Campos& campos = entrada.campos();
  std::vector<std::string> valores;
  for (int i = 0; i < kLineasFijas; ++i) {
    if (!entrada.siguiente()) return false;
    valores.emplace_back(campos[0]);
  }
  ruta_dibujo_ = valores[0];
  ruta_tareas_ = valores[1];
  limite_ = vfs::c_atoi(valores[2].c_str());
  excluidos_[0] = vfs::c_atoi(valores[3].c_str());
  excluidos_[1] = vfs::c_atoi(valores[7].c_str());
  excluidos_[2] = vfs::c_atoi(valores[8].c_str());
  excluidos_[3] = vfs::c_atoi(valores[9].c_str());
  const double unidades = vfs::c_atof(valores[10].c_str());
  if (!(unidades > 0)) return false;
  escala_ = 1.0 / unidades;
  desplazamiento_ = vfs::c_atof(valores[11].c_str());
  while (entrada.siguiente()) {
    auto fila = std::make_unique<CFilaTopologica>();
    fila->codigo = vfs::c_atoi(campos[0]);
    fila->ruta_topologia = campos[1];
    filas_.push_back(std::move(fila));
  }
  return true;
}

int CControlDeCases::Ejecuta(const std::string& ruta_parametros) {
  // Every line is read before anything is opened, so that a short file
  // stops the run before the task file is made.
  if (!LeeParametros(ruta_parametros)) return kCasesParametrosNoLeidos;
  if (!abre_para_leer(dibujo_, ruta_dibujo_)) return kCasesDibujoNoAbierto;
  // The task file never replaces one of the inputs.
  std::vector<std::string> entradas{ruta_parametros, ruta_dibujo_};
  for (const auto& fila : filas_) entradas.push_back(vfs::change_extension(fila->ruta_topologia, ".top"));
  if (vfs::output_is_input({ruta_tareas_}, entradas) || !tareas_.Abre(ruta_tareas_)) return kCasesTareasNoCreadas;
  Continuidad();
  const int r = CompruebaCases();
  // Items that never reached the disk leave no complete task file.
  return !tareas_.Cierra() && r == kCasesHecho ? kCasesTareasNoCreadas : r;
}

void CControlDeCases::Item(const char* titulo, const vexo::Point& punto, const std::vector<int>& entidades) {
  ItemTarea item;
  item.fichero = ruta_dibujo_;
  item.modulo = kModulo;
  item.titulo = titulo;
  std::vector<DibujoTarea> dibujos;
  for (const int e : entidades) dibujos.push_back({ruta_dibujo_, {e}});
  tareas_.GotoPoint(item, punto_tarea_por_escala(punto.x, punto.y, punto.z, escala_, desplazamiento_), dibujos);
  ++items_;
}

// The zone-limit lines (not carrying E2), in drawing order, at their first
// and last points. The lines that may continue them are filed by their end
// points once. A point where limit lines meet is examined once, so that
// each line ending there is reported once.
void CControlDeCases::Continuidad() {
  candidatas_.Construye(dibujo_, [this](const CEntidad& e) {
    if (!linea_con_puntos(e) || e.TieneCodigo(limite_)) return false;
    return std::none_of(std::begin(excluidos_), std::end(excluidos_), [&e](int32_t c) { return e.TieneCodigo(c); });
  });
  std::set<std::pair<int32_t, int32_t>> examinados;
  for (const auto& e : dibujo_.entidades) {
    if (!linea_con_puntos(*e) || !e->TieneCodigo(limite_) || e->TieneCodigo(excluidos_[1])) continue;
    for (const vexo::Point& p : {e->puntos.front(), e->puntos.back()}) {
      if (examinados.insert({p.x, p.y}).second) ContinuidadEnPunto(p);
    }
  }
}

void CControlDeCases::ContinuidadEnPunto(const vexo::Point& p) {
  const std::vector<int>& candidatas = candidatas_.En(p.x, p.y);
  std::vector<char> emparejada(candidatas.size(), 0);
  for (std::size_t i = 0; i < candidatas.size(); ++i) {
    if (emparejada[i]) continue;
    const CEntidad& a = *dibujo_.entidades[static_cast<std::size_t>(candidatas[i])];
    for (std::size_t j = i + 1; j < candidatas.size(); ++j) {
      if (emparejada[j] || !Emparejan(a, *dibujo_.entidades[static_cast<std::size_t>(candidatas[j])])) continue;
      emparejada[i] = emparejada[j] = 1;
      break;
    }
  }
  for (std::size_t i = 0; i < candidatas.size(); ++i) {
    if (!emparejada[i]) Item(kSinContinuidad, p, {candidatas[i]});
  }
}

// Two lines continue each other across the seam: code rows (sorted by code)
// of the same number, each pair of codes 4000 apart (or 1010 and 5011) with
// the same table and row key.
bool CControlDeCases::Emparejan(const CEntidad& a, const CEntidad& b) const {
  std::vector<CFilaCodigo> fa, fb;
  a.DameCodigos(fa);
  b.DameCodigos(fb);
  if (fa.size() != fb.size()) return false;
  ordena_filas_codigo(fa);
  ordena_filas_codigo(fb);
  for (std::size_t k = 0; k < fa.size(); ++k) {
    const int64_t ca = vexo::code_number(fa[k].codigo), cb = vexo::code_number(fb[k].codigo);
    const bool codigos = a_4000(ca, cb) || (ca == 1010 && cb == 5011) || (ca == 5011 && cb == 1010);
    if (!codigos || fa[k].tabla != fb[k].tabla || fa[k].mslink != fb[k].mslink) return false;
  }
  return true;
}

int CControlDeCases::CompruebaCases() {
  cadenas_.resize(filas_.size());
  con_cadenas_.resize(filas_.size());
  for (std::size_t r = 0; r < filas_.size(); ++r) {
    CFilaTopologica& fila = *filas_[r];
    if (fila.codigo == limite_) continue;
    std::string ruta = fila.ruta_topologia;
    const int resultado = fila.topologia.Carga(dibujo_, ruta, limite_);
    if (resultado > 0) return kCasesTopologiaNoCargada + resultado;
    cadenas_[r].resize(fila.topologia.poligonos.size());
    con_cadenas_[r].assign(fila.topologia.poligonos.size(), 0);
  }
  for (std::size_t r = 0; r < filas_.size(); ++r) {
    const auto& poligonos = filas_[r]->topologia.poligonos;
    for (std::size_t p = 0; p < poligonos.size(); ++p) {
      if (!poligonos[p].TieneTextoCentroide()) continue;
      // Copied: looking up partners builds other polygons' chains.
      const Cadenas cadenas = CadenasDe(r, p);
      for (const std::vector<int>& k : cadenas) BuscaCase(r, p, k);
    }
  }
  return kCasesHecho;
}

// The chains of a polygon's zone-limit lines (those of its ring, in ring
// order, that carry L and not E2), made once.
const CControlDeCases::Cadenas& CControlDeCases::CadenasDe(std::size_t fila, std::size_t poligono) {
  if (!con_cadenas_[fila][poligono]) {
    std::vector<int> limite;
    for (const int a : filas_[fila]->topologia.poligonos[poligono].arcos) {
      const CEntidad& e = *dibujo_.entidades[static_cast<std::size_t>(a)];
      if (e.TieneCodigo(limite_) && !e.TieneCodigo(excluidos_[1])) limite.push_back(a);
    }
    cadenas_[fila][poligono] = Encadena(limite);
    con_cadenas_[fila][poligono] = 1;
  }
  return cadenas_[fila][poligono];
}

// Lines joined end to end: each chain starts at the first line not yet used
// and grows at either end by the first line (from the list's second
// position on) that meets it, until none does.
CControlDeCases::Cadenas CControlDeCases::Encadena(const std::vector<int>& lineas) const {
  Cadenas cadenas;
  std::vector<char> usada(lineas.size(), 0);
  auto entidad = [this, &lineas](std::size_t i) -> const CEntidad& {
    return *dibujo_.entidades[static_cast<std::size_t>(lineas[i])];
  };
  for (std::size_t semilla = 0; semilla < lineas.size(); ++semilla) {
    if (usada[semilla]) continue;
    usada[semilla] = 1;
    std::vector<int> cadena{lineas[semilla]};
    vexo::Point uno = entidad(semilla).puntos.front(), otro = entidad(semilla).puntos.back();
    for (bool unida = true; unida;) {
      unida = false;
      for (std::size_t j = 1; j < lineas.size() && !unida; ++j) {
        if (usada[j]) continue;
        const vexo::Point& f = entidad(j).puntos.front();
        const vexo::Point& l = entidad(j).puntos.back();
        vexo::Point* extremo = nullptr;
        vexo::Point nuevo;
        if (mismo_xy(uno, f)) extremo = &uno, nuevo = l;
        else if (mismo_xy(uno, l)) extremo = &uno, nuevo = f;
        else if (mismo_xy(otro, f)) extremo = &otro, nuevo = l;
        else if (mismo_xy(otro, l)) extremo = &otro, nuevo = f;
        if (extremo == nullptr) continue;
        *extremo = nuevo;
        usada[j] = 1;
        cadena.push_back(lineas[j]);
        unida = true;
      }
    }
    std::sort(cadena.begin(), cadena.end());
    cadenas.push_back(std::move(cadena));
  }
  return cadenas;
}

// The partner of polygon p of row `fila` for chain k: a polygon with a
// centroid, in a row whose code is 4000 from p's, with a chain of exactly
// the same lines.
void CControlDeCases::BuscaCase(std::size_t fila, std::size_t poligono, const std::vector<int>& cadena) {
  const CPoligono& p = filas_[fila]->topologia.poligonos[poligono];
  for (std::size_t r = 0; r < filas_.size(); ++r) {
    if (!a_4000(filas_[r]->codigo, filas_[fila]->codigo)) continue;
    const auto& poligonos = filas_[r]->topologia.poligonos;
    for (std::size_t q = 0; q < poligonos.size(); ++q) {
      if (!poligonos[q].TieneTextoCentroide()) continue;
      const Cadenas& suyas = CadenasDe(r, q);
      if (std::find(suyas.begin(), suyas.end(), cadena) == suyas.end()) continue;
      ComparaCase(p, poligonos[q]);
      return;
    }
  }
  std::vector<int> entidades{p.centroide};
  entidades.insert(entidades.end(), p.arcos.begin(), p.arcos.end());
  Item(kSinCase, primer_punto(*dibujo_.entidades[static_cast<std::size_t>(p.centroide)]), entidades);
}

// The partners' centroids: main codes 4000 apart and the same first link.
void CControlDeCases::ComparaCase(const CPoligono& p, const CPoligono& q) {
  const CEntidad& cp = *dibujo_.entidades[static_cast<std::size_t>(p.centroide)];
  const CEntidad& cq = *dibujo_.entidades[static_cast<std::size_t>(q.centroide)];
  std::vector<CFilaCodigo> fp, fq;
  cp.DameCodigos(fp);
  cq.DameCodigos(fq);
  std::vector<int> entidades{p.centroide, q.centroide};
  entidades.insert(entidades.end(), q.arcos.begin(), q.arcos.end());
  entidades.insert(entidades.end(), p.arcos.begin(), p.arcos.end());
  const vexo::Point punto = primer_punto(cp);
  if (!a_4000(vexo::code_number(fp[0].codigo), vexo::code_number(fq[0].codigo))) {
    Item(kCodigosIncompatibles, punto, entidades);
  }
  if (fp[0].tabla != fq[0].tabla || fp[0].mslink != fq[0].mslink) Item(kAtributosDiferentes, punto, entidades);
}

int32_t ControlDeCases(char* parametros, int32_t* count) {
  std::unique_ptr<CControlDeCases> control;
  const int32_t resultado = protege(kCasesTareasNoCreadas, [&]() -> int32_t {
    control = std::make_unique<CControlDeCases>();
    return control->Ejecuta(texto_argumento(parametros));
  });
  if (count != nullptr) *count = control ? control->Items() : 0;
  return resultado;
}
