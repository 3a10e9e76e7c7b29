/*
 * Joins lines of the listed codes into axes, gives the lines of each axis one direction, and
 * reports height jumps and axes with both ends free. The work is four passes over one
 * CControlEjes, in the order ControlEjes calls them: RegistraExtremos collects nodes in extremos,
 * FormaEjes chains them into ejes, OrientaEjes negates the entries of lines to be turned, and
 * Comprueba turns those lines and then checks. Each pass reads what the one before left behind, so
 * the order is fixed. Points meet when x and y are exactly equal; height plays no part in joining.
 */
#include "controles/control_ejes.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "controles/controles.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"

namespace {

bool mismo_xy(const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }

// Packs a point into one key, x in the high 32 bits and y in the low ones. Both pass through
// uint32_t first, or a negative y would sign-extend over x: (1, -1) gives 0x00000001FFFFFFFF.
int64_t clave_xy(int32_t x, int32_t y) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y));
}

}  // namespace

// Offers the first and last point of each live line with a listed code to RegistraExtremo, in file
// order. An empty code list registers nothing.
void CControlEjes::RegistraExtremos(const std::vector<int32_t>& codigos) {
  abiertos_.reserve(2 * dibujo_.entidades.size());
  extremos.reserve(2 * dibujo_.entidades.size());
  for (std::size_t k = 0; k < dibujo_.entidades.size(); ++k) {
    const CEntidad& e = *dibujo_.entidades[k];
    if (e.Tipo() != vexo::kKindLine || !e.Viva() || e.puntos.size() < 2) continue;
    if (codigos.empty() || e.BuscaCodigoEnLista(codigos) < 0) continue;
    const auto indice = static_cast<int32_t>(k);
    for (const vexo::Point* p : {&e.puntos.front(), &e.puntos.back()}) {
      RegistraExtremo({p->x, p->y, p->z, indice, -1});
    }
  }
  // The index serves registration only, so it is dropped before the chains are built.
  abiertos_ = {};
}

