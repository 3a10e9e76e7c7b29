// Every export that writes a task file, given one that takes nothing (the
// task path, or the name the export derives, on /dev/full): a run that
// would succeed answers with its "task file cannot be created" status
// instead. Each case also runs once on a plain folder, where it succeeds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "cambios/cambios.h"
#include "control/control_de_bordes.h"
#include "control/control_de_cases.h"
#include "control/gr2cod.h"
#include "controles/controles.h"
#include "dibujo_prueba.h"
#include "jet_fixtures/sample_databases.h"
#include "mdt/mdt.h"
#include "mdt_prueba.h"
#include "red/tramificador.h"
#include "test_support.h"
#include "topologia/control_topologico.h"
#include "topologia_prueba.h"

namespace {

// The inputs every case may read, in one folder.
struct Carpeta {
  // The members below have their values before this body runs, so the paths are ready to be
  // written to. The two lists hold different codes, 100 and 200, for the exports that want two.
  Carpeta() {
    testsupport::write_file(lista, "100\r\n");
    testsupport::write_file(otra, "200\r\n");
    mdt_prueba::escribe(modelo, mdt_prueba::modelo({{-100, -100, 0}, {2000, -100, 100}, {-100, 2000, 200}}, {{1, 2, 3}}));
  }
  // Must stay the first member: `dir` refers into it, and the paths below are made from `dir` in
  // order of declaration.
  topologia_prueba::Hoja hoja{dibujo_prueba::kDibujoPequeno};
  // A reference to the folder inside `hoja`, not a second folder. A copied Carpeta would still
  // refer to the original's folder, so the cases take it by reference.
  testsupport::TempDir& dir = hoja.dir;
  std::string dibujo = hoja.ruta;
  std::string lista = dir.file("lista.txt");
  std::string otra = dir.file("otra.txt");
  std::string modelo = dir.file("modelo.mdt");
};

using dibujo_prueba::Texto;

const int32_t kCien = 100, kCero = 0, kUno = 1;

struct Caso {
  const char* exportacion;
  // The task file's name beside the drawing when the export derives it;
  // empty when the call is given the path.
  std::string derivada;
  int32_t sin_tareas;  // the "task file cannot be created" status
  // Cases with a derived name leave the second parameter unnamed, since the export finds the task
  // file from the drawing's path.
  std::function<int32_t(Carpeta&, const std::string& tareas)> llama;
};

// Each row must be a run that ends in 0 when the task file can be written; otherwise the status
// for the full device would prove nothing. That is why the lambdas write complete parameter files
// and tables first.
std::vector<Caso> casos() {
  std::vector<Caso> c;
  c.push_back({"ControlTopologico", "", kTopologicoTareasNoCreadas, [](Carpeta& f, const std::string& t) {
                 const std::string parametros = f.dir.file("control.txt");
                 testsupport::write_file(parametros, "TOPO \"" + f.dibujo + "\" x\r\n");
                 Texto p(parametros), tareas(t);
                 int32_t cuenta = -1, u = 100, d = 0;
                 return ControlTopologico(p.p(), tareas.p(), &cuenta, &u, &d);
               }});
  c.push_back({"ControlDeCases", "", kCasesTareasNoCreadas, [](Carpeta& f, const std::string& t) {
                 const std::string parametros = f.dir.file("cases.txt");
                 // This export gets the task path from inside its parameter file: the drawing on
                 // the first line, the task file on the second, then the ten values of the loop,
                 // twelve lines in all.
                 std::string texto = f.dibujo + "\r\n" + t + "\r\n";
                 for (const char* l : {"1930", "1011", "1010", "5011", "5010", "5932", "5935", "1013", " 100 ", " 0 "})
                   texto += std::string(l) + "\r\n";
                 testsupport::write_file(parametros, texto);
                 Texto p(parametros);
                 int32_t cuenta = -1;
                 return ControlDeCases(p.p(), &cuenta);
               }});
  c.push_back({"ControlDeBordes", "", kBordesTareasNoCreadas, [](Carpeta& f, const std::string& t) {
                 // The call needs two more files: a topology with one polygon built from
                 // references into the drawing, and a list that names the drawing and then that
                 // topology.
                 const std::string zona = f.dir.file("zona.top"), hoja = f.dir.file("zona.txt");
                 topologia_prueba::escribe_topologia(zona, {topologia_prueba::poligono(1, 1e6, {f.hoja.ref(0)}, f.hoja.ref(2))});
                 testsupport::write_file(hoja, " 1 " + f.dibujo + "\r\n1930\"" + zona + "\"\r\n");
                 // no.mdb is only a path, as nothing here creates the file, and the plain run is
                 // still expected to return 0.
                 Texto l(hoja), v(""), tareas(t), m(f.dir.file("no.mdb"));
                 int32_t u = 100, d = 0, mascara = 0, cero = 0, cuenta = -1;
                 return ControlDeBordes(l.p(), v.p(), tareas.p(), &cuenta, &u, &d, &mascara, &cero, &cero, m.p());
               }});
  c.push_back({"GR2Cod", "", kTareasDeCodificacionNoCreadas, [](Carpeta& f, const std::string& t) {
                 // The plain run has to succeed, so this case makes a real attribute database and
                 // a table with rows for codes 100 and 200.
                 const std::string bd = f.dir.file("atributos.mdb"), tabla = f.dir.file("ErrCod.tab");
                 jet_fixtures::make_attribute_database(bd);
                 testsupport::write_file(tabla, " 100  4  0  0 \r\n 200  6  0  0 \r\n");
                 Texto b(bd), dibujo(f.dibujo), tareas(t), c(tabla);
                 int32_t u = 100, d = 0;
                 return GR2Cod(b.p(), dibujo.p(), tareas.p(), c.p(), &u, &d);
               }});
  c.push_back({"CambTextoxmslink", "hoja.bin.task.xml", 99, [](Carpeta& f, const std::string&) {
                 const std::string tabla = f.dir.file("tabla.txt");
                 testsupport::write_file(tabla, " 300  2 \r\n");
                 return CambTextoxmslink(f.dibujo.c_str(), tabla.c_str(), &kCien, &kCero);
               }});
  // The test looks for the derived file under this exact name, so the row depends on the drawing
  // being called hoja.bin.
  c.push_back({"ControlEjes", "hoja.bin.Ejes.task.xml", kControlTareasNoCreadas, [](Carpeta& f, const std::string&) {
                 int32_t cuenta = -1;
                 return ControlEjes(f.dibujo.c_str(), f.lista.c_str(), &cuenta, &kCien, &kCero);
               }});
  c.push_back({"BajaZ", "hoja.bin.BajaZ.task.xml", kControlTareasNoCreadas, [](Carpeta& f, const std::string&) {
                 int32_t cuenta = -1;
                 return BajaZ(f.dibujo.c_str(), f.lista.c_str(), &cuenta, &kCien, &kCero, &kCien);
               }});
  c.push_back({"ControlPuntoYTextoDeCota", "", kControlTareasNoCreadas, [](Carpeta& f, const std::string& t) {
                 int32_t cuenta = -1;
                 return ControlPuntoYTextoDeCota(f.dibujo.c_str(), t.c_str(), f.lista.c_str(), f.otra.c_str(), &cuenta,
                                                 &kCien, &kCero, &kUno);
               }});
  c.push_back({"ZFija2", "", kControlTareasNoCreadas, [](Carpeta& f, const std::string& t) {
                 int32_t cuenta = -1;
                 return ZFija2(f.dibujo.c_str(), f.lista.c_str(), f.otra.c_str(), t.c_str(), &cuenta, &kCien, &kCero,
                               &kCien);
               }});
  // "Z" appears both in the file name and in the call and has to be the same in both.
  c.push_back({"ErroresZ2", "hoja.bin.Z.task.xml", kRedTareasNoCreadas, [](Carpeta& f, const std::string&) {
                 const double correccion = 10, error = 100;
                 int32_t cuenta = -1;
                 return ErroresZ2(f.dibujo.c_str(), f.lista.c_str(), "Z", &correccion, &error, &cuenta, &kCien, &kCero,
                                  &kCien);
               }});
  c.push_back({"BuscarArcosColgantes", "hoja.bin.Colgantes.task.xml", kRedTareasNoCreadas,
               [](Carpeta& f, const std::string&) {
                 const double fleco = 10, busqueda = 100;
                 int32_t cuenta = -1;
                 return BuscarArcosColgantes(f.dibujo.c_str(), f.lista.c_str(), "Colgantes", &fleco, &busqueda,
                                             &cuenta, &kCien, &kCero);
               }});
  // The same list is given twice; both are inputs, so they may be one file.
  c.push_back({"PtCurvas", "", 103, [](Carpeta& f, const std::string& t) {
                 int32_t cuenta = -1;
                 return PtCurvas(f.dibujo.c_str(), f.lista.c_str(), f.lista.c_str(), t.c_str(), &cuenta, &kCien,
                                 &kCero, &kCien);
               }});
  c.push_back({"PatronTalud", "", 103, [](Carpeta& f, const std::string& t) {
                 int32_t cuenta = -1;
                 return PatronTalud(f.dibujo.c_str(), f.modelo.c_str(), f.lista.c_str(), f.otra.c_str(), t.c_str(),
                                    &cuenta, &kCien, &kCero, &kCero);
               }});
  return c;
}

// Runs each case twice, first on a plain folder and then on the full device. The first run shows
// that the inputs are good, so the status of the second can only come from the task file.
TEST(TareasSinEscribir, CadaExportacionDaSuEstadoDeTareasNoCreadas) {
  for (const Caso& caso : casos()) {
    SCOPED_TRACE(caso.exportacion);
    {
      // The inner block has a folder of its own. If the second run shared it, the derived task
      // file would already exist and ::symlink would fail.
      Carpeta f;
      const std::string tareas = f.dir.file(caso.derivada.empty() ? "tareas.task.xml" : caso.derivada);
      EXPECT_EQ(caso.llama(f, tareas), 0);
      // The closing tag shows that the file was written to its end, and finding it at this path
      // confirms the derived name in the row.
      EXPECT_TRUE(testsupport::read_file(tareas).ends_with("</tareas>\r\n"));
    }
    Carpeta f;
    // On Linux this device opens normally but each write to it fails for lack of space. An export
    // that checks only the opening would therefore return 0, and the error may appear only when
    // buffered text is flushed or closed.
    std::string tareas = "/dev/full";
    if (!caso.derivada.empty()) {
      tareas = f.dir.file(caso.derivada);
      // An ASSERT, because without the link the export would write an ordinary file and the check
      // below would fail for the wrong reason.
      ASSERT_EQ(::symlink("/dev/full", tareas.c_str()), 0);
    }
    EXPECT_EQ(caso.llama(f, tareas), caso.sin_tareas);
  }
}

}  // namespace
