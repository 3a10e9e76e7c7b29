// Drawings that must not be written: damaged files, failed writes, and the
// exports as the GUI binds them from the shared library.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "libreria_prueba.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "bd/conexion_bd.h"
#include "bd_prueba.h"
#include "bd/listados.h"
#include "bta/bta.h"
#include "control/control_de_bordes.h"
#include "control/gr2cod.h"
#include "controles/controles.h"
#include "cambios/cambios.h"
#include "dgn8_prueba.h"
#include "dibujos_danados.h"
#include "etiquetas/etiquetas.h"
#include "mdt/codec.h"
#include "mdt/mdt.h"
#include "precarga.h"
#include "red/tramificador.h"
#include "shared_library.h"
#include "utilidades/utilidades.h"
#include "vexo/codec.h"
#include "vfs/paths.h"
#include "dibujo_prueba.h"

namespace {

using dibujo_prueba::Dibujo;

// A text and a line that every edit below changes, and a spot height.
const std::string kEditable =
    "record kind=T code=\"100\"\n  words 100 0 0\n  point 0 0 0\n  text \"5\"\n  link 5 77 \"\"\nend\n"
    "record code=\"100\"\n  words 0 0 0\n  point 0 0 0\n  point 0 0 0\n  point 9 9 9\n"
    "  link 5 1 \"\"\n  link 1 0 \"400\"\n  link 1 0 \"300\"\nend\n"
    "record kind=T code=\"50\"\n  words 100 0 0\n  point 0 0 123\n  text \"1\"\nend\n";
// The file ends inside the point block of a last record.
const std::string kCortado = "record code=\"1\"\n  point 1 1 1\n  point 2 2 2\n  cut 70\nend\n";

// One edit export with the results it must give on a sound and on a damaged drawing. The refusal
// test and the failed-append test both walk the same table, so a new edit is added once in
// ediciones() and, if it appends, also named in con_anadido.
struct Edicion {
  const char* nombre;
  std::function<int32_t(Dibujo&)> aplica;
  // The exports don't share one code for a damaged drawing: the table holds 99, 98, 2 and -2, so
  // each row must carry its own.
  int32_t danado;    // the status for a damaged drawing
  // Left at 0 except for QuitaPuntosDobles, which gives 1 on kEditable, where the line of code 100
  // holds the point 0 0 0 twice in a row.
  int32_t sano = 0;  // the result on the sound drawing
};

// Each row has to find something to change in kEditable, because the first test demands different
// bytes after a run on the sound drawing. When kEditable changes, check that the codes, links and
// texts used here still match it.
std::vector<Edicion> ediciones() {
  // Turns an export taking a drawing path and a table path into a row's function. The table is
  // captured by value because the row outlives this call, and t.txt is written into the drawing's
  // own folder only when the edit runs.
  auto con_tabla = [](int32_t (*f)(const char*, const char*), std::string tabla) {
    return [f, tabla](Dibujo& d) { return f(d.ruta.c_str(), d.escribe("t.txt", tabla).c_str()); };
  };
  // These values are static because the lambdas capture nothing and run after ediciones() has
  // returned; ordinary locals could not be used in them without a capture and would be gone by
  // then.
  static const int32_t cero = 0, cien = 100, mil = 1000;
  // The text "5" is the one held by the first record of kEditable, so the label edit has a match
  // there.
  static const FilaEtiqueta filas[] = {{3, "5"}};
  // Both codes occur in kEditable: 100 on the first two records and 50 on the spot height, whose z
  // is 123.
  static const int32_t calc[] = {100}, cota[] = {50};
  return {
      {"CambiarFecha", [](Dibujo& d) { return CambiarFecha(d.ruta.c_str()); }, 99},
      {"OrdenarAtrVexo", [](Dibujo& d) { return OrdenarAtrVexo(d.ruta.c_str()); }, 99},
      {"QuitaPuntosDobles", [](Dibujo& d) { return QuitaPuntosDobles(d.ruta.c_str(), &cien, 1); }, -2, 1},
      {"RenumerarDiredazivu", [](Dibujo& d) { return RenumerarDiredazivu(d.ruta.c_str(), 100, 1); }, 2},
      {"OrdenarFicheroVexo", [](Dibujo& d) { return OrdenarFicheroVexo(d.ruta.data()); }, 2},
      {"CambCod", con_tabla(CambCod, "100 200\n"), 99},
      {"CambCodxAtr",
       [](Dibujo& d) { return CambCodxAtr(d.ruta.c_str(), d.escribe("t.txt", "100 5 77 200\n").c_str(), &cero); },
       99},
      {"CambTexto", con_tabla(CambTexto, "100 * X\n"), 99},
      {"CambTextoxmslink",
       [](Dibujo& d) {
         return CambTextoxmslink(d.ruta.c_str(), d.escribe("t.txt", "100 5\n").c_str(), &mil, &cero);
       },
       98},
      {"CambRegistro",
       [](Dibujo& d) {
         // The numbers 5 and 77 in the table are those of the link on the first record of
         // kEditable. The count returned through n is not checked, only the status and the
         // drawing's bytes.
         int32_t n = 0;
         return CambRegistro(d.ruta.c_str(), d.escribe("t.txt", "5 77 6 88\n").c_str(), &n);
       },
       99},
      {"AnadirCodBorde", con_tabla(AnadirCodBorde, "100 900\n"), 98},
      {"BorrarCodigoSecundario", con_tabla(BorrarCodigoSecundario, "300 400\n"), 98},
      {"BorrarAtrxCod", con_tabla(BorrarAtrxCod, "100\n"), 98},
      {"BorrarAtrACod", [](Dibujo& d) { return BorrarAtrACod(d.ruta.c_str(), &cien); }, 98},
      {"PonerAtributosAEtiquetas",
       [](Dibujo& d) {
         return PonerAtributosAEtiquetas(d.ruta.c_str(), &cien, 1, filas, 1, 7, d.dir.file("e.txt").c_str());
       },
       2},
      {"PonerAtributosADiredazivu", con_tabla(PonerAtributosADiredazivu, "100 7\n"), 2},
      {"PonerCotaCalc",
       [](Dibujo& d) { return PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 1, d.dir.file("e.txt").c_str(), 5); },
       2},
  };
}

