/*
 * Tests LectorRegistros over drawings built in memory, some written to a temporary file and opened
 * with abre, others passed straight to desde_datos. The difference matters: abre refuses a file
 * that ends inside a record, while desde_datos takes the bytes as they are and the missing part
 * reads as zeros. cabecera and anade build the records and lee_todo drains the reader.
 */
#include "redtopo/lector_registros.h"

#include <gtest/gtest.h>

#include "redtopo/aviso_dano.h"
#include "test_support.h"

namespace {

vexo::Header cabecera(char tipo, char estado, uint16_t puntos, uint8_t enlaces) {
  vexo::Header h;
  h.kind = tipo;
  h.status = estado;
  vexo::set_code(h, "100");
  h.point_count = puntos;
  h.link_count = enlaces;
  return h;
}

// The points written are num_puntos, whatever h.point_count says, while the links follow the
// header, so a header can promise points that are not there.
void anade(std::vector<unsigned char>& datos, const vexo::Header& h, int num_puntos) {
  std::vector<vexo::Point> puntos;
  for (int i = 0; i < num_puntos; ++i) puntos.push_back({i, 2 * i, 3});
  std::vector<vexo::Link> enlaces(h.link_count);
  vexo::encode_record(h, puntos, enlaces, datos);
}

std::vector<vexo::Record> lee_todo(redtopo::LectorRegistros& lector) {
  std::vector<vexo::Record> registros;
  vexo::Record r;
  while (lector.siguiente(r)) registros.push_back(r);
  return registros;
}

TEST(LectorRegistros, RegistrosConSusOffsetsYRegistrosASoloCabecera) {
  std::vector<unsigned char> datos;
  anade(datos, cabecera('C', '=', 3, 1), 3);
  anade(datos, cabecera('A', '?', 7, 0), 0);  // header alone, status not examined
  anade(datos, cabecera('T', ' ', 2, 0), 2);
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("h.bin"),
                          std::string(reinterpret_cast<const char*>(datos.data()), datos.size()));
  redtopo::LectorRegistros lector;
  // Written as h.bin, opened as H.BIN: the name is found without regard to case.
  ASSERT_TRUE(lector.abre(dir.file("H.BIN")));
  const auto registros = lee_todo(lector);
  ASSERT_EQ(registros.size(), 3u);
  EXPECT_EQ(registros[0].offset, 0u);
  EXPECT_EQ(registros[0].points.size(), 3u);
  EXPECT_EQ(registros[0].links.size(), 1u);
  // A header is 48 bytes, a point 12 and a link 12: the first record takes 48 + 36 + 12 = 96
  // bytes, and the header alone brings the third to 144.
  EXPECT_EQ(registros[1].offset, 48u + 36 + 12);
  EXPECT_EQ(registros[1].header.kind, 'A');
  EXPECT_TRUE(registros[1].points.empty());
  EXPECT_EQ(registros[2].offset, 48u + 36 + 12 + 48);
  EXPECT_EQ(lector.resultado_final(), vexo::kNothingRead);
  EXPECT_EQ(lector.posicion(), datos.size());
}

struct CasoParada {
  const char* nombre;
  vexo::Header cabecera;
  int resultado;
};

class LectorParada : public testing::TestWithParam<CasoParada> {};

// Reading stops where the library's loader stops, and never reads beyond
// the record format's limits.
TEST_P(LectorParada, ParaEnElRegistroRechazado) {
  std::vector<unsigned char> datos;
  anade(datos, cabecera('C', '=', 2, 0), 2);
  const std::size_t rechazado = datos.size();
  std::vector<unsigned char> malo(vexo::kHeaderSize);
  vexo::encode_header(GetParam().cabecera, malo.data());
  datos.insert(datos.end(), malo.begin(), malo.end());
  // 240000 bytes are more than the 15001 * 12 = 180012 that the longest case claims, so the
  // refusal cannot come from lack of data.
  datos.resize(datos.size() + 12 * 20000, 0);  // bytes a reader would run into
  anade(datos, cabecera('C', '=', 2, 0), 2);
  redtopo::LectorRegistros lector;
  lector.desde_datos(vexo::FileBytes(datos.begin(), datos.end()));
  // The good record after the filler is not reached: the first refusal ends the reading.
  EXPECT_EQ(lee_todo(lector).size(), 1u);
  EXPECT_EQ(lector.resultado_final(), GetParam().resultado);
  EXPECT_EQ(lector.posicion(), rechazado);
}

