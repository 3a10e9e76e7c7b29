// PoneRegistroPorDefecto: default attribute records and the links to them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <set>
#include <sstream>

#include "bd/registro_por_defecto.h"
#include "bd_prueba.h"
#include "ficheros_prueba.h"
#include "precarga.h"
#include "vexo/fichero_vexo.h"
#include "vfs/file_identity.h"

namespace {

using bd_prueba::sqlite;
using bd_prueba::Trabajo;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The entities as "status code link link ..." for a compact check.
std::vector<std::string> entidades(const std::string& ruta) {
  CFicheroVexo f;
  EXPECT_TRUE(f.Abre(ruta));
  std::vector<std::string> salida;
  for (const auto& e : f.entidades) {
    std::string s = std::string(1, e->Estado()) + e->Codigo();
    for (const CEnlace& l : e->Enlaces()) {
      s += " {" + std::to_string(l.table) + "," + std::to_string(l.mslink) + "," + vexo::code_text(l) + "}";
    }
    salida.push_back(s);
  }
  return salida;
}

int32_t pon(const Trabajo& t, int32_t codigo) {
  return PoneRegistroPorDefecto(t.dibujo.c_str(), &codigo, t.modelo.c_str(), t.atributos.c_str());
}

class PoneRegistro : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::have_program("sqlite3")) FAIL() << "sqlite3 not installed (scripts/install-deps.sh installs it)";
  }
  Trabajo t_;
};

TEST_F(PoneRegistro, NewRowsFromTheDefaultRecordInFileOrder) {
  t_.dibuja(R"(
record code="1234"
  point 0 0 12345
  point 10 0 0
end
record status=" " code="1234"
  point 0 0 0
end
record code="001234"
  point 0 0 100
end
record code="1234"
  point 0 0 0
  link 10 2 ""
end
record code="1234"
  point 0 0 0
  link 7 5 ""
end
record code="500"
  point 0 0 -250
  link 20 0 "1234"
end
record code="1234"
  point 0 0 0
  link 20 9 ""
end
record kind=T code="700"
  point 0 0 0
  text "x"
end
)");
  EXPECT_EQ(pon(t_, 1234), 0);
  EXPECT_EQ(t_.lee("H1001.err"), "ERROR: La entidad 4 tiene un enlace para el codigo 1234 erroneo con la tabla 7\r\n");
  EXPECT_EQ(sqlite(t_.atributos, "SELECT mslink, Altura, Cota, Hoja, Uso, Plantas, Visible FROM Edificios "
                                 "WHERE mslink > 3 ORDER BY mslink"),
            "4|0.5|123.45|H1001|sin uso|2|-1\n"
            "5|0.5|1.0|H1001|sin uso|2|-1\n"
            "6|0.5|-2.5|H1001|sin uso|2|-1\n");
  const std::vector<std::string> esperado = {
      " 1234",          " 1234",         " 001234",      "=1234 {10,2,}",       "=1234 {7,5,}",
      " 500 {20,0,1234}", "=1234 {20,9,}", "=700",
      "=1234 {10,4,}",  "=001234 {10,5,}", "=500 {10,6,1234}",
  };
  EXPECT_EQ(entidades(t_.dibujo), esperado);
  // Run again: every entity has its row now.
  EXPECT_EQ(pon(t_, 1234), 0);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "6\n");
}

