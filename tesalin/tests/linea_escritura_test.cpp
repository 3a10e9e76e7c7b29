// Drawing-file records written by a polyline: read back by the drawing-file
// reader and dumped identically by vexotext.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ayuda_ficheros.h"
#include "ayuda_lineas.h"
#include "linea.h"
#include "vexo/codec.h"
#include "vexotext/vexotext.h"

using namespace Nodera;
using prueba::Bytes;

namespace {

// Point i has x = i and y = 2 * i, so a record's first x tells which point it starts at, and the
// last point of a piece gives the upper x and y of its box. The two links, one with text and one
// with the number 77, show whether a piece carries both.
template <class T>
CLinea<T> Larga(int n, const std::string& codigo = "123") {
  CLinea<T> l(codigo);
  for (int i = 0; i < n; ++i) l << CPunto<T>(static_cast<T>(i), static_cast<T>(2 * i), static_cast<T>(i % 7));
  l.InsertaAtr(CAtrVexo(1, 0, "SEGUN"));
  l.InsertaAtr(CAtrVexo(4, 77, ""));
  return l;
}

// The reader gets a view of the string's own bytes, so they must outlive the call; fin receives
// how the reading ended and may be null.
std::vector<vexo::Record> Lee(const std::string& bytes, vexo::LoadEnd* fin) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return vexo::read_records({p, bytes.size()}, fin);
}

// The dump of the bytes builds the same bytes again.
void ExpectVolcadoIdentico(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::string texto = vexotext::dump({p, bytes.size()});
  const std::vector<unsigned char> vuelta = vexotext::build(texto);
  EXPECT_EQ(std::string(vuelta.begin(), vuelta.end()), bytes);
}

}  // namespace

TEST(LineaEscritura, RecordSplits) {
  struct Caso {
    int puntos;
    int divide;
    std::vector<int> registros;  // point count of each record
  };
  // Neighbouring pieces share a point, so each one after the first brings at most 4999 new points:
  // 12000 is 5000 + 4999 + 2001, and the last piece holds 2002 with the shared one. With divide at
  // 0 the line stays whole up to 15000 points.
  const Caso casos[] = {
      {5000, 1, {5000}},
      {5001, 1, {5000, 2}},
      {9999, 1, {5000, 5000}},
      {12000, 1, {5000, 5000, 2002}},
      {12000, 0, {12000}},
      {6000, 0, {6000}},
      {15000, 0, {15000}},
      // The reader refuses more than 15000 points: always divided.
      {15001, 0, {5000, 5000, 5000, 4}},
      {1, 1, {1}},
  };
  for (const Caso& c : casos) {
    const CLinea<int> l = Larga<int>(c.puntos);
    const std::string bytes =
        Bytes([&](CFile* f) { l.Write(f, 100, 0, BinarioEntero, c.divide, nullptr, nullptr, nullptr, nullptr); });
    vexo::LoadEnd fin;
    const std::vector<vexo::Record> r = Lee(bytes, &fin);
    EXPECT_FALSE(fin.damaged()) << c.puntos;
    ASSERT_EQ(r.size(), c.registros.size()) << c.puntos;
    int primero = 0;
    for (std::size_t k = 0; k < r.size(); ++k) {
      EXPECT_EQ(static_cast<int>(r[k].points.size()), c.registros[k]);
      EXPECT_EQ(r[k].points.front().x, primero);  // each piece starts at the last point before
      // The next piece repeats the last point of this one: for 12000 points they start at 0, 4999
      // and 9998.
      primero += c.registros[k] - 1;
      ASSERT_EQ(r[k].links.size(), 2u);
      EXPECT_EQ(vexo::code_text(r[k].links[0]), "SEGUN");
      EXPECT_EQ(r[k].links[1].mslink, 77);
      EXPECT_EQ(r[k].header.extents.min_x, r[k].points.front().x);  // its own box
      EXPECT_EQ(r[k].header.extents.max_y, r[k].points.back().y);
      EXPECT_EQ(vexo::code_text(r[k].header), "123");
    }
    EXPECT_EQ(r.back().points.back().x, c.puntos - 1);
    ExpectVolcadoIdentico(bytes);
  }
}

