// Break lines held within 2 units of where they were drawn, or named:
// generated families of crossing and nearly overlapping break lines, each
// also built moved by a whole offset, checked by an exact check of its own
// (not the build's): every drawn segment is a chain of break edges whose
// vertices all lie within 2 units of it, or is named once, by its drawn
// ends, with the status that says some segment was not held; no break edge
// lies off every drawn segment; the model is Delaunay off the break lines and
// adds at most a few vertices for each crossing.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ayuda_locale.h"
#include "ayuda_mdt.h"
#include "mensajes.h"
#include "test_support.h"

using namespace Nodera;
using prueba::Pt;

namespace {

using Lineas = std::vector<std::vector<Pt>>;
using I = __int128;
using Lugar = std::pair<int, int>;
using Segmento = std::pair<Lugar, Lugar>;  // ends in plan order

constexpr long long kCorredor2 = 4;  // 2 units, squared

Segmento Ordena(Lugar a, Lugar b) { return a < b ? Segmento{a, b} : Segmento{b, a}; }

// p lies within 2 units of the closed segment a-b, exactly.
bool EnCorredor(const Lugar& p, const Lugar& a, const Lugar& b) {
  const I dx = I(b.first) - a.first, dy = I(b.second) - a.second;
  const I px = I(p.first) - a.first, py = I(p.second) - a.second;
  const I l2 = dx * dx + dy * dy, t = px * dx + py * dy;
  if (l2 == 0 || t <= 0) return px * px + py * py <= kCorredor2;
  if (t >= l2) {
    const I qx = I(p.first) - b.first, qy = I(p.second) - b.second;
    return qx * qx + qy * qy <= kCorredor2;
  }
  const I c = px * dy - py * dx;
  return c * c <= kCorredor2 * l2;
}

int Giro(const Lugar& a, const Lugar& b, const Lugar& c) {
  const I d = (I(b.first) - a.first) * (I(c.second) - a.second) - (I(b.second) - a.second) * (I(c.first) - a.first);
  return (d > 0) - (d < 0);
}

// The drawn segments that cross or touch: of different lines, or of one
// line and not next to each other along it.
std::size_t Cruces(const Lineas& lineas) {
  std::vector<std::pair<std::size_t, Segmento>> s;
  for (std::size_t i = 0; i < lineas.size(); ++i)
    for (std::size_t k = 0; k + 1 < lineas[i].size(); ++k)
      s.push_back({i, {{lineas[i][k].x, lineas[i][k].y}, {lineas[i][k + 1].x, lineas[i][k + 1].y}}});
  std::size_t n = 0;
  for (std::size_t u = 0; u < s.size(); ++u)
    for (std::size_t w = u + 1; w < s.size(); ++w) {
      if (s[u].first == s[w].first && w == u + 1) continue;
      const auto& [a, b] = s[u].second;
      const auto& [c, d] = s[w].second;
      if (Giro(a, b, c) * Giro(a, b, d) <= 0 && Giro(c, d, a) * Giro(c, d, b) <= 0) ++n;
    }
  return n;
}

// What is wrong with a build of the points and break lines, read from the
// model, its status and the segments it named; empty when nothing is.
std::string Revisa(const CTriangulacion& m, int estado, const std::vector<Pt>& puntos, const Lineas& lineas) {
  std::ostringstream mal;
  if (estado != kMdtOk && estado != kMdtRupturaSinLados) {
    mal << "status " << estado << "\n";
    return mal.str();
  }
  // The break edges of the model, by vertex.
  std::map<Lugar, std::set<Lugar>> rupturas;
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    for (int k = 0; k < 3; ++k) {
      if (t.Ruptura(k) < 0) continue;
      const Lugar p{v[k]->x, v[k]->y}, q{v[(k + 1) % 3]->x, v[(k + 1) % 3]->y};
      rupturas[p].insert(q);
      rupturas[q].insert(p);
    }
  }
  // Each segment the build named, by its ends in hundredths.
  std::map<Segmento, int> nombrados;
  for (const std::string& t : m.TramosNoConservados()) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const std::size_t a = t.rfind(": (");
    if (a == std::string::npos || std::sscanf(t.c_str() + a + 2, "(%lf, %lf) - (%lf, %lf)", &x0, &y0, &x1, &y1) != 4) {
      mal << "unread name: " << t << "\n";
      continue;
    }
    ++nombrados[Ordena({static_cast<int>(std::llround(x0 * 100)), static_cast<int>(std::llround(y0 * 100))},
                       {static_cast<int>(std::llround(x1 * 100)), static_cast<int>(std::llround(y1 * 100))})];
  }
  std::set<Segmento> dibujados;
  for (const auto& l : lineas)
    for (std::size_t k = 0; k + 1 < l.size(); ++k)
      if (l[k].x != l[k + 1].x || l[k].y != l[k + 1].y) dibujados.insert(Ordena({l[k].x, l[k].y}, {l[k + 1].x, l[k + 1].y}));
  for (const auto& [s, veces] : nombrados) {
    if (dibujados.count(s) == 0)
      mal << "named, not drawn: (" << s.first.first << ", " << s.first.second << ") - (" << s.second.first << ", "
          << s.second.second << ")\n";
    if (veces > 1) mal << "named " << veces << " times: (" << s.first.first << ", " << s.first.second << ")\n";
  }
  if ((estado == kMdtRupturaSinLados) != !nombrados.empty()) mal << "status " << estado << " with " << nombrados.size() << " named\n";
  for (const Segmento& s : dibujados) {
    if (nombrados.count(s) != 0) continue;
    // A chain of break edges from one end to the other within the corridor.
    std::set<Lugar> visto{s.first};
    std::deque<Lugar> cola{s.first};
    bool llega = false;
    while (!cola.empty() && !llega) {
      const Lugar v = cola.front();
      cola.pop_front();
      const auto it = rupturas.find(v);
      if (it == rupturas.end()) continue;
      for (const Lugar& w : it->second) {
        if (visto.count(w) != 0 || !EnCorredor(w, s.first, s.second)) continue;
        if (w == s.second) llega = true;
        visto.insert(w);
        cola.push_back(w);
      }
    }
    if (!llega)
      mal << "neither held within 2 units nor named: (" << s.first.first << ", " << s.first.second << ") - ("
          << s.second.first << ", " << s.second.second << ")\n";
  }
  // Every break edge lies within 2 units of a drawn segment: a chain that
  // strayed off its corridor was rerouted or dropped, not left in the model.
  for (const auto& [lugar, vecinos] : rupturas)
    for (const Lugar& q : vecinos) {
      const Lugar& p = lugar;
      if (q < p) continue;
      const bool dentro = std::any_of(dibujados.begin(), dibujados.end(), [&](const Segmento& s) {
        return EnCorredor(p, s.first, s.second) && EnCorredor(q, s.first, s.second);
      });
      if (!dentro)
        mal << "break edge off every drawn segment: (" << p.first << ", " << p.second << ") - (" << q.first << ", "
            << q.second << ")\n";
    }
  if (const std::string d = m.DefectoDelModelo(); !d.empty()) mal << "the library's check: " << d << "\n";
  // Off the break lines the model is Delaunay: across every other edge the
  // far corner lies outside the circle of the triangle.
  std::map<Segmento, std::vector<std::pair<prueba::Tri, Pt>>> lados;
  for (const prueba::Tri& t : prueba::Triangulos(m))
    for (int k = 0; k < 3; ++k) {
      const Pt& p = t[k];
      const Pt& q = t[(k + 1) % 3];
      lados[Ordena({p.x, p.y}, {q.x, q.y})].push_back({t, t[(k + 2) % 3]});
    }
  for (const auto& [s, caras] : lados) {
    const auto r = rupturas.find(s.first);
    if (caras.size() != 2 || (r != rupturas.end() && r->second.count(s.second) != 0)) continue;
    if (prueba::DentroDelCirculo(caras[0].first[0], caras[0].first[1], caras[0].first[2], caras[1].second))
      mal << "not Delaunay across (" << s.first.first << ", " << s.first.second << ") - (" << s.second.first << ", "
          << s.second.second << ")\n";
  }
  std::size_t vertices = puntos.size();
  for (const auto& l : lineas) vertices += l.size();
  const std::size_t tope = 3 * (vertices + 5 * Cruces(lineas));
  if (m.CantidadPuntos() > tope) mal << m.CantidadPuntos() << " vertices, more than " << tope << "\n";
  return mal.str();
}

