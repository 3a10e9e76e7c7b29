// The terrain-model reader of the processing library (lee_mdt and the
// triangle search) on any bytes. Oracles: the load answers true or false,
// and a refused file leaves no model; a loaded model has every triangle's
// vertices in the vertex array and answers dame_triangulo exactly for
// 0..T-1; a search gives -1 with the point untouched or a triangle of the
// model that holds the point, with x and y kept in mode 0; when the model is
// in search order the box index answers as the walk over the file does. The
// height found in mode 0 is checked against the target's own exact one (a
// vertex's height on a vertex, else the plane's from barycentric weights in
// 128-bit integers, plus 0.1, truncated), within the rounding the reader's
// double arithmetic may add; the position given in other modes is the
// triangle's transform of the point, computed in integers.
// Queries go to the vertices, the triangles' centres and points taken from
// the data. The same bytes as a file: lee_mdt on its path loads the same
// model as from memory, and refuses it exactly when that refuses it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "mdt/lector_mdt.h"

namespace {

// The plan transform set on the first triangles: x' = x + 2 y + 3,
// y' = y - 3 (the others keep all-zero coefficients).
constexpr int kConTransformacion = 64;
constexpr double kTransformacion[6] = {1, 0, 2, 1, 3, -3};
constexpr double kSinTransformacion[6] = {0, 0, 0, 0, 0, 0};

int32_t satura(__int128 v) {
  return static_cast<int32_t>(std::clamp<__int128>(v, INT32_MIN, INT32_MAX));
}

long double abs_ld(__int128 v) { return static_cast<long double>(v < 0 ? -v : v); }

// The height the model gives at q inside triangle i, and how far the
// reader's double arithmetic may stray from it (beyond the truncation).
int32_t altura_exacta(const ModeloMdt& m, const vexo::Point& q, int i, long double& holgura) {
  const TrianguloMdt& t = m.triangulos[static_cast<std::size_t>(i)];
  const mdt::Vertex* v[3];
  for (int k = 0; k < 3; ++k) v[k] = &m.vertices[static_cast<std::size_t>(t.vertice[k])];
  holgura = 0;
  for (const mdt::Vertex* w : v)
    if (w->x == q.x && w->y == q.y) return w->z;
  const __int128 dx2 = int64_t{v[1]->x} - v[0]->x, dy2 = int64_t{v[1]->y} - v[0]->y, dz2 = int64_t{v[1]->z} - v[0]->z;
  const __int128 dx3 = int64_t{v[2]->x} - v[0]->x, dy3 = int64_t{v[2]->y} - v[0]->y, dz3 = int64_t{v[2]->z} - v[0]->z;
  const __int128 dx = int64_t{q.x} - v[0]->x, dy = int64_t{q.y} - v[0]->y;
  const __int128 d = dx2 * dy3 - dx3 * dy2;
  if (d == 0) {
    // Flat in plan, found only through the rounding of coordinates far
    // beyond any sheet's: no height to check.
    holgura = INFINITY;
    return 0;
  }
  // Weights of vertices 2 and 3 times d: z = z1 + (w2 dz2 + w3 dz3) / d.
  const __int128 w2 = dx * dy3 - dx3 * dy;
  const __int128 w3 = dx2 * dy - dx * dy2;
  __int128 num = 10 * (__int128{v[0]->z} * d + w2 * dz2 + w3 * dz3) + d;
  __int128 den = 10 * d;
  if (den < 0) num = -num, den = -den;
  const long double ad = abs_ld(d);
  const long double gradientes = (abs_ld(dz2 * dy3) + abs_ld(dy2 * dz3)) * abs_ld(dx) +
                                 (abs_ld(dx2 * dz3) + abs_ld(dz2 * dx3)) * abs_ld(dy);
  holgura = 64 * 0x1p-52L * (gradientes / ad * (1 + (abs_ld(dx2 * dy3) + abs_ld(dx3 * dy2)) / ad) +
                             abs_ld(v[0]->z) + abs_ld(num / den));
  return satura(num / den);
}

void comprueba_resultado(const ModeloMdt& m, const vexo::Point& q, const vexo::Point& p, int encontrado, int modo) {
  if (modo == 0) {
    long double holgura = 0;
    const int32_t z = altura_exacta(m, q, encontrado, holgura);
    fuzz::comprueba(std::fabs(static_cast<long double>(p.z) - z) <= 1 + holgura, "the height found is not the model's");
    return;
  }
  const double* c = encontrado < kConTransformacion ? kTransformacion : kSinTransformacion;
  const auto termino = [](double k, int32_t v) { return static_cast<__int128>(k) * v; };
  const vexo::Point esperado{satura(termino(c[0], q.x) + termino(c[2], q.y) + termino(c[4], 1)),
                             satura(termino(c[1], q.x) + termino(c[3], q.y) + termino(c[5], 1)), q.z};
  fuzz::comprueba(p == esperado, "the position found is not the triangle's transform of the point");
}

void pregunta(ModeloMdt& m, vexo::Point p, int modo, int desde) {
  const int t = static_cast<int>(m.triangulos.size());
  vexo::Point q = p;
  m.ultimo_acierto = desde;
  const int encontrado = busca_triangulo(m, p, modo);
  fuzz::comprueba(encontrado >= -1 && encontrado < t, "search answers no triangle of the model");
  if (encontrado < 0) {
    fuzz::comprueba(p == q, "a search that finds nothing changed the point");
  } else {
    vexo::Point r = q;
    fuzz::comprueba(en_triangulo(m, r, encontrado, modo) && r == p, "the triangle found does not hold the point");
    if (modo == 0) fuzz::comprueba(p.x == q.x && p.y == q.y, "a height search moved the point");
    comprueba_resultado(m, q, p, encontrado, modo);
  }
  if (m.ordenado) {
    m.ultimo_acierto = desde;
    fuzz::comprueba(busca_triangulo_recorriendo(m, q, modo) == encontrado && q == p, "index and walk differ");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  const std::string ruta = fuzz::ruta("modelo.mdt");
  fuzz::escribe(ruta, bytes);
  ModeloMdt m;
  const bool de_fichero = lee_mdt(m, ruta);
  const std::vector<mdt::Vertex> vertices = m.vertices;
  const std::size_t triangulos = m.triangulos.size();
  const mdt::Header cabecera = m.cabecera;
  libera_mdt(m);
  if (!lee_mdt_de(m, bytes)) {
    fuzz::comprueba(!de_fichero, "the file reader loaded what the memory reader refused");
    fuzz::comprueba(m.triangulos.empty() && m.vertices.empty(), "a refused file left a model");
    vexo::Point p{0, 0, 0};
    fuzz::comprueba(busca_triangulo(m, p, 0) == -1, "a search without a model found something");
    return 0;
  }
  fuzz::comprueba(de_fichero && vertices == m.vertices && triangulos == m.triangulos.size() &&
                      cabecera == m.cabecera,
                  "the file reader and the memory reader load different models");
  const int t = static_cast<int>(m.triangulos.size());
  int32_t xyz[9];
  for (int i = 0; i < t; ++i) {
    for (const int32_t v : m.triangulos[static_cast<std::size_t>(i)].vertice)
      fuzz::comprueba(v >= 0 && static_cast<std::size_t>(v) < m.vertices.size(), "vertex outside the model");
    fuzz::comprueba(dame_triangulo(m, i, xyz), "a triangle of the model not given");
  }
  fuzz::comprueba(!dame_triangulo(m, t, xyz) && !dame_triangulo(m, -1, xyz), "a triangle beyond the model given");

  for (int i = 0; i < t && i < kConTransformacion; ++i) pon_transformacion_mdt(m, i, kTransformacion);
  int consultas = 0;
  for (const mdt::Vertex& v : m.vertices) {
    if (++consultas > 64) break;
    pregunta(m, {v.x, v.y, 0}, consultas % 2, consultas * 7);
  }
  for (int i = 0; i < t && i < 64; ++i) {
    dame_triangulo(m, i, xyz);
    const int64_t cx = (int64_t{xyz[0]} + xyz[3] + xyz[6]) / 3, cy = (int64_t{xyz[1]} + xyz[4] + xyz[7]) / 3;
    pregunta(m, {static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0}, 0, t - i);
  }
  for (std::size_t k = 0; k + 8 <= size && k < 64 * 8; k += 8) {
    int32_t xy[2];
    std::memcpy(xy, data + k, 8);
    pregunta(m, {xy[0], xy[1], 0}, static_cast<int>(k % 3), static_cast<int>(k));
  }
  return 0;
}
