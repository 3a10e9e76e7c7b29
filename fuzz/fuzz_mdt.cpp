// Terrain-model files (.mdt): the codec on any bytes. Oracles: no read goes
// past the data and no section holds more items than the data has room for;
// a short read consumes the data; a model read whole re-encodes to the bytes
// it spanned, as the target's own reading of the layout normalises them (the
// magic written, code fields cut at their first zero or sixth character,
// the unused bytes of code records zero), and reads back equal. The same
// bytes as a file: the library's path-based reader (DameMaxMinMdt) gives
// extents only for a model the codec reads, and then the header's.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "mdt/codec.h"
#include "mdt/mdt.h"

namespace {

uint32_t cuenta_en(std::span<const unsigned char> b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

void normaliza_codigo(unsigned char* campo) {
  bool fin = false;
  for (std::size_t i = 0; i < mdt::kCodeField; ++i) {
    fin = fin || campo[i] == 0 || i == mdt::kMaxCodeLength;
    if (fin) campo[i] = 0;
  }
}

// The bytes a writer gives for the model the reader spanned: the input with
// what the layout leaves free set as written (magic, code field tails,
// bytes 8-11 of the code records), found by the offsets of the layout alone.
std::vector<unsigned char> forma_escrita(std::span<const unsigned char> leidos) {
  std::vector<unsigned char> b(leidos.begin(), leidos.end());
  std::copy(std::begin(mdt::kMagic), std::end(mdt::kMagic), b.begin());
  normaliza_codigo(&b[45]);
  std::size_t at = mdt::kHeaderSize;
  at += mdt::kCountSize + std::size_t{cuenta_en(b, at)} * mdt::kVertexSize;
  const uint32_t codigos = cuenta_en(b, at);
  at += mdt::kCountSize;
  for (uint32_t i = 0; i < codigos; ++i, at += mdt::kCodeRecordSize) {
    normaliza_codigo(&b[at + 2]);
    std::fill(&b[at + 8], &b[at + mdt::kCodeRecordSize], 0);
  }
  return b;
}

// DameMaxMinMdt on the bytes as a file; the extents when it answers 0.
bool extension_de_fichero(std::span<const unsigned char> bytes, int32_t (&caja)[4]) {
  const std::string ruta = fuzz::ruta("modelo.mdt");
  fuzz::escribe(ruta, bytes);
  const int32_t r = DameMaxMinMdt(ruta.c_str(), &caja[0], &caja[1], &caja[2], &caja[3]);
  fuzz::comprueba(r == 0 || r == 1, "DameMaxMinMdt status");
  return r == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  mdt::Reader reader(bytes);
  mdt::Model model;
  const auto result = reader.model(model);
  fuzz::comprueba(reader.position() <= size, "read past the data");
  int32_t caja[4];
  const bool con_extension = extension_de_fichero(bytes, caja);
  if (con_extension) {
    fuzz::comprueba(result == mdt::Reader::Result::kRead, "the file reader took what the codec refuses");
    fuzz::comprueba(caja[0] == model.header.min_x && caja[1] == model.header.min_y && caja[2] == model.header.max_x &&
                        caja[3] == model.header.max_y,
                    "the file reader's extents are not the header's");
  }
  if (result != mdt::Reader::Result::kRead) {
    fuzz::comprueba(reader.position() == size, "a short read leaves data behind");
    return 0;
  }
  fuzz::comprueba(model.vertices.size() <= size / mdt::kVertexSize, "more vertices than bytes");
  fuzz::comprueba(model.triangles.size() <= size / mdt::kTriangleSize, "more triangles than bytes");
  {
    // The triangles one at a time are those of the section.
    mdt::Reader uno(bytes);
    mdt::Model cabeza;
    (void)uno.header(cabeza.header);
    (void)uno.vertices(cabeza.vertices);
    (void)uno.codes(cabeza.codes);
    std::vector<mdt::Triangle> pasados;
    const auto leido = uno.triangles([&](uint32_t n) { pasados.reserve(n); },
                                     [&](const mdt::Triangle& t) {
                                       pasados.push_back(t);
                                       return true;
                                     });
    fuzz::comprueba(leido == result && pasados == model.triangles && uno.position() == reader.position(),
                    "the triangles one at a time differ from the section");
  }
  for (const mdt::Triangle& t : model.triangles)
    (void)mdt::vertices_in_range(t, static_cast<uint32_t>(model.vertices.size()));

  std::vector<unsigned char> again;
  mdt::encode_model(model, again);
  fuzz::comprueba(again == forma_escrita(bytes.first(reader.position())), "the model does not re-encode to its bytes");
  mdt::Reader second(again);
  mdt::Model reread;
  fuzz::comprueba(second.model(reread) == mdt::Reader::Result::kRead, "re-encoded model not read");
  fuzz::comprueba(second.position() == again.size(), "re-encoded model not read whole");
  fuzz::comprueba(reread.header == model.header && reread.vertices == model.vertices &&
                      reread.codes == model.codes && reread.triangles == model.triangles,
                  "re-encoded model reads back different");
  return 0;
}
