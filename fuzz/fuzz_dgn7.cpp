// libFuzzer target of the DGN V7 reader: any file given to DGNBIN, DGNaDGN
// and OrdenarFicheroDGN ends with one of their documented statuses, and a
// file that OrdenarFicheroDGN refuses is left byte for byte as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dgn/dgn7.h"
#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "test_support.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The codec on its own: every element read whole, every decoder bounded.
void read_elements(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  check(fd >= 0);
  dgn7::ElementReader reader(fd);
  std::vector<dgn7::AppLinkage> linkages;
  std::vector<dgn7::Vertex> vertices;
  dgn7::Text text;
  while (reader.next() == dgn7::ElementReader::Result::kElement) {
    const auto e = reader.element();
    check(e.size() == dgn7::element_size(e.data()));
    if (dgn7::well_formed(e, true)) {
      linkages.clear();
      if (dgn7::has_linkage(e)) check(dgn7::app_linkages(e, linkages));
      if (dgn7::type(e) == dgn7::kLineString || dgn7::type(e) == dgn7::kLine)
        check(dgn7::vertices(e, vertices));
      if (dgn7::type(e) == dgn7::kText) check(dgn7::decode_text(e, text));
    }
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::TempDir dir;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string dgn = dir.file("f.dgn");
  testsupport::write_file(dgn, bytes);
  testsupport::write_file(dir.file("t.txt"), "1 2\n3 4\n");

  read_elements(dgn);

  std::string ruta = dgn;
  const int32_t importado = DGNBIN(ruta.data(), 0, 5, 1, 1);
  check(importado >= 0 && importado <= 4);

  std::string origen = dgn, destino = dir.file("g.dgn"), tabla = dir.file("t.txt");
  const int32_t copiado = DGNaDGN(origen.data(), destino.data(), tabla.data());
  check(copiado == 0);  // every file is copied, a damaged element as it stands

  std::string orden = dgn;
  const int32_t ordenado = OrdenarFicheroDGN(orden.data());
  check(ordenado == 0 || ordenado == 3);
  if (ordenado != 0) check(testsupport::read_file(dgn) == bytes);
  return 0;
}
