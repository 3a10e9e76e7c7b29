// The DGN V8 translation: statuses, flags and files, entities, symbology,
// linkages, lengths written back and the check pass.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "dgn/dgn7.h"
#include "dgn8/bindgn8.h"
#include "dgn8/fichero_dgn8.h"
#include "dgnkit/runtime.h"
#include "dgn8_prueba.h"
#include "editor_detenido.h"
#include "mapas_prueba.h"
#include "precarga.h"
#include "ogr_dgn.h"
#include "vexo/codec.h"
#include "vfs/atomic_set.h"

namespace {

using dgn8_prueba::Ejecucion;
using dgn8_prueba::Fila;
using dgn8_prueba::TrabajoDGN8;
using testsupport::read_file;

class TraduccionDGN8 : public TrabajoDGN8 {
 protected:
  // The log's lines of the entities no pass writes (record index, kind and
  // code, why), with their count.
  struct NoEscrita {
    std::size_t registro;
    const char* entidad;
    const char* por_que;
  };
  std::string no_escritas(const std::vector<NoEscrita>& lista) const {
    const std::string b = testsupport::read_file(dibujo);
    const auto registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
    std::string r;
    for (const NoEscrita& n : lista) {
      r += std::string("Error: Ninguna pasada escribe la entidad ") + n.entidad + " del byte " +
           std::to_string(registros.at(n.registro).offset) + ": " + n.por_que + "\r\n";
    }
    return r + "Error: " + std::to_string(lista.size()) + " entidades no se escriben en el fichero DGN\r\n";
  }
  // The "point" lines of a drawing's dump, record by record.
  static std::vector<std::string> puntos_de(const std::string& volcado) {
    std::vector<std::string> r;
    std::istringstream in(volcado);
    std::string linea;
    while (std::getline(in, linea)) {
      if (linea.rfind("record", 0) == 0) r.emplace_back();
      if (linea.rfind("  point", 0) == 0 && !r.empty()) r.back() += linea.substr(2) + ";";
    }
    return r;
  }
  // The DGN file imported back through DGNBIN (1 UOR = 1 drawing unit).
  std::string importa(const std::string& ruta_dgn) {
    const std::string copia = dir.file("vuelta.dgn");
    testsupport::write_file(copia, read_file(ruta_dgn));
    std::string r = copia;
    EXPECT_EQ(DGNBIN(r.data(), 0, 6, 1, 1), 0);
    return vexotext::dump_file(dir.file("vuelta.bin"));
  }
};

const char* kLineaYTexto = R"(
record code="100"
  point 0 0 0
  point 3000 4000 0
  link 10 2 ""
end
record kind=T code="300"
  words 0 1 0
  point 500 500 0
  text "Rio"
end
)";

TEST_F(TraduccionDGN8, TheFlagsChooseWhichFilesAreWritten) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  dibuja(kLineaYTexto);
  struct Caso {
    int flags;
    bool dgn, idx, mdt;
    const char* log;  // a line the log must hold ("" for none)
  };
  const Caso casos[] = {
      {0, false, false, false, ""},
      {1, false, false, true, "Escribiendo el fichero DGN="},
      {2, false, true, false, ""},
      {4, true, false, false, "Escribiendo el fichero DGN="},
      {8, true, false, false, "Escribiendo el fichero DGN="},
      {6, true, true, false, "Escribiendo el fichero DGN="},
      {15, true, true, true, "Escribiendo el fichero DGN="},
  };
  for (const Caso& c : casos) {
    for (const std::string& f : {dgn, idx, mdt}) copia_semilla(f);
    Ejecucion e;
    e.flags = c.flags;
    EXPECT_EQ(ejecuta(e), 0) << c.flags;
    EXPECT_EQ(reescrito(dgn), c.dgn) << c.flags;
    EXPECT_EQ(reescrito(idx), c.idx) << c.flags;
    EXPECT_EQ(reescrito(mdt), c.mdt) << c.flags;
    EXPECT_NE(lee_log().find(c.log), std::string::npos) << c.flags;
    EXPECT_EQ(lee_log().rfind("VERSION 27-03-2012\r\n", 0), 0u);
  }
  // Flag 4 wrote the two entities; flags 0 and 2 leave no element in the main file.
  EXPECT_EQ(testsupport::tipos(testsupport::lee_con_ogrinfo(dgn)), (std::vector<int>{4, 17}));
}

// A run killed right after the index file's rename (the first of its set),
// which the user then writes to: the next run leaves that file to the
// user, says so in its log with the way out, saves its own files all the
// same and ends with 20, not 0.
TEST_F(TraduccionDGN8, WhatRecoveryLeavesToTheUserIsInTheLogAndTheStatus) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  dibuja(kLineaYTexto);
  Ejecucion e;
  e.flags = 6;
  ASSERT_EQ(ejecuta(e), 0);
  const std::string escrito = read_file(idx);
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    vfs::commit_set_step = [](int paso) {
      if (paso == 1 + 2 + 1) ::kill(::getpid(), SIGKILL);
    };
    ::_exit(ejecuta(e));
  }
  const std::optional<int> st = testsupport::wait_child(hijo);
  ASSERT_TRUE(st && WIFSIGNALED(*st));
  testsupport::write_file(idx, escrito + "+");
  EXPECT_EQ(ejecuta(e), kDGN8JuegoAnteriorEnConflicto);
  EXPECT_EQ(consola.find("AVISO"), std::string::npos) << consola;
  std::string guardado;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
    const std::string n = f.path().filename().string();
    if (n.starts_with("H1001IDX.DGN.") && n.ends_with(".old")) guardado = f.path().string();
  }
  EXPECT_NE(lee_log().find("AVISO: Al devolver el juego del diario " + dir.file(".H1001IDX.DGN.set") +
                           " a su estado anterior no se toca " + idx +
                           " (es otro fichero, o se cambio despues); el fichero anterior queda en " + guardado +
                           ": si H1001IDX.DGN no es suyo, renombre ese fichero a H1001IDX.DGN\r\n"),
            std::string::npos)
      << lee_log();
  EXPECT_EQ(read_file(idx), escrito);
}

TEST_F(TraduccionDGN8, TheKitMovesTheProgramsProgressBar) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  dibuja(kLineaYTexto);
  struct Barra {
    std::vector<int32_t> posiciones;
    static void pon(void* c, int32_t p) { static_cast<Barra*>(c)->posiciones.push_back(p); }
  } barra;
  const ProgresoDGN progreso{&barra, &Barra::pon};
  ASSERT_EQ(ejecuta({}, &progreso), 0);
  // Reading the main file, then saving it.
  EXPECT_EQ(barra.posiciones, (std::vector<int32_t>{0, 100, 0, 50, 100}));
}

// A file of its own whose bits say nobody may write it.
void solo_lectura(const std::string& ruta) {
  testsupport::write_file(ruta, "");
  ASSERT_EQ(::chmod(ruta.c_str(), 0444), 0);
}

