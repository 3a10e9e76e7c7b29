// Every polygon edit refuses a damaged drawing, and turns a failed write
// into status 90 with a console line naming the drawing.
#include <gtest/gtest.h>

#include <functional>

#include "poligonos/poligonos.h"
#include "poligonos_prueba.h"

namespace {

using namespace poligonos_prueba;
using topologia_prueba::extension;

const std::vector<std::string> kHoja = {
    cuadrado("code=\"10\"", 0, 0, 100),                       // 0 P1
    texto("code=\"200\"", "C1", "50 50 12", {"7 5 \"\""}),    // 1 P1's centroid
    cuadrado("code=\"10\"", 400, 0, 100),                     // 2 P3, no centroid
    texto("code=\"400\"", "casa", "60 60 0", {"7 5 \"\""}),   // 3 a label in P1
};
// The file ends inside the point block of a last record.
const std::string kCortado = "record code=\"1\"\n  point 1 1 1\n  point 2 2 2\n  cut 70\nend\n";

struct Edicion {
  const char* nombre;
  std::function<int32_t(Hoja&)> aplica;
  int32_t danado;           // the "drawing not opened" status
  bool solo_en_sitio = false;  // writes nothing that grows the file
};

std::vector<Edicion> ediciones() {
  static const int32_t cero = 0, no_urbano = 99;
  auto params = [](Hoja& h) {
    return h.escribe("p.txt", h.ruta + "\r\n7 " + h.dir.file("hoja.top") + "\r\n");
  };
  return {
      {"PonerDiredazivu", [](Hoja& h) { return PonerDiredazivu(h.ruta.c_str(), 10, "900", 100, 5); }, 2},
      {"AgruparPoligonos",
       [](Hoja& h) {
         std::string top = h.ruta;
         return AgruparPoligonos(h.ruta.c_str(), top.data(), 10, 0, 0);
       },
       2},
      {"CambiarZaDiredazivu",
       [params](Hoja& h) { return CambiarZaDiredazivu(params(h).c_str(), h.escribe("l.txt", "200\r\n").c_str()); }, 3,
       true},
      {"PartirPoligonosPonerCodigoDeBorde",
       [](Hoja& h) {
         return PartirPoligonosPonerCodigoDeBorde(
             h.escribe("t1.txt", h.ruta + "\r\n" + h.ruta + "\r\n10\r\n7 " + h.dir.file("hoja.top") + "\r\n").c_str());
       },
       3},
      {"PartirPoligonosDuplicarDiredazivu",
       [](Hoja& h) {
         const std::string t1 = h.escribe("t1.txt", "x\r\n" + h.ruta + "\r\nx\r\n7 " + h.dir.file("tb.top") + "\r\n");
         const std::string t2 = h.escribe("t2.txt", h.ruta + "\r\n7 " + h.dir.file("hoja.top") + "\r\n");
         return PartirPoligonosDuplicarDiredazivu(t1.c_str(), t2.c_str());
       },
       // B, the same drawing read before A is opened for the edit, is refused first.
       3},
      {"Construcciones",
       [](Hoja& h) {
         std::string top = h.ruta;
         return Construcciones(h.ruta.c_str(), top.data(), 10, "900", h.escribe("e.txt", "Casa 900\r\n").c_str(),
                               h.escribe("c.txt", "10\r\n").c_str(), 51, 100, 0);
       },
       2},
      {"Quintara",
       [](Hoja& h) {
         std::string dibujo = h.ruta, top = h.ruta;
         return Quintara(&cero, dibujo.data(), top.data(), "33", "");
       },
       2},
      {"Pelmar2008",
       [](Hoja& h) {
         std::string dibujo = h.ruta, top = h.ruta;
         return Pelmar2008(dibujo.data(), top.data(), "66", "601", &no_urbano, h.escribe("l.txt", "400\r\n").c_str());
       },
       2},
  };
}

void prepara(Hoja& h) {
  h.topologia({recinto(h, 1, 9, 0, 1, extension(0, 0, 100, 100)), recinto(h, 2, 8, 2, -1, extension(400, 0, 500, 100)),
               recinto(h, 3, 7, 0, 1, extension(0, 0, 100, 100))});
  h.topologia({recinto(h, 1, 9, 2, 1, extension(400, 0, 500, 100))}, "tb.top");
}

TEST(PoligonosEscrituras, EditsRefuseADamagedDrawing) {
  for (const Edicion& e : ediciones()) {
    SCOPED_TRACE(e.nombre);
    Hoja sano(kHoja);
    prepara(sano);
    const std::string antes_sano = testsupport::read_file(sano.ruta);
    CaptureStdout();
    EXPECT_EQ(e.aplica(sano), 0);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_NE(testsupport::read_file(sano.ruta), antes_sano) << "the edit must change the sound drawing";

    auto registros = kHoja;
    registros.push_back(kCortado);
    Hoja danado(registros);
    prepara(danado);
    const std::string antes = testsupport::read_file(danado.ruta);
    CaptureStdout();
    EXPECT_EQ(e.aplica(danado), e.danado);
    const std::string consola = GetCapturedStdout();
    EXPECT_NE(consola.find("ERROR: El fichero " + danado.ruta), std::string::npos) << consola;
    EXPECT_EQ(testsupport::read_file(danado.ruta), antes);
  }
}

TEST(PoligonosEscrituras, AFailedWriteIsStatus90AndNamesTheDrawing) {
  for (const Edicion& e : ediciones()) {
    if (e.solo_en_sitio) continue;  // in-place rewrites do not grow the file
    SCOPED_TRACE(e.nombre);
    Hoja h(kHoja);
    prepara(h);
    const std::string antes = testsupport::read_file(h.ruta);
    int32_t r;
    CaptureStdout();
    {
      // No file may grow past the drawing's size: the inputs that the edit
      // writes first are shorter, the drawing's first append fails.
      dibujo_prueba::LimiteDeTamano limite(antes.size());
      r = e.aplica(h);
    }
    const std::string consola = GetCapturedStdout();
    EXPECT_EQ(r, 90);
    EXPECT_EQ(consola, "ERROR: No se pudo escribir el fichero " + h.ruta + "\n");
  }
}

}  // namespace