// Runs each edit twice, on a sound drawing and on the same drawing with a cut record behind it.
// The sound run comes first to prove that the edit has work to do; without it, unchanged bytes in
// the second run could also mean that nothing matched.
TEST(Danados, EditsRefuseADrawingWhoseLoadStopsShortOfItsEnd) {
  for (const Edicion& e : ediciones()) {
    SCOPED_TRACE(e.nombre);
    Dibujo sano(kEditable);
    const std::string antes_sano = sano.bytes();
    EXPECT_EQ(e.aplica(sano), e.sano);
    EXPECT_NE(sano.bytes(), antes_sano) << "the edit must change the sound drawing";

    // The damage comes after every record the edit can match. An edit that wrote as it read would
    // already have changed those records when it met the cut, and the byte comparison would show
    // it.
    Dibujo danado(kEditable + kCortado);
    const std::string antes = danado.bytes();
    EXPECT_EQ(e.aplica(danado), e.danado);
    EXPECT_EQ(danado.bytes(), antes);
  }
}

TEST(Danados, TheLabelReportSaysWhyNothingWasChanged) {
  Dibujo d(kEditable + kCortado);
  const int32_t codigos[] = {100};
  const FilaEtiqueta filas[] = {{3, "5"}};
  const std::string informe = d.dir.file("e.txt");
  // An assertion that ends the test, since the report compared below only makes sense after the
  // damaged-drawing status 2.
  ASSERT_EQ(PonerAtributosAEtiquetas(d.ruta.c_str(), codigos, 1, filas, 1, 7, informe.c_str()), 2);
  const std::string texto = testsupport::read_file(informe);
  // The file, then the byte where reading stopped: the start of the cut record.
  const std::string aviso = "ERROR: El fichero " + d.ruta + " est\xc3\xa1 da\xc3\xb1" "ado y no se modifica\r\n"
                            "La lectura del dibujo se detuvo en el byte " + std::to_string(d.bytes().size() - 70) +
                            ": el fichero termina dentro del registro que empieza en ese byte\r\n";
  // Checked before the subtraction in the next line: the sizes are unsigned, so a report shorter
  // than the notice would wrap round to a huge start position and substr would throw. Only the
  // tail is compared, which leaves the report free to hold other lines before the notice.
  ASSERT_GE(texto.size(), aviso.size());
  EXPECT_EQ(texto.substr(texto.size() - aviso.size()), aviso);
}

// Caps the file size at the drawing's present length, so an edit that has to lengthen the drawing
// fails part way. It must then report the failure and leave the drawing with the bytes it had
// before.
TEST(Danados, AFailedAppendIsAFailureAndLosesNothing) {
  // The names have to equal Edicion::nombre letter for letter. A misspelt one is not reported: the
  // loop passes over that edit and the test still succeeds.
  const std::vector<std::string> con_anadido = {
      "RenumerarDiredazivu", "QuitaPuntosDobles", "CambTexto", "CambTextoxmslink", "AnadirCodBorde",
      "BorrarCodigoSecundario", "BorrarAtrxCod", "BorrarAtrACod", "PonerAtributosAEtiquetas",
      "PonerAtributosADiredazivu"};
  for (const Edicion& e : ediciones()) {
    if (std::find(con_anadido.begin(), con_anadido.end(), e.nombre) == con_anadido.end()) continue;
    SCOPED_TRACE(e.nombre);
    Dibujo d(kEditable);
    const std::string antes = d.bytes();
    d.escribe("t.txt", "");  // inputs exist before the limit is set
    // Declared outside the block so that the limit is gone before the result is checked and the
    // drawing is read back.
    int32_t r;
    {
      dibujo_prueba::LimiteDeTamano limite(antes.size());
      r = e.aplica(d);
    }
    // Comparing through std::string matters, as two const char* would be compared by address. The
    // expected status is 8 for each listed edit but QuitaPuntosDobles, which gives -3 here and -2
    // for a damaged drawing.
    EXPECT_EQ(r, e.nombre == std::string("QuitaPuntosDobles") ? -3 : 8);
    EXPECT_EQ(d.bytes(), antes);
  }
}

// ---- translations -----------------------------------------------------------------

// A translation that reads a whole drawing for its result, run on a job of its
// own around the drawing `texto`: its status, its log and whether an output it
// writes only on success was left behind.
struct Resultado {
  // What ejecuta carries out of its job: the job object is local to the lambda, so the log and the
  // presence of outputs must be gathered before it goes.
  int32_t estado;
  std::string log;
  bool salida;
};
// One translation together with the way to run it. The record text and the change are passed in by
// the test, so the same set of damages in danos() applies to each translation without knowing its
// control files or databases.
struct Traduccion {
  const char* nombre;
  // Must be exactly one record that translates with status 0 both alone and twice in a row. The
  // damage in danos() also relies on it being one record when it picks the second record of the
  // drawing.
  std::string registro;  // a record the translation writes
  // The function cambia receives the drawing's path after the drawing is built and before the
  // translation starts. It may alter the bytes or put something else in the file's place.
  std::function<Resultado(const std::string& texto, const std::function<void(const std::string&)>& cambia)>
      ejecuta;
  int32_t danado;  // the status of a drawing not read
};

// The DGN V8 job of the translation tests.
struct TrabajoDGN8 : dgn8_prueba::TrabajoDGN8 {
  // The base is a test fixture, whose TestBody is pure virtual. An empty body makes the type
  // concrete, so that a lambda can create a job as a plain local object, and the using lines below
  // open the members it needs.
  void TestBody() override {}
  using dgn8_prueba::TrabajoDGN8::catalogo;
  using dgn8_prueba::TrabajoDGN8::dibujo;
  using dgn8_prueba::TrabajoDGN8::dgn;
  using dgn8_prueba::TrabajoDGN8::ejecuta;
  using dgn8_prueba::TrabajoDGN8::lee_log;
  using dgn8_prueba::TrabajoDGN8::reescrito;
};

