// libFuzzer target of the DGN V7 reader: any file given to DGNBIN, DGNaDGN
// and OrdenarFicheroDGN ends with one of their documented statuses; a
// refusal leaves every file byte for byte as it was; a copy holds the
// source's elements one for one; a sorted file holds the same elements as
// its input, less the deleted ones, the control block first. Every file is
// also split into elements by a walk of its words to follow of the target's
// own, which the reader must agree with: the input and the outputs are read
// by the same reader, so a reader fault alone would go unseen.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dgn/dgn7.h"
#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "dgn7_recorrido.h"
#include "fuzz_comun.h"

namespace {

using fuzz::comprueba;
using fuzz::Elementos;
using fuzz::recorre;

const char* const kAntes = "contenido anterior";

// The codec on its own: every element read whole, every decoder bounded,
// and the elements those of the file's own walk.
Elementos lee_elementos(const std::string& ruta) {
  Elementos out;
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  comprueba(fd >= 0, "file not opened");
  dgn7::ElementReader lector(fd);
  std::vector<dgn7::AppLinkage> vinculos;
  std::vector<dgn7::Vertex> vertices;
  dgn7::Text texto;
  for (;;) {
    const auto r = lector.next();
    if (r != dgn7::ElementReader::Result::kElement) {
      out.completo = r == dgn7::ElementReader::Result::kEnd;
      break;
    }
    const auto e = lector.element();
    comprueba(e.size() == dgn7::element_size(e.data()), "element size");
    out.todos.emplace_back(e.begin(), e.end());
    if (dgn7::well_formed(e, true)) {
      vinculos.clear();
      if (dgn7::has_linkage(e)) comprueba(dgn7::app_linkages(e, vinculos), "linkages");
      if (dgn7::type(e) == dgn7::kLineString || dgn7::type(e) == dgn7::kLine)
        comprueba(dgn7::vertices(e, vertices), "vertices");
      if (dgn7::type(e) == dgn7::kText) comprueba(dgn7::decode_text(e, texto), "text");
    }
  }
  ::close(fd);
  const Elementos caminados = recorre(fuzz::lee(ruta));
  comprueba(out.completo == caminados.completo && out.todos == caminados.todos,
            "the reader's elements are not those of the words to follow");
  return out;
}

// The elements a sort keeps: all but the deleted ones, a group (header and
// the components its length spans) kept or dropped with its header.
std::vector<std::string> sin_borrados(const std::vector<std::string>& elementos) {
  std::vector<std::string> out;
  uint64_t resto = 0;  // bytes of the open group still to come
  bool guardar = true;  // whether the open group is kept
  for (std::size_t i = 0; i < elementos.size(); ++i) {
    const std::string& el = elementos[i];
    if (resto > 0) {
      resto -= std::min<uint64_t>(resto, el.size());
      if (guardar) out.push_back(el);
      continue;
    }
    const dgn7::Bytes b(reinterpret_cast<const unsigned char*>(el.data()), el.size());
    guardar = i == 0 || !dgn7::deleted(b);
    if (guardar) out.push_back(el);
    if (i > 0 && dgn7::group_header(dgn7::type(b)) && dgn7::group_size(b) > el.size())
      resto = dgn7::group_size(b) - el.size();
  }
  return out;
}

std::vector<std::string> ordenados(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string dgn = fuzz::ruta("f.dgn"), bin = fuzz::ruta("f.bin");
  const std::string destino = fuzz::ruta("g.dgn"), tabla = fuzz::ruta("t.txt");
  fuzz::escribe(dgn, bytes);
  fuzz::escribe(bin, kAntes);
  fuzz::escribe(destino, kAntes);
  fuzz::escribe(tabla, "1 2\n3 4\n");

  const Elementos entrada = lee_elementos(dgn);

  std::string ruta = dgn;
  const int32_t importado = DGNBIN(ruta.data(), 0, 5, 1, 1);
  // 1 (not opened) and 5 (scale) cannot happen here.
  comprueba(importado == 0 || importado == 2 || importado == 3 || importado == 4 || importado == 6 || importado == 8 ||
                importado == 9,
            "DGNBIN status");
  // A file cut inside an element is never imported (a cut control block is
  // refused before, as no 3-D file).
  if (importado == 0) comprueba(entrada.completo, "a cut DGN file was imported");
  if (importado != 0) comprueba(fuzz::lee(bin) == kAntes, "a refused import changed the drawing");
  comprueba(fuzz::lee(dgn) == bytes, "DGNBIN changed its input");

  std::string origen = dgn, destino_arg = destino, tabla_arg = tabla;
  const int32_t copiado = DGNaDGN(origen.data(), destino_arg.data(), tabla_arg.data());
  // 3: the table did not open (it always does here); 4: a damaged source.
  comprueba(copiado == 0 || copiado == 4, "DGNaDGN status");
  comprueba(fuzz::lee(dgn) == bytes, "DGNaDGN changed its source");
  if (copiado == 4) {
    comprueba(fuzz::lee(destino) == kAntes, "a refused copy changed the target");
  } else {
    // Re-coding changes values only: element for element the same lengths.
    comprueba(entrada.completo, "a damaged source was copied");
    const Elementos copia = lee_elementos(destino);
    comprueba(copia.completo && copia.todos.size() == entrada.todos.size(), "copy lost elements");
    for (std::size_t i = 0; i < copia.todos.size(); ++i)
      comprueba(copia.todos[i].size() == entrada.todos[i].size(), "copy changed an element's length");
  }

  std::string orden = dgn;
  const int32_t ordenado = OrdenarFicheroDGN(orden.data());
  comprueba(ordenado == 0 || ordenado == 3, "OrdenarFicheroDGN status");
  if (ordenado != 0) {
    comprueba(fuzz::lee(dgn) == bytes, "a refused sort changed the file");
  } else {
    comprueba(entrada.completo && !entrada.todos.empty(), "a damaged file was sorted");
    const Elementos salida = lee_elementos(dgn);
    comprueba(salida.completo, "the sorted file is cut");
    comprueba(!salida.todos.empty() && salida.todos.front() == entrada.todos.front(),
              "the control block is not first");
    comprueba(ordenados(salida.todos) == ordenados(sin_borrados(entrada.todos)),
              "the sorted file does not hold the input's elements");
  }
  return 0;
}
