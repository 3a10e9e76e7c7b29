// ErroresZ2: heights of listed lines where they cross or touch.
#include <cmath>
#include <cstdlib>

#include "red/tramificador.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"

namespace {

// Checks the heights of listed lines at the nodes where they cross or touch, and reports
// differences above the error tolerance. With a correction tolerance it first moves a height to a
// multiple of the contour interval or to an average. ErroresZ takes the crossings that
// ConstruyeRed leaves in the arcs, EscribeErrorZ settles one node at a time, and CorrigeAlturas
// then puts the new heights into the line's points.
constexpr int64_t kSinMultiplo = -999999999;

// Exact equality is enough because ConstruyeRed snaps crossings to shared nodes; z is left out, as
// differing heights at one place are what is looked for.
bool mismo_nodo(const CCorte& a, const CCorte& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

int32_t CTramificador::ErroresZ() {
  ConstruyeRed();
  for (CArco& arco : arcos) {
    std::vector<std::size_t> corregidos;
    const std::size_t n = arco.cortes.size();
    // OrdenaCortes has sorted the crossings along the line, so those of one node stand together
    // and [i, j) takes them in one go.
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i + 1;
      while (j < n && mismo_nodo(arco.cortes[j], arco.cortes[i])) ++j;
      if (EscribeErrorZ(arco, i, j)) corregidos.push_back(i);
      i = j;
    }
    if (!corregidos.empty()) {
      const int32_t r = CorrigeAlturas(arco, corregidos);
      if (r != kRedHecha) return r;
    }
  }
  // The corrected lines are written once every item is in the task file.
  return tolerancia_correccion > 0 ? salida_->EscribeDibujo(dibujo_) : kRedHecha;
}

bool CTramificador::EscribeErrorZ(CArco& arco, std::size_t desde, std::size_t hasta) {
  std::vector<CCorte>& c = arco.cortes;
  const int64_t z0 = c[desde].z;
  const int64_t t = tolerancia_correccion;
  const int64_t k = equidistancia_;
  bool corregido = false;
  // t is tested first: without corrections k may be 0, and the remainder would divide by zero. A
  // height already on a multiple of k is not moved.
  if (t > 0 && z0 % k != 0) {
    int64_t d = kSinMultiplo;
    for (std::size_t m = desde; m < hasta; ++m) {
      if (c[m].z_otra % k == 0) {
        d = c[m].z_otra;
        break;
      }
    }
    int64_t nueva = d;
    // With k = 500 and t = 100, a z0 of 1030 meeting 1000 becomes 1000; meeting 1500 it is 470
    // away, so the average is used instead. With no multiple found, d lies so far off that
    // ordinary heights come here too.
    if (std::llabs(z0 - d) >= t) {
      int64_t suma = z0;
      int64_t cuantas = 1;
      for (std::size_t m = desde + 1; m < hasta; ++m) {
        if (std::llabs(int64_t{c[m].z} - c[m].z_otra) <= t) {
          suma += c[m].z_otra;
          ++cuantas;
        }
      }
      nueva = suma / cuantas;
    }
    if (nueva != z0) {
      ++correcciones;
      Item(0,
           vfs::cformat("CORREGIDA=%d diferencia en Z. DE Z=%1.3f a Zm=%1.3f ", correcciones,
                        Metros(z0), Metros(nueva)),
           c[desde].x, c[desde].y, static_cast<int32_t>(z0), {arco.entidad});
      // The error test below and CorrigeAlturas read the height from here.
      for (std::size_t m = desde; m < hasta; ++m) c[m].z = static_cast<int32_t>(nueva);
      corregido = true;
    }
  }
  // The higher line reports the pair; the lower one leaves it to it.
  std::vector<std::size_t> altos;
  for (std::size_t m = desde; m < hasta; ++m) {
    if (int64_t{c[m].z} - c[m].z_otra > tolerancia_error) altos.push_back(m);
  }
  if (!altos.empty()) {
    ++errores;
    std::string titulo =
        vfs::cformat("ErrorZ=%d (I=%d Z=%1.3f)", errores, arco.entidad, Metros(c[desde].z));
    std::vector<int32_t> entidades{arco.entidad};
    for (std::size_t m : altos) {
      titulo += vfs::cformat(" (I2=%d Z2=%1.3f) ", c[m].otra, Metros(c[m].z_otra));
      entidades.push_back(c[m].otra);
    }
    Item(2, titulo, c[desde].x, c[desde].y, c[desde].z, entidades);
  }
  return corregido;
}

int32_t CTramificador::CorrigeAlturas(CArco& arco, const std::vector<std::size_t>& nodos_corregidos) {
  CEntidad& linea = Entidad(arco);
  // A copy, so that a line refused for its size keeps its points.
  PuntosVexo puntos = linea.puntos;
  std::vector<std::vector<vexo::Point>> nuevos(puntos.size());
  std::size_t insertados = 0;
  for (std::size_t i : nodos_corregidos) {
    const CCorte& c = arco.cortes[i];
    const auto s = static_cast<std::size_t>(c.segmento);
    if (puntos[s].x == c.x && puntos[s].y == c.y) {
      puntos[s].z = c.z;
    } else if (puntos[s + 1].x == c.x && puntos[s + 1].y == c.y) {
      puntos[s + 1].z = c.z;
    } else {
      // Crossings come by distance along segment s, so appending keeps line order.
      nuevos[s].push_back({c.x, c.y, c.z});
      ++insertados;
    }
  }
  if (puntos.size() + insertados > static_cast<std::size_t>(vexo::kMaxPoints)) {
    // The format holds no longer line: it stays as it is, and says so.
    ++errores;
    const vexo::Point& p = linea.puntos.front();
    Item(2,
         vfs::cformat("ErrorZ=%d no corregido: la entidad tendr\xc3\xad" "a m\xc3\xa1s de %d puntos", errores,
                      vexo::kMaxPoints),
         p.x, p.y, p.z, {arco.entidad});
    // Not a failure: the remaining arcs are still checked.
    return kRedHecha;
  }
  PuntosVexo reconstruidos;
  reconstruidos.reserve(puntos.size() + insertados);
  for (std::size_t s = 0; s < puntos.size(); ++s) {
    reconstruidos.push_back(puntos[s]);
    reconstruidos.insert(reconstruidos.end(), nuevos[s].begin(), nuevos[s].end());
  }
  // From here the segment numbers in arco.cortes may be stale: a point inserted in segment 0 turns
  // old segment 1 into 2. ErroresZ visits each arc once, so they are not read again.
  linea.puntos = std::move(reconstruidos);
  linea.cabecera.point_count = static_cast<uint16_t>(linea.puntos.size());
  if (guarda_reemplazando(linea, dibujo_) != Guardado::kHecho) return kDibujoNoEscrito;
  return kRedHecha;
}

int32_t ErroresZ2(const char* dibujo, const char* codigos, const char* nombre, const double* tolerancia_correccion,
                  const double* tolerancia_error, int32_t* cuenta, const int32_t* unidades,
                  const int32_t* desplazamiento, const int32_t* equidistancia) {
  return protege(kRedTareasNoCreadas, kRedSinMemoria, [&]() -> int32_t {
    // Only the whole part counts: 0.9 means no corrections and needs no interval, while 1 or more
    // needs an interval above 0.
    const double correccion = tolerancia_correccion == nullptr ? 0 : *tolerancia_correccion;
    int32_t resultado = kRedHecha;
    // Corrections need the contour interval to tell multiples.
    CTramificador red(texto_argumento(dibujo), texto_argumento(codigos), texto_argumento(nombre), correccion,
                      tolerancia_error == nullptr ? 0 : *tolerancia_error, unidades == nullptr ? 0 : *unidades,
                      desplazamiento == nullptr ? 0 : *desplazamiento, equidistancia == nullptr ? 0 : *equidistancia,
                      std::trunc(correccion) > 0, resultado);
    if (resultado != kRedHecha) return resultado;
    resultado = red.ErroresZ();
    if (cuenta != nullptr) *cuenta = red.errores;
    // A failed close replaces only a success, so an earlier error code still reaches the caller.
    if (!red.CierraTareas() && resultado == kRedHecha) resultado = kRedTareasNoCreadas;
    return resultado;
  });
}