TEST_F(PoneRegistro, StatusesBeforeAnythingChanges) {
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\n");
  const std::string dibujo = testsupport::read_file(t_.dibujo);
  const std::string falta_bd = t_.dir.file("falta.mdb");
  struct Caso {
    const char* nombre;
    std::vector<std::string> preparacion;  // on the attribute database
    int32_t codigo;
    std::string modelo;
    std::string atributos;
    int32_t resultado;
    std::string log;
  };
  const Caso casos[] = {
      {"sin tabla DBF", {}, 500, t_.modelo, t_.atributos, 99, ""},
      {"codigo que no esta", {}, 777, t_.modelo, t_.atributos, 5,
       "ERROR: No se encontro el codigo 777 en la tabla catalogo\r\n"},
      {"tabla que no esta en mscatalog", {}, 601, t_.modelo, t_.atributos, 6,
       "ERROR: No se encontro la tabla 12 en mscatalog\r\n"},
      {"sin registro por defecto", {"DELETE FROM Edificios WHERE mslink = 1"}, 1234, t_.modelo, t_.atributos, 6,
       "ERROR: No se encontro el mslink 1 en la tabla Edificios\r\n"},
      {"sin tabla geographics", {"DELETE FROM mscatalog WHERE entitynum = 20"}, 1234, t_.modelo, t_.atributos, 6,
       "ERROR: No se encontro la tabla 20 en mscatalog\r\n"},
      {"sin base de atributos", {}, 1234, t_.modelo, falta_bd, 2,
       "ERROR: No se pudo abrir la Base de Datos=" + falta_bd + "\r\n"},
      {"sin base de modelo", {}, 1234, falta_bd, t_.atributos, 3,
       "ERRO: No se pudo abrir la Base de Datos=" + falta_bd + "\r\n"},
  };
  for (const Caso& c : casos) {
    Trabajo t;
    testsupport::write_file(t.dibujo, dibujo);
    jet_fixtures::execute(t.atributos, c.preparacion);
    const std::string modelo = c.modelo == t_.modelo ? t.modelo : c.modelo;
    const std::string atributos = c.atributos == t_.atributos ? t.atributos : c.atributos;
    CaptureStdout();
    EXPECT_EQ(PoneRegistroPorDefecto(t.dibujo.c_str(), &c.codigo, modelo.c_str(), atributos.c_str()), c.resultado)
        << c.nombre;
    GetCapturedStdout();
    EXPECT_EQ(t.lee("H1001.err"), c.log) << c.nombre;
    EXPECT_EQ(testsupport::read_file(t.dibujo), dibujo) << c.nombre;
  }
}

TEST_F(PoneRegistro, DrawingThatCannotBeWrittenOrLogged) {
  const int32_t codigo = 1234;
  const std::string falta = t_.dir.file("falta.bin");
  EXPECT_EQ(PoneRegistroPorDefecto(falta.c_str(), &codigo, t_.modelo.c_str(), t_.atributos.c_str()), 1);
  EXPECT_EQ(t_.lee("falta.err"), "ERRO: No se puede abrir el archivo... " + falta + "\r\n");

  // A cut record: nothing may be appended after it.
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\nrecord code=\"1234\"\n point 1 1 1\n point 2 2 2\n cut 60\nend\n");
  const std::string cortado = testsupport::read_file(t_.dibujo);
  EXPECT_EQ(pon(t_, 1234), 1);
  EXPECT_EQ(testsupport::read_file(t_.dibujo), cortado);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "3\n");

  // The log cannot be created: status 7, nothing changed.
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\n");
  const std::string bytes = testsupport::read_file(t_.dibujo);
  ASSERT_EQ(testsupport::run_command({"mkdir", t_.dir.file("H1001.err.d")}).status, 0);
  ASSERT_EQ(testsupport::run_command({"rm", "-f", t_.dir.file("H1001.err")}).status, 0);
  ASSERT_EQ(testsupport::run_command({"mv", t_.dir.file("H1001.err.d"), t_.dir.file("H1001.err")}).status, 0);
  EXPECT_EQ(pon(t_, 1234), 7);
  EXPECT_EQ(testsupport::read_file(t_.dibujo), bytes);
  EXPECT_EQ(sqlite(t_.atributos, "SELECT count(*) FROM Edificios"), "3\n");
  EXPECT_EQ(PoneRegistroPorDefecto(nullptr, &codigo, t_.modelo.c_str(), t_.atributos.c_str()), 7);

  // A drawing or a database whose name gives the log's own path: 7, the
  // input keeps its bytes.
  const std::string dibujo_err = t_.dir.file("D.err");
  testsupport::write_file(dibujo_err, bytes);
  EXPECT_EQ(PoneRegistroPorDefecto(dibujo_err.c_str(), &codigo, t_.modelo.c_str(), t_.atributos.c_str()), 7);
  EXPECT_EQ(testsupport::read_file(dibujo_err), bytes);
  const std::string atributos = testsupport::read_file(t_.atributos);
  const std::string atributos_err = t_.dir.file("A.err");
  testsupport::write_file(atributos_err, atributos);
  EXPECT_EQ(PoneRegistroPorDefecto(t_.dir.file("A.bin").c_str(), &codigo, t_.modelo.c_str(), atributos_err.c_str()),
            7);
  EXPECT_EQ(testsupport::read_file(atributos_err), atributos);
}