std::vector<Pt> Mueve(std::vector<Pt> v, int dx, int dy) {
  for (Pt& p : v) p = {p.x + dx, p.y + dy, p.z};
  return v;
}

// 0 when the build of the input and of the input moved by (dx, dy) pass
// the check and give the same model moved (with `todas`, every segment
// held, status 1); else the fault is printed and 1 returned (in a child, so
// that a build that does not end is a fault too).
int Comprueba(const std::vector<Pt>& puntos, const Lineas& lineas, int dx, int dy, bool todas = false) {
  return testsupport::run_in_child(
      [&] {
        std::set<prueba::Tri> modelos[2];
        for (int k = 0; k < 2; ++k) {
          const int ox = k == 0 ? 0 : dx, oy = k == 0 ? 0 : dy;
          Lineas l;
          for (const auto& linea : lineas) l.push_back(Mueve(linea, ox, oy));
          prueba::Modelo m(true);
          Nodera::CMensajes mensajes;
          m.mdt.SetMensajes(&mensajes);
          const std::vector<Pt> p = Mueve(puntos, ox, oy);
          const int r = m.Run(p, l);
          std::string d = Revisa(m.mdt, r, p, l);
          std::set<std::string> vistos;
          for (const std::string& t : mensajes.Textos())
            if (!vistos.insert(t).second) d += "reported again: " + t + "\n";
          if (todas && r != kMdtOk) d += "status " + std::to_string(r) + ", not every segment held\n";
          if (!d.empty()) {
            std::fprintf(stderr, "%s%s", k == 0 ? "" : "moved: ", d.c_str());
            return 1;
          }
          for (prueba::Tri t : prueba::Triangulos(m.mdt)) {
            if (k == 0)
              for (Pt& v : t) v = {v.x + dx, v.y + dy, v.z};
            modelos[k].insert(prueba::Normal(t));
          }
        }
        if (modelos[0] == modelos[1]) return 0;
        std::fprintf(stderr, "the model moved is not the model of the moved input\n");
        return 1;
      },
      false, 60);
}

