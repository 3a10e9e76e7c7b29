// A DGN V8 run of several maps on one attribute database: each map's
// lengths are written with its DGN files, before its status is handed over;
// a map that stops or cannot write them leaves the others' whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fcntl.h>

#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dgn8/bindgn8.h"
#include "dgn8/bloqueo_dgn8.h"
#include "dgn8_prueba.h"
#include "diredazivu/progreso_dgn.h"
#include "ficheros_prueba.h"
#include "jet/connection.h"
#include "jet/transaction.h"
#include "precarga.h"
#include "test_support.h"
#include "vfs/atomic_set.h"

namespace {

using dgn8_prueba::Ejecucion;

constexpr int kMapas = 4;

// Map m's two lines link to Edificios rows 10m + 1 and 10m + 2, each of a
// length of its own: 1000 x (10m + k) drawing units, written back as
// 100 x (10m + k) at 1000 units.
class MapasDGN8 : public dgn8_prueba::TrabajoDGN8 {
 protected:
  MapasDGN8() {
    catalogo({{100, "5", 3, 0, 2, "", 1, 1, 1, 0, "", 4, "", 10}, {300, "7", 2, 0, 0, "", 3, 2, 2, 1, "", 17, "", 11}});
    std::vector<std::string> sql;
    for (int m = 1; m <= kMapas; ++m) {
      for (int k = 1; k <= 2; ++k) sql.push_back("INSERT INTO Edificios (mslink) VALUES (" + std::to_string(10 * m + k) + ")");
    }
    jet_fixtures::execute(atributos, sql);
    for (int m = 1; m <= kMapas; ++m) {
      vexotext::build_file(lineas(m), base(m) + ".bin");
      if (m > 1) std::filesystem::copy_file(ruta_mdt, base(m) + ".mdt");
      control(m, atributos);
    }
    semillas();
  }

  std::string base(int m) const { return dir.file("H100" + std::to_string(m)); }
  static std::string lineas(int m, int unidades_por = 1) {
    std::string t;
    for (int k = 1; k <= 2; ++k) {
      const int largo = 1000 * (10 * m + k) * unidades_por;
      t += "record code=\"100\"\n  point 0 " + std::to_string(k * 10) + " 0\n  point " + std::to_string(largo) + " " +
           std::to_string(k * 10) + " 0\n  link 10 " + std::to_string(10 * m + k) + " \"\"\nend\n";
    }
    return t;
  }
  // Map m's control file, naming the attribute database as `bd` (and the
  // seed, when given).
  void control(int m, const std::string& bd, int unidades = 1000, const std::string& semilla = "") const {
    testsupport::write_file(base(m) + ".ctl", "VEXO 0 0 " + std::to_string(unidades) + " 1000 4 6\r\n\"" + base(m) +
                                                  ".bin\" \"" + bd + "\" \"" + modelo + "\"" +
                                                  (semilla.empty() ? "" : " \"" + semilla + "\"") + "\r\n*\r\n");
  }
  // Every map read from the job's seed.
  std::string con_semilla() {
    const std::string semilla = dir.file("semilla.dgn");
    testsupport::write_file(semilla, dgn_prueba::semilla());
    for (int m = 1; m <= kMapas; ++m) control(m, atributos, 1000, semilla);
    return semilla;
  }
  // The job's maps in one run, without the report or the console (for
  // runs at once); each map's status, by the result and the logs.
  std::vector<int32_t> traduce() const {
    std::vector<std::string> controles, listas;
    for (int m = 1; m <= kMapas; ++m) controles.push_back(base(m) + ".ctl"), listas.push_back(dir.file("H1001.RSCs"));
    std::vector<char*> c, l;
    for (int m = 0; m < kMapas; ++m) c.push_back(controles[m].data()), l.push_back(listas[m].data());
    struct Estados {
      std::vector<int32_t> r;
    } estados;
    InformeBTA informe{&estados, nullptr,
                       [](void* x, const char*, int32_t r) { static_cast<Estados*>(x)->r.push_back(r); }};
    runBINDGN8Mapas(kMapas, c.data(), l.data(), nullptr, &informe);
    return estados.r;
  }
  void semillas() {
    for (int m = 1; m <= kMapas; ++m) copia_semilla(base(m) + ".dgn");
  }

