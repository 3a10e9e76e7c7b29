// DGNaDGN: a DGN V7 file copied element by element, its code linkages
// re-coded through a table of old and new codes.
#include <string>
#include <unordered_map>
#include <vector>

#include "dgn/dgn7.h"
#include "dgn/fichero_dgn.h"
#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/codec.h"
#include "vfs/atomic_file.h"
#include "vfs/paths.h"

namespace {

using Tabla = std::unordered_map<int32_t, int32_t>;  // old code -> new code, first pair wins

constexpr int32_t kOrigenDanado = 4;

bool lee_tabla(const std::string& ruta, Tabla& tabla) {
  return lee_entrada_texto(ruta, [&](const Campos& campos) {
    if (campos.size() == 0) return;
    tabla.emplace(vexo::code_number(campos[0]), vexo::code_number(campos[1]));
  });
}

// Re-codes the code linkages of a well-formed element in place.
void recodifica(std::span<unsigned char> el, const Tabla& tabla) {
  std::vector<dgn7::AppLinkage> vinculos;
  if (!dgn7::app_linkages(el, vinculos)) return;
  for (const dgn7::AppLinkage& v : vinculos) {
    if (v.kind != dgn7::kKindCode || (v.header != 0x1007 && v.header != 0x9007)) continue;
    auto it = tabla.find(v.value);
    if (it != tabla.end()) dgn7::set_linkage_value(el, v.offset, it->second);
  }
}

int32_t copia(char* origen_dado, char* destino_dado, char* tabla_dada) {
  const std::string origen = pon_extension_argumento(origen_dado, ".dgn");
  // A target without a name would be the file ".dgn" of its folder.
  if (vfs::file_name(ruta_con_extension(destino_dado, "")).empty()) return 2;
  const std::string destino = pon_extension_argumento(destino_dado, ".dgn");
  FicheroDGN fuente;
  if (!fuente.abre(origen)) return 1;
  // Copying a file onto itself or onto its table would destroy it.
  if (vfs::output_is_input({destino}, {origen, texto_argumento(tabla_dada)})) return 2;
  vfs::AtomicFile salida(destino);
  vfs::put_lines(salida.notices(), stdout);  // the tool's log is the console
  if (!salida.ok()) return 2;
  Tabla tabla;
  if (!lee_tabla(texto_argumento(tabla_dada), tabla)) return 3;

  constexpr std::size_t kBloque = std::size_t{4} << 20;
  std::vector<unsigned char> bytes;
  bool escrito = true;
  bool tres_d = false;
  dgn7::ElementReader lector(fuente.fd());
  for (bool primero = true;; primero = false) {
    const auto r = lector.next();
    // A source without its control block, or cut inside an element, is
    // damaged: nothing is written.
    if (r == dgn7::ElementReader::Result::kEnd && !primero) break;
    if (r == dgn7::ElementReader::Result::kError) return 1;
    if (r != dgn7::ElementReader::Result::kElement) return kOrigenDanado;
    auto el = lector.element_mut();
    if (primero) {
      if (!es_bloque_de_control(el)) return kOrigenDanado;
      tres_d = el[0] == dgn7::kControl3D;
    } else if (dgn7::has_linkage(el) && dgn7::well_formed(el, tres_d)) {
      recodifica(el, tabla);
    }
    // A malformed element is copied as it stands.
    bytes.insert(bytes.end(), el.begin(), el.end());
    if (bytes.size() >= kBloque) {
      escrito = escrito && salida.write(bytes.data(), bytes.size());
      bytes.clear();
    }
  }
  bytes.push_back(0xFF);
  bytes.push_back(0xFF);
  escrito = escrito && salida.write(bytes.data(), bytes.size());
  return escrito && salida.commit() ? 0 : 2;
}

}  // namespace

int32_t DGNaDGN(char* origen, char* destino, char* tabla) {
  return protege(2, [&] { return copia(origen, destino, tabla); });
}
