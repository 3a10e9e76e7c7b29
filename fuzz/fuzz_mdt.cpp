// Terrain-model files (.mdt): the codec on any bytes. Oracles: no read goes
// past the data and no section holds more items than the data has room for;
// a short read consumes the data; a model read whole re-encodes to as many
// bytes as it spanned and reads back equal.
#include <cstdint>
#include <vector>

#include "fuzz_comun.h"
#include "mdt/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  mdt::Reader reader(bytes);
  mdt::Model model;
  const auto result = reader.model(model);
  fuzz::comprueba(reader.position() <= size, "read past the data");
  if (result != mdt::Reader::Result::kRead) {
    fuzz::comprueba(reader.position() == size, "a short read leaves data behind");
    return 0;
  }
  fuzz::comprueba(model.vertices.size() <= size / mdt::kVertexSize, "more vertices than bytes");
  fuzz::comprueba(model.triangles.size() <= size / mdt::kTriangleSize, "more triangles than bytes");
  for (const mdt::Triangle& t : model.triangles)
    (void)mdt::vertices_in_range(t, static_cast<uint32_t>(model.vertices.size()));

  std::vector<unsigned char> again;
  mdt::encode_model(model, again);
  fuzz::comprueba(again.size() == reader.position(), "re-encoded size differs");
  mdt::Reader second(again);
  mdt::Model reread;
  fuzz::comprueba(second.model(reread) == mdt::Reader::Result::kRead, "re-encoded model not read");
  fuzz::comprueba(second.position() == again.size(), "re-encoded model not read whole");
  fuzz::comprueba(reread.header == model.header && reread.vertices == model.vertices &&
                      reread.codes == model.codes && reread.triangles == model.triangles,
                  "re-encoded model reads back different");
  return 0;
}
