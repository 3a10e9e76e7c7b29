// Shapefiles (.shp): the codec on any main file, walked record by record as
// a reader would. Oracles: a decoded header, record header or shape encodes
// back to bytes that decode to the same bytes again; a decoded shape is
// what the target reads in its bytes (stated type and counts, part starts
// from 0 each after the one before and the last before the point count, so
// no part is empty, the content as long as its counts, every coordinate as
// stored), and the same bytes with a part start changed to make a part
// empty are refused; the walk never leaves the data. The same bytes also drive the BTA shapefile writer: elements built
// from them are written, and the file read back by the codec holds one
// record per element written, each the element's points (PointZ its first,
// PolyLineZ all in order, PolygonZ each ring closed, the outer one clockwise
// and the holes counter-clockwise, forwards or reversed); each element's
// extents are those of the points it gives (the first one of a PointZ), and
// every record's box, and the box in the headers of both files, is the
// smallest and largest x, y and z of the points read back.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bta/fichero_shp.h"
#include "fuzz_comun.h"
#include "shp/codec.h"

using fuzz::comprueba;

namespace {

// Elements of one shape type taken from the bytes: a type byte, then per
// element a ring count (polygons) and per ring a point count and the points
// as three 16-bit values each.
struct Datos {
  std::span<const unsigned char> resto;
  unsigned char byte() {
    if (resto.empty()) return 0;
    const unsigned char b = resto[0];
    resto = resto.subspan(1);
    return b;
  }
  double numero() { return static_cast<int16_t>(byte() | (byte() << 8)) / 4.0; }
};

std::vector<CPuntoVexo> anillo_de(Datos& d) {
  std::vector<CPuntoVexo> puntos(d.byte() % 12);
  for (CPuntoVexo& p : puntos) p = {d.numero(), d.numero(), d.numero()};
  return puntos;
}

double doble_area(const std::vector<shp::Point>& anillo) {
  double s = 0.0;
  for (std::size_t i = 0; i + 1 < anillo.size(); ++i) s += anillo[i].x * anillo[i + 1].y - anillo[i + 1].x * anillo[i].y;
  return s;
}

// The ring as the writer must store it: closed, forwards or reversed.
bool mismo_anillo(const std::vector<CPuntoVexo>& dado, std::vector<shp::Point> escrito) {
  std::vector<shp::Point> cerrado;
  for (const CPuntoVexo& p : dado) cerrado.push_back({p.x, p.y, p.z});
  if (!cerrado.empty() && (cerrado.front().x != cerrado.back().x || cerrado.front().y != cerrado.back().y))
    cerrado.push_back(cerrado.front());
  if (escrito == cerrado) return true;
  std::reverse(escrito.begin(), escrito.end());
  return escrito == cerrado;
}

// The smallest and largest coordinates of the points, as a box.
struct Caja {
  double v[6] = {0, 0, 0, 0, 0, 0};  // x, y, z least, then x, y, z largest
  bool vacia = true;
  void anade(const shp::Point& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      v[i] = vacia ? c[i] : std::min(v[i], c[i]);
      v[3 + i] = vacia ? c[i] : std::max(v[3 + i], c[i]);
    }
    vacia = false;
  }
  bool es(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax) const {
    return v[0] == xmin && v[1] == ymin && v[2] == zmin && v[3] == xmax && v[4] == ymax && v[5] == zmax;
  }
  bool es(const shp::Box& b) const {
    return es(b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax) && b.mmin == 0 && b.mmax == 0;
  }
};

// The extents of the points the element gives to a file of the type.
void pon_extension(CElementoVexo& e, int32_t tipo) {
  std::vector<CPuntoVexo> todos = e.puntos;
  if (tipo == shp::kPointZ) todos.resize(std::min<std::size_t>(todos.size(), 1));
  if (const auto* c = dynamic_cast<const CComplejoVexoConHuecos*>(&e)) {
    for (const auto& h : c->huecos) todos.insert(todos.end(), h->puntos.begin(), h->puntos.end());
  }
  Caja caja;
  for (const CPuntoVexo& p : todos) caja.anade({p.x, p.y, p.z});
  if (caja.vacia) return;
  e.Xmin = caja.v[0], e.Ymin = caja.v[1], e.Zmin = caja.v[2];
  e.Xmax = caja.v[3], e.Ymax = caja.v[4], e.Zmax = caja.v[5];
}

