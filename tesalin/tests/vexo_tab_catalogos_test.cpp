// The built-in catalogues: contents, order and the Windows-1252 mnemonics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexo_tab.h"
#include "vfs/codepage.h"

using namespace Nodera;

namespace {

// One expected row. It has no fields for visibility or the deleted mark, because Compara asks the
// same of every row: visible and live.
struct Esperado {
  const char* codigo;
  char tipo;
  unsigned color;
  int grosor, estilo;
  const char* nemotecnico;  // UTF-8 here; the table holds Windows-1252
};

// Checks the table against the list row by row, so order matters as much as content. The fatal
// check on the count keeps the loop from reading past the end of lista, but it leaves only this
// helper: the calling test goes on with its next line.
void Compara(const CVexoTab& t, const std::vector<Esperado>& lista) {
  ASSERT_EQ(t.Cantidad(), lista.size());
  for (unsigned i = 0; i < t.Cantidad(); ++i) {
    const Esperado& e = lista[i];
    const CElementoVexoTab x = t[i];
    EXPECT_EQ(x.GetCodigo(), e.codigo) << i;
    EXPECT_EQ(x.GetCaracterTipo(), e.tipo) << e.codigo;
    EXPECT_EQ(x.GetColor(), e.color) << e.codigo;
    EXPECT_EQ(x.GetGrosor(), e.grosor) << e.codigo;
    EXPECT_EQ(x.GetEstilo(), e.estilo) << e.codigo;
    EXPECT_EQ(x.EsVisible(), 1) << e.codigo;
    EXPECT_FALSE(x.EsBorrado()) << e.codigo;
    // The bytes must be compared in one encoding: "í" is two bytes in UTF-8 (C3 AD) and one in
    // Windows-1252 (ED), so without the conversion the accented rows would fail.
    EXPECT_EQ(x.GetNemotecnico(), vfs::utf8_to_cp1252(e.nemotecnico)) << e.codigo;
  }
}

// Packs a colour with red in the lowest byte: Rgb(255, 128, 64) is 255 + 32768 + 4194304 =
// 0x4080FF. Each channel must stay within 0 to 255, or it spills into the next one.
constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) { return r + g * 256 + b * 65536; }

