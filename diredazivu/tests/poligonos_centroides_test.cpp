// PonerDiredazivu and AgruparPoligonos on small drawings, compared as dumps.
#include <gtest/gtest.h>

#include "poligonos/poligonos.h"
#include "poligonos_prueba.h"

namespace {

using namespace poligonos_prueba;

// ---- PonerDiredazivu -------------------------------------------------------------

const std::vector<std::string> kCerradas = {
    cuadrado("code=\"300\"", 0, 0, 100, 10, {"5 77 \"\""}),  // 0: linked to row 77 of table 5
    cuadrado("code=\"300\"", 200, 0, 100, 10),                // 1: no attribute link
    linea("code=\"300\"", {"0 0 0", "10 0 0", "10 10 0", "0 10 0"}),  // open
    borrado(cuadrado("code=\"300\"", 400, 0, 100)),           // deleted
    "record kind=A code=\"300\"\nend\n",                      // header only
    cuadrado("code=\"301\"", 600, 0, 100),                     // another code
    linea("code=\"300\"", {"0 0 0", "10 0 0", "0 0 0"}),       // closed but 3 points
    // 7: a U whose extents centre (150, 150) lies in its notch
    linea("code=\"300\"", {"0 0 4", "300 0 4", "300 300 4", "200 300 4", "200 100 4", "100 100 4", "100 300 4",
                           "0 300 4", "0 0 4"}),
};

TEST(PonerDiredazivu, CentroidsOfLiveClosedLinesOfTheCode) {
  struct Caso {
    int32_t tabla;
    std::vector<std::string> nuevos;
  };
  const Caso casos[] = {
      {5,
       {texto("code=\"900\"", "77", "50 50 10", {"5 77 \"\""}), texto("code=\"900\"", "900", "250 50 10", {"5 0 \"\""}),
        texto("code=\"900\"", "900", "50 150 4", {"5 0 \"\""})}},
      // another key table: the text is the centroid code, the link keeps the mslink
      {6,
       {texto("code=\"900\"", "900", "50 50 10", {"6 77 \"\""}), texto("code=\"900\"", "900", "250 50 10", {"6 0 \"\""}),
        texto("code=\"900\"", "900", "50 150 4", {"6 0 \"\""})}},
  };
  for (const Caso& c : casos) {
    Hoja h(kCerradas);
    ASSERT_EQ(PonerDiredazivu(h.ruta.c_str(), 300, "900", 250, c.tabla), 0);
    auto esperado = kCerradas;
    esperado.insert(esperado.end(), c.nuevos.begin(), c.nuevos.end());
    EXPECT_EQ(h.resumen(), resumen_de_texto(esperado)) << "table " << c.tabla;
  }
}

TEST(PonerDiredazivu, CentroidCodeCutToSixCharactersAndMissingDrawing) {
  Hoja h({cuadrado("code=\"300\"", 0, 0, 100)});
  ASSERT_EQ(PonerDiredazivu(h.ruta.c_str(), 300, "1234567", 250, 5), 0);
  EXPECT_EQ(h.resumen(), resumen_de_texto({cuadrado("code=\"300\"", 0, 0, 100),
                                           texto("code=\"123456\"", "1234567", "50 50 0", {"5 0 \"\""})}));
  EXPECT_EQ(PonerDiredazivu(h.dir.file("no.bin").c_str(), 300, "900", 250, 5), 2);
  EXPECT_EQ(PonerDiredazivu(nullptr, 300, "900", 250, 5), 2);
}

// ---- AgruparPoligonos ------------------------------------------------------------

const std::vector<std::string> kVecinos = {
    linea("code=\"300\"", {"0 0 0", "1 0 0"}),                       // 0
    linea("code=\"300\"", {"1 0 0", "2 0 0"}, {"1 0 \"500\""}),      // 1: 300 with secondary 500
    linea("code=\"400\"", {"2 0 0", "3 0 0"}, {"1 0 \"300\""}),      // 2: 400 with secondary 300
    linea("code=\"300\"", {"3 0 0", "4 0 0"}),                       // 3
    linea("code=\"300\"", {"4 0 0", "5 0 0"}),                       // 4
    linea("code=\"900\"", {"5 0 0", "6 0 0"}, {"1 0 \"300\""}),      // 5: the code to keep
    linea("code=\"300\"", {"6 0 0", "7 0 0"}),                       // 6
    linea("code=\"300\"", {"7 0 0", "8 0 0"}),                       // 7
    texto("code=\"200\"", "X", "0 0 0"),                             // 8
    texto("code=\"200\"", "X", "1 0 0"),                             // 9
    texto("code=\"200\"", "Y", "2 0 0"),                             // 10
    texto("code=\"200\"", "X", "3 0 0"),                             // 11
    texto("code=\"200\"", "X", "4 0 0"),                             // 12
};

std::vector<topologia_prueba::RegistroTopo> topologia_vecinos(const Hoja& h) {
  using topologia_prueba::poligono;
  return {
      poligono(1, 10, {h.ref(0), h.ref(1), h.ref(2)}, h.ref(8)),   // shares lines 1 and 2 with 2
      poligono(2, 8, {h.ref(1), h.ref(2), h.ref(3)}, h.ref(9)),
      poligono(3, 6, {h.ref(3), h.ref(4)}, h.ref(10)),             // another text
      poligono(4, 4, {h.ref(5), h.ref(6)}, h.ref(11)),             // shares only the kept line 5 with 5
      poligono(5, 2, {h.ref(5), h.ref(7)}, h.ref(12)),
      poligono(6, 1, {h.ref(4), h.ref(6)}),                        // no centroid
  };
}

TEST(AgruparPoligonos, PairsSharingSeveralLinesKeepOneCentroid) {
  Hoja h(kVecinos);
  h.topologia(topologia_vecinos(h));
  const std::string ruta_top = h.dir.file("hoja.bin");
  std::vector<char> buffer(ruta_top.begin(), ruta_top.end());
  buffer.push_back('\0');
  ASSERT_EQ(AgruparPoligonos(h.ruta.c_str(), buffer.data(), 300, 0, 900), 0);
  EXPECT_STREQ(buffer.data(), h.dir.file("hoja.top").c_str());
  auto esperado = kVecinos;
  esperado[9] = borrado(esperado[9]);  // polygon 2's centroid only
  esperado[1] = borrado(esperado[1]);
  esperado[2] = borrado(esperado[2]);
  esperado.push_back(linea("code=\"500\"", {"1 0 0", "2 0 0"}));
  esperado.push_back(linea("code=\"400\"", {"2 0 0", "3 0 0"}));
  EXPECT_EQ(h.resumen(), resumen_de_texto(esperado));
}

// Two squares sharing a boundary of two lines, each line of main code 030101
// with two attribute links and the secondary code 030105: the copies keep
// every attribute link, whichever of the two codes is removed.
TEST(AgruparPoligonos, SharedLinesKeepEveryAttributeLink) {
  const std::vector<std::string> dibujo = {
      linea("code=\"030101\"", {"0 0 0", "10 0 0"}),                                        // 0
      linea("code=\"030101\"", {"10 0 0", "10 5 0"}, {"4 7 \"\"", "5 3 \"\"", "1 0 \"030105\""}),  // 1
      linea("code=\"030101\"", {"10 5 0", "10 10 0"}, {"4 8 \"\"", "1 0 \"030105\"", "5 9 \"\""}),  // 2
      linea("code=\"030101\"", {"10 0 0", "20 0 0"}),                                       // 3
      texto("code=\"200\"", "X", "5 5 0"),                                                  // 4
      texto("code=\"200\"", "X", "15 5 0"),                                                 // 5
  };
  struct Caso {
    int32_t quitar;
    std::string copia1, copia2;
  };
  const Caso casos[] = {
      {30105, linea("code=\"030101\"", {"10 0 0", "10 5 0"}, {"4 7 \"\"", "5 3 \"\""}),
       linea("code=\"030101\"", {"10 5 0", "10 10 0"}, {"4 8 \"\"", "5 9 \"\""})},
      // the main code removed: the secondary code takes its place, both links stay
      {30101, linea("code=\"030105\"", {"10 0 0", "10 5 0"}, {"4 7 \"\"", "5 3 \"\""}),
       linea("code=\"030105\"", {"10 5 0", "10 10 0"}, {"4 8 \"\"", "5 9 \"\""})},
  };
  for (const Caso& c : casos) {
    Hoja h(dibujo);
    using topologia_prueba::poligono;
    h.topologia({poligono(1, 10, {h.ref(0), h.ref(1), h.ref(2)}, h.ref(4)),
                 poligono(2, 8, {h.ref(1), h.ref(2), h.ref(3)}, h.ref(5))});
    std::string top = h.dir.file("hoja.top");
    ASSERT_EQ(AgruparPoligonos(h.ruta.c_str(), top.data(), c.quitar, 0, 99999), 0);
    auto esperado = dibujo;
    for (const std::size_t i : {1u, 2u, 5u}) esperado[i] = borrado(esperado[i]);  // one centroid a pair
    esperado.push_back(c.copia1);
    esperado.push_back(c.copia2);
    EXPECT_EQ(h.resumen(), resumen_de_texto(esperado)) << "code removed " << c.quitar;
  }
}

TEST(AgruparPoligonos, StatusesAndEmptyTopology) {
  Hoja h(kVecinos);
  std::string top = h.dir.file("hoja.top");
  EXPECT_EQ(AgruparPoligonos(h.ruta.c_str(), top.data(), 300, 0, 900), 3);  // no topology file
  h.topologia({});
  EXPECT_EQ(AgruparPoligonos(h.ruta.c_str(), top.data(), 300, 0, 900), 0);
  EXPECT_EQ(h.resumen(), resumen_de_texto(kVecinos));
  EXPECT_EQ(AgruparPoligonos(h.dir.file("no.bin").c_str(), top.data(), 300, 0, 900), 2);
  // A path buffer too short for the new extension is left as it was.
  char corto[] = "h";
  EXPECT_EQ(AgruparPoligonos(h.ruta.c_str(), corto, 300, 0, 900), 3);
  EXPECT_STREQ(corto, "h");
}

}  // namespace
