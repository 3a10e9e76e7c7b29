// Binding of the library entry points on first call, the program without
// the libraries, and the main-window commands that call the library (run
// against a stand-in library that logs its calls).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

#include <dlfcn.h>

#include <filesystem>
#include <random>
#include <set>

#include "comando.h"
#include "entorno_prueba.h"
#include "frm_document.h"
#include "frm_main.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"

// The exports, each with the statuses it returns.
#include "bd/registro_por_defecto.h"
#include "bta/bta.h"
#include "control/gr2cod.h"
#include "dgn8/run_bindgn8.h"
#include "mdt/mdt.h"
#include "nodalex2004.h"
#include "poligonos/poligonos.h"

using testsupport::read_file;
using testsupport::write_file;

class SinBibliotecas : public EntornoGui {};

TEST_F(SinBibliotecas, AMissingLibraryStopsOnlyTheCommandThatCallsIt) {
  const std::string mapa = tmp.file("h12.bin");
  write_file(mapa, "");
  Module1::FicheroVexoActivo = QString::fromStdString(mapa);
  FrmMain* w = Arrancar();
  // Set again after the window has started, so the command works on this path whatever start-up
  // left in the shared variable.
  Module1::FicheroVexoActivo = QString::fromStdString(mapa);
  Disparar(w, "mnuOrdenarfVexo");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].texto.startsWith("No se puede cargar la biblioteca ")) << mensajes[0].texto.toStdString();
  EXPECT_TRUE(mensajes[0].texto.contains("libdiredazivu.so"));
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
  // The command ends through an exception here, so this proves that the wait cursor and the status
  // text are restored on that way out too.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(w->TextoEstado().isEmpty());
  // The program goes on: documents still work, the state is unchanged.
  Disparar(w, "mnuFileNew");
  EXPECT_NE(w->DocumentoActivo(), nullptr);
  EXPECT_EQ(Module1::FicheroVexoActivo, QString::fromStdString(mapa));
}

TEST_F(SinBibliotecas, EachToolLibraryIsNamed) {
  QString a, b, c, d;
  int32_t n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  // A missing library must surface as ComandoDetenido. FAIL() after the call turns a normal return
  // into a test failure, since the catch block would otherwise be skipped unnoticed. The arguments
  // can stay empty or zero because the call has to stop before any library code sees them.
  try {
    Dll::Nodalex2004(a, b, c, d, n1, n2, n3, n4);
    FAIL();
  } catch (const ComandoDetenido& e) {
    EXPECT_TRUE(e.mensaje().contains("libnodalexdll.so"));
  }
  double x = 0, y = 0;
  int16_t s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
  try {
    Dll::Segmaru2004(a, b, c, n1, x, y, s1, s2, s3, s4, s5, n2, n3, n4, d);
    FAIL();
  } catch (const ComandoDetenido& e) {
    EXPECT_TRUE(e.mensaje().contains("libsegmarudll.so"));
  }
}

class ConLibreria : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    // Comes after the base set-up and before any wrapper call: an entry point looks for its
    // library the first time it is called, so a folder set later would be too late for it.
    Dll::PonerCarpetaBibliotecas(CARPETA_FALSA);
  }
};

TEST_F(ConLibreria, EntryPointsAreBoundOnFirstCall) {
  // Asking whether an entry point is bound must not bind it. The test also needs Y2 to start
  // unbound, even when other tests in the same process have called it earlier.
  EXPECT_FALSE(Dll::EstaEnlazada("Y2"));
  int32_t a = 12, b = 10;
  // The result is the bitwise AND of the two numbers: 12 is 1100 and 10 is 1010, which leaves
  // 1000, or 8.
  EXPECT_EQ(Dll::Y2(a, b), 8);
  EXPECT_TRUE(Dll::EstaEnlazada("Y2"));
  // Binding goes one entry point at a time: the call to Y2 loads the library but leaves its other
  // functions unbound until they are called.
  EXPECT_FALSE(Dll::EstaEnlazada("cambia_extension"));
}