// Rows stand in byte order of the code, with 'C' before 'T' where a code has both kinds. Capitals
// come before small letters, so LIMITE precedes Linea and both "nuevo" rows close the list. A row
// added here must keep that order and changes the count of 38 that the tests below expect.
const std::vector<Esperado> kCodigosOrdenados = {
    {"ANGDIS", 'C', Rgb(0, 0, 255), 0, 0, "Observaciones angulares y de distancia"},
    {"ANGULO", 'C', Rgb(0, 255, 0), 0, 0, "Observaciones angulares"},
    {"CAJA", 'C', Rgb(0, 255, 255), 0, 0, "Cajetin"},
    {"COTAS", 'T', Rgb(255, 0, 0), 0, 0, "Texto de cota de punto"},
    {"CRUZ", 'C', Rgb(0, 0, 0), 0, 0, "Símbolo de punto"},
    {"CUNETA", 'C', Rgb(0, 255, 255), 0, 1, "Líneas de cuneta"},
    {"CV", 'C', Rgb(0, 255, 0), 0, 0, "Capa vegetal"},
    {"DISTAN", 'C', Rgb(255, 0, 0), 0, 0, "Observaciones de distancia"},
    {"ERROR", 'C', Rgb(0, 255, 0), 0, 0, "Observaciones de distancia"},
    {"ESCALA", 'T', Rgb(0, 255, 0), 0, 0, "Texto de escala"},
    {"FINAS", 'C', Rgb(255, 128, 64), 0, 0, "Curva de nivel fina"},
    {"FINASD", 'C', Rgb(255, 128, 64), 0, 0, "Curva de nivel fina depresion"},
    {"GUITAR", 'C', Rgb(0, 0, 0), 0, 0, "Líneas de guitarra"},
    {"GUITAR", 'T', Rgb(0, 0, 0), 0, 0, "Textos de guitarra"},
    {"HOJAS", 'C', Rgb(0, 0, 0), 0, 0, "Líneas marco de hojas"},
    {"HOJAS", 'T', Rgb(0, 0, 0), 0, 0, "Textos de marco de hojas"},
    {"INFO", 'T', Rgb(0, 0, 0), 0, 0, "Textos de informacion"},
    {"INTER", 'C', Rgb(70, 0, 0), 0, 1, "Líneas interiores"},
    {"INTERNAS", 'C', Rgb(70, 0, 0), 0, 1, "Líneas interiores de guitarra"},
    {"LIMEXT", 'C', Rgb(255, 0, 0), 0, 0, "Entidad límite exterior"},
    {"LIMINT", 'C', Rgb(255, 0, 0), 0, 0, "Entidad límite interior"},
    {"LIMITE", 'C', Rgb(255, 0, 0), 0, 0, "Entidad límite"},
    {"Linea", 'C', Rgb(255, 0, 0), 0, 0, "Linea"},
    {"MAESTD", 'C', Rgb(128, 64, 0), 2, 0, "Curva de nivel maestra depresion"},
    {"MAESTR", 'C', Rgb(128, 64, 0), 2, 0, "Curva de nivel maestra"},
    {"MARCAS", 'C', Rgb(255, 0, 0), 0, 0, "Marcas"},
    {"MASAS", 'C', Rgb(128, 64, 0), 2, 0, "Linea diagrama de masas"},
    {"PERFIL", 'C', Rgb(128, 64, 0), 2, 0, "Perfil"},
    {"PUNTO", 'C', Rgb(255, 0, 0), 0, 0, "Número de punto"},
    {"PUNTOS", 'C', Rgb(255, 0, 0), 0, 0, "Número de punto"},
    {"RASANT", 'C', Rgb(255, 0, 0), 0, 0, "Línea de rasante"},
    {"Ruptura", 'C', Rgb(255, 0, 0), 0, 0, "Línea de ruptura"},
    {"SUPERF", 'C', Rgb(255, 0, 0), 0, 0, "Línea superficie"},
    {"TERREN", 'C', Rgb(0, 255, 0), 0, 0, "Línea de terreno"},
    {"TEXTOS", 'T', Rgb(0, 0, 0), 0, 0, "Textos genéricos"},
    {"TRIANG", 'C', Rgb(70, 70, 70), 0, 0, "Código de la triangulación"},
    {"nuevo", 'C', Rgb(70, 70, 70), 0, 0, "Código sin determinar"},
    {"nuevo", 'T', Rgb(70, 70, 70), 0, 0, "Código sin determinar"},
};

// In the order of loading, not sorted: by bytes "1-2" would follow "1-1", but here it comes after
// "4-4", at index 4.
const std::vector<Esperado> kEcos = {
    {"1-1", 'C', Rgb(255, 0, 0), 0, 0, "Último [1 de 1]"},
    {"2-2", 'C', Rgb(0, 255, 0), 0, 0, "Último [2 de 2]"},
    {"3-3", 'C', Rgb(0, 0, 255), 0, 0, "Último [3 de 3]"},
    {"4-4", 'C', Rgb(255, 255, 0), 0, 0, "Último [4 de 4]"},
    {"1-2", 'C', Rgb(255, 0, 255), 0, 0, "Penúltimo [1 de 2]"},
    {"2-3", 'C', Rgb(0, 255, 255), 0, 0, "Penúltimo [2 de 3]"},
    {"3-4", 'C', Rgb(255, 128, 0), 0, 0, "Penúltimo [3 de 4]"},
    {"1-3", 'C', Rgb(255, 128, 128), 0, 0, "Antepenúltimo [1 de 3]"},
    {"2-4", 'C', Rgb(128, 255, 0), 0, 0, "Antepenúltimo [2 de 4]"},
    {"1-4", 'C', Rgb(128, 255, 128), 0, 0, "Primero [1 de 4]"},
};

