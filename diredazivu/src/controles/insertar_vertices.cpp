// InsertarVertices: line ends inserted as vertices of the lines they lie
// on. Folquet: the node report of the listed lines' ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <unordered_map>

#include "controles/controles.h"
#include "geored/rejilla_cajas.h"
#include "texto/texto_entrada.h"
#include "topologia/arbol_nodos.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/geometria_vexo.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

constexpr int32_t kInsertados = 0;
constexpr int32_t kNoAbierto = 1;
constexpr int32_t kDemasiadosPuntos = 2;
constexpr int32_t kSinMemoria = 3;

bool mismo_xy(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

bool es_linea(const CEntidad& e) { return e.Viva() && e.Tipo() == vexo::kKindLine && e.puntos.size() > 1; }

// P lies on segment u-v: strictly between its ends in x (and in y unless
// the segment is horizontal or vertical) and within 1 unit of a horizontal
// or vertical segment, less than 1.6 units from the line of any other.
bool sobre_segmento(const vexo::Point& p, const vexo::Point& u, const vexo::Point& v) {
  const int64_t x1 = std::min(u.x, v.x), x2 = std::max(u.x, v.x);
  const int64_t y1 = std::min(u.y, v.y), y2 = std::max(u.y, v.y);
  if (y1 == y2) return x1 < p.x && p.x < x2 && std::llabs(p.y - y1) <= 1;
  if (x1 == x2) return y1 < p.y && p.y < y2 && std::llabs(p.x - x1) <= 1;
  if (!(x1 < p.x && p.x < x2 && y1 < p.y && p.y < y2)) return false;
  const double dx = static_cast<double>(v.x) - u.x;
  const double dy = static_cast<double>(v.y) - u.y;
  const double cruz = dx * (static_cast<double>(p.y) - u.y) - dy * (static_cast<double>(p.x) - u.x);
  return std::fabs(cruz) / std::sqrt(dx * dx + dy * dy) < 1.6;
}

// A line that takes vertices: its points as loaded and, per loaded
// segment, the vertices inserted into it in line order.
struct LineaCreciente {
  std::vector<vexo::Point> originales;
  std::vector<std::vector<vexo::Point>> insertados;
  std::size_t total = 0;

  explicit LineaCreciente(std::span<const vexo::Point> p)
      : originales(p.begin(), p.end()), insertados(p.size() - 1), total(p.size()) {}

  // Offers P to the loaded segments in `candidatos` (ascending; every
  // segment whose box, grown by 2, holds P): the first piece of them that
  // has P as an end takes nothing, the first P lies on takes it. 1 inserted,
  // 0 nothing, -1 the line is full.
  int ofrece(const vexo::Point& p, const std::vector<int32_t>& candidatos) {
    for (const int32_t s : candidatos) {
      std::vector<vexo::Point>& dentro = insertados[static_cast<std::size_t>(s)];
      for (std::size_t k = 0; k <= dentro.size(); ++k) {
        const vexo::Point& u = k == 0 ? originales[static_cast<std::size_t>(s)] : dentro[k - 1];
        const vexo::Point& v = k == dentro.size() ? originales[static_cast<std::size_t>(s) + 1] : dentro[k];
        if (mismo_xy(p, u) || mismo_xy(p, v)) return 0;
        if (!sobre_segmento(p, u, v)) continue;
        if (total >= static_cast<std::size_t>(vexo::kMaxPoints)) return -1;
        vexo::Point nuevo{p.x, p.y, 0};
        interpola_z(nuevo, u, v);
        dentro.insert(dentro.begin() + static_cast<std::ptrdiff_t>(k), nuevo);
        ++total;
        return 1;
      }
    }
    return 0;
  }

  PuntosVexo puntos() const {
    PuntosVexo salida;
    salida.reserve(total);
    for (std::size_t s = 0; s + 1 < originales.size(); ++s) {
      salida.push_back(originales[s]);
      salida.insert(salida.end(), insertados[s].begin(), insertados[s].end());
    }
    salida.push_back(originales.back());
    return salida;
  }
};

bool en_caja_crecida(const vexo::Point& p, const vexo::Point& u, const vexo::Point& v) {
  return p.x >= std::min(u.x, v.x) - 2LL && p.x <= std::max(u.x, v.x) + 2LL && p.y >= std::min(u.y, v.y) - 2LL &&
         p.y <= std::max(u.y, v.y) + 2LL;
}

bool en_extension(const vexo::Point& p, const vexo::Extents& e) {
  return p.x >= e.min_x && p.x <= e.max_x && p.y >= e.min_y && p.y <= e.max_y;
}

}  // namespace

