// The shapefile writer of the BTA translation, its files read back by
// shpdump and ogrinfo and by the codec.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <signal.h>
#include <unistd.h>

#include "bta/fichero_shp.h"
#include "shp/codec.h"
#include "test_support.h"
#include "vfs/atomic_set.h"

namespace {

using testsupport::run_command;
using R = CFicheroSHP::Resultado;

// An element of the given kind over the points, its extents computed.
template <class E = CLineaVexo>
E elemento(std::vector<CPuntoVexo> puntos) {
  E e;
  e.puntos = std::move(puntos);
  // An element without points leaves here with its extents as its constructor set them, since the
  // lines below read puntos[0].
  if (e.puntos.empty()) return e;
  // The extents start from the first point, not from zero: otherwise an element lying wholly at x
  // = 200 to 210 would get an Xmin of 0.
  e.Xmin = e.Xmax = e.puntos[0].x;
  e.Ymin = e.Ymax = e.puntos[0].y;
  e.Zmin = e.Zmax = e.puntos[0].z;
  for (const CPuntoVexo& p : e.puntos) {
    e.Xmin = std::min(e.Xmin, p.x), e.Xmax = std::max(e.Xmax, p.x);
    e.Ymin = std::min(e.Ymin, p.y), e.Ymax = std::max(e.Ymax, p.y);
    e.Zmin = std::min(e.Zmin, p.z), e.Zmax = std::max(e.Zmax, p.z);
  }
  return e;
}

// The four corners run counter-clockwise from (x0, y0), and `horario` reverses the list, which
// also moves the start: cuadrado(10, 10, 10, true) gives (10,20), (20,20), (20,10), (10,10). The
// ring is left open, so a test that wants it closed repeats the first point itself.
std::vector<CPuntoVexo> cuadrado(double x0, double y0, double lado, bool horario, double z = 5.0) {
  std::vector<CPuntoVexo> p{{x0, y0, z}, {x0 + lado, y0, z}, {x0 + lado, y0 + lado, z}, {x0, y0 + lado, z}};
  if (horario) std::reverse(p.begin(), p.end());
  return p;
}

// Shoelace sum over one part: twice its signed area, positive when the ring runs counter-clockwise
// and negative when clockwise. A counter-clockwise square of side 10 gives 200. No term joins the
// last point to the first, so the ring must already be closed.
double doble_area(const shp::Shape& s, std::size_t parte) {
  const std::size_t a = static_cast<std::size_t>(s.parts[parte]);
  // A part ends where the next one starts; the last part has no successor and ends with the point
  // list.
  const std::size_t b = parte + 1 < s.parts.size() ? static_cast<std::size_t>(s.parts[parte + 1]) : s.points.size();
  double suma = 0.0;
  for (std::size_t i = a; i + 1 < b; ++i) suma += s.points[i].x * s.points[i + 1].y - s.points[i + 1].x * s.points[i].y;
  return suma;
}

class FicheroShp : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing tool is reported as such
  // and not as a wrong shapefile.
  void SetUp() override {
    ASSERT_TRUE(testsupport::have_program("shpdump"));
    ASSERT_TRUE(testsupport::have_program("ogrinfo"));
  }
  std::string ruta(const char* ext) const { return dir_.file(std::string("tabla") + ext); }
  // A non-zero exit is noted without stopping the test, and the output is still returned so that
  // the caller's own checks can print it.
  std::string herramienta(std::vector<std::string> argv) {
    const auto r = run_command(argv);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  // The shapes of the main file, in record order, decoded by the codec.
  std::vector<shp::Shape> formas() {
    const std::string b = testsupport::read_file(ruta(".shp"));
    std::vector<shp::Shape> salida;
    // The walk goes from record header to record header and stops when fewer than the 8 bytes of a
    // header remain.
    for (std::size_t at = shp::kHeaderSize; at + 8 <= b.size();) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
      const shp::RecordHeader rh = shp::decode_record_header(std::span<const unsigned char, 8>(p, 8));
      // Content lengths are counted in 16-bit words, hence the doubling: a PointZ record says 18
      // and holds 36 bytes.
      const auto s = shp::decode_content({p + 8, static_cast<std::size_t>(rh.content_length) * 2});
      EXPECT_TRUE(s.has_value());
      // A record that cannot be decoded fails the test but is left out of the result; the walk
      // still steps over it by its header's length, so later records are read at their right
      // places.
      if (s) salida.push_back(*s);
      at += 8 + static_cast<std::size_t>(rh.content_length) * 2;
    }
    return salida;
  }
  // A file of one record holding the polygon's rings exactly as they come.
  std::string sin_girar(const CComplejoVexoConHuecos& e) {
    shp::Shape s;
    s.type = shp::kPolygonZ;
    s.xmin = e.Xmin, s.ymin = e.Ymin, s.xmax = e.Xmax, s.ymax = e.Ymax;
    // The part's start is noted before its points go in, and the first point is repeated at the
    // end to close the ring. The direction is kept as given. A ring needs at least one point here,
    // because the closing line reads the one at the part's start.
    auto anade = [&](const CElementoVexo& a) {
      s.parts.push_back(static_cast<int32_t>(s.points.size()));
      for (const CPuntoVexo& p : a.puntos) s.points.push_back({p.x, p.y, p.z});
      s.points.push_back(s.points[static_cast<std::size_t>(s.parts.back())]);
    };
    anade(e);
    for (const auto& h : e.huecos) anade(*h);
    const auto contenido = shp::encode_content(s);
    // Room for both headers is kept in front of the content and filled below, once the lengths
    // they carry are known.
    std::string bytes(shp::kHeaderSize + shp::kRecordHeaderSize, '\0');
    bytes.append(contenido.begin(), contenido.end());
    shp::Header h;
    h.shape_type = shp::kPolygonZ;
    // Lengths in the headers are in 16-bit words and count the header itself.
    h.file_length = static_cast<int32_t>(bytes.size() / 2);
    h.box = {e.Xmin, e.Ymin, e.Xmax, e.Ymax, e.Zmin, e.Zmax, 0, 0};
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    shp::encode_header(h, std::span<unsigned char, 100>(p, 100));
    shp::encode_record_header({1, static_cast<int32_t>(contenido.size() / 2)}, std::span<unsigned char, 8>(p + 100, 8));
    std::string indice(shp::kHeaderSize + shp::kIndexEntrySize, '\0');
    auto* q = reinterpret_cast<unsigned char*>(indice.data());
    // The index shares the main file's header but for the length, so the same Header is encoded
    // again with this one field changed.
    h.file_length = static_cast<int32_t>(indice.size() / 2);
    shp::encode_header(h, std::span<unsigned char, 100>(q, 100));
    // The single record starts right after the 100-byte file header, which is word 50.
    shp::encode_index_entry({50, static_cast<int32_t>(contenido.size() / 2)}, std::span<unsigned char, 8>(q + 100, 8));
    // shapelib opens a .shp together with the .shx of the same base name, so the index has to be
    // there for shpdump to read the file.
    testsupport::write_file(dir_.file("sin_girar.shx"), indice);
    // This local string hides the fixture's ruta() for the rest of the method.
    const std::string ruta = dir_.file("sin_girar.shp");
    testsupport::write_file(ruta, bytes);
    return ruta;
  }
  testsupport::TempDir dir_;
};