// Here the library itself loads but lacks the function, so the message has to name both, unlike
// the message for a library that cannot be loaded. A failed lookup must not count as bound
// afterwards.
TEST_F(ConLibreria, AMissingEntryPointIsNamed) {
  try {
    Dll::G_PUNTOS("/t/Catastro.TREN");
    FAIL();
  } catch (const ComandoDetenido& e) {
    EXPECT_EQ(e.mensaje(), "No se encuentra el punto de entrada G_PUNTOS en la biblioteca libdiredazivu.so");
  }
  EXPECT_FALSE(Dll::EstaEnlazada("G_PUNTOS"));
}

TEST_F(ConLibreria, ATextComesBackAtItsFormerLength) {
  // Shortened: the new text, a NUL, then what was left of the old one.
  QString ruta = "/t/h12.bin";
  Dll::cambia_extension(ruta, ".t");
  // The old text has 10 characters and the new one 8, so the NUL lands at index 8 and the old
  // final "n" survives at index 9. A caller that compares or shows the text without cutting it at
  // the NUL would carry that tail along.
  EXPECT_EQ(ruta.size(), 10);
  EXPECT_EQ(ruta, QString("/t/h12.t") + QChar(0) + "n");
  Module1::QuitarBlancos(ruta);
  EXPECT_EQ(ruta, QString("/t/h12.t") + QChar(0) + "n");  // the NUL is inside: only the ends are cleaned

  // A padded buffer: the caller removes the blanks and NULs around the result.
  QString rellena = "/t/h12.bin     ";
  Dll::cambia_extension(rellena, ".TREN");
  Module1::QuitarBlancos(rellena);
  EXPECT_EQ(rellena, "/t/h12.TREN");

  // An expression: its copy is dropped.
  const QString fija = "/t/h12.bin";
  Dll::cambia_extension(fija, ".mdb");
  EXPECT_EQ(fija, "/t/h12.bin");
}

TEST_F(ConLibreria, HeightControlEntryPoints) {
  Falsa falsa;
  using Control = int32_t (*)(Dll::Texto, Dll::Texto, Dll::Texto, Dll::Texto, int32_t&, int32_t&, int32_t&,
                              int32_t&);
  // Both functions share one signature, so a single loop checks them through a pointer and any
  // difference in how they pass arguments shows up under the function's name.
  const struct {
    const char* nombre;
    Control llamar;
  } casos[] = {{"PtCurvas", &Dll::PtCurvas}, {"ZFija2", &Dll::ZFija2}};
  for (const auto& caso : casos) {
    // The result has to be set before the call, by entry point name; it is what the wrapper must
    // hand back unchanged.
    falsa.Resultado(caso.nombre, 7);
    QString log = "/t/h12.log";
    int32_t e = 1, f = 2, g = 3, h = -4;
    EXPECT_EQ(caso.llamar("/t/h12.bin", "/t/modelo.mdb", "/t/h12.xml", log, e, f, g, h), 7) << caso.nombre;
    EXPECT_TRUE(Dll::EstaEnlazada(caso.nombre));
    EXPECT_EQ(std::vector<int32_t>({e, f, g, h}), std::vector<int32_t>({10, 20, 30, -40})) << caso.nombre;
    // The text argument is written back as well. The upper-case form has the same length, so no
    // NUL or leftover tail appears here.
    EXPECT_EQ(log, "/T/H12.LOG") << caso.nombre;
  }
  EXPECT_EQ(falsa.Registro(),
            "PtCurvas /t/h12.bin /t/modelo.mdb /t/h12.xml /t/h12.log 1 2 3 -4\n"
            "ZFija2 /t/h12.bin /t/modelo.mdb /t/h12.xml /t/h12.log 1 2 3 -4\n");
}

class ComandosConLibreria : public ConLibreria {
 protected:
  void SetUp() override {
    ConLibreria::SetUp();
    mapa = tmp.file("h12.bin");
    write_file(mapa, "");
    ventana_ = Arrancar();
    // Assigned only after Arrancar, so that start-up cannot replace it. Tests that change the
    // active file or the map database must likewise do so after this set-up.
    Module1::FicheroVexoActivo = QString::fromStdString(mapa);
  }
  // Constructed with the fixture, before SetUp runs. Tests that compare the whole log therefore
  // also rely on start-up making no library call.
  Falsa falsa;
  std::string mapa;
  FrmMain* ventana_ = nullptr;
};