  // The run of the four maps, up to `por_grupo` of them saved together;
  // each map's status as handed over.
  std::vector<int32_t> corre(const std::function<void(int)>& al_acabar = {},
                             std::size_t por_grupo = kMapasPorGrupoDGN8) {
    struct Contexto {
      std::vector<int32_t> estados;
      const std::function<void(int)>* al_acabar;
    } contexto{{}, &al_acabar};
    InformeBTA informe{&contexto, nullptr, [](void* c, const char*, int32_t r) {
                         auto* x = static_cast<Contexto*>(c);
                         x->estados.push_back(r);
                         if (*x->al_acabar) (*x->al_acabar)(static_cast<int>(x->estados.size()));
                       }};
    std::vector<std::string> controles, listas;
    for (int m = 1; m <= kMapas; ++m) controles.push_back(base(m) + ".ctl"), listas.push_back(dir.file("H1001.RSCs"));
    std::vector<char*> c, l;
    for (int m = 0; m < kMapas; ++m) c.push_back(controles[m].data()), l.push_back(listas[m].data());
    testing::internal::CaptureStdout();
    CFilasPorMslink filas;
    traduce_mapas_dgn8(kMapas, c.data(), l.data(), nullptr, &informe, filas, por_grupo);
    consola = testing::internal::GetCapturedStdout();
    return contexto.estados;
  }

  // Map m's lengths, "a|b" (empty where none was written).
  std::string longitudes(int m) const {
    std::string r = bd_prueba::sqlite(atributos, "SELECT group_concat(ifnull(Longitud, ''), '|') FROM (SELECT Longitud "
                                                 "FROM Edificios WHERE mslink / 10 = " +
                                                     std::to_string(m) + " ORDER BY mslink)");
    if (!r.empty() && r.back() == '\n') r.pop_back();
    return r;
  }
  // Every map's lengths, as longitudes gives them, from one query.
  std::vector<std::string> todas_longitudes() const {
    std::vector<std::string> r(kMapas + 1);
    std::istringstream filas(bd_prueba::sqlite(
        atributos, "SELECT mslink / 10, group_concat(ifnull(Longitud, ''), '|') FROM (SELECT mslink, Longitud FROM "
                   "Edificios WHERE mslink > 10 ORDER BY mslink) GROUP BY mslink / 10 ORDER BY 1"));
    for (std::string fila; std::getline(filas, fila);) {
      const std::size_t corte = fila.find('|');
      r.at(static_cast<std::size_t>(std::stoi(fila.substr(0, corte)))) = fila.substr(corte + 1);
    }
    return r;
  }
  // What map m writes at `unidades` units, computed apart.
  static std::string escritas(int m, int unidades_por = 1) {
    return std::to_string(100 * (10 * m + 1) * unidades_por) + ".0|" + std::to_string(100 * (10 * m + 2) * unidades_por) +
           ".0";
  }
  std::string log_de(int m) const { return testsupport::read_file(base(m) + ".err"); }
  // Runs `mientras` while another process (its id given) holds map m's DGN
  // files.
  void en_otro_proceso(int m, const std::function<void(pid_t)>& mientras) const {
    int listo[2], fin[2];
    ASSERT_EQ(::pipe(listo), 0);
    ASSERT_EQ(::pipe(fin), 0);
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      ::close(fin[1]);
      CBloqueoDGN8 otro;
      const char c = otro.Toma(base(m) + ".dgn") == CBloqueoDGN8::Resultado::tomado ? 'y' : 'n';
      if (::write(listo[1], &c, 1) != 1) ::_exit(1);
      // Holds the lock until the parent closes its end (or the bound passes).
      testsupport::read_byte(fin[0]);
      ::_exit(0);
    }
    char c = 0;
    if (testsupport::read_byte(listo[0], testsupport::kWaitSeconds, &c) && c == 'y') {
      mientras(hijo);
    } else {
      ADD_FAILURE() << "the other process did not take the files";
    }
    ::close(fin[1]);
    testsupport::wait_child(hijo);
    for (int fd : {listo[0], listo[1], fin[0]}) ::close(fd);
  }
};