TEST_F(FicheroShp, PointZHeadersAndIndexAfterEachRecord) {
  {
    // The pair of one record, as flushed.
    CFicheroSHP uno;
    ASSERT_TRUE(uno.Abre(dir_.path(), "tabla", shp::kPointZ));
    ASSERT_EQ(uno.EscribeElemento(elemento({{12.34, 4056.78, 9.0}})), R::escrito);
    ASSERT_TRUE(uno.Confirma());
    const std::string b = testsupport::read_file(ruta(".shp"));
    const std::string x = testsupport::read_file(ruta(".shx"));
    // 100 bytes of file header, 8 of record header and 36 of content make 144; the index has its
    // 100-byte header and one entry of 8.
    ASSERT_EQ(b.size(), 144u);
    ASSERT_EQ(x.size(), 108u);
    const auto hs = shp::decode_header(std::span<const unsigned char, 100>(reinterpret_cast<const unsigned char*>(b.data()), 100));
    const auto hx = shp::decode_header(std::span<const unsigned char, 100>(reinterpret_cast<const unsigned char*>(x.data()), 100));
    ASSERT_TRUE(hs && hx);
    // The same sizes in 16-bit words: 144 / 2 and 108 / 2.
    EXPECT_EQ(hs->file_length, 72);
    EXPECT_EQ(hx->file_length, 54);
    EXPECT_EQ(hs->box, hx->box);
    // Exact comparison is right here: coordinates are stored as 8-byte doubles, so 12.34 comes
    // back bit for bit.
    EXPECT_EQ(hs->box.xmin, 12.34);
    EXPECT_EQ(hs->box.zmax, 9.0);
    const auto e = shp::decode_index_entry(std::span<const unsigned char, 8>(reinterpret_cast<const unsigned char*>(x.data()) + 100, 8));
    // Offset 50 is the end of the file header in words; 18 words are the 4-byte shape type and
    // four doubles, 4 + 32 = 36 bytes.
    EXPECT_EQ(e, (shp::IndexEntry{50, 18}));
  }
  CFicheroSHP shp;
  // Opens the same name again, so confirming this writer must replace the one-record pair made
  // above.
  ASSERT_TRUE(shp.Abre(dir_.path(), "tabla", shp::kPointZ));
  ASSERT_EQ(shp.EscribeElemento(elemento({{12.34, 4056.78, 9.0}})), R::escrito);
  // A text contributes its insertion point only.
  auto texto = elemento<CTextoVexo>({{-1.5, 2.5, 3.0}});
  texto.texto = "Rio";
  ASSERT_EQ(shp.EscribeElemento(texto), R::escrito);
  EXPECT_EQ(shp.registros(), 2);
  ASSERT_TRUE(shp.Confirma());

  const std::string volcado = herramienta({"shpdump", ruta(".shp")});
  EXPECT_NE(volcado.find("Shapefile Type: PointZ   # of Shapes: 2"), std::string::npos) << volcado;
  EXPECT_NE(volcado.find("Shape:1 (PointZ)"), std::string::npos) << volcado;
  EXPECT_NE(volcado.find("12.34"), std::string::npos) << volcado;
  EXPECT_NE(volcado.find("4056.78"), std::string::npos) << volcado;
  const std::string ogr = herramienta({"ogrinfo", "-ro", "-al", ruta(".shp")});
  // The fourth number is the measure, which the elements do not carry and which is expected as 0.
  EXPECT_NE(ogr.find("POINT ZM (12.34 4056.78 9 0)"), std::string::npos) << ogr;
  EXPECT_NE(ogr.find("POINT ZM (-1.5 2.5 3 0)"), std::string::npos) << ogr;
  EXPECT_NE(ogr.find("Feature Count: 2"), std::string::npos) << ogr;
}

