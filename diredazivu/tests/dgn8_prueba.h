// Fixture of the DGN V8 translation tests: a job folder with a drawing, the
// model and attribute databases (catalogue rows of the test's own), seed
// copies for the output files, a cell library, the resource list and the
// control file; the elements of the DGN files written, read with the codec.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <vector>

#include "bd_prueba.h"
#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "diredazivu/progreso_dgn.h"
#include "dgn8/run_bindgn8.h"
#include "dgn_prueba.h"
#include "jet_fixtures/sample_databases.h"
#include "mdt_prueba.h"
#include "test_support.h"
#include "topologia_prueba.h"

namespace dgn8_prueba {

// One catalogue row: code, level, colour, style, weight, cell, font, width,
// height, justification, fill, graphic type, 3-D type, table, user style.
struct Fila {
  int codigo;
  std::string nivel = "1";
  int color = 0;
  int estilo = 0;
  int peso = 0;
  std::string celula{};
  int fuente = 1;
  double ancho = 1, alto = 1;
  int justificacion = 0;
  std::string relleno{};
  int tipo_grafico = 4;
  std::string tipo_3d{};
  int tabla = 0;
  std::string estilo_usuario{};
};

inline std::string sql_texto(const std::string& t) {
  std::string s = "'";
  for (char c : t) s += c == '\'' ? std::string("''") : std::string(1, c);
  return s + "'";
}

// A cell of a cell library: a header named `nombre` at `origen` with the
// components given.
inline dgn_prueba::Elemento celula(const std::string& nombre, dgn7::Vertex origen,
                                   const std::vector<dgn_prueba::Elemento>& componentes) {
  dgn_prueba::Elemento h = dgn7::new_element(dgn7::kCellHeader, {}, dgn7::cell_data(nombre, origen, origen, origen, 0),
                                             {origen});
  std::size_t total = h.size();
  for (const auto& c : componentes) total += c.size();
  dgn7::set_group_size(h, total);
  for (const auto& c : componentes) h.insert(h.end(), c.begin(), c.end());
  return h;
}

struct Ejecucion {
  int flags = 4;
  int multicodificacion = 0;
  double unidades = 1000;
  double desplazamiento = 0;
  std::string linea3 = "*";
  std::vector<std::string> recintos;  // lines 4 on
  std::string ruta_dibujo;            // as written in the control file; default the drawing
};

class TrabajoDGN8 : public ::testing::Test {
 protected:
  TrabajoDGN8()
      : modelo(dir.file("Modelo.mdb")),
        atributos(dir.file("H1001.mdb")),
        dibujo(dir.file("H1001.bin")),
        dgn(dir.file("H1001.dgn")),
        idx(dir.file("H1001IDX.DGN")),
        mdt(dir.file("H1001MDT.DGN")),
        ruta_mdt(dir.file("H1001.mdt")),
        log(dir.file("H1001.err")),
        err_bin(dir.file("UlmedaErr.bin")) {
    jet_fixtures::make_model_database(modelo);
    jet_fixtures::make_attribute_database(atributos);
    jet_fixtures::execute(modelo, {"DELETE FROM Catalogo"});
    jet_fixtures::execute(atributos, {"ALTER TABLE Edificios ADD COLUMN Longitud DOUBLE",
                                      "ALTER TABLE [Geo Edificios] ADD COLUMN Longitud DOUBLE"});
    for (const std::string& f : {dgn, idx, mdt}) copia_semilla(f);
    // The map's terrain model: none of triangles unless a test writes its own.
    mdt_prueba::escribe(ruta_mdt, mdt_prueba::modelo({}, {}));
    dgn_prueba::Dgn biblioteca;
    biblioteca.mas(celula("ARBOL", {1000, 1000, 0},
                          {dgn_prueba::linea(3, {1000, 1000, 0}, {1100, 1000, 0}, {}, true),
                           dgn_prueba::cadena(dgn7::kShape, 3,
                                              {{1000, 1000, 0}, {1000, 1050, 0}, {1050, 1050, 0}, {1000, 1000, 0}},
                                              {}, true)}));
    biblioteca.escribe(dir.file("cel.cel"));
    testsupport::write_file(dir.file("H1001.RSCs"), "\"" + dir.file("estilos.rsc") + "\"\r\n");
    testsupport::write_file(dir.file("estilos.rsc"), "Muro -5\r\nValla -7\r\n");
  }