// A map that stops (its drawing damaged, a line of 5,001 points, a table
// mscatalog names that cannot be queried: Rotulos has no tmapa) saves nothing: neither its DGN file nor its
// lengths; the maps before and after it are written whole.
TEST_F(MapasDGN8, AMapThatStopsWritesNoneOfItsLengths) {
  std::string largo = "record code=\"100\"\n";
  for (int i = 0; i < 5001; ++i) largo += "  point " + std::to_string(i) + " 0 0\n";
  largo += "end\n";
  const std::string sin_tabla = "record kind=T code=\"300\"\n  words 0 1 0\n  point 10 10 0\n  text \"Rotulo\"\n"
                                "  link 11 5 \"\"\nend\n";
  struct Caso {
    int estado;
    std::function<void()> prepara;
  };
  const Caso casos[] = {
      {5, [&] {
         const std::string bytes = testsupport::read_file(base(2) + ".bin");
         testsupport::write_file(base(2) + ".bin", bytes.substr(0, bytes.size() - 3));
       }},
      {10, [&] { vexotext::build_file(lineas(2) + largo, base(2) + ".bin"); }},
      {17, [&] { vexotext::build_file(lineas(2) + sin_tabla, base(2) + ".bin"); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado);
    jet_fixtures::execute(atributos, {"UPDATE Edificios SET Longitud = NULL"});
    vexotext::build_file(lineas(2), base(2) + ".bin");
    semillas();
    c.prepara();
    EXPECT_EQ(corre(), (std::vector<int32_t>{0, c.estado, 0, 0})) << log_de(2);
    EXPECT_EQ(longitudes(2), "|");
    EXPECT_FALSE(reescrito(base(2) + ".dgn"));
    for (int m : {1, 3, 4}) {
      EXPECT_EQ(longitudes(m), escritas(m)) << m;
      EXPECT_EQ(elementos(base(m) + ".dgn").size(), 2u) << m;
    }
  }
}

// Another program holding the database's write lock at one map's save: that
// map fails with 18 and a log line naming the database, and keeps its
// previous DGN file; every other map is written whole. Each map saved alone,
// the lock is held from the map before's end to its own; the maps saved
// together, from the run's start to the first map's end: the save of all
// four meets it, and then the first map's own save.
TEST_F(MapasDGN8, ALockHeldAtAMapsEndFailsThatMapAlone) {
  struct Caso {
    std::size_t por_grupo;
    int bloqueado;
  };
  std::vector<Caso> casos;
  for (int bloqueado = 1; bloqueado <= kMapas; ++bloqueado) casos.push_back({1, bloqueado});
  casos.push_back({kMapasPorGrupoDGN8, 1});
  for (const Caso& caso : casos) {
    const std::size_t por_grupo = caso.por_grupo;
    const int bloqueado = caso.bloqueado;
    SCOPED_TRACE("maps saved together: " + std::to_string(por_grupo) + ", locked: " + std::to_string(bloqueado));
    jet_fixtures::execute(atributos, {"UPDATE Edificios SET Longitud = NULL"});
    semillas();
    jet::Connection otro;
    ASSERT_TRUE(otro.open_file(atributos));
    std::optional<jet::Transaction> bloqueo;
    auto bloquea = [&] {
      bloqueo.emplace(otro, jet::Transaction::Lock::Immediate);
      ASSERT_TRUE(bloqueo->active());
    };
    if (bloqueado == 1) bloquea();
    const std::vector<int32_t> estados = corre(
        [&](int acabados) {
          if (acabados == bloqueado - 1) bloquea();
          if (acabados == bloqueado) bloqueo.reset();
        },
        por_grupo);
    bloqueo.reset();
    std::vector<int32_t> esperados(kMapas, 0);
    esperados[bloqueado - 1] = kDGN8ValoresNoEscritos;
    EXPECT_EQ(estados, esperados);
    EXPECT_NE(log_de(bloqueado).find("Error: No se pudieron escribir las longitudes y \xC3\xA1reas en la Base de Datos=" +
                                     atributos),
              std::string::npos)
        << log_de(bloqueado);
    for (int m = 1; m <= kMapas; ++m) {
      EXPECT_EQ(longitudes(m), m == bloqueado ? "|" : escritas(m)) << m;
      EXPECT_EQ(reescrito(base(m) + ".dgn"), m != bloqueado) << m;
    }
  }
}

// One database named two ways (its path, and the path through a folder and
// back): the maps' lengths of the same rows are written in map order, as
// calls a map write them; the last map's lengths stay. The name that sorts
// first goes to the last map.
TEST_F(MapasDGN8, ADatabaseNamedTwoWaysTakesTheLengthsInMapOrder) {
  std::filesystem::create_directory(dir.file("sub"));
  const std::string otro_nombre = dir.file("sub/../H1001.mdb");
  ASSERT_LT(atributos, otro_nombre);
  // Every map's lines link to map 1's rows, each map at a length of its own.
  for (int m = 1; m <= kMapas; ++m) {
    std::string t = lineas(1, m);
    vexotext::build_file(t, base(m) + ".bin");
    control(m, m == kMapas ? atributos : otro_nombre);
  }
  EXPECT_EQ(corre(), std::vector<int32_t>(kMapas, 0));
  EXPECT_EQ(longitudes(1), escritas(1, kMapas));
}

// With the job's seed named, each map's files are read from it, not from
// what they hold: a run over a job already translated writes each file
// once, and a map that fails (its drawing damaged, a line of 5,001 points)
// keeps its previous files, not seeds that look like output.
TEST_F(MapasDGN8, MapsReadFromTheSeedKeepTheirFilesWhenTheyFail) {
  con_semilla();
  ASSERT_EQ(corre(), std::vector<int32_t>(kMapas, 0));
  std::vector<std::string> primeros(kMapas + 1);
  for (int m = 1; m <= kMapas; ++m) primeros[m] = testsupport::read_file(base(m) + ".dgn");
  ASSERT_EQ(elementos(base(1) + ".dgn").size(), 2u);
  std::string largo = "record code=\"100\"\n";
  for (int i = 0; i < 5001; ++i) largo += "  point " + std::to_string(i) + " 0 0\n";
  vexotext::build_file(lineas(2) + largo + "end\n", base(2) + ".bin");
  const std::string bytes = testsupport::read_file(base(3) + ".bin");
  testsupport::write_file(base(3) + ".bin", bytes.substr(0, bytes.size() - 3));
  EXPECT_EQ(corre(), (std::vector<int32_t>{0, 10, 5, 0}));
  for (int m = 1; m <= kMapas; ++m) {
    EXPECT_EQ(testsupport::read_file(base(m) + ".dgn"), primeros[m]) << m;
    EXPECT_EQ(elementos(base(m) + ".dgn").size(), 2u) << m;
  }
  // Nothing but the outputs is left beside them: no temporary, journal or lock.
  for (const auto& [nombre, bytes_] : testsupport::read_folder(dir.path())) EXPECT_NE(nombre[0], '.') << nombre;
}

// A map whose DGN files another translation holds (here the test, on this
// thread or from another process) is refused with 19 and a log line, its
// files and lengths as they were; the other maps are written.
TEST_F(MapasDGN8, AMapWhoseFilesAnotherRunHoldsIsRefused) {
  con_semilla();
  auto comprueba = [&](const std::vector<int32_t>& estados) {
    EXPECT_EQ(estados, (std::vector<int32_t>{0, kDGN8FicherosEnUso, 0, 0}));
    EXPECT_NE(log_de(2).find("Error: Otra traducci\xC3\xB3n est\xC3\xA1 escribiendo los ficheros DGN de " + base(2) +
                             ".dgn"),
              std::string::npos)
        << log_de(2);
    EXPECT_FALSE(reescrito(base(2) + ".dgn"));
    EXPECT_EQ(longitudes(2), "|");
    EXPECT_EQ(longitudes(3), escritas(3));
  };
  {
    CBloqueoDGN8 otro;
    ASSERT_EQ(otro.Toma(base(2) + ".dgn"), CBloqueoDGN8::Resultado::tomado);
    comprueba(corre());
  }
  semillas();
  jet_fixtures::execute(atributos, {"UPDATE Edificios SET Longitud = NULL"});
  en_otro_proceso(2, [&](pid_t) { comprueba(corre()); });
  // Its holder gone, the map is written.
  semillas();
  EXPECT_EQ(corre(), std::vector<int32_t>(kMapas, 0));
  EXPECT_EQ(longitudes(2), escritas(2));
}

// A run of many small maps saves them together: besides each file's own
// sync, the run syncs its folder and database a few times for all of them
// (each map saved alone: 5 syncs a map, 80 for 16 maps); and once it
// returns, every file it renamed in survives a power loss, and every map
// has its lengths.
TEST_F(MapasDGN8, SmallMapsSavedTogetherShareTheirSyncs) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  // The sqlite3 program runs without the interposer.
  ::unsetenv("LD_PRELOAD");
  constexpr int kTodos = 16;
  std::vector<std::string> sql;
  for (int m = kMapas + 1; m <= kTodos; ++m) {
    for (int k = 1; k <= 2; ++k) sql.push_back("INSERT INTO Edificios (mslink) VALUES (" + std::to_string(10 * m + k) + ")");
    vexotext::build_file(lineas(m), base(m) + ".bin");
    std::filesystem::copy_file(ruta_mdt, base(m) + ".mdt");
    control(m, atributos);
    copia_semilla(base(m) + ".dgn");
  }
  jet_fixtures::execute(atributos, sql);
  std::vector<std::string> controles, listas;
  for (int m = 1; m <= kTodos; ++m) controles.push_back(base(m) + ".ctl"), listas.push_back(dir.file("H1001.RSCs"));
  std::vector<char*> c, l;
  for (int m = 0; m < kTodos; ++m) c.push_back(controles[m].data()), l.push_back(listas[m].data());
  testsupport::ficheros_prueba_arma(testsupport::kConTodo, 0, testsupport::kMataAntes, dir.path().c_str());
  testing::internal::CaptureStdout();
  EXPECT_EQ(runBINDGN8Mapas(kTodos, c.data(), l.data(), nullptr, nullptr), 0);
  testing::internal::GetCapturedStdout();
  const std::string registro = testsupport::ficheros_prueba_registro();
  // The syncs of the folder (after renames, journals) and of the database
  // (its pages and its journal).
  int compartidas = 0;
  std::istringstream lineas_registro(registro);
  for (std::string linea; std::getline(lineas_registro, linea);) {
    std::istringstream palabras(linea);
    std::string llamada, inodo, ruta;
    palabras >> llamada >> inodo >> ruta;
    if (llamada != "fsync" && llamada != "fdatasync" && llamada != "syncfs") continue;
    if (ruta == dir.path() || ruta == atributos || ruta == atributos + "-journal") ++compartidas;
  }
  EXPECT_LE(compartidas, 12) << registro;
  EXPECT_EQ(testsupport::deshecho_por_un_corte(registro), "") << registro;
  for (int m = 1; m <= kTodos; ++m) EXPECT_EQ(longitudes(m), escritas(m)) << m;
}