TEST_F(TraduccionDGN8, FailuresGiveTheirStatusAndLeaveTheDgnFilesAsTheyWere) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}});
  std::string largo = "record code=\"100\"\n";
  for (int i = 0; i < 5001; ++i) largo += "  point " + std::to_string(i) + " 0 0\n";
  largo += "end\n";
  const std::string mil = [] {
    std::string s = "record code=\"100\"\n";
    for (int i = 0; i < 5000; ++i) s += "  point " + std::to_string(i) + " 0 0\n";
    return s + "end\n";
  }();
  struct Caso {
    const char* what;
    std::function<void(Ejecucion&)> prepara;
    int estado;
    std::string linea;  // the log's last line; empty when not checked
    bool dgn_reescrito;
  };
  const Caso casos[] = {
      {"units 0", [](Ejecucion& e) { e.unidades = 0; }, 11,
       "Unidades BIN=0.000000 no válidas: deben ser mayores que 0", false},
      {"negative units", [](Ejecucion& e) { e.unidades = -100; }, 11,
       "Unidades BIN=-100.000000 no válidas: deben ser mayores que 0", false},
      {"no drawing", [&](Ejecucion& e) { e.ruta_dibujo = dir.file("nada.BIN"); }, 5,
       "No se puede abrir el archivo... " + dir.file("nada.bin"), false},
      {"no attribute database", [&](Ejecucion&) { std::remove(atributos.c_str()); }, 6,
       "Error no se pudo abrir la Base de Datos=" + atributos, false},
      {"no model database", [&](Ejecucion&) { std::remove(modelo.c_str()); }, 7,
       "Error no se pudo abrir la Base de Datos=" + modelo, false},
      {"no seed copy", [&](Ejecucion&) { std::remove(dgn.c_str()); }, 9,
       "Error de Teigha™ for .dgn: al cargar el archivo: " + dgn + "\r\n\r\n4\r\n\r\n" +
           dgnkit::describe(dgnkit::Status::kFileNotFound) + ".",
       false},
      {"no cell library", [&](Ejecucion&) { std::remove(dir.file("cel.cel").c_str()); }, 9,
       "Error de Teigha™ for .dgn: al cargar el archivo: " + dir.file("cel.cel") + "\r\n\r\n4\r\n\r\n" +
           dgnkit::describe(dgnkit::Status::kFileNotFound) + ".",
       false},
      {"5001 points", [&](Ejecucion&) { dibuja(std::string(kLineaYTexto) + largo); }, 10,
       "Error hay una entidad con más de 5000 puntos. Cod=100", false},
      {"5001 points, no row", [&](Ejecucion&) { dibuja(largo); jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"}); },
       10, "Error hay una entidad con más de 5000 puntos. Cod=100", false},
      {"5000 points", [&](Ejecucion&) { dibuja(mil); }, 0, "", true},
      // Outputs that cannot be written (read-only, refused to root too).
      {"read-only error drawing", [&](Ejecucion&) { solo_lectura(err_bin); }, 13,
       "No se puede crear el fichero... " + err_bin, false},
      {"read-only log", [&](Ejecucion&) { solo_lectura(log); }, 13, "", false},
  };
  for (const Caso& c : casos) {
    jet_fixtures::make_model_database(modelo + ".tmp");
    if (std::rename((modelo + ".tmp").c_str(), modelo.c_str()) != 0) FAIL();
    jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"});
    catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}});
    dibuja(kLineaYTexto);
    copia_semilla(dgn);
    dgn_prueba::Dgn biblioteca;
    biblioteca.mas(dgn8_prueba::celula("ARBOL", {0, 0, 0}, {dgn_prueba::linea(3, {0, 0, 0}, {1, 0, 0}, {}, true)}));
    biblioteca.escribe(dir.file("cel.cel"));
    const std::string& linea = c.linea;
    Ejecucion e;
    c.prepara(e);
    EXPECT_EQ(ejecuta(e), c.estado) << c.what;
    EXPECT_EQ(reescrito(dgn), c.dgn_reescrito) << c.what;
    if (!linea.empty()) {
      // The log is the drawing's path with ".err".
      const std::string log_texto =
          e.ruta_dibujo.empty() ? lee_log() : read_file(e.ruta_dibujo.substr(0, e.ruta_dibujo.rfind('.')) + ".err");
      EXPECT_TRUE(log_texto.size() >= linea.size() + 2 &&
                  log_texto.compare(log_texto.size() - linea.size() - 2, std::string::npos, linea + "\r\n") == 0)
          << c.what << "\n" << log_texto;
    }
    if (!reescrito(dgn) && !std::string(c.what).starts_with("no seed")) {
      EXPECT_EQ(read_file(dgn), dgn_prueba::semilla()) << c.what;
    }
    if (std::string(c.what).starts_with("no attribute")) jet_fixtures::make_attribute_database(atributos);
    std::remove(err_bin.c_str());
    std::remove(log.c_str());
  }
}

