// Fixtures of the database tests: a job folder with the sample model and
// attribute databases and a drawing file built from vexotext's text form.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jet_fixtures/sample_databases.h"
#include "test_support.h"
#include "vexotext/vexotext.h"

namespace bd_prueba {

class Trabajo {
 public:
  Trabajo()
      : modelo(dir.file("Modelo.mdb")), atributos(dir.file("H1001.mdb")), dibujo(dir.file("H1001.bin")) {
    jet_fixtures::make_model_database(modelo);
    jet_fixtures::make_attribute_database(atributos);
  }
  void dibuja(const std::string& texto) { vexotext::build_file(texto, dibujo); }
  std::string lee(const std::string& nombre) const { return testsupport::read_file(dir.file(nombre)); }

  testsupport::TempDir dir;
  std::string modelo;
  std::string atributos;
  std::string dibujo;
};

// Output of the sqlite3 program for one statement ("" when it is missing:
// callers skip first).
inline std::string sqlite(const std::string& ruta, const std::string& sql) {
  auto r = testsupport::run_command({"sqlite3", ruta, sql});
  EXPECT_EQ(r.status, 0) << sql << "\n" << r.output;
  return r.output;
}

}  // namespace bd_prueba