// Every status an export is declared to return (the list beside the
// export) has words in the program, and the program words no status the
// export does not return.
TEST(Resultados, EveryStatusAnExportReturnsHasWords) {
  // Pairs the list declared beside each export with the program's own word table. A new export, or
  // a new status in an existing one, needs both sides kept in step or the loop below fails.
  const struct {
    const char* exportacion;
    std::span<const int32_t> estados;
    std::span<const Dll::Significado> palabras;
  } exportaciones[] = {
      {"PoneRegistroPorDefecto", kResultadosPoneRegistroPorDefecto, Dll::kEstadosPoneRegistroPorDefecto},
      {"GR2Cod", kResultadosGR2Cod, Dll::kEstadosGR2Cod},
      {"CrearMDT", kResultadosCrearMDT, Dll::kEstadosCrearMDT},
      {"PtCurvas", kResultadosPtCurvas, Dll::kEstadosPtCurvas},
      {"PatronTalud", kResultadosPatronTalud, Dll::kEstadosPatronTalud},
      {"Nodalex2004", kResultadosNodalex2004, Dll::kEstadosNodalex2004},
      {"Pelmar2008", kResultadosPelmar2008, Dll::kEstadosPelmar2008},
      {"Quintara", kResultadosQuintara, Dll::kEstadosQuintara},
      {"Construcciones", kResultadosConstrucciones, Dll::kEstadosConstrucciones},
      {"runBINBTA", kResultadosRunBINBTA, Dll::kEstadosRunBINBTA},
      {"runBINDGN8", kResultadosRunBINDGN8, Dll::kEstadosRunBINDGN8},
  };
  for (const auto& e : exportaciones) {
    const std::set<int32_t> estados(e.estados.begin(), e.estados.end());
    // The set drops repeats, so a smaller size than the list's means that some status was declared
    // twice.
    EXPECT_EQ(estados.size(), e.estados.size()) << e.exportacion << ": a status declared twice";
    EXPECT_TRUE(estados.count(0)) << e.exportacion << ": no success declared";
    for (int32_t estado : estados) {
      // A null pointer and an empty text both count as having no words.
      const char* palabras = Dll::PalabrasDe(estado, e.palabras);
      EXPECT_TRUE(palabras != nullptr && *palabras != '\0') << e.exportacion << " returns " << estado
                                                             << ", which has no words";
    }
    std::set<int32_t> con_palabras;
    for (const auto& [estado, palabras] : e.palabras) {
      // Insertion fails on a status already seen. Without this check a second entry for the same
      // status could hide behind the first, because the lookup above yields a single text.
      EXPECT_TRUE(con_palabras.insert(estado).second) << e.exportacion << " " << estado << " worded twice";
      EXPECT_TRUE(estados.count(estado)) << e.exportacion << " never returns " << estado << ", which has words";
    }
  }
}

TEST_F(ComandosConLibreria, SortDrawingFileThenRedate) {
  Disparar(ventana_, "mnuOrdenarfVexo");
  // The order matters: the dates are changed after the sort, on the same file, and only when the
  // sort has succeeded.
  EXPECT_EQ(falsa.Registro(), "OrdenarFicheroVexo " + mapa + "\nCambiarFecha " + mapa + "\n");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Fichero Vexo ordenado");
  // A re-dating that failed is told in words.
  mensajes.clear();
  // Only the second step is made to fail; the sort keeps its successful result. The drawing is
  // sorted by then, so the user gets a warning that says both things, not a critical error.
  falsa.Resultado("CambiarFecha", 99);
  Disparar(ventana_, "mnuOrdenarfVexo");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Fichero Vexo ordenado, pero no se pudieron cambiar las fechas: no se pudo abrir el "
                               "dibujo o está dañado (ret=99)");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Exclamacion);
}

