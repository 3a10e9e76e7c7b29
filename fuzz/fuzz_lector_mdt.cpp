// The terrain-model reader of the processing library (lee_mdt and the
// triangle search) on any bytes. Oracles: the load answers true or false,
// and a refused file leaves no model; a loaded model has every triangle's
// vertices in the vertex array and answers dame_triangulo exactly for
// 0..T-1; a search gives -1 with the point untouched or a triangle of the
// model that holds the point, with x and y kept in mode 0; when the model is
// in search order the box index answers as the walk over the file does.
// Queries go to the vertices, the triangles' centres and points taken from
// the data. The same bytes as a file: lee_mdt on its path loads the same
// model as from memory, and refuses it exactly when that refuses it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "mdt/lector_mdt.h"

namespace {

void pregunta(vexo::Point p, int modo, int desde) {
  const int t = static_cast<int>(modelo_mdt().triangulos.size());
  vexo::Point q = p;
  pon_ultimo_acierto_mdt(desde);
  const int encontrado = busca_triangulo(p, modo);
  fuzz::comprueba(encontrado >= -1 && encontrado < t, "search answers no triangle of the model");
  if (encontrado < 0) {
    fuzz::comprueba(p == q, "a search that finds nothing changed the point");
  } else {
    vexo::Point r = q;
    fuzz::comprueba(en_triangulo(r, encontrado, modo) && r == p, "the triangle found does not hold the point");
    if (modo == 0) fuzz::comprueba(p.x == q.x && p.y == q.y, "a height search moved the point");
  }
  if (modelo_mdt().ordenado) {
    pon_ultimo_acierto_mdt(desde);
    fuzz::comprueba(busca_triangulo_recorriendo(q, modo) == encontrado && q == p, "index and walk differ");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  const std::string ruta = fuzz::ruta("modelo.mdt");
  fuzz::escribe(ruta, bytes);
  const bool de_fichero = lee_mdt(ruta);
  const std::vector<mdt::Vertex> vertices = modelo_mdt().vertices;
  const std::size_t triangulos = modelo_mdt().triangulos.size();
  const mdt::Header cabecera = modelo_mdt().cabecera;
  libera_mdt();
  if (!lee_mdt_de(bytes)) {
    fuzz::comprueba(!de_fichero, "the file reader loaded what the memory reader refused");
    fuzz::comprueba(modelo_mdt().triangulos.empty() && modelo_mdt().vertices.empty(), "a refused file left a model");
    vexo::Point p{0, 0, 0};
    fuzz::comprueba(busca_triangulo(p, 0) == -1, "a search without a model found something");
    return 0;
  }
  const ModeloMdt& m = modelo_mdt();
  fuzz::comprueba(de_fichero && vertices == m.vertices && triangulos == m.triangulos.size() &&
                      cabecera == m.cabecera,
                  "the file reader and the memory reader load different models");
  const int t = static_cast<int>(m.triangulos.size());
  int32_t xyz[9];
  for (int i = 0; i < t; ++i) {
    for (const int32_t v : m.triangulos[static_cast<std::size_t>(i)].vertice)
      fuzz::comprueba(v >= 0 && static_cast<std::size_t>(v) < m.vertices.size(), "vertex outside the model");
    fuzz::comprueba(dame_triangulo(i, xyz), "a triangle of the model not given");
  }
  fuzz::comprueba(!dame_triangulo(t, xyz) && !dame_triangulo(-1, xyz), "a triangle beyond the model given");

  const double uno[6] = {1, 0, 0, 1, 3, -3};
  for (int i = 0; i < t && i < 64; ++i) pon_transformacion_mdt(i, uno);
  int consultas = 0;
  for (const mdt::Vertex& v : m.vertices) {
    if (++consultas > 64) break;
    pregunta({v.x, v.y, 0}, consultas % 2, consultas * 7);
  }
  for (int i = 0; i < t && i < 64; ++i) {
    dame_triangulo(i, xyz);
    const int64_t cx = (int64_t{xyz[0]} + xyz[3] + xyz[6]) / 3, cy = (int64_t{xyz[1]} + xyz[4] + xyz[7]) / 3;
    pregunta({static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0}, 0, t - i);
  }
  for (std::size_t k = 0; k + 8 <= size && k < 64 * 8; k += 8) {
    int32_t xy[2];
    std::memcpy(xy, data + k, 8);
    pregunta({xy[0], xy[1], 0}, static_cast<int>(k % 3), static_cast<int>(k));
  }
  libera_mdt();
  return 0;
}