struct Entrada {
  std::vector<Pt> puntos;
  Lineas lineas;
};

// A build read in plan: its triangles (vertices sorted), its vertices and
// its break edges, and what the library's check finds wrong with it.
struct Plano {
  std::set<std::array<Lugar, 3>> triangulos;
  std::set<Lugar> vertices;
  std::set<Segmento> rupturas;
  std::string defecto;
};

// The build of the input read in plan, moved back by (dx, dy).
Plano EnPlano(const Entrada& e, int dx = 0, int dy = 0) {
  prueba::Modelo m(true);
  (void)m.Run(e.puntos, e.lineas);
  Plano p;
  p.defecto = m.mdt.DefectoDelModelo();
  const CSetTriangulos& set = m.mdt.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    Lugar l[3];
    for (int k = 0; k < 3; ++k) l[k] = {v[k]->x - dx, v[k]->y - dy};
    std::array<Lugar, 3> tri;
    for (int k = 0; k < 3; ++k) {
      tri[static_cast<std::size_t>(k)] = l[k];
      p.vertices.insert(l[k]);
      if (t.Ruptura(k) >= 0) p.rupturas.insert(Ordena(l[k], l[(k + 1) % 3]));
    }
    std::sort(tri.begin(), tri.end());
    p.triangulos.insert(tri);
  }
  return p;
}

// What the build of `otra` (the input reordered, perhaps moved by (dx, dy))
// has that the input's own has not; empty when it is the same model.
std::string OtroModelo(const Plano& base, const Entrada& otra, int dx, int dy) {
  const Plano otro = EnPlano(otra, dx, dy);
  if (!otro.defecto.empty()) return otro.defecto;
  if (otro.triangulos == base.triangulos) return "";
  std::vector<std::array<Lugar, 3>> solo;
  std::set_symmetric_difference(base.triangulos.begin(), base.triangulos.end(), otro.triangulos.begin(),
                                otro.triangulos.end(), std::back_inserter(solo));
  std::vector<Lugar> vertices;
  std::set_symmetric_difference(base.vertices.begin(), base.vertices.end(), otro.vertices.begin(), otro.vertices.end(),
                                std::back_inserter(vertices));
  char texto[200];
  std::snprintf(texto, sizeof texto, "another model: %zu triangles and %zu vertices differ, as (%d, %d) (%d, %d) (%d, %d)",
                solo.size(), vertices.size(), solo[0][0].first, solo[0][0].second, solo[0][1].first, solo[0][1].second,
                solo[0][2].first, solo[0][2].second);
  return texto;
}