// A failed first step ends the command: the log holds no CambiarFecha, and the status text and
// cursor are back to normal although the command stopped early.
TEST_F(ComandosConLibreria, AFailedSortIsReportedAndNotRedated) {
  falsa.Resultado("OrdenarFicheroVexo", 2);
  Disparar(ventana_, "mnuOrdenarfVexo");
  EXPECT_EQ(falsa.Registro(), "OrdenarFicheroVexo " + mapa + "\n");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Error en OrdenarFicheroVexo: no se pudo abrir el dibujo o está dañado (ret=2)");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
  EXPECT_TRUE(ventana_->TextoEstado().isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ComandosConLibreria, SortDgnFileReportsItsResult) {
  const struct {
    int32_t resultado;
    const char* mensaje;
  } casos[] = {{0, "Fichero DGN ordenado"}, {1, "No se ha ordenado el fichero DGN: no se pudo abrir el fichero DGN (ret=1)"}};
  for (const auto& caso : casos) {
    mensajes.clear();
    falsa.Resultado("OrdenarFicheroDGN", caso.resultado);
    Disparar(ventana_, "mnuOrdenarDGN");
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, caso.mensaje);
  }
  // The DGN name is derived from the active drawing by changing its extension, h12.bin to h12.DGN.
  // The test never creates that file, and the library is still called: reporting that it cannot be
  // opened is left to the library's result.
  EXPECT_EQ(falsa.Registro(), "OrdenarFicheroDGN " + tmp.file("h12.DGN") + "\nOrdenarFicheroDGN " +
                                  tmp.file("h12.DGN") + "\n");
}

TEST_F(ComandosConLibreria, DoublePoints) {
  const std::string modelo = tmp.file("modelo.mdb");
  ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
  // Of these five rows only 300 (type 4) and 200 (type 6) must reach the library; types 17, 2 and
  // 1 are left out. The numbers are deliberately not ascending, so the expected "300 200" also
  // shows that the list is not sorted by MSLINK.
  Ejecutar(modelo,
           "INSERT INTO Catalogo (MSLINK, [Tipo grafico]) VALUES (300, '4');"
           "INSERT INTO Catalogo (MSLINK, [Tipo grafico]) VALUES (100, '17');"
           "INSERT INTO Catalogo (MSLINK, [Tipo grafico]) VALUES (200, '6');"
           "INSERT INTO Catalogo (MSLINK, [Tipo grafico]) VALUES (400, '2');"
           "INSERT INTO Catalogo (MSLINK, [Tipo grafico]) VALUES (500, '1');");
  const std::string mapas = tmp.file("mapas.mdb");
  // The command is not given the catalogue directly: it goes from RutaBDMapas to the map database,
  // and from there to the model database named here.
  CrearBDMapas(mapas, {}, true, "", "", QString::fromStdString(modelo));
  Module1::RutaBDMapas = QString::fromStdString(mapas);

  // One return value carries two meanings: 5 is the number of points removed, while -2 and -3 are
  // failures with their own texts.
  const struct {
    int32_t resultado;
    QString mensaje;
  } casos[] = {
      {5, "Se eliminaron 5 puntos dobles en el fichero " + QString::fromStdString(mapa)},
      {-2, "No se puede abrir el fichero VEXO " + QString::fromStdString(mapa)},
      {-3, "No se pudo escribir el fichero VEXO " + QString::fromStdString(mapa)},
  };
  for (const auto& caso : casos) {
    mensajes.clear();
    falsa.Resultado("QuitaPuntosDobles", caso.resultado);
    Disparar(ventana_, "mnuQuitarPuntosDobles");
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, caso.mensaje);
  }
  std::string llamadas;
  // Reading the log does not empty it, so the three cases leave three equal lines. The same text
  // is expected again after the last command, which shows that it added no call.
  for (int n = 0; n < 3; ++n) llamadas += "QuitaPuntosDobles " + mapa + " 300 200\n";
  EXPECT_EQ(falsa.Registro(), llamadas);

  // A drawing file that is not there is not handed to the library.
  mensajes.clear();
  std::filesystem::remove(mapa);
  Disparar(ventana_, "mnuQuitarPuntosDobles");
  EXPECT_EQ(UltimoMensaje(), "No se puede abrir el fichero VEXO " + QString::fromStdString(mapa));
  EXPECT_EQ(falsa.Registro(), llamadas);
}