TEST_F(PoneRegistro, AStatusMidwayKeepsTheRowsAndLinksMadeSoFar) {
  t_.dibuja(R"(
record code="1234"
  point 0 0 0
end
record code="500"
  point 0 0 0
  link 1 9 "1234"
end
record code="1234"
  point 0 0 0
end
)");
  EXPECT_EQ(pon(t_, 1234), 6);
  EXPECT_EQ(t_.lee("H1001.err"), "ERROR: en la consulta SQL SELECT Uso FROM Usos WHERE mslink = 9\r\n");
  EXPECT_EQ(sqlite(t_.atributos, "SELECT mslink, Uso FROM Edificios WHERE mslink > 3"), "4|sin uso\n");
  const std::vector<std::string> esperado = {" 1234", "=500 {1,9,1234}", "=1234", "=1234 {10,4,}"};
  EXPECT_EQ(entidades(t_.dibujo), esperado);
}

TEST_F(PoneRegistro, ARefusedRowIsAFailureLoggedAndLeavesItsEntityUnchanged) {
  t_.dibuja("record code=\"1234\"\n point 0 0 0\nend\nrecord code=\"1234\"\n point 1 1 1\nend\n");
  const std::string bytes = testsupport::read_file(t_.dibujo);
  struct Caso {
    const char* nombre;
    std::vector<std::string> preparacion;
    bool solo_lectura;  // the database 0444 and the caller not root
    std::string log;
  };
  const Caso casos[] = {
      {"un disparador la rechaza",
       {"CREATE TRIGGER no_alta BEFORE INSERT ON Edificios BEGIN SELECT RAISE(ABORT, 'rechazada'); END"}, false,
       "ERROR: No se pudo anadir la fila 4 a la tabla Edificios: rechazada\r\n"},
      {"base de datos de solo lectura", {}, true,
       "ERROR: No se pudo anadir la fila 4 a la tabla Edificios: attempt to write a readonly database\r\n"},
  };
  for (const Caso& c : casos) {
    Trabajo t;
    testsupport::write_file(t.dibujo, bytes);
    jet_fixtures::execute(t.atributos, c.preparacion);
    const int32_t codigo = 1234;
    auto llama = [&] {
      return PoneRegistroPorDefecto(t.dibujo.c_str(), &codigo, t.modelo.c_str(), t.atributos.c_str());
    };
    if (c.solo_lectura) {
      ASSERT_EQ(::chmod(t.dir.path().c_str(), 0777), 0);
      ASSERT_EQ(::chmod(t.dibujo.c_str(), 0666), 0);
      ASSERT_EQ(::chmod(t.atributos.c_str(), 0444), 0);
    }
    CaptureStdout();
    EXPECT_EQ(c.solo_lectura ? testsupport::run_in_child(llama, true) : llama(), 4) << c.nombre;
    EXPECT_EQ(GetCapturedStdout(), "") << c.nombre;
    EXPECT_EQ(t.lee("H1001.err"), c.log) << c.nombre;
    EXPECT_EQ(testsupport::read_file(t.dibujo), bytes) << c.nombre;
    EXPECT_EQ(sqlite(t.atributos, "SELECT count(*) FROM Edificios"), "3\n") << c.nombre;
  }
}

// Runs each call in a child process of its own, all released at the same
// moment once every child is forked; their results as run_in_child gives
// them, in order.
std::vector<int> a_la_vez(const std::vector<std::function<int()>>& llamadas) {
  int salida[2];
  if (::pipe(salida) != 0) return std::vector<int>(llamadas.size(), -1);
  std::vector<pid_t> hijos;
  for (const auto& llamada : llamadas) {
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      ::close(salida[1]);
      testsupport::read_byte(salida[0]);  // ends when the parent closes its end
      ::alarm(20);
      ::_exit(llamada() & 0xFF);
    }
    hijos.push_back(hijo);
  }
  ::close(salida[0]);
  ::close(salida[1]);  // the children's reads end: they all start now
  std::vector<int> resultados;
  for (const pid_t hijo : hijos) {
    const std::optional<int> estado = testsupport::wait_child(hijo);
    resultados.push_back(estado && WIFEXITED(*estado) ? WEXITSTATUS(*estado) : -1);
  }
  return resultados;
}

// A drawing of `n` live entities of code 1234 without attribute links.
std::string sin_enlaces(int n) {
  std::string texto;
  for (int i = 0; i < n; ++i) texto += "record code=\"1234\"\n point " + std::to_string(i) + " 0 0\nend\n";
  return texto;
}