// Every call of ejecuta sets up a new job, so an output found afterwards comes from that run and
// not from an earlier one.
std::vector<Traduccion> traducciones() {
  return {
      {"BTA", "record code=\"300\"\n  point 100 100 0\n  point 200 100 0\nend\n",
       [](const std::string& texto, const std::function<void(const std::string&)>& cambia) {
         bd_prueba::Trabajo t;
         jet_fixtures::execute(t.atributos, {"CREATE TABLE Vias (mslink LONG, Nombre TEXT(30))",
                                             "INSERT INTO Vias VALUES (1, 'Calle Mayor')",
                                             "INSERT INTO mscatalog VALUES (30, 'Vias', 2)"});
         // The chain that gives the output its name: the drawn record has code 300, the catalogue
         // row 300 points to table 30, and mscatalog names table 30 Vias. That is why the result
         // below looks for Vias.shp.
         jet_fixtures::execute(t.modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion, TipoSHP, [Tabla DBF], RegDef) "
                                          "VALUES (300, 'Via', 2, 30, 1)"});
         t.dibuja(texto);
         // Runs once the drawing is in place. The databases are already filled and the control
         // file holds just the path, so the drawing is the only input that differs from a sound
         // run.
         cambia(t.dibujo);
         const std::string control = t.dir.file("H1001.BTA.ctl");
         testsupport::write_file(control, "0 100 6\n" + t.dibujo + " " + t.atributos + " " + t.modelo + " 1 1 1 1\n");
         const int32_t r = runBINBTA(control.c_str());
         return Resultado{r, t.lee("H1001.BTA.err"), vfs::exists(t.dir.file("Vias.shp"))};
       },
       5},
      {"BCN", "record code=\"100104\"\n  point 1100 4100 1\n  point 1900 4100 2\nend\n",
       [](const std::string& texto, const std::function<void(const std::string&)>& cambia) {
         bd_prueba::Trabajo t;
         const std::string dibujo = t.dir.file("E5-1234-5-67.bin");
         vexotext::build_file(texto, dibujo);
         cambia(dibujo);
         testsupport::write_file(t.dir.file("cabecera.txt"), "CABECERA BCN\r\nHOJA\r\n1234\r\nabc");
         testsupport::write_file(t.dir.file("Ulmeda.TAB"),
                                 "MSLINK\tNivel\tColor\tEstilo\tPeso\tCell\tFuente\tAncho\tAlto\tJust\tRelleno\t"
                                 "Tipo grafico\tTipo 3-D\tTabla\n"
                                 "100104\t1\t1\t0\t1\t\t1\t1\t1\t0\t\t2\t\t0\n");
         const std::string control = t.dir.file("control.txt");
         testsupport::write_file(control, dibujo + "\n" + t.atributos + "\nmodelo.mdb\n" + t.dir.file("cabecera.txt") +
                                              "\n" + t.dir.file("Ulmeda.TAB") + "\n");
         const int32_t r = BinBCN(control.c_str());
         // One file with any of the four extensions is enough to count as output left behind.
         // After a refusal all four must therefore be missing, while the sound run needs at least
         // one of them.
         bool salida = false;
         for (const char* e : {".lin", ".pun", ".txt", ".sup"}) salida = salida || vfs::exists(vfs::change_extension(dibujo, e));
         return Resultado{r, testsupport::read_file(vfs::change_extension(dibujo, ".BCN.err")), salida};
       },
       5},
      {"DGN V8", "record code=\"100\"\n  point 0 0 0\n  point 3000 4000 0\nend\n",
       [](const std::string& texto, const std::function<void(const std::string&)>& cambia) {
         TrabajoDGN8 t;
         t.catalogo({{100, "5"}});
         vexotext::build_file(texto, t.dibujo);
         cambia(t.dibujo);
         const int32_t r = t.ejecuta({});
         return Resultado{r, t.lee_log(), TrabajoDGN8::reescrito(t.dgn)};
       },
       5},
  };
}

// Damaged copies of one drawing: the record each translation writes, then the
// damage, then the record again (so that a part read looks like a drawing).
struct Dano {
  const char* nombre;
  // Placed between the two copies of the record, which makes it the second record of the drawing
  // when it holds one.
  std::string medio;                                 // records between the two copies
  std::string final;                                 // bytes after the second copy
  // Every row of danos() sets this, with sin_cambio where the text alone does the damage. A row
  // left with the empty default would throw std::bad_function_call when the translation calls it.
  std::function<void(const std::string&)> cambia{};  // what is done to the drawing's path
  const char* motivo = "";                           // the log's reason ("" for a drawing not opened)
};

// The damages come in two sorts: those the text form can express, through medio and final, and
// those made on the file itself through cambia. The last two rows replace the drawing with
// something that is not a regular file and so have no reason to look for in the log.
std::vector<Dano> danos() {
  const auto sin_cambio = [](const std::string&) {};
  return {
      {"cut inside the last record", "", kCortado, sin_cambio, "termina dentro del registro que empieza en ese byte"},
      {"a bad kind in the middle", "record code=\"1\"\n  point 1 1 1\nend\n", "",
       [](const std::string& ruta) {
         // The second record's kind byte, which the text form cannot write.
         std::string b = testsupport::read_file(ruta);
         // Reading the records back gives the offset of each one. Record 0 is the first copy,
         // record 1 the one from medio and record 2 the second copy, so index 1 is the record in
         // the middle.
         const auto registros =
             vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
         // A failure here leaves only this lambda, as an assertion returns from the function it
         // stands in. The translation still runs, on a drawing that was not damaged.
         ASSERT_GE(registros.size(), 2u);
         b[registros[1].offset] = 'Q';
         testsupport::write_file(ruta, b);
       },
       "tipo de registro no v\xc3\xa1lido"},
      {"a bad status in the middle", "record status=\"?\" code=\"1\"\n  point 1 1 1\nend\n", "", sin_cambio,
       "estado de registro no v\xc3\xa1lido"},
      {"a point count of 0 in the middle", "record code=\"1\" points=0\nend\n", "", sin_cambio,
       "registro sin puntos"},
      {"trailing bytes", "", "raw 3d3d3d\n", sin_cambio, "termina dentro de la cabecera de un registro"},
      {"a FIFO", "", "",
       [](const std::string& ruta) {
         // The path must be free first, since mkfifo fails on an existing name. A plain open of a
         // FIFO for reading waits for a writer, and none comes here, so a translation that did so
         // would hang instead of returning its status.
         std::remove(ruta.c_str());
         ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
       }},
      {"a folder", "", "",
       [](const std::string& ruta) {
         // Removed first because mkdir fails on an existing name. On Linux a folder can be opened
         // for reading and fails only when it is read, so a successful open is not enough to
         // accept a drawing.
         std::remove(ruta.c_str());
         ASSERT_EQ(::mkdir(ruta.c_str(), 0700), 0);
       }},
  };
}

