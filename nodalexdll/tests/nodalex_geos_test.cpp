// The faces of a generated parcel network against GEOS's polygonizer: the
// same faces, the same areas, the same holes, and every centroid inside its
// face.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fixtures_nodalex.h"
#include "red_parcelas.h"

namespace {

// One face found by GEOS. Both pointers are borrowed from the Geos object that made them, so a
// Cara must not outlive it.
struct Cara {
  double area_exterior = 0;  // square metres at 100 units a metre
  int huecos = 0;
  // Points into the collection returned by the polygonizer and is freed with it, so it is never
  // destroyed or registered on its own.
  GEOSGeometry* cara = nullptr;      // the face, holes included
  GEOSGeometry* exterior = nullptr;  // the face without its holes
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Owns a GEOS context and the geometries handed to guarda, which stay valid until the destructor
// runs.
class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  ~Geos() {
    // Geometries go before the context, because destroying them needs a live handle.
    for (auto* g : propias_) GEOSGeom_destroy_r(h_, g);
    GEOS_finish_r(h_);
  }
  GEOSContextHandle_t h() const { return h_; }
  GEOSGeometry* guarda(GEOSGeometry* g) {
    propias_.push_back(g);
    return g;
  }

  // Drops z. The line string takes over the sequence, but the result is not registered here: the
  // caller passes it to guarda.
  GEOSGeometry* linea(const std::vector<vexo::Point>& puntos) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(puntos.size()), 2);
    for (unsigned i = 0; i < puntos.size(); ++i) GEOSCoordSeq_setXY_r(h_, s, i, puntos[i].x, puntos[i].y);
    return GEOSGeom_createLineString_r(h_, s);
  }

  GEOSGeometry* punto(double x, double y) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h_, 1, 2);
    GEOSCoordSeq_setXY_r(h_, s, 0, x, y);
    return guarda(GEOSGeom_createPoint_r(h_, s));
  }

  // Polygonizing leaves the input lines with the caller, so they are registered like the resulting
  // collection. The faces returned point into that collection.
  std::vector<Cara> poligoniza(const red_parcelas::Red& red) {
    std::vector<GEOSGeometry*> lineas;
    for (const auto& l : red.lineas) lineas.push_back(guarda(linea(l)));
    GEOSGeometry* caras = guarda(GEOSPolygonize_r(h_, lineas.data(), static_cast<unsigned>(lineas.size())));
    std::vector<Cara> salida;
    for (int i = 0; i < GEOSGetNumGeometries_r(h_, caras); ++i) {
      const GEOSGeometry* g = GEOSGetGeometryN_r(h_, caras, i);
      Cara c;
      c.cara = const_cast<GEOSGeometry*>(g);
      c.huecos = GEOSGetNumInteriorRings_r(h_, g);
      // The face owns its ring and createPolygon takes ownership of its shell, so the shell has to
      // be a clone.
      GEOSGeometry* anillo = GEOSGeom_clone_r(h_, GEOSGetExteriorRing_r(h_, g));
      c.exterior = guarda(GEOSGeom_createPolygon_r(h_, anillo, nullptr, 0));
      GEOSArea_r(h_, c.exterior, &c.area_exterior);
      // A metre is 100 units, so a square unit is 0.0001 square metres: a 1000 x 1000 square gives
      // 1,000,000 x 0.0001 = 100.
      c.area_exterior *= 0.0001;
      GEOSGeom_getXMin_r(h_, g, &c.xmin);
      GEOSGeom_getYMin_r(h_, g, &c.ymin);
      GEOSGeom_getXMax_r(h_, g, &c.xmax);
      GEOSGeom_getYMax_r(h_, g, &c.ymax);
      salida.push_back(c);
    }
    return salida;
  }

 private:
  GEOSContextHandle_t h_;
  std::vector<GEOSGeometry*> propias_;
};

struct Registro {
  topo::CabeceraPoligono c;
  std::vector<int32_t> refs;
};