// 0 when the input built in `ordenes` orders of its points and lines, each
// also with every line run the other way and each moved by a whole offset,
// gives the model of the input's own build, triangle for triangle; else the
// first fault is printed and 1 returned (in a child, as Comprueba).
int MismoModeloEnCualquierOrden(const Entrada& e, unsigned semilla, int ordenes) {
  return testsupport::run_in_child(
      [&] {
        const Plano base = EnPlano(e);
        if (!base.defecto.empty()) {
          std::fprintf(stderr, "the input's own build: %s\n", base.defecto.c_str());
          return 1;
        }
        std::mt19937 g(semilla);
        for (int k = 0; k < ordenes; ++k) {
          Entrada otra = e;
          std::shuffle(otra.puntos.begin(), otra.puntos.end(), g);
          std::shuffle(otra.lineas.begin(), otra.lineas.end(), g);
          for (int forma = 0; forma < 3; ++forma) {
            Entrada esta = otra;
            if (forma == 1)
              for (auto& l : esta.lineas) std::reverse(l.begin(), l.end());
            const int dx = forma == 2 ? 1000003 : 0, dy = forma == 2 ? -999983 : 0;
            for (Pt& p : esta.puntos) p = {p.x + dx, p.y + dy, p.z};
            for (auto& l : esta.lineas) l = Mueve(l, dx, dy);
            const std::string d = OtroModelo(base, esta, dx, dy);
            if (!d.empty()) {
              std::fprintf(stderr, "order %d (%s): %s\n", k,
                           forma == 1 ? "lines reversed" : forma == 2 ? "moved" : "as given", d.c_str());
              return 1;
            }
          }
        }
        return 0;
      },
      false, 300);
}

// Grids of nearly straight break lines 1 to 3 units apart crossing nearly
// square, at one height or each at its own.
Entrada Rejilla(unsigned semilla, bool alturas) {
  std::mt19937 g(semilla);
  auto entre = [&](int a, int b) { return a + static_cast<int>(g() % static_cast<unsigned>(b - a + 1)); };
  Entrada e;
  const int n = entre(15, 25), largo = entre(200, 800);
  for (int familia = 0; familia < 2; ++familia) {
    int pos = 0;
    for (int k = 0; k < n; ++k) {
      pos += entre(1, 3);
      const int deriva = entre(-40, 40), z = alturas ? entre(1000, 9000) : 5000;
      const Pt a{-largo / 2, pos, z}, b{largo / 2, pos + deriva, z};
      e.lineas.push_back(familia == 0 ? std::vector<Pt>{a, b}
                                      : std::vector<Pt>{{a.y, a.x, z}, {b.y, b.x, z}});
    }
  }
  e.puntos = {{-largo, -largo, 4000}, {largo, -largo, 4000}, {largo, largo, 4000}, {-largo, largo, 4000}};
  return e;
}

// A meandering line digitised twice, each copy off it by a jitter of 0.1
// to 1 unit, rounded.
Entrada DosVeces(unsigned semilla) {
  std::mt19937 g(semilla);
  auto unidad = [&] { return static_cast<double>(g()) / 4294967296.0; };
  std::vector<std::pair<double, double>> base;
  double x = 0, y = 0, rumbo = 6 * unidad();
  for (int k = 0; k < 60; ++k) {
    base.emplace_back(x, y);
    rumbo += 0.4 * (unidad() - 0.5);
    x += 3 + 12 * unidad() * std::cos(rumbo);
    y += 12 * unidad() * std::sin(rumbo);
  }
  Entrada e;
  for (int copia = 0; copia < 2; ++copia) {
    const double a = 0.1 + 0.9 * unidad();
    std::vector<Pt> l;
    for (const auto& [bx, by] : base)
      l.push_back({static_cast<int>(std::lround(bx + a * (2 * unidad() - 1))),
                   static_cast<int>(std::lround(by + a * (2 * unidad() - 1))), 3000 + 200 * copia});
    e.lineas.push_back(l);
  }
  e.puntos = {{-50, -200, 2000}, {800, -200, 2000}, {800, 200, 2000}, {-50, 200, 2000}};
  return e;
}