// For each translation, first a sound run that must succeed and leave its output, then one run for
// each damage that must give the damaged status and leave none.
TEST(DanadosTraducciones, ADrawingNotReadWholeIsNotTranslated) {
  for (const Traduccion& t : traducciones()) {
    SCOPED_TRACE(t.nombre);
    const Resultado sano = t.ejecuta(t.registro + t.registro, [](const std::string&) {});
    ASSERT_EQ(sano.estado, 0) << sano.log;
    // Without this proof that the output appears on success, its absence after a damaged run would
    // show nothing.
    ASSERT_TRUE(sano.salida);
    // A drawing cut at a record boundary cannot be told from a whole one.
    EXPECT_EQ(t.ejecuta(t.registro, [](const std::string&) {}).estado, 0);
    for (const Dano& d : danos()) {
      SCOPED_TRACE(d.nombre);
      // The drawing is always copy, medio, copy, final. With trailing bytes, for example, medio is
      // empty and final adds three raw bytes, too few for a record header.
      const Resultado r = t.ejecuta(t.registro + d.medio + t.registro + d.final, d.cambia);
      EXPECT_EQ(r.estado, t.danado) << r.log;
      EXPECT_FALSE(r.salida);
      if (*d.motivo != '\0') {
        // The literal is split after \xb1 because a hexadecimal escape takes in every hex digit
        // that follows; joined to "ado" it would swallow the a and the d.
        EXPECT_NE(r.log.find(" est\xc3\xa1 da\xc3\xb1" "ado y no se traduce"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find(d.motivo), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("La lectura del dibujo se detuvo en el byte "), std::string::npos) << r.log;
      }
    }
  }
}

// ---- exports that read a whole drawing for their result -----------------------------

using dibujos_danados::Copia;
using dibujos_danados::Lectura;

// One copy of the drawing in a folder of its own, as hoja.bin, with the
// sound drawing beside it (sana.bin), the code lists and the sound
// drawing's model.
struct Hoja {
  // Lays out everything an export may need before it runs. The model is built from sana.bin and
  // not from the copy, so it is whole even when hoja.bin is damaged, and a later refusal can only
  // come from the drawing.
  explicit Hoja(const Copia& c, const std::string& sana) : ruta(dir.file("hoja.bin")) {
    testsupport::write_file(dir.file("sana.bin"), sana);
    c.crea(ruta, sana);
    const int32_t unidades = 1000;
    // An EXPECT and not an ASSERT, because the fatal assertions return from the function and
    // cannot be used in a constructor.
    EXPECT_EQ(CrearMDT(dir.file("sana.bin").c_str(), lista("modelo.tab", "100\r\n3\r\n").c_str(),
                       dir.file("sana.mdt").c_str(), &unidades),
              0);
  }
  // Writes the list only if the file is not there yet, so the first call for a name decides its
  // contents. The constructor has already written modelo.tab with the codes 100 and 3; later calls
  // that pass "" for it get that list and do not empty it.
  std::string lista(const std::string& nombre, const std::string& codigos) const {
    const std::string r = dir.file(nombre);
    if (!std::filesystem::exists(r)) testsupport::write_file(r, codigos);
    return r;
  }
  // Gives only a path in the folder and creates nothing.
  std::string fichero(const std::string& nombre) const { return dir.file(nombre); }
  // Must stay declared before ruta: members are initialised in the order of declaration, and the
  // constructor computes ruta from dir.
  testsupport::TempDir dir;
  std::string ruta;
};

// A terrain model file that reads whole.
bool modelo_entero(const std::string& ruta) {
  const std::string b = testsupport::read_file(ruta);
  mdt::Model m;
  // The reader works on a view of the bytes in b, so b has to stay alive and unchanged while it
  // reads.
  mdt::Reader r(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
  // Both conditions count: a file that reads to its end but holds no triangle is not taken for a
  // model. The placeholder text the tests plant as an earlier model must also fail here, so a
  // refusal may leave it or remove it.
  return r.model(m) == mdt::Reader::Result::kRead && !m.triangles.empty();
}

// An export family that reads a whole drawing for its result: its status
// on a whole drawing (0), on a damaged one and on one that does not open,
// and what it leaves behind: after a failure nothing that looks whole.
struct Familia {
  const char* nombre;
  std::function<int32_t(const Hoja&)> ejecuta;
  int32_t danado;
  int32_t no_abierto;
  // Checks what the run left, given the copy it ran on.
  std::function<void(const Hoja&, const Copia&)> comprueba;
};

std::vector<Familia> familias() {
  static const int32_t unidades = 1000, cero = 0, tolerancia = 3;
  return {
      {"CrearMDT",
       [](const Hoja& h) {
         // A model and a log from an earlier build.
         testsupport::write_file(h.fichero("hoja.mdt"), "un modelo anterior");
         // The old log must not survive any run. It is expected empty after a whole drawing and
         // after one that does not open, and to start with the notice after a damaged one.
         testsupport::write_file(h.fichero("hoja.mdt.err"), "un registro anterior\r\n");
         // The empty list text has no effect here, as modelo.tab already exists from the
         // constructor of Hoja.
         return CrearMDT(h.ruta.c_str(), h.lista("modelo.tab", "").c_str(), h.fichero("hoja.mdt").c_str(),
                         &unidades);
       },
       98, 98,
       [](const Hoja& h, const Copia& c) {
         EXPECT_EQ(modelo_entero(h.fichero("hoja.mdt")), c.lectura == Lectura::kEntera);
         const std::string log = testsupport::read_file(h.fichero("hoja.mdt.err"));
         // The status is 98 both for a damaged drawing and for one that does not open, so the log
         // is what tells the two apart: only the damaged one is explained there.
         if (c.lectura != Lectura::kDanada) {
           EXPECT_EQ(log, "");
           return;
         }
         // The damaged-drawing notice, then where and why reading stopped.
         const std::string aviso = "ERROR: El fichero " + h.ruta + " est\xc3\xa1 da\xc3\xb1" "ado y no se modifica\r\n";
         EXPECT_EQ(log.substr(0, aviso.size()), aviso);
         // The line break in front makes the sentence start a line of its own, and the colon
         // behind the number stops a partial match: byte 12 is not found in a text that says byte
         // 120.
         EXPECT_NE(log.find("\r\nLa lectura del dibujo se detuvo en el byte " + std::to_string(c.byte) + ": "),
                   std::string::npos)
             << log;
       }},
      {"PtCurvas",
       [](const Hoja& h) {
         // PtCurvas is not given this path; the model is expected beside the drawing under the
         // drawing's name. The planted text shows whether a refusal leaves something there that
         // reads as a model.
         testsupport::write_file(h.fichero("hoja.MDT2"), "un modelo anterior");
         int32_t cuenta = -1;
         return PtCurvas(h.ruta.c_str(), h.lista("modelo.tab", "").c_str(), h.lista("curvas.tab", "3\r\n").c_str(),
                         h.fichero("c.task.xml").c_str(), &cuenta, &unidades, &cero, &tolerancia);
       },
       98, 98,
       [](const Hoja& h, const Copia& c) {
         EXPECT_EQ(modelo_entero(h.fichero("hoja.MDT2")), c.lectura == Lectura::kEntera);
         // The folder is new for each run, so a task file can only come from this one. It must
         // exist after a whole reading and be missing otherwise.
         EXPECT_EQ(std::filesystem::exists(h.fichero("c.task.xml")), c.lectura == Lectura::kEntera);
       }},
      {"PatronTalud",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         return PatronTalud(h.ruta.c_str(), h.fichero("sana.mdt").c_str(), h.lista("cae.tab", "5\r\n").c_str(),
                            h.lista("sube.tab", "6\r\n").c_str(), h.fichero("t.task.xml").c_str(), &cuenta,
                            &unidades, &cero, &cero);
       },
       2, 2,
       [](const Hoja& h, const Copia& c) {
         EXPECT_EQ(std::filesystem::exists(h.fichero("t.task.xml")), c.lectura == Lectura::kEntera);
       }},
  };
}

// Each export runs on a fresh copy: the copy rewritten while it is read
// is cut by its first reader.
TEST(Danados, ExportsThatReadAWholeDrawingRefuseADamagedOne) {
  // The checks below run only where this returns true; elsewhere the test ends here. A library can
  // be preloaded only as a process starts, which is why the body needs a child process.
  if (!testsupport::en_hijo_con_precarga(LECTURA_FALLIDA_PRUEBA_SO, {})) return;
  const std::vector<unsigned char> b = vexotext::build(dibujos_danados::hoja_sana());
  const std::string sana(b.begin(), b.end());
  for (const Copia& c : dibujos_danados::copias(sana)) {
    for (const Familia& f : familias()) {
      SCOPED_TRACE(std::string(f.nombre) + " / " + c.nombre);
      // Built before the preload object, so the reads made while preparing the folder, the model
      // among them, are not the ones it disturbs.
      Hoja h(c, sana);
      int32_t r;
      {
        // Lives only for the one call. It has to be gone before comprueba reads the outputs back.
        dibujos_danados::LecturaFallida precarga(c, h.ruta);
        r = f.ejecuta(h);
      }
      // Three outcomes are told apart: 0 for a copy that reads whole, the family's damaged status,
      // or its status for a drawing that does not open.
      EXPECT_EQ(r, c.lectura == Lectura::kEntera ? 0 : c.lectura == Lectura::kDanada ? f.danado : f.no_abierto);
      f.comprueba(h, c);
    }
  }
}

// ---- every reader of a drawing -----------------------------------------------------

// What a call prints on the console, gathered in a file while it lives.
class Consola {
 public:
  explicit Consola(const std::string& ruta) : ruta_(ruta) {
    // Text still in the buffer belongs to the real console; without this flush it would end up in
    // the file.
    std::fflush(stdout);
    // Redirecting descriptor 1 itself, and not only the stdout stream, also catches what a shared
    // library writes to it. This duplicate is what termina puts back.
    guardada_ = ::dup(1);
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
  }
  // Restores the console when a test leaves its scope before calling termina.
  ~Consola() { termina(); }
  Consola(const Consola&) = delete;
  Consola& operator=(const Consola&) = delete;
  // May be called more than once. The first call restores the console, and later ones, the
  // destructor's included, find guardada_ at -1 and only read the file again.
  std::string termina() {
    if (guardada_ >= 0) {
      // Has to come before the descriptor is put back, or the last buffered text would go to the
      // real console and be missing from the file.
      std::fflush(stdout);
      ::dup2(guardada_, 1);
      ::close(guardada_);
      guardada_ = -1;
    }
    return testsupport::read_file(ruta_);
  }

 private:
  std::string ruta_;
  int guardada_ = -1;
};

// Every regular file of the sheet's folder but the drawing and the console:
// what the runs there have left, byte for byte.
std::map<std::string, std::string> salidas(const Hoja& h) {
  std::map<std::string, std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(h.dir.path())) {
    const std::string nombre = e.path().filename().string();
    // The drawing is left out because the test replaces it between the two runs, and the console
    // file because it belongs to the test. Changes an export makes inside hoja.bin are therefore
    // not compared through this map.
    if (nombre == "hoja.bin" || nombre == "consola.txt" || !e.is_regular_file()) continue;
    r[nombre] = testsupport::read_file(e.path().string());
  }
  return r;
}

