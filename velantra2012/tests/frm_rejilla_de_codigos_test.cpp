// The code-grid dialogs: the grid built from the code listing and the
// catalogue, picking rows, and the calls made for the picked codes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QTableWidget>

#include "cambiar/bucle_de_mapas.h"
#include "cambiar/frm_borra_atributo_a_codigo.h"
#include "herramientas/frm_poner_reg_def.h"
#include "trabajo_prueba.h"
#include "vb.h"

namespace {

class RejillaDeCodigos : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    // The listing BinInfo leaves beside the active drawing (h2.inf); the
    // stand-in writes none. A failure line and a line that is no code are
    // mixed in.
    testsupport::write_file(Fichero("h2.inf"),
                            "7   Uno\r\n"
                            "123456   Descripción con  blancos\r\n"
                            "ERROR: No se puede abrir la tabla Catalogo\r\n"
                            "Total   3\r\n"
                            "8   Sin tabla dbf\r\n"
                            "99   No está en el catálogo\r\n");
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, [Tabla Geographics], [Tabla DBF], RegDef) VALUES "
             "(7, 3, 12, 1), (123456, NULL, 4, NULL), (8, 5, 0, 2)");
  }
  static QStringList Fila(const QTableWidget* rejilla, int fila) {
    QStringList textos;
    for (int c = 1; c < rejilla->columnCount(); ++c) {
      textos << (rejilla->item(fila, c) ? rejilla->item(fila, c)->text() : QString());
    }
    return textos;
  }
  static void Clic(QTableWidget* rejilla, int fila, int columna) { emit rejilla->cellClicked(fila, columna); }
};

TEST_F(RejillaDeCodigos, AttributeRemovalListsEveryCodeOfTheListing) {
  Falsa falsa;
  auto* forma = Abrir<FrmBorraAtributoACodigo>("mnuBorraAtributoACod", "frmBorraAtributoACodigo");
  ASSERT_NE(forma, nullptr);
  EXPECT_EQ(falsa.Registro(), "BinInfo " + Mapa(2) + " " + modelo + "\n");
  // The failure line of the listing is shown; the other non-code line is left out.
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "ERROR: No se puede abrir la tabla Catalogo");
  QTableWidget* rejilla = forma->msflex();
  ASSERT_EQ(rejilla->columnCount(), 6);
  EXPECT_EQ(rejilla->horizontalHeaderItem(1)->text(), "Código");
  EXPECT_EQ(rejilla->horizontalHeaderItem(5)->text(), "Reg Def");
  ASSERT_EQ(rejilla->rowCount(), 4);
  EXPECT_EQ(Fila(rejilla, 0), (QStringList{"7", "Uno", "3", "12", "1"}));
  EXPECT_EQ(Fila(rejilla, 1), (QStringList{"123456", "Descripción con  blancos", "", "4", ""}));
  EXPECT_EQ(Fila(rejilla, 2), (QStringList{"8", "Sin tabla dbf", "5", "0", "2"}));
  EXPECT_EQ(Fila(rejilla, 3), (QStringList{"99", "No está en el catálogo", "", "", ""}));
  for (int fila = 0; fila < 4; ++fila) EXPECT_FALSE(RejillaDeSeleccion::Elegida(rejilla, fila));

  // A click toggles its row; "Todos" and "Ninguno" paint every row.
  Clic(rejilla, 1, 3);
  Clic(rejilla, 3, 0);
  Clic(rejilla, 3, 2);
  Clic(rejilla, 2, 1);
  EXPECT_EQ(rejilla->item(1, 0)->background().color(), QColor(0, 0, 255));
  EXPECT_EQ(rejilla->item(3, 0)->background().color(), QColor(255, 255, 255));
  // Moving the current cell does not pick anything.
  rejilla->setCurrentCell(0, 2);

  Falsa llamadas;
  llamadas.Resultado("BorrarAtrACod", 98);
  mensajes.clear();
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(llamadas.Registro(), "BorrarAtrACod " + Mapa(2) + " 123456\nBorrarAtrACod " + Mapa(2) + " 8\n");
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado\n\ncódigo 123456 ret=98\ncódigo 8 ret=98");

  Pulsar(forma, "cmdSel");
  for (int fila = 0; fila < 4; ++fila) EXPECT_TRUE(RejillaDeSeleccion::Elegida(rejilla, fila));
  Pulsar(forma, "cmdNoSel");
  Falsa ninguna;
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(ninguna.Registro(), "");
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RejillaDeCodigos, DefaultRecordsListOnlyCodesWithAnAttributeTable) {
  auto* forma = Abrir<FrmPonerRegDef>("mnuPonerRegDef", "frmPonerRegDef");
  ASSERT_NE(forma, nullptr);
  QTableWidget* rejilla = forma->msflex();
  ASSERT_EQ(rejilla->rowCount(), 2);
  EXPECT_EQ(Fila(rejilla, 0), (QStringList{"7", "Uno", "3", "12", "1"}));
  EXPECT_EQ(Fila(rejilla, 1), (QStringList{"123456", "Descripción con  blancos", "", "4", ""}));

  // Nothing picked: no call, ret=0.
  mensajes.clear();
  Pulsar(forma, "cmdOK");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Trabajo terminado con ret=0 (correcto)");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Informacion);

  // Two picked rows: two calls, two logs opened, the last result shown.
  testsupport::write_file(Fichero("h2.err"), "registro creado\r\n");
  Falsa falsa;
  falsa.Resultado("PoneRegistroPorDefecto", 3);
  Pulsar(forma, "cmdSel");
  Pulsar(forma, "cmdOK");
  const std::string resto = " " + modelo + " " + Fichero("h2.mdb") + "\n";
  EXPECT_EQ(falsa.Registro(), "PoneRegistroPorDefecto " + Mapa(2) + " 7" + resto + "PoneRegistroPorDefecto " +
                                  Mapa(2) + " 123456" + resto);
  const QString log = QString::fromStdString(Fichero("h2.err"));
  EXPECT_EQ(Documentos(), (QStringList{log, log}));
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado con ret=3 (no se pudo abrir la base de datos del modelo)\n\n"
                             "Códigos con error:\n7: no se pudo abrir la base de datos del modelo (ret=3)\n"
                             "123456: no se pudo abrir la base de datos del modelo (ret=3)");
  EXPECT_EQ(mensajes.back().icono, Dialogos::Icono::Exclamacion);
}

