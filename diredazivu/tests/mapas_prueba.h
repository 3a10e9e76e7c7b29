// The translations of several maps in one run against one call a map: each
// kind's test runs a job both ways, in folders of its own, and compares what
// the folders hold.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bd/filas_por_mslink.h"
#include "diredazivu/informe_bta.h"
#include "ficheros_prueba.h"
#include "test_support.h"

namespace mapas_prueba {

// How many times `traduce` lists the folder (or a folder inside it): in a
// test's child process with ficheros_prueba preloaded.
template <typename Traduce>
long listados_durante(const std::string& carpeta, Traduce&& traduce) {
  testsupport::ficheros_prueba_arma(testsupport::kConTodo, 0, testsupport::kMataAntes, carpeta.c_str());
  traduce();
  return testsupport::ficheros_prueba_listados();
}

struct Salida {
  std::map<std::string, std::string> ficheros;  // the folder's files but the databases
  std::vector<std::pair<std::string, int32_t>> informe;  // control file, status
  long listados = 0;  // the folder's listings: by the run, or by the first map's call
  // The report that notes each map's status here.
  InformeBTA Informe() {
    return {this, nullptr, [](void* c, const char* control, int32_t r) {
              static_cast<Salida*>(c)->informe.emplace_back(control, r);
            }};
  }
  // Reads the folder's files but the databases (a write changes a
  // database's header even when its rows come out the same), the folder's
  // path written "@" in them and in the report.
  void Lee(const std::string& carpeta) {
    for (auto& [f, bytes] : testsupport::read_folder(carpeta)) {
      if (f.ends_with(".mdb")) continue;
      for (std::size_t at; (at = bytes.find(carpeta)) != std::string::npos;) bytes.replace(at, carpeta.size(), "@");
      ficheros[f] = bytes;
    }
    for (auto& [control, r] : informe) control.replace(0, carpeta.size(), "@");
  }
};

// corre(folder name, with an index on mslink, in one run, the run's reader)
// translates the job into a folder of that name and returns what it holds;
// without an index and with one, the run must leave the files the calls a
// map leave, having read `lecturas` tables whole without the index and none
// with it, and having listed the folder as often as the call of one map
// does. comprueba(the run's Salida, its folder) checks what both ways share.
template <typename Corre, typename Comprueba>
void compara(Corre&& corre, int lecturas, Comprueba&& comprueba) {
  for (const bool indice : {false, true}) {
    SCOPED_TRACE(indice ? "con indice" : "sin indice");
    CFilasPorMslink una_vez, por_mapa;
    const std::string sufijo = indice ? "_con" : "_sin";
    const Salida sola = corre("por_mapa" + sufijo, indice, false, por_mapa);
    const Salida juntas = corre("de_una_vez" + sufijo, indice, true, una_vez);
    EXPECT_EQ(una_vez.Lecturas(), indice ? 0 : lecturas);
    EXPECT_EQ(testsupport::differing_files(juntas.ficheros, sola.ficheros), "");
    EXPECT_EQ(juntas.ficheros.size(), sola.ficheros.size());
    EXPECT_EQ(juntas.listados, sola.listados);
    comprueba(juntas, "de_una_vez" + sufijo);
  }
}

}  // namespace mapas_prueba
