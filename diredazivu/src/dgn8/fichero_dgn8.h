// CFicheroDGN8: one DGN output file of the DGN V8 translation on the DGN
// kit: the file read from its path (a copy of the seed), its units, global
// origin, levels and custom line styles, the cell library, and the element in
// work (symbology row, converted points, database links) with the writers of
// lines, shapes, texts, cells, shared cells and complex shapes.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dgnkit/cell_library.h"
#include "dgnkit/database.h"
#include "dgnkit/elements.h"
#include "vfs/atomic_file.h"
#include "vfs/text_writer.h"

// A fatal stop of the translation: the status the export returns (9 a kit
// failure, 10 an entity the translation cannot write). The log line is
// written before it is thrown.
struct ParadaDGN8 {
  int estado;
};

// One element the kit refused (over its size limits, a coordinate out of
// range): that element is left out, logged and marked, and the run goes on.
struct ElementoRechazado {
  dgnkit::Status estado;
  const char* que;
};

inline constexpr int kFalloKit = 9;
inline constexpr int kEntidadIntraducible = 10;

// Symbology of one catalogue code.
struct CFilaCatalogoDGN {
  int codigo = 0;
  int nivel = 0;
  int color = 0;
  int estilo = 0;
  int peso = 0;
  std::string celula;
  int16_t fuente = 1;
  double ancho = 1.0;
  double alto = 1.0;
  int justificacion = 7;
  std::string relleno;
  int tipo_grafico = 0;
  int tipo_3d = 0;  // 0 height kept, 1 from the terrain model, 2 the given value
  int tabla = 0;
  std::string estilo_usuario;
};

// One database link of the element in work.
struct EnlaceDGN {
  int16_t tabla = 0;
  int32_t valor = 0;
};

// DOS code page 850 letters of a text turned into their Windows-1252 bytes.
void corrige_cp850(std::string& texto);
// What a text's origin moves by, before rotation, for its justification.
struct Desplazamiento {
  double dx = 0, dy = 0;
};
Desplazamiento desplazamiento_justificacion(int justificacion, double alto, std::size_t caracteres);

class CFicheroDGN8 {
 public:
  // `log`: the translation's log, where the file's failures are written;
  // `servicios`: the translation's services, which the kit's operations on
  // the file report to.
  CFicheroDGN8(vfs::CrlfWriter& log, dgnkit::Services& servicios) : log_errores(log), servicios_(servicios) {}
  CFicheroDGN8(const CFicheroDGN8&) = delete;
  CFicheroDGN8& operator=(const CFicheroDGN8&) = delete;

  // Reads the file at `ruta` from `semilla` (the file itself when empty),
  // and the cell library when its path is not empty; a kit failure writes
  // its log line and throws ParadaDGN8{kFalloKit}.
  void Abre(const std::string& ruta, const std::string& semilla, const std::string& ruta_celulas,
            bool guardar_al_cerrar, const std::vector<std::string>& recursos);
  bool Abierto() const { return db_ != nullptr; }
  // Writes the file, when it was opened with save on close, into a
  // temporary beside its path (once), which Salida gives for the map's set;
  // throws ParadaDGN8{kFalloKit} after a log line when a write fails. With
  // `carpetas`, the folder is looked up in its listings.
  void Prepara(vfs::FolderNames* carpetas = nullptr);
  // The file written by Prepara, not yet renamed in; null when none.
  vfs::AtomicFile* Salida() const { return salida_.get(); }
  // The file will not be written (a run that stopped): a temporary written
  // goes.
  void Descarta() {
    guardar_ = false;
    salida_.reset();
  }
  // Elements added to the model (cells and complex shapes count once).
  std::size_t Escritos() const { return escritos_; }
  // Elements of the file the kit refused, as the writer's callers count them.
  void CuentaRechazo() { ++rechazados_; }
  std::size_t Rechazados() const { return rechazados_; }

  int BuscaNivel(const std::string& nombre) const;
  int AnadeNivel(const std::string& nombre, const std::string& descripcion);
  int BuscaEstiloLinea(const std::string& nombre) const;

  // A drawing point in the file's coordinates: drawing units per metre and
  // northing offset in metres.
  dgnkit::Point Convierte(double x, double y, double z, double unidades,
                          double desplazamiento) const;
  double Escala() const { return escala_; }

  // ---- element writers (current row, point buffer, link list) ----
  void EscribeLinea(std::size_t n);
  std::optional<dgnkit::Element> EscribeLineString(std::size_t n, bool anadir);
  void EscribePunto();
  void EscribeTexto(const std::string& texto, double angulo);
  void PonEnlaces(dgnkit::Element& e, const std::vector<EnlaceDGN>& enlaces);
  void PonColorRelleno(dgnkit::Element& e, int color);
  void PonSimbologia(dgnkit::Element& e) const;

  // ---- cells (celulas_dgn8.cpp) ----
  const dgnkit::Cell* BuscaCelula(const std::string& nombre) const;
  void EscribeCelula(double angulo);
  std::optional<dgnkit::Element> CopiaElementoCelula(const std::vector<unsigned char>& elemento,
                                                     const dgnkit::Cell& celula,
                                                     const dgnkit::Point& punto, double angulo);
  int64_t BuscaCelulaCompartida(const std::string& nombre);
  void EscribeCelulaCompartida();
  // ---- complex shapes ----
  void EmpiezaComplejo();
  void AnadeAlComplejo(const dgnkit::Element& componente);
  // Adds the complex shape in work to the model.
  void TerminaComplejo();
  // Drops the complex shape in work.
  void DescartaComplejo() { complejo_.reset(); }
  void PonPatronCelula(dgnkit::Element& e, const std::string& nombre);

  CFilaCatalogoDGN fila;
  std::vector<dgnkit::Point> puntos;  // converted points of the element in work
  std::vector<EnlaceDGN> enlaces;
  std::vector<EnlaceDGN> enlaces_guardados;

 private:
  struct Nivel {
    std::string nombre;
    int id;
  };
  struct CelulaCompartida {
    std::string nombre;
    int64_t id;
  };
  // A kit refusal of the element in work: throws ElementoRechazado.
  static void Comprueba(dgnkit::Status s, const char* que);
  void Anade(const dgnkit::Element& e);

  vfs::CrlfWriter& log_errores;  // the translation's log
  dgnkit::Services& servicios_;
  std::unique_ptr<dgnkit::Database> db_;
  std::unique_ptr<vfs::AtomicFile> salida_;
  std::optional<dgnkit::CellLibrary> celulas_;
  std::string ruta_;
  bool guardar_ = false;
  double escala_ = 1;
  dgnkit::Point origen_;
  std::vector<Nivel> niveles_;
  std::vector<dgnkit::LineStyle> estilos_;
  std::vector<CelulaCompartida> compartidas_;
  std::optional<dgnkit::Element> complejo_;
  std::size_t escritos_ = 0;
  std::size_t rechazados_ = 0;
};