TEST_F(ComandosConLibreria, AMapDatabaseWithoutConfig999StopsTheCommand) {
  const std::string mapas = tmp.file("mapas.mdb");
  // The last argument leaves out the Config999 row, while a valid active map is still present, so
  // the missing row is the only reason to stop.
  CrearBDMapas(mapas, {{true, "/t/a.bin", {}}}, false);
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  // All three commands need that row and must stop before calling the library, with the cursor
  // restored.
  for (const char* opcion : {"mnuQuitarPuntosDobles", "mnuImportarDGNs", "mnuImportarBD"}) {
    mensajes.clear();
    Disparar(ventana_, opcion);
    EXPECT_EQ(UltimoMensaje(), "La base de datos de mapas no tiene fila Config999") << opcion;
  }
  EXPECT_EQ(falsa.Registro(), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ComandosConLibreria, ImportDgnFilesOfAllMaps) {
  const std::string mapas = tmp.file("mapas.mdb");
  const std::string trabajo = tmp.file("J1");
  std::filesystem::create_directories(trabajo);
  // The rows hold paths under C:\J1 and the last two arguments map that folder to the real one, so
  // C:\J1\h1.bin becomes h1.bin in the temporary J1 folder. The second map is inactive, hence "2
  // hojas" in the question and no h2 anywhere.
  CrearBDMapas(mapas, {{true, "C:\\J1\\h1.bin", {}}, {false, "C:\\J1\\h2.bin", {}}, {true, "C:\\J1\\h3.bin", {}}},
               true, "C:\\J1", QString::fromStdString(trabajo));
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  write_file(trabajo + "/h1.dgn", "");
  write_file(trabajo + "/h3.DGN", "");  // found whatever its case
  const QString h1 = QString::fromStdString(trabajo + "/h1"), h3 = QString::fromStdString(trabajo + "/h3");
  // Each import replaces a sheet's drawing: asked first, and "No" touches nothing.
  const QString pregunta =
      "Se importaran DGNs con los nombres de los ficheros BIN de la BD de Mapas.\n"
      "El dibujo de 2 hojas se reemplazará con lo que tengan los ficheros:\n" + h1 + ".dgn\n" + h3 + ".dgn\n"
      "¿Importarlos?";
  // The answer must be in place before the command is fired, because the question is asked while
  // Disparar is running.
  ResponderPregunta(false);
  Disparar(ventana_, "mnuImportarDGNs");
  EXPECT_EQ(preguntas, QStringList{pregunta});
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(falsa.Registro(), "");
  ResponderPregunta(true);
  Disparar(ventana_, "mnuImportarDGNs");
  EXPECT_EQ(preguntas, (QStringList{pregunta, pregunta}));
  ASSERT_EQ(mensajes.size(), 1u);
  // Each map's result, in words.
  EXPECT_EQ(mensajes[0].texto, "Importación de DGNs terminada\n\n" + h1 + ".bin: importado (ret=0)\n" + h3 +
                                   ".bin: importado (ret=0)");
  // When all maps are imported the library receives the .bin path of each sheet; the import of a
  // single file, further down, passes the .dgn path instead.
  const std::string llamadas = "DGNBIN " + trabajo + "/h1.bin 4000000 6 1000 100\nDGNBIN " + trabajo +
                               "/h3.bin 4000000 6 1000 100\n";
  EXPECT_EQ(falsa.Registro(), llamadas);

  // One DGN file: its drawing, when there is one, is replaced only after a
  // question naming it.
  const std::string x = tmp.file("x");
  preguntas.clear();
  // Stands in for the file dialog's result and is given anew for each command that opens the
  // dialog. In this first run x.bin does not exist, so nothing would be replaced and no question
  // may appear.
  Responder({QString::fromStdString(x + ".dgn")});
  Disparar(ventana_, "mnuImportarDGN");
  EXPECT_TRUE(preguntas.isEmpty());
  write_file(x + ".bin", "dibujo");
  ResponderPregunta(false);
  Responder({QString::fromStdString(x + ".dgn")});
  Disparar(ventana_, "mnuImportarDGN");
  EXPECT_EQ(preguntas, QStringList{QString::fromStdString("El dibujo " + x + ".bin se reemplazará con lo que tenga el "
                                                          "fichero:\n" + x + ".dgn\n¿Importarlo?")});
  // One line for x after two runs: the first went ahead without a question, and the second was
  // answered "No" and never reached the library.
  EXPECT_EQ(falsa.Registro(), llamadas + "DGNBIN " + x + ".dgn 4000000 6 1000 100\n");
  EXPECT_EQ(dialogos_vistos, (QStringList{"Abrir DGN | Archivos DGN (*.dgn)|*.dgn", "Abrir DGN | Archivos DGN (*.dgn)|*.dgn"}));
}

// A job with no active map has no DGN file to import: the user is told so.
TEST_F(ComandosConLibreria, ImportDgnFilesWithNoActiveMapSaysSo) {
  const std::string mapas = tmp.file("mapas.mdb");
  CrearBDMapas(mapas, {{false, QString::fromStdString(tmp.file("h1.bin")), {}}});
  // The DGN file does exist, so the refusal can only come from the map being inactive and not from
  // a missing file.
  write_file(tmp.file("h1.dgn"), "");
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  Disparar(ventana_, "mnuImportarDGNs");
  EXPECT_TRUE(preguntas.isEmpty());
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].texto.startsWith("No hay ningún mapa activo en la BD de Mapas " + Module1::RutaBDMapas))
      << mensajes[0].texto.toStdString();
  EXPECT_EQ(falsa.Registro(), "");
}

