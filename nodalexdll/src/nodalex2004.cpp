#include "nodalex2004.h"

#include <filesystem>
#include <optional>
#include <string>

#include "constructor_caras.h"
#include "pasada_final.h"
#include "redtopo/patrones.h"
#include "vfs/atomic_file.h"
#include "vfs/output_file.h"
#include "vfs/paths.h"

namespace nodalex {

namespace {

enum Resultado : int {
  kBien = 0,
  kSinErrores = 2,
  kSinTopologia = 4,
  kSinLista = 7,
};

std::string ruta_argumento(const char* ruta, const char* extension) {
  std::string r = ruta == nullptr ? std::string() : std::string(ruta);
  const auto inicio = r.find_first_not_of(' ');
  if (inicio == std::string::npos) r.clear();
  else r = r.substr(inicio, r.find_last_not_of(' ') - inicio + 1);
  return vfs::change_extension(r, extension);
}

// Both paths (resolved, links followed) name the same entry of the same
// folder, whether or not it exists yet.
bool mismo_destino(const std::string& a, const std::string& b) {
  if (vfs::same_file(a, b)) return true;
  if (vfs::file_name(a) != vfs::file_name(b)) return false;
  auto carpeta = [](const std::string& ruta) {
    const std::string_view c = vfs::directory_of(ruta);
    return c.empty() ? std::string(".") : std::string(c);
  };
  return vfs::same_file(carpeta(a), carpeta(b));
}

// Where a path that is a link leads, whether or not a file is there yet;
// the path itself when it is no link.
std::string destino_del_enlace(const std::string& ruta) {
  const std::filesystem::path enlace = vfs::resolve(ruta);
  std::error_code error;
  const std::filesystem::path destino = std::filesystem::read_symlink(enlace, error);
  if (error) return enlace.string();
  return destino.is_absolute() ? destino.string() : (enlace.parent_path() / destino).string();
}

int lee_entero(const int32_t* p) { return p == nullptr ? 0 : *p; }

struct Argumentos {
  std::string entrada;
  std::string topologia;
  std::string errores;
  std::string lista;  // the code list, as the caller named it
  int32_t medio_lado = 0;
  Interruptores interruptores;
};

// Stages 3 on: input, error drawing, faces, final pass; the topology file
// appears only when everything succeeded.
int construye(const Argumentos& a, const redtopo::ListaPatrones& patrones, TrabajoTopo& t) {
  t.medio_lado = a.medio_lado;
  t.interruptores = a.interruptores;
  // The drawing is read whole before any output is touched: one that is
  // not leaves the earlier topology file and error drawing as they were.
  redtopo::LectorRegistros lector;
  if (!abre_dibujo(a.entrada, lector)) return kSinDibujo;
  // A topology file from an earlier run never outlives a failed one
  // otherwise. Only a regular file is ever removed: a FIFO, a device or a
  // folder there is no topology file, and is left alone.
  if (!vfs::remove_regular_file(a.topologia)) return kSinTopologia;
  // Creating the error drawing must never truncate the drawing or the code
  // list under another name.
  if (vfs::output_is_input({a.errores}, {a.entrada, a.lista})) return kSinErrores;
  if (!t.errores.crea(a.errores)) return kSinErrores;
  // Nor may the topology file be renamed over the error drawing, nor the
  // error drawing over the topology file (a link to where it will be).
  const std::string topologia = vfs::resolve_for_create(vfs::link_target(a.topologia));
  if (mismo_destino(t.errores.destino(), topologia) || mismo_destino(destino_del_enlace(a.errores), topologia))
    return kSinErrores;

  int r = lee_entidades(lector, patrones, t.errores, t.medio_lado, t.entrada);
  vexo::FileBytes primera_pasada;
  if (r == kBien) r = forma_poligonos(t, a.topologia, primera_pasada);
  std::optional<vfs::AtomicFile> final_top;
  if (r == kBien) {
    final_top.emplace(a.topologia);
    vfs::put_lines(final_top->notices(), stdout);  // the tool's log is the console
    if (!final_top->ok()) r = kSinTopologia;
  }
  if (r == kBien) {
    SalidaBinaria salida([&final_top](const void* d, std::size_t n) { return final_top->write(d, n); });
    r = asigna_huecos_diredazivu(t, primera_pasada, salida);
  }
  // A failed write of the error drawing outweighs every other outcome.
  if (!t.errores.cierra()) return kSinErrores;
  if (r != kBien) return r;
  return final_top->commit() ? kBien : kSinTopologia;
}

int32_t ejecuta(char* inBin, char* topPath, char* errBin, char* codeList, int32_t* halfSize,
                int32_t* noArea, int32_t* noCen, int32_t* errCen) {
  Argumentos a;
  a.entrada = ruta_argumento(inBin, ".BIN");
  a.topologia = ruta_argumento(topPath, ".TOP");
  a.errores = ruta_argumento(errBin, ".BIN");
  a.lista = codeList == nullptr ? std::string() : std::string(codeList);

  redtopo::ListaPatrones patrones;
  patrones.lee(a.lista);
  // The earlier topology file is removed on a failure (construye); a
  // topology path that is the drawing or the code list under another name
  // would remove that input.
  if (vfs::output_is_input({a.topologia}, {a.entrada, a.lista})) return kSinTopologia;
  // Nor the error drawing, which the topology file would be renamed over.
  if (vfs::output_is_input({a.errores}, {a.topologia})) return kSinErrores;
  // A link stays a link: the file it leads to is removed and rewritten.
  a.topologia = vfs::link_target(a.topologia);
  if (patrones.vacia()) return vfs::remove_regular_file(a.topologia) ? kSinLista : kSinTopologia;

  a.medio_lado = medio_lado_marcas(lee_entero(halfSize));
  a.interruptores.noarea = lee_entero(noArea) != 0;
  a.interruptores.nocen = lee_entero(noCen) != 0;
  a.interruptores.errcen = lee_entero(errCen) != 0;

  TrabajoTopo t;
  int r = kSinTopologia;
  try {
    r = construye(a, patrones, t);
  } catch (...) {
    r = kSinTopologia;
  }
  if (noArea != nullptr) *noArea = t.contadores.noarea;
  if (noCen != nullptr) *noCen = t.contadores.nocen;
  if (errCen != nullptr) *errCen = t.contadores.errcen;
  return r;
}

}  // namespace

}  // namespace nodalex

int32_t Nodalex2004(char* inBin, char* topPath, char* errBin, char* codeList, int32_t* halfSize,
                    int32_t* noArea, int32_t* noCen, int32_t* errCen) {
  try {
    return nodalex::ejecuta(inBin, topPath, errBin, codeList, halfSize, noArea, noCen, errCen);
  } catch (...) {
    return nodalex::kSinTopologia;
  }
}
