/*
 * Compares the bytes a header record puts in a file with hand-built strings, for the int twin and
 * the double twin. A header grown with Nuevo is written through the CFile that Bytes supplies, and
 * the result must be a 12-byte prefix followed by the extents. The last test chains header, zero
 * words, points and links into one record and hands the bytes to the vexo reader, so writer and
 * reader are held to one layout.
 */
#include "cab_vexo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "atr_vexo.h"
#include "ayuda_ficheros.h"
#include "punto.h"
#include "vexo/codec.h"

using namespace Nodera;
using prueba::Bytes;
using prueba::F64;
using prueba::I32;

namespace {

CCabVexo<int> Cabecera(const std::string& codigo) {
  CCabVexo<int> c(CTipoDat::Grafico, codigo);
  c.Nuevo(CCoor3D<int>(-100, 200, 5));
  c.Nuevo(CCoor3D<int>(300, 400, 15));
  return c;
}

}  // namespace

TEST(CabVexo, HeaderBytesPerFlavour) {
  // The length 12 is spelled out because the literal holds NULs, at which a plain C string would
  // end.
  const std::string prefijo("C=nuevo\0\0\0\0\0", 12);
  const CCabVexo<int> vacia;
  // Without points the box is inside out, minima at INT_MAX and maxima at INT_MIN, and is written
  // that way.
  EXPECT_EQ(Bytes([&](CFile* f) { vacia.Write(f, 100, 0, 0, BinarioEntero); }),
            prefijo + I32({INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN}));

  const CCabVexo<int> c = Cabecera("INTERNAS");
  // INTERNAS is cut to six characters; a NUL follows, then the link count 2 in one byte and the
  // point count 5 in two, low byte first.
  const std::string pref("C=INTERN\0\x02\x05\x00", 12);
  EXPECT_EQ(Bytes([&](CFile* f) { c.Write(f, 100, 2, 5, BinarioEntero); }),
            pref + I32({-100, 200, 5, 300, 400, 15}));
  EXPECT_EQ(Bytes([&](CFile* f) { c.Write(f, 100, 2, 5, BinarioNativo); }),
            pref + I32({-100, 200, 5, 300, 400, 15}));
  // This flavour divides by the scale: -100 / 100 = -1 and 5 / 100 = 0.05.
  EXPECT_EQ(Bytes([&](CFile* f) { c.Write(f, 100, 2, 5, BinarioReal); }),
            pref + F64({-1, 2, 0.05, 3, 4, 0.15}));
  EXPECT_EQ(Bytes([&](CFile* f) { c.Write(f, 100, 2, 5, TextoColumnas); }, true),
            pref + "      -1.00\t        2.00\t    0.05\r\n       3.00\t        4.00\t    0.15\r\n");
  // A flavour with no form for coordinates still gets its prefix, but no extents after it.
  EXPECT_EQ(Bytes([&](CFile* f) { c.Write(f, 100, 2, 5, static_cast<CTipoFichero>(5)); }, true), pref);

  // The double twin at scale 100 writes the same drawing-file bytes.
  const CCabVexo<double> d(c);
  EXPECT_EQ(Bytes([&](CFile* f) { d.Write(f, 100, 2, 5, BinarioEntero); }),
            Bytes([&](CFile* f) { c.Write(f, 100, 2, 5, BinarioEntero); }));
  // The native flavour stores the twin's own number type undivided, so the extents come out here
  // as doubles and not as 32-bit integers.
  EXPECT_EQ(Bytes([&](CFile* f) { d.Write(f, 100, 2, 5, BinarioNativo); }),
            pref + F64({-100, 200, 5, 300, 400, 15}));
}

TEST(CabVexo, CountsBeyondTheRecordAreRefused) {
  const CCabVexo<int> c = Cabecera("A");
  // Links have one byte, so 255 is the last count accepted. Points have two, so 65535 fits, but
  // the integer flavour stops earlier, at 15000.
  struct Caso {
    unsigned enlaces, puntos;
    CTipoFichero tipo;
    bool acepta;
  } casos[] = {
      {255, 15000, BinarioEntero, true}, {256, 1, BinarioEntero, false},
      {0, 15001, BinarioEntero, false},  {0, 15001, BinarioNativo, true},
      {0, 65535, BinarioReal, true},     {0, 65536, BinarioReal, false},
      {300, 1, TextoCodigos, false},
  };
  for (const Caso& caso : casos) {
    std::string bytes;
    auto escribe = [&] {
      bytes = Bytes([&](CFile* f) { c.Write(f, 100, caso.enlaces, caso.puntos, caso.tipo); },
                    caso.tipo == TextoCodigos);
    };
    if (caso.acepta) {
      EXPECT_NO_THROW(escribe()) << caso.enlaces << "/" << caso.puntos;
    } else {
      EXPECT_THROW(escribe(), std::length_error) << caso.enlaces << "/" << caso.puntos;
    }
  }
}

