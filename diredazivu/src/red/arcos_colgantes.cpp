// BuscarArcosColgantes: free ends of listed lines.
#include <algorithm>
#include <cmath>

#include "geored/geometria.h"
#include "geored/rejilla_cajas.h"
#include "red/tramificador.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"

namespace {

double distancia3(const vexo::Point& p, int64_t x, int64_t y, int64_t z) {
  const double dx = static_cast<double>(p.x - x);
  const double dy = static_cast<double>(p.y - y);
  const double dz = static_cast<double>(p.z - z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The segments of the arcs in the grid of cells of several sizes, so that
// the lines passing near an end are found without looking at every arc.
class RejillaSegmentos {
 public:
  struct Entrada {
    uint32_t arco;
    int32_t segmento;
    bool operator<(const Entrada& o) const { return arco != o.arco ? arco < o.arco : segmento < o.segmento; }
    bool operator==(const Entrada& o) const = default;
  };

  // lado_minimo: the side of the smallest cells, above the width of the
  // boxes asked for.
  RejillaSegmentos(const std::vector<std::span<const vexo::Point>>& lineas, int64_t lado_minimo)
      : rejilla_(lado_minimo) {
    for (uint32_t l = 0; l < lineas.size(); ++l) {
      const auto& p = lineas[l];
      for (std::size_t s = 0; s + 1 < p.size(); ++s) {
        rejilla_.anade(static_cast<uint32_t>(segmentos_.size()), geored::caja_segmento(p[s], p[s + 1], 0));
        segmentos_.push_back({l, static_cast<int32_t>(s)});
      }
    }
    rejilla_.ordena();
  }

  // Every segment whose cells meet the box, by arc and segment, once each.
  std::vector<Entrada> en(const geored::Caja& caja) const {
    std::vector<uint32_t> ids;
    rejilla_.busca(caja, ids);
    std::vector<Entrada> salida;
    salida.reserve(ids.size());
    for (const uint32_t id : ids) salida.push_back(segmentos_[id]);
    std::sort(salida.begin(), salida.end());
    salida.erase(std::unique(salida.begin(), salida.end()), salida.end());
    return salida;
  }

 private:
  geored::RejillaCajas rejilla_;
  std::vector<Entrada> segmentos_;  // per grid id
};

}  // namespace

int32_t CTramificador::ArcosColgantes() {
  ConstruyeRed();
  if (tolerancia_busqueda > 0) BuscaCercanos();
  if (tolerancia_fleco > 0) {
    const int32_t r = EscribeFlecos();
    if (r != kRedHecha) return r;
  }
  EscribeExtremosLibres();
  // The deleted and trimmed lines are written once every item is in the
  // task file.
  return tolerancia_fleco > 0 ? salida_->EscribeDibujo(dibujo_) : kRedHecha;
}

// A free end stays free only when another arc passes within the search
// tolerance of it (an undershoot); the others are ends of the network.
void CTramificador::BuscaCercanos() {
  const int64_t s = tolerancia_busqueda;
  std::vector<std::span<const vexo::Point>> lineas;
  for (const CArco& arco : arcos) {
    lineas.push_back(arco.entidad < 0 ? std::span<const vexo::Point>{} : Entidad(arco).puntos);
  }
  const RejillaSegmentos rejilla(lineas, 2 * s + 1);
  auto pasa_otra = [&](std::size_t propio, const vexo::Point& p) {
    const geored::Caja caja{int64_t{p.x} - s, int64_t{p.y} - s, int64_t{p.x} + s, int64_t{p.y} + s};
    const std::vector<RejillaSegmentos::Entrada> cerca = rejilla.en(caja);
    std::vector<int32_t> segmentos;
    for (std::size_t k = 0; k < cerca.size();) {
      const uint32_t otro = cerca[k].arco;
      segmentos.clear();
      for (; k < cerca.size() && cerca[k].arco == otro; ++k) {
        const auto& q = lineas[otro];
        const auto g = static_cast<std::size_t>(cerca[k].segmento);
        if (caja.toca(geored::caja_segmento(q[g], q[g + 1], 0))) segmentos.push_back(cerca[k].segmento);
      }
      const CArco& arco = arcos[otro];
      if (otro == propio || arco.entidad < 0 || arco.entidad == arcos[propio].entidad || segmentos.empty()) continue;
      const vexo::Extents& x = Entidad(arco).cabecera.extents;
      if (!caja.toca(x.min_x, x.min_y, x.max_x, x.max_y)) continue;
      geored::PuntoXY punto;
      if (geored::toca_caja(caja, lineas[otro], punto, segmentos) != 0) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < arcos.size(); ++i) {
    CArco& arco = arcos[i];
    if (arco.entidad < 0) continue;
    if (arco.inicio_libre && !pasa_otra(i, lineas[i].front())) arco.inicio_libre = false;
    if (arco.fin_libre && !pasa_otra(i, lineas[i].back())) arco.fin_libre = false;
  }
}

// Short dangling lines are deleted; ends that pass their first or last
// crossing by less than the fleco tolerance are trimmed back to it.
int32_t CTramificador::EscribeFlecos() {
  const double f = tolerancia_fleco;
  for (CArco& arco : arcos) {
    if (arco.entidad < 0 || !(arco.inicio_libre || arco.fin_libre)) continue;
    CEntidad& linea = Entidad(arco);
    if (!linea.Viva() || linea.Tipo() != vexo::kKindLine || linea.NumEnlaces() > 0) continue;
    PuntosVexo& p = linea.puntos;
    if (p.size() == 2 && distancia3(p[0], p[1].x, p[1].y, p[1].z) < f) {
      if (dibujo_.Borra(linea) != kGrabado) return kDibujoNoEscrito;
      linea.cabecera.status = vexo::kStatusDeleted;
      Item(0, vfs::cformat("BORRADO=%d fleco dentro tolmin", correcciones), p[0].x, p[0].y, p[0].z, {});
      arco.entidad = -1;
      continue;
    }
    if (arco.cortes.empty()) continue;
    // Both trims go into one rewrite of the line.
    bool recortada = false;
    auto recorta = [&](bool& libre, vexo::Point& extremo, const CCorte& c) {
      if (!libre || distancia3(extremo, c.x, c.y, c.z) >= f) return;
      extremo = {c.x, c.y, c.z};
      libre = false;
      ++correcciones;
      Item(0, vfs::cformat("CORREGIDO=%d error dentro tolmin", correcciones), extremo.x, extremo.y, extremo.z,
           {arco.entidad});
      recortada = true;
    };
    recorta(arco.inicio_libre, p.front(), arco.cortes.front());
    recorta(arco.fin_libre, p.back(), arco.cortes.back());
    if (recortada && guarda_reemplazando(linea, dibujo_) != Guardado::kHecho) return kDibujoNoEscrito;
  }
  return kRedHecha;
}

void CTramificador::EscribeExtremosLibres() {
  for (CArco& arco : arcos) {
    if (arco.entidad < 0) continue;
    const PuntosVexo& p = Entidad(arco).puntos;
    for (const auto& [libre, q] : {std::pair{arco.inicio_libre, p.front()}, std::pair{arco.fin_libre, p.back()}}) {
      if (!libre) continue;
      ++errores;
      Item(2, vfs::cformat("ERROR=%d extremo libre ", errores), q.x, q.y, q.z, {arco.entidad});
    }
  }
}

int32_t BuscarArcosColgantes(const char* dibujo, const char* codigos, const char* nombre,
                             const double* tolerancia_fleco, const double* tolerancia_busqueda, int32_t* cuenta,
                             const int32_t* unidades, const int32_t* desplazamiento) {
  return protege(kRedTareasNoCreadas, kRedSinMemoria, [&]() -> int32_t {
    const double fleco = tolerancia_fleco == nullptr ? 0 : *tolerancia_fleco;
    const double busqueda = tolerancia_busqueda == nullptr ? 0 : *tolerancia_busqueda;
    int32_t resultado = kRedHecha;
    CTramificador red(texto_argumento(dibujo), texto_argumento(codigos), texto_argumento(nombre), fleco, busqueda,
                      unidades == nullptr ? 0 : *unidades, desplazamiento == nullptr ? 0 : *desplazamiento, 0, false,
                      resultado);
    if (resultado != kRedHecha) return resultado;
    red.tolerancia_fleco = red.tolerancia_correccion;
    red.tolerancia_busqueda = red.tolerancia_error;
    resultado = red.ArcosColgantes();
    if (cuenta != nullptr) *cuenta = red.errores;
    if (!red.CierraTareas() && resultado == kRedHecha) resultado = kRedTareasNoCreadas;
    return resultado;
  });
}