TEST_F(FicheroShp, PolyLineZIsOnePartWithItsHeights) {
  CFicheroSHP shp;
  // The folder is given with a trailing slash here; the pair must still land where ruta() looks
  // for it.
  ASSERT_TRUE(shp.Abre(dir_.path() + "/", "tabla", shp::kPolyLineZ));
  ASSERT_EQ(shp.EscribeElemento(elemento({{0, 0, 1}, {10, 0, 2}, {10, 5, 3}})), R::escrito);
  ASSERT_TRUE(shp.Confirma());
  const std::string ogr = herramienta({"ogrinfo", "-ro", "-al", ruta(".shp")});
  EXPECT_NE(ogr.find("LINESTRING ZM (0 0 1 0,10 0 2 0,10 5 3 0)"), std::string::npos) << ogr;
  EXPECT_NE(ogr.find("Geometry: 3D Measured Line String"), std::string::npos) << ogr;
}

TEST_F(FicheroShp, PolygonRingsAreClosedAndTurnedOuterClockwiseHolesCounterClockwise) {
  CFicheroSHP shp;
  ASSERT_TRUE(shp.Abre(dir_.path(), "tabla", shp::kPolygonZ));
  // Outer ring counter-clockwise and open, holes clockwise: all must be turned.
  auto poligono = elemento<CComplejoVexoConHuecos>(cuadrado(0, 0, 100, false));
  poligono.huecos.push_back(std::make_unique<CLineaVexo>(elemento(cuadrado(10, 10, 10, true))));
  poligono.huecos.push_back(std::make_unique<CLineaVexo>(elemento(cuadrado(50, 50, 10, false))));
  // Three open rings of four points. Closing adds one to each when they are written, which gives
  // the 15 points and the part starts 0, 5 and 10 checked below.
  EXPECT_EQ(poligono.NumeroDePuntos(), 12u);
  ASSERT_EQ(shp.EscribeElemento(poligono), R::escrito);
  // A line element becomes one ring; it is already closed here.
  auto linea = cuadrado(200, 0, 10, true);
  linea.push_back(linea.front());
  ASSERT_EQ(shp.EscribeElemento(elemento(linea)), R::escrito);
  ASSERT_TRUE(shp.Confirma());

  const auto f = formas();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].parts, (std::vector<int32_t>{0, 5, 10}));
  EXPECT_EQ(f[0].points.size(), 15u);
  EXPECT_LT(doble_area(f[0], 0), 0.0);
  EXPECT_GT(doble_area(f[0], 1), 0.0);
  EXPECT_GT(doble_area(f[0], 2), 0.0);
  EXPECT_EQ(f[1].parts, (std::vector<int32_t>{0}));
  // The ring came in closed, so its five points stay five: closing it again would give six.
  EXPECT_EQ(f[1].points.size(), 5u);
  EXPECT_LT(doble_area(f[1], 0), 0.0);

  // shapelib's check of ring direction finds nothing to mend here, and does
  // find the same polygon written as it came in.
  const std::string volcado = herramienta({"shpdump", "-validate", ruta(".shp")});
  EXPECT_EQ(volcado.find("wrong direction"), std::string::npos) << volcado;
  EXPECT_NE(volcado.find("0 object has invalid ring orderings."), std::string::npos) << volcado;
  // The counterpart of the check above: it shows that shpdump does report bad ring directions,
  // without which finding none would prove little. The element is used after being written, so
  // this also counts on the writer leaving its points in the order they had.
  const std::string mal = herramienta({"shpdump", "-validate", sin_girar(poligono)});
  EXPECT_NE(mal.find("1 object has invalid ring orderings."), std::string::npos) << mal;
  EXPECT_NE(volcado.find("PolygonZ"), std::string::npos) << volcado;
  const std::string ogr = herramienta({"ogrinfo", "-ro", "-al", ruta(".shp")});
  // The starting points show that a ring is closed first and turned afterwards. The outer ring 0,0
  // 100,0 100,100 0,100 closes on 0,0 and reversed still starts there; turned before closing it
  // would start at 0,100. The second hole already runs counter-clockwise and keeps its order.
  EXPECT_NE(ogr.find("POLYGON ZM ((0 0 5 0,0 100 5 0,100 100 5 0,100 0 5 0,0 0 5 0),"
                     "(10 20 5 0,10 10 5 0,20 10 5 0,20 20 5 0,10 20 5 0),(50 50 5 0,60 50 5 0,60 60 5 0,50 60 5 0,50 50 5 0))"),
            std::string::npos)
      << ogr;
}

