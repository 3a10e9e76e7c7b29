/*
 * Checks the kind, status and code of an entity, the matching of codes against patterns, and the
 * 12-byte records written for an entity and for a link. Setting a code refuses patterns, so they
 * serve to select entities and do not replace a code already held. The byte cases compare the
 * whole output, which pins field widths, zero filling and byte order together; changing any of
 * these changes the file format.
 */
#include "tipo_dat.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "atr_vexo.h"
#include "ayuda_ficheros.h"

using namespace Nodera;
using prueba::Bytes;

// Either argument may hold the pattern. A ? stands for exactly one character, and * accepts
// whatever is left, even nothing; text after the * is not compared, so "1*9" takes "1234". Empty
// codes are not symmetric: "*" matches "" but "" does not match "*", and two empty codes do not
// match.
TEST(CoincideCodigo, PatternTable) {
  struct Caso {
    const char* primero;
    const char* segundo;
    bool esperado;
  } casos[] = {
      {"12*", "12", true},      {"12*", "123", true},   {"12*", "12345", true},
      {"1?3", "123", true},     {"1?3", "13", false},   {"1?3", "1234", false},
      {"*", "ABC", true},       {"*", "", true},        {"12", "123", false},
      {"", "", false},          {"", "*", false},       {"1*9", "1234", true},
      {"123", "12*", true},     {"123", "1?3", true},   {"12", "12", true},
      {"ab", "AB", false},      {"12", "", false},      {"", "12", false},
      {"FINAS", "*", true},     {"12", "12*", true},    {"123", "12", false},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(CoincideCodigo(c.primero, c.segundo), c.esperado) << c.primero << " / " << c.segundo;
}

TEST(TipoDat, ConstructionKindStatusAndCode) {
  const CTipoDat defecto;
  EXPECT_TRUE(defecto.EsGrafico());
  EXPECT_FALSE(defecto.EsBorrado());
  EXPECT_EQ(defecto.GetCodigo(), "nuevo");

  CTipoDat t(CTipoDat::Texto, "");
  EXPECT_TRUE(t.EsTexto());
  EXPECT_EQ(t.GetEstado(), '=');
  EXPECT_EQ(t.GetCodigo(), "nuevo");
  EXPECT_EQ(t.GetTipo(), CTipoDat::Texto);

  t.SetBorrado(true);
  EXPECT_EQ(t.GetEstado(), ' ');
  EXPECT_TRUE(t.EsBorrado());
  t.SetBorrado(false);
  EXPECT_EQ(t.GetEstado(), '=');
  // A status need not be the blank that SetBorrado writes to count as deleted.
  t.SetEstado('x');
  EXPECT_TRUE(t.EsBorrado());

  // A refused pattern leaves the earlier code in place and raises no error.
  t.SetCodigo("12*");
  EXPECT_EQ(t.GetCodigo(), "nuevo");
  t.SetCodigo("1?");
  EXPECT_EQ(t.GetCodigo(), "nuevo");
  t.SetCodigo("1234567");
  EXPECT_EQ(t.GetCodigo(), "1234567");
  // Copying a code from another entity obeys the same refusal and leaves the kind alone, so t is
  // still a text afterwards.
  t.SetCodigo(CTipoDat(CTipoDat::Grafico, "AB*"));
  EXPECT_EQ(t.GetCodigo(), "1234567");
  t.SetCodigo(CTipoDat(CTipoDat::Grafico, "ABC"));
  EXPECT_EQ(t.GetCodigo(), "ABC");
  EXPECT_TRUE(t.EsTexto());

  // A value outside the known kinds is ignored.
  t.SetTipo(static_cast<CTipoDat::CTipoEntidad>(5));
  EXPECT_TRUE(t.EsTexto());
  t.SetTipo(CTipoDat::Grafico);
  EXPECT_TRUE(t.EsGrafico());
}

TEST(TipoDat, ComparisonsAndPatterns) {
  const CTipoDat linea(CTipoDat::Grafico, "FINAS"), texto(CTipoDat::Texto, "FINAS");
  EXPECT_FALSE(linea.ComparaCodigo(""));
  EXPECT_TRUE(linea.ComparaCodigo("*"));
  EXPECT_TRUE(linea.ComparaCodigo("FIN*"));
  // The codes are equal here, but the kinds differ, and that alone prevents a match.
  EXPECT_FALSE(linea.ComparaCodigo(texto));
  EXPECT_TRUE(linea.ComparaCodigo(CTipoDat(CTipoDat::Grafico, "FINAS")));

  EXPECT_TRUE(linea < texto);
  EXPECT_FALSE(texto < linea);
  EXPECT_TRUE(CTipoDat(CTipoDat::Grafico, "LIMITE") < CTipoDat(CTipoDat::Grafico, "Linea"));
  CTipoDat borrada = linea;
  borrada.SetBorrado(true);
  // A deleted entity differs from its live twin, yet neither sorts before the other. Code that
  // takes "neither is less" to mean equal would confuse the two.
  EXPECT_FALSE(borrada == linea);
  EXPECT_FALSE(borrada < linea);
  EXPECT_FALSE(linea < borrada);
}

TEST(TipoDat, RecordPrefixBytes) {
  struct Caso {
    const char* nombre;
    CTipoDat dat;
    unsigned enlaces, puntos;
    std::string esperado;
  } casos[] = {
      {"default", CTipoDat(), 0, 0, std::string("C=nuevo\0\0\0\0\0", 12)},
      {"text, counts", CTipoDat(CTipoDat::Texto, "ABC"), 3, 0x1234,
       std::string("T=ABC\0\0\0\0\x03\x34\x12", 12)},
      {"long code cut", CTipoDat(CTipoDat::Grafico, "1234567"), 255, 65535,
       std::string("C=123456\0\xFF\xFF\xFF", 12)},
  };
  // The prefix is the kind letter, the status, seven bytes of code ending in at least one zero,
  // one byte of links and two of points, low byte first: 0x1234 is written 34 12. A longer code
  // loses its tail only in the file.
  for (const Caso& c : casos)
    EXPECT_EQ(Bytes([&](CFile* f) { c.dat.Write(f, c.enlaces, c.puntos); }), c.esperado) << c.nombre;

  // Counts the record cannot hold are refused and nothing is written.
  for (std::pair<unsigned, unsigned> cuenta : {std::pair{256u, 0u}, std::pair{0u, 65536u}}) {
    std::string escrito = "x";
    // Each count is one past what its field holds; cut to one or two bytes, 256 and 65536 would
    // both read back as 0.
    EXPECT_THROW(escrito = Bytes([&](CFile* f) { CTipoDat().Write(f, cuenta.first, cuenta.second); }),
                 std::length_error);
  }
}

TEST(AtrVexo, OrderEqualityAndLinkBytes) {
  const CAtrVexo a(1, 7, "abc");
  EXPECT_TRUE(a < CAtrVexo(1, 8, ""));
  // Order looks at the two numbers only, equality at the text too, so these links are unequal
  // though neither is less.
  EXPECT_FALSE(a < CAtrVexo(1, 7, "xyz"));
  EXPECT_FALSE(CAtrVexo(1, 7, "xyz") < a);
  EXPECT_FALSE(a == CAtrVexo(1, 7, "xyz"));
  EXPECT_TRUE(a != CAtrVexo(1, 7, "xyz"));
  EXPECT_TRUE(CAtrVexo(-2, 9, "") < CAtrVexo(1, -5, ""));
  EXPECT_EQ(CAtrVexo().tabla, 0);

  // Two bytes, four bytes and six of text, low byte first: 258 is 02 01 00 00. Six characters fill
  // the text with no closing zero. The literals are split before the digits because a hex escape
  // would otherwise swallow them.
  struct Caso {
    CAtrVexo atr;
    std::string esperado;
  } casos[] = {
      {CAtrVexo(1, 7, "12345"), std::string("\x01\x00\x07\x00\x00\x00" "12345\0", 12)},
      {CAtrVexo(1, 7, "123456"), std::string("\x01\x00\x07\x00\x00\x00" "123456", 12)},
      {CAtrVexo(-1, -2, "1234567"), std::string("\xFF\xFF\xFE\xFF\xFF\xFF" "123456", 12)},
      {CAtrVexo(3, 258, ""), std::string("\x03\x00\x02\x01\x00\x00\0\0\0\0\0\0", 12)},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Bytes([&](CFile* f) { c.atr.Write(f); }), c.esperado) << c.atr.texto;
}