// A header departs from the valid kind C, status = and 2 points in one respect per case, so the
// result names one cause.
INSTANTIATE_TEST_SUITE_P(
    Rechazos, LectorParada,
    testing::Values(CasoParada{"mas_de_15000_puntos", cabecera('C', '=', 15001, 0), vexo::kTooManyPoints},
                    CasoParada{"cero_puntos", cabecera('C', '=', 0, 0), vexo::kNoPoints},
                    CasoParada{"tipo_desconocido", cabecera('X', '=', 2, 0), vexo::kBadKind},
                    CasoParada{"estado_desconocido", cabecera('C', '*', 2, 0), vexo::kBadStatus}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LectorRegistros, RegistroCortadoSeLeeConCeros) {
  std::vector<unsigned char> datos;
  anade(datos, cabecera('C', '=', 3, 0), 3);
  // 12 bytes are one point, here the third, written as 2, 4, 3. desde_datos does not test for
  // damage, so the record still comes out.
  datos.resize(datos.size() - 12);
  redtopo::LectorRegistros lector;
  lector.desde_datos(vexo::FileBytes(datos.begin(), datos.end()));
  const auto registros = lee_todo(lector);
  ASSERT_EQ(registros.size(), 1u);
  EXPECT_EQ(registros[0].points[2], (vexo::Point{0, 0, 0}));
}

TEST(LectorRegistros, FicheroQueNoSePuedeAbrir) {
  testsupport::TempDir dir;
  redtopo::LectorRegistros lector;
  EXPECT_FALSE(lector.abre(dir.file("no.bin")));
}

// A file is read whole or refused: no record of part of it is handed out,
// and the reader says where and why it stopped.
TEST(LectorRegistros, UnFicheroQueNoSeLeeEnteroSeRehusa) {
  std::vector<unsigned char> datos;
  anade(datos, cabecera('C', '=', 3, 0), 3);
  const std::size_t segundo = datos.size();
  anade(datos, cabecera('C', '=', 3, 0), 3);
  // largo is how many bytes of datos go to the file. The second record starts at 48 + 3 * 12 = 84,
  // and both cuts must name that byte, whether the last 12 bytes are lost or just 20 of the header
  // are left.
  struct Caso {
    const char* nombre;
    std::size_t largo;
    vexo::CutIn corte;
    std::size_t byte;
  } casos[] = {{"entero", datos.size(), vexo::CutIn::kNone, 0},
               {"cortado en los puntos", datos.size() - 12, vexo::CutIn::kPoints, segundo},
               {"cortado en la cabecera", segundo + 20, vexo::CutIn::kHeader, segundo}};
  for (const Caso& c : casos) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("h.bin"), std::string(reinterpret_cast<const char*>(datos.data()), c.largo));
    redtopo::LectorRegistros lector;
    const bool entero = c.corte == vexo::CutIn::kNone;
    EXPECT_EQ(lector.abre(dir.file("h.bin")), entero) << c.nombre;
    EXPECT_EQ(lector.danado(), !entero) << c.nombre;
    // After a refusal the reader holds no data, so the first record, though complete, does not
    // come out either.
    EXPECT_EQ(lee_todo(lector).size(), entero ? 2u : 0u) << c.nombre;
    if (entero) continue;
    EXPECT_EQ(lector.fin().cut, c.corte) << c.nombre;
    EXPECT_NE(redtopo::aviso_dibujo_danado(dir.file("h.bin"), lector.fin())
                  .find("se detuvo en el byte " + std::to_string(c.byte) + ": el fichero termina dentro"),
              std::string::npos)
        << c.nombre;
  }
}

}  // namespace
