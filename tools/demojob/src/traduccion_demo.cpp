// The files the translations of the demonstration job read: DGN seed, cell
// library, line-style resource and BCN header.
#include <cstdio>
#include <string>
#include <vector>

#include "dgn7/codec.h"
#include "dgnkit/elements.h"
#include "trabajo_demo.h"

namespace demo {

namespace {

constexpr const char* kSemillaGdal = "/usr/share/gdal/seed_3d.dgn";
// The job's south-west corner in the seed's units of resolution (1000 a
// metre): the global origin that brings the job's coordinates near 0.
constexpr double kOrigenX = -430000.0 * 1000;
constexpr double kOrigenY = -4580000.0 * 1000;

bool Leer(const std::string& ruta, std::string& bytes) {
  std::FILE* f = std::fopen(ruta.c_str(), "rbe");
  if (f == nullptr) return false;
  char bloque[4096];
  for (std::size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;) bytes.append(bloque, n);
  const bool bien = std::ferror(f) == 0;
  std::fclose(f);
  return bien;
}

// The cell library: one cell, "PUNTO", a cross of two 1 m lines about its
// origin, then the end-of-design word.
bool Celulas(std::string& bytes) {
  dgnkit::Element celda;
  if (dgnkit::make_cell_header("PUNTO", {0, 0, 0}, 0, celda) != dgnkit::Status::kOk) return false;
  const dgnkit::Point brazos[][2] = {{{-500, 0, 0}, {500, 0, 0}}, {{0, -500, 0}, {0, 500, 0}}};
  for (const auto& brazo : brazos) {
    dgnkit::Element linea;
    if (dgnkit::make_line(brazo[0], brazo[1], linea) != dgnkit::Status::kOk) return false;
    linea.set_component(true);
    if (celda.add_component(linea) != dgnkit::Status::kOk) return false;
  }
  const std::vector<unsigned char> b = celda.bytes();
  bytes.assign(b.begin(), b.end());
  bytes += "\xff\xff";
  return true;
}

// The BCN header: a title, then the line that takes the sheet number
// (characters 0-7) and each file's letter (character 23).
constexpr const char* kCabeceraBcn = "CABECERA TRABAJO DEMO\r\n00000000 HOJA DEMO\r\n";

}  // namespace

bool CrearFicherosDeTraduccion(const std::string& carpeta, std::string& error) {
  std::string semilla;
  if (!Leer(kSemillaGdal, semilla) || semilla.size() < dgn7::kOffGlobalOrigin + 24) {
    error = std::string("No se puede leer la semilla 3D de GDAL ") + kSemillaGdal + " (paquete gdal-data)";
    return false;
  }
  auto* origen = reinterpret_cast<unsigned char*>(semilla.data()) + dgn7::kOffGlobalOrigin;
  dgn7::double_to_vax(kOrigenX, origen);
  dgn7::double_to_vax(kOrigenY, origen + 8);
  dgn7::double_to_vax(0, origen + 16);
  std::string celulas;
  if (!Celulas(celulas)) {
    error = "No se puede componer la biblioteca de células";
    return false;
  }
  return EscribirFichero(carpeta + "/semilla.dgn", semilla, error) &&
         EscribirFichero(carpeta + "/celulas.cel", celulas, error) &&
         EscribirFichero(carpeta + "/estilos.rsc", "Muro -5\r\n", error) &&
         EscribirFichero(carpeta + "/cabecera.bcn", kCabeceraBcn, error);
}

}  // namespace demo