int32_t InsertarVertices(const char* dibujo) {
  return protege(kNoAbierto, kSinMemoria, [&]() -> int32_t {
    CFicheroVexo f;
    const std::string ruta = texto_argumento(dibujo);
    if (ruta.empty() || !abre_para_editar(f, ruta)) return kNoAbierto;
    // Every segment of every line, its box grown by 2 filed in the grid, so
    // that the lines near an end point are found without offering it to
    // every line.
    std::vector<uint32_t> lineas;
    std::vector<std::pair<uint32_t, int32_t>> segmentos;  // (line, segment) per grid id
    geored::RejillaCajas rejilla(4);
    for (std::size_t k = 0; k < f.entidades.size(); ++k) {
      if (!es_linea(*f.entidades[k])) continue;
      const auto i = static_cast<uint32_t>(lineas.size());
      lineas.push_back(static_cast<uint32_t>(k));
      const auto& p = f.entidades[k]->puntos;
      for (std::size_t s = 0; s + 1 < p.size(); ++s) {
        rejilla.anade(static_cast<uint32_t>(segmentos.size()), geored::caja_segmento(p[s], p[s + 1], 2));
        segmentos.emplace_back(i, static_cast<int32_t>(s));
      }
    }
    rejilla.ordena();
    // The offers each line gets, in file order of the offering line (its
    // first point, then its last), with the segments that may take them.
    struct Oferta {
      vexo::Point p;
      std::vector<int32_t> candidatos;
    };
    std::vector<std::vector<Oferta>> ofertas(lineas.size());
    std::vector<uint32_t> cerca;
    for (uint32_t b = 0; b < lineas.size(); ++b) {
      const auto& q = f.entidades[lineas[b]]->puntos;
      for (const vexo::Point* p : {&q.front(), &q.back()}) {
        cerca.clear();
        rejilla.busca({p->x, p->y, p->x, p->y}, cerca);
        std::vector<std::pair<uint32_t, int32_t>> aqui;
        for (const uint32_t id : cerca) {
          const auto [a, s] = segmentos[id];
          const CEntidad& linea = *f.entidades[lineas[a]];
          const auto us = static_cast<std::size_t>(s);
          if (a == b || !en_extension(*p, linea.cabecera.extents)) continue;
          if (en_caja_crecida(*p, linea.puntos[us], linea.puntos[us + 1])) aqui.emplace_back(a, s);
        }
        std::sort(aqui.begin(), aqui.end());
        for (std::size_t k = 0; k < aqui.size(); ++k) {
          if (k == 0 || aqui[k].first != aqui[k - 1].first) ofertas[aqui[k].first].push_back({*p, {}});
          ofertas[aqui[k].first].back().candidatos.push_back(aqui[k].second);
        }
      }
    }
    int32_t resultado = kInsertados;
    std::vector<std::pair<CEntidad*, PuntosVexo>> cambiadas;
    for (uint32_t a = 0; a < lineas.size(); ++a) {
      if (ofertas[a].empty()) continue;
      CEntidad& linea = *f.entidades[lineas[a]];
      LineaCreciente creciente(linea.puntos);
      bool cambiada = false;
      bool llena = false;
      for (const Oferta& o : ofertas[a]) {
        const int r = creciente.ofrece(o.p, o.candidatos);
        llena = llena || r < 0;
        cambiada = cambiada || r > 0;
      }
      if (llena) {
        // The format holds no longer line: it stays as it is.
        resultado = kDemasiadosPuntos;
        continue;
      }
      if (!cambiada) continue;
      if (linea.Borra(f.descriptor) != kGrabado) return kDibujoNoEscrito;
      cambiadas.emplace_back(&linea, creciente.puntos());
    }
    for (auto& [linea, puntos] : cambiadas) {
      linea->puntos = std::move(puntos);
      linea->cabecera.point_count = static_cast<uint16_t>(linea->puntos.size());
      if (linea->Anade(f.descriptor) != kGrabado) return kDibujoNoEscrito;
    }
    return resultado;
  });
}