void escritor(std::span<const unsigned char> bytes) {
  Datos d{bytes};
  const int32_t tipos[] = {shp::kPointZ, shp::kPolyLineZ, shp::kPolygonZ};
  const int32_t tipo = tipos[d.byte() % 3];
  std::vector<std::unique_ptr<CElementoVexo>> elementos;
  for (int n = d.byte() % 4; n > 0; --n) {
    if (tipo == shp::kPolygonZ) {
      auto c = std::make_unique<CComplejoVexoConHuecos>();
      const int anillos = d.byte() % 3;
      c->puntos = anillo_de(d);
      for (int h = 1; h < anillos; ++h) {
        c->huecos.push_back(std::make_unique<CLineaVexo>());
        c->huecos.back()->puntos = anillo_de(d);
      }
      elementos.push_back(std::move(c));
    } else {
      elementos.push_back(std::make_unique<CLineaVexo>());
      elementos.back()->puntos = anillo_de(d);
    }
  }
  for (auto& e : elementos) pon_extension(*e, tipo);
  std::vector<const CElementoVexo*> escritos;
  {
    CFicheroSHP shp;
    fuzz::comprueba(shp.Abre(fuzz::carpeta(), "t", tipo), "the shapefile pair is created");
    for (const auto& e : elementos) {
      const CFicheroSHP::Resultado r = shp.EscribeElemento(*e);
      fuzz::comprueba(r != CFicheroSHP::Resultado::error_escritura, "a write failed");
      if (r == CFicheroSHP::Resultado::escrito) escritos.push_back(e.get());
    }
    fuzz::comprueba(shp.registros() == static_cast<int32_t>(escritos.size()), "records counted");
    fuzz::comprueba(shp.Confirma(), "the pair is confirmed");
  }
  const std::string leido = fuzz::lee(fuzz::ruta("t.shp"));
  const std::span<const unsigned char> f(reinterpret_cast<const unsigned char*>(leido.data()), leido.size());
  fuzz::comprueba(f.size() >= shp::kHeaderSize, "the file holds its header");
  const auto h = shp::decode_header(f.first<shp::kHeaderSize>());
  fuzz::comprueba(h && h->shape_type == tipo && h->file_length * 2 == static_cast<int64_t>(f.size()), "file header");
  const std::string indice = fuzz::lee(fuzz::ruta("t.shx"));
  fuzz::comprueba(indice.size() == shp::kHeaderSize + 8 * escritos.size(), "index size");
  const auto hx = shp::decode_header(
      std::span(reinterpret_cast<const unsigned char*>(indice.data()), indice.size()).first<shp::kHeaderSize>());
  fuzz::comprueba(hx && hx->box == h->box, "the index's header box is the main file's");
  Caja de_todos;
  std::size_t at = shp::kHeaderSize;
  for (std::size_t k = 0; k < escritos.size(); ++k) {
    fuzz::comprueba(f.size() - at >= shp::kRecordHeaderSize, "a record is missing");
    const shp::RecordHeader rh = shp::decode_record_header(f.subspan(at).first<shp::kRecordHeaderSize>());
    at += shp::kRecordHeaderSize;
    fuzz::comprueba(rh.number == static_cast<int32_t>(k) + 1 && rh.content_length >= 0 &&
                        static_cast<std::size_t>(rh.content_length) * 2 <= f.size() - at,
                    "record header");
    const auto s = shp::decode_content(f.subspan(at, static_cast<std::size_t>(rh.content_length) * 2));
    at += static_cast<std::size_t>(rh.content_length) * 2;
    fuzz::comprueba(s && s->type == tipo, "record content");
    Caja del_registro;
    for (const shp::Point& p : s->points) del_registro.anade(p), de_todos.anade(p);
    fuzz::comprueba(tipo == shp::kPointZ || del_registro.es(s->xmin, s->ymin, s->zmin, s->xmax, s->ymax, s->zmax),
                    "a record's box is not its points'");
    const CElementoVexo& e = *escritos[k];
    if (tipo == shp::kPointZ) {
      fuzz::comprueba(s->points.size() == 1 && s->points[0] == shp::Point{e.puntos[0].x, e.puntos[0].y, e.puntos[0].z},
                      "a point record holds the first point");
      continue;
    }
    std::vector<const std::vector<CPuntoVexo>*> anillos{&e.puntos};
    if (const auto* c = dynamic_cast<const CComplejoVexoConHuecos*>(&e)) {
      for (const auto& hueco : c->huecos) anillos.push_back(&hueco->puntos);
    }
    fuzz::comprueba(s->parts.size() == anillos.size(), "one part per ring");
    for (std::size_t p = 0; p < anillos.size(); ++p) {
      const std::size_t desde = static_cast<std::size_t>(s->parts[p]);
      const std::size_t hasta = p + 1 < s->parts.size() ? static_cast<std::size_t>(s->parts[p + 1]) : s->points.size();
      const std::vector<shp::Point> parte(s->points.begin() + static_cast<std::ptrdiff_t>(desde),
                                          s->points.begin() + static_cast<std::ptrdiff_t>(hasta));
      if (tipo == shp::kPolyLineZ) {
        fuzz::comprueba(parte.size() == anillos[p]->size(), "a line keeps all its points");
        for (std::size_t i = 0; i < parte.size(); ++i)
          fuzz::comprueba(parte[i] == shp::Point{(*anillos[p])[i].x, (*anillos[p])[i].y, (*anillos[p])[i].z},
                          "a line keeps its points in order");
        continue;
      }
      fuzz::comprueba(parte.size() >= 4 && parte.front().x == parte.back().x && parte.front().y == parte.back().y,
                      "a ring is closed");
      fuzz::comprueba(mismo_anillo(*anillos[p], parte), "a ring keeps its points");
      const double area = doble_area(parte);
      fuzz::comprueba(p == 0 ? area <= 0.0 : area >= 0.0, "outer rings clockwise, holes counter-clockwise");
    }
  }
  fuzz::comprueba(at == f.size(), "nothing after the last record");
  fuzz::comprueba(de_todos.vacia || de_todos.es(h->box), "the header box is not the records' points'");
}