  void copia_semilla(const std::string& ruta) {
    testsupport::write_file(ruta, dgn_prueba::semilla());
    // An old modification time shows whether the run rewrote the file.
    struct utimbuf t {1000000000, 1000000000};
    utime(ruta.c_str(), &t);
  }
  static bool reescrito(const std::string& ruta) {
    struct stat st{};
    return stat(ruta.c_str(), &st) == 0 && st.st_mtime != 1000000000;
  }

  void catalogo(const std::vector<Fila>& filas) {
    std::vector<std::string> sql;
    for (const Fila& f : filas)
      sql.push_back(
          "INSERT INTO Catalogo (MSLINK,Nivel,Color,Estilo,Peso,Cell,Fuente,[Tamaño ancho],[Tamaño alto],"
          "Justificacion,[Color Relleno],[Tipo grafico],[Tipo 3-D],[Tabla Geographics],[Estilo Linea Usuario]) "
          "VALUES (" +
          std::to_string(f.codigo) + "," + sql_texto(f.nivel) + "," + sql_texto(std::to_string(f.color)) + "," +
          sql_texto(std::to_string(f.estilo)) + "," + sql_texto(std::to_string(f.peso)) + "," +
          sql_texto(f.celula) + "," + sql_texto(std::to_string(f.fuente)) + "," + std::to_string(f.ancho) + "," +
          std::to_string(f.alto) + "," + sql_texto(std::to_string(f.justificacion)) + "," + sql_texto(f.relleno) +
          "," + sql_texto(std::to_string(f.tipo_grafico)) + "," + sql_texto(f.tipo_3d) + "," +
          std::to_string(f.tabla) + "," + sql_texto(f.estilo_usuario) + ")");
    jet_fixtures::execute(modelo, sql);
  }

  void dibuja(const std::string& texto) { vexotext::build_file(texto, dibujo); }

  int ejecuta(const Ejecucion& e, const ProgresoDGN* progreso = nullptr) {
    std::string control = "VEXO " + std::to_string(e.desplazamiento) + " " + std::to_string(e.multicodificacion) +
                          " " + std::to_string(e.unidades) + " 1000 " + std::to_string(e.flags) + " 6\r\n";
    control += "\"" + (e.ruta_dibujo.empty() ? dibujo : e.ruta_dibujo) + "\" \"" + atributos + "\" \"" + modelo +
               "\"\r\n";
    control += e.linea3 + "\r\n";
    for (const std::string& r : e.recintos) control += r + "\r\n";
    const std::string ruta_control = dir.file("H1001.ctl");
    testsupport::write_file(ruta_control, control);
    std::string c = ruta_control, l = dir.file("H1001.RSCs");
    testing::internal::CaptureStdout();
    const int r = runBINDGN8(c.data(), l.data(), const_cast<ProgresoDGN*>(progreso));
    consola = testing::internal::GetCapturedStdout();
    return r;
  }

  std::string lee_log() const { return testsupport::read_file(log); }

  // The elements after the seed's, each with its components.
  static std::vector<dgn_prueba::Elemento> elementos(const std::string& ruta) {
    std::vector<dgn_prueba::Elemento> todos;
    const int fd = ::open(ruta.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << ruta;
    if (fd < 0) return todos;
    dgn7::ElementReader lector(fd);
    std::size_t semilla = 0;
    for (int i = 0; lector.next() == dgn7::ElementReader::Result::kElement; ++i) {
      const auto e = lector.element();
      todos.emplace_back(e.begin(), e.end());
    }
    ::close(fd);
    // The 3-D seed holds three elements.
    semilla = 3;
    if (todos.size() >= semilla) todos.erase(todos.begin(), todos.begin() + static_cast<std::ptrdiff_t>(semilla));
    return todos;
  }

  static std::vector<std::pair<int, int32_t>> vinculos(const dgn_prueba::Elemento& e) {
    std::vector<dgn7::AppLinkage> l;
    dgn7::app_linkages(dgn7::Bytes(e.data(), e.size()), l);
    std::vector<std::pair<int, int32_t>> v;
    for (const auto& a : l) v.emplace_back(a.kind, a.value);
    return v;
  }

  testsupport::TempDir dir;
  std::string modelo, atributos, dibujo, dgn, idx, mdt, ruta_mdt, log, err_bin;
  std::string consola;
};

}  // namespace dgn8_prueba