TEST_F(FicheroShp, ElementsThatGiveNoShapeAreSkippedAndLeaveThePairWhole) {
  CFicheroSHP shp;
  ASSERT_TRUE(shp.Abre(dir_.path(), "tabla", shp::kPolygonZ));
  struct Caso {
    const char* nombre;
    std::vector<CPuntoVexo> puntos;
    R esperado;
  } casos[] = {
      {"no points", {}, R::sin_puntos},
      {"two points close into three", {{0, 0, 0}, {1, 1, 0}}, R::anillo_corto},
      {"closed triangle of three", {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}, R::anillo_corto},
      {"open triangle closes into four", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, R::escrito},
  };
  // One writer takes every case in turn, so the accepted triangle is written after three refusals
  // and would show any trace they left.
  for (const Caso& c : casos) EXPECT_EQ(shp.EscribeElemento(elemento(c.puntos)), c.esperado) << c.nombre;
  // The outer ring is good and the hole closes into three points only: the whole element is
  // refused, not written without its hole.
  auto con_hueco_corto = elemento<CComplejoVexoConHuecos>(cuadrado(0, 0, 10, true));
  con_hueco_corto.huecos.push_back(std::make_unique<CLineaVexo>(elemento({{1, 1, 0}, {2, 2, 0}})));
  EXPECT_EQ(shp.EscribeElemento(con_hueco_corto), R::anillo_corto);
  EXPECT_EQ(shp.registros(), 1);
  ASSERT_TRUE(shp.Confirma());

  const std::string ogr = herramienta({"ogrinfo", "-ro", "-al", ruta(".shp")});
  EXPECT_NE(ogr.find("Feature Count: 1"), std::string::npos) << ogr;
  // The box covers the accepted triangle alone; the refused polygon reaches 10 and must not have
  // widened it.
  EXPECT_NE(ogr.find("Extent: (0.000000, 0.000000) - (1.000000, 1.000000)"), std::string::npos) << ogr;

  CFicheroSHP vacio;
  ASSERT_TRUE(vacio.Abre(dir_.path(), "vacia", shp::kPointZ));
  EXPECT_EQ(vacio.EscribeElemento(elemento({})), R::sin_puntos);
  // A writer that took no record still confirms a readable pair with a count of zero.
  ASSERT_TRUE(vacio.Confirma());
  EXPECT_NE(herramienta({"shpdump", dir_.file("vacia.shp")}).find("# of Shapes: 0"), std::string::npos);
}

