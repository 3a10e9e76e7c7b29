// GR2Cod: the coding of every live record of a drawing file checked against
// the code table (valid codes, graphic types, closure, text justification,
// secondary codes) and the attribute database (links to tables and rows
// that exist, repeated links).
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bd/conexion_bd.h"
#include "export.h"
#include "task/fichero_tareas.h"
#include "utilidades/avisos.h"
#include "vexo/fichero_vexo.h"

enum ResultadoGR2Cod : int {
  kCodificacionHecha = 0,
  kTablaDeCodigosNoLeida = 2,
  kTareasDeCodificacionNoCreadas = 4,
  kBDAtributosNoAbierta = 6,
  kUnidadesDeCodificacionNoValidas = 96,  // units of 0 or less, refused before anything is opened
  kDibujoDeCodificacionNoAbierto = 99,
};

// The drawing-file justification a text needs for a row's DGN
// justification; -1 when any will do.
int justificacion_requerida(int32_t dgn);

// One row of the code table.
struct CFilaTablaCodigos {
  int32_t codigo = 0;
  int32_t tipo_grafico = 0;
  int32_t tabla_geographics = 0;  // the attribute table an entity of this code links to
  int32_t justificacion = 0;      // DGN text justification
};

class CControlCodificacion {
 public:
  CControlCodificacion(int32_t unidades, int32_t desplazamiento) : unidades_(unidades), desplazamiento_(desplazamiento) {}

  int Ejecuta(const std::string& ruta_bd, const std::string& ruta_dibujo, const std::string& ruta_tareas,
              const std::string& ruta_tabla);

 private:
  bool LeeTablaCodigos(const std::string& ruta);
  const CFilaTablaCodigos* Busca(int32_t codigo) const;
  void Comprueba(int indice);
  void CompruebaTipoGrafico(const CEntidad& e, const CFilaTablaCodigos& fila);
  void CompruebaEnlace(const CEnlace& enlace);
  // The attribute table of an entity number from mscatalog; nothing when
  // mscatalog has no row for it or the query fails (*fallo set).
  std::optional<std::string> NombreTabla(int16_t tabla, bool* fallo);
  bool ExisteTabla(const std::string& nombre);
  void Error(const std::string& titulo, int severidad = 2);

  // What the check has for its log (the console), said once for it and
  // written there when the check ends: declared first, it goes last.
  AvisosEnConsola consola_;
  int32_t unidades_;
  int32_t desplazamiento_;
  std::vector<CFilaTablaCodigos> filas_;
  std::unordered_map<int32_t, std::size_t> por_codigo_;  // first row of each code
  CFicheroTareas tareas_;
  CConexionBD atributos_;
  CFicheroVexo dibujo_;
  std::string ruta_dibujo_;
  // The record in work: its index and the point its items are written at.
  int indice_ = 0;
  vexo::Point punto_;
  // Look-ups of the attribute database, made once per run.
  std::map<int16_t, std::optional<std::string>> nombres_;
  std::optional<std::unordered_set<std::string>> tablas_;  // names in lower case
};

// Attribute database, drawing file, task file, code table, drawing units a
// metre, northing offset in metres. 0 done; 2 the code table not read; 4 the
// task file not created; 6 the attribute database not opened; 99 the drawing
// file not opened.
VELANTRA_EXPORT int32_t GR2Cod(char* bd_atributos, char* dibujo, char* tareas, char* tabla_codigos,
                               int32_t* unidades, int32_t* desplazamiento);
// Every status GR2Cod returns.
inline constexpr int32_t kResultadosGR2Cod[] = {kCodificacionHecha,
                                                kTablaDeCodigosNoLeida,
                                                kTareasDeCodificacionNoCreadas,
                                                kBDAtributosNoAbierta,
                                                kUnidadesDeCodificacionNoValidas,
                                                kDibujoDeCodificacionNoAbierto};