// Contour lines converging along a cliff: a few units apart at one end,
// one unit or less at the other, each at its own height.
Entrada Acantilado(unsigned semilla) {
  std::mt19937 g(semilla);
  auto unidad = [&] { return static_cast<double>(g()) / 4294967296.0; };
  Entrada e;
  const int n = 5 + static_cast<int>(g() % 4);
  for (int c = 0; c < n; ++c) {
    std::vector<Pt> l;
    for (int k = 0; k <= 40; ++k) {
      const double t = k / 40.0, separacion = 8 * (1 - t) + 0.6 * t;
      l.push_back({static_cast<int>(std::lround(k * 15 + 3 * unidad())),
                   static_cast<int>(std::lround(c * separacion + 2 * std::sin(k / 4.0) + unidad())), 1000 + 100 * c});
    }
    e.lineas.push_back(l);
  }
  e.puntos = {{-30, -30, 900}, {640, -30, 900}, {640, 100, 2000}, {-30, 100, 2000}};
  return e;
}

// Long lines between two far clusters, crossing each other at angles near
// 1e-6 rad, with spot heights in the clusters: `pares` spot heights in each
// cluster, within `radio` of its centre, and `lineas` lines of `vertices`
// vertices, those between the clusters within 1000 units of evenly spaced.
Entrada Racimos(unsigned semilla, int pares, int radio, int lineas, int vertices) {
  std::mt19937 g(semilla);
  auto entre = [&](int a, int b) { return a + static_cast<int>(g() % static_cast<unsigned>(b - a + 1)); };
  Entrada e;
  constexpr int kLejos = 6300000;
  for (int k = 0; k < pares; ++k) {
    e.puntos.push_back({entre(-radio, radio), entre(-radio, radio), entre(1000, 2000)});
    e.puntos.push_back({kLejos + entre(-radio, radio), entre(-radio, radio), entre(1000, 2000)});
  }
  for (int k = 0; k < lineas; ++k) {
    std::vector<Pt> l;
    for (int v = 0; v < vertices; ++v) {
      const int x = static_cast<int>(static_cast<long long>(kLejos) * v / (vertices - 1));
      l.push_back({x + (v == 0 || v + 1 == vertices ? entre(-6, 6) : entre(-1000, 1000)), entre(-6, 6), entre(1000, 2000)});
    }
    e.lineas.push_back(l);
  }
  return e;
}

// Zig-zag lines between two clusters 1e6 to 6.3e6 units apart: each line's
// vertices alternate between the clusters, spread about their centres with
// a sigma of 2 to 30 units, so that the lines cross each other and
// themselves at angles near 1e-6 rad; `puntos` spot heights in the
// clusters. Each line `carril` units across from the one before.
Entrada ZigZag(unsigned semilla, int puntos, int lineas, int vertices, int carril) {
  std::mt19937 g(semilla);
  auto entre = [&](int a, int b) { return a + static_cast<int>(g() % static_cast<unsigned>(b - a + 1)); };
  const int lejos = entre(1000000, 6300000);
  std::normal_distribution<double> dispersion(0.0, entre(2, 30));
  auto en = [&](int racimo) {
    return Pt{racimo * lejos + static_cast<int>(std::lround(dispersion(g))), static_cast<int>(std::lround(dispersion(g))),
              entre(1000, 2000)};
  };
  Entrada e;
  for (int k = 0; k < puntos; ++k) e.puntos.push_back(en(k % 2));
  for (int k = 0; k < lineas; ++k) {
    std::vector<Pt> l;
    const int primero = entre(0, 1);
    for (int v = 0; v < vertices; ++v) {
      l.push_back(en((primero + v) % 2));
      l.back().y += k * carril;
    }
    e.lineas.push_back(l);
  }
  return e;
}

// One break line of 6 to 12 vertices anywhere in a square of 1000 units, so
// that it crosses itself, and the square's corners as spot heights.
Entrada Lazo(unsigned semilla) {
  std::mt19937 g(semilla);
  auto entre = [&](int a, int b) { return a + static_cast<int>(g() % static_cast<unsigned>(b - a + 1)); };
  Entrada e;
  std::vector<Pt> l;
  const int n = entre(6, 12);
  for (int k = 0; k < n; ++k) l.push_back({entre(0, 1000), entre(0, 1000), entre(1000, 2000)});
  e.lineas.push_back(l);
  e.puntos = {{-10, -10, 900}, {1010, -10, 900}, {1010, 1010, 900}, {-10, 1010, 900}};
  return e;
}