// Reading stops at the first result other than kRead; the at_end check then fails the test if that
// was not the end of the file.
std::vector<Registro> lee_topologia(const std::string& ruta) {
  const std::string bytes = testsupport::read_file(ruta);
  topo::Reader lector(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<Registro> registros;
  Registro r;
  while (lector.record(r.c, r.refs) == topo::Reader::Result::kRead) registros.push_back(r);
  EXPECT_TRUE(lector.at_end());
  return registros;
}

TEST(NodalexFrenteAGeos, CarasAreasHuecosYCentroidesDeUnaRedGenerada) {
  red_parcelas::Opciones o;
  o.columnas = 40;
  o.filas = 30;
  const red_parcelas::Red red = red_parcelas::genera(o);
  fixtures::Trabajo t;
  const auto datos = red_parcelas::dibujo(red);
  testsupport::write_file(t.dibujo(), std::string(reinterpret_cast<const char*>(datos.data()), datos.size()));
  testsupport::write_file(t.lista(), "100\r\n200\r\n");
  const fixtures::Llamada l = t.ejecuta(1, 1, 1);
  ASSERT_EQ(l.resultado, 0);

  Geos geos;
  const std::vector<Cara> caras = geos.poligoniza(red);
  const std::vector<Registro> registros = lee_topologia(t.topologia());
  std::vector<const Registro*> poligonos;
  for (const auto& r : registros) {
    if (r.c.type == topo::kTypePolygon) poligonos.push_back(&r);
  }
  // Fatal on a mismatch, since the area loop below uses one index for both lists.
  ASSERT_EQ(poligonos.size(), caras.size());

  // Areas, as sorted lists: the stored order is by area, largest first.
  std::vector<double> nuestras, suyas;
  for (const auto* p : poligonos) nuestras.push_back(p->c.area);
  for (const auto& c : caras) suyas.push_back(c.area_exterior);
  // Walking backwards, ascending means the file's order never increases. This has to be checked
  // before the sort below destroys that order.
  EXPECT_TRUE(std::is_sorted(nuestras.rbegin(), nuestras.rend()));
  std::sort(nuestras.begin(), nuestras.end());
  std::sort(suyas.begin(), suyas.end());
  for (std::size_t i = 0; i < suyas.size(); ++i) EXPECT_NEAR(nuestras[i], suyas[i], 1e-6 * suyas[i]) << i;

  // Each polygon against the GEOS face whose outer ring holds its interior
  // point (which may lie in one of the polygon's holes) and whose area is
  // nearest: same area, same number of holes; its centroid inside that face,
  // holes excluded.
  std::map<int32_t, vexo::Point> textos;
  {
    const auto registros_dibujo = vexo::read_records(datos);
    for (const auto& r : registros_dibujo) {
      // References are the record's byte offset plus one, so a record at offset 0 is referenced as
      // 1.
      if (r.header.kind == vexo::kKindText) textos[static_cast<int32_t>(r.offset + 1)] = r.points[0];
    }
  }
  int con_centroide = 0;
  int huecos = 0;
  for (const auto* p : poligonos) {
    huecos += p->c.hole_count;
    const double x = p->c.interior_x, y = p->c.interior_y;
    GEOSGeometry* q = geos.punto(x, y);
    const Cara* mejor = nullptr;
    for (const Cara& c : caras) {
      // Cheap box test that spares most GEOS calls; holes lie within the outer ring, so the face's
      // box serves for it too.
      if (x < c.xmin || x > c.xmax || y < c.ymin || y > c.ymax) continue;
      // Contains gives 1 for true, 0 for false and 2 on an exception; a point on the ring itself
      // is not contained.
      if (GEOSContains_r(geos.h(), c.exterior, q) != 1) continue;
      // An island's point also lies inside the outer ring of the face around it. For an island of
      // 100 in a face of 10000, the differences are 0 and 9900, so the island wins.
      if (mejor == nullptr ||
          std::fabs(c.area_exterior - p->c.area) < std::fabs(mejor->area_exterior - p->c.area)) {
        mejor = &c;
      }
    }
    ASSERT_NE(mejor, nullptr) << "interior point outside every face";
    EXPECT_NEAR(p->c.area, mejor->area_exterior, 1e-6 * mejor->area_exterior);
    EXPECT_EQ(p->c.hole_count, mejor->huecos);
    if (p->c.centroid != topo::kNoCentroid) {
      ++con_centroide;
      // Checked first because operator[] would insert a default point for an unknown reference.
      ASSERT_TRUE(textos.contains(p->c.centroid));
      const vexo::Point& tp = textos[p->c.centroid];
      // Uses the face with its holes cut out, so a text inside an island does not pass as the
      // centroid of the surrounding polygon.
      EXPECT_EQ(GEOSContains_r(geos.h(), mejor->cara, geos.punto(tp.x, tp.y)), 1);
    }
  }
  EXPECT_GT(huecos, 0) << "the network should hold islands";
  // Every text lies in some face: none is stray, every one is taken.
  EXPECT_EQ(l.errcen, 0);
  EXPECT_EQ(con_centroide, static_cast<int>(red.textos.size()));
  // With the NOCEN switch on, the counter must equal the number of polygons left without a text.
  EXPECT_EQ(l.nocen, static_cast<int>(poligonos.size()) - con_centroide);
}

}  // namespace