TEST_F(TraduccionDGN8, ControlFileOrResourceListMissingGives4) {
  std::string nada = dir.file("nada.ctl"), lista = dir.file("H1001.RSCs");
  testing::internal::CaptureStdout();
  EXPECT_EQ(runBINDGN8(nada.data(), lista.data(), nullptr), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No se puede abrir el fichero " + nada + "\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(runBINDGN8(lista.data(), nada.data(), nullptr), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No se puede abrir el fichero " + nada + "\n");
}

TEST_F(TraduccionDGN8, TheLogNamesTheFilesOfTheRun) {
  catalogo({});
  dibuja(kLineaYTexto);
  Ejecucion e;
  e.flags = 0;
  e.desplazamiento = 4000000;
  e.ruta_dibujo = dir.file("H1001.BIN");
  ASSERT_EQ(ejecuta(e), 0);
  const std::string d = dir.path() + "/";
  EXPECT_EQ(lee_log(), "VERSION 27-03-2012\r\n"
                       "Fichero VEXO=" + d + "H1001.bin\r\n"
                       "Base de Datos Atributos=" + atributos + "\r\n"
                       "Base de Datos Modelo=" + modelo + "\r\n"
                       "Fichero Errores=" + d + "H1001.err\r\n"
                       "Fichero ErrBin=" + d + "UlmedaErr.bin\r\n"
                       "Desplazamiento=4000000.000000\r\n"
                       "Unidades BIN=1000.000000\r\n"
                       "Fichero Relvo=" + d + "H1001.mdt\r\n"
                       "Fichero DGN=" + d + "H1001.dgn\r\n"
                       "Fichero CEL=" + d + "cel.cel\r\n"
                       "Fichero DGN MDT=" + d + "H1001MDT.DGN\r\n"
                       "Fichero DGN IDX=" + d + "H1001IDX.DGN\r\n");
  EXPECT_EQ(read_file(err_bin), "");
}

TEST_F(TraduccionDGN8, EachGraphicTypeWritesItsElement) {
  // Code: graphic type; 1xx lines, 2xx point features, 3xx texts.
  std::vector<Fila> filas;
  for (int tipo : {1, 2, 3, 4, 6, 17, 35, 9}) {
    for (int base : {100, 200, 300}) {
      Fila f{base + tipo, std::to_string(tipo), base / 100};
      f.tipo_grafico = tipo;
      f.celula = "arbol";
      filas.push_back(f);
    }
  }
  catalogo(filas);
  std::string texto;
  for (int tipo : {1, 2, 3, 4, 6, 17, 35, 9}) {
    texto += "record code=\"" + std::to_string(100 + tipo) + "\"\n  point 0 0 0\n  point 2000 0 0\n  point 2000 2000 0\nend\n";
    texto += "record code=\"" + std::to_string(200 + tipo) + "\"\n  point 5000 5000 0\nend\n";
    texto += "record kind=T code=\"" + std::to_string(300 + tipo) + "\"\n  point 7000 7000 0\n  text \"T\"\nend\n";
  }
  // Entities of a graphic type their kind does not take are named, counted
  // and said in the status; a code of graphic type 0 is left out on purpose.
  filas = {{400}};
  filas[0].tipo_grafico = 0;
  catalogo(filas);
  texto += "record code=\"400\"\n  point 0 0 0\n  point 1 1 0\nend\n";
  dibuja(texto);
  ASSERT_EQ(ejecuta({}), 16) << lee_log();
  EXPECT_NE(lee_log().find("Error: Ninguna pasada escribe la entidad C=101 del byte 0: una l\xC3\xADnea de 3 puntos de "
                           "tipo gr\xC3\xA1" "fico 1\r\n"),
            std::string::npos)
      << lee_log();
  EXPECT_NE(lee_log().find("Error: 11 entidades no se escriben en el fichero DGN\r\n"), std::string::npos) << lee_log();
  EXPECT_EQ(lee_log().find("C=400"), std::string::npos) << lee_log();
  // (level = graphic type, colour = kind) of each element, in pass order:
  // shapes, lines, texts, cells.
  const auto e = testsupport::lee_con_ogrinfo(dgn);
  std::vector<std::string> visto;
  for (const auto& x : e) visto.push_back(std::to_string(x.tipo) + "@" + std::to_string(x.nivel));
  EXPECT_EQ(visto, (std::vector<std::string>{
                       // shape pass: the open line of type 6 as a line string, the
                       // point feature as a zero-length line
                       "4@6", "3@6",
                       // line pass: types 3 and 4, lines and point features
                       "4@3", "3@3", "4@4", "3@4",
                       // text pass
                       "17@17",
                       // cell pass: the point feature and the text of type 1 as
                       // zero-length lines;
                       // point feature and text of type 2 as cells (ogrinfo
                       // lists a cell's components, on the row's level); the
                       // shared cell definition's components (references,
                       // type 35, are not listed by ogrinfo)
                       "3@1", "3@1", "3@2", "6@2", "3@2", "6@2", "3@3", "6@3"}))
      << lee_log();
  EXPECT_NE(consola.find("\nnumero de celulas escritas:4\n"), std::string::npos) << consola;
  // The shared cells: one definition, two references.
  int definiciones = 0, referencias = 0;
  for (const auto& x : elementos(dgn)) {
    const int t = dgn7::type(dgn7::Bytes(x.data(), x.size()));
    definiciones += t == dgn7::kSharedCellDefinition;
    referencias += t == dgn7::kSharedCellReference;
  }
  EXPECT_EQ(definiciones, 1);
  EXPECT_EQ(referencias, 2);
}

TEST_F(TraduccionDGN8, LinksFollowTheMultiCodingSwitch) {
  catalogo({{1234, "3", 1, 0, 0, "", 1, 1, 1, 0, "", 4, "", 12}, {5678, "4"}});
  dibuja(R"(
record code="1234"
  point 0 0 0
  point 1000 0 0
  link 1 0 "5678"
  link 12 40 ""
  link 30 9 ""
end
)");
  struct Caso {
    int multicodificacion;
    std::vector<std::pair<int, int32_t>> vinculos;
    int entidad, mslink;
  };
  const Caso casos[] = {
      {0, {{12, 40}}, 12, 40},
      {1, {{2, 1234}, {2, 5678}, {12, 40}}, 2, 1234},
      {-1, {{2, 1234}, {2, 5678}, {12, 40}}, 2, 1234},
  };
  for (const Caso& c : casos) {
    copia_semilla(dgn);
    Ejecucion e;
    e.multicodificacion = c.multicodificacion;
    ASSERT_EQ(ejecuta(e), 0);
    const auto el = elementos(dgn);
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(vinculos(el[0]), c.vinculos) << c.multicodificacion;
    const auto ogr = testsupport::lee_con_ogrinfo(dgn);
    ASSERT_EQ(ogr.size(), 1u);
    EXPECT_EQ(ogr[0].entidad, c.entidad);
    EXPECT_EQ(ogr[0].mslink, c.mslink);
  }
  // With multi-coding the code comes back through the import.
  const std::string vuelta = importa(dgn);
  EXPECT_NE(vuelta.find("code=\"001234\""), std::string::npos) << vuelta;
}

TEST_F(TraduccionDGN8, LinesShapesTextsAndCellOriginsImportBack) {
  catalogo({{100, "5", 3, 0, 0, "", 1, 1, 1, 0, "", 4},
            {200, "6", 4, 0, 0, "", 1, 1, 1, 0, "7", 6},
            {300, "7", 2, 0, 0, "", 1, 2, 2, 2, "", 17},
            {400, "8", 5, 0, 0, "ARBOL", 1, 1, 1, 0, "", 2}});
  dibuja(R"(
record code="100"
  point 1000 2000 30
  point 4000 6000 40
  point 9000 6000 50
end
record code="200"
  point 0 0 0
  point 1000 0 0
  point 1000 1000 0
  point 0 0 0
end
record kind=T code="300"
  words 0 0 0
  point 500 700 0
  text "Rio"
end
record code="400"
  point 20000 30000 5
end
)");
  ASSERT_EQ(ejecuta({}), 0);
  const auto puntos = puntos_de(importa(dgn));
  EXPECT_EQ(puntos, (std::vector<std::string>{
                        "point 0 0 0;point 1000 0 0;point 1000 1000 0;point 0 0 0;",
                        "point 1000 2000 30;point 4000 6000 40;point 9000 6000 50;",
                        "point 500 700 0;",
                        // the cell comes back as its origin
                        "point 20000 30000 5;"}));
}

TEST_F(TraduccionDGN8, CoordinatesTakeUnitsOffsetScaleAndOrigin) {
  catalogo({{100, "5", 3, 0, 0, "", 1, 1, 1, 0, "", 4}});
  dibuja("record code=\"100\"\n  point 100 200 300\n  point 500 200 300\nend\n");
  dgn_prueba::Dgn semilla;
  semilla.origen(7, 9, 11).escribe(dgn);
  Ejecucion e;
  e.unidades = 100;
  e.desplazamiento = 3;
  ASSERT_EQ(ejecuta(e), 0);
  const auto el = elementos(dgn);
  ASSERT_EQ(el.size(), 1u);
  std::vector<dgn7::Vertex> v;
  ASSERT_TRUE(dgn7::vertices(dgn7::Bytes(el[0].data(), el[0].size()), v));
  // x / 100 * 1000 + 7, (y / 100 + 3) * 1000 + 9, z / 100 * 1000 + 11.
  EXPECT_EQ(v, (std::vector<dgn7::Vertex>{{1007, 5009, 3011}, {5007, 5009, 3011}}));
}

// Lengths are written back only with the map's DGN files: a run that
// stops (an entity of 5,001 points) writes none.
TEST_F(TraduccionDGN8, LengthsGoToTheAttributeTablesOnlyWhenTheMapIsSaved) {
  catalogo({{100, "5", 3, 0, 0, "", 1, 1, 1, 0, "", 4, "", 10}, {101, "5", 3, 0, 0, "", 1, 1, 1, 0, "", 4, "", -10}});
  std::string largo = "record code=\"100\"\n";
  for (int i = 0; i < 5001; ++i) largo += "  point " + std::to_string(i) + " 0 0\n";
  largo += "end\n";
  const std::string enlazadas = R"(
record code="100"
  point 0 0 0
  point 3000 4000 0
  link 10 2 ""
end
record code="101"
  point 0 0 0
  point 0 1234 0
  link 10 3 ""
end
)";
  dibuja(enlazadas + largo);
  EXPECT_EQ(ejecuta({}), 10);
  EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Longitud FROM Edificios ORDER BY mslink"), "1|\n2|\n3|\n");
  dibuja(enlazadas);
  EXPECT_EQ(ejecuta({}), 0);
  // Length in drawing units x 100 / units, two decimals.
  EXPECT_EQ(bd_prueba::sqlite(atributos, "SELECT mslink, Longitud FROM Edificios ORDER BY mslink"),
            "1|\n2|500.0\n3|123.4\n");
}

// One-point lines of a point code (graphic type 1), such as spot heights,
// are points on their level, as text points are.
TEST_F(TraduccionDGN8, SpotHeightsArePointsOnTheirLevel) {
  Fila cota{50201, "53"};
  cota.tipo_grafico = 1;
  Fila rotulo{50202, "54"};
  rotulo.tipo_grafico = 1;
  catalogo({cota, rotulo, {100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4}});
  dibuja(R"(
record code="050201"
  point 1000 2000 150
end
record code="100"
  point 0 0 0
  point 3000 4000 0
end
record code="050201"
  point 5000 6000 275
end
record kind=T code="50202"
  point 7000 8000 300
  text "12"
end
)");
  ASSERT_EQ(ejecuta({}), 0) << lee_log();
  // A point is a line of one position repeated (as GDAL reads it back).
  std::vector<std::string> puntos;
  for (const auto& e : testsupport::lee_con_ogrinfo(dgn)) {
    if (e.nivel != 5) puntos.push_back(std::to_string(e.nivel) + " " + e.geometria);
  }
  EXPECT_EQ(puntos, (std::vector<std::string>{"53 LINESTRING Z (1 2 0.15,1 2 0.15)",
                                              "53 LINESTRING Z (5 6 0.275,5 6 0.275)",
                                              "54 LINESTRING Z (7 8 0.3,7 8 0.3)"}));
}

TEST_F(TraduccionDGN8, TheCheckPassLogsCodingFaultsAndMarksThem) {
  catalogo({{100, "1", 0, 0, 0, "", 1, 1, 1, 0, "", 4, "", 10},
            {101, "1", 0, 0, 0, "", 1, 1, 1, 0, "", 4},
            {102, "1", 0, 0, 0, "", 1, 1, 1, 0, "", 2},
            {103, "1", 0, 0, 0, "", 1, 1, 1, 0, "", 17},
            {104, "1", 0, 0, 0, "", 1, 1, 1, 7, "", 17}});
  dibuja(R"(
record code="999"
  point 10 10 0
  point 20 20 0
end
record code="100"
  point 100 100 0
  point 200 100 0
  link 1 0 "888"
end
record code="101"
  point 300 300 0
  point 400 300 0
  link 10 1 ""
  link 11 1 ""
end
record kind=T code="101"
  point 500 500 0
  text "Pl"
  link 10 1 ""
  link 11 1 ""
end
record code="102"
  point 600 600 0
  point 700 600 0
end
record kind=T code="101"
  point 800 800 0
  text "X"
end
record code="101"
  point 900 900 0
end
record code="103"
  point 1000 1000 0
  point 1100 1000 0
end
record kind=T code="104"
  words 0 8 0
  point 1200 1200 0
  text "bien"
end
record kind=T code="104"
  words 0 2 0
  point 1300 1300 0
  text "mal"
end
)");
  // Five entities no pass writes: the run says so.
  ASSERT_EQ(ejecuta({}), 16);
  const std::string log = lee_log();
  const std::string desde = "Se ha añadido";  // nothing: levels are numbers
  EXPECT_EQ(log.find(desde), std::string::npos);
  const auto inicio = log.find("Cargando la tabla catalogo del Modelo de Datos\r\n");
  ASSERT_NE(inicio, std::string::npos);
  EXPECT_EQ(log.substr(inicio), "Cargando la tabla catalogo del Modelo de Datos\r\n"
                                "Falta codigo principal 999 en el modelo de datos\r\n"
                                "Falta codigo secundario 888 en el modelo de datos\r\n"
                                "La entidad C=100 debe tener un enlace con la tabla 10\r\n"
                                "La entidad C=101 tiene 2 enlaces con tablas\r\n"
                                "La entidad T=101 <Pl> tiene 2 enlaces con tablas\r\n"
                                "Error: Texto con tipo de línea cod=101 \r\n"
                                "Error: Línea con tipo de célula cod=102 \r\n"
                                "Error: Texto con tipo de línea cod=101 \r\n"
                                "Error: Línea con un solo punto cod=101 \r\n"
                                "Error: Línea con tipo de texto cod=103 \r\n"
                                "Error: Texto con just. erronea cod=104 \r\n" +
                                no_escritas({{0, "C=999", "su código no está en el modelo de datos"},
                                             {3, "T=101", "un texto de tipo gráfico 4"},
                                             {4, "C=102", "una línea de 2 puntos de tipo gráfico 2"},
                                             {5, "T=101", "un texto de tipo gráfico 4"},
                                             {7, "C=103", "una línea de 2 puntos de tipo gráfico 17"}}));
  // One marker per fault: code ERROR<kind + 1> around the entity's first point.
  std::vector<std::string> marcas;
  std::istringstream in(vexotext::dump_file(err_bin));
  std::string linea;
  std::regex cabecera("code=\"(ERROR[0-9])\"");
  std::string codigo;
  while (std::getline(in, linea)) {
    std::smatch m;
    if (std::regex_search(linea, m, cabecera)) codigo = m[1];
    if (linea.rfind("  point", 0) == 0 && !codigo.empty()) {
      marcas.push_back(codigo + " " + linea.substr(8));
      codigo.clear();
    }
  }
  EXPECT_EQ(marcas, (std::vector<std::string>{"ERROR1 10 10 0", "ERROR1 100 100 0", "ERROR2 100 100 0",
                                              "ERROR2 300 300 0", "ERROR2 500 500 0", "ERROR3 500 500 0", "ERROR3 600 600 0",
                                              "ERROR3 800 800 0", "ERROR3 900 900 0", "ERROR3 1000 1000 0",
                                              "ERROR2 1300 1300 0"}));
  EXPECT_NE(consola.find("\nnumero de entidades analizadas:9\n"), std::string::npos) << consola;
}

// Codes are numbers: "000100" and "0300" take the catalogue rows 100 and 300.
TEST_F(TraduccionDGN8, CodesWithLeadingZerosFindTheirCatalogueRows) {
  catalogo({{100, "7", 0, 0, 0, "", 1, 1, 1, 0, "", 4}, {300, "8", 0, 0, 0, "", 1, 1, 1, 0, "", 17}});
  dibuja(R"(
record code="000100"
  point 0 0 0
  point 3000 4000 0
end
record kind=T code="0300"
  point 500 500 0
  text "Rio"
end
)");
  ASSERT_EQ(ejecuta({}), 0) << lee_log();
  EXPECT_EQ(lee_log().find("Falta codigo"), std::string::npos) << lee_log();
  const auto ogr = testsupport::lee_con_ogrinfo(dgn);
  ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{4, 17}));
  EXPECT_EQ(ogr[0].nivel, 7);
  EXPECT_EQ(ogr[1].nivel, 8);
}