// What a decoded shape must be, read from its bytes by the target: the
// stated type, part count and point count; every part start as stored, the
// first 0, each after the one before it and the last before the point
// count (no part is empty); the content exactly as long as those counts
// make it (the measures optional); every point's x, y and z as stored.
void invariantes(std::span<const unsigned char> c, const shp::Shape& s) {
  auto entero = [&](std::size_t at) {
    return static_cast<int32_t>(uint32_t{c[at]} | uint32_t{c[at + 1]} << 8 | uint32_t{c[at + 2]} << 16 |
                                uint32_t{c[at + 3]} << 24);
  };
  auto mismo_real = [&](double v, std::size_t at) { return std::memcmp(&v, &c[at], 8) == 0; };
  comprueba(c.size() >= 4 && entero(0) == s.type, "a shape keeps its stated type");
  if (s.type == shp::kPointZ) {
    comprueba((c.size() == 28 || c.size() == 36) && s.parts.empty() && s.points.size() == 1 &&
                  mismo_real(s.points[0].x, 4) && mismo_real(s.points[0].y, 12) && mismo_real(s.points[0].z, 20),
              "a point is its stored x, y and z");
    return;
  }
  comprueba((s.type == shp::kPolyLineZ || s.type == shp::kPolygonZ) && c.size() >= 44, "a shape type");
  const int32_t partes = entero(36), puntos = entero(40);
  comprueba(partes >= 1 && puntos >= 1 && s.parts.size() == static_cast<std::size_t>(partes) &&
                s.points.size() == static_cast<std::size_t>(puntos),
            "as many parts and points as stated");
  const std::size_t np = s.parts.size(), n = s.points.size();
  const std::size_t xy = 44 + 4 * np, z = xy + 16 * n + 16, sin_m = z + 8 * n;
  comprueba(c.size() == sin_m || c.size() == sin_m + 16 + 8 * n, "the content is as long as its counts");
  for (std::size_t i = 0; i < np; ++i) comprueba(s.parts[i] == entero(44 + 4 * i), "a part start as stored");
  comprueba(s.parts[0] == 0, "the first part starts at the first point");
  for (std::size_t i = 1; i < np; ++i) comprueba(s.parts[i] > s.parts[i - 1], "an empty or backward part");
  comprueba(s.parts.back() < puntos, "the last part is empty or past the points");
  for (std::size_t i = 0; i < n; ++i)
    comprueba(mismo_real(s.points[i].x, xy + 16 * i) && mismo_real(s.points[i].y, xy + 16 * i + 8) &&
                  mismo_real(s.points[i].z, z + 8 * i),
              "a point is its stored x, y and z");
}

// A shape read, with one part start changed in its bytes so that a part is
// empty (the last one starting at the point count, or one starting where
// the next one does) or goes backward, is refused: the target makes these
// from every shape it reads, so that a reader letting one through is seen
// at once, not only when a mutation happens to make one.
void partes_vacias(std::span<const unsigned char> c, const shp::Shape& s) {
  if (s.type == shp::kPointZ) return;
  const std::size_t np = s.parts.size();
  auto con_inicio = [&](std::size_t parte, int32_t inicio) {
    std::vector<unsigned char> otra(c.begin(), c.end());
    for (int k = 0; k < 4; ++k) otra[44 + 4 * parte + k] = static_cast<unsigned char>(static_cast<uint32_t>(inicio) >> (8 * k));
    return shp::decode_content(otra);
  };
  comprueba(!con_inicio(np - 1, static_cast<int32_t>(s.points.size())), "an empty last part is accepted");
  if (np >= 2) {
    comprueba(!con_inicio(np - 2, s.parts[np - 1]), "an empty part is accepted");
    comprueba(!con_inicio(np - 1, s.parts[np - 2]), "an empty or backward part is accepted");
  }
}

void forma(std::span<const unsigned char> contenido) {
  const auto s = shp::decode_content(contenido);
  if (!s) return;
  invariantes(contenido, *s);
  partes_vacias(contenido, *s);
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
  escritor(bytes);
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