// Until confirmed the pair takes no target name: an old pair stays as it
// was, and a writer dropped unconfirmed leaves nothing behind.
TEST_F(FicheroShp, TheOldPairStaysUntilTheNewOneIsConfirmed) {
  // The old contents are plain text, not shapefiles: the writer must neither need them valid nor
  // touch them.
  testsupport::write_file(ruta(".shp"), "old shp");
  testsupport::write_file(ruta(".shx"), "old shx");
  {
    CFicheroSHP shp;
    ASSERT_TRUE(shp.Abre(dir_.path(), "tabla", shp::kPointZ));
    ASSERT_EQ(shp.EscribeElemento(elemento({{1, 2, 3}})), R::escrito);
    EXPECT_EQ(testsupport::read_file(ruta(".shp")), "old shp");
    EXPECT_EQ(testsupport::read_file(ruta(".shx")), "old shx");
  }
  EXPECT_EQ(testsupport::read_file(ruta(".shp")), "old shp");
  EXPECT_EQ(testsupport::read_file(ruta(".shx")), "old shx");
  // The iterator also returns names that begin with a dot, so a temporary left by the dropped
  // writer would make the count more than 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 2);
  CFicheroSHP shp;
  ASSERT_TRUE(shp.Abre(dir_.path(), "tabla", shp::kPointZ));
  ASSERT_EQ(shp.EscribeElemento(elemento({{1, 2, 3}})), R::escrito);
  ASSERT_TRUE(shp.Confirma());
  EXPECT_NE(herramienta({"shpdump", ruta(".shp")}).find("# of Shapes: 1"), std::string::npos);
}

