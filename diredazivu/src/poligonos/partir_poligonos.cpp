// CambiarZaDiredazivu, PartirPoligonosPonerCodigoDeBorde and
// PartirPoligonosDuplicarDiredazivu: edits driven by parameter files that
// list a drawing and the topologies of its enclosures.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "poligonos/edicion_poligonos.h"
#include "poligonos/poligonos.h"
#include "texto/texto_entrada.h"
#include "topologia/topologia.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr int32_t kTopologiaNoCargada = 100;  // + the result of CTopologia::Carga
// Start value of a running maximum, low enough for real heights to replace it.
constexpr int32_t kAlturaInicial = -99999999;

// One enclosure line: the border code (field 0, as a number and as written)
// and the topology path (field 1).
struct Recinto {
  // The number serves comparisons and the text serves writing: "000123" compares as 123 but can
  // still be added with its zeros.
  int32_t borde = 0;
  std::string texto_borde;
  std::string topologia;
};

// The first field of the next line; empty when the file has ended.
std::string siguiente_campo(EntradaTexto& entrada) {
  // Each call consumes one line, so the order of the calls must follow the order of the header
  // lines in the parameter file.
  return entrada.siguiente() ? std::string(entrada.campos()[0]) : std::string();
}

bool siguiente_recinto(EntradaTexto& entrada, Recinto& r) {
  // At the end of the file r keeps the values of the previous enclosure, so callers must test the
  // result before using it.
  if (!entrada.siguiente()) return false;
  const Campos& campos = entrada.campos();
  r.borde = vfs::c_atoi(campos[0]);
  r.texto_borde = campos[0];
  r.topologia = campos[1];
  return true;
}

// The path is taken by value, so the load works on its own string and the Recinto keeps the path
// as read. A load result of 3 comes back as 103, clear of the small statuses the exports use for
// files.
int32_t carga(CTopologia& t, CFicheroVexo& fichero, std::string ruta) {
  const int r = t.Carga(fichero, ruta, 0);
  return r == kTopologiaCargada ? 0 : kTopologiaNoCargada + r;
}

}  // namespace

int32_t CambiarZaDiredazivu(const char* parametros, const char* lista_codigos) {
  constexpr int32_t kListaNoAbierta = 1, kParametrosNoAbiertos = 2, kDibujoNoAbierto = 3;
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    std::vector<int32_t> codigos;
    // The code list is read before the parameter file, so status 1 wins when neither can be
    // opened.
    if (!lee_codigos(lista_codigos, codigos)) return no_se_puede_abrir(texto_argumento(lista_codigos), kListaNoAbierta);
    EntradaTexto entrada;
    if (parametros == nullptr || !entrada.abre(parametros)) {
      return no_se_puede_abrir(texto_argumento(parametros), kParametrosNoAbiertos);
    }
    const std::string ruta = siguiente_campo(entrada);
    CFicheroVexo fichero;
    if (!abre_para_editar(fichero, ruta)) return no_se_puede_abrir(ruta, kDibujoNoAbierto);
    CTopologia t;
    Recinto recinto;
    while (siguiente_recinto(entrada, recinto)) {
      // Returning here leaves the heights already written for earlier enclosures in the drawing.
      if (const int32_t r = carga(t, fichero, recinto.topologia); r != 0) return r;
      for (const CPoligono& p : t.poligonos) {
        // This test must come before the next line, which uses p.centroide as an index into the
        // loaded entities.
        if (!p.TieneTextoCentroide()) continue;
        CEntidad& centroide = *fichero.entidades[static_cast<std::size_t>(p.centroide)];
        if (centroide.BuscaCodigoEnLista(codigos) < 0) continue;
        int32_t h = kAlturaInicial;
        // Ring heights of 1200, 1350 and 1280 give the centroid 1350.
        for (const vexo::Point& q : p.anillo) h = std::max(h, q.z);
        centroide.puntos.front().z = h;
        // A centroid has one height, so both ends of the z range in its header must move with the
        // point.
        centroide.cabecera.extents.min_z = centroide.cabecera.extents.max_z = h;
        if (graba(fichero, centroide) == Edicion::kFallo) return escritura_fallida(fichero);
      }
    }
    return 0;
  });
}

