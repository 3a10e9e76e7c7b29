// The final pass gives the same topology file and error drawing whether it
// looks holes, rings and texts up in its indexes or tries them one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constructor_caras.h"
#include "entidades_topo.h"
#include "escritor_errores.h"
#include "pasada_final.h"
#include "red_parcelas.h"
#include "test_support.h"

namespace {

constexpr nodalex::UmbralesIndice kSiempre{1, 4, 0, 0};
constexpr nodalex::UmbralesIndice kNunca{~std::size_t{0}, ~std::size_t{0}, 1 << 30, ~std::size_t{0}};

// The topology file and the error drawing of the drawing `datos`, all
// switches on, with the final pass under `umbrales`.
std::string salidas(const std::vector<unsigned char>& datos, const nodalex::UmbralesIndice& umbrales) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("hoja.bin"), std::string(datos.begin(), datos.end()));
  testsupport::write_file(dir.file("borde.tab"), "100\r\n200\r\n");
  redtopo::ListaPatrones patrones;
  patrones.lee(dir.file("borde.tab"));
  nodalex::TrabajoTopo t;
  t.interruptores = {true, true, true};
  t.medio_lado = 100;
  EXPECT_TRUE(t.errores.crea(dir.file("errores.BIN")));
  redtopo::LectorRegistros lector;
  EXPECT_TRUE(nodalex::abre_dibujo(dir.file("hoja.bin"), lector));
  EXPECT_EQ(nodalex::lee_entidades(lector, patrones, t.errores, t.medio_lado, t.entrada), 0);
  vexo::FileBytes primera;
  EXPECT_EQ(nodalex::forma_poligonos(t, dir.file("hoja.TOP"), primera), 0);
  std::string top;
  nodalex::SalidaBinaria salida([&top](const void* d, std::size_t n) {
    top.append(static_cast<const char*>(d), n);
    return true;
  });
  EXPECT_EQ(nodalex::asigna_huecos_diredazivu(t, primera, salida, umbrales), 0);
  EXPECT_TRUE(t.errores.cierra());
  EXPECT_GT(top.size(), 0u);
  return top + "|" + testsupport::read_file(dir.file("errores.BIN"));
}

// Tiled networks, most inside a frame, with nested islands and coastal
// islands; in some, texts anywhere and on points of the lines. A frame that
// finds no free text of its own leaves the test points of its many holes
// from all the texts it tried.
std::vector<unsigned char> hoja_aleatoria(uint64_t semilla) {
  red_parcelas::Aleatorio r(semilla);
  red_parcelas::Opciones o;
  o.columnas = r.entre(2, 7);
  o.filas = r.entre(2, 7);
  o.puntos_intermedios = r.entre(0, 3);
  o.puntos_borde = r.entre(0, 12);
  o.islas_por_mil = r.entre(0, 600);
  o.islas_fuera = r.entre(0, 40);
  o.textos_por_mil = r.entre(200, 1000);
  o.semilla = semilla * 7919;
  red_parcelas::Red red = red_parcelas::tesela(o, r.entre(1, 9), r.siguiente() % 4 != 0);
  const std::size_t lineas = red.lineas.size();
  const int32_t ancho = (o.columnas + 10) * o.lado * 3;
  const int32_t alto = (o.filas + 10) * o.lado * 3;
  const bool sueltos = r.siguiente() % 2 == 0;
  for (int k = sueltos ? r.entre(0, 60) : 0; k > 0; --k) {
    red.textos.push_back({o.x0 + r.entre(-5 * o.lado, ancho), o.y0 + r.entre(-5 * o.lado, alto), 0});
  }
  for (int k = sueltos ? r.entre(0, 20) : 0; k > 0; --k) {
    const auto& l = red.lineas[r.siguiente() % lineas];
    red.textos.push_back(l[r.siguiente() % l.size()]);
  }
  return red_parcelas::dibujo(red);
}

TEST(PasadaFinal, IndexadaYUnoAUnoDanLasMismasSalidas) {
  for (uint64_t semilla = 1; semilla <= 40; ++semilla) {
    SCOPED_TRACE(semilla);
    const auto datos = hoja_aleatoria(semilla);
    EXPECT_EQ(salidas(datos, kSiempre), salidas(datos, kNunca));
  }
}

}  // namespace
