// OrdenarFicheroDGN: a DGN V7 file rewritten with its elements regrouped by
// kind. Elements are indexed in one read and then moved by offset and length,
// so memory follows the number of elements, not the size of the file.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dgn/dgn7.h"
#include "dgn/fichero_dgn.h"
#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/atomic_file.h"

namespace {

// The passes in their writing order.
enum Pasada : int {
  kOtros = 0,      // the control block, complex groups and other elements
  kFormas = 1,     // shapes
  kLineas = 2,     // lines, line strings, curves, ellipses, arcs
  kTextos = 3,     // texts and text nodes with their texts
  kCelulas = 4,    // cells with their components
  kNingunaPasada,  // deleted
};

// A unit moved whole: one element, or a group header and its components.
struct Unidad {
  uint64_t offset = 0;
  uint64_t size = 0;
  Pasada pasada = kOtros;
};

Pasada pasada_de(dgn7::Bytes el) {
  if (dgn7::deleted(el)) return kNingunaPasada;
  switch (dgn7::type(el)) {
    case dgn7::kCellHeader: return kCelulas;
    case dgn7::kShape: return kFormas;
    case dgn7::kLine: case dgn7::kLineString: case dgn7::kCurve: case dgn7::kEllipse:
    case dgn7::kArc:
      return kLineas;
    case dgn7::kText: case dgn7::kTextNode: return kTextos;
    default: return kOtros;
  }
}

// Reads the file once into its units. False when the file does not start
// with a 2-D or 3-D control block (an empty file included), an element is
// malformed, the file ends inside one, or a group's length does not end on
// an element.
bool indexa(int fd, bool& leido, std::vector<Unidad>& unidades) {
  dgn7::ElementReader lector(fd);
  bool tres_d = false;
  uint64_t fin_grupo = 0;  // end of the open group, 0 when none
  for (bool primero = true;; primero = false) {
    const auto r = lector.next();
    if (r == dgn7::ElementReader::Result::kEnd) break;
    if (r == dgn7::ElementReader::Result::kError) {
      leido = false;
      return false;
    }
    if (r == dgn7::ElementReader::Result::kCut) return false;
    const dgn7::Bytes el = lector.element();
    if (primero && !es_bloque_de_control(el)) return false;
    if (primero) tres_d = el[0] == dgn7::kControl3D;
    if (!primero && !dgn7::well_formed(el, tres_d)) return false;
    const uint64_t inicio = lector.offset(), fin = inicio + el.size();
    if (fin_grupo != 0) {
      if (fin > fin_grupo) return false;
      unidades.back().size = fin - unidades.back().offset;
      if (fin == fin_grupo) fin_grupo = 0;
      continue;
    }
    unidades.push_back({inicio, el.size(), primero ? kOtros : pasada_de(el)});
    if (!primero && dgn7::group_header(dgn7::type(el))) {
      const uint64_t fin_declarado = inicio + dgn7::group_size(el);
      if (fin_declarado > fin) fin_grupo = fin_declarado;
    }
  }
  return !unidades.empty() && fin_grupo == 0;
}

bool lee_en(int fd, uint64_t offset, unsigned char* destino, std::size_t n) {
  while (n > 0) {
    ssize_t k = ::pread(fd, destino, n, static_cast<off_t>(offset));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    destino += k;
    offset += static_cast<uint64_t>(k);
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

int32_t ordena(char* ruta) {
  const std::string dgn = pon_extension_argumento(ruta, ".dgn");
  FicheroDGN fuente;
  if (!fuente.abre(dgn)) return 1;
  std::vector<Unidad> unidades;
  bool leido = true;
  if (!indexa(fuente.fd(), leido, unidades)) return leido ? 3 : 1;

  // The new file takes the name of the source only once it is complete.
  vfs::AtomicFile salida(dgn);
  vfs::put_lines(salida.notices(), stdout);  // the tool's log is the console
  if (!salida.ok()) return 2;
  constexpr std::size_t kBloque = std::size_t{4} << 20;
  std::vector<unsigned char> bytes;
  bytes.reserve(kBloque);
  bool escrito = true;
  for (int pasada = kOtros; pasada <= kCelulas; ++pasada) {
    for (std::size_t i = 0; i < unidades.size() && escrito; ++i) {
      if (unidades[i].pasada != pasada) continue;
      // Units that follow each other in the source are read in one go.
      uint64_t inicio = unidades[i].offset, fin = inicio + unidades[i].size;
      while (i + 1 < unidades.size() && unidades[i + 1].pasada == pasada &&
             unidades[i + 1].offset == fin && fin - inicio < kBloque) {
        ++i;
        fin += unidades[i].size;
      }
      const std::size_t n = fin - inicio;
      if (bytes.size() + n > kBloque && !bytes.empty()) {
        escrito = salida.write(bytes.data(), bytes.size());
        bytes.clear();
      }
      const std::size_t antes = bytes.size();
      bytes.resize(antes + n);
      escrito = escrito && lee_en(fuente.fd(), inicio, bytes.data() + antes, n);
    }
  }
  bytes.push_back(0xFF);
  bytes.push_back(0xFF);
  escrito = escrito && salida.write(bytes.data(), bytes.size());
  return escrito && salida.commit() ? 0 : 2;
}

}  // namespace

int32_t OrdenarFicheroDGN(char* dgn) {
  return protege(2, [&] { return ordena(dgn); });
}
