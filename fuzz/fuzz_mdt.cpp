// libFuzzer target of the terrain-model file codec: any bytes are read
// without reading past the data or allocating more than it can hold; what is
// read, written again, reads back the same and spans the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mdt/codec.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  mdt::Reader reader(bytes);
  mdt::Model model;
  const auto result = reader.model(model);
  check(reader.position() <= size);
  if (result != mdt::Reader::Result::kRead) {
    check(reader.position() == size);
    return 0;
  }
  check(model.vertices.size() <= size / mdt::kVertexSize);
  check(model.triangles.size() <= size / mdt::kTriangleSize);
  for (const mdt::Triangle& t : model.triangles)
    (void)mdt::vertices_in_range(t, static_cast<uint32_t>(model.vertices.size()));

  std::vector<unsigned char> again;
  mdt::encode_model(model, again);
  check(again.size() == reader.position());
  mdt::Reader second(again);
  mdt::Model reread;
  check(second.model(reread) == mdt::Reader::Result::kRead);
  check(second.position() == again.size());
  check(reread.header == model.header && reread.vertices == model.vertices &&
        reread.codes == model.codes && reread.triangles == model.triangles);
  return 0;
}
