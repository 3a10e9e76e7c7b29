/*
 * Exercises the drawing container from insertion to file output, mostly on the small sample that
 * Muestra builds. Entities go in through Inserta or Modifica, which keep counts, extents and the
 * sort mark up to date in different ways, and the tests pin down those differences. The file tests
 * write a drawing into a temporary folder, read the bytes back and decode them into records. Real
 * coordinates become integer drawing units by multiplying by the precision, which a drawing either
 * owns or shares with others.
 */
#include "dibujo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "test_support.h"
#include "vexo/codec.h"
#include "vexotext/vexotext.h"

using namespace Nodera;
using prueba::Linea;

namespace {

// The code is separate from the displayed string, so two labels can share the code "T" and differ
// only in text.
CTexto<int> Rotulo(const std::string& s, const std::string& codigo = "T") {
  return CTexto<int>(CCoor3D<int>(0, 0, 0), s, codigo, 9, 0, 0, CTexto<int>::Principio,
                     CTexto<int>::Base);
}

// Three live lines, a point feature and a text.
CDibujo<int> Muestra(const CDataSemilla* semilla = nullptr) {
  // The lines hold 2 + 3 + 1 + 2 = 8 points and span x -1 to 20, y -5 to 10 and z 0 to 9. Many
  // tests below rely on these numbers and on the codes 12, 120, 1234 and 13, which the wildcard
  // patterns tell apart.
  CDibujo<int> d(semilla);
  d.Inserta(Linea<int>({{0, 0}, {10, 10}}, "12"));
  d.Inserta(Linea<int>({{5, 5}, {20, -5}, {7, 7}}, "120"));
  d.Inserta(Linea<int>({{3, 3, 9}}, "1234"));
  d.Inserta(Rotulo("ii", "12"));  // box x 0-6, y 0-9
  d.Inserta(Linea<int>({{-1, -1}, {1, 1}}, "13"));
  return d;
}

std::string Lee(const std::string& ruta) { return testsupport::read_file(ruta); }

std::vector<vexo::Record> Registros(const std::string& bytes) {
  // The cast only views the same bytes as unsigned; the string must stay alive while they are
  // decoded.
  return vexo::read_records({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

}  // namespace

TEST(Dibujo, PrecisionAndOwnership) {
  EXPECT_EQ(CDibujo<int>().Precision(), 100.0);
  EXPECT_EQ(CDibujo<double>().Precision(), 1.0);
  CDataSemilla tres(3);
  CDibujo<int> d(&tres);
  // The precision is ten to the number of decimals: 3 gives 1000, and -2 below gives 0.01.
  EXPECT_EQ(d.Precision(), 1000.0);
  // The drawing holds the caller's own address, not a copy, so a shared seed must live as long as
  // the drawing uses it.
  EXPECT_EQ(d.Semilla(), &tres);
  CDataSemilla menos(-2);
  d.SetSemilla(&menos);
  EXPECT_DOUBLE_EQ(d.Precision(), 0.01);
  // Given the precision it already owns, the drawing keeps it.
  CDibujo<int> propio;
  const CDataSemilla* suya = propio.Semilla();
  propio.SetSemilla(suya);
  EXPECT_EQ(propio.Semilla(), suya);
  EXPECT_EQ(propio.Precision(), 100.0);
  // Copies of an owned precision are owned copies; shared ones stay shared.
  const CDibujo<int> copia(propio);
  EXPECT_NE(copia.Semilla(), suya);
  EXPECT_EQ(copia.Precision(), 100.0);
  const CDibujo<int> compartida(d);
  EXPECT_EQ(compartida.Semilla(), &menos);
}

TEST(Dibujo, InsertCountsAndExtents) {
  CDibujo<int> d = Muestra();
  EXPECT_EQ(d.CantidadTotal(), 5u);
  EXPECT_EQ(d.CantidadLineas(), 3u);
  EXPECT_EQ(d.CantidadPuntos(), 1u);
  EXPECT_EQ(d.CantidadTextos(), 1u);
  EXPECT_EQ(d.CantidadBorrados(), 0u);
  // The point feature adds its one point to the total, while the text adds none.
  EXPECT_EQ(d.CantidadTotalPuntosDeLineas(), 8u);
  EXPECT_EQ(d.GetMaximasInt().Max.x, 20);
  EXPECT_EQ(d.GetMaximasInt().Min.y, -5);
  EXPECT_EQ(d.GetMaximasInt().Max.z, 9);
  // A line without points and a text without characters are refused, and the drawing stays as it
  // was.
  EXPECT_FALSE(d.Inserta(CLinea<int>("9")));
  EXPECT_FALSE(d.Inserta(Rotulo("")));
  CLinea<int> borrada = Linea<int>({{100, 100}, {200, 200}}, "9");
  borrada.SetEstado('x');
  // Sorted first so that the insertion below has a sort mark to reset.
  d.Sort(0, true);
  EXPECT_TRUE(d.Inserta(borrada));
  EXPECT_EQ(d.HayOrden(), 0u);
  EXPECT_EQ(d[5]->GetEstado(), ' ');  // stored with a blank status
  EXPECT_EQ(d.CantidadBorrados(), 1u);
  EXPECT_EQ(d.CantidadLineas(), 4u);
  EXPECT_EQ(d.GetMaximasInt().Max.x, 20);  // a deleted line does not grow them

  // Double entities are scaled into drawing units.
  CDibujo<int> e;
  e.Inserta(Linea<double>({{1.234, 2, 0}, {3, 4.5, 1}}));
  // 1.234 * 100 is 123.4, stored as 123; the y of 4.5 becomes 450 in the extents.
  EXPECT_EQ(e[0]->Punto(0).x, 123);
  EXPECT_EQ(e.GetMaximasInt().Max.y, 450);
  prueba::Expect3D(e.GetMaximasDouble().Max, 3, 4.5, 1);
}

// A line handed over is stored as a copy of it is: same answer, status,
// points, counts and extents, in drawings of either unit.
template <class T>
void TomaComoCopia() {
  struct Caso {
    const char* nombre;
    CLinea<T> linea;
    char estado;
  };
  const Caso casos[] = {{"line", Linea<T>({{0, 0, 1}, {10, 20, 2}}, "7"), '='},
                        {"point", Linea<T>({{5, -5, 3}}, "7"), '='},
                        {"deleted", Linea<T>({{100, 100}, {200, 200}}, "7"), 'x'},
                        {"no points", CLinea<T>("7"), '='}};
  CDibujo<T> copias, tomadas;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CLinea<T> l = c.linea;
    l.SetEstado(c.estado);
    // The unique_ptr receives its own copy of l, so both drawings start from equal lines whichever
    // argument is evaluated first.
    EXPECT_EQ(tomadas.Inserta(std::make_unique<CLinea<T>>(l)), copias.Inserta(l));
    ASSERT_EQ(tomadas.CantidadTotal(), copias.CantidadTotal());
    // The count is unsigned, so subtracting one from zero would wrap round to a huge index. The
    // refused line without points comes last, when the comparison simply looks at the previous
    // entity again.
    if (copias.CantidadTotal() == 0) continue;
    const unsigned int u = copias.CantidadTotal() - 1;
    EXPECT_EQ(tomadas[u]->GetEstado(), copias[u]->GetEstado());
    // The drawing hands out base pointers; the cast to a line holds because nothing else is
    // inserted here.
    EXPECT_TRUE(*static_cast<CLinea<T>*>(tomadas[u]) == *static_cast<CLinea<T>*>(copias[u]));
    EXPECT_EQ(tomadas.CantidadLineas(), copias.CantidadLineas());
    EXPECT_EQ(tomadas.CantidadPuntos(), copias.CantidadPuntos());
    EXPECT_EQ(tomadas.CantidadBorrados(), copias.CantidadBorrados());
    EXPECT_EQ(tomadas.GetMaximasInt(), copias.GetMaximasInt());
  }
  // An empty pointer is refused like a line without points.
  EXPECT_FALSE(tomadas.Inserta(std::unique_ptr<CLinea<T>>()));
}

TEST(Dibujo, TakingOverALineStoresWhatACopyStores) {
  TomaComoCopia<int>();
  TomaComoCopia<double>();
}

TEST(Dibujo, ReplaceRemoveCompress) {
  CDibujo<int> d = Muestra();
  d.Sort(0, true);
  // Valid indices end at the count minus one, so the count itself is refused.
  EXPECT_FALSE(d.Modifica(d.CantidadTotal(), Linea<int>({{0, 0}})));
  CLinea<int> nueva = Linea<int>({{50, 50}}, "X");
  nueva.SetEstado(' ');
  EXPECT_TRUE(d.Modifica(0, nueva));
  // Unlike Inserta, replacing an entity keeps the sort mark, although the new one need not fit the
  // order.
  EXPECT_EQ(d.HayOrden(), 1u);
  EXPECT_EQ(d.CantidadBorrados(), 1u);
  // The replacement is a deleted point, so a line count of 3 drops to 2 and the point count rises
  // from 1 to 2: both counts include deleted entities.
  EXPECT_EQ(d.CantidadPuntos(), 2u);
  EXPECT_EQ(d.CantidadLineas(), 2u);
  EXPECT_TRUE(d.Modifica(1, CLinea<int>("vacia")));  // stored, extents unchanged
  // The 50 comes from the deleted point: Modifica lets a deleted entity grow the extents, where
  // Inserta does not.
  EXPECT_EQ(d.GetMaximasInt().Max.x, 50);
  d.SetNombre("hoja");
  d.SetOrigen(CPunto<int>(1, 2, 3, 4));
  const unsigned quitadas = d.Comprimir();
  // Only the deleted entity is in the answer. The empty line goes as well, so the total falls by
  // two, from 5 to 3.
  EXPECT_EQ(quitadas, 1u);
  EXPECT_EQ(d.CantidadTotal(), 3u);  // the empty line is dropped too
  EXPECT_EQ(d.CantidadBorrados(), 0u);
  EXPECT_EQ(d.GetNombre(), "hoja");
  EXPECT_EQ(d.GetOrigen().z, 3);
  EXPECT_EQ(d.HayOrden(), 0u);
  // Compressing rebuilds the extents from what is left, so the 50 of the dropped point is gone.
  EXPECT_EQ(d.GetMaximasInt().Max.x, 20);
}

TEST(Dibujo, ClearSwapAssignEquality) {
  CDibujo<int> d = Muestra();
  d.Sort(3, false);
  d.SetNombre("n");
  d.SetVisible(5);
  d.Clear();
  EXPECT_EQ(d.CantidadTotal(), 0u);
  // Clear keeps the sort mark (key 3 reads as 4), the visibility and the precision, but drops the
  // entities and the name.
  EXPECT_EQ(d.HayOrden(), 4u);
  EXPECT_EQ(d.GetNombre(), "");
  EXPECT_EQ(d.EsVisible(), 5);
  EXPECT_EQ(d.Precision(), 100.0);

  CDibujo<int> a = Muestra();
  CDibujo<int> b;
  b.Inserta(Linea<int>({{-50, -50}, {-40, -40}}));
  const CMaximas<int> caja_b = b.GetMaximasInt();
  a.swap(b);
  EXPECT_EQ(a.CantidadTotal(), 1u);
  EXPECT_EQ(b.CantidadTotal(), 5u);
  EXPECT_TRUE(a.GetMaximasInt() == caja_b);
  EXPECT_EQ(b.GetMaximasInt().Max.x, -40);  // the other keeps its former extents

  CDibujo<int> c = Muestra();
  c.SetNombre("propio");
  const CDibujo<int>& mismo = c;  // assigned to itself through another name
  c = mismo;
  EXPECT_EQ(c.CantidadTotal(), 5u);
  EXPECT_EQ(c.GetNombre(), "propio");
  EXPECT_EQ(c.Precision(), 100.0);
  CDibujo<int> otro = Muestra();
  // Only c carries a name, so the name takes no part in equality.
  EXPECT_TRUE(otro == c);
  otro.Inserta(Linea<int>({{0, 0}, {1, 1}}));
  EXPECT_FALSE(otro == c);
  const CDibujo<double> doble(c);
  EXPECT_EQ(doble.CantidadTotal(), 5u);
  EXPECT_EQ(doble.TipoObjeto(), 2);

  // Assigning from a drawing that shares this one's own precision keeps it.
  CDibujo<int> duena = Muestra();
  // Borrows the precision that duena owns. The assignment below must not destroy it before taking
  // it over, or both drawings would be left with a dangling pointer.
  CDibujo<int> comparte(duena.Semilla());
  comparte.Inserta(Linea<int>({{0, 0}, {1, 1}}));
  duena = comparte;
  EXPECT_EQ(duena.Semilla(), comparte.Semilla());
  EXPECT_EQ(duena.Precision(), 100.0);
  EXPECT_EQ(duena.CantidadTotal(), 1u);
  // The same from the other twin: the shared precision stays alive and the
  // line arrives in drawing units.
  CDibujo<int> entera;
  CDibujo<double> doble_comparte(entera.Semilla());
  doble_comparte.Inserta(Linea<double>({{3, 4, 5}, {6, 7, 8}}));
  entera = doble_comparte;
  EXPECT_EQ(entera.Semilla(), doble_comparte.Semilla());
  EXPECT_EQ(entera.Precision(), 100.0);
  ASSERT_EQ(entera.CantidadTotal(), 1u);
  // The x of 3 real units times the precision of 100 gives 300.
  EXPECT_EQ(entera[0]->Punto(0).x, 300);
  EXPECT_EQ(entera[0]->Punto(1).z, 800);
}

TEST(Dibujo, ExtentsInRealUnits) {
  const CDibujo<int> vacio;
  const CMaximas<double> m = vacio.GetMaximasDouble();
  // Both empty corners, divided, grow the empty box.
  EXPECT_DOUBLE_EQ(m.Min.x, -21474836.48);
  EXPECT_DOUBLE_EQ(m.Max.y, 21474836.47);
  EXPECT_TRUE(vacio.GetMaximasDouble(true, nullptr).EstanVacias());
  CDibujo<int> d = Muestra();
  CLinea<int> lejos = Linea<int>({{1000, 1000}, {2000, 2000}});
  // Inserted live so that the extents reach 2000, then replaced by its deleted twin, which does
  // not shrink them.
  d.Inserta(lejos);
  lejos.SetEstado(' ');
  d.Modifica(5, lejos);
  // The plain call divides the stored extents, 2000 / 100. With true the deleted line is left out,
  // and the live maximum of 20 gives 0.2.
  EXPECT_DOUBLE_EQ(d.GetMaximasDouble().Max.x, 20.0);
  EXPECT_DOUBLE_EQ(d.GetMaximasDouble(true, nullptr).Max.x, 0.2);
}

TEST(Dibujo, SelectionCountingAndMerging) {
  CDibujo<int> d = Muestra();
  CLinea<int> borrada = Linea<int>({{0, 0}, {1, 1}}, "1299");
  borrada.SetEstado(' ');
  d.Inserta(borrada);
  // Matches 12, 120, 1234 and the deleted 1299. The text coded 12 counts only under Texto.
  EXPECT_EQ(d.CantidadCodigo(CTipoDat(CTipoDat::Grafico, "12*")), 4u);
  EXPECT_EQ(d.CantidadCodigo(CTipoDat(CTipoDat::Texto, "12*")), 1u);
  // The question mark stands for exactly one character, so 12 and 13 match and 120 does not.
  EXPECT_EQ(d.CantidadCodigo(CTipoDat(CTipoDat::Grafico, "1?")), 2u);
  EXPECT_EQ(CDibujo<int>().CantidadCodigo(CTipoDat(CTipoDat::Grafico, "*")), 0u);

  CDibujo<int> destino;
  destino.Inserta(Linea<int>({{7, 7}, {8, 8}}, "0"));
  // With false the matching line is copied and the source keeps its six entities; with true,
  // further down, the line leaves the source.
  d.SeleccionaEntidades(CTipoDat(CTipoDat::Grafico, "12"), destino, false);
  EXPECT_EQ(d.CantidadTotal(), 6u);
  EXPECT_EQ(destino.CantidadTotal(), 2u);
  EXPECT_EQ(destino[1]->GetCodigo(), "12");
  d.SeleccionaEntidades(CTipoDat(CTipoDat::Grafico, "120"), destino, true);
  EXPECT_EQ(d.CantidadTotal(), 5u);
  EXPECT_EQ(destino.CantidadTotal(), 3u);

  d.BorraCodigo(CTipoDat(CTipoDat::Grafico, "13"), false);
  EXPECT_EQ(d.CantidadBorrados(), 1u);  // not recounted
  EXPECT_EQ(d.CantidadTotal(), 5u);
  // With true the drawing is also compressed. Of its five entities, 1234, the 13 marked just
  // before and the old 1299 go, which leaves the line and the text coded 12.
  d.BorraCodigo(CTipoDat(CTipoDat::Grafico, "1234"), true);
  EXPECT_EQ(d.CantidadTotal(), 2u);

  CVexoTab tabla;
  CDibujo<int> t;
  t.Inserta(Linea<int>({{0, 0}, {1, 1}}, "A"));
  t.Inserta(Linea<int>({{0, 0}, {1, 2}}, "A"));
  t.Inserta(Rotulo("x", "A"));
  t.GetVexoTab(tabla);
  // One entry per kind and code: the two lines coded A share one, and the text coded A has its
  // own.
  ASSERT_EQ(tabla.Cantidad(), 2u);
  EXPECT_EQ(tabla[0].GetColor(), 0x464646ul);

  CDibujo<int> suma = Muestra();
  EXPECT_EQ(suma.Suma(CDibujo<int>(), true, 0), 1);
  EXPECT_EQ(suma.CantidadTotal(), 5u);
  // Adding a drawing to itself must take in just the five entities present at the start, not those
  // it is appending.
  suma.Suma(suma, true, 0);
  EXPECT_EQ(suma.CantidadTotal(), 10u);
  EXPECT_EQ(suma.HayOrden(), 1u);
  for (unsigned i = 1; i < suma.CantidadTotal(); ++i) EXPECT_FALSE(*suma[i] < *suma[i - 1]);
}

TEST(Dibujo, SortKeys) {
  CDibujo<int> d;
  d.Inserta(Linea<int>({{0, 0}, {30, 0}}, "L3"));
  d.Inserta(Rotulo("b"));
  d.Inserta(Linea<int>({{0, 0}, {10, 0}}, "L1"));
  d.Inserta(Rotulo("a"));
  // HayOrden gives the key plus one, which leaves 0 free to mean unsorted: key 1 reads as 2, key 9
  // as 10 and key -1 as 0.
  d.Sort(1, true);
  std::string orden;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i)
    orden += d[i]->EsTexto() ? static_cast<const CTexto<int>*>(d[i])->Texto() : d[i]->GetCodigo();
  EXPECT_EQ(orden, "abL1L3");
  EXPECT_EQ(d.HayOrden(), 2u);
  d.Sort(9, true);
  EXPECT_EQ(d.HayOrden(), 10u);
  d.Sort(-1, true);
  EXPECT_EQ(d.HayOrden(), 0u);
}

TEST(Dibujo, RepeatedPointsOfEveryLine) {
  CDibujo<int> d;
  // Points repeat only when z agrees too, so just the second of these four is dropped.
  d.Inserta(Linea<int>({{0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {5, 5}}));
  // Reduced to a single point, this entity still counts as a line afterwards.
  d.Inserta(Linea<int>({{1, 1}, {1, 1}}));
  d.BorraPuntosDobles();
  EXPECT_EQ(d[0]->NPuntos(), 3u);
  EXPECT_EQ(d[1]->NPuntos(), 1u);
  EXPECT_EQ(d.CantidadLineas(), 2u);  // counts not updated
}

TEST(DibujoFichero, WritesRecordsThatLoadAndDumpIdentically) {
  testsupport::TempDir dir;
  CDibujo<int> d = Muestra();
  CLinea<int> borrada = Linea<int>({{1, 2, 3}, {4, 5, 6}}, "77");
  borrada.SetEstado(' ');
  d.Inserta(borrada);
  CLinea<int> larga("LARGA");
  // Long enough that the fourth argument of Write matters: with 1 the line is split over three
  // records, with 0 it stays in one.
  for (int i = 0; i < 12000; ++i) larga << CPunto<int>(i, i, 0);
  d.Inserta(larga);
  const std::string ruta = dir.file("dibujo.bin");
  EXPECT_EQ(d.Write(ruta, 0, BinarioEntero, 1, "", "", 0, 0, 0), 1);
  const std::string bytes = Lee(ruta);
  const auto r = Registros(bytes);
  // Four records for the sample's lines and point, one for the deleted line, which is written with
  // its blank status, and three for the long line.
  ASSERT_EQ(r.size(), 4u + 1 + 3);  // the text writes nothing
  EXPECT_EQ(r[4].header.status, ' ');
  // The last piece of the split line still carries the code.
  EXPECT_EQ(vexo::code_text(r[7].header), "LARGA");
  const auto volcado = vexotext::dump_file(ruta);
  const auto vuelta = vexotext::build(volcado);
  EXPECT_EQ(std::string(vuelta.begin(), vuelta.end()), bytes);

  EXPECT_EQ(d.Write(ruta, 0, BinarioEntero, 0, "", "", 0, 0, 0), 1);
  EXPECT_EQ(Registros(Lee(ruta)).size(), 6u);  // 12000 points in one record
}

TEST(DibujoFichero, ConvertedDrawingWritesTheRecordsAndExtentsOfItsSource) {
  testsupport::TempDir dir;
  const std::string ruta_entera = dir.file("entera.bin"), ruta_doble = dir.file("doble.bin");
  // These give precisions of 100, 1, 1000 and 0.1. With 2 decimals 12345 becomes 123.45 and must
  // return to exactly 12345 when written.
  for (signed char decimales : {2, 0, 3, -1}) {
    // Declared before the drawings that share it, so it is destroyed after them.
    const CDataSemilla semilla(decimales);
    CDibujo<int> entera(&semilla);
    entera.Inserta(Linea<int>({{12345, -678, 90}, {12400, 1, -5}}, "A"));
    const CDibujo<double> convertida(entera);
    CDibujo<double> asignada;
    asignada = entera;
    ASSERT_EQ(entera.Write(ruta_entera, 0, BinarioEntero, 1, "", "", 0, 0, 0), 1);
    const CDibujo<double>* dobles[] = {&convertida, &asignada};
    for (const CDibujo<double>* doble : dobles) {
      ASSERT_EQ(doble->Write(ruta_doble, 0, BinarioEntero, 1, "", "", 0, 0, 0), 1);
      // Converted to int because a signed char would be printed as a character, not as a number.
      EXPECT_EQ(Lee(ruta_doble), Lee(ruta_entera)) << int(decimales);
      EXPECT_TRUE(doble->GetMaximasInt() == entera.GetMaximasInt()) << int(decimales);
    }
  }
  EXPECT_TRUE(CDibujo<double>(CDibujo<int>()).GetMaximasInt() == CDibujo<int>().GetMaximasInt());
}

TEST(DibujoFichero, FlavoursKeepAndFailures) {
  testsupport::TempDir dir;
  const CDibujo<int> d = Muestra();
  CDibujo<int> textos;
  textos.Inserta(Rotulo("solo"));
  const std::string ruta = dir.file("a.bin");
  EXPECT_EQ(textos.Write(ruta, 0, BinarioEntero, 1, "", "", 0, 0, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(ruta));
  // A drawing with nothing to write still succeeds and leaves an empty file.
  EXPECT_EQ(Lee(ruta), "");
  for (CTipoFichero t : {BinarioReal, TextoCodigos, TextoColumnas, TextoPlano, BinarioNativo}) {
    EXPECT_EQ(d.Write(ruta, 0, t, 1, "", "", 0, 0, 0), 1) << t;
    EXPECT_EQ(Lee(ruta), "") << t;
  }
  EXPECT_EQ(d.Write(dir.file("no/existe.bin"), 0, BinarioEntero, 1, "", "", 0, 0, 0), 15059);
  EXPECT_EQ(d.Write(dir.file("p.bin"), 0, BinarioPlantilla, 1, dir.file("falta.bin"), "", 0, 0, 0),
            15059);
  EXPECT_FALSE(std::filesystem::exists(dir.file("p.bin")));
  testsupport::write_file(dir.file("plantilla.bin"), "PLANTILLA");
  // Longer than the template, so any tail left from the old content would show in the comparison
  // below.
  testsupport::write_file(dir.file("p.bin"), "viejo contenido largo");
  EXPECT_EQ(d.Write(dir.file("p.bin"), 0, BinarioPlantilla, 1, dir.file("plantilla.bin"), "", 0, 0, 0), 1);
  EXPECT_EQ(Lee(dir.file("p.bin")), "PLANTILLA");

  // Keep appends after the existing content, never over its start.
  const std::string una = dir.file("una.bin");
  d.Write(una, 0, BinarioEntero, 1, "", "", 0, 0, 0);
  const std::string simple = Lee(una);
  const std::string dos = dir.file("dos.bin");
  d.Write(dos, 0, BinarioEntero, 1, "", "", 0, 0, 0);
  // The 1 near the end asks to keep the old content, so the file holds the four records twice.
  EXPECT_EQ(d.Write(dos, 0, BinarioEntero, 1, "", "", 0, 1, 0), 1);
  EXPECT_EQ(Lee(dos), simple + simple);
  EXPECT_EQ(Registros(Lee(dos)).size(), 8u);
  testsupport::write_file(dir.file("t.txt"), "previo");
  EXPECT_EQ(d.Write(dir.file("t.txt"), 0, TextoCodigos, 1, "", "", 0, 1, 0), 1);
  EXPECT_EQ(Lee(dir.file("t.txt")), "previo");

  // A write that fails (the file cannot take the place of a folder; a line
  // with too many links) gives 15059 and leaves the old file as it was, with
  // no temporary file left beside it.
  std::filesystem::create_directory(dir.file("carpeta"));
  EXPECT_EQ(d.Write(dir.file("carpeta"), 0, BinarioEntero, 1, "", "", 0, 0, 0), 15059);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("carpeta")));
  CDibujo<int> enlaces;
  CLinea<int> l = Linea<int>({{0, 0}, {1, 1}});
  for (int i = 0; i < 256; ++i) l.InsertaAtr(CAtrVexo(3, i, ""));
  enlaces.Inserta(l);
  EXPECT_EQ(enlaces.Write(una, 0, BinarioEntero, 1, "", "", 0, 0, 0), 15059);
  EXPECT_EQ(Lee(una), simple);
  // The check recognises a leftover temporary file by the leading dot in its name.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(ObjetoFichero, SwitchesClearAndAssignment) {
  CDibujo<int> d;
  d.SetVisible(5);
  d.Selecciona(1);
  d.SetModificado(3);
  d.SetNombre("hoja");
  EXPECT_EQ(d.EsVisible(), 5);
  d.Clear();
  // Clear resets the modified mark, the loaded mark and the name, but visibility and selection
  // survive.
  EXPECT_EQ(d.EsVisible(), 5);
  EXPECT_EQ(d.EsSeleccionado(), 1);
  EXPECT_EQ(d.EsModificado(), 0);
  EXPECT_EQ(d.EstaCargado(), 0);
  EXPECT_EQ(d.GetNombre(), "");

  // The base assignment copies the object type too.
  struct Modelo : CObjetoFichero {
    Modelo() : CObjetoFichero(0) {}
    CMaximas<double> GetMaximasDouble() const override { return {}; }
  };
  Modelo m;
  m.SetNombre("modelo");
  // The cast picks the base assignment instead of the drawing's own, so only the base part of d
  // changes, its object type included.
  static_cast<CObjetoFichero&>(d) = m;
  EXPECT_EQ(d.TipoObjeto(), 0);
  EXPECT_EQ(d.GetNombre(), "modelo");
}