// A text of 256 characters is more than a DGN text holds: that text is
// refused with a log line and a marker; the 255-character text, the line and
// the file are written.
TEST_F(TraduccionDGN8, AnElementTheKitRefusesIsLeftOutAndTheRestWritten) {
  catalogo({{100, "1", 0, 0, 0, "", 1, 1, 1, 0, "", 4}, {300, "2", 0, 0, 0, "", 1, 1, 1, 0, "", 17}});
  dibuja(R"(
record kind=T code="300"
  point 700 700 0
  text ")" + std::string(256, 'a') + R"("
end
record code="100"
  point 0 0 0
  point 3000 4000 0
end
record kind=T code="300"
  point 500 500 0
  text ")" + std::string(255, 'b') + R"("
end
)");
  ASSERT_EQ(ejecuta({}), 0) << lee_log();
  EXPECT_TRUE(reescrito(dgn));
  const std::string log = lee_log();
  EXPECT_NE(log.find("Error: No se puede escribir la entidad cod=300 en el fichero DGN (al escribir un texto: " +
                     std::string(dgnkit::describe(dgnkit::Status::kTooLarge)) + ")\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(vexotext::dump_file(err_bin).find("  point 700 700 0\n"), std::string::npos);
  const auto ogr = testsupport::lee_con_ogrinfo(dgn);
  ASSERT_EQ(testsupport::tipos(ogr), (std::vector<int>{4, 17}));
  EXPECT_EQ(ogr[1].texto, std::string(255, 'b'));
  EXPECT_NE(consola.find("\nnumero de textos escritos:1\n"), std::string::npos) << consola;
}

// A seed whose global origin puts the whole job beyond the design plane: the
// kit refuses every element, each is logged, and the run says that nothing
// could be written instead of "done". One file that took none of the
// elements it was offered fails the map too, with a status of its own and a
// log line naming it, though the other file was written. A run with every
// element written, or with nothing to write, is done.
TEST_F(TraduccionDGN8, ARunWhoseEveryElementIsRefusedSaysNothingWasWritten) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  const auto triangulos = mdt_prueba::modelo({{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{1, 2, 3}});
  struct Caso {
    const char* que;
    int flags;
    double origen_dgn, origen_mdt;  // x of the seeds' global origins, in UORs
    const char* dibujo;
    int estado;
    std::size_t rechazos;  // log lines of refused elements
    const std::string* vacio = nullptr;  // the file the log names as empty
  };
  const Caso casos[] = {
      {"entities beyond the plane", 4, 3e9, 0, kLineaYTexto, 14, 2},
      {"triangles beyond the plane", 1, 0, 3e9, kLineaYTexto, 14, 1},
      {"triangles beyond, entities written", 5, 0, 3e9, kLineaYTexto, 15, 1, &mdt},
      {"entities beyond, triangles written", 5, 3e9, 0, kLineaYTexto, 15, 2, &dgn},
      {"nothing to write", 4, 3e9, 0, "", 0, 0},
      {"every element written", 5, 0, 0, kLineaYTexto, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    dibuja(c.dibujo);
    mdt_prueba::escribe(ruta_mdt, triangulos);
    for (const auto& [f, x] : {std::pair{dgn, c.origen_dgn}, {mdt, c.origen_mdt}}) {
      dgn_prueba::Dgn semilla;
      semilla.origen(x, 0, 0).escribe(f);
    }
    Ejecucion e;
    e.flags = c.flags;
    e.unidades = 1;
    EXPECT_EQ(ejecuta(e), c.estado) << lee_log();
    const std::string log = lee_log();
    std::size_t rechazos = 0;
    for (std::size_t at = log.find("Error: No se puede escribir"); at != std::string::npos;
         at = log.find("Error: No se puede escribir", at + 1))
      ++rechazos;
    EXPECT_EQ(rechazos, c.rechazos) << log;
    const std::size_t vacio = log.find("Error: El fichero DGN ");
    if (c.vacio == nullptr) {
      EXPECT_EQ(vacio, std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("Error: El fichero DGN " + *c.vacio + " no tiene ning\xC3\xBAn elemento: se rechazaron los " +
                         std::to_string(c.rechazos) + " que se le ofrecieron\r\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(log.find("Error: El fichero DGN ", vacio + 1), std::string::npos) << log;
    }
  }
}

TEST_F(TraduccionDGN8, LevelsAreCreatedOnceAndLineStylesFoundIgnoringCase) {
  catalogo({{100, "Muros", 3, 0, 0, "", 1, 1, 1, 0, "", 4, "", 0, "muro"},
            {101, "Muros", 3, 0, 0, "", 1, 1, 1, 0, "", 4, "", 0, "VALLA"},
            {102, "12", 3, 0, 0, "", 1, 1, 1, 0, "", 4, "", 0, "Seto"},
            {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  dibuja(kLineaYTexto);
  ASSERT_EQ(ejecuta({}), 0);
  const std::string log = lee_log();
  EXPECT_NE(log.find("Cargando la tabla catalogo del Modelo de Datos\r\n"
                     "El nivel \"Muros\" no es un número de nivel de 1 a 63: se usa el nivel 1\r\n"
                     "Se ha añadido el nivel Muros en el fichero DGN\r\n"
                     "No se localizó el estilo de línea personalizado: \"Seto\" en los archivos de recursos "
                     "suministrados.\r\n"),
            std::string::npos)
      << log;
}

TEST_F(TraduccionDGN8, TextsTakeTheirTableTextJustificationAndFont) {
  // Heights of 0.1 master units: 100 units of the file.
  catalogo({{300, "7", 2, 0, 0, "", 3, 0.1, 0.1, 7, "", 17, "", 11},
            {301, "7", 2, 0, 0, "", 300, 0.1, 0.1, 0, "", 17, "", 0}});
  jet_fixtures::execute(atributos, {"ALTER TABLE Rotulos ADD COLUMN tmapa TEXT(50)",
                                    "INSERT INTO Rotulos (mslink, tmapa) VALUES (5, '  Calle Mayor ')"});
  dibuja(R"(
record kind=T code="300"
  words 0 8 0
  point 10000 10000 0
  text "ABCDE"
end
record kind=T code="300"
  words 0 8 0
  point 10000 10000 0
  text "viejo"
  link 11 5 ""
end
record kind=T code="300"
  words 0 8 0
  point 10000 10000 0
  text "-guion"
  link 11 5 ""
end
record kind=T code="300"
  words 0 8 0
  point 10000 10000 0
  text "sin fila"
  link 11 6 ""
end
record kind=T code="300"
  words 0 8 0
  point 10000 10000 0
  text "  *oculto"
end
record kind=T code="301"
  words 0 2 9000
  point 10000 10000 0
  text "PER\xe9"
end
)");
  ASSERT_EQ(ejecuta({}), 0) << lee_log();
  struct Visto {
    std::string texto;
    int font, just;
    dgn7::Vertex origen;
  };
  std::vector<std::string> vistos;
  for (const auto& e : elementos(dgn)) {
    dgn7::Text t;
    ASSERT_TRUE(dgn7::decode_text(dgn7::Bytes(e.data(), e.size()), t));
    vistos.push_back(t.chars + " f" + std::to_string(t.font) + " j" + std::to_string(t.justification) + " " +
                     std::to_string(t.origin.x) + "," + std::to_string(t.origin.y));
  }
  // Justification 7, height 100, 5 characters: origin moved by (165, 50);
  // 11 characters: (363, 50). Justification 0 at 90 degrees: (0, 100)
  // rotated, (-100, 0). Font 300 is replaced by font 0.
  EXPECT_EQ(vistos, (std::vector<std::string>{"ABCDE f3 j7 9835,9950", "Calle Mayor f3 j7 9637,9950",
                                              "-guion f3 j7 9802,9950", "sin fila f3 j7 9736,9950",
                                              "PER\xda f0 j0 10100,10000"}));
  const std::string log = lee_log();
  EXPECT_NE(log.find("No se encontró el texto con mslink=6\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("No se localizó la fuente: 300, se sustituyó por la fuente 0.\r\n"), std::string::npos);
  EXPECT_NE(consola.find("\nnumero de textos escritos:6\n"), std::string::npos) << consola;
}

// The catalogue's text sizes are in master units (metres here): a 2.5 m
// centre-centre text reads back 2.5 m high in ogrinfo, its origin moved by
// half its estimated width and height in metres.
TEST_F(TraduccionDGN8, TextSizesAreTheCataloguesInMasterUnits) {
  catalogo({{300, "7", 2, 0, 0, "", 1, 2.5, 2.5, 7, "", 17}});
  dibuja("record kind=T code=\"300\"\n  words 0 8 0\n  point 100000 200000 0\n"
         "  text \"Calle Mayor\"\nend\n");
  ASSERT_EQ(ejecuta({}), 0);
  const auto e = testsupport::lee_con_ogrinfo(dgn);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].texto, "Calle Mayor");
  const std::size_t s = e[0].estilo.find(",s:");
  ASSERT_NE(s, std::string::npos) << e[0].estilo;
  EXPECT_NEAR(std::atof(e[0].estilo.c_str() + s + 3), 2.5, 0.001) << e[0].estilo;
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(e[0].geometria.c_str(), "POINT Z (%lf %lf %lf)", &x, &y, &z), 3) << e[0].geometria;
  // 100 - 0.5 x 11 characters x 2.5 x 0.66, 200 - 2.5 / 2.
  EXPECT_NEAR(x, 90.925, 0.002) << e[0].geometria;
  EXPECT_NEAR(y, 198.75, 0.002) << e[0].geometria;
}

TEST(TextosDGN8, Code850LettersBecomeWindows1252) {
  struct Caso {
    std::string dos, windows;
  };
  const Caso casos[] = {
      {"\xa5\xa4\xb5\x90\xd6\xe0\xa0\x82\xa1\xa2\xa3\x9a\x81", "\xd1\xf1\xc1\xc9\xcd\xd3\xe1\xe9\xed\xf3\xfa\xdc\xfc"},
      {"PER\xe9", "PER\xda"},     // no lower case before: Ú
      {"caf\xe9", "caf\xe9"},     // after lower case: é stays
      {"\xe9nico", "\xdanico"},   // first character
      {"la \xe9poca", "la \xdapoca"},  // after a blank
      {"\xe1\xe9", "\xe1\xe9"},   // Windows á before it counts as lower case
      {"plain", "plain"},
  };
  for (const Caso& c : casos) {
    std::string t = c.dos;
    corrige_cp850(t);
    EXPECT_EQ(t, c.windows) << c.dos;
  }
}

TEST(TextosDGN8, JustificationOffsets) {
  struct Caso {
    int just;
    double alto;
    std::size_t n;
    double dx, dy;
  };
  const Caso casos[] = {{7, 2, 5, 3.3, 1.0}, {8, 2, 5, 3.3, 0}, {0, 2, 5, 0, 2}, {1, 2, 5, 0, 0}, {12, 3, 1, 0, 0}};
  for (const Caso& c : casos) {
    const auto d = desplazamiento_justificacion(c.just, c.alto, c.n);
    EXPECT_NEAR(d.dx, c.dx, 1e-12) << c.just;
    EXPECT_NEAR(d.dy, c.dy, 1e-12) << c.just;
  }
}

TEST_F(TraduccionDGN8, CellsArePlacedRotatedAndSharedCellsDefinedOncePerFile) {
  catalogo({{400, "8", 5, 0, 0, "arbol", 1, 1, 1, 0, "", 2},
            {401, "9", 5, 0, 0, "Arbol", 1, 1, 1, 0, "", 35},
            {402, "9", 5, 0, 0, "PINO", 1, 1, 1, 0, "", 2},
            {403, "9", 5, 0, 0, "PINO", 1, 1, 1, 0, "", 35}});
  dibuja(R"(
record code="400"
  words 0 0 9000
  point 20000 30000 0
end
record kind=T code="400"
  words 0 0 0
  point 50000 30000 0
  text "a"
end
record code="401"
  point 1000 1000 0
end
record code="401"
  point 2000 1000 0
end
record code="402"
  point 3000 1000 0
end
record code="403"
  point 3000 1000 0
end
)");
  dgn_prueba::Dgn biblioteca;
  biblioteca.mas(dgn8_prueba::celula(
      "ARBOL", {1000, 1000, 0},
      {dgn_prueba::linea(3, {1000, 1000, 0}, {1100, 1000, 0}, {}, true),
       dgn_prueba::complejo(dgn7::kTextNode, 3, {}),
       dgn_prueba::cadena(dgn7::kShape, 3, {{1000, 1000, 0}, {1000, 1050, 0}, {1050, 1050, 0}, {1000, 1000, 0}}, {},
                          true)}));
  biblioteca.escribe(dir.file("cel.cel"));
  ASSERT_EQ(ejecuta({}), 0);
  std::vector<std::string> vistos;
  for (const auto& e : elementos(dgn)) {
    const dgn7::Bytes b(e.data(), e.size());
    const int t = dgn7::type(b);
    std::string s = std::to_string(t) + (dgn7::complex_component(b) ? "c" : "") + "@" + std::to_string(e[0] & 0x3F);
    std::vector<dgn7::Vertex> v;
    if ((t == 3 || t == 6) && dgn7::vertices(b, v))
      for (const auto& p : v) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    vistos.push_back(s);
  }
  EXPECT_EQ(vistos, (std::vector<std::string>{
                        // the cell at 90 degrees, components on the row's level
                        "2@8", "3c@8 20000,30000 20000,30100", "6c@8 20000,30000 19950,30000 19950,30050 20000,30000",
                        // the text's cell at 0 degrees
                        "2@8", "3c@8 50000,30000 50100,30000", "6c@8 50000,30000 50000,30050 50050,30050 50000,30000",
                        // the shared cell definition at the cell's origin, then its references
                        "34@1", "3c@3 0,0 100,0", "6c@3 0,0 0,50 50,50 0,0", "35@9", "35@9"}));
  EXPECT_EQ(std::count(vistos.begin(), vistos.end(), "34@1"), 1);
  const std::string log = lee_log();
  EXPECT_NE(log.find("Advertencia: Elemento no soportado (7) dentro de la definición de célula: ARBOL\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("No se ha localizado la célula: PINO\r\n"), std::string::npos);
  EXPECT_NE(log.find("Error: No se ha localizado la célula: PINO al almacenar una célula compartida.\r\n"),
            std::string::npos);
  EXPECT_NE(consola.find("\nnumero de celulas escritas:6\n"), std::string::npos) << consola;
  // ogrinfo reads the cells' components and the definition's.
  const auto ogr = testsupport::lee_con_ogrinfo(dgn);
  EXPECT_EQ(testsupport::tipos(ogr), (std::vector<int>{3, 6, 3, 6, 3, 6}));
}

TEST_F(TraduccionDGN8, AModelThatCannotBeReadGives8BeforeAnyDgnFileIsOpened) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}});
  dibuja(kLineaYTexto);
  const std::string entero = mdt_prueba::bytes(mdt_prueba::rejilla(2, 1000, 0, 0, [](int32_t, int32_t) { return 0; }));
  struct Caso {
    int flags;
    std::string modelo;  // the .mdt's bytes; "-" none
    int estado;
  };
  const Caso casos[] = {
      {1, "-", 8},
      {4, "-", 8},
      {8, "-", 8},
      {13, "-", 8},
      {1, entero.substr(0, entero.size() - 5), 8},  // cut inside the triangles
      {1, "", 8},                                   // empty file
      {2, "-", 0},                                  // the index file needs no model
  };
  for (const Caso& c : casos) {
    for (const std::string& f : {dgn, idx, mdt}) copia_semilla(f);
    std::remove(ruta_mdt.c_str());
    if (c.modelo != "-") testsupport::write_file(ruta_mdt, c.modelo);
    Ejecucion e;
    e.flags = c.flags;
    e.linea3 = "* 42";
    EXPECT_EQ(ejecuta(e), c.estado) << c.flags << " " << c.modelo.size();
    EXPECT_FALSE(reescrito(dgn)) << c.flags;
    EXPECT_FALSE(reescrito(mdt)) << c.flags;
    EXPECT_EQ(reescrito(idx), c.estado == 0) << c.flags;
    if (c.estado == 8) {
      // Nothing follows the list of files: no DGN file was opened.
      const std::string log = lee_log();
      const std::string ultima = "Fichero DGN IDX=" + idx + "\r\n";
      EXPECT_TRUE(log.ends_with(ultima)) << log;
    }
  }
}

// A triangle whose coordinates do not fit the file is left out with a log
// line; the others are written and the file saved.
TEST_F(TraduccionDGN8, ATriangleOutOfTheFilesRangeIsLeftOut) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4}});
  dibuja(kLineaYTexto);
  mdt_prueba::escribe(ruta_mdt, mdt_prueba::modelo({{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {3000000, 0, 0}},
                                                   {{1, 2, 3}, {2, 4, 3}}));
  Ejecucion e;
  e.flags = 1;
  e.unidades = 1;
  ASSERT_EQ(ejecuta(e), 0) << lee_log();
  EXPECT_TRUE(reescrito(mdt));
  EXPECT_NE(lee_log().find("Error: No se puede escribir el tri\xC3\xA1ngulo 1 en el fichero DGN (al escribir una forma: " +
                           std::string(dgnkit::describe(dgnkit::Status::kOutOfRange)) + ")\r\n"),
            std::string::npos)
      << lee_log();
  EXPECT_EQ(testsupport::lee_con_ogrinfo(mdt).size(), 1u);
}

TEST_F(TraduccionDGN8, TheModelsTrianglesBecomeClosedShapesOnLevel1) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4}});
  dibuja(kLineaYTexto);
  const mdt::Model m = mdt_prueba::rejilla(2, 1000, 500, 700, [](int32_t x, int32_t y) { return x / 10 + y / 20; });
  mdt_prueba::escribe(ruta_mdt, m);
  Ejecucion e;
  e.flags = 1;
  ASSERT_EQ(ejecuta(e), 0) << lee_log();
  EXPECT_TRUE(reescrito(mdt));
  EXPECT_FALSE(reescrito(dgn));
  EXPECT_NE(lee_log().find("Escribiendo el fichero DGN=" + mdt + "\r\n"), std::string::npos) << lee_log();

  const auto ogr = testsupport::lee_con_ogrinfo(mdt);
  ASSERT_EQ(ogr.size(), m.triangles.size());
  for (const auto& x : ogr) {
    EXPECT_EQ(x.tipo, 6);
    EXPECT_EQ(x.nivel, 1);
    EXPECT_EQ(x.mslink, 0);
  }
  // Each triangle's vertices in file order, the first repeated (units 1000
  // and the seed's 1000 units per metre keep the drawing's coordinates).
  std::vector<std::string> esperado;
  for (const auto& t : m.triangles) {
    std::string s;
    for (int k : {0, 1, 2, 0}) {
      const mdt::Vertex& v = m.vertices[static_cast<std::size_t>(t.vertex[k] - 1)];
      s += "point " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + ";";
    }
    esperado.push_back(s);
  }
  EXPECT_EQ(puntos_de(importa(mdt)), esperado);

  // A model without triangles: the file is still written, empty.
  mdt_prueba::escribe(ruta_mdt, mdt_prueba::modelo({}, {}));
  copia_semilla(mdt);
  ASSERT_EQ(ejecuta(e), 0);
  EXPECT_TRUE(reescrito(mdt));
  EXPECT_TRUE(elementos(mdt).empty());
}