// Every live entity's link to the attribute table has its row there, and
// no mslink is given twice. The mslinks the live entities link.
std::set<std::string> enlaces_con_filas(const std::string& dibujo, const std::string& atributos,
                                        const std::string& contexto) {
  CFicheroVexo f;
  std::set<std::string> enlazadas;
  EXPECT_TRUE(f.AbreParaLeer(dibujo)) << contexto;
  EXPECT_FALSE(f.Danado()) << contexto;
  std::set<std::string> filas;
  std::istringstream lista(sqlite(atributos, "SELECT mslink FROM Edificios"));
  for (std::string m; std::getline(lista, m);) filas.insert(m);
  for (const auto& e : f.entidades) {
    if (!e->Viva()) continue;
    for (const CEnlace& l : e->Enlaces()) {
      if (l.table == 10) {
        EXPECT_TRUE(filas.count(std::to_string(l.mslink))) << contexto << " mslink " << l.mslink;
        enlazadas.insert(std::to_string(l.mslink));
      }
    }
  }
  EXPECT_EQ(sqlite(atributos, "SELECT count(*) - count(DISTINCT mslink) FROM Edificios"), "0\n") << contexto;
  return enlazadas;
}

std::set<std::string> enlaces_con_filas(const Trabajo& t, const std::string& contexto) {
  return enlaces_con_filas(t.dibujo, t.atributos, contexto);
}

TEST_F(PoneRegistro, TwoRunsAtOnceNeverGiveAnEntityOrAnMslinkTwice) {
  const int32_t codigo = 1234;
  for (int vez = 0; vez < 6; ++vez) {
    const std::string contexto = "vez " + std::to_string(vez);
    // One sheet from two runs: one of them relinks everything, the other
    // is refused (9) or, when it comes after, finds nothing left to do.
    {
      Trabajo t;
      t.dibuja(sin_enlaces(300));
      auto llama = [&] {
        return PoneRegistroPorDefecto(t.dibujo.c_str(), &codigo, t.modelo.c_str(), t.atributos.c_str());
      };
      const std::vector<int> r = a_la_vez({llama, llama});
      EXPECT_TRUE((r[0] == 0 || r[0] == 9) && (r[1] == 0 || r[1] == 9) && (r[0] == 0 || r[1] == 0))
          << contexto << ": " << r[0] << " " << r[1];
      CFicheroVexo f;
      ASSERT_TRUE(f.AbreParaLeer(t.dibujo));
      EXPECT_EQ(std::count_if(f.entidades.begin(), f.entidades.end(), [](const auto& e) { return e->Viva(); }), 300)
          << contexto;
      EXPECT_EQ(sqlite(t.atributos, "SELECT count(*) FROM Edificios"), "303\n") << contexto;
      enlaces_con_filas(t, contexto);
    }
    // Two sheets sharing one attribute database: every row a key of its own.
    {
      Trabajo t;
      t.dibuja(sin_enlaces(300));
      const std::string otro = t.dir.file("H1002.bin");
      testsupport::write_file(otro, testsupport::read_file(t.dibujo));
      auto hoja = [&](const std::string& dibujo) {
        return [&, dibujo] {
          return PoneRegistroPorDefecto(dibujo.c_str(), &codigo, t.modelo.c_str(), t.atributos.c_str());
        };
      };
      const std::vector<int> r = a_la_vez({hoja(t.dibujo), hoja(otro)});
      EXPECT_EQ(r, (std::vector<int>{0, 0})) << contexto;
      EXPECT_EQ(sqlite(t.atributos, "SELECT count(*), count(DISTINCT mslink) FROM Edificios"), "603|603\n")
          << contexto;
    }
  }
}

// The run in a child whose files may not grow past `limite` bytes (a full
// disk: the write that would pass it fails).
int con_limite_de_tamano(const Trabajo& t, off_t limite) {
  return testsupport::run_in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{static_cast<rlim_t>(limite), static_cast<rlim_t>(limite)};
    ::setrlimit(RLIMIT_FSIZE, &r);
    const int32_t codigo = 1234;
    return PoneRegistroPorDefecto(t.dibujo.c_str(), &codigo, t.modelo.c_str(), t.atributos.c_str());
  });
}

off_t tamano(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0 ? st.st_size : 0;
}

