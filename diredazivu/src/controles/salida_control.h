// The task file of a control on one drawing: items at a point of the
// drawing, in metres, naming entities of the loaded drawing, and the count
// of items written.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexo/fichero_vexo.h"

#include "task/fichero_tareas.h"
#include "vexo/codec.h"

// Results shared by the controls.
inline constexpr int32_t kControlHecho = 0;
inline constexpr int32_t kControlArgumentoInvalido = 96;  // units or interval of 0 or less
inline constexpr int32_t kControlListaNoLeida = 97;
inline constexpr int32_t kControlDibujoNoAbierto = 98;
inline constexpr int32_t kControlTareasNoCreadas = 99;

class SalidaControl {
 public:
  // unidades: drawing units per metre (above 0); desplazamiento: metres
  // added to y.
  SalidaControl(std::string ruta_dibujo, std::string modulo, int32_t unidades, int32_t desplazamiento)
      : ruta_dibujo_(std::move(ruta_dibujo)),
        modulo_(std::move(modulo)),
        escala_(1.0 / unidades),
        desplazamiento_(desplazamiento) {}

  // With `reemplaza` the file is written under a temporary name and takes
  // its own when the control ends, so that the previous one stays whole
  // until then. `carpetas`: the run's listings, which carry its notices.
  bool Abre(const std::string& ruta, bool reemplaza = false, vfs::FolderNames* carpetas = nullptr) {
    return tareas_.Abre(ruta, reemplaza ? vfs::CrlfWriter::Mode::Replace : vfs::CrlfWriter::Mode::Truncate,
                        carpetas);
  }
  // The corrections gathered in the drawing are written only once the task
  // file reporting them is whole on the disk (no item follows): 0, or 99
  // with the drawing untouched, or the drawing's write failure (the
  // previous task file then stays).
  int32_t EscribeDibujo(CFicheroVexo& dibujo);
  // Ends the file; false when a write into it failed.
  bool Cierra() { return tareas_.Cierra(); }
  // Drops the file: opened with `reemplaza`, the previous one stays as it was.
  void Descarta() { tareas_.Descarta(); }

  // A GotoPoint at p naming the entities (none: no DrawingFile); counts 1.
  void Item(int severidad, const std::string& titulo, const vexo::Point& p, const std::vector<int32_t>& entidades);
  // A ZoomEntity naming the entities; counts 1.
  void Zoom(int severidad, const std::string& titulo, const std::vector<int32_t>& entidades);
  double Metros(int64_t valor) const { return static_cast<double>(valor) * escala_; }

  int32_t cuenta = 0;

 private:
  CFicheroTareas tareas_;
  std::string ruta_dibujo_;
  std::string modulo_;
  double escala_;
  double desplazamiento_;
};

// What a control opens, in its order: the drawing (written into or only
// read), its code lists, its task file.
struct EntradaControl {
  const char* dibujo = nullptr;
  bool escribe_dibujo = false;
  std::vector<const char*> listas;
  std::string tareas;
  std::string modulo;
  const int32_t* unidades = nullptr;
  const int32_t* desplazamiento = nullptr;
  // Further numbers the control divides by (must be above 0).
  std::vector<const int32_t*> divisores;
};

// Opens what the entry names, runs `cuerpo(dibujo, listas, salida)` and
// closes the task file; the count goes to *cuenta (0 first, then the items
// written; with `cuenta_al_final` only set after a successful run). Any
// exception becomes 99 after the task file is closed.
int32_t ejecuta_control(
    const EntradaControl& entrada, int32_t* cuenta, bool cuenta_al_final,
    const std::function<int32_t(CFicheroVexo&, std::vector<std::vector<int32_t>>&, SalidaControl&)>& cuerpo);