// An editor in progress on the drawing keeps the translation off it: the run
// is refused at once (drawing not opened, logged) and no DGN file is
// rewritten; once the edit is done, it translates.
TEST_F(TraduccionDGN8, UnEditorEnCursoDejaFueraLaTraduccion) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  dibuja(kLineaYTexto);
  EditorDetenido editor(dibujo);
  ASSERT_TRUE(editor.detenido());
  EXPECT_EQ(ejecuta({}), 5);
  EXPECT_NE(lee_log().find("No se puede abrir el archivo... " + dibujo), std::string::npos) << lee_log();
  EXPECT_FALSE(reescrito(dgn));
  ASSERT_EQ(editor.reanuda(), 0);
  // Translated, without the entity whose code 999 the catalogue lacks.
  EXPECT_EQ(ejecuta({}), 16) << lee_log();
  EXPECT_TRUE(reescrito(dgn));
}

// Four maps of one folder sharing the attribute database, translated one
// call a map and in one run of the several-map entry, with and without an
// index on mslink: the run reads each label table without an index once
// (not once a map), lists the folder as the call of one map does and
// writes the lengths back once (not once a map), and every file of the
// folder and the lengths written back come out the same as the calls a map
// write them. Texts and lines link to rows at random
// (one mslink twice in the table, some missing). The listings are counted
// in a child process.
TEST_F(TraduccionDGN8, MapsOfOneRunReadEachTableOnceAndWriteWhatEachCallWrites) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  // The peer tools it starts (ogrinfo) run without the interposer.
  ::unsetenv("LD_PRELOAD");
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17, "", 11}});
  std::vector<std::string> sql = {"ALTER TABLE Rotulos ADD COLUMN tmapa TEXT(50)"};
  for (int k = 2; k <= 40; ++k) {
    if (k % 7 != 0)
      sql.push_back("INSERT INTO Rotulos (mslink, tmapa) VALUES (" + std::to_string(k) + ", 'Rotulo " +
                    std::to_string(k) + "')");
    if (k > 3) sql.push_back("INSERT INTO Edificios (mslink) VALUES (" + std::to_string(k) + ")");
  }
  sql.emplace_back("INSERT INTO Rotulos (mslink, tmapa) VALUES (3, 'Duplicado')");
  jet_fixtures::execute(atributos, sql);
  std::mt19937 azar(20261216);
  std::vector<std::string> dibujos;
  for (int m = 0; m < 4; ++m) {
    std::string texto;
    for (int v = 0; v < 8; ++v) {
      const int x = 1000 * v, y = 10000 * m, enlace = static_cast<int>(azar() % 45) + 1;
      if (v % 2 == 0) {
        texto += "record code=\"100\"\n  point " + std::to_string(x) + " " + std::to_string(y) + " 0\n  point " +
                 std::to_string(x + 500) + " " + std::to_string(y + 700) + " 0\n  link 10 " + std::to_string(enlace) +
                 " \"\"\nend\n";
      } else {
        texto += "record kind=T code=\"300\"\n  words 0 1 0\n  point " + std::to_string(x) + " " + std::to_string(y) +
                 " 0\n  text \"viejo\"\n  link 11 " + std::to_string(v == 3 ? 3 : enlace) + " \"\"\nend\n";
      }
    }
    dibujos.push_back(texto);
  }
  // The lengths written back, by the sqlite3 program, as the last file.
  const std::string kLongitudes = "~longitudes";
  // Each run in a folder of its own, with its own copy of the database.
  auto corre = [&](const std::string& nombre, bool indice, bool de_una_vez, CFilasPorMslink& filas) {
    const std::string carpeta = dir.file(nombre);
    std::filesystem::create_directory(carpeta);
    const std::string bd = carpeta + "/Atributos.mdb";
    std::filesystem::copy_file(atributos, bd);
    if (indice) {
      jet_fixtures::execute(bd, {"CREATE INDEX rotulos_mslink ON Rotulos (mslink)",
                                 "CREATE INDEX edificios_mslink ON Edificios (MSLINK)"});
    }
    // Every length written to a row is noted.
    jet_fixtures::execute(bd, {"CREATE TABLE Escrituras (mslink LONG)",
                               "CREATE TRIGGER escrita AFTER UPDATE OF Longitud ON Edificios BEGIN "
                               "INSERT INTO Escrituras VALUES (NEW.mslink); END"});
    std::filesystem::copy_file(dir.file("cel.cel"), carpeta + "/cel.cel");
    std::vector<std::string> controles, listas;
    for (std::size_t m = 0; m < dibujos.size(); ++m) {
      const std::string base = carpeta + "/H100" + std::to_string(1 + m);
      vexotext::build_file(dibujos[m], base + ".bin");
      std::filesystem::copy_file(ruta_mdt, base + ".mdt");
      copia_semilla(base + ".dgn");
      testsupport::write_file(base + ".ctl", "VEXO 0 0 1000 1000 4 6\r\n\"" + base + ".bin\" \"" + bd + "\" \"" +
                                                 modelo + "\"\r\n*\r\n");
      controles.push_back(base + ".ctl");
      listas.push_back(dir.file("H1001.RSCs"));
    }
    mapas_prueba::Salida salida;
    InformeBTA informe = salida.Informe();
    std::vector<char*> c, l;
    for (std::size_t m = 0; m < controles.size(); ++m) c.push_back(controles[m].data()), l.push_back(listas[m].data());
    testing::internal::CaptureStdout();
    if (de_una_vez) {
      salida.listados = mapas_prueba::listados_durante(carpeta, [&] {
        EXPECT_EQ(traduce_mapas_dgn8(static_cast<int32_t>(c.size()), c.data(), l.data(), nullptr, &informe, filas), 0);
      });
    } else {
      for (std::size_t m = 0; m < c.size(); ++m) {
        const long una = mapas_prueba::listados_durante(carpeta, [&] { EXPECT_EQ(runBINDGN8(c[m], l[m], nullptr), 0) << m; });
        if (m == 0) salida.listados = una;
      }
    }
    testing::internal::GetCapturedStdout();
    salida.Lee(carpeta);
    salida.ficheros[kLongitudes] = bd_prueba::sqlite(bd, "SELECT mslink, Longitud FROM Edificios ORDER BY _rowid_");
    return salida;
  };
  // Rows written more than once: the run, as the calls a map, writes a row
  // each time a map links to it (each map's lengths go with its files).
  auto reescritas = [&](const std::string& carpeta) {
    return bd_prueba::sqlite(dir.file(carpeta + "/Atributos.mdb"),
                             "SELECT count(*) - count(DISTINCT mslink), count(*) > 0 FROM Escrituras");
  };
  // Rotulos and Edificios are read whole, once: the texts' rows and the
  // lengths' rows are found by rowid.
  mapas_prueba::compara(corre, 2, [&](const mapas_prueba::Salida& juntas, const std::string& carpeta) {
    EXPECT_NE(juntas.ficheros.at(kLongitudes).find("|"), std::string::npos) << juntas.ficheros.at(kLongitudes);
    std::string por_mapa = carpeta;
    por_mapa.replace(0, std::string("de_una_vez").size(), "por_mapa");
    EXPECT_EQ(reescritas(carpeta), reescritas(por_mapa));
    EXPECT_EQ(juntas.informe, (std::vector<std::pair<std::string, int32_t>>{
                                  {"@/H1001.ctl", 0}, {"@/H1002.ctl", 0}, {"@/H1003.ctl", 0}, {"@/H1004.ctl", 0}}));
    // The table's texts as ogrinfo reads them: the duplicated mslink's first
    // row, a missing row logged and the drawing's own text kept.
    std::string textos;
    for (const auto& e : testsupport::lee_con_ogrinfo(dir.file(carpeta + "/H1001.dgn"))) {
      if (!e.texto.empty()) textos += e.texto + ";";
    }
    EXPECT_NE(textos.find("Rotulo "), std::string::npos) << textos;
    EXPECT_EQ(textos.find("Duplicado"), std::string::npos) << textos;
  });
}