// An export that reads the drawing hoja.bin: its result on the whole
// drawing, on a damaged one and on one that does not open; where it names
// the byte its reading stopped at (a file of the folder, or the console);
// the outputs its Part lets a refusal rewrite (all others stay as an
// earlier run left them) and the words of its refusal.
struct Lector {
  const char* nombre;
  std::function<int32_t(const Hoja&)> ejecuta;
  // A negative value means that the first run's result is not asserted; a later whole reading must
  // still repeat it. The signs of success differ between exports: CopiarFichero gives 1 when it
  // works and 0 when it fails.
  int32_t sano;
  int32_t danado;
  int32_t no_abierto;
  std::string registro = "";               // "" for the console
  std::vector<std::string> reescritas{};   // outputs a refusal may rewrite
  // Such a reader may accept a copy that others refuse. The test treats the copy as whole for it
  // when the copy also has entera_en_pasada_bruta set.
  bool pasada_bruta = false;               // reads the drawing by a raw record pass
  const char* rehuso = "no se modifica";
};

// A path in a buffer the export may rewrite.
std::vector<char> buffer(const std::string& ruta) {
  std::vector<char> b(ruta.begin(), ruta.end());
  b.push_back('\0');
  return b;
}

// Every row is run twice in the same folder, the second time on a replaced drawing. Whatever a row
// prepares there must therefore be the same on both runs, since the files of the folder are
// compared byte for byte.
std::vector<Lector> lectores() {
  static const int32_t unidades = 1000, cero = 0, uno = 1;
  static const double sin_correccion = 0, tolerancia = 1;
  return {
      {"DameMaxMinBIN",
       [](const Hoja& h) {
         int32_t x0, y0, x1, y1;
         return DameMaxMinBIN(h.ruta.c_str(), &x0, &y0, &x1, &y1);
       },
       0, 1, 1},
      {"EstaEsteCodigo", [](const Hoja& h) { return EstaEsteCodigo(h.ruta.c_str(), 6); }, 1, 2, 2},
      {"Binselec2",
       [](const Hoja& h) {
         std::vector<char> dibujo = buffer(h.ruta), salida = buffer(h.fichero("sel.bin"));
         return Binselec2(dibujo.data(), salida.data(), h.lista("lista.tab", "100\r\n").c_str());
       },
       0, 3, 3},
      {"CopiarFichero",
       [](const Hoja& h) { return CopiarFichero(h.ruta.c_str(), h.fichero("copia.bin").c_str()); }, 1, 0, 0},
      {"OrdenarFicheroVexo",
       [](const Hoja& h) {
         std::vector<char> dibujo = buffer(h.ruta);
         return OrdenarFicheroVexo(dibujo.data());
       },
       0, 2, 2, "", {}, true},
      {"BinInfo",
       [](const Hoja& h) {
         const std::string modelo = h.fichero("modelo.mdb");
         // Created on the first run only. The database is among the files compared, and building
         // it again would repeat the inserts and could change its bytes.
         if (!std::filesystem::exists(modelo)) {
           jet_fixtures::make_model_database(modelo);
           jet_fixtures::execute(modelo, {"INSERT INTO Catalogo (MSLINK, Descripcion) VALUES (3, 'Curva')",
                                          "INSERT INTO Catalogo (MSLINK, Descripcion) VALUES (100, 'Cota')"});
         }
         return BinInfo(h.ruta.c_str(), modelo.c_str());
       },
       // The listing holds the failure lines.
       0, 1, 1, "hoja.inf", {"hoja.inf"}},
      {"Folquet", [](const Hoja& h) { return Folquet(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str()); }, 0,
       1, 1},
      {"ControlPuntoYTextoDeCota",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         return ControlPuntoYTextoDeCota(h.ruta.c_str(), h.fichero("cota.task.xml").c_str(),
                                         h.lista("cotas.tab", "100\r\n").c_str(), h.lista("textos.tab", "50\r\n").c_str(),
                                         &cuenta, &unidades, &cero, &cero);
       },
       0, 98, 98},
      {"GR2Cod",
       [](const Hoja& h) {
         const std::string bd = h.fichero("atributos.mdb");
         if (!std::filesystem::exists(bd)) jet_fixtures::make_attribute_database(bd);
         std::vector<char> b = buffer(bd), d = buffer(h.ruta), t = buffer(h.fichero("gr.task.xml")),
                           c = buffer(h.lista("gr.tab", " 100  4  0  0 \r\n 3  2  0  0 \r\n"));
         // Local copies, because the export takes pointers to values it may write and the shared
         // ones are constants.
         int32_t u = unidades, desplazamiento = 0;
         return GR2Cod(b.data(), d.data(), t.data(), c.data(), &u, &desplazamiento);
       },
       0, 99, 99},
      {"ControlDeBordes",
       [](const Hoja& h) {
         // A mapped zone without polygons: every vertex of the sheet lies
         // outside it.
         testsupport::write_file(h.fichero("zona.top"), "");
         std::vector<char> lista = buffer(h.lista("bordes.txt", " 1 " + h.ruta + "\r\n1930\"" + h.fichero("zona.top") +
                                                                   "\"\"" + h.fichero("zona.TAB") + "\"\r\n")),
                           vecina = buffer(""), tareas = buffer(h.fichero("bordes.task.xml")),
                           modelo = buffer(h.fichero("bordes.mdb"));
         // This tolerancia is a whole number that hides the static double of the same name, and it
         // is passed for both tolerance arguments of the call.
         int32_t cuenta = -1, u = unidades, desplazamiento = 0, mascara = 0x20000, tolerancia = 0;
         return ControlDeBordes(lista.data(), vecina.data(), tareas.data(), &cuenta, &u, &desplazamiento, &mascara,
                                &tolerancia, &tolerancia, modelo.data());
       },
       0, 98, 98},
      {"BTA",
       [](const Hoja& h) {
         const std::string atributos = h.fichero("bta_atributos.mdb"), modelo = h.fichero("bta_modelo.mdb");
         if (!std::filesystem::exists(atributos)) jet_fixtures::make_attribute_database(atributos);
         if (!std::filesystem::exists(modelo)) jet_fixtures::make_model_database(modelo);
         return runBINBTA(
             h.lista("hoja.BTA.ctl", "0 1000 6\n" + h.ruta + " " + atributos + " " + modelo + " 1 1 1 1\n").c_str());
       },
       // The log holds the refusal.
       0, 5, 5, "hoja.BTA.err", {"hoja.BTA.err"}, false, "no se traduce"},
      {"ErroresZ2",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         return ErroresZ2(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str(), "z2", &sin_correccion, &tolerancia,
                          &cuenta, &unidades, &cero, &uno);
       },
       0, 100, 100},
      {"ProyectarSobreMDT",
       [](const Hoja& h) {
         return ProyectarSobreMDT(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str(), h.fichero("sana.mdt").c_str());
       },
       0, 2, 2},
      {"ControlEjes",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         return ControlEjes(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str(), &cuenta, &unidades, &cero);
       },
       0, 98, 98},
      {"ZFija2",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         const int32_t equidistancia = 500;
         // Both arguments name the same list. Whichever is evaluated first creates the file and
         // the other finds it there.
         return ZFija2(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str(), h.lista("curvas.tab", "3\r\n").c_str(),
                       h.fichero("z.task.xml").c_str(), &cuenta, &unidades, &cero, &equidistancia);
       },
       0, 98, 98},
      {"BajaZ",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         return BajaZ(h.ruta.c_str(), h.lista("taludes.tab", "5\r\n").c_str(), &cuenta, &unidades, &cero, &uno);
       },
       0, 98, 98},
      {"TRAMIFICAR",
       [](const Hoja& h) { return TRAMIFICAR(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str(), &cero); }, 0,
       100, 100},
      {"BuscarArcosColgantes",
       [](const Hoja& h) {
         int32_t cuenta = -1;
         return BuscarArcosColgantes(h.ruta.c_str(), h.lista("curvas.tab", "3\r\n").c_str(), "col", &sin_correccion,
                                     &tolerancia, &cuenta, &unidades, &cero);
       },
       0, 100, 100},
      {"ListaAtributos",
       [](const Hoja& h) {
         // The status is 0 for any drawing, so the refusal shows only in enlaces.txt. That is why
         // the file is both the place searched for the words and an output that may be rewritten.
         return ListaAtributos(h.lista("dibujos.txt", h.ruta + "\r\n").c_str(), h.fichero("enlaces.txt").c_str());
       },
       // The drawing not read is named in the listing, and skipped.
       0, 0, 0, "enlaces.txt", {"enlaces.txt"}},
      {"InsertarVertices", [](const Hoja& h) { return InsertarVertices(h.ruta.c_str()); }, 0, 1, 1},
      {"QuitaPuntosDobles",
       [](const Hoja& h) {
         const int32_t codigos[] = {3};
         return QuitaPuntosDobles(h.ruta.c_str(), codigos, 1);
       },
       0, -2, -2},
      {"RenumerarDiredazivu", [](const Hoja& h) { return RenumerarDiredazivu(h.ruta.c_str(), 100, 1); }, 0, 2, 2},
      {"OrdenarAtrVexo", [](const Hoja& h) { return OrdenarAtrVexo(h.ruta.c_str()); }, 0, 99, 99},
      {"CambCod", [](const Hoja& h) { return CambCod(h.ruta.c_str(), h.lista("cambios.tab", "100 200\n").c_str()); },
       0, 99, 99},
      {"PonerCotaCalc",
       [](const Hoja& h) {
         const int32_t cota[] = {100}, calculada[] = {6};
         return PonerCotaCalc(h.ruta.c_str(), cota, 1, calculada, 1, h.fichero("cota.txt").c_str(), 5);
       },
       0, 2, 2, "", {}, true},
      {"CambiarFecha", [](const Hoja& h) { return CambiarFecha(h.ruta.c_str()); }, 0, 99, 99},
      {"PonerAtributosADiredazivu",
       [](const Hoja& h) {
         return PonerAtributosADiredazivu(h.ruta.c_str(), h.lista("atributos.tab", "100 7\n").c_str());
       },
       0, 2, 2, "", {}, true},
  };
}