// A row of 14 spot heights and two break segments beside it, 500 to 2000
// units off the row and off each other, crossing nothing, with nothing
// within their corridors.
Entrada FilaLejana(unsigned semilla) {
  std::mt19937 g(semilla);
  auto entre = [&](int a, int b) { return a + static_cast<int>(g() % static_cast<unsigned>(b - a + 1)); };
  Entrada e;
  int x = 0;
  for (int k = 0; k < 14; ++k, x += entre(5, 40)) e.puntos.push_back({x, 0, entre(1000, 2000)});
  int y = 0;
  for (int k = 0; k < 2; ++k) {
    y += entre(500, 2000);
    e.lineas.push_back({{entre(-200, x + 200), y + entre(-30, 30), entre(1000, 2000)},
                        {entre(-200, x + 200), y + entre(-30, 30), entre(1000, 2000)}});
  }
  return e;
}
struct Familia {
  const char* nombre;
  Entrada (*genera)(unsigned);
};
// The families of generated input the checks of this file are run on.
const Familia kFamilias[] = {
    {"grid at one height", [](unsigned s) { return Rejilla(s, false); }},
    {"grid at several heights", [](unsigned s) { return Rejilla(s, true); }},
    {"line digitised twice", DosVeces},
    {"contours along a cliff", Acantilado},
    {"lines between far clusters", [](unsigned s) { return Racimos(s, 12, 8, 5, 2); }},
    // The size of a sheet whose crossed pieces were once split without
    // end: 321 spot heights and 18 lines of 143 vertices gave 1,570,182
    // vertices.
    {"many lines between far clusters", [](unsigned s) { return Racimos(s, 160, 40, 18, 8); }},
    {"lines of a few vertices between far clusters", [](unsigned s) { return Racimos(s, 160, 40, 9, 9); }},
};

// A linked model whose break links are given by hand as the pieces a
// build split from drawn segments.
struct ModeloConPiezas : prueba::ModeloAbierto {
  ModeloConPiezas() : prueba::ModeloAbierto(true) {}
  CPuntoMdt* En(const Pt& p) const { return Busca(CCoor3D<int>(p.x, p.y, 0)); }
  static std::uint64_t Clave(const CPuntoMdt* a, const CPuntoMdt* b) {
    const auto u = static_cast<std::uint32_t>(std::min(a->Num(), b->Num()));
    const auto v = static_cast<std::uint32_t>(std::max(a->Num(), b->Num()));
    return (static_cast<std::uint64_t>(u) << 32) | v;
  }
  // Status of the build: each drawn segment (its ends) held by the chain of
  // nodes given, every link of which is recorded as a piece of it.
  int Construye(const std::vector<Pt>& puntos, const std::vector<std::vector<Pt>>& cadenas) {
    Nodera::CDibujo<int> d(&semilla);
    prueba::AnadePuntos(d, puntos);
    int r = Rellena(d, nullptr, true);
    if (r != kMdtOk) return r;
    const CConPasada pasada(*this);
    r = EnlazaLista(nullptr, 0, 0.1);
    if (r != kMdtOk) return r;
    for (const auto& c : cadenas) {
      const Pt& a = c.front();
      const Pt& b = c.back();
      (*pasada).tramosDibujados.push_back(a.x < b.x || (a.x == b.x && a.y < b.y)
                                     ? std::pair{CCoor3D<int>(a.x, a.y, 0), CCoor3D<int>(b.x, b.y, 0)}
                                     : std::pair{CCoor3D<int>(b.x, b.y, 0), CCoor3D<int>(a.x, a.y, 0)});
      (*pasada).PuntosMitad.emplace_back(En(a)->Num(), En(b)->Num(), 0);
      for (std::size_t k = 0; k + 1 < c.size(); ++k) {
        CPuntoMdt* x = En(c[k]);
        CPuntoMdt* y = En(c[k + 1]);
        x->InsertaRuptura(y->Num(), 0);
        y->InsertaRuptura(x->Num(), 0);
        if (c.size() > 2) (*pasada).RegistroPorMitad[Clave(x, y)] = (*pasada).PuntosMitad.size() - 1;
      }
    }
    ConservaPorVolteo();
    NombraFueraDelPasillo();
    r = GenerarMDT(0, nullptr);
    return r == kMdtOk && RupturasNoConservadas() > 0 ? kMdtRupturaSinLados : r;
  }
};

