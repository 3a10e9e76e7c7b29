// Crossings of a generated network against GEOS noding: the crossing
// markers fall on GEOS's crossing points, one each, and cutting the lines at
// their crossings gives the pieces the noding implies.
#include <geos_c.h>

#include <cmath>
#include <map>
#include <random>

#include "segmaru_prueba.h"

namespace {

using prueba::Llamada;
using vexo::Point;

double distancia_a_segmento(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  double t = l2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Random walks in general position: every vertex lies at least `margen`
// units from every segment that does not end at it, so no crossing falls on
// or next to a vertex.
std::vector<std::vector<Point>> red_en_posicion_general(std::mt19937& azar, int lineas, double margen) {
  std::uniform_int_distribution<int> inicio(0, 150000);
  std::uniform_int_distribution<int> paso(-6000, 6000);
  std::uniform_int_distribution<int> num(2, 12);
  std::vector<std::vector<Point>> red;
  while (static_cast<int>(red.size()) < lineas) {
    std::vector<Point> l{{inicio(azar), inicio(azar), 0}};
    const int n = num(azar);
    for (int k = 1; k < n; ++k) l.push_back({l.back().x + paso(azar), l.back().y + paso(azar), k * 10});
    auto lejos = [&](const std::vector<Point>& a, const std::vector<Point>& b, bool misma) {
      for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t s = 0; s + 1 < b.size(); ++s) {
          if (misma && (i == s || i == s + 1)) continue;
          if (distancia_a_segmento(a[i], b[s], b[s + 1]) < margen) return false;
        }
      }
      return true;
    };
    bool vale = lejos(l, l, true);
    for (const auto& otra : red) vale = vale && lejos(l, otra, false) && lejos(otra, l, false);
    if (vale) red.push_back(std::move(l));
  }
  return red;
}

// The crossing points of the noded network: the points where three or more
// noded edges end.
std::vector<std::pair<double, double>> cruces_geos(const std::vector<std::vector<Point>>& red) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::vector<GEOSGeometry*> lineas;
  for (const auto& l : red) {
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, static_cast<unsigned>(l.size()), 2);
    for (std::size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(g, cs, static_cast<unsigned>(i), l[i].x, l[i].y);
    lineas.push_back(GEOSGeom_createLineString_r(g, cs));
  }
  GEOSGeometry* todas = GEOSGeom_createCollection_r(g, GEOS_MULTILINESTRING, lineas.data(),
                                                    static_cast<unsigned>(lineas.size()));
  GEOSGeometry* nodos = GEOSNode_r(g, todas);
  std::map<std::pair<double, double>, int> grado;
  for (int i = 0; i < GEOSGetNumGeometries_r(g, nodos); ++i) {
    const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(g, GEOSGetGeometryN_r(g, nodos, i));
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(g, cs, &n);
    for (unsigned k : {0u, n - 1}) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(g, cs, k, &x, &y);
      ++grado[{x, y}];
    }
  }
  GEOSGeom_destroy_r(g, nodos);
  GEOSGeom_destroy_r(g, todas);
  GEOS_finish_r(g);
  std::vector<std::pair<double, double>> cruces;
  for (const auto& [p, n] : grado) {
    if (n >= 3) cruces.push_back(p);
  }
  return cruces;
}

class ComparacionGeos : public prueba::Segmaru {
 protected:
  void SetUp() override {
    Segmaru::SetUp();
    // The first network (from a fixed seed on) whose distinct crossings stay
    // more than 3 units apart, so that no two share a marker.
    for (unsigned semilla = 4242; semilla < 4342 && !separados(); ++semilla) {
      std::mt19937 azar(semilla);
      red_ = red_en_posicion_general(azar, 160, 4);
      cruces_ = cruces_geos(red_);
    }
    ASSERT_TRUE(separados());
    std::string texto;
    for (const auto& l : red_) {
      texto += "record code=\"1\"\n";
      for (const Point& p : l) {
        texto += " point " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
      }
      texto += "end\n";
    }
    dibujo(texto);
    lista("1\n");
  }

  bool separados() const {
    if (red_.empty()) return false;
    for (std::size_t i = 0; i < cruces_.size(); ++i) {
      for (std::size_t j = i + 1; j < cruces_.size(); ++j) {
        if (std::hypot(cruces_[i].first - cruces_[j].first, cruces_[i].second - cruces_[j].second) <= 3) return false;
      }
    }
    return true;
  }

  std::vector<std::vector<Point>> red_;
  std::vector<std::pair<double, double>> cruces_;
};

TEST_F(ComparacionGeos, UnaMarcaEnCadaCruceDeGeos) {
  ASSERT_GT(cruces_.size(), 100u);
  Llamada l;
  l.cruces = 1;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(static_cast<std::size_t>(r.n1), cruces_.size());
  const auto m = marcas();
  ASSERT_EQ(m.size(), cruces_.size());
  for (const auto& [x, y] : cruces_) {
    int cerca = 0;
    for (const vexo::Record& marca : m) {
      if (std::abs(marca.points[0].x - x) < 1.5 && std::abs(marca.points[0].y - y) < 1.5) ++cerca;
    }
    EXPECT_EQ(cerca, 1) << x << " " << y;
  }
}

// Each crossing cuts two lines (or one line twice): as many live pieces as
// lines plus twice the crossings, and no free end at a crossing.
TEST_F(ComparacionGeos, CortarEnLosCrucesDaLosTrozosDeLaRedNodada) {
  Llamada l;
  l.particion = -1;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  std::size_t vivos = 0;
  for (const vexo::Record& rec : registros()) vivos += rec.header.status == '=' ? 1 : 0;
  EXPECT_EQ(vivos, red_.size() + 2 * cruces_.size());
  EXPECT_EQ(static_cast<std::size_t>(r.n2), 2 * red_.size());
}

}  // namespace