// The two batch tools, through their shared libraries.
std::vector<Lector> herramientas(const testsupport::SharedLibrary& nodalex,
                                 const testsupport::SharedLibrary& segmaru) {
  using Nodalex = int32_t (*)(char*, char*, char*, char*, int32_t*, int32_t*, int32_t*, int32_t*);
  using Segmaru = int32_t (*)(const char*, const char*, const char*, const int32_t*, const double*, const double*,
                              const int16_t*, const int16_t*, const int16_t*, const int16_t*, const int16_t*,
                              int32_t*, int32_t*, int32_t*, const char*);
  // The rows keep bare function pointers into the two libraries, so the SharedLibrary objects must
  // stay loaded for as long as the returned rows are used.
  const auto topologia = nodalex.function<Nodalex>("Nodalex2004");
  const auto red = segmaru.function<Segmaru>("Segmaru2004");
  // Makes one runner for each list of codes. Both runners use the name topo.tab, which works
  // because the test gives every row a folder of its own; in a shared one the first list would be
  // kept.
  const auto nodalex_con = [topologia](const std::string& codigos) {
    return [topologia, codigos](const Hoja& h) {
      std::vector<char> dibujo = buffer(h.ruta), top = buffer(h.fichero("hoja.top")),
                        errores = buffer(h.fichero("nodalex.bin")), lista = buffer(h.lista("topo.tab", codigos));
      int32_t medio = 1, sin_area = 0, sin_centroide = 0, repetidos = 0;
      return topologia(dibujo.data(), top.data(), errores.data(), lista.data(), &medio, &sin_area, &sin_centroide,
                       &repetidos);
    };
  };
  return {
      // The contour lines: a topology file.
      {"Nodalex2004", nodalex_con("3\r\n"), -1, 3, 3},
      // With the spot heights, lines of one point: markers in the error
      // drawing and no topology.
      {"Nodalex2004 con marcas", nodalex_con("3\r\n100\r\n"), -1, 3, 3},
      // Free ends marked (the contour lines' ends), nothing snapped.
      {"Segmaru2004",
       [red](const Hoja& h) {
         const int32_t medio = 1;
         const double tolerancia = 1;
         const int16_t no = 0, marca_extremos = 2;
         int32_t e1 = 0, e2 = 0, e3 = 0;
         return red(h.ruta.c_str(), h.fichero("segmaru.bin").c_str(), h.lista("red.tab", "3\r\n").c_str(), &medio,
                    &tolerancia, &tolerancia, &no, &marca_extremos, &no, &no, &no, &e1, &e2, &e3, nullptr);
       },
       0, 3, 3},
  };
}