// Only the DGN files that are there are counted and imported; the others
// are named before the question, and with none there is no question.
TEST_F(ComandosConLibreria, ImportDgnFilesOfAllMapsNamesTheMissingOnes) {
  // A fixed seed keeps the random families the same from run to run, so a failure can be repeated.
  std::mt19937 azar(7801);
  // The sizes are chosen around the branches of the text: no file at all, all present, a single
  // sheet, and lists longer than ten. With {13, 1} twelve are missing, which gives ten names and
  // "... y 2 más"; {13, 12} does the same for the files that are there.
  const struct {
    int hojas;
    int existen;  // -1: each sheet's DGN file there or not at random
  } familias[] = {{4, 0}, {4, 4}, {1, 1}, {13, 1}, {13, 12}, {5, -1}, {9, -1}, {24, -1}, {3, -1}};
  for (int n = 0; n < std::ssize(familias); ++n) {
    const auto& familia = familias[n];
    SCOPED_TRACE(n);
    const std::string trabajo = tmp.file("J" + std::to_string(n));
    std::filesystem::create_directories(trabajo);
    std::vector<FilaMapa> filas;
    QStringList existen, faltan;
    std::string llamadas;
    for (int h = 0; h < familia.hojas; ++h) {
      const std::string hoja = trabajo + "/h" + std::to_string(h);
      filas.push_back({true, QString::fromStdString(hoja + ".bin"), {}});
      // In the fixed families the first sheets are the ones that have a file: {13, 1} creates only
      // h0.dgn.
      const bool hay = familia.existen < 0 ? azar() % 2 == 0 : h < familia.existen;
      (hay ? existen : faltan) << QString::fromStdString(hoja + ".dgn");
      if (hay) {
        write_file(hoja + ".dgn", "");
        llamadas += "DGNBIN " + hoja + ".bin 4000000 6 1000 100\n";
      }
    }
    const std::string mapas = trabajo + "/mapas.mdb";
    CrearBDMapas(mapas, filas);
    Module1::RutaBDMapas = QString::fromStdString(mapas);
    preguntas.clear();
    mensajes.clear();
    falsa.Registro();
    // Each round gets its own log, so the expected calls are those of this family alone and not
    // the sum of the earlier ones.
    Falsa otra;  // a fresh log
    ResponderPregunta(true);
    Disparar(ventana_, "mnuImportarDGNs");
    // The names the texts list: the first ten of each list, then how many more.
    auto nombrados = [](const QStringList& lista) {
      QString texto = lista.mid(0, 10).join("\n");
      if (lista.size() > 10) texto += QString("\n... y %1 más").arg(lista.size() - 10);
      return texto;
    };
    QString texto = "Se importaran DGNs con los nombres de los ficheros BIN de la BD de Mapas.\n";
    if (!faltan.isEmpty()) {
      texto += QString("Faltan los ficheros DGN de %1 hojas; no se importarán:\n").arg(faltan.size()) +
               nombrados(faltan) + "\n";
    }
    // With nothing to import, the list of missing files moves from the question to a plain
    // message, and the library must stay untouched.
    if (existen.isEmpty()) {
      EXPECT_TRUE(preguntas.isEmpty());
      ASSERT_EQ(mensajes.size(), 1u);
      EXPECT_EQ(mensajes[0].texto, texto + "No hay ningún fichero DGN que importar.");
      EXPECT_EQ(otra.Registro(), "");
      continue;
    }
    // The wording depends on how many files exist, not on how many sheets the job has, so {13, 1}
    // gets the singular. Cutting 4 characters takes off ".dgn" before ".bin" is added.
    if (existen.size() == 1) {
      texto += "El dibujo " + existen[0].chopped(4) + ".bin se reemplazará con lo que tenga el fichero:\n" + existen[0] +
               "\n¿Importarlo?";
    } else {
      texto += QString("El dibujo de %1 hojas se reemplazará con lo que tengan los ficheros:\n").arg(existen.size()) +
               nombrados(existen) + "\n¿Importarlos?";
    }
    EXPECT_EQ(preguntas, QStringList{texto});
    EXPECT_EQ(otra.Registro(), llamadas);
    ASSERT_EQ(mensajes.size(), 1u);
    // Unlike the question, the final report is not cut at ten names: with 12 files it must hold 12
    // results.
    EXPECT_EQ(mensajes[0].texto.count(": importado (ret=0)"), existen.size());
  }
}