// Records are written a block at a time: a pair of many blocks taken back
// to a mark (as a map that fails is taken out of a shared set) holds each
// record before the mark and after it once, in order, its index pointing at
// each; what was dropped is gone, whether it had been written or was held.
TEST_F(FicheroShp, ManyBlocksTakenBackToAMarkKeepRecordsAndIndexInStep) {
  // `antes` records are written before the mark, `quitados` after it and then dropped, and
  // `despues` once the writer is back at the mark.
  struct Caso {
    const char* nombre;
    int antes, quitados, despues;
  };
  // A PointZ record takes 44 bytes: 3,000 of them fill two blocks and 20
  // records of a third.
  const Caso casos[] = {{"back into a written block", 3000, 1500, 100},
                        {"back inside the block held", 3000, 10, 0},
                        {"back to the start", 0, 2000, 5}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CFicheroSHP shp;
    ASSERT_TRUE(shp.Abre(dir_.path(), "tabla", shp::kPointZ));
    // The height tells the phases apart: 1 before the mark, 2 for what is dropped, 3 after the
    // return. A failed ASSERT inside the lambda leaves the lambda only, not the test.
    auto escribe = [&](int desde, int hasta, double z) {
      for (int i = desde; i < hasta; ++i) ASSERT_EQ(shp.EscribeElemento(elemento({{1.0 * i, 2.0 * i, z}})), R::escrito);
    };
    escribe(0, c.antes, 1);
    const CFicheroSHP::Marca marca = shp.DameMarca();
    escribe(c.antes, c.antes + c.quitados, 2);
    ASSERT_TRUE(shp.VuelveA(marca));
    // Numbering resumes at c.antes, so x equals the record's position throughout. In the first
    // case record 3,000 is written twice, with height 2 and then 3, and the second must be the one
    // found.
    escribe(c.antes, c.antes + c.despues, 3);
    ASSERT_TRUE(shp.Confirma());
    const auto f = formas();
    const int total = c.antes + c.despues;
    ASSERT_EQ(f.size(), static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
      ASSERT_EQ(f[static_cast<std::size_t>(i)].points.size(), 1u);
      EXPECT_EQ(f[static_cast<std::size_t>(i)].points[0].x, 1.0 * i);
      EXPECT_EQ(f[static_cast<std::size_t>(i)].points[0].z, i < c.antes ? 1 : 3) << i;
    }
    const std::string x = testsupport::read_file(ruta(".shx"));
    // Entries of dropped records would make the index longer: the first case expects 100 + 3,100 *
    // 8 = 24,900 bytes.
    ASSERT_EQ(x.size(), shp::kHeaderSize + static_cast<std::size_t>(total) * shp::kIndexEntrySize);
    // The first and last records and the two on either side of the mark, where an offset not taken
    // back would show.
    for (const int i : {0, c.antes - 1, c.antes, total - 1}) {
      // With nothing before the mark c.antes - 1 is -1, and with nothing after it c.antes equals
      // the total; neither is a record.
      if (i < 0 || i >= total) continue;
      const auto e = shp::decode_index_entry(std::span<const unsigned char, 8>(
          reinterpret_cast<const unsigned char*>(x.data()) + shp::kHeaderSize + i * shp::kIndexEntrySize, 8));
      // Each record takes 44 bytes, 22 words, after the 50 words of the header: record 3,000
      // starts at word 66,050.
      EXPECT_EQ(e, (shp::IndexEntry{50 + 22 * i, 18})) << i;
    }
    EXPECT_NE(herramienta({"ogrinfo", "-ro", "-al", "-so", ruta(".shp")}).find("Feature Count: " + std::to_string(total)),
              std::string::npos);
  }
}

