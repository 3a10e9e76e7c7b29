/*
 * Tests the record writer in two layers: the table of PuntosAEscribir feeds the point cleaning
 * directly, and the EscritorEntidad fixture writes to a real file through escribe_entidad and
 * reads the bytes back with registros. The fixture fixes the clock so that dates can be compared.
 * The last tests cover a line with nothing to write and a write the system cuts short.
 */
#include "redtopo/escritor_entidad.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using vexo::Point;

// The form of fecha_actual: 110 years since 1900, month 3, day 15.
int32_t fecha_fija() { return 1100315; }

// Owns a fresh empty file and its descriptor for one test. The clock is global to the process, so
// SetUp keeps the one it replaces and TearDown puts it back.
class EscritorEntidad : public testing::Test {
 protected:
  void SetUp() override {
    anterior_ = redtopo::pon_reloj_fecha(fecha_fija);
    ruta_ = dir_.file("hoja.bin");
    fd_ = ::open(ruta_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    ::close(fd_);
    redtopo::pon_reloj_fecha(anterior_);
  }

  static vexo::Header parte() {
    vexo::Header h;
    vexo::set_code(h, "100");
    h.link_count = 1;
    h.point_count = 999;  // replaced by the writer
    // Values the writer must overwrite: the date goes in the first word and zero in the other two.
    h.words[0] = h.words[1] = h.words[2] = 77;
    return h;
  }
  static vexo::Link enlace() {
    vexo::Link l;
    l.table = 1;
    vexo::set_code(l, "200");
    return l;
  }

  std::vector<vexo::Record> registros() {
    const std::string datos = testsupport::read_file(ruta_);
    return vexo::read_records({reinterpret_cast<const unsigned char*>(datos.data()), datos.size()});
  }

  redtopo::ResultadoEscritura escribe(const std::vector<Point>& puntos,
                                      std::vector<redtopo::RegistroEscrito>* escritos = nullptr) {
    const vexo::Link l = enlace();
    return redtopo::escribe_entidad(fd_, parte(), puntos, {&l, 1}, escritos);
  }

  testsupport::TempDir dir_;
  std::string ruta_;
  int fd_ = -1;
  redtopo::RelojFecha anterior_ = nullptr;
};

struct CasoPuntos {
  const char* nombre;
  std::vector<Point> dados;
  std::vector<Point> escritos;  // empty: nothing written
};

class PuntosAEscribir : public testing::TestWithParam<CasoPuntos> {};

TEST_P(PuntosAEscribir, QuitaRepetidosYTrozosDiminutos) {
  EXPECT_EQ(redtopo::puntos_a_escribir(GetParam().dados), GetParam().escritos);
}

// The distance limit is below 2 on both axes: ends 1 apart in x and y count as one place, ends 2
// apart in x do not. In tres_en_un_punto_no_quedan both short-line rules apply in turn: the third
// point goes because it is near the first, then the two left are too close and nothing remains.
INSTANTIATE_TEST_SUITE_P(
    Casos, PuntosAEscribir,
    testing::Values(
        CasoPuntos{"repetido_y_dos_a_una_unidad", {{0, 0, 0}, {0, 0, 0}, {1, 1, 5}}, {}},
        CasoPuntos{"solo_repetidos", {{3, 3, 3}, {3, 3, 3}}, {}},
        CasoPuntos{"la_z_cuenta", {{0, 0, 0}, {0, 0, 1}, {5, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {5, 0, 1}}},
        CasoPuntos{"dos_a_dos_unidades", {{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
        CasoPuntos{"dos_a_una_unidad_en_x_y_y", {{0, 0, 0}, {1, -1, 9}}, {}},
        CasoPuntos{"tres_casi_cerrados_quedan_dos", {{0, 0, 0}, {10, 10, 0}, {1, 1, 0}},
                   {{0, 0, 0}, {10, 10, 0}}},
        CasoPuntos{"tres_en_un_punto_no_quedan", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}},
        CasoPuntos{"tres_abiertos", {{0, 0, 0}, {10, 10, 0}, {2, 0, 0}}, {{0, 0, 0}, {10, 10, 0}, {2, 0, 0}}},
        CasoPuntos{"cuatro_cerrados_se_quedan", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
                   {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(EscritorEntidad, UnaLineaEsUnRegistroConFechaYEnlaces) {
  std::vector<redtopo::RegistroEscrito> escritos;
  ASSERT_EQ(escribe({{5, 1, 3}, {5, 1, 3}, {-2, 9, 7}}, &escritos), redtopo::ResultadoEscritura::kEscrito);
  const auto r = registros();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(vexo::code_text(r[0].header), "100");
  EXPECT_EQ(r[0].header.point_count, 2);
  // Extents list the three minima, then the three maxima.
  EXPECT_EQ(r[0].header.extents, (vexo::Extents{-2, 1, 3, 5, 9, 7}));
  EXPECT_EQ(r[0].header.words[0], 1100315);
  EXPECT_EQ(r[0].header.words[1], 0);
  EXPECT_EQ(r[0].header.words[2], 0);
  ASSERT_EQ(r[0].links.size(), 1u);
  EXPECT_EQ(r[0].links[0], enlace());
  ASSERT_EQ(escritos.size(), 1u);
  EXPECT_EQ(escritos[0].offset, 0);
  EXPECT_EQ(escritos[0].primero, (Point{5, 1, 3}));
  EXPECT_EQ(escritos[0].ultimo, (Point{-2, 9, 7}));
}

TEST_F(EscritorEntidad, MasDe15000PuntosSeRepartenEnRegistrosQueSeTocan) {
  struct Caso {
    int puntos;
    std::vector<int> por_registro;
  };
  // Pieces share a point, so a second full record adds 14999: 29999 points fill two records
  // exactly, and 30000 leave one over, which needs a third record of 2.
  for (const Caso& caso : {Caso{15000, {15000}}, Caso{15001, {15000, 2}}, Caso{30000, {15000, 15000, 2}},
                           Caso{29999, {15000, 15000}}}) {
    SCOPED_TRACE(caso.puntos);
    // The writer appends, so the records of the case before must go for offsets to start at 0.
    ASSERT_EQ(::ftruncate(fd_, 0), 0);
    std::vector<Point> linea;
    // x grows by 3 from point to point, so no two neighbours are equal and the cleaning removes
    // nothing.
    for (int i = 0; i < caso.puntos; ++i) linea.push_back({i * 3, (i % 7) * 5, i % 11});
    std::vector<redtopo::RegistroEscrito> escritos;
    ASSERT_EQ(escribe(linea, &escritos), redtopo::ResultadoEscritura::kEscrito);
    const auto r = registros();
    ASSERT_EQ(r.size(), caso.por_registro.size());
    ASSERT_EQ(escritos.size(), r.size());
    std::size_t siguiente = 0;
    for (std::size_t k = 0; k < r.size(); ++k) {
      EXPECT_EQ(r[k].header.point_count, caso.por_registro[k]);
      EXPECT_EQ(r[k].header.extents, vexo::point_extents(r[k].points));
      EXPECT_EQ(r[k].links.size(), 1u);
      EXPECT_EQ(escritos[k].offset, static_cast<int64_t>(r[k].offset));
      EXPECT_EQ(escritos[k].primero, r[k].points.front());
      EXPECT_EQ(escritos[k].ultimo, r[k].points.back());
      // Each record begins with the last point of the one before.
      const std::size_t desde = k == 0 ? 0 : siguiente - 1;
      for (std::size_t i = 0; i < r[k].points.size(); ++i) ASSERT_EQ(r[k].points[i], linea[desde + i]);
      siguiente = desde + r[k].points.size();
    }
    EXPECT_EQ(siguiente, linea.size());
  }
}

TEST_F(EscritorEntidad, NadaQueEscribirNoTocaElFichero) {
  EXPECT_EQ(escribe({{0, 0, 0}, {0, 0, 0}, {1, 1, 5}}), redtopo::ResultadoEscritura::kNada);
  EXPECT_EQ(testsupport::read_file(ruta_), "");
}

TEST_F(EscritorEntidad, UnaEscrituraRechazadaDejaElFicheroComoEstaba) {
  ASSERT_EQ(escribe({{0, 0, 0}, {100, 0, 0}}), redtopo::ResultadoEscritura::kEscrito);
  const std::string antes = testsupport::read_file(ruta_);
  std::vector<Point> larga;
  for (int i = 0; i < 20000; ++i) larga.push_back({i * 2, 0, 0});

  // A file size limit just above the present size makes the write fail
  // part-way.
  struct rlimit viejo;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &viejo), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, it leaves
  // pwrite to fail with an error.
  auto senal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = viejo;
  // The file holds 84 bytes (48 of header, two points and a link of 12 each), and the new line
  // needs over 240000, so some 1000 bytes fit before the write is refused.
  limite.rlim_cur = antes.size() + 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
  // The limit is lifted before the results are asserted, as it holds for the whole process.
  const auto resultado = escribe(larga);
  ::setrlimit(RLIMIT_FSIZE, &viejo);
  std::signal(SIGXFSZ, senal);

  EXPECT_EQ(resultado, redtopo::ResultadoEscritura::kFallo);
  EXPECT_EQ(testsupport::read_file(ruta_), antes);
}

}  // namespace
