// BinTrans: a drawing rewritten with its live records, in mode 7 through a
// rubber-sheeting of the plane on a terrain model.
//
// Each line of the parameter file with five fields (x, y, vertex number,
// x', y') moves the model vertex of that number, when it lies at (x, y)
// within half a drawing unit, to (x', y'); a vertex listed again takes the
// later line. Every triangle then carries the affine map that takes its
// three vertices to their new places, so a point keeps its place within its
// triangle and the result is continuous across shared edges; triangles with
// no moved vertex, and degenerate ones, keep the identity.
#include <cmath>
#include <vector>

#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "texto/texto_entrada.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "utilidades/salida_dibujo.h"
#include "vfs/atomic_file.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr int32_t kModoEstirado = 7;

// One line of the parameter file: five values in the order of its fields.
struct CParametroTransformacion {
  double valor1 = 0.0;
  double valor2 = 0.0;
  int32_t valor3 = 0;
  double valor4 = 0.0;
  double valor5 = 0.0;
};

// What one call in mode 7 owns: the transformation list of its parameter
// file and the model it moves points on. Nothing outlives the call.
struct Estirado {
  std::vector<CParametroTransformacion> lista;
  ModeloMdt modelo;
};

// The parameter lines of five fields, in file order. False when the file
// does not open.
bool lee_parametros(const char* ruta, std::vector<CParametroTransformacion>& lista) {
  if (ruta == nullptr) return false;
  return lee_entrada_texto(ruta, [&lista](const Campos& campos) {
    if (campos.size() != 5) return;
    lista.push_back({vfs::c_atof(campos[0]), vfs::c_atof(campos[1]), vfs::c_atoi(campos[2]), vfs::c_atof(campos[3]),
                     vfs::c_atof(campos[4])});
  });
}

struct Destino {
  double x = 0;
  double y = 0;
  bool movido = false;
};

// Where each vertex of the model goes.
std::vector<Destino> destinos(const Estirado& e) {
  const std::vector<mdt::Vertex>& v = e.modelo.vertices;
  std::vector<Destino> d(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) d[k] = {static_cast<double>(v[k].x), static_cast<double>(v[k].y)};
  for (const CParametroTransformacion& p : e.lista) {
    if (p.valor3 < 1 || static_cast<std::size_t>(p.valor3) > v.size()) continue;
    const auto k = static_cast<std::size_t>(p.valor3 - 1);
    if (std::fabs(p.valor1 - v[k].x) > 0.5 || std::fabs(p.valor2 - v[k].y) > 0.5) continue;
    d[k] = {p.valor4, p.valor5, true};
  }
  return d;
}

// The coefficients a b c d e f of x' = a x + c y + e, y' = b x + d y + f
// that take the triangle's vertices to their destinations.
void coeficientes(const TrianguloMdt& t, const std::vector<mdt::Vertex>& v, const std::vector<Destino>& d,
                  double coef[6]) {
  const double identidad[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identidad, identidad + 6, coef);
  const Destino& q1 = d[static_cast<std::size_t>(t.vertice[0])];
  const Destino& q2 = d[static_cast<std::size_t>(t.vertice[1])];
  const Destino& q3 = d[static_cast<std::size_t>(t.vertice[2])];
  if (!q1.movido && !q2.movido && !q3.movido) return;
  const mdt::Vertex& p1 = v[static_cast<std::size_t>(t.vertice[0])];
  const double x1 = p1.x, y1 = p1.y;
  const double dx2 = v[static_cast<std::size_t>(t.vertice[1])].x - x1;
  const double dy2 = v[static_cast<std::size_t>(t.vertice[1])].y - y1;
  const double dx3 = v[static_cast<std::size_t>(t.vertice[2])].x - x1;
  const double dy3 = v[static_cast<std::size_t>(t.vertice[2])].y - y1;
  const double det = dx2 * dy3 - dx3 * dy2;
  if (signo_tin(det) == 0) return;
  // For each output coordinate w (x', then y'): w = w1 + g (x - x1) + h (y - y1).
  const double w1[2] = {q1.x, q1.y}, w2[2] = {q2.x, q2.y}, w3[2] = {q3.x, q3.y};
  for (int k = 0; k < 2; ++k) {
    const double dw2 = w2[k] - w1[k], dw3 = w3[k] - w1[k];
    const double g = (dw2 * dy3 - dw3 * dy2) / det;
    const double h = (dx2 * dw3 - dx3 * dw2) / det;
    coef[k] = g;                        // a, b
    coef[2 + k] = h;                    // c, d
    coef[4 + k] = w1[k] - g * x1 - h * y1;  // e, f
  }
}