int32_t PartirPoligonosPonerCodigoDeBorde(const char* parametros) {
  constexpr int32_t kParametrosNoAbiertos = 2, kANoAbierto = 3, kBNoAbierto = 4;
  return protege(kParametrosNoAbiertos, [&]() -> int32_t {
    EntradaTexto entrada;
    if (parametros == nullptr || !entrada.abre(parametros)) {
      return no_se_puede_abrir(texto_argumento(parametros), kParametrosNoAbiertos);
    }
    // The file starts with three single-value lines, the edited drawing A, the undivided drawing B
    // and the dividing code, and the enclosure lines follow. Reading them in another order would
    // shift every later value.
    const std::string ruta_a = siguiente_campo(entrada);
    const std::string ruta_b = siguiente_campo(entrada);
    const int32_t codigo_division = vfs::c_atoi(siguiente_campo(entrada).c_str());
    CFicheroVexo a, b;
    if (!abre_para_editar(a, ruta_a)) return no_se_puede_abrir(ruta_a, kANoAbierto);
    // A must already be open, because the opening of B takes it into account.
    if (!b.AbreParaLeerJuntoA(ruta_b, a)) return no_se_puede_leer(b, kBNoAbierto);

    // Every topology stays loaded at once, since each dividing line is tested against all the
    // enclosures. The pointers gathered in bordes below point into this vector, so it must not
    // grow once the line loop has begun.
    std::vector<std::pair<Recinto, std::unique_ptr<CTopologia>>> recintos;
    Recinto recinto;
    while (siguiente_recinto(entrada, recinto)) {
      auto t = std::make_unique<CTopologia>();
      if (const int32_t r = carga(*t, b, recinto.topologia); r != 0) return r;
      recintos.emplace_back(recinto, std::move(t));
    }

    // The count is fixed before the edits, so the walk covers just the entities that were loaded.
    const std::size_t n = a.entidades.size();
    for (std::size_t i = 0; i < n; ++i) {
      CEntidad& e = *a.entidades[i];
      if (!e.Viva() || e.Tipo() != vexo::kKindLine || e.puntos.size() < 2 || !e.TieneCodigo(codigo_division)) {
        continue;
      }
      // The sum is made in 64 bits because two valid coordinates can exceed int32: 2000000000 +
      // 1000000000 is too large, while its half, 1500000000, fits again.
      const vexo::Point prueba{static_cast<int32_t>((int64_t{e.puntos[0].x} + e.puntos[1].x) / 2),
                               static_cast<int32_t>((int64_t{e.puntos[0].y} + e.puntos[1].y) / 2), 0};
      std::vector<const Recinto*> bordes;
      // The search does not stop at the first hit: a line lying in several enclosures collects the
      // border of each.
      for (const auto& [borde, t] : recintos) {
        if (t->BuscaPoligono(prueba, false, nullptr) >= 0) bordes.push_back(&borde);
      }
      if (bordes.empty()) continue;
      // The code is added as the enclosure line writes it, so that a job's
      // zero-padded codes stay in their form and the topology of the
      // divided drawing finds the new border by its code text.
      const Edicion r = reemplaza(a, e, [&](CEntidad& copia) {
        for (const Recinto* borde : bordes) {
          // The test looks at the copy, not at the loaded line, so two enclosures with the same
          // border code add it only once.
          if (!copia.TieneCodigo(borde->borde)) copia.AnadeCodigoSecundario(std::string_view(borde->texto_borde));
        }
        return true;
      });
      if (r == Edicion::kFallo) return escritura_fallida(a);
    }
    return 0;
  });
}

int32_t PartirPoligonosDuplicarDiredazivu(const char* primero, const char* segundo) {
  constexpr int32_t kPrimeroNoAbierto = 2, kBNoAbierto = 3, kSegundoNoAbierto = 4, kANoAbierto = 5;
  constexpr int32_t kBordesDistintos = 6;
  return protege(kPrimeroNoAbierto, [&]() -> int32_t {
    EntradaTexto entrada_b, entrada_a;
    if (primero == nullptr || !entrada_b.abre(primero)) return no_se_puede_abrir(texto_argumento(primero), kPrimeroNoAbierto);
    // Of the three lines before the enclosures only the second, the path of B, is used. The first
    // and third are read just to move past them.
    siguiente_campo(entrada_b);
    const std::string ruta_b = siguiente_campo(entrada_b);
    siguiente_campo(entrada_b);
    CFicheroVexo b, a;
    if (!b.AbreParaLeer(ruta_b)) return no_se_puede_leer(b, kBNoAbierto);
    if (segundo == nullptr || !entrada_a.abre(segundo)) return no_se_puede_abrir(texto_argumento(segundo), kSegundoNoAbierto);
    const std::string ruta_a = siguiente_campo(entrada_a);
    // B loaded whole; when A is that same drawing, B's reading lock gives
    // way to A's edit, which holds the drawing for both.
    if (vfs::same_file(ruta_a, ruta_b)) vfs::unlock(b.descriptor);
    if (!abre_para_editar(a, ruta_a)) return no_se_puede_abrir(ruta_a, kANoAbierto);

    CTopologia tb, ta;
    Recinto rb, ra;
    // Enclosures are paired by position in the two files, and the shorter list ends the job
    // without an error. The border check below catches lists that are out of step.
    while (siguiente_recinto(entrada_b, rb) && siguiente_recinto(entrada_a, ra)) {
      if (const int32_t r = carga(tb, b, rb.topologia); r != 0) return r;
      if (const int32_t r = carga(ta, a, ra.topologia); r != 0) return r;
      // Borders are compared as numbers, so "007" and "7" agree.
      if (rb.borde != ra.borde) {
        std::printf("ERROR: No coinciden los bordes de los topologicos %d %d\n", rb.borde, ra.borde);
        std::fflush(stdout);
        return kBordesDistintos;
      }
      for (const CPoligono& p : ta.poligonos) {
        if (p.TieneTextoCentroide()) continue;  // only polygons without a centroid text get a copy
        // The interior point of the divided polygon serves twice: it finds the undivided polygon
        // around it and then becomes the position of the copied centroid.
        const vexo::Point interior{p.cabecera.interior_x, p.cabecera.interior_y, 0};
        const int k = tb.BuscaPoligono(interior, false, nullptr);
        const int fuente = k < 0 ? -1 : tb.poligonos[static_cast<std::size_t>(k)].centroide;
        // No copy is made when the point lies outside every undivided polygon or when the polygon
        // found has no centroid.
        if (fuente < 0) continue;
        const CEntidad& original = *b.entidades[static_cast<std::size_t>(fuente)];
        // Cloning leaves the source in B untouched, and the copy's first point keeps the source
        // height because only x and y are set. A polygon cut in three, with the old centroid still
        // inside one part, gets two copies.
        auto copia = original.Clona();
        copia->puntos.front().x = interior.x;
        copia->puntos.front().y = interior.y;
        if (anade(a, *copia) == Edicion::kFallo) return escritura_fallida(a);
      }
    }
    return 0;
  });
}