// Also in the order of loading, which here is numeric: a byte sort would move "10", "11" and "12"
// to just after "1".
const std::vector<Esperado> kClases = {
    {"0", 'C', Rgb(255, 0, 0), 0, 0, "Creado o nunca clasificado"},
    {"1", 'C', Rgb(0, 255, 0), 0, 0, "Sin clasificar"},
    {"2", 'C', Rgb(0, 0, 255), 0, 0, "Suelo"},
    {"3", 'C', Rgb(255, 255, 0), 0, 0, "Vegetación baja"},
    {"4", 'C', Rgb(255, 0, 255), 0, 0, "Vegetación media"},
    {"5", 'C', Rgb(0, 255, 255), 0, 0, "Vegetación alta"},
    {"6", 'C', Rgb(255, 128, 0), 0, 0, "Edificación"},
    {"7", 'C', Rgb(255, 128, 128), 0, 0, "Punto bajo (ruido)"},
    {"8", 'C', Rgb(128, 255, 0), 0, 0, "Punto clave modelo (mass point)"},
    {"9", 'C', Rgb(128, 255, 128), 0, 0, "Agua"},
    {"10", 'C', Rgb(128, 0, 255), 0, 0, "Reservado"},
    {"11", 'C', Rgb(128, 255, 255), 0, 0, "Reservado"},
    {"12", 'C', Rgb(128, 128, 255), 0, 0, "Punto solapado"},
};

}  // namespace

// Loads the codes into an empty table, which must come out sorted and flagged so. The lookup then
// goes from code and kind to an index, and from the index to the entry.
TEST(Catalogos, CodesSortedAndMarkedOrdered) {
  CVexoTab t;
  t.CargaCodigosPorDefecto();
  EXPECT_TRUE(t.HayOrden());
  Compara(t, kCodigosOrdenados);
  EXPECT_EQ(t[t.Busca("FINAS", CTipoDat::Grafico)].GetColor(), 0x4080FFu);

  t.CargaCodigosPorDefecto();  // every entry is a duplicate now
  EXPECT_EQ(t.Cantidad(), 38u);
}

// A live entry with the code and kind of a built-in one wins over it: the load leaves the earlier
// FINAS alone and adds the other 37, which again makes 38.
TEST(Catalogos, ExistingLiveEntriesKeepTheirValues) {
  CVexoTab t;
  t.Inserta(CElementoVexoTab(CTipoDat::Grafico, "FINAS", 1, 2, 3, 9, 9, "propio"), false);
  t.CargaCodigosPorDefecto();
  EXPECT_EQ(t.Cantidad(), 38u);
  const CElementoVexoTab finas = t[t.Busca("FINAS", CTipoDat::Grafico)];
  EXPECT_EQ(finas.GetNemotecnico(), "propio");
  EXPECT_EQ(finas.GetGrosor(), 9);
}

// Unlike the codes, these two catalogues are not sorted on loading, so the row positions are part
// of what is tested.
TEST(Catalogos, ReturnsAndClassesInInsertionOrder) {
  CVexoTab t;
  t.CargaEcoPorDefecto();
  EXPECT_FALSE(t.HayOrden());
  Compara(t, kEcos);
  EXPECT_EQ(t.Busca("1-2", CTipoDat::Grafico), 4);

  // A second, empty table, since Compara needs the classes alone, starting at index 0.
  CVexoTab c;
  c.CargaClasificacionesPorDefecto();
  Compara(c, kClases);

  // Loading adds to what the table already holds. The two catalogues share no code ("1" is not
  // "1-1"), so 10 returns and 13 classes give 23.
  t.CargaClasificacionesPorDefecto();
  EXPECT_EQ(t.Cantidad(), 23u);
}
