#include "mdt/lector_mdt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "geored/paginas_grandes.h"
#include "vexo/es_descriptor.h"
#include "vfs/paths.h"

namespace {

// The bytes of a file, read into a buffer left unfilled until then (a
// model file runs to hundreds of megabytes).
struct Bytes {
  std::unique_ptr<unsigned char[]> datos;
  std::size_t tamano = 0;
  std::span<const unsigned char> todos() const { return {datos.get(), tamano}; }
};

bool lee_fichero(const std::string& ruta, Bytes& b) {
  const int fd = vfs::open_regular(ruta);
  if (fd < 0) return false;
  struct stat st {};
  bool bien = ::fstat(fd, &st) == 0;
  if (bien) {
    const auto tamano = static_cast<std::size_t>(st.st_size);
    b.datos = std::make_unique_for_overwrite<unsigned char[]>(tamano);
    geored::pide_paginas_grandes(b.datos.get(), tamano);
    b.tamano = lee_todo(fd, b.datos.get(), tamano);
  }
  ::close(fd);
  return bien;
}

TrianguloMdt triangulo_de(const mdt::Triangle& t, const std::vector<mdt::Vertex>& vertices) {
  TrianguloMdt r;
  vexo::Point esquinas[3];
  for (int k = 0; k < 3; ++k) {
    r.vertice[k] = t.vertex[k] - 1;
    const mdt::Vertex& v = vertices[static_cast<std::size_t>(r.vertice[k])];
    esquinas[k] = {v.x, v.y, v.z};
  }
  r.ext = vexo::point_extents(esquinas);
  return r;
}

// The order the file is written in: triangles ascending by least x, none
// wider in x than the header says.
bool en_orden_de_busqueda(const ModeloMdt& m) {
  const int64_t ancho = m.cabecera.max_distancia;
  for (std::size_t i = 0; i < m.triangulos.size(); ++i) {
    const TrianguloMdt& t = m.triangulos[i];
    if (int64_t{t.ext.max_x} - t.ext.min_x > ancho) return false;
    if (i > 0 && t.ext.min_x < m.triangulos[i - 1].ext.min_x) return false;
  }
  return true;
}

// The model from the file's bytes, each triangle decoded straight into its
// record, so that no second form of the triangles is held. False on a
// short read or a vertex number outside 1..N.
bool decodifica(ModeloMdt& modelo, std::span<const unsigned char> datos) {
  using Resultado = mdt::Reader::Result;
  mdt::Reader lector(datos);
  std::vector<mdt::CodeRecord> codigos;
  if (lector.header(modelo.cabecera) != Resultado::kRead || lector.vertices(modelo.vertices) != Resultado::kRead ||
      lector.codes(codigos) != Resultado::kRead)
    return false;
  const auto n = static_cast<uint32_t>(modelo.vertices.size());
  bool en_rango = true;
  const Resultado r = lector.triangles([&](uint32_t t) { geored::reserva_en_paginas_grandes(modelo.triangulos, t); },
                                       [&](const mdt::Triangle& t) {
                                         en_rango = mdt::vertices_in_range(t, n);
                                         if (en_rango) modelo.triangulos.push_back(triangulo_de(t, modelo.vertices));
                                         return en_rango;
                                       });
  return r == Resultado::kRead && en_rango;
}

// The search order of the loaded model and, when the file is in it, the
// box index.
void indexa(ModeloMdt& modelo) {
  modelo.ordenado = en_orden_de_busqueda(modelo);
  if (!modelo.ordenado) return;
  std::vector<geored::CIndiceExtensiones::Extension> cajas;
  geored::reserva_en_paginas_grandes(cajas, modelo.triangulos.size());
  for (const TrianguloMdt& r : modelo.triangulos) cajas.push_back({r.ext.min_x, r.ext.min_y, r.ext.max_x, r.ext.max_y});
  modelo.indice.ConstruyeTomando(std::move(cajas));
}

bool dentro_de_extension(const ModeloMdt& modelo, const vexo::Point& p) {
  const mdt::Header& h = modelo.cabecera;
  return p.x >= h.min_x && p.x <= h.max_x && p.y >= h.min_y && p.y <= h.max_y;
}

// The starting triangle held in 0..T-1 (T > 0) and stored back.
int arranque(ModeloMdt& modelo) {
  const int t = static_cast<int>(modelo.triangulos.size());
  modelo.ultimo_acierto = std::clamp(modelo.ultimo_acierto, 0, t - 1);
  return modelo.ultimo_acierto;
}

// Place of triangle i in the walk that starts at h: h, h + 1, h - 1, h + 2, ...
int64_t turno(int64_t i, int64_t h) { return i <= h ? 2 * (h - i) : 2 * (i - h) - 1; }

// A transformed coordinate that is a whole unit but for rounding noise
// (within 1e-6) is taken as that unit, so that truncation does not drop a
// point that lands on a whole unit, such as a moved vertex, to the unit
// below.
double sin_ruido(double v) {
  const double r = std::nearbyint(v);
  return std::fabs(v - r) < 1e-6 ? r : v;
}

void aplica_transformacion(const ModeloMdt& modelo, vexo::Point& p, std::size_t i) {
  static constexpr TransformacionMdt kCero{};
  const double x = p.x, y = p.y;
  const double* c = i < modelo.transformaciones.size() ? modelo.transformaciones[i].data() : kCero.data();
  p.x = trunca_mdt(sin_ruido(c[0] * x + c[2] * y + c[4]));
  p.y = trunca_mdt(sin_ruido(c[1] * x + c[3] * y + c[5]));
}

}  // namespace