void pon_estirado(Estirado& e) {
  const std::vector<Destino> d = destinos(e);
  const std::vector<TrianguloMdt>& t = e.modelo.triangulos;
  double coef[6];
  for (std::size_t i = 0; i < t.size(); ++i) {
    coeficientes(t[i], e.modelo.vertices, d, coef);
    pon_transformacion_mdt(e.modelo, static_cast<int>(i), coef);
  }
}

int32_t transforma(const char* parametros, const char* modelo, const char* entrada, const char* salida,
                   int32_t modo) {
  Estirado estirado;
  if (modo == kModoEstirado) {
    // The output may be the input drawing (rewritten in place), never the
    // parameter file or the model.
    if (vfs::output_is_input({texto_argumento(salida)}, {texto_argumento(parametros), texto_argumento(modelo)}))
      return 2;
    if (!lee_parametros(parametros, estirado.lista)) return 1;
    if (modelo == nullptr || !lee_mdt(estirado.modelo, modelo)) return 2;
    pon_estirado(estirado);
  }
  if (entrada == nullptr) return 3;
  const bool hay_salida = salida != nullptr && *salida != '\0';
  // The output replaces its file only once complete, so the input may be
  // the output. It is then held under the editors' lock until the new file
  // has its name (an edit beside it would be lost with the old file: one in
  // progress refuses the call). A damaged input is refused as every reader
  // refuses it.
  const bool en_sitio = hay_salida && (std::string_view(entrada) == salida || vfs::same_file(entrada, salida));
  AvisosEnConsola consola;
  CFicheroVexo dibujo;
  dibujo.AvisaEn(&consola.avisos);
  if (!(en_sitio ? dibujo.AbreParaReemplazar(entrada) : dibujo.AbreParaLeer(entrada))) {
    if (dibujo.Danado()) avisa_dibujo_danado(entrada, dibujo.FinDeCarga());
    return 3;
  }
  if (!hay_salida) return 2;
  vfs::AtomicFile nuevo(salida, &consola.carpetas);
  if (!nuevo.ok()) return 2;
  SalidaDibujo escritor(nuevo.fd());
  int32_t r = 0;
  for (auto& e : dibujo.entidades) {
    if (!e->Viva()) continue;
    if (e->Tipo() != vexo::kKindLine && e->Tipo() != vexo::kKindText) {
      r = 5;
      break;
    }
    if (modo == kModoEstirado && !e->puntos.empty()) {
      // A text's further points hold its characters.
      const std::size_t n = e->Tipo() == vexo::kKindLine ? e->puntos.size() : 1;
      for (std::size_t k = 0; k < n; ++k) busca_triangulo(estirado.modelo, e->puntos[k], 1);
    }
    escritor.Anade(*e);
  }
  if (!escritor.Vuelca()) return 2;
  // Stopped by a record it cannot write: what was written stays, but never
  // in place of the input.
  if (r == 5 && en_sitio) return 5;
  return nuevo.commit() ? r : 2;
}

}  // namespace

int32_t BinTrans(const char* parametros, const char* modelo, const char* entrada, const char* salida,
                 int32_t modo) {
  return protege(2, [&] { return transforma(parametros, modelo, entrada, salida, modo); });
}