int32_t Folquet(const char* dibujo, const char* codigos) {
  constexpr int32_t kListaNoLeida = 97;
  constexpr int32_t kSinLineas = 7;
  return protege(kNoAbierto, [&]() -> int32_t {
    CFicheroVexo f;
    const std::string ruta = texto_argumento(dibujo);
    const std::string ruta_informe = dame_directorio(ruta) + "folquet.txt";
    if (vfs::output_is_input({ruta_informe}, {ruta, texto_argumento(codigos)})) return kDibujoNoEscrito;
    if (ruta.empty() || !abre_para_leer(f, ruta)) return kNoAbierto;
    std::vector<int32_t> lista;
    if (codigos == nullptr || lee_lista_codigos(codigos, lista) != 0) return kListaNoLeida;
    struct Fila {
      int nodo;
      int otro_nodo;
      int32_t entidad;  // entity index + 1; negative for the line's last point
      int angulo;       // direction inward from the end (not reported)
    };
    std::vector<Fila> filas;
    ArbolNodos arbol;
    for (std::size_t k = 0; k < f.entidades.size(); ++k) {
      const CEntidad& e = *f.entidades[k];
      if (!es_linea(e) || e.BuscaCodigoEnLista(lista) < 0) continue;
      const PuntosVexo& p = e.puntos;
      const int n1 = arbol.Numera(p.front());
      const int n2 = arbol.Numera(p.back());
      const auto signo = static_cast<int32_t>(k + 1);
      filas.push_back({n1, n2, signo, arbol.Acimut(p.front(), p[1])});
      filas.push_back({n2, n1, -signo, arbol.Acimut(p.back(), p[p.size() - 2])});
    }
    if (filas.empty()) return kSinLineas;
    std::vector<std::size_t> orden(filas.size());
    for (std::size_t i = 0; i < orden.size(); ++i) orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return filas[a].nodo < filas[b].nodo; });
    vfs::CrlfWriter informe;
    if (!informe.open(ruta_informe)) return kDibujoNoEscrito;
    auto extremo = [&](int32_t entidad, bool propio) -> const vexo::Point& {
      const PuntosVexo& p = f.entidades[static_cast<std::size_t>(std::abs(entidad) - 1)]->puntos;
      return (entidad > 0) == propio ? p.front() : p.back();
    };
    for (std::size_t i = 0; i < orden.size(); ++i) {
      const Fila& r = filas[orden[i]];
      if (i == 0 || filas[orden[i - 1]].nodo != r.nodo) {
        const vexo::Point& p = extremo(r.entidad, true);
        informe.printf("\n%d %.2f %.2f %.2f ***", r.nodo, p.x * 0.01, p.y * 0.01, p.z * 0.01);
      }
      const CEntidad& linea = *f.entidades[static_cast<std::size_t>(std::abs(r.entidad) - 1)];
      informe.printf(" [%d]<%.2f><%.1f>", r.otro_nodo, extremo(r.entidad, false).z * 0.01, linea.Longitud() * 0.01);
    }
    return informe.close() ? kInsertados : kDibujoNoEscrito;
  });
}