// On a folder without a lock service, a map whose files another live
// process holds is refused (19) with a log line naming that process; the
// other maps are written.
TEST_F(MapasDGN8, WithoutALockServiceTheRefusalNamesTheHolder) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  con_semilla();
  en_otro_proceso(2, [&](pid_t hijo) {
    EXPECT_EQ(corre(), (std::vector<int32_t>{0, kDGN8FicherosEnUso, 0, 0}));
    EXPECT_NE(log_de(2).find("el mapa no se traduce; lo tiene el proceso " + std::to_string(hijo) + " de "),
              std::string::npos)
        << log_de(2);
  });
  EXPECT_EQ(longitudes(3), escritas(3));
}

// A map named twice in one run is written twice, each time from the job's
// seed, not refused as held by another translation: the run's own save of it,
// waiting, is made first.
TEST_F(MapasDGN8, AMapNamedTwiceInOneRunIsNotRefused) {
  con_semilla();
  std::vector<std::string> controles = {base(1) + ".ctl", base(2) + ".ctl", base(1) + ".ctl"};
  std::vector<std::string> listas(controles.size(), dir.file("H1001.RSCs"));
  std::vector<char*> c, l;
  for (std::size_t i = 0; i < controles.size(); ++i) c.push_back(controles[i].data()), l.push_back(listas[i].data());
  std::vector<int32_t> estados;
  InformeBTA informe{&estados, nullptr,
                     [](void* x, const char*, int32_t r) { static_cast<std::vector<int32_t>*>(x)->push_back(r); }};
  testing::internal::CaptureStdout();
  EXPECT_EQ(runBINDGN8Mapas(static_cast<int32_t>(c.size()), c.data(), l.data(), nullptr, &informe), 0) << log_de(1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(estados, std::vector<int32_t>(controles.size(), 0));
  EXPECT_EQ(elementos(base(1) + ".dgn").size(), 2u);
  EXPECT_EQ(longitudes(1), escritas(1));
  EXPECT_EQ(longitudes(2), escritas(2));
}

// Two runs of one job at once, 20 rounds on two threads and 20 in two
// processes: each map is written by one of them and refused (19) or
// written after it by the other; no DGN file ever holds its elements twice,
// and every map's lengths are written.
using MapasDGN8Hilos = MapasDGN8;
TEST_F(MapasDGN8Hilos, TwoRunsOfOneJobAtOnceWriteEachFileOnce) {
  con_semilla();
  auto comprueba = [&](const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kMapas));
    ASSERT_EQ(b.size(), static_cast<std::size_t>(kMapas));
    for (int m = 1; m <= kMapas; ++m) {
      const int32_t x = a[m - 1], y = b[m - 1];
      EXPECT_TRUE((x == 0 || x == kDGN8FicherosEnUso) && (y == 0 || y == kDGN8FicherosEnUso) && (x == 0 || y == 0))
          << m << ": " << x << " " << y;
      EXPECT_EQ(elementos(base(m) + ".dgn").size(), 2u) << m;
    }
    for (int m = 1; m <= kMapas; ++m) EXPECT_EQ(longitudes(m), escritas(m)) << m;
  };
  for (int vuelta = 0; vuelta < 20 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE("threads, round " + std::to_string(vuelta));
    std::vector<int32_t> a, b;
    testsupport::run_at_once({[&] { a = traduce(); }, [&] { b = traduce(); }});
    comprueba(a, b);
  }
  for (int vuelta = 0; vuelta < 20 && !HasFailure(); ++vuelta) {
    SCOPED_TRACE("processes, round " + std::to_string(vuelta));
    // Each child ends with its statuses, a bit a map refused.
    int salida[2];
    ASSERT_EQ(::pipe(salida), 0);
    pid_t hijos[2];
    for (pid_t& h : hijos) {
      h = ::fork();
      if (h == 0) {
        if (!testsupport::read_byte(salida[0])) ::_exit(0x80);
        int bits = 0;
        bool otro = false;
        const std::vector<int32_t> r = traduce();
        for (std::size_t m = 0; m < r.size(); ++m) {
          bits |= (r[m] == kDGN8FicherosEnUso ? 1 : 0) << m;
          otro = otro || (r[m] != 0 && r[m] != kDGN8FicherosEnUso);
        }
        ::_exit(r.size() == kMapas && !otro ? bits : 0x80);
      }
    }
    // Both released together.
    ASSERT_EQ(::write(salida[1], "xx", 2), 2);
    std::vector<int32_t> estados[2];
    for (int i = 0; i < 2; ++i) {
      const int estado = testsupport::wait_child(hijos[i]).value_or(-1);
      ASSERT_TRUE(WIFEXITED(estado));
      ASSERT_LT(WEXITSTATUS(estado), 1 << kMapas) << "a status other than 0 or 19";
      for (int m = 0; m < kMapas; ++m) estados[i].push_back(((WEXITSTATUS(estado) >> m) & 1) != 0 ? kDGN8FicherosEnUso : 0);
    }
    ::close(salida[0]);
    ::close(salida[1]);
    comprueba(estados[0], estados[1]);
  }
}