TEST(LineaEscritura, RecordBytes) {
  CLinea<int> l = prueba::Linea<int>({{1, 2, 3}, {-4, 5, -6}}, "1234567");
  l.InsertaAtr(CAtrVexo(1, 0, "ABCDEFG"));
  l.SetEstado(' ');
  const std::string bytes =
      Bytes([&](CFile* f) { l.Write(f, 100, 0, BinarioEntero, 1, nullptr, nullptr, nullptr, nullptr); });
  // The lengths are given because the text holds zero bytes, at which a plain literal would end.
  // The box comes ahead of the points, least x, y, z and then greatest: -4, 2, -6 and 1, 5, 3.
  // Both seven-character codes are cut to six. The second literal is split before ABCDEF because
  // the hex escape would swallow those letters as digits.
  const std::string esperado = std::string("C 123456\0\x01\x02\x00", 12) +
                               prueba::I32({-4, 2, -6, 1, 5, 3, 0, 0, 0, 1, 2, 3, -4, 5, -6}) +
                               std::string("\x01\x00\x00\x00\x00\x00" "ABCDEF", 12);
  EXPECT_EQ(bytes, esperado);
  vexo::LoadEnd fin;
  const auto r = Lee(bytes, &fin);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].header.status, ' ');
  ExpectVolcadoIdentico(bytes);
}

TEST(LineaEscritura, FlavoursAndRefusals) {
  const CLinea<int> l = Larga<int>(6000);
  const std::string real =
      Bytes([&](CFile* f) { l.Write(f, 100, 0, BinarioReal, 1, nullptr, nullptr, nullptr, nullptr); });
  // Reals are not divided at 5000 points though divide is 1: 84 bytes, plus 24 for each point and
  // 12 for each link, make 144108.
  EXPECT_EQ(real.size(), 84u + 24u * 6000 + 12u * 2);  // one record
  for (CTipoFichero t : {TextoCodigos, TextoCodigosBis, TextoColumnas, BinarioPlantilla, BinarioNativo, TextoPlano})
    EXPECT_EQ(Bytes([&](CFile* f) { l.Write(f, 100, 0, t, 1, nullptr, nullptr, nullptr, nullptr); }), "") << t;
  const CLinea<int> vacia("A");
  EXPECT_EQ(Bytes([&](CFile* f) { vacia.Write(f, 100, 0, BinarioEntero, 1, nullptr, nullptr, nullptr, nullptr); }), "");
  CLinea<int> enlaces = prueba::Linea<int>({{0, 0}, {1, 1}});
  // 256 links are too many for a record, and Write must throw rather than drop some.
  for (int i = 0; i < 256; ++i) enlaces.InsertaAtr(CAtrVexo(3, i, ""));
  std::string escrito = "x";
  EXPECT_THROW(escrito = Bytes([&](CFile* f) {
                 enlaces.Write(f, 100, 0, BinarioEntero, 1, nullptr, nullptr, nullptr, nullptr);
               }),
               std::length_error);
  // The double twin writes its values in hundredths of the scale.
  const CLinea<double> d(prueba::Linea<double>({{0.01, 0.02, 0.03}, {1, 2, 3}}));
  // With scale 1 the values are multiplied by 100: x = 1 is read back as 100 and z = 0.03 as 3.
  const std::string bd =
      Bytes([&](CFile* f) { d.Write(f, 1, 0, BinarioEntero, 1, nullptr, nullptr, nullptr, nullptr); });
  const auto r = Lee(bd, nullptr);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].points[1].x, 100);
  EXPECT_EQ(r[0].points[0].z, 3);
}