TEST_F(PoneRegistro, AFullDiskLeavesNoLinkWithoutItsRowAndNoCutRecord) {
  // The database cannot grow: the commit fails, nothing is relinked.
  {
    Trabajo t;
    t.dibuja(sin_enlaces(400));
    const std::string bytes = testsupport::read_file(t.dibujo);
    ASSERT_LT(tamano(t.dibujo), tamano(t.atributos));
    EXPECT_EQ(con_limite_de_tamano(t, tamano(t.atributos)), 4);
    EXPECT_EQ(testsupport::read_file(t.dibujo), bytes);
    EXPECT_EQ(sqlite(t.atributos, "SELECT count(*) FROM Edificios"), "3\n");
  }
  // The drawing cannot grow: the entities keep their records, nothing is
  // left appended, and the rows stored for them are taken back, so that the
  // database is as it was; a run with room then adds each row once.
  {
    Trabajo t;
    std::string texto = sin_enlaces(400);
    for (int i = 0; i < 3000; ++i) texto += "record code=\"500\"\n point 0 0 0\n point 1 1 1\nend\n";
    t.dibuja(texto);
    const std::string bytes = testsupport::read_file(t.dibujo);
    const std::string filas = sqlite(t.atributos, "SELECT * FROM Edificios ORDER BY mslink");
    ASSERT_GT(tamano(t.dibujo), tamano(t.atributos) + 64 * 1024);
    EXPECT_EQ(con_limite_de_tamano(t, tamano(t.dibujo) + 100), 8);
    EXPECT_EQ(testsupport::read_file(t.dibujo), bytes);
    EXPECT_EQ(t.lee("H1001.err"), "ERROR: No se pudo grabar el dibujo " + t.dibujo + "\r\n");
    EXPECT_EQ(sqlite(t.atributos, "SELECT * FROM Edificios ORDER BY mslink"), filas);
    enlaces_con_filas(t, "dibujo lleno");
    EXPECT_EQ(pon(t, 1234), 0);
    EXPECT_EQ(sqlite(t.atributos, "SELECT count(*) FROM Edificios"), "403\n");
    enlaces_con_filas(t, "con sitio");
    CFicheroVexo f;
    ASSERT_TRUE(f.AbreParaLeer(t.dibujo));
    std::set<int32_t> enlazadas;
    for (const auto& e : f.entidades) {
      for (const CEnlace& l : e->Enlaces())
        if (e->Viva() && l.table == 10) enlazadas.insert(l.mslink);
    }
    EXPECT_EQ(enlazadas.size(), 400u);
  }
}

// A disk that the drawing fills and that stays full: nothing links the
// run's rows, and the next run, with room, removes them before it adds each
// row once.
TEST_F(PoneRegistro, ADiskThatStaysFullKeepsNoRowOfTheFailedRun) {
  if (!testsupport::en_hijo_con_precarga(DISCO_LLENO_PRUEBA_SO, {})) return;
  Trabajo t;
  t.dibuja(sin_enlaces(600));
  const std::string bytes = testsupport::read_file(t.dibujo);
  const std::string filas = sqlite(t.atributos, "SELECT count(*), max(mslink) FROM Edificios");
  ::setenv("DISCO_LLENO", "H1001.bin", 1);
  const int r = pon(t, 1234);
  ::unsetenv("DISCO_LLENO");
  EXPECT_EQ(r, 8);
  EXPECT_EQ(testsupport::read_file(t.dibujo), bytes);
  // The rows were committed before the drawing was written and cannot be
  // deleted now: they stay marked pending for the next run.
  EXPECT_EQ(sqlite(t.atributos, "SELECT count(*), max(mslink) FROM Edificios"), "603|603\n");
  EXPECT_EQ(sqlite(t.atributos, "SELECT dibujo, tabla, entitynum, desde, hasta FROM _registros_pendientes"),
            "H1001|Edificios|10|4|603\n");
  EXPECT_EQ(pon(t, 1234), 0);
  EXPECT_EQ(sqlite(t.atributos, "SELECT count(*), count(DISTINCT mslink), max(mslink) FROM Edificios"),
            "603|603|603\n");
  EXPECT_EQ(sqlite(t.atributos, "SELECT count(*) FROM sqlite_master WHERE name = '_registros_pendientes'"), "0\n");
  EXPECT_EQ(enlaces_con_filas(t.dibujo, t.atributos, "con sitio").size(), 600u);
}

// The state of a folder's drawing and attribute table after a run: every
// link to the table names a row that the table holds (as the sqlite3
// program finds it), no mslink twice, and with `todas_enlazadas` every live
// entity has a link. The rows after the fixture's that no live entity
// links, and whether marks of pending rows are left.
struct Estado {
  std::set<std::string> sueltas;
  bool marcas = false;
};