// The bar shows the run's progress over its maps: map m of four moves it
// within its quarter only, whatever the kit's meters of its files do, and
// the last map ends it at 100.
TEST_F(MapasDGN8, TheBarMovesOverTheRunsMaps) {
  struct Barra {
    std::vector<std::vector<int32_t>> por_mapa{{}};
    static void pon(void* c, int32_t p) { static_cast<Barra*>(c)->por_mapa.back().push_back(p); }
  } barra;
  const ProgresoDGN progreso{&barra, &Barra::pon};
  std::vector<std::string> controles, listas;
  for (int m = 1; m <= kMapas; ++m) controles.push_back(base(m) + ".ctl"), listas.push_back(dir.file("H1001.RSCs"));
  std::vector<char*> c, l;
  for (int m = 0; m < kMapas; ++m) c.push_back(controles[m].data()), l.push_back(listas[m].data());
  InformeBTA informe{&barra, nullptr, [](void* x, const char*, int32_t) { static_cast<Barra*>(x)->por_mapa.emplace_back(); }};
  testing::internal::CaptureStdout();
  // Each map saved as it ends: its status marks where its part of the bar ends.
  CFilasPorMslink filas;
  EXPECT_EQ(traduce_mapas_dgn8(kMapas, c.data(), l.data(), &progreso, &informe, filas, 1), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(barra.por_mapa.size(), static_cast<std::size_t>(kMapas + 1));
  for (int m = 0; m < kMapas; ++m) {
    SCOPED_TRACE(m);
    ASSERT_FALSE(barra.por_mapa[m].empty());
    for (const int32_t p : barra.por_mapa[m]) {
      EXPECT_GE(p, 100 * m / kMapas);
      EXPECT_LE(p, 100 * (m + 1) / kMapas);
    }
    EXPECT_EQ(barra.por_mapa[m].back(), 100 * (m + 1) / kMapas);
  }
}

// A kill right before or right after each file and database call of a run
// of four maps (the DGN files, the database's journal and pages, the error
// drawings), the maps saved two by two (a kill in the second pair's work
// finds the first pair saved and handed over) or each alone:
// each map handed over has its new DGN file and its lengths; every map's
// file is its previous one (the seed the caller copied) or its new one
// whole, its lengths the previous ones or its own, and its lengths new only
// with its file. The job run again is written whole.
TEST_F(MapasDGN8, AKillAtAnyFileOrDatabaseCallLeavesEachMapOldOrNew) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  // The sqlite3 program runs without the interposer.
  ::unsetenv("LD_PRELOAD");
  // The previous job at 500 units: every length twice.
  for (int m = 1; m <= kMapas; ++m) control(m, atributos, 500);
  ASSERT_EQ(corre(), std::vector<int32_t>(kMapas, 0));
  semillas();
  for (int m = 1; m <= kMapas; ++m) control(m, atributos);
  const auto anterior = testsupport::read_folder(dir.path());
  ASSERT_EQ(corre(), std::vector<int32_t>(kMapas, 0));
  std::vector<std::string> nuevos(kMapas + 1);
  for (int m = 1; m <= kMapas; ++m) nuevos[m] = testsupport::read_file(base(m) + ".dgn");
  const std::string carpeta = dir.path();
  auto pon = [&](const std::map<std::string, std::string>& ficheros) {
    for (const auto& f : std::filesystem::directory_iterator(carpeta))
      if (f.is_regular_file() && ficheros.count(f.path().filename()) == 0) std::filesystem::remove(f.path());
    for (const auto& [nombre, bytes] : ficheros) testsupport::write_file(dir.file(nombre), bytes);
  };
  testsupport::TempDir fuera;
  const std::string informados = fuera.file("informados");
  // The run in a child process, cut at call `en` (0: never; it then ends
  // with the count of calls); its wait status. The maps handed over go to
  // a file outside the folder, written as each is handed over.
  std::size_t por_grupo = 0;
  auto cortada = [&](long en, testsupport::CortePrueba modo) {
    std::remove(informados.c_str());
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      const int fd = ::open(informados.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      testsupport::ficheros_prueba_arma(testsupport::kConTodo, en, modo, carpeta.c_str());
      corre(
          [fd](int acabados) {
            const char c = static_cast<char>('0' + acabados);
            if (::write(fd, &c, 1) != 1) ::_exit(99);
          },
          por_grupo);
      ::_exit(en == 0 ? static_cast<int>(testsupport::ficheros_prueba_cuenta()) : 0);
    }
    return testsupport::wait_child(hijo).value_or(-1);
  };
  for (const std::size_t grupo : {std::size_t{2}, std::size_t{1}}) {
  por_grupo = grupo;
  SCOPED_TRACE("maps saved together: " + std::to_string(grupo));
  pon(anterior);
  const int llamadas = WEXITSTATUS(cortada(0, testsupport::kMataAntes));
  ASSERT_GT(llamadas, 4 * 4);
  for (const auto modo : {testsupport::kMataAntes, testsupport::kMataDespues}) {
    for (int llamada = 1; llamada <= llamadas; ++llamada) {
      SCOPED_TRACE((modo == testsupport::kMataAntes ? "killed before call " : "killed after call ") +
                   std::to_string(llamada));
      pon(anterior);
      const int estado = cortada(llamada, modo);
      ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
      const std::string entregados = testsupport::read_file(informados);
      const std::vector<std::string> longitudes = todas_longitudes();
      for (int m = 1; m <= kMapas; ++m) {
        SCOPED_TRACE(m);
        const std::string dgn = testsupport::read_file(base(m) + ".dgn");
        const bool nuevo = dgn == nuevos[m];
        EXPECT_TRUE(nuevo || dgn == dgn_prueba::semilla());
        const bool escrito = longitudes[m] == escritas(m);
        EXPECT_TRUE(escrito || longitudes[m] == escritas(m, 2)) << longitudes[m];
        EXPECT_TRUE(!escrito || nuevo);
        if (entregados.find(static_cast<char>('0' + m)) != std::string::npos) {
          EXPECT_TRUE(nuevo && escrito);
        }
      }
      // The next run settles a set the kill left before the caller copies
      // its seeds over the maps' files (a target written over while its
      // set is unsettled is left to the user, and said: 20).
      vfs::Notices avisos;
      vfs::recover_sets(carpeta, avisos);
      EXPECT_FALSE(avisos.left_to_user);
      semillas();
      ASSERT_EQ(corre({}, por_grupo), std::vector<int32_t>(kMapas, 0));
      const std::vector<std::string> despues = todas_longitudes();
      for (int m = 1; m <= kMapas; ++m) {
        EXPECT_EQ(testsupport::read_file(base(m) + ".dgn"), nuevos[m]) << m;
        EXPECT_EQ(despues[m], escritas(m)) << m;
      }
    }
  }
  }
}

}  // namespace
