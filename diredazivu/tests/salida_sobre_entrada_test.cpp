// Every export that writes a file, given an output that names one of its
// inputs (the same path, "dir/./x", a symlink, a hard link; derived output
// names as a link to the input): the call refuses with its "output not
// created" status and every input keeps its bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "bd/dbf2mdb.h"
#include "bd/listados.h"
#include "bd/registro_por_defecto.h"
#include "bta/bta.h"
#include "cambios/cambios.h"
#include "control/gr2cod.h"
#include "controles/controles.h"
#include "dgn/dgn7.h"
#include "dgn8/run_bindgn8.h"
#include "dibujo_prueba.h"
#include "etiquetas/etiquetas.h"
#include "jet_fixtures/sample_databases.h"
#include "mdt/mdt.h"
#include "mdt_prueba.h"
#include "red/tramificador.h"
#include "test_support.h"
#include "utilidades/utilidades.h"
#include "vexotext/vexotext.h"

namespace {

// One drawing serves for each ".bin" input, since the checks look at the status and at the bytes
// of the inputs, never at what an export makes of them.
const char* const kDibujo = dibujo_prueba::kDibujoPequeno;

// A single triangle that names its vertices 1, 2 and 3. It covers the points with x and y from
// -100 up as far as the line x + y = 1900.
const mdt::Model kModelo =
    mdt_prueba::modelo({{-100, -100, 0}, {2000, -100, 100}, {-100, 2000, 200}}, {{1, 2, 3}});

// Paths by name: the files of the folder, and the output arguments.
using Rutas = std::map<std::string, std::string>;

// Used for both lists of a case. For an argument, `nombre` is the key under which the call looks
// its path up in Rutas; for a derived output it is a real file name in the folder.
struct Salida {
  std::string nombre;  // an output argument, or a file name the export derives
  // Kept per output and not per case, because one export can answer differently for each: PtCurvas
  // gives 103 for its task path and 3 for hoja.MDT2.
  int32_t rechazo;     // the status that refuses it
};

// One row of the table. The rows are brace lists, so the order of the fields is part of their
// meaning; `prepara` comes last and defaults to null so that most rows can leave it out.
struct Caso {
  const char* exportacion;
  // Files the call reads, created in a fresh folder: ".bin" names hold the
  // drawing, ".mdt" names a model under it, others a small code list;
  // `prepara` may write them again.
  std::vector<std::string> entradas;
  // Carpeta first gives each of these a new path; the test then aims one at an input and leaves
  // the others alone, so a refusal can be put down to that one output.
  std::vector<Salida> argumentos;  // outputs given as arguments
  // The call is never told these names. The test plants a link to an input under the name before
  // calling, and the export has to run into it by itself.
  std::vector<Salida> derivadas;   // outputs named after an input
  // Takes the map by non-const reference because it reads with operator[]. A key that nobody
  // entered gives an empty path instead of an error, so the keys here must match those of the row.
  std::function<int32_t(Rutas&)> llama;
  std::function<void(const testsupport::TempDir&, Rutas&)> prepara = nullptr;
};

using dibujo_prueba::Texto;

// Gives the text from the last dot, dot included: "hoja.bin" gives ".bin", and a name with no dot
// gives "". It searches the whole string, so it is meant for bare file names; a dot in a folder
// name would count too.
std::string extension_de(const std::string& nombre) {
  const auto punto = nombre.rfind('.');
  return punto == std::string::npos ? "" : nombre.substr(punto);
}

// A sample database in place of the input file of that name.
void nueva_base(void (*crea)(const std::string&), const std::string& ruta) {
  ::unlink(ruta.c_str());
  // Carpeta has already written plain text under this name, so the unlink above lets the maker
  // start with no file at the path.
  crea(ruta);
}

// The exports take these values by pointer, so they need an address. At namespace scope the
// lambdas can use them without a capture.
const int32_t kCien = 100, kCero = 0, kUno = 1;
// Shared by the calls that want a place for a count. No check reads it, so a value left by one
// call does not matter to the next.
int32_t cuenta = 0;

// Builds the table of exports. The lambdas capture nothing and find their paths in the map they
// are given, so one row can be run again on many folders. A new row must list in `entradas` each
// file that is to be protected: only those are tried as the output and compared afterwards.
std::vector<Caso> casos() {
  std::vector<Caso> c;
  // "modelo" is only a key: the lambda passes on whatever path the test has stored under it, first
  // a new file and then a spelling of hoja.bin or lista.txt.
  c.push_back({"CrearMDT", {"hoja.bin", "lista.txt"}, {{"modelo", 3}}, {}, [](Rutas& r) {
                 return CrearMDT(r["hoja.bin"].c_str(), r["lista.txt"].c_str(), r["modelo"].c_str(), &kCien);
               }});
  // This row has both kinds of output. The task path is an argument, while hoja.MDT2 is named
  // after the drawing, and each has its own status.
  c.push_back({"PtCurvas", {"hoja.bin", "lista.txt", "probadas.txt"}, {{"tareas", 103}}, {{"hoja.MDT2", 3}},
               [](Rutas& r) {
                 return PtCurvas(r["hoja.bin"].c_str(), r["lista.txt"].c_str(), r["probadas.txt"].c_str(),
                                 r["tareas"].c_str(), &cuenta, &kCien, &kCero, &kCien);
               }});
  c.push_back({"PatronTalud", {"hoja.bin", "modelo.mdt", "cae.txt", "sube.txt"}, {{"tareas", 103}}, {},
               [](Rutas& r) {
                 return PatronTalud(r["hoja.bin"].c_str(), r["modelo.mdt"].c_str(), r["cae.txt"].c_str(),
                                    r["sube.txt"].c_str(), r["tareas"].c_str(), &cuenta, &kCien, &kCero, &kCero);
               }});
  c.push_back({"BinTrans", {"parametros.txt", "modelo.mdt"}, {{"salida", 2}}, {}, [](Rutas& r) {
                 return BinTrans(r["parametros.txt"].c_str(), r["modelo.mdt"].c_str(), r["hoja.bin"].c_str(),
                                 r["salida"].c_str(), 7);
               },
               [](const testsupport::TempDir& d, Rutas& r) {
                 // hoja.bin is not among this row's `entradas`, so Carpeta neither creates it nor
                 // enters its path. Without these two lines the lambda would pass an empty string
                 // for the drawing.
                 r["hoja.bin"] = d.file("hoja.bin");
                 vexotext::build_file(kDibujo, r["hoja.bin"]);
               }});
  // hoja.dgn gets the short code list, like other names that are not ".bin" or ".mdt", so the
  // expected 2 has to come without a real design file. Both derived names swap the extension of
  // the input.
  c.push_back({"DGNBIN", {"hoja.dgn"}, {}, {{"hoja.inf", 2}, {"hoja.bin", 2}}, [](Rutas& r) {
                 Texto dgn(r["hoja.dgn"]);
                 return DGNBIN(dgn.p(), 0, 6, 1, 1);
               }});
  c.push_back({"DGNaDGN", {"origen.dgn", "tabla.dgn"}, {{"destino", 2}}, {}, [](Rutas& r) {
                 Texto origen(r["origen.dgn"]), destino(r["destino"]), tabla(r["tabla.dgn"]);
                 return DGNaDGN(origen.p(), destino.p(), tabla.p());
               }});
  // The derived name is fixed: folquet.txt takes nothing from hoja.bin or lista.txt but still
  // lands in their folder.
  c.push_back({"Folquet", {"hoja.bin", "lista.txt"}, {}, {{"folquet.txt", 8}}, [](Rutas& r) {
                 return Folquet(r["hoja.bin"].c_str(), r["lista.txt"].c_str());
               }});
  // Here the suffix is added to the full file name, giving hoja.bin.Ejes.task.xml, whereas names
  // such as hoja.inf replace the extension.
  c.push_back({"ControlEjes", {"hoja.bin", "lista.txt"}, {}, {{"hoja.bin.Ejes.task.xml", 99}}, [](Rutas& r) {
                 return ControlEjes(r["hoja.bin"].c_str(), r["lista.txt"].c_str(), &cuenta, &kCien, &kCero);
               }});
  c.push_back({"BajaZ", {"hoja.bin", "lista.txt"}, {}, {{"hoja.bin.BajaZ.task.xml", 99}}, [](Rutas& r) {
                 return BajaZ(r["hoja.bin"].c_str(), r["lista.txt"].c_str(), &cuenta, &kCien, &kCero, &kCien);
               }});
  c.push_back({"ControlPuntoYTextoDeCota", {"hoja.bin", "puntos.txt", "textos.txt"}, {{"tareas", 99}}, {},
               [](Rutas& r) {
                 return ControlPuntoYTextoDeCota(r["hoja.bin"].c_str(), r["tareas"].c_str(), r["puntos.txt"].c_str(),
                                                 r["textos.txt"].c_str(), &cuenta, &kCien, &kCero, &kUno);
               }});
  c.push_back({"ZFija2", {"hoja.bin", "curvas.txt", "directoras.txt"}, {{"tareas", 99}}, {}, [](Rutas& r) {
                 return ZFija2(r["hoja.bin"].c_str(), r["curvas.txt"].c_str(), r["directoras.txt"].c_str(),
                               r["tareas"].c_str(), &cuenta, &kCien, &kCero, &kCien);
               }});
  // The "Z" passed in the call is the middle part of hoja.bin.Z.task.xml, so the two strings must
  // change together. The next row does the same with "Colgantes".
  c.push_back({"ErroresZ2", {"hoja.bin", "lista.txt"}, {}, {{"hoja.bin.Z.task.xml", kRedTareasNoCreadas}},
               [](Rutas& r) {
                 const double correccion = 10, error = 100;
                 return ErroresZ2(r["hoja.bin"].c_str(), r["lista.txt"].c_str(), "Z", &correccion, &error, &cuenta,
                                  &kCien, &kCero, &kCien);
               }});
  c.push_back({"BuscarArcosColgantes", {"hoja.bin", "lista.txt"}, {},
               {{"hoja.bin.Colgantes.task.xml", kRedTareasNoCreadas}}, [](Rutas& r) {
                 const double fleco = 10, busqueda = 100;
                 return BuscarArcosColgantes(r["hoja.bin"].c_str(), r["lista.txt"].c_str(), "Colgantes", &fleco,
                                             &busqueda, &cuenta, &kCien, &kCero);
               }});
  c.push_back({"runDBF2MDB", {"tabla.dbf", "campos.txt"}, {{"mdb", 3}}, {}, [](Rutas& r) {
                 // Passed by address, so it starts again at 1 for each call.
                 int32_t siguiente = 1;
                 return runDBF2MDB(r["tabla.dbf"].c_str(), &siguiente, r["mdb"].c_str(), "Tabla",
                                   r["campos.txt"].c_str());
               }});
  // The list is called lista.bin, and by that extension Carpeta fills it with a drawing and not
  // with codes.
  c.push_back({"Binselec2", {"hoja.bin", "lista.bin"}, {{"salida", 2}}, {}, [](Rutas& r) {
                 Texto dibujo(r["hoja.bin"]), salida(r["salida"]);
                 return Binselec2(dibujo.p(), salida.p(), r["lista.bin"].c_str());
               }});
  // modelo.mdb stays plain text here, as the row has no `prepara` to put a database in its place;
  // the refusal is expected all the same.
  c.push_back({"BinInfo", {"hoja.bin", "modelo.mdb"}, {}, {{"hoja.inf", 2}}, [](Rutas& r) {
                 return BinInfo(r["hoja.bin"].c_str(), r["modelo.mdb"].c_str());
               }});
  // lista.txt has to name the drawing, and that path exists only once the folder does. So
  // `prepara` rewrites the list with the path of hoja.bin in place of the default codes.
  c.push_back({"ListaAtributos", {"lista.txt", "hoja.bin"}, {{"salida", 4}}, {}, [](Rutas& r) {
                 return ListaAtributos(r["lista.txt"].c_str(), r["salida"].c_str());
               },
               [](const testsupport::TempDir&, Rutas& r) { testsupport::write_file(r["lista.txt"], r["hoja.bin"] + "\r\n"); }});
  c.push_back({"PoneRegistroPorDefecto", {"hoja.bin", "modelo.mdb", "atributos.mdb"}, {}, {{"hoja.err", 7}},
               [](Rutas& r) {
                 return PoneRegistroPorDefecto(r["hoja.bin"].c_str(), &kCien, r["modelo.mdb"].c_str(),
                                               r["atributos.mdb"].c_str());
               }});
  c.push_back({"CambTextoxmslink", {"hoja.bin", "tabla.txt"}, {}, {{"hoja.bin.task.xml", 99}}, [](Rutas& r) {
                 return CambTextoxmslink(r["hoja.bin"].c_str(), r["tabla.txt"].c_str(), &kCien, &kCero);
               }});
  c.push_back({"GR2Cod", {"atributos.mdb", "hoja.bin", "tabla.txt"}, {{"tareas", 4}}, {}, [](Rutas& r) {
                 Texto bd(r["atributos.mdb"]), dibujo(r["hoja.bin"]), tareas(r["tareas"]), tabla(r["tabla.txt"]);
                 // Local copies of 100 and 0, because this export takes non-const pointers and
                 // cannot be given kCien and kCero.
                 int32_t u = 100, d = 0;
                 return GR2Cod(bd.p(), dibujo.p(), tareas.p(), tabla.p(), &u, &d);
               }});
  c.push_back({"PonerAtributosAEtiquetas", {"hoja.bin"}, {{"informe", 2}}, {}, [](Rutas& r) {
                 // Each list travels as an array and its length; the nullptr and 0 that follow in
                 // the call stand for an empty second list.
                 const int32_t codigos[] = {200};
                 return PonerAtributosAEtiquetas(r["hoja.bin"].c_str(), codigos, 1, nullptr, 0, 5,
                                                 r["informe"].c_str());
               }});
  c.push_back({"PonerCotaCalc", {"hoja.bin"}, {{"informe", 3}}, {}, [](Rutas& r) {
                 const int32_t cota[] = {200}, calc[] = {300};
                 return PonerCotaCalc(r["hoja.bin"].c_str(), cota, 1, calc, 1, r["informe"].c_str(), 10);
               }});

  // The translations read their inputs' paths from a control file.
  c.push_back({"runBINBTA", {"control.txt", "hoja.bin", "atributos.mdb", "modelo.mdb", "borde.top"}, {},
               {{"hoja.BTA.err", 11}, {"hoja.BTA.task.xml", 11}, {"Edificios.dbf", 11}, {"Rotulos.shp", 11},
                {"Edificios.shx", 11}},
               [](Rutas& r) { return runBINBTA(r["control.txt"].c_str()); },
               [](const testsupport::TempDir&, Rutas& r) {
                 // Real sample databases replace the text files. This happens before Carpeta
                 // records the bytes, so the databases are what the check compares with.
                 nueva_base(jet_fixtures::make_attribute_database, r["atributos.mdb"]);
                 nueva_base(jet_fixtures::make_model_database, r["modelo.mdb"]);
                 // The control file carries full paths of this attempt's folder, so it can be
                 // composed only after the map is filled. The second line holds the drawing and
                 // both databases, and the last one pairs 42 with borde.top.
                 testsupport::write_file(r["control.txt"], "0 100 6\r\n" + r["hoja.bin"] + " " + r["atributos.mdb"] +
                                                               " " + r["modelo.mdb"] + " 1 1 1 1\r\n42 " +
                                                               r["borde.top"] + " x\r\n");
               }});
  // The statuses tell most outputs apart: 4 for hoja.lin, 2 for hoja.pun and 3 for hoja.txt, while
  // hoja.BCN.err and hoja.sup share 1.
  c.push_back({"BinBCN", {"control.txt", "hoja.bin", "atributos.mdb", "cabecera.txt", "Ulmeda.TAB", "borde.top"}, {},
               {{"hoja.BCN.err", 1}, {"hoja.sup", 1}, {"hoja.lin", 4}, {"hoja.pun", 2}, {"hoja.txt", 3}},
               [](Rutas& r) { return BinBCN(r["control.txt"].c_str()); },
               [](const testsupport::TempDir&, Rutas& r) {
                 nueva_base(jet_fixtures::make_attribute_database, r["atributos.mdb"]);
                 // This control file has one path to a line, unlike the one for runBINBTA, which
                 // puts three on its second line.
                 testsupport::write_file(r["control.txt"], r["hoja.bin"] + "\r\n" + r["atributos.mdb"] + "\r\nx\r\n" +
                                                               r["cabecera.txt"] + "\r\n" + r["Ulmeda.TAB"] +
                                                               "\r\n42 " + r["borde.top"] + "\r\n");
               }});
  // hoja.mdt and cel.cel are named neither in control.txt nor in recursos.txt, yet they are
  // created, linked to and compared like the other inputs.
  c.push_back({"runBINDGN8",
               {"control.txt", "recursos.txt", "hoja.bin", "atributos.mdb", "modelo.mdb", "hoja.mdt", "cel.cel",
                "borde.top", "recurso.rsc"},
               {},
               {{"hoja.err", 12}, {"UlmedaErr.bin", 12}, {"hoja.dgn", 12}, {"hojaMDT.DGN", 12}, {"hojaIDX.DGN", 12}},
               [](Rutas& r) {
                 Texto control(r["control.txt"]), lista(r["recursos.txt"]);
                 return runBINDGN8(control.p(), lista.p(), nullptr);
               },
               [](const testsupport::TempDir&, Rutas& r) {
                 nueva_base(jet_fixtures::make_attribute_database, r["atributos.mdb"]);
                 nueva_base(jet_fixtures::make_model_database, r["modelo.mdb"]);
                 testsupport::write_file(r["recursos.txt"], r["recurso.rsc"] + "\r\n");
                 testsupport::write_file(r["control.txt"], "x 0 0 100 1000 15 6\r\n" + r["hoja.bin"] + " " +
                                                               r["atributos.mdb"] + " " + r["modelo.mdb"] +
                                                               "\r\n* 42\r\n42 " + r["borde.top"] + "\r\n");
               }});
  return c;
}

// The folder of one attempt: every input written, bytes kept for the check.
struct Carpeta {
  // The order matters: inputs first, then new paths for the output arguments, then `prepara`,
  // which may rewrite files, and the record of the bytes last. Recorded any earlier, the bytes
  // would differ from what `prepara` left and the check would fail with no export at fault.
  Carpeta(const Caso& caso) {
    for (const std::string& nombre : caso.entradas) {
      rutas[nombre] = dir.file(nombre);
      // The comparison is exact and minds case, so names such as Ulmeda.TAB or cel.cel fall
      // through to the text branch.
      if (extension_de(nombre) == ".bin") vexotext::build_file(kDibujo, rutas[nombre]);
      else if (extension_de(nombre) == ".mdt") mdt_prueba::escribe(rutas[nombre], kModelo);
      else testsupport::write_file(rutas[nombre], "100\r\n200\r\n; " + nombre + "\r\n");
    }
    // "tareas" becomes the path of tareas_nueva, a file that does not exist yet, so an output that
    // is not being tried cannot collide with an input.
    for (const Salida& s : caso.argumentos) rutas[s.nombre] = dir.file(s.nombre + "_nueva");
    if (caso.prepara) caso.prepara(dir, rutas);
    for (const std::string& nombre : caso.entradas) bytes[nombre] = testsupport::read_file(rutas[nombre]);
  }
  // An input spelled another way: "misma" the path itself, "punto" through
  // "./", "simbolico" and "duro" a new link (at `en` when given).
  std::string deletrea(const std::string& entrada, const std::string& forma, const std::string& en = "") {
    const std::string ruta = rutas[entrada];
    if (forma == "misma") return ruta;
    // Names the same file with a different string, so comparing the two paths as text would not
    // catch it.
    if (forma == "punto") return dir.path() + "/./" + entrada;
    // The link keeps the extension of its input, so hoja.bin gives enlace_duro.bin. When `en` is
    // given, the link takes that name instead, which is how a derived output is made to point at
    // an input.
    const std::string enlace = en.empty() ? dir.file("enlace_" + forma + extension_de(entrada)) : dir.file(en);
    // A symlink can be resolved back to the input's path, but a hard link is a second name of
    // equal standing, so only the identity of the file gives it away. Both names lie in one
    // folder, which keeps the hard link within one file system.
    const int r = forma == "simbolico" ? ::symlink(ruta.c_str(), enlace.c_str()) : ::link(ruta.c_str(), enlace.c_str());
    EXPECT_EQ(r, 0) << enlace;
    return enlace;
  }