// The library has no DGN v8 import: the command says so at once.
TEST_F(ComandosConLibreria, ImportDgnV8SaysItIsNotAvailable) {
  Disparar(ventana_, "mnuImportarDGN8");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "La opción \"Importar DGNv8\" todavía no está disponible.");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Informacion);
  // No file dialog was opened either: the user is not asked to choose a file for an option that
  // cannot run.
  EXPECT_TRUE(dialogos_vistos.isEmpty());
  EXPECT_EQ(falsa.Registro(), "");
}

// An import that took nothing, or left elements out, says so and opens its
// log; one that took everything says where it went.
TEST_F(ComandosConLibreria, ImportDgnReportsItsResultAndOpensTheLogOfRefusals) {
  const std::string mapas = tmp.file("mapas.mdb");
  CrearBDMapas(mapas, {{true, "/t/a.bin", {}}});
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  const std::string inf = tmp.file("x.inf");
  // Each case joins a library result to the log it leaves. The count in the message comes from the
  // "Elemento DGN" lines: with "C=100 2 0" ahead of one such line it is still 1. Result 0 gives an
  // information icon, or a warning if elements were refused; the other results are critical. For 5
  // and 7 the log holds a refusal that must be neither counted nor opened.
  const struct {
    int32_t ret;
    const char* log;
    const char* mensaje;
    Dialogos::Icono icono;
    bool abre_log;
  } casos[] = {
      {6, "Elemento DGN en el byte 1536 no importado: coordenadas fuera de rango\r\n",
       "x.bin: no se pudo importar ningún elemento; el fichero BIN no se ha cambiado (ret=6); 1 elementos no "
       "importados, vea el fichero .inf",
       Dialogos::Icono::Critico, true},
      {0, "C=100 2 0\r\nElemento DGN en el byte 1536 no importado: más de 15000 puntos\r\n",
       "x.bin: importado (ret=0); 1 elementos no importados, vea el fichero .inf", Dialogos::Icono::Exclamacion,
       true},
      {0, "C=100 2 0\r\n", "x.bin: importado (ret=0)", Dialogos::Icono::Informacion, false},
      // A DGN that cannot be read is named, not the drawing.
      {1, "", "x.dgn: no se pudo abrir el fichero DGN (ret=1)", Dialogos::Icono::Critico, false},
      {4, "", "x.dgn: el fichero no es un DGN 2D ni 3D (ret=4)", Dialogos::Icono::Critico, false},
      {8, "", "x.dgn: el fichero DGN no tiene ningún elemento; el fichero BIN no se ha cambiado (ret=8)",
       Dialogos::Icono::Critico, false},
      // A cut file names the DGN and says the drawing was left as it was;
      // its log, naming the byte where the file stops, is opened.
      {9, "ERROR El fichero DGN x.dgn está dañado: termina sin la marca de fin de diseño en el byte 1536\r\n",
       "x.dgn: el fichero DGN está cortado o no se pudo leer entero; el fichero BIN no se ha cambiado (vea el "
       "fichero .inf) (ret=9)",
       Dialogos::Icono::Critico, true},
      // Refused before the log is written: an earlier run's log is not this run's.
      {5, "Elemento DGN en el byte 1536 no importado: coordenadas fuera de rango\r\n",
       "x.bin: las unidades del trabajo no son válidas (ret=5)", Dialogos::Icono::Critico, false},
      // A log cut short by a full disk is no account of the import.
      {7, "Elemento DGN en el byte 1536 no importado: coordenadas fuera de rango\r\n",
       "x.bin: no se pudo crear o escribir el fichero .inf; el fichero BIN no se ha cambiado (ret=7)",
       Dialogos::Icono::Critico, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje);
    // Closes the log opened by the previous case. Otherwise that document, which has the same
    // title, could still be the active one and make a case that opens nothing look wrong.
    ventana_->findChild<QMdiArea*>()->closeAllSubWindows();
    QApplication::processEvents();
    falsa.Resultado("DGNBIN", c.ret);
    write_file(inf, c.log);
    mensajes.clear();
    Responder({QString::fromStdString(tmp.file("x.dgn"))});
    Disparar(ventana_, "mnuImportarDGN");
    ASSERT_EQ(mensajes.size(), 1u);
    // The message starts with the full path, so the folder is put before the bare file name kept
    // in the table.
    EXPECT_EQ(mensajes[0].texto, QString::fromStdString(tmp.file("")) + c.mensaje);
    EXPECT_EQ(mensajes[0].icono, c.icono);
    FrmDocument* documento = ventana_->DocumentoActivo();
    // Checks both directions: the log must be the active document when it is expected, and
    // otherwise there must be no active document or one with another title.
    EXPECT_EQ(documento != nullptr && documento->windowTitle() == QString::fromStdString(inf), c.abre_log);
  }
}

