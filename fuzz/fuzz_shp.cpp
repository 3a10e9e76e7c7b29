// Shapefiles (.shp): the codec on any main file, walked record by record as
// a reader would. Oracles: a decoded header, record header or shape encodes
// back to bytes that decode to the same bytes again; a shape holds no more
// points or parts than its content has room for; the walk never leaves the
// data.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_comun.h"
#include "shp/codec.h"

namespace {

void forma(std::span<const unsigned char> contenido) {
  const auto s = shp::decode_content(contenido);
  if (!s) return;
  fuzz::comprueba(s->points.size() <= contenido.size() / 24, "more points than bytes");
  fuzz::comprueba(s->parts.size() <= contenido.size() / 4, "more parts than bytes");
  const auto bytes = shp::encode_content(*s);
  fuzz::comprueba(!bytes.empty(), "a decoded shape encodes");
  const auto otra = shp::decode_content(bytes);
  fuzz::comprueba(otra.has_value(), "an encoded shape decodes");
  fuzz::comprueba(shp::encode_content(*otra) == bytes, "shape encodes back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  if (size < shp::kHeaderSize) return 0;
  const auto h = shp::decode_header(bytes.first<shp::kHeaderSize>());
  if (!h) return 0;
  std::array<unsigned char, shp::kHeaderSize> otra;
  shp::encode_header(*h, otra);
  const auto h2 = shp::decode_header(otra);
  fuzz::comprueba(h2.has_value(), "an encoded header decodes");
  std::array<unsigned char, shp::kHeaderSize> tercera;
  shp::encode_header(*h2, tercera);
  fuzz::comprueba(tercera == otra, "header encodes back to itself");

  for (std::size_t at = shp::kHeaderSize; size - at >= shp::kRecordHeaderSize;) {
    const shp::RecordHeader rh = shp::decode_record_header(bytes.subspan(at).first<shp::kRecordHeaderSize>());
    std::array<unsigned char, shp::kRecordHeaderSize> r;
    shp::encode_record_header(rh, r);
    fuzz::comprueba(shp::decode_record_header(r) == rh, "record header encodes back");
    at += shp::kRecordHeaderSize;
    if (rh.content_length < 0 || static_cast<std::size_t>(rh.content_length) > (size - at) / 2) break;
    const std::size_t largo = static_cast<std::size_t>(rh.content_length) * 2;
    forma(bytes.subspan(at, largo));
    at += largo;
    fuzz::comprueba(at <= size, "walk inside the data");
  }
  return 0;
}