// A segment held only through a node far off it keeps no break edge there:
// it is entered again straight, or, where a break segment crosses its
// course, dropped and named, with full stops whatever the locale. The
// model is Delaunay off the break lines left.
TEST(TriangulacionCorredor, AChainOffTheCorridorIsRoutedAgainOrDroppedAndTheModelStaysDelaunay) {
  std::vector<Pt> puntos{{3100, 1600, 1500}};
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) puntos.push_back({1000 * i + (j % 2) * 300, 1000 * j, 1000 + 10 * i + j});
  // 0,2000 to 6000,2000 by way of 3300,1000, 1000 units off it.
  const std::vector<Pt> desviada = {{0, 2000}, {3300, 1000}, {6000, 2000}};
  const std::vector<Pt> cruzada = {{3300, 3000}, {3100, 1600}};
  const std::string nombre =
      "Tramo de línea de ruptura que no se puede conservar en el MDT: (0.000, 20.000) - (60.000, 20.000)";
  const struct {
    const char* caso;
    std::vector<std::vector<Pt>> cadenas;
    int estado;
    std::vector<std::string> nombrados;
  } casos[] = {
      {"alone", {desviada}, kMdtOk, {}},
      {"its course crossed", {desviada, cruzada}, kMdtRupturaSinLados, {nombre}},
  };
  for (const auto& c : casos) {
    ModeloConPiezas m;
    {
      // The Spanish locale for the build of the crossed course.
      std::optional<prueba::ConComaDecimal> locale;
      if (!c.nombrados.empty()) {
        locale.emplace();
        ASSERT_TRUE(locale->puesta) << "the es_ES.UTF-8 locale is missing (locales-all)";
      }
      EXPECT_EQ(m.Construye(puntos, c.cadenas), c.estado) << c.caso;
    }
    EXPECT_EQ(m.TramosNoConservados(), c.nombrados) << c.caso;
    Lineas dibujadas;
    for (const auto& cadena : c.cadenas) dibujadas.push_back({cadena.front(), cadena.back()});
    EXPECT_EQ(Revisa(m, c.estado, puntos, dibujadas), "") << c.caso;
  }
}

// Seeds beyond those of the suite's other tests; each input is also moved
// by a whole offset. Under the address sanitizer (CON_ASAN), where a build
// costs several times what it costs plainly, only the first ten seeds.
TEST(TriangulacionCorredor, GeneratedBreakLinesAreHeldWithinTwoUnitsOrNamed) {
#ifdef CON_ASAN
  const std::pair<unsigned, unsigned> tandas[] = {{91001, 91011}};
#else
  const std::pair<unsigned, unsigned> tandas[] = {{91001, 91011}, {92001, 92031}};
#endif
  for (const Familia& f : kFamilias)
    for (const auto& [desde, hasta] : tandas)
      for (unsigned semilla = desde; semilla < hasta; ++semilla) {
        const Entrada e = f.genera(semilla);
        EXPECT_EQ(Comprueba(e.puntos, e.lineas, 1000003, -999983), 0) << f.nombre << ", seed " << semilla;
      }
}

// Points and lines entered in other orders, the lines run either way, and
// the sheet moved by a whole offset give one model, triangle for triangle:
// the crossings, the guards around them and the splits are placed from the
// lines whatever order and direction they come in (the heights where lines
// meet at their vertices, which steer the guards, and the segment a piece
// on several lines is split against, too), and ties between points on one
// circle are taken by one rule on every path (the triangulation, the
// relinking around split points and the flips that enter break segments).
// Under the address sanitizer (CON_ASAN), where a build costs several times
// what it costs plainly, four seeds.
TEST(TriangulacionCorredor, EveryOrderOfPointsAndLinesGivesOneModel) {
#ifdef CON_ASAN
  const std::pair<unsigned, unsigned> tandas[] = {{93001, 93002}, {96001, 96002}, {97001, 97003}};
#else
  const std::pair<unsigned, unsigned> tandas[] = {{93001, 93005}, {96001, 96005}, {97001, 97011}};
#endif
  for (const Familia& f : kFamilias)
    for (const auto& [desde, hasta] : tandas)
      for (unsigned semilla = desde; semilla < hasta; ++semilla)
        EXPECT_EQ(MismoModeloEnCualquierOrden(f.genera(semilla), semilla, 5), 0) << f.nombre << ", seed " << semilla;
}

}  // namespace