TEST_F(RejillaDeCodigos, AFailedCallIsListedWhateverTheLastResult) {
  auto* forma = Abrir<FrmPonerRegDef>("mnuPonerRegDef", "frmPonerRegDef");
  ASSERT_NE(forma, nullptr);
  Falsa falsa;
  falsa.Resultado("PoneRegistroPorDefecto7", 6);
  Pulsar(forma, "cmdSel");
  mensajes.clear();
  Pulsar(forma, "cmdOK");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Trabajo terminado con ret=0 (correcto)\n\nCódigos con error:\n"
                               "7: no se encontró una tabla, un registro o una consulta (ret=6)");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Exclamacion);
}

// Each default record is put off the window's thread: while it runs the
// window repaints and the status bar names the code and the map; the
// result comes back as before.
TEST_F(RejillaDeCodigos, ALongDefaultRecordKeepsTheWindowAliveAndPassesOnItsResult) {
  auto* forma = Abrir<FrmPonerRegDef>("mnuPonerRegDef", "frmPonerRegDef");
  ASSERT_NE(forma, nullptr);
  Falsa falsa;
  falsa.Resultado("PoneRegistroPorDefecto", 3);
  falsa.Resultado("PoneRegistroPorDefectoEspera", 300);
  Pulsar(forma, "cmdSel");
  mensajes.clear();
  const std::set<QString> vistos = EstadosAlPulsar(forma, "cmdOK");
  const QString mapa = QString::fromStdString(Mapa(2));
  EXPECT_EQ(vistos.count("Poniendo el registro por defecto del código 7: " + mapa), 1u);
  EXPECT_EQ(vistos.count("Poniendo el registro por defecto del código 123456: " + mapa), 1u);
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].texto.startsWith("Trabajo terminado con ret=3 (no se pudo abrir la base de datos del modelo)\n"));
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

// Columns are at least as wide as their heading and every text in them:
// no code or heading is cut.
TEST_F(RejillaDeCodigos, ColumnsShowTheirTextsWhole) {
  QTableWidget rejilla;
  RejillaDeSeleccion::Preparar(&rejilla, {{200, ""}, {100, "Centroide"}, {3000, "Descripción"}});
  RejillaDeSeleccion::AnadirFila(&rejilla, false, {"0201010", "corta"});
  const QFontMetrics medidas = rejilla.fontMetrics();
  EXPECT_GT(rejilla.columnWidth(1), medidas.horizontalAdvance("0201010"));
  EXPECT_GT(rejilla.columnWidth(1), medidas.horizontalAdvance("Centroide"));
  EXPECT_EQ(rejilla.columnWidth(2), Vb::TwipsAPixeles(3000));  // the designed width when it is enough
}

// A long description widens its column and the window with it: every
// column stays in view.
TEST_F(RejillaDeCodigos, EveryColumnIsInView) {
  testsupport::write_file(Fichero("h2.inf"), "7   " + std::string(120, 'x') + "\r\n");
  auto* forma = Abrir<FrmPonerRegDef>("mnuPonerRegDef", "frmPonerRegDef");
  ASSERT_NE(forma, nullptr);
  QApplication::processEvents();
  QTableWidget* rejilla = forma->msflex();
  ASSERT_EQ(rejilla->rowCount(), 1);
  int ancho = 0;
  for (int c = 0; c < rejilla->columnCount(); ++c) ancho += rejilla->columnWidth(c);
  // The window widens to the grid's columns as far as the workspace goes;
  // beyond that the grid scrolls to the rest.
  if (ancho > rejilla->viewport()->width()) {
    EXPECT_EQ(forma->parentWidget()->width(), w->mdiArea()->viewport()->width());
    EXPECT_TRUE(rejilla->horizontalScrollBar()->isVisible());
  }
  EXPECT_GT(ancho, Vb::TwipsAPixeles(4000));  // the long column is there
}

TEST_F(RejillaDeCodigos, WithoutAnActiveDrawingTheDialogDoesNotOpen) {
  Module1::FicheroVexoActivo.clear();
  EXPECT_EQ(Abrir<FrmPonerRegDef>("mnuPonerRegDef", "frmPonerRegDef"), nullptr);
  EXPECT_EQ(UltimoMensaje(), "No hay fichero VEXO activo");
}

}  // namespace