TEST(FicheroShpAbre, FailsWhenTheFolderIsMissing) {
  CFicheroSHP shp;
  EXPECT_FALSE(shp.Abre("/nonexistent-folder-of-tests", "tabla", shp::kPointZ));
  // Writing to a writer that failed to open must report an error, not crash or claim success.
  EXPECT_EQ(shp.EscribeElemento(elemento({{1, 2, 3}})), R::error_escritura);
}

// A commit of the pair killed right after tabla.shp's rename, which the
// user then writes to: making the pair again settles that set first, and
// what it leaves to the user (tabla.shp as found, its old file kept) is
// for the caller's log: the notices of the run's listings when it gives
// them, else the pair's own (Avisos), never the console.
TEST_F(FicheroShp, WhatRecoveryLeavesToTheUserIsForTheCallersLog) {
  for (const bool del_run : {false, true}) {
    SCOPED_TRACE(del_run ? "the run's listings" : "the pair alone");
    testsupport::write_file(ruta(".shp"), "old shp");
    testsupport::write_file(ruta(".shx"), "old shx");
    // Journal, two asides, tabla.shp renamed in.
    constexpr int kTrasRenombrarShp = 1 + 2 + 1;
    // The kill has to hit a child process, and -1 is what a child ended by a signal gives. A
    // result of 1 would mean the new files could not be written, 2 that the commit ran to its end
    // without being stopped.
    ASSERT_EQ(testsupport::run_in_child([&] {
                vfs::AtomicFile shp(ruta(".shp")), shx(ruta(".shx"));
                if (!shp.write("new shp") || !shx.write("new shx")) return 1;
                vfs::commit_set_step = [](int paso) {
                  if (paso == kTrasRenombrarShp) ::kill(::getpid(), SIGKILL);
                };
                vfs::Notices avisos;
                // The order matters: tabla.shp comes first, so step 4 is its rename and tabla.shx
                // has not yet been renamed in.
                vfs::AtomicFile* juego[] = {&shp, &shx};
                vfs::commit_set(juego, avisos);
                return 2;
              }),
              -1);
    // Changed after the rename, the file no longer matches what the commit put there, so recovery
    // cannot take it for its own and replace it.
    testsupport::write_file(ruta(".shp"), "new shp, and the user's");
    vfs::Notices del_ejecucion;
    // Holds a pointer to del_ejecucion, which is therefore declared before it and outlives it.
    vfs::FolderNames carpetas(&del_ejecucion);
    CFicheroSHP par;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(par.Abre(dir_.path(), "tabla", shp::kPointZ, del_run ? &carpetas : nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const vfs::Notices& avisos = del_run ? del_ejecucion : par.Avisos();
    ASSERT_EQ(avisos.lines.size(), 1u);
    EXPECT_TRUE(avisos.lines[0].starts_with("AVISO: Al devolver el juego del diario " + dir_.file(".tabla.shp.set") +
                                            " a su estado anterior no se toca " + ruta(".shp") +
                                            " (es otro fichero, o se cambio despues)"))
        << avisos.lines[0];
    EXPECT_TRUE(avisos.left_to_user);
    // Without the listings passed to Abre, nothing may reach the run's notices.
    if (!del_run) EXPECT_TRUE(del_ejecucion.lines.empty());
    EXPECT_EQ(testsupport::read_file(ruta(".shp")), "new shp, and the user's");
    // tabla.shx had been moved aside but not replaced, so its old content is put back; `par` is
    // not confirmed and adds nothing of its own.
    EXPECT_EQ(testsupport::read_file(ruta(".shx")), "old shx");
    // Clears the kept old file and any temporaries, so the second pass starts from an empty
    // folder; the folder is made again because dir_ goes on naming it.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
  }
}

}  // namespace