namespace {

// The plan places of the model's vertices and its break edges, each edge by
// its ends in plan order.
struct Forma {
  std::set<Lugar> vertices;
  std::set<Segmento> rupturas;
  bool operator==(const Forma&) const = default;
};
Forma FormaDe(const CTriangulacion& m) {
  Forma f;
  const CSetTriangulos& set = m.GetTriangulos();
  for (unsigned int i = 0; i < set.size(); ++i) {
    const CTriangulo& t = *set.at(i);
    const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
    for (int k = 0; k < 3; ++k) {
      f.vertices.insert({v[k]->x, v[k]->y});
      if (t.Ruptura(k) >= 0) f.rupturas.insert(Ordena({v[k]->x, v[k]->y}, {v[(k + 1) % 3]->x, v[(k + 1) % 3]->y}));
    }
  }
  return f;
}

}  // namespace

// Every self-crossing of a lone break line is a vertex: the line is held
// whole, with status 1, and adding a line far away adds that line alone
// (the build once entered a line's own crossings only with another line).
TEST(TriangulacionCorredor, ALoneLineCrossingItselfIsHeldWhole) {
  // 8 vertices, crossing itself 5 times.
  const Entrada ocho{{{-10, -10, 900}, {1010, -10, 900}, {1010, 1010, 900}, {-10, 1010, 900}},
                     {{{500, 300, 1000}, {500, 500, 1100}, {0, 200, 1200}, {900, 900, 1300}, {200, 100, 1400},
                       {400, 800, 1500}, {900, 200, 1600}, {1000, 200, 1700}}}};
  ASSERT_EQ(Cruces(ocho.lineas), 5u);
  EXPECT_EQ(Comprueba(ocho.puntos, ocho.lineas, 1000003, -999983, true), 0);
  for (unsigned semilla = 93001; semilla < 93041; ++semilla) {
    const Entrada e = Lazo(semilla);
    EXPECT_EQ(Comprueba(e.puntos, e.lineas, 1000003, -999983, true), 0) << "seed " << semilla;
  }
  // The model of the line alone, and with a line far off.
  for (const Entrada& e : {ocho, Lazo(93001), Lazo(93002)}) {
    Forma formas[2];
    for (int k = 0; k < 2; ++k) {
      Lineas l = e.lineas;
      if (k == 1) l.push_back({{500000, 500000, 1000}, {500100, 500000, 1000}});
      prueba::Modelo m(true);
      ASSERT_EQ(m.Run(e.puntos, l), kMdtOk);
      formas[k] = FormaDe(m.mdt);
    }
    formas[1].vertices.erase({500000, 500000});
    formas[1].vertices.erase({500100, 500000});
    formas[1].rupturas.erase(Ordena({500000, 500000}, {500100, 500000}));
    EXPECT_EQ(formas[0].vertices, formas[1].vertices);
    EXPECT_EQ(formas[0].rupturas, formas[1].rupturas);
  }
}

// A break segment that crosses nothing and has nothing within its corridor
// is always held: two segments beside a row of spot heights, far off it.
TEST(TriangulacionCorredor, SegmentsThatCrossNothingBesideARowAreHeld) {
  for (unsigned semilla = 94001; semilla < 94401; ++semilla) {
    const Entrada e = FilaLejana(semilla);
    EXPECT_EQ(Comprueba(e.puntos, e.lineas, 1000003, -999983, true), 0) << "seed " << semilla;
  }
}

// Zig-zag lines between far clusters, which once split without end (98
// spot heights and 7 lines of 95 vertices gave 814,751 vertices; that size
// is measured by bench_mdt_rupturas) and reported the same crossing many
// times over: every input stays within
// 3 x (points + 5 x crossings) vertices, each place reported once, and
// every segment held within its corridor, as a constrained triangulation
// holds them all, wherever the sheet lies.
TEST(TriangulacionCorredor, ZigZagsBetweenFarClustersStayWithinTheBound) {
  const struct {
    int puntos, lineas, vertices, carril;
    unsigned desde, hasta;
  } formas[] = {
      {10, 5, 31, 0, 95101, 95111},
      {10, 5, 31, 1000, 95151, 95161},
      {20, 4, 12, 0, 95201, 95231},
      {38, 15, 20, 1000, 95301, 95303},
  };
  for (const auto& f : formas)
    for (unsigned semilla = f.desde; semilla < f.hasta; ++semilla) {
      const Entrada e = ZigZag(semilla, f.puntos, f.lineas, f.vertices, f.carril);
      EXPECT_EQ(Comprueba(e.puntos, e.lineas, 1000003, -999983, true), 0)
          << f.puntos << " points, " << f.lineas << " lines of " << f.vertices << ", seed " << semilla;
    }
}