// Each reader runs on the whole drawing first, then on a copy in its
// place: a damaged one gives the status it documents, names the byte where
// reading stopped and leaves every earlier output as it was; one another
// program touched without changing a byte reads whole, and the run writes
// what the first one wrote.
TEST(Danados, EveryReaderRefusesADamagedDrawingAndKeepsWhatItWroteBefore) {
  if (!testsupport::en_hijo_con_precarga(LECTURA_FALLIDA_PRUEBA_SO, {})) return;
  // Declared before the list of readers so that they are destroyed after it, since the readers
  // call into them.
  testsupport::SharedLibrary nodalex(NODALEX_SO), segmaru(SEGMARU_SO);
  ASSERT_TRUE(nodalex.ok()) << nodalex.error();
  ASSERT_TRUE(segmaru.ok()) << segmaru.error();
  std::vector<Lector> todos = lectores();
  for (Lector& l : herramientas(nodalex, segmaru)) todos.push_back(std::move(l));
  const std::vector<unsigned char> b = vexotext::build(dibujos_danados::hoja_sana());
  const std::string sana(b.begin(), b.end());
  const std::vector<Copia> copias = dibujos_danados::copias(sana);
  for (const Copia& c : copias) {
    // A whole copy read without the preload would only repeat the first run, so it is passed over.
    if (c.lectura == Lectura::kEntera && c.precarga == nullptr) continue;
    for (const Lector& l : todos) {
      SCOPED_TRACE(std::string(l.nombre) + " / " + c.nombre);
      // The first entry of copias has to be the sound drawing: the run on it must give the sound
      // result and supplies the outputs that the second run is measured against.
      Hoja h(copias.front(), sana);
      const int32_t primero = l.ejecuta(h);
      if (l.sano >= 0) {
        ASSERT_EQ(primero, l.sano);
      }
      const std::map<std::string, std::string> antes = salidas(h);

      // Several exports edit the drawing in place, so after the first run hoja.bin may no longer
      // be the sheet. The copy is made anew from the sound bytes under the same path.
      std::filesystem::remove(h.ruta);
      c.crea(h.ruta, sana);
      int32_t r;
      Consola consola(h.fichero("consola.txt"));
      {
        dibujos_danados::LecturaFallida precarga(c, h.ruta);
        r = l.ejecuta(h);
      }
      // Restores the console before any check, so that failure messages are printed there and not
      // into the captured file.
      const std::string texto = consola.termina();
      const bool entera = c.lectura == Lectura::kEntera || (l.pasada_bruta && c.entera_en_pasada_bruta);
      if (entera) {
        EXPECT_EQ(r, primero);
        // A copy that only a raw pass accepts is held to the same result, but its outputs are not
        // compared.
        if (c.lectura == Lectura::kEntera) {
          EXPECT_EQ(salidas(h), antes);
        }
        continue;
      }
      EXPECT_EQ(r, c.lectura == Lectura::kDanada ? l.danado : l.no_abierto);
      std::map<std::string, std::string> despues = salidas(h);
      // Outputs a refusal may rewrite are dropped from the new state here and skipped in the loop
      // below, so they count neither as changed nor as new. For BinInfo that is hoja.inf.
      for (const std::string& f : l.reescritas) despues.erase(f);
      for (const auto& [nombre, bytes] : antes) {
        if (std::find(l.reescritas.begin(), l.reescritas.end(), nombre) != l.reescritas.end()) continue;
        // The count is tested first because despues[nombre] would insert an empty entry for a
        // missing file. Each file that matched is then taken out, so what remains after the loop
        // are files the refused run created.
        EXPECT_TRUE(despues.count(nombre) == 1 && despues[nombre] == bytes) << nombre << " was rewritten";
        despues.erase(nombre);
      }
      for (const auto& nuevo : despues) ADD_FAILURE() << nuevo.first << " was written";
      // For a drawing that does not open, the status and the untouched outputs are all that is
      // required; no wording is asserted.
      if (c.lectura != Lectura::kDanada) continue;
      const std::string registro = l.registro.empty() ? texto : testsupport::read_file(h.fichero(l.registro));
      EXPECT_NE(registro.find(std::string(" est\xc3\xa1 da\xc3\xb1" "ado y ") + l.rehuso), std::string::npos)
          << registro;
      EXPECT_NE(registro.find("La lectura del dibujo se detuvo en el byte " + std::to_string(c.byte) + ": "),
                std::string::npos)
          << registro;
    }
  }
}