TEST_F(ComandosConLibreria, LinkListingOfAllMaps) {
  const std::string mapas = tmp.file("mapas.mdb");
  CrearBDMapas(mapas, {{true, "/j/h1.bin", {}}, {true, "/j/h2.bin", {}}});
  Module1::RutaBDMapas = QString::fromStdString(mapas);
  // Written in advance so that the command finds a listing to open after the library call. The
  // extension is added to the full name, giving h12.bin.ATR, and does not replace .bin.
  write_file(mapa + ".ATR", "h1 7 3\r\n");
  Disparar(ventana_, "mnuImportarBD");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  // The active maps are handed over through a text file, one path per line with CR LF. The maps
  // named here do not exist on disk, so the command lists them without requiring that they do.
  EXPECT_EQ(read_file(tmp.file("tren.txt")), "/j/h1.bin\r\n/j/h2.bin\r\n");
  // The command also leaves a batch file that deletes its two work files. The paths are in quotes,
  // which keeps a folder name with blanks in one piece.
  EXPECT_EQ(read_file(tmp.file("Basura.bat")),
            "del \"" + tmp.file("tren.txt") + "\"\r\ndel \"" + mapa + ".ATR\"\r\n");
  EXPECT_EQ(falsa.Registro(), "ListaAtributos " + tmp.file("tren.txt") + " " + mapa + ".ATR\n");
  ASSERT_NE(ventana_->DocumentoActivo(), nullptr);
  EXPECT_EQ(ventana_->DocumentoActivo()->windowTitle(), QString::fromStdString(mapa + ".ATR"));
  // The text control holds line ends as a single LF, so the CR of the file must not show up in the
  // document.
  EXPECT_EQ(ventana_->DocumentoActivo()->rtfText()->toPlainText(), "h1 7 3\n");
}