Estado comprueba_carpeta(const std::string& carpeta, const std::string& contexto, bool todas_enlazadas = true) {
  Estado e;
  std::set<std::string> filas;
  std::istringstream lista(sqlite(carpeta + "/H1001.mdb",
                                  "SELECT mslink FROM Edificios UNION ALL "
                                  "SELECT 'marcas' FROM sqlite_master WHERE name = '_registros_pendientes'"));
  for (std::string m; std::getline(lista, m);) {
    if (m == "marcas") e.marcas = true;
    else EXPECT_TRUE(filas.insert(m).second) << contexto << ": mslink " << m << " twice";
  }
  for (const std::string& m : filas) {
    if (std::stol(m) > 3) e.sueltas.insert(m);  // the fixture's rows are not the runs'
  }
  CFicheroVexo f;
  EXPECT_TRUE(f.AbreParaLeer(carpeta + "/H1001.bin")) << contexto;
  EXPECT_FALSE(f.Danado()) << contexto;
  for (const auto& ent : f.entidades) {
    if (!ent->Viva()) continue;
    bool enlazada = false;
    for (const CEnlace& l : ent->Enlaces()) {
      if (l.table != 10) continue;
      enlazada = true;
      EXPECT_TRUE(filas.count(std::to_string(l.mslink))) << contexto << ": mslink " << l.mslink << " has no row";
      e.sueltas.erase(std::to_string(l.mslink));
    }
    EXPECT_TRUE(enlazada || !todas_enlazadas) << contexto << ": an entity without its row";
  }
  return e;
}

// A run killed before any call that changes a file of its folder (each
// create, write, sync, truncation, rename and removal of the databases and
// their journals, the drawing, the log; after one call is before the next,
// and after the last is the whole run): every link the drawing holds
// has its row. The next run, in the same folder (moved on every other
// kill) and in a copy of it, links every entity to a row of its own; in the
// folder the killed run's rows that the drawing does not link are gone, with
// their marks; the copy is another drawing file, whose rows are left
// unlinked but never linked twice. A kill between the drawing's append and
// its marks leaves an entity twice (the drawing's own rule: never lost);
// each copy gets its row.
TEST_F(PoneRegistro, AKillAtAnyWriteLeavesNoLinkWithoutItsRow) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  Trabajo base;
  base.dibuja(sin_enlaces(3) + "record code=\"1234\"\n point 9 9 9\n link 10 2 \"\"\nend\n");
  const char* const ficheros[] = {"H1001.bin", "H1001.mdb", "Modelo.mdb"};
  auto en = [](const std::string& carpeta) {
    const int32_t codigo = 1234;
    return PoneRegistroPorDefecto((carpeta + "/H1001.bin").c_str(), &codigo, (carpeta + "/Modelo.mdb").c_str(),
                                  (carpeta + "/H1001.mdb").c_str());
  };
  for (int operacion = 1;; ++operacion) {
    const std::string contexto = "muerta antes de la operacion " + std::to_string(operacion);
    testsupport::TempDir dir, copia;
    for (const char* f : ficheros) testsupport::write_file(dir.file(f), base.lee(f));
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      testsupport::ficheros_prueba_arma(testsupport::kConTodo, operacion, testsupport::kMataAntes, dir.path().c_str());
      ::_exit(en(dir.path()));
    }
    const std::optional<int> terminado = testsupport::wait_child(hijo);
    ASSERT_TRUE(terminado) << contexto;
    const int estado = *terminado;
    if (WIFEXITED(estado)) {
      // Every write was passed: the run is whole.
      ASSERT_EQ(WEXITSTATUS(estado), 0) << contexto;
      EXPECT_GT(operacion, 10) << contexto;
      const Estado e = comprueba_carpeta(dir.path(), contexto);
      EXPECT_TRUE(e.sueltas.empty() && !e.marcas) << contexto;
      RecordProperty("operaciones", operacion - 1);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << contexto;
    comprueba_carpeta(dir.path(), contexto, false);
    ASSERT_EQ(testsupport::run_command({"cp", "-a", dir.path() + "/.", copia.path()}).status, 0);
    std::string carpeta = dir.path();
    if (operacion % 2 == 0) {
      carpeta += ".movida";
      ASSERT_EQ(::rename(dir.path().c_str(), carpeta.c_str()), 0);
    }
    EXPECT_EQ(en(carpeta), 0) << contexto;
    const Estado e = comprueba_carpeta(carpeta, contexto + ", siguiente ejecucion en " + carpeta);
    EXPECT_TRUE(e.sueltas.empty()) << contexto << ": " << e.sueltas.size() << " rows unlinked";
    EXPECT_FALSE(e.marcas) << contexto;
    if (carpeta != dir.path()) ::rename(carpeta.c_str(), dir.path().c_str());
    EXPECT_EQ(en(copia.path()), 0) << contexto;
    comprueba_carpeta(copia.path(), contexto + ", siguiente ejecucion en la copia");
    if (::testing::Test::HasFailure()) return;
  }
}