TEST(CabVexo, ConversionBetweenTwins) {
  CCabVexo<double> d(CTipoDat::Texto, "COTAS");
  d.SetBorrado(true);
  d.Nuevo(CCoor3D<double>(2.5, -2.5, 0));
  d.Nuevo(CCoor3D<double>(4.4, -1, 0.5));
  const CCabVexo<int> i(d);
  EXPECT_TRUE(i.EsTexto());
  EXPECT_TRUE(i.EsBorrado());
  EXPECT_EQ(i.GetCodigo(), "COTAS");
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, while 4.4 in Max gives 4.
  EXPECT_EQ(i.Min, CCoor3D<int>(3, -3, 0));
  EXPECT_EQ(i.Max, CCoor3D<int>(4, -1, 1));
  CCabVexo<double> atras;
  atras = i;
  // The way back cannot restore 2.5: the fraction was lost in the int twin.
  EXPECT_EQ(atras.Min, CCoor3D<double>(3, -3, 0));
  EXPECT_EQ(atras.GetCodigo(), "COTAS");
}

// A whole line record assembled from the library's writers (header, the
// three zero words, points, links) loads through the drawing-file codec.
TEST(CabVexo, RecordLoadsThroughTheDrawingFileCodec) {
  const std::vector<CPunto<int>> puntos = {{10, 20, 30, 0}, {-5, 7, 9, 0}, {100, -200, 0, 0}};
  const std::vector<CAtrVexo> enlaces = {{1, 0, "654321"}, {4, 77, ""}, {1, 0, "12"}};
  CCabVexo<int> c(CTipoDat::Grafico, "FINASD");
  // The extents must come from these same points, because the loaded header is compared with
  // point_extents below.
  for (const auto& p : puntos) c.Nuevo(p);

  const std::string bytes = Bytes([&](CFile* f) {
    c.Write(f, 100, static_cast<unsigned>(enlaces.size()), static_cast<unsigned>(puntos.size()),
            BinarioEntero);
    // A coordinate at the origin serves as the three zero words: three 32-bit zeros, which the
    // reader returns in header.words.
    CCoor3D<int>(0, 0, 0).Write(f, 100, 0, BinarioEntero, 0);
    for (const auto& p : puntos) p.Write(f, 100, 0, BinarioEntero, 0);
    for (const auto& a : enlaces) a.Write(f);
  });

  const std::vector<unsigned char> datos(bytes.begin(), bytes.end());
  vexo::LoadEnd fin;
  const std::vector<vexo::Record> registros = vexo::read_records(datos, &fin);
  EXPECT_FALSE(fin.damaged());
  ASSERT_EQ(registros.size(), 1u);
  const vexo::Record& r = registros[0];
  EXPECT_EQ(r.header.kind, 'C');
  EXPECT_EQ(r.header.status, '=');
  EXPECT_EQ(vexo::code_text(r.header), "FINASD");
  EXPECT_EQ(r.header.extents, vexo::point_extents(r.points));
  EXPECT_EQ(r.header.words[0], 0);
  EXPECT_EQ(r.header.words[2], 0);
  ASSERT_EQ(r.points.size(), puntos.size());
  for (std::size_t i = 0; i < puntos.size(); ++i)
    EXPECT_EQ(r.points[i], (vexo::Point{puntos[i].x, puntos[i].y, puntos[i].z}));
  ASSERT_EQ(r.links.size(), enlaces.size());
  for (std::size_t i = 0; i < enlaces.size(); ++i) {
    EXPECT_EQ(r.links[i].table, enlaces[i].tabla);
    EXPECT_EQ(r.links[i].mslink, enlaces[i].registro);
    EXPECT_EQ(vexo::code_text(r.links[i]), enlaces[i].texto);  // all 6 characters kept
  }
}
