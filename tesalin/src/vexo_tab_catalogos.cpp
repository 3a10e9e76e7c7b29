// The built-in catalogues of the code table. Mnemonics are Windows-1252 bytes.
#include "vexo_tab.h"

namespace Nodera {

namespace {

// Holds three built-in lists of table entries as constant rows and loads them into a table on
// request. Each public loader passes its own list to one shared template, which turns every row
// into an element and offers it to the table's Inserta. Nothing is cleared first, so a load adds
// to what the table already holds, and a row whose code and kind are already live there is passed
// over. Only the general code list is loaded sorted; the other two go in unsorted.
struct EntradaCatalogo {
  const char* codigo;
  CTipoDat::CTipoEntidad tipo;
  int rojo, verde, azul;
  int grosor, estilo, visible;
  const char* nemotecnico;
};

// The kind is part of an entry's identity, so switching a row between L and T makes a different
// entry rather than changing the old one.
constexpr CTipoDat::CTipoEntidad L = CTipoDat::Grafico;
constexpr CTipoDat::CTipoEntidad T = CTipoDat::Texto;

// GUITAR, HOJAS and nuevo each appear twice, once per kind, and both rows are kept because the
// duplicate test looks at code and kind together. Literals are split after an escape because a hex
// escape swallows every hex digit that follows: in "C\xF3" "digo" an unsplit d would be read as
// part of the number.
constexpr EntradaCatalogo kCodigos[] = {
    {"ANGULO", L, 0, 255, 0, 0, 0, 1, "Observaciones angulares"},
    {"ANGDIS", L, 0, 0, 255, 0, 0, 1, "Observaciones angulares y de distancia"},
    {"CV", L, 0, 255, 0, 0, 0, 1, "Capa vegetal"},
    {"CAJA", L, 0, 255, 255, 0, 0, 1, "Cajetin"},
    {"COTAS", T, 255, 0, 0, 0, 0, 1, "Texto de cota de punto"},
    {"CUNETA", L, 0, 255, 255, 0, 1, 1, "L\xED" "neas de cuneta"},
    {"CRUZ", L, 0, 0, 0, 0, 0, 1, "S\xED" "mbolo de punto"},
    {"DISTAN", L, 255, 0, 0, 0, 0, 1, "Observaciones de distancia"},
    {"ERROR", L, 0, 255, 0, 0, 0, 1, "Observaciones de distancia"},
    {"ESCALA", T, 0, 255, 0, 0, 0, 1, "Texto de escala"},
    {"FINAS", L, 255, 128, 64, 0, 0, 1, "Curva de nivel fina"},
    {"FINASD", L, 255, 128, 64, 0, 0, 1, "Curva de nivel fina depresion"},
    {"GUITAR", L, 0, 0, 0, 0, 0, 1, "L\xED" "neas de guitarra"},
    {"GUITAR", T, 0, 0, 0, 0, 0, 1, "Textos de guitarra"},
    {"HOJAS", L, 0, 0, 0, 0, 0, 1, "L\xED" "neas marco de hojas"},
    {"HOJAS", T, 0, 0, 0, 0, 0, 1, "Textos de marco de hojas"},
    {"INFO", T, 0, 0, 0, 0, 0, 1, "Textos de informacion"},
    {"INTER", L, 70, 0, 0, 0, 1, 1, "L\xED" "neas interiores"},
    {"INTERNAS", L, 70, 0, 0, 0, 1, 1, "L\xED" "neas interiores de guitarra"},
    {"LIMITE", L, 255, 0, 0, 0, 0, 1, "Entidad l\xED" "mite"},
    {"LIMEXT", L, 255, 0, 0, 0, 0, 1, "Entidad l\xED" "mite exterior"},
    {"LIMINT", L, 255, 0, 0, 0, 0, 1, "Entidad l\xED" "mite interior"},
    {"Linea", L, 255, 0, 0, 0, 0, 1, "Linea"},
    {"MAESTR", L, 128, 64, 0, 2, 0, 1, "Curva de nivel maestra"},
    {"MAESTD", L, 128, 64, 0, 2, 0, 1, "Curva de nivel maestra depresion"},
    {"MARCAS", L, 255, 0, 0, 0, 0, 1, "Marcas"},
    {"MASAS", L, 128, 64, 0, 2, 0, 1, "Linea diagrama de masas"},
    {"nuevo", L, 70, 70, 70, 0, 0, 1, "C\xF3" "digo sin determinar"},
    {"nuevo", T, 70, 70, 70, 0, 0, 1, "C\xF3" "digo sin determinar"},
    {"PERFIL", L, 128, 64, 0, 2, 0, 1, "Perfil"},
    {"PUNTO", L, 255, 0, 0, 0, 0, 1, "N\xFA" "mero de punto"},
    {"PUNTOS", L, 255, 0, 0, 0, 0, 1, "N\xFA" "mero de punto"},
    {"RASANT", L, 255, 0, 0, 0, 0, 1, "L\xED" "nea de rasante"},
    {"Ruptura", L, 255, 0, 0, 0, 0, 1, "L\xED" "nea de ruptura"},
    {"SUPERF", L, 255, 0, 0, 0, 0, 1, "L\xED" "nea superficie"},
    {"TERREN", L, 0, 255, 0, 0, 0, 1, "L\xED" "nea de terreno"},
    {"TEXTOS", T, 0, 0, 0, 0, 0, 1, "Textos gen\xE9" "ricos"},
    {"TRIANG", L, 70, 70, 70, 0, 0, 1, "C\xF3" "digo de la triangulaci\xF3" "n"},
};

// A code "k-n" reads as k of n, and the rows cover every pair up to 4, grouped by distance from
// the last: 4-4 is the last, 3-4 one before it, 2-4 two before it.
constexpr EntradaCatalogo kEcos[] = {
    {"1-1", L, 255, 0, 0, 0, 0, 1, "\xDA" "ltimo [1 de 1]"},
    {"2-2", L, 0, 255, 0, 0, 0, 1, "\xDA" "ltimo [2 de 2]"},
    {"3-3", L, 0, 0, 255, 0, 0, 1, "\xDA" "ltimo [3 de 3]"},
    {"4-4", L, 255, 255, 0, 0, 0, 1, "\xDA" "ltimo [4 de 4]"},
    {"1-2", L, 255, 0, 255, 0, 0, 1, "Pen\xFA" "ltimo [1 de 2]"},
    {"2-3", L, 0, 255, 255, 0, 0, 1, "Pen\xFA" "ltimo [2 de 3]"},
    {"3-4", L, 255, 128, 0, 0, 0, 1, "Pen\xFA" "ltimo [3 de 4]"},
    {"1-3", L, 255, 128, 128, 0, 0, 1, "Antepen\xFA" "ltimo [1 de 3]"},
    {"2-4", L, 128, 255, 0, 0, 0, 1, "Antepen\xFA" "ltimo [2 de 4]"},
    {"1-4", L, 128, 255, 128, 0, 0, 1, "Primero [1 de 4]"},
};

// Rows run in numeric order of their codes, which are strings: compared as text, "10" would come
// before "2".
constexpr EntradaCatalogo kClasificaciones[] = {
    {"0", L, 255, 0, 0, 0, 0, 1, "Creado o nunca clasificado"},
    {"1", L, 0, 255, 0, 0, 0, 1, "Sin clasificar"},
    {"2", L, 0, 0, 255, 0, 0, 1, "Suelo"},
    {"3", L, 255, 255, 0, 0, 0, 1, "Vegetaci\xF3" "n baja"},
    {"4", L, 255, 0, 255, 0, 0, 1, "Vegetaci\xF3" "n media"},
    {"5", L, 0, 255, 255, 0, 0, 1, "Vegetaci\xF3" "n alta"},
    {"6", L, 255, 128, 0, 0, 0, 1, "Edificaci\xF3" "n"},
    {"7", L, 255, 128, 128, 0, 0, 1, "Punto bajo (ruido)"},
    {"8", L, 128, 255, 0, 0, 0, 1, "Punto clave modelo (mass point)"},
    {"9", L, 128, 255, 128, 0, 0, 1, "Agua"},
    {"10", L, 128, 0, 255, 0, 0, 1, "Reservado"},
    {"11", L, 128, 255, 255, 0, 0, 1, "Reservado"},
    {"12", L, 128, 128, 255, 0, 0, 1, "Punto solapado"},
};

// Taking the array by reference lets N be deduced, so a row added to a list needs no count
// updated.
template <std::size_t N>
void Carga(CVexoTab& tabla, const EntradaCatalogo (&lista)[N], bool ordenar) {
  for (const EntradaCatalogo& e : lista) {
    // The constructor takes the mnemonic before the visible flag, the reverse of the row's order.
    // MAESTR's 2, 0, 1 thus becomes width 2, style 0, visible 1.
    tabla.Inserta(CElementoVexoTab(e.tipo, e.codigo, e.rojo, e.verde, e.azul, e.grosor, e.estilo,
                                   e.nemotecnico, e.visible),
                  ordenar);
  }
}

}  // namespace

// Sorting takes in entries already in the table too, so the order of the rows in the list does not
// matter.
void CVexoTab::CargaCodigosPorDefecto() { Carga(*this, kCodigos, true); }

// Passing false keeps the load from sorting by code, which would break up the grouping by distance
// from the last.
void CVexoTab::CargaEcoPorDefecto() { Carga(*this, kEcos, false); }

void CVexoTab::CargaClasificacionesPorDefecto() { Carga(*this, kClasificaciones, false); }

}  // namespace Nodera