// The fixture under a name of calls made at once on threads.
using TraduccionDGN8Hilos = TraduccionDGN8;

// Two translations at once, on two threads, each of a job of its own (the
// model database read by both): each gives the status, log, DGN files and
// progress bar it gives alone.
TEST_F(TraduccionDGN8Hilos, TwoTranslationsAtOnceEachGiveWhatTheyGiveAlone) {
  catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17}});
  std::string texto;
  for (int i = 0; i < 300; ++i) {
    texto += "record code=\"" + std::string(i % 3 == 0 ? "999" : "100") + "\"\n  point " + std::to_string(i * 10) +
             " 0 0\n  point " + std::to_string(i * 10 + 500) + " 4000 0\nend\n";
  }
  dibuja(texto + kLineaYTexto);
  // The entities of code 999, which the catalogue lacks, are left out and named.
  ASSERT_EQ(ejecuta({}), 16) << lee_log();
  testsupport::TempDir otra;
  std::filesystem::copy(dir.path(), otra.path(), std::filesystem::copy_options::recursive);
  std::string control = read_file(dir.file("H1001.ctl"));
  for (std::size_t p; (p = control.find(atributos)) != std::string::npos;) control.replace(p, atributos.size(), otra.file("H1001.mdb"));
  for (std::size_t p; (p = control.find(dibujo)) != std::string::npos;) control.replace(p, dibujo.size(), otra.file("H1001.bin"));
  testsupport::write_file(otra.file("H1001.ctl"), control);
  struct Barra {
    std::vector<int32_t> posiciones;
    static void pon(void* c, int32_t p) { static_cast<Barra*>(c)->posiciones.push_back(p); }
  };
  // The folder's files but the databases (a write changes a database's
  // header even when its rows come out the same).
  auto salidas = [](const std::string& carpeta) {
    auto r = testsupport::read_folder(carpeta);
    std::erase_if(r, [](const auto& f) { return f.first.ends_with(".mdb"); });
    return r;
  };
  struct Obra {
    std::string carpeta, control, lista;
    int32_t estado = -1;
    Barra barra;
    ProgresoDGN progreso{&barra, &Barra::pon};
    std::map<std::string, std::string> sola;
    std::vector<int32_t> posiciones;
    void traduce() {
      barra.posiciones.clear();
      estado = runBINDGN8(control.data(), lista.data(), &progreso);
    }
  };
  Obra obras[2];
  // Each run starts from the seed files, as a run into them writes its
  // elements after what they hold.
  auto semillas = [&](const Obra& o) {
    for (const char* f : {"/H1001.dgn", "/H1001IDX.DGN", "/H1001MDT.DGN"}) copia_semilla(o.carpeta + f);
  };
  obras[0].carpeta = dir.path();
  obras[1].carpeta = otra.path();
  for (Obra& o : obras) {
    o.control = o.carpeta + "/H1001.ctl";
    o.lista = o.carpeta + "/H1001.RSCs";
    semillas(o);
    testing::internal::CaptureStdout();  // the kit's progress
    o.traduce();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(o.estado, 16);
    o.sola = salidas(o.carpeta);
    o.posiciones = o.barra.posiciones;
  }
  for (int vuelta = 0; vuelta < 20 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE(vuelta);
    for (Obra& o : obras) semillas(o);
    testing::internal::CaptureStdout();
    testsupport::run_at_once({[&] { obras[0].traduce(); }, [&] { obras[1].traduce(); }});
    testing::internal::GetCapturedStdout();
    for (const Obra& o : obras) {
      EXPECT_EQ(o.estado, 16) << read_file(o.carpeta + "/H1001.err");
      EXPECT_EQ(testsupport::differing_files(salidas(o.carpeta), o.sola), "") << o.carpeta;
      EXPECT_EQ(o.barra.posiciones, o.posiciones);
    }
  }
}

}  // namespace
