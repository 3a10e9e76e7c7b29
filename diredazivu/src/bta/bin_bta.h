// CBINBTA: the job of one BTA translation over the data-model tables of
// CTablasBTA.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bd/conexion_bd.h"
#include "bd/tablas_bta.h"
#include "bta/elemento_vexo.h"
#include "jet/transaction.h"
#include "task/fichero_tareas.h"
#include "topologia/topologia.h"
#include "vexo/fichero_vexo.h"
#include "vfs/text_writer.h"

// What the job holds before its tables: the two databases and the log.
struct RecursosBTA {
  CConexionBD atributos;
  CConexionBD modelo;
  vfs::CrlfWriter log;
};

class CBINBTA : private RecursosBTA, public CTablasBTA {
 public:
  CBINBTA() : CTablasBTA(atributos, modelo, log) {}
  ~CBINBTA() override;

  // The run; its result is runBINBTA's.
  int Ejecuta(const char* control);
  // A task item for the entity at its first point, and the message in the log.
  void EscribeTarea(const CEntidad& entidad, int indice, const std::string& mensaje) override;

 private:
  // Results of one run that stop it early.
  static constexpr int kSinDibujo = 5;
  static constexpr int kEsquemaIlegible = 8;
  static constexpr int kSalidaEsEntrada = 11;
  static constexpr int kUnidadesNoValidas = 12;
  static constexpr int kSalidaNoEscrita = 13;

  // Loads the map's terrain model (the drawing's path with ".mdt") when a
  // catalogue row takes its heights from it and the file exists; without
  // it those rows keep the stored heights.
  void CargaMdt();
  int EscribeRecintos();
  int EscribeEntidades();
  // Converts the stored points into the element (heights by the 3-D kind,
  // then output units) and sets its extents.
  void ConvierteCoordenadas(CElementoVexo& elemento, std::span<const vexo::Point> puntos, int32_t tipo_3d,
                            int32_t cota);
  // Writes the element to the table's shapefile and its dBASE row; false
  // only when the attribute database's schema cannot be listed.
  bool EscribeElemento(int32_t tipo_shp, int32_t tabla, const std::string& codigo, const CElementoVexo& elemento);
  // Renames every table's set that received elements and was written whole
  // over the old one; false when one could not be.
  bool ConfirmaTablas();
  void CierraTablas();
  // A table whose set failed: it receives nothing more, keeps its old files
  // and the run ends with kSalidaNoEscrita.
  void FallaTabla(int32_t tabla);

  std::string ruta_dibujo_, ruta_atributos_, ruta_modelo_, carpeta_;
  bool puntos_ = false, lineas_ = false, recintos_ = false, textos_ = false;
  double desplazamiento_ = 0.0, unidades_ = 1.0;
  CFicheroVexo dibujo_;
  CTopologia topologia_;
  CFicheroTareas tareas_;
  std::set<int32_t> tablas_fallidas_;
  bool salida_fallida_ = false;
  // The run reads the attribute database inside one transaction.
  std::optional<jet::Transaction> lectura_;
  std::vector<std::string> bordes_;  // topology files, from control line 3 on
};
