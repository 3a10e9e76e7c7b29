// The catalogue of the model database as symbology rows of one output file.
#include <cctype>
#include <cstring>

#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "vexo/codec.h"
#include "vfs/numbers.h"

namespace {

// Loads the catalogue query into rows in memory and, by code, hands one to an output file as its
// current symbology. EscribeCatalogo resolves levels and line styles against the file it is given,
// so the rows hold that file's numbers and are loaded before BuscaSimbologia looks codes up for
// it.
int entero(const std::string& t) { return vexo::code_number(t); }

// Keeps at most n bytes: a 25-byte name cut with n = 19 loses its last 6.
std::string hasta(const char* t, std::size_t n) {
  return std::string(t, strnlen(t, n));
}

// The match is exact and case-sensitive; text not listed here, empty included, gives 0.
int tipo_3d(const char* t) {
  if (std::strcmp(t, "Calc.") == 0 || std::strcmp(t, "CALC") == 0) return 2;
  if (std::strcmp(t, "MDT") == 0) return 1;
  return 0;
}

}  // namespace

// Earlier rows are dropped before the query runs, so a false result leaves no symbology to find.
bool CBINDGN8::EscribeCatalogo(CFicheroDGN8& f) {
  filas.clear();
  primera_fila_.clear();
  log_errores.write("Cargando la tabla catalogo del Modelo de Datos\n");
  jet::Recordset rs;
  if (!modelo.AbreConsulta(
          "SELECT MSLINK,Nivel,Color,Estilo,Peso,Cell,Fuente,[Tamaño ancho],[Tamaño alto],"
          "Justificacion,[Color Relleno],[Tipo grafico],[Tipo 3-D],[Tabla Geographics],"
          "[Estilo Linea Usuario] FROM catalogo",
          rs))
    return false;
  for (; !rs.eof(); rs.move_next()) {
    auto campo = [&](int i) { return texto_campo(rs.field(i)); };
    CFilaCatalogoDGN fila;
    fila.codigo = entero(campo(0));
    const std::string nivel = campo(1);
    fila.nivel = f.BuscaNivel(nivel);
    // Zero means the file lacks the level, which is then created.
    if (fila.nivel == 0) {
      fila.nivel = f.AnadeNivel(nivel, "Nivel añadido por VEXO");
      log_errores.printf("Se ha añadido el nivel %s en el fichero DGN\n", nivel.c_str());
    }
    fila.color = entero(campo(2));
    fila.estilo = entero(campo(3));
    fila.peso = entero(campo(4));
    fila.celula = hasta(campo(5).c_str(), 19);
    fila.fuente = static_cast<int16_t>(entero(campo(6)));
    fila.ancho = vfs::c_strtod(campo(7).c_str());
    fila.alto = vfs::c_strtod(campo(8).c_str());
    fila.justificacion = entero(campo(9));
    fila.relleno = hasta(campo(10).c_str(), 19);
    fila.tipo_grafico = entero(campo(11));
    fila.tipo_3d = tipo_3d(campo(12).c_str());
    fila.tabla = entero(campo(13));
    fila.estilo_usuario = hasta(campo(14).c_str(), 35);
    // A named user style replaces the numeric one read above, so this must follow it.
    if (!fila.estilo_usuario.empty()) fila.estilo = f.BuscaEstiloLinea(fila.estilo_usuario);
    // emplace ignores a repeated code: codes 100, 200, 100 give three rows, but 100 stays at index
    // 0.
    primera_fila_.emplace(fila.codigo, filas.size());
    filas.push_back(std::move(fila));
  }
  return true;
}

// With copiar false this only tests that the code exists, leaving f.fila as it was.
bool CBINDGN8::BuscaSimbologia(int codigo, bool copiar, CFicheroDGN8& f) const {
  const auto it = primera_fila_.find(codigo);
  if (it == primera_fila_.end()) return false;
  if (copiar) f.fila = filas[it->second];
  return true;
}