// ---- the shared library ------------------------------------------------------------

class LibreriaEdicion : public LibreriaDiredazivu {};

TEST_F(LibreriaEdicion, ExportsEveryEntryPointAndNoHelper) {
  // The GUI binds these by name, so each is looked up by its plain, unmangled name, and a C++
  // mangled export would not be found.
  for (const char* nombre :
       {"CopiarFichero", "Binselec2", "OrdenarFicheroVexo", "DameMaxMinBIN", "EstaEsteCodigo", "CambiarFecha",
        "OrdenarAtrVexo", "QuitaPuntosDobles", "RenumerarDiredazivu", "CambCod", "CambCodxAtr", "CambTexto",
        "CambTextoxmslink", "CambRegistro", "AnadirCodBorde", "BorrarCodigoSecundario", "BorrarAtrxCod",
        "BorrarAtrACod", "PonerAtributosAEtiquetas", "PonerAtributosADiredazivu", "PonerCotaCalc"}) {
    EXPECT_NE(lib_.symbol(nombre), nullptr) << nombre;
  }
  // Nothing of the helpers behind them is visible.
  ASSERT_TRUE(testsupport::have_program("nm"));
  // Lists the symbols the library defines for others, demangled, so the helper names can be
  // searched as plain text. The search is by substring: a visible symbol that merely contains one
  // of the names also fails the test.
  const auto r = testsupport::run_command({"nm", "-D", "--defined-only", "-C", LIBRARY_SO});
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* nombre : {"PasadaBruta", "abre_para_editar", "InformeErrores", "PuntosDeCota", "lee_tabla"}) {
    EXPECT_EQ(r.output.find(nombre), std::string::npos) << nombre;
  }
}

TEST_F(LibreriaEdicion, PathBuffersAreNeverWrittenBeyondTheirLength) {
  // The cast is not checked by the compiler, so the signatures written here must be kept equal to
  // those of the exports.
  auto ordena = reinterpret_cast<int32_t (*)(char*)>(lib_.symbol("OrdenarFicheroVexo"));
  auto selecciona = reinterpret_cast<int32_t (*)(char*, char*, const char*)>(lib_.symbol("Binselec2"));
  ASSERT_TRUE(ordena && selecciona);
  Dibujo d(kEditable);
  const std::string lista = d.escribe("lista.txt", "100\n");
  // The path, its terminating zero, then bytes that must stay as they are.
  auto buffer = [](const std::string& ruta) {
    std::vector<char> b(ruta.begin(), ruta.end());
    b.push_back('\0');
    // Eight guard bytes are more than a completed name needs. If hoja.b became hoja.bin in place,
    // the zero and two guard bytes would be overwritten; adding .bin to sel would overwrite the
    // zero and four.
    b.insert(b.end(), 8, '#');
    return b;
  };
  // The first test stops at the first zero and so catches a changed path or a lost terminator; the
  // second catches writes behind it.
  auto intacto = [](const std::vector<char>& b, const std::string& ruta) {
    return std::string(b.data()) == ruta && std::string(b.end() - 8, b.end()) == "########";
  };
  std::vector<char> corto = buffer(d.dir.file("hoja.b"));
  EXPECT_EQ(ordena(corto.data()), 0);
  EXPECT_TRUE(intacto(corto, d.dir.file("hoja.b")));

  std::vector<char> dibujo = buffer(d.dir.file("hoja")), salida = buffer(d.dir.file("sel"));
  EXPECT_EQ(selecciona(dibujo.data(), salida.data(), lista.c_str()), 0);
  EXPECT_TRUE(intacto(dibujo, d.dir.file("hoja")));
  EXPECT_TRUE(intacto(salida, d.dir.file("sel")));
  // The selection is read from sel.bin although the export was given sel, which shows that the
  // extension was added without touching the caller's buffer.
  const std::string seleccion = dibujo_prueba::resumen_de(vexotext::dump_file(d.dir.file("sel.bin")));
  EXPECT_EQ(seleccion.find("code=\"50\""), std::string::npos);
  // The first and last position differ only if the code occurs at least twice, as it does in
  // kEditable. With no match both searches give npos, so an empty selection fails as well.
  EXPECT_NE(seleccion.find("code=\"100\""), seleccion.rfind("code=\"100\""));
}

}  // namespace