int32_t trunca_mdt(double v) {
  if (!(v > static_cast<double>(INT32_MIN))) return INT32_MIN;
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

void libera_mdt(ModeloMdt& modelo) {
  modelo.vertices = {};
  modelo.triangulos = {};
  modelo.transformaciones = {};
  modelo.indice.Libera();
  modelo.cabecera = {};
  modelo.ordenado = false;
  modelo.candidatos = {};
}

bool lee_mdt_de(ModeloMdt& modelo, std::span<const unsigned char> datos) {
  libera_mdt(modelo);
  try {
    if (decodifica(modelo, datos)) {
      indexa(modelo);
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  libera_mdt(modelo);
  return false;
}

bool lee_mdt(ModeloMdt& modelo, const std::string& ruta) {
  libera_mdt(modelo);
  try {
    bool leido = false;
    {
      // The file's bytes go once decoded, before the index is built.
      Bytes datos;
      leido = lee_fichero(ruta, datos) && decodifica(modelo, datos.todos());
    }
    if (leido) {
      indexa(modelo);
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  libera_mdt(modelo);
  return false;
}

bool dame_triangulo(const ModeloMdt& modelo, int i, int32_t xyz[9]) {
  if (i < 0 || static_cast<std::size_t>(i) >= modelo.triangulos.size()) return false;
  const TrianguloMdt& t = modelo.triangulos[static_cast<std::size_t>(i)];
  for (int k = 0; k < 3; ++k) {
    const mdt::Vertex& v = modelo.vertices[static_cast<std::size_t>(t.vertice[k])];
    xyz[3 * k] = v.x;
    xyz[3 * k + 1] = v.y;
    xyz[3 * k + 2] = v.z;
  }
  return true;
}

bool en_triangulo(const ModeloMdt& modelo, vexo::Point& p, int i, int modo) {
  if (i < 0 || static_cast<std::size_t>(i) >= modelo.triangulos.size()) return false;
  const TrianguloMdt& t = modelo.triangulos[static_cast<std::size_t>(i)];
  if (p.x < t.ext.min_x || p.x > t.ext.max_x || p.y < t.ext.min_y || p.y > t.ext.max_y) return false;
  const mdt::Vertex* v[3];
  for (int k = 0; k < 3; ++k) v[k] = &modelo.vertices[static_cast<std::size_t>(t.vertice[k])];
  for (const mdt::Vertex* w : v) {
    if (w->x == p.x && w->y == p.y) {
      if (modo == 0) {
        p.z = w->z;
      } else {
        aplica_transformacion(modelo, p, static_cast<std::size_t>(i));
      }
      return true;
    }
  }
  const double x = p.x, y = p.y;
  bool negativo = false, positivo = false;
  for (int k = 0; k < 3; ++k) {
    const mdt::Vertex& a = *v[k];
    const mdt::Vertex& b = *v[(k + 1) % 3];
    const int s = signo_tin((a.y - y) * (static_cast<double>(b.x) - a.x) - (a.x - x) * (static_cast<double>(b.y) - a.y));
    negativo = negativo || s < 0;
    positivo = positivo || s > 0;
  }
  if (negativo && positivo) return false;
  if (modo != 0) {
    aplica_transformacion(modelo, p, static_cast<std::size_t>(i));
    return true;
  }
  const double x1 = v[0]->x, y1 = v[0]->y, z1 = v[0]->z;
  const double dx2 = v[1]->x - x1, dy2 = v[1]->y - y1, dz2 = v[1]->z - z1;
  const double dx3 = v[2]->x - x1, dy3 = v[2]->y - y1, dz3 = v[2]->z - z1;
  const double d = dx2 * dy3 - dx3 * dy2;
  if (signo_tin(d) == 0) return false;
  // Heights of the plane through the three vertices: z1 plus the gradient
  // (from the normal (dy2 dz3 - dz2 dy3, dz2 dx3 - dx2 dz3, d)) times the
  // offset from vertex 1.
  const double gx = (dz2 * dy3 - dy2 * dz3) / d;
  const double gy = (dx2 * dz3 - dz2 * dx3) / d;
  p.z = trunca_mdt(z1 + gx * (x - x1) + gy * (y - y1) + 0.1);
  return true;
}

int busca_triangulo_recorriendo(ModeloMdt& modelo, vexo::Point& p, int modo) {
  const int t = static_cast<int>(modelo.triangulos.size());
  if (t == 0 || !dentro_de_extension(modelo, p)) return -1;
  int abajo = arranque(modelo);
  int arriba = abajo + 1;
  const int64_t ancho = modelo.cabecera.max_distancia;
  while (abajo >= 0 || arriba < t) {
    if (abajo >= 0) {
      if (int64_t{p.x} - modelo.triangulos[static_cast<std::size_t>(abajo)].ext.max_x > ancho) {
        abajo = -1;
      } else if (en_triangulo(modelo, p, abajo, modo)) {
        return modelo.ultimo_acierto = abajo;
      } else {
        --abajo;
      }
    }
    if (arriba < t) {
      if (modelo.triangulos[static_cast<std::size_t>(arriba)].ext.min_x > p.x) {
        arriba = t;
      } else if (en_triangulo(modelo, p, arriba, modo)) {
        return modelo.ultimo_acierto = arriba;
      } else {
        ++arriba;
      }
    }
  }
  return -1;
}

int busca_triangulo(ModeloMdt& modelo, vexo::Point& p, int modo) {
  if (!modelo.ordenado) return busca_triangulo_recorriendo(modelo, p, modo);
  if (modelo.triangulos.empty() || !dentro_de_extension(modelo, p)) return -1;
  // In a file in search order the walk's cut-offs pass over no triangle
  // whose box holds the point, so the walk meets exactly the candidates of
  // the index, in the order of their turns.
  const int64_t h = arranque(modelo);
  std::vector<int>& candidatos = modelo.candidatos;
  candidatos.clear();
  modelo.indice.Busca(p.x, p.y, [&candidatos](int i) {
    candidatos.push_back(i);
    return false;
  });
  std::sort(candidatos.begin(), candidatos.end(), [h](int a, int b) { return turno(a, h) < turno(b, h); });
  for (const int i : candidatos) {
    if (en_triangulo(modelo, p, i, modo)) return modelo.ultimo_acierto = i;
  }
  return -1;
}

void pon_transformacion_mdt(ModeloMdt& modelo, int i, const double coef[6]) {
  if (i < 0 || static_cast<std::size_t>(i) >= modelo.triangulos.size()) return;
  modelo.transformaciones.resize(modelo.triangulos.size());
  std::copy(coef, coef + 6, modelo.transformaciones[static_cast<std::size_t>(i)].begin());
}
