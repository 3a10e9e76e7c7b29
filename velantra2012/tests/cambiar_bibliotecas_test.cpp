// The editing dialogs against the real processing library on a small job.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <set>

#include "cambiar/frm_borra_atributo_a_codigo.h"
#include "cambiar/frm_tabla_de_cambios.h"
#include "modulo_de_modelo.h"
#include "trabajo_prueba.h"

namespace {

class CambiarConBibliotecas : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    Dll::ReiniciarEnlaces();
    Dll::PonerCarpetaBibliotecas(CARPETA_BIBLIOTECAS);
    // Code 99 carries a 2 in Tabla Geographics, which the grid test reads back, and 100 is the
    // code that the change table turns 99 into.
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, Descripcion, [Tabla Geographics], [Tabla DBF]) VALUES "
             "(99, 'Línea de prueba', 2, 0), (100, 'Otra', 0, 0)");
  }
  // `i` counts from 1, so Codigos(2) reads mapas[1] and 0 would index out of range. A failed read
  // marks the test as failed but still returns the set.
  std::set<int64_t> Codigos(int i) {
    std::set<int64_t> codigos;
    EXPECT_TRUE(ModuloDeModelo::CodigosDelDibujo(mapas[i - 1], codigos));
    return codigos;
  }
};

TEST_F(CambiarConBibliotecas, ChangingCodesOnTheActiveMapOnly) {
  const std::string tabla = Fichero("cambios.txt");
  testsupport::write_file(tabla, "99 100\r\n");
  auto* forma = Abrir<FrmTablaDeCambios>("mnuCambCod", "frmCambCod");
  // The file answer is set before the press on cmbBuscar that uses it.
  Responder({QString::fromStdString(tabla)});
  Pulsar(forma, "cmbBuscar");
  Pulsar(forma, "cmdOK_0");
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
  // Set equality also proves that no 99 is left on the second map, while maps 1 and 3 must still
  // hold only 99.
  EXPECT_EQ(Codigos(2), (std::set<int64_t>{100}));
  EXPECT_EQ(Codigos(1), (std::set<int64_t>{99}));
  EXPECT_EQ(Codigos(3), (std::set<int64_t>{99}));
}

TEST_F(CambiarConBibliotecas, TheCodeGridComesFromTheLibrarysListing) {
  auto* forma = Abrir<FrmBorraAtributoACodigo>("mnuBorraAtributoACod", "frmBorraAtributoACodigo");
  ASSERT_NE(forma, nullptr);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  QTableWidget* rejilla = forma->msflex();
  // The catalogue holds 99 and 100, yet one row is expected, because only 99 is drawn.
  ASSERT_EQ(rejilla->rowCount(), 1);
  EXPECT_EQ(rejilla->item(0, 1)->text().toInt(), 99);
  EXPECT_EQ(rejilla->item(0, 2)->text(), "Línea de prueba");
  EXPECT_EQ(rejilla->item(0, 3)->text(), "2");
  Pulsar(forma, "cmdSel");
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
}

}  // namespace