// While the drawing is written the database is not locked: a reader (the
// sqlite3 program, waiting at most a second) finds the run's rows.
TEST_F(PoneRegistro, AReaderIsNotKeptWaitingWhileTheDrawingIsWritten) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  Trabajo t;
  t.dibuja(sin_enlaces(3));
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    testsupport::ficheros_prueba_arma(testsupport::kConTodo, 1, testsupport::kParaAntes, "H1001.bin");
    ::alarm(20);
    ::_exit(pon(t, 1234));
  }
  const std::optional<int> parado = testsupport::wait_child(hijo, WUNTRACED);
  ASSERT_TRUE(parado && WIFSTOPPED(*parado));
  const auto lectura = testsupport::run_command(
      {"sqlite3", "-cmd", ".timeout 1000", t.atributos, "SELECT count(*) FROM Edificios"});
  ::kill(hijo, SIGCONT);
  const std::optional<int> estado = testsupport::wait_child(hijo);
  ASSERT_TRUE(estado);
  EXPECT_EQ(lectura.status, 0) << lectura.output;
  EXPECT_EQ(lectura.output, "6\n");
  EXPECT_TRUE(WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0);
  enlaces_con_filas(t, "acabada");
}

TEST_F(PoneRegistro, TextMarkersAndAnMslinkColumnInCapitals) {
  jet_fixtures::execute(t_.atributos, {"UPDATE Rotulos SET mslink = 0", "ALTER TABLE Rotulos RENAME COLUMN mslink TO MSLINK"});
  jet_fixtures::execute(t_.modelo, {"UPDATE Catalogo SET RegDef = 0 WHERE MSLINK = 700"});
  t_.dibuja(R"(
record kind=T code="700"
  words 100 0 4500
  point 0 0 250
  text "Calle d'Amunt"
end
record code="700"
  point 0 0 -100
end
)");
  EXPECT_EQ(pon(t_, 700), 0) << t_.lee("H1001.err");
  EXPECT_EQ(sqlite(t_.atributos, "SELECT MSLINK, Texto, Angulo, Hoja, Cota FROM Rotulos ORDER BY MSLINK"),
            "0|-8888|-6666|-7777|-9999.0\n"
            "1|Calle d'Amunt|45|H1001|2.5\n"
            "2|-8888|-6666|H1001|-1.0\n");
}

}  // namespace

namespace {

// What a run killed after its drawing's write leaves: its rows 4-6 linked,
// a row 7 it added that the drawing does not link, and their mark naming
// the drawing's file (`nacimiento` as the file system gives it, or a mark
// of the version before, which recorded none).
void marca_de_ejecucion_muerta(const Trabajo& t, bool version_anterior) {
  const vfs::FileStamp st = vfs::stamp_of_path(t.dibujo);
  ASSERT_TRUE(st.known && st.identity.born);
  const std::string nacido =
      std::to_string(st.identity.birth.seconds * 1000000000 + st.identity.birth.nanoseconds);
  const std::string fila = "'H1001', " + std::to_string(st.identity.device) + ", " +
                           std::to_string(st.identity.inode) + ", 'Edificios', 10, 4, 7";
  sqlite(t.atributos,
         "INSERT INTO Edificios (mslink) VALUES (7); CREATE TABLE _registros_pendientes (dibujo TEXT, dispositivo "
         "INTEGER, nodo INTEGER, tabla TEXT, entitynum INTEGER, desde INTEGER, hasta INTEGER" +
             std::string(version_anterior ? ")" : ", nacimiento INTEGER)") +
             "; INSERT INTO _registros_pendientes VALUES (" + fila + (version_anterior ? "" : ", " + nacido) + ")");
}

}  // namespace