  testsupport::TempDir dir;
  // Holds inputs and output arguments under their short names. Derived outputs are not entered,
  // which lets the test ask whether such a name is already taken.
  Rutas rutas;
  std::map<std::string, std::string> bytes;
};

// Makes the call once and then rereads each input through its own path, not through the output's
// spelling. Both checks are EXPECTs, so a wrong status does not hide a damaged input.
void comprueba(const Caso& caso, Carpeta& carpeta, int32_t rechazo, const std::string& que) {
  SCOPED_TRACE(que);
  EXPECT_EQ(caso.llama(carpeta.rutas), rechazo);
  for (const auto& [nombre, antes] : carpeta.bytes) {
    EXPECT_EQ(testsupport::read_file(carpeta.rutas[nombre]), antes) << nombre << " changed";
  }
}

// Tries each output of a case against each of its inputs. PtCurvas, with three inputs, one
// argument and one derived name, makes 3 x (4 + 2) = 18 calls.
TEST(SalidaSobreEntrada, CadaExportacionRehusaYNoTocaSusEntradas) {
  for (const Caso& caso : casos()) {
    for (const std::string& entrada : caso.entradas) {
      for (const Salida& salida : caso.argumentos) {
        for (const char* forma : {"misma", "punto", "simbolico", "duro"}) {
          // A new folder for each attempt, so that an input spoiled by one call cannot affect the
          // next.
          Carpeta carpeta(caso);
          // Replaces the new path from the constructor; the lambda will pass this spelling as its
          // output.
          carpeta.rutas[salida.nombre] = carpeta.deletrea(entrada, forma);
          comprueba(caso, carpeta, salida.rechazo,
                    std::string(caso.exportacion) + ": " + salida.nombre + " = " + forma + " " + entrada);
        }
      }
      for (const Salida& salida : caso.derivadas) {
        // The export chooses the name itself, so it cannot be spelled another way; only a link
        // waiting under that name can lead to the input.
        for (const char* forma : {"simbolico", "duro"}) {
          Carpeta carpeta(caso);
          // ::symlink and ::link both fail on a name that exists, so no link could be planted
          // there.
          if (carpeta.rutas.count(salida.nombre) != 0) continue;  // the derived name is this input's own
          carpeta.deletrea(entrada, forma, salida.nombre);
          comprueba(caso, carpeta, salida.rechazo,
                    std::string(caso.exportacion) + ": " + salida.nombre + " " + forma + " to " + entrada);
        }
      }
    }
  }
}

}  // namespace