void CControlEjes::RegistraExtremo(const CExtremoEje& nuevo) {
  CEntidad& linea = *dibujo_.entidades[static_cast<std::size_t>(nuevo.primera)];
  // The ends at this point still open (not a closed line's, not a
  // junction's), in registration order: the first that takes the new end
  // is the one a scan of every end would take.
  std::vector<std::size_t>& abiertos = abiertos_[clave_xy(nuevo.x, nuevo.y)];
  for (std::size_t k = 0; k < abiertos.size(); ++k) {
    CExtremoEje& e = extremos[abiertos[k]];
    if (e.primera == nuevo.primera) {  // both ends of a closed line
      e.segunda = nuevo.primera;
      abiertos.erase(abiertos.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
    CEntidad& otra = *dibujo_.entidades[static_cast<std::size_t>(e.primera)];
    // Lines of another code or other links keep nodes of their own at the same point.
    if (!linea.MismoCodigo(otra) || !linea.MismosEnlaces(otra)) continue;
    // The pair stays in abiertos, because a third line must still find it to split it.
    if (e.segunda == -1) {
      e.segunda = nuevo.primera;
      return;
    }
    // A third line: the node becomes a junction.
    const CExtremoEje cruce{nuevo.x, nuevo.y, nuevo.z, e.segunda, -2};
    // cruce already holds the second line, which this overwrites.
    e.segunda = -2;
    abiertos.erase(abiertos.begin() + static_cast<std::ptrdiff_t>(k));
    extremos.push_back(cruce);
    // Taken after cruce was added, so this is the position nuevo is about to get; cruce itself is
    // not listed as open.
    abiertos.push_back(extremos.size());
    extremos.push_back(nuevo);
    return;
  }
  abiertos.push_back(extremos.size());
  extremos.push_back(nuevo);
}

// Each unused node starts a chain, which grows at its head or tail through the lowest later node
// holding either line. Nodes {4, -1}, {4, 7}, {7, -1} start with 4; a lone line counts as the
// head, so 7 goes in front and the axis holds 8, 5. Nodes taken this way get primera -1, so
// extremos no longer describes the drawing afterwards.
void CControlEjes::FormaEjes() {
  // The ends holding each entity, in end order: the search for the next end
  // of a chain looks at those of its head and tail only.
  std::unordered_map<int32_t, std::vector<std::size_t>> por_entidad;
  por_entidad.reserve(dibujo_.entidades.size());
  ejes.reserve(extremos.size());
  for (std::size_t j = 0; j < extremos.size(); ++j) {
    por_entidad[extremos[j].primera].push_back(j);
    if (extremos[j].segunda >= 0 && extremos[j].segunda != extremos[j].primera) {
      por_entidad[extremos[j].segunda].push_back(j);
    }
  }
  // Gives the lowest unused node after i that holds entidad, or mejor when none comes before it.
  // Nesting two calls yields the lower one for head and tail.
  auto siguiente = [&](std::size_t i, int32_t entidad, std::size_t mejor) {
    const auto it = por_entidad.find(entidad);
    if (it == por_entidad.end()) return mejor;
    for (std::size_t j : it->second) {
      if (j > i && j < mejor && extremos[j].primera != -1) return j;  // lists ascend
    }
    return mejor;
  };
  // An entity enters a chain once: the two ends of a closed line are one
  // end holding it twice, and the last end of a ring holds the chain's
  // head and tail.
  std::vector<char> en_cadena(dibujo_.entidades.size(), 0);
  auto anade = [&](int32_t entidad, bool en_cabeza) {
    // A negative value is the -1 or -2 of segunda: the node is used up but the chain does not grow
    // there.
    if (entidad < 0 || en_cadena[static_cast<std::size_t>(entidad)]) return;
    en_cadena[static_cast<std::size_t>(entidad)] = 1;
    if (en_cabeza) {
      cadena_.push_front(entidad);
    } else {
      cadena_.push_back(entidad);
    }
  };
  for (std::size_t i = 0; i < extremos.size(); ++i) {
    if (extremos[i].primera == -1) continue;
    anade(extremos[i].primera, false);
    anade(extremos[i].segunda, false);
    for (;;) {
      const int32_t cabeza = cadena_.front();
      const int32_t cola = cadena_.back();
      const std::size_t j = siguiente(i, cola, siguiente(i, cabeza, extremos.size()));
      if (j == extremos.size()) break;
      CExtremoEje& e = extremos[j];
      const bool en_cabeza = e.primera == cabeza || e.segunda == cabeza;
      const int32_t otra = (en_cabeza ? e.primera == cabeza : e.primera == cola) ? e.segunda : e.primera;
      anade(otra, en_cabeza);
      // Each turn uses up one node, which is what ends the loop.
      e.primera = -1;
    }
    CEje eje;
    for (int32_t entidad : cadena_) {
      // Counted from 1 so that a minus sign can mark entity 0 too.
      eje.entidades.push_back(entidad + 1);
      // Clearing just this chain's flags spares a sweep over the whole drawing for each axis.
      en_cadena[static_cast<std::size_t>(entidad)] = 0;
    }
    ejes.push_back(std::move(eje));
    cadena_.clear();
  }
}

// Walks each axis from its first line, negating the entries that run against it while fin moves on
// to the far end of each line. The points themselves stay untouched until Comprueba.
void CControlEjes::OrientaEjes() {
  for (CEje& eje : ejes) {
    std::vector<int32_t>& l = eje.entidades;
    const PuntosVexo& p1 = Linea(l[0]).puntos;
    eje.inicio = p1.front();
    eje.fin = p1.back();
    if (l.size() < 2) continue;
    const PuntosVexo& p2 = Linea(l[1]).puntos;
    std::size_t vueltas = 0;
    // The first two lines set the direction by which of their ends touch. The tests are not
    // exclusive, and a later one replaces inicio and fin: lines P-Q and Q-P, a ring, pass the
    // second and third, so both are negated with vueltas 2, and the step at the end restores their
    // signs in swapped order.
    const bool primera = mismo_xy(p1.front(), p2.front());
    if (primera) {
      l[0] = -l[0];
      eje.inicio = p1.back();
      eje.fin = p2.back();
      vueltas = 1;
    }
    if (mismo_xy(p1.back(), p2.front())) {
      eje.inicio = p1.front();
      eje.fin = p2.back();
    }
    if (mismo_xy(p1.front(), p2.back())) {
      l[0] = -l[0];
      l[1] = -l[1];
      eje.inicio = p1.back();
      eje.fin = p2.front();
      vueltas = primera ? 3 : 2;
    }
    if (mismo_xy(p1.back(), p2.back())) {
      l[1] = -l[1];
      eje.inicio = p1.front();
      eje.fin = p2.front();
      ++vueltas;
    }
    for (std::size_t k = 2; k < l.size(); ++k) {
      const PuntosVexo& p = Linea(l[k]).puntos;
      if (mismo_xy(eje.fin, p.front())) {
        eje.fin = p.back();
      } else if (mismo_xy(eje.fin, p.back())) {
        l[k] = -std::abs(l[k]);
        eje.fin = p.front();
        ++vueltas;
      }
    }
    // When more than half the lines would be turned, the axis is taken the other way so that fewer
    // change: {-1, -2, 3} with vueltas 2 becomes {-3, 2, 1}. Exactly half leaves it alone.
    if (vueltas > l.size() / 2) {
      for (int32_t& e : l) e = -e;
      std::swap(eje.inicio, eje.fin);
      std::reverse(l.begin(), l.end());
    }
  }
}

// A ring of a single line meets itself; its entity is then listed once.
void CControlEjes::Salto(const vexo::Point& donde, int32_t z1, int32_t z2, int32_t linea_a, int32_t linea_b) {
  salida_.Item(2,
               vfs::cformat("EJE con diferencia de Z en tramos consecutivos Z1=%1.3f Z2=%1.3f", salida_.Metros(z1),
                            salida_.Metros(z2)),
               donde, linea_a == linea_b ? std::vector<int32_t>{linea_a} : std::vector<int32_t>{linea_a, linea_b});
}

// Turns the negated lines first: the checks below need positive entries, and each line's last
// point touching the next one's first. A line that cannot be stored ends the run before any height
// is compared.
int32_t CControlEjes::Comprueba() {
  for (CEje& eje : ejes) {
    for (int32_t& e : eje.entidades) {
      if (e > 0) continue;
      e = -e;
      CEntidad& linea = Linea(e);
      linea.Invierte();
      if (guarda_en_sitio(linea, dibujo_) != Guardado::kHecho) return kDibujoNoEscrito;
      salida_.Item(0, "CORREGIDO:EJE con sentido erroneo", linea.puntos.front(), {e - 1});
    }
  }
  for (const CEje& eje : ejes) {
    for (std::size_t k = 0; k + 1 < eje.entidades.size(); ++k) {
      const vexo::Point& fin = Linea(eje.entidades[k]).puntos.back();
      const vexo::Point& inicio = Linea(eje.entidades[k + 1]).puntos.front();
      // Covers joints inside the axis; the one that closes a ring is compared in
      // ExtremosEntreEjes.
      if (fin.z != inicio.z) Salto(inicio, fin.z, inicio.z, eje.entidades[k] - 1, eje.entidades[k + 1] - 1);
    }
  }
  ExtremosEntreEjes();
  for (const CEje& eje : ejes) {
    // One end that meets something is enough for the axis to pass.
    if (!eje.inicio_libre || !eje.fin_libre) continue;
    std::vector<int32_t> lineas;
    for (int32_t e : eje.entidades) lineas.push_back(e - 1);
    salida_.Zoom(2, "EJE con 2 extremos libres", lineas);
  }
  // The turned lines are written once every item is in the task file.
  return salida_.EscribeDibujo(dibujo_);
}

// Ends of axes that meet another axis, at its ends or where one of its
// lines ends inside it, are not free; meetings at different heights are
// reported.
void CControlEjes::ExtremosEntreEjes() {
  std::unordered_map<int64_t, std::vector<std::size_t>> por_punto;
  por_punto.reserve(2 * ejes.size());
  for (std::size_t b = 0; b < ejes.size(); ++b) {
    CEje& eje = ejes[b];
    eje.inicio_libre = eje.fin_libre = true;
    por_punto[clave_xy(eje.inicio.x, eje.inicio.y)].push_back(b);
    por_punto[clave_xy(eje.fin.x, eje.fin.y)].push_back(b);
    // The last line is left out because its far end is fin, filed above.
    for (std::size_t k = 0; k + 1 < eje.entidades.size(); ++k) {
      const vexo::Point& p = Linea(eje.entidades[k]).puntos.back();
      por_punto[clave_xy(p.x, p.y)].push_back(b);
    }
  }
  for (std::size_t a = 0; a < ejes.size(); ++a) {
    CEje& ea = ejes[a];
    // Both flags may be cleared already, since an end-to-end meeting marks both axes.
    if (!ea.inicio_libre && !ea.fin_libre) continue;
    const int32_t linea_inicio_a = ea.entidades.front() - 1;
    const int32_t linea_fin_a = ea.entidades.back() - 1;
    if (mismo_xy(ea.inicio, ea.fin)) {  // a ring: its ends meet each other
      ea.inicio_libre = ea.fin_libre = false;
      if (ea.inicio.z != ea.fin.z) Salto(ea.fin, ea.inicio.z, ea.fin.z, linea_fin_a, linea_inicio_a);
      continue;
    }
    // The other axes that can meet A, in axis order.
    std::vector<std::size_t> otros;
    for (const vexo::Point* p : {&ea.inicio, &ea.fin}) {
      const auto it = por_punto.find(clave_xy(p->x, p->y));
      if (it != por_punto.end()) otros.insert(otros.end(), it->second.begin(), it->second.end());
    }
    std::sort(otros.begin(), otros.end());
    // An axis found at both ends of A, or filed twice at one point, would otherwise be compared
    // twice and repeat its jumps.
    otros.erase(std::unique(otros.begin(), otros.end()), otros.end());
    for (std::size_t b : otros) {
      if (b == a) continue;
      CEje& eb = ejes[b];
      const int32_t linea_inicio_b = eb.entidades.front() - 1;
      const int32_t linea_fin_b = eb.entidades.back() - 1;
      // Clears the flags when the points coincide in plan, and reports a height difference.
      // libre_b is null for a joint inside B, since a meeting there does not touch B's own ends.
      auto encuentro = [&](const vexo::Point& pa, bool& libre_a, int32_t linea_a, const vexo::Point& pb,
                           bool* libre_b, int32_t linea_b) {
        if (!mismo_xy(pa, pb)) return;
        libre_a = false;
        if (libre_b != nullptr) *libre_b = false;
        if (pa.z != pb.z) Salto(pa, pb.z, pa.z, linea_a, linea_b);
      };
      encuentro(ea.inicio, ea.inicio_libre, linea_inicio_a, eb.inicio, &eb.inicio_libre, linea_inicio_b);
      encuentro(ea.inicio, ea.inicio_libre, linea_inicio_a, eb.fin, &eb.fin_libre, linea_fin_b);
      encuentro(ea.fin, ea.fin_libre, linea_fin_a, eb.inicio, &eb.inicio_libre, linea_inicio_b);
      encuentro(ea.fin, ea.fin_libre, linea_fin_a, eb.fin, &eb.fin_libre, linea_fin_b);
      for (std::size_t k = 0; k + 1 < eb.entidades.size(); ++k) {
        const vexo::Point& p = Linea(eb.entidades[k]).puntos.back();
        encuentro(ea.inicio, ea.inicio_libre, linea_inicio_a, p, nullptr, eb.entidades[k] - 1);
        encuentro(ea.fin, ea.fin_libre, linea_fin_a, p, nullptr, eb.entidades[k] - 1);
      }
    }
  }
}

int32_t ControlEjes(const char* dibujo, const char* codigos, int32_t* cuenta, const int32_t* unidades,
                    const int32_t* desplazamiento) {
  EntradaControl entrada;
  entrada.dibujo = dibujo;
  entrada.escribe_dibujo = true;
  entrada.listas = {codigos};
  entrada.tareas = texto_argumento(dibujo) + ".Ejes.task.xml";
  entrada.modulo = "EJES";
  entrada.unidades = unidades;
  entrada.desplazamiento = desplazamiento;
  return ejecuta_control(entrada, cuenta, true, [&](CFicheroVexo& f, auto& listas, SalidaControl& s) {
    CControlEjes control(f, s);
    control.RegistraExtremos(listas[0]);
    control.FormaEjes();
    control.OrientaEjes();
    return control.Comprueba();
  });
}