// A pending mark names its drawing by name and file (device, inode and
// birth time). The next run settles it only on that very file, wherever
// its folder went on the file system; on a drawing made again under the
// name in place (its inode reused by the new file), or where the mark
// cannot tell (a mark of the version before, without birth time), the rows
// and the mark are left, and the log says so with the way out: the
// archived drawing still links its rows.
TEST_F(PoneRegistro, APendingMarkIsSettledOnlyOnTheDrawingItWasMadeOn) {
  enum class Luego { nada, carpeta_movida, hecho_de_nuevo, marca_anterior };
  const struct {
    const char* que;
    Luego luego;
    const char* filas;   // the table's mslinks after the next run
    const char* motivo;  // of the log's line, when the mark is left
  } casos[] = {
      {"the same drawing", Luego::nada, "1,2,3,4,5,6", nullptr},
      {"the folder moved", Luego::carpeta_movida, "1,2,3,4,5,6", nullptr},
      {"archived, deleted and made again in place", Luego::hecho_de_nuevo, "1,2,3,4,5,6,7,8,9,10",
       "son de otro fichero del mismo nombre que ocupaba el sitio de este dibujo"},
      {"a mark of the version before", Luego::marca_anterior, "1,2,3,4,5,6,7",
       "no se puede saber si son de este dibujo (el sistema de ficheros no guarda la fecha de creacion, o la marca "
       "es de una version anterior)"},
  };
  int reutilizados = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    Trabajo t;
    t.dibuja(sin_enlaces(3));
    ASSERT_EQ(pon(t, 1234), 0);
    marca_de_ejecucion_muerta(t, c.luego == Luego::marca_anterior);
    testsupport::TempDir archivo;
    std::string carpeta = t.dir.path();
    if (c.luego == Luego::carpeta_movida) {
      carpeta += ".movida";
      ASSERT_EQ(::rename(t.dir.path().c_str(), carpeta.c_str()), 0);
    }
    if (c.luego == Luego::hecho_de_nuevo) {
      ASSERT_EQ(testsupport::run_command({"cp", "-a", t.dibujo, archivo.file("H1001.bin")}).status, 0);
      const vfs::FileStamp antes = vfs::stamp_of_path(t.dibujo);
      ASSERT_EQ(::unlink(t.dibujo.c_str()), 0);
      ::sync();  // ext4 gives a freed inode again once the removal is on the disk
      t.dibuja(sin_enlaces(3));
      const vfs::FileStamp nuevo = vfs::stamp_of_path(t.dibujo);
      if (nuevo.identity.inode == antes.identity.inode) {
        ++reutilizados;
      } else {
        // The file system gave another inode: the mark is made to name it
        // (what a reused inode looks like: the same device and inode).
        sqlite(t.atributos, "UPDATE _registros_pendientes SET dispositivo = " + std::to_string(nuevo.identity.device) +
                                ", nodo = " + std::to_string(nuevo.identity.inode));
      }
    }
    const int32_t codigo = 1234;
    EXPECT_EQ(PoneRegistroPorDefecto((carpeta + "/H1001.bin").c_str(), &codigo, (carpeta + "/Modelo.mdb").c_str(),
                                     (carpeta + "/H1001.mdb").c_str()),
              0);
    EXPECT_EQ(sqlite(carpeta + "/H1001.mdb", "SELECT group_concat(mslink) FROM (SELECT mslink FROM Edificios ORDER BY 1)"),
              std::string(c.filas) + "\n");
    const std::string log = testsupport::read_file(carpeta + "/H1001.err");
    if (c.motivo == nullptr) {
      EXPECT_EQ(sqlite(carpeta + "/H1001.mdb", "SELECT count(*) FROM sqlite_master WHERE name = '_registros_pendientes'"),
                "0\n");
      EXPECT_EQ(log.find("AVISO"), std::string::npos) << log;
    } else {
      EXPECT_EQ(sqlite(carpeta + "/H1001.mdb", "SELECT desde, hasta FROM _registros_pendientes"), "4|7\n");
      EXPECT_EQ(log, "AVISO: Las filas 4 a 7 de la tabla Edificios que dejo una ejecucion interrumpida no se "
                     "quitan: " + std::string(c.motivo) +
                     "; si ningun dibujo las enlaza, borrelas a mano junto con su marca en la tabla "
                     "_registros_pendientes\r\n");
    }
    if (c.luego == Luego::hecho_de_nuevo) {
      EXPECT_EQ(enlaces_con_filas(archivo.file("H1001.bin"), t.atributos, "archivado").size(), 3u);
    }
    if (carpeta != t.dir.path()) ::rename(carpeta.c_str(), t.dir.path().c_str());
  }
  RecordProperty("nodos_reutilizados", reutilizados);
  std::printf("inodes reused by the file system: %d of 1\n", reutilizados);
}
