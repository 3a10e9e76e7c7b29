// Construcciones, Quintara and Pelmar2008: building centroids, and codes,
// heights and links moved between the polygons of a topology and the
// entities of its drawing.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cambios/tabla_cambios.h"
#include "poligonos/edicion_poligonos.h"
#include "poligonos/poligonos.h"
#include "texto/texto_entrada.h"
#include "topologia/topologia.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/registros_vexo.h"
#include "vfs/numbers.h"

namespace {

constexpr int32_t kDibujoNoAbierto = 2;
constexpr int32_t kJustificacionCentroide = 8;
constexpr std::size_t kTextoEtiqueta = 63;
constexpr std::size_t kTextoTabla = 127;

// A drawing and its topology loaded for an edit.
struct Carga {
  // The arcs and centroids of the topology are indexes into the entities of this drawing, so that
  // list must keep its order while the topology is in use.
  CFicheroVexo fichero;
  CTopologia topologia;

  // The index must be valid: callers rule out a negative centroid before they come here.
  CEntidad& entidad(int i) { return *fichero.entidades[static_cast<std::size_t>(i)]; }
  // The centroid of the polygon with a centroid that holds p; null when none.
  CEntidad* centroide_en(const vexo::Point& p) {
    const int k = topologia.BuscaPoligono(p, false, nullptr);
    // A negative index stands both for no polygon at p and for a polygon without centroid, so the
    // two cases end in the same null.
    const int i = k < 0 ? -1 : topologia.poligonos[static_cast<std::size_t>(k)].centroide;
    return i < 0 ? nullptr : &entidad(i);
  }
};

// 0 when both load; else the status (2, or the topology's 3-8).
int32_t carga(Carga& c, const std::string& dibujo, char* topologia) {
  // The drawing comes first because the topology is loaded against it. The topology result is
  // returned as it is, without the offset of 100 that the parameter-file exports add.
  if (!abre_para_editar(c.fichero, dibujo)) return kDibujoNoAbierto;
  return c.topologia.Carga(c.fichero, topologia, 0);
}

bool es_texto_vivo(const CEntidad& e) { return e.Viva() && e.Tipo() == vexo::kKindText && !e.puntos.empty(); }

// ---- Construcciones --------------------------------------------------------------

struct FilaLongitud {
  int32_t codigo = 0;
  double longitud = 0;
};

// The dominant row's code when it is the building code and its share of the
// perimeter reaches share - 1 per cent.
bool es_edificio(const Carga& c, const CPoligono& p, std::vector<FilaLongitud>& filas, int32_t codigo_edificio,
                 int32_t porcentaje) {
  // The rows are working space shared by all polygons, so the lengths of the previous one must be
  // cleared first.
  for (FilaLongitud& f : filas) f.longitud = 0;
  double perimetro = 0;
  for (const int a : p.arcos) {
    const CEntidad& linea = *c.fichero.entidades[static_cast<std::size_t>(a)];
    const double l = linea.Longitud();
    perimetro += l;
    for (FilaLongitud& f : filas) {
      // A line with two listed codes adds its length to both rows but only once to the perimeter,
      // so the shares can add up to more than 100 per cent.
      if (linea.TieneCodigo(f.codigo)) f.longitud += l;
    }
  }
  const FilaLongitud* dominante = nullptr;
  for (const FilaLongitud& f : filas) {
    // The strict comparison gives a tie to the row that comes first in the code table.
    if (f.longitud > 0 && (dominante == nullptr || f.longitud > dominante->longitud)) dominante = &f;
  }
  if (dominante == nullptr || dominante->codigo != codigo_edificio || perimetro == 0) return false;
  // With 150 of a perimeter of 200 the share is 75, so a porcentaje of 76 still passes (75 <= 75)
  // and 77 does not (76 <= 75).
  return porcentaje - 1 <= dominante->longitud / perimetro * 100;
}

// ---- Quintara --------------------------------------------------------------------

// Mode 2's test point: the middle vertex of a line (or the middle of its two
// middle vertices), the first point of a text; none for header-only records.
std::optional<vexo::Point> punto_de_prueba(const CEntidad& e) {
  if (e.puntos.empty() || e.Tipo() == vexo::kKindHeaderOnly) return std::nullopt;
  if (e.Tipo() != vexo::kKindLine) return e.puntos.front();
  const std::size_t n = e.puntos.size();
  // Five vertices give index 2; four give the middle of indexes 1 and 2, summed in 64 bits so that
  // large coordinates do not overflow.
  if (n % 2 == 1) return e.puntos[n / 2];
  const vexo::Point& a = e.puntos[n / 2 - 1];
  const vexo::Point& b = e.puntos[n / 2];
  return vexo::Point{static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2), 0};
}

Edicion pon_codigo_borde_recintos(Carga& c, const std::string& codigo) {
  // The number is used to see whether a line already has the code, while the text is what gets
  // added.
  const int32_t numero = vfs::c_atoi(codigo.c_str());
  for (const CPoligono& p : c.topologia.poligonos) {
    if (!p.TieneCentroide()) continue;
    for (const int a : p.arcos) {
      CEntidad& linea = c.entidad(a);
      // A line shared by two polygons is met twice. The first replacement marks it deleted in
      // memory, so the second meeting skips it and only one copy is appended.
      if (!linea.Viva() || linea.TieneCodigo(numero)) continue;
      const Edicion r = reemplaza(c.fichero, linea, [&](CEntidad& copia) { return copia.AnadeCodigoSecundario(codigo); });
      if (r == Edicion::kFallo) return r;
    }
  }
  return Edicion::kHecha;
}

Edicion pon_z_centroide_a_textos(Carga& c, const std::string& patron) {
  for (const auto& e : c.fichero.entidades) {
    if (!es_texto_vivo(*e) || !compara_codigo(e->Codigo().c_str(), patron.c_str())) continue;
    const CEntidad* centroide = c.centroide_en(e->puntos.front());
    if (centroide == nullptr) continue;
    const int32_t z = centroide->puntos.front().z;
    e->puntos.front().z = z;
    // The z range in the header must follow the point, or the saved record would disagree with
    // itself.
    e->cabecera.extents.min_z = e->cabecera.extents.max_z = z;
    if (graba(c.fichero, *e) == Edicion::kFallo) return Edicion::kFallo;
  }
  return Edicion::kHecha;
}

Edicion pon_enlace_de_centroide(Carga& c, const std::string& patron) {
  const std::size_t n = c.fichero.entidades.size();
  for (std::size_t i = 0; i < n; ++i) {
    CEntidad& e = *c.fichero.entidades[i];
    if (!e.Viva() || !compara_codigo(e.Codigo().c_str(), patron.c_str())) continue;
    const auto prueba = punto_de_prueba(e);
    if (!prueba) continue;
    const CEntidad* centroide = c.centroide_en(*prueba);
    // With no link there is nothing to hand over, and with several there is no telling which one
    // to take, so only a single link counts.
    if (centroide == nullptr || centroide->NumEnlaces() != 1) continue;
    const CEnlace enlace = centroide->Enlaces().front();
    // An entity that already has this exact link is not written again, so repeating the run adds
    // nothing for it.
    if (e.TieneEnlace(enlace.table, enlace.mslink)) continue;
    Edicion r;
    // An existing link to the same table only has its mslink changed, which leaves the number of
    // links as it was and lets the entity be saved through graba. A link to a new table makes the
    // record grow, so it goes through a replacement.
    if (e.TieneTabla(enlace.table)) {
      for (CEnlace& l : e.enlaces) {
        if (l.table == enlace.table) {
          l.mslink = enlace.mslink;
          // Only the first link to that table is changed; further ones keep their values.
          break;
        }
      }
      r = graba(c.fichero, e);
    } else {
      r = reemplaza(c.fichero, e, [&](CEntidad& copia) { return copia.AnadeEnlace(enlace.table, enlace.mslink); });
    }
    if (r == Edicion::kFallo) return r;
  }
  return Edicion::kHecha;
}

struct FilaEnlace {
  int16_t tabla;
  int32_t mslink;
  std::string texto;
};

Edicion pon_enlace_por_texto(Carga& c, const std::string& patron, const char* ruta_tabla) {
  std::vector<FilaTabla> tabla;
  // Without a readable table there are no links to give, and the mode ends as done with nothing
  // changed.
  if (ruta_tabla == nullptr || !lee_tabla(ruta_tabla, tabla)) return Edicion::kHecha;
  std::vector<FilaEnlace> filas;
  for (const FilaTabla& f : tabla) {
    // Fields missing from a short row read as empty. A row without a second field therefore gets
    // mslink 0 and is dropped below.
    auto campo = [&](std::size_t k) { return k < f.size() ? f[k] : std::string(); };
    const int32_t mslink = vfs::c_atoi(campo(1).c_str());
    if (mslink <= 0) continue;
    // The row text goes through the drawing text conversion so that it can be compared with label
    // texts. A row of 12, 345 and a label gives table 12, mslink 345.
    filas.push_back({static_cast<int16_t>(vfs::c_atoi(campo(0).c_str())), mslink, texto_de_tabla(campo(2), kTextoTabla)});
  }
  for (const auto& e : c.fichero.entidades) {
    if (!es_texto_vivo(*e) || !compara_codigo(e->Codigo().c_str(), patron.c_str())) continue;
    CEntidad* centroide = c.centroide_en(e->puntos.front());
    // The Viva test matters when a polygon holds two matching labels: after the first, the loaded
    // centroid still shows no links but is marked deleted, so the second label cannot give it
    // another copy.
    if (centroide == nullptr || !centroide->Viva() || centroide->NumEnlaces() != 0) continue;
    const std::string texto = e->DameTexto().value_or("");
    for (const FilaEnlace& f : filas) {
      if (f.texto != texto) continue;
      const Edicion r =
          reemplaza(c.fichero, *centroide, [&](CEntidad& copia) { return copia.AnadeEnlace(f.tabla, f.mslink); });
      if (r == Edicion::kFallo) return r;
      // The first row with the text decides; later rows with the same text are not tried.
      break;
    }
  }
  return Edicion::kHecha;
}

}  // namespace

int32_t Construcciones(const char* dibujo, char* topologia, int32_t codigo_edificio, const char* codigo_centroide,
                       const char* tabla_etiquetas, const char* tabla_codigos, int32_t porcentaje, int32_t tamano,
                       int32_t /*clave*/) {
  constexpr int32_t kEtiquetasNoAbiertas = 11, kCodigosNoAbiertos = 12;
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    Carga c;
    if (const int32_t r = carga(c, texto_argumento(dibujo), topologia); r != 0) return r;
    std::vector<FilaTabla> etiquetas, codigos;
    if (tabla_etiquetas == nullptr || !lee_tabla(tabla_etiquetas, etiquetas)) return kEtiquetasNoAbiertas;
    if (tabla_codigos == nullptr || !lee_tabla(tabla_codigos, codigos)) return kCodigosNoAbiertos;

    // The code written to centroids is cut to 6 characters, while the number and the fallback
    // label below use the whole argument.
    const std::string codigo = codigo_de_argumento(codigo_centroide);
    const int32_t numero_centroide = vfs::c_atoi(texto_argumento(codigo_centroide).c_str());
    std::string etiqueta = texto_argumento(codigo_centroide);
    for (const FilaTabla& f : etiquetas) {
      // Field 0 is the label and field 1 its code, compared as numbers, so an argument of "000012"
      // finds a row with 12. The first match wins, and without one the label stays the code
      // argument itself.
      if (f.size() > 1 && vfs::c_atoi(f[1].c_str()) == numero_centroide) {
        etiqueta = texto_de_tabla(f[0], kTextoEtiqueta);
        break;
      }
    }
    std::vector<FilaLongitud> filas;
    for (const FilaTabla& f : codigos) filas.push_back({vfs::c_atoi(f.empty() ? "" : f[0].c_str()), 0});

    for (const CPoligono& p : c.topologia.poligonos) {
      if (!es_edificio(c, p, filas, codigo_edificio, porcentaje)) continue;
      // Starting as skipped lets a text that could not be built, or a centroid that already has
      // the label, pass the failure test below.
      Edicion r = Edicion::kOmitida;
      if (!p.TieneCentroide()) {
        // The new centroid takes the height of the first ring vertex, or 0 when the ring is empty.
        const vexo::Point q{p.cabecera.interior_x, p.cabecera.interior_y, p.anillo.empty() ? 0 : p.anillo.front().z};
        auto nuevo = nuevo_texto(codigo.c_str(), etiqueta.c_str(), q, {}, tamano, kJustificacionCentroide, 0);
        if (nuevo) r = anade(c.fichero, *nuevo);
      } else if (!p.TieneTextoCentroide()) {
        continue;  // a centroid reference naming no text
      } else if (CEntidad& centroide = c.entidad(p.centroide); centroide.DameTexto() != etiqueta) {
        r = reemplaza(c.fichero, centroide, [&](CEntidad& copia) {
          copia.cabecera.words[vexo::kWordSize] = tamano;
          // If either step fails the copy is dropped, and the old centroid stays as it was.
          return copia.PonTexto(etiqueta) && vexo::set_code(copia.cabecera, codigo);
        });
      }
      if (r == Edicion::kFallo) return escritura_fallida(c.fichero);
    }
    return 0;
  });
}

int32_t Quintara(const int32_t* modo, char* dibujo, char* topologia, const char* codigo, const char* tabla) {
  constexpr int32_t kOtroModo = 5;
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    Carga c;
    if (const int32_t r = carga(c, pon_extension_argumento(dibujo, ".bin"), topologia); r != 0) return r;
    const std::string patron = codigo_de_argumento(codigo);
    Edicion r;
    // A null mode becomes -1 and ends like any unlisted one. The mode is looked at only after the
    // load, so a drawing or topology that fails to load is reported first.
    switch (modo != nullptr ? *modo : -1) {
      case 0: r = pon_codigo_borde_recintos(c, patron); break;
      case 1: r = pon_z_centroide_a_textos(c, patron); break;
      case 2: r = pon_enlace_de_centroide(c, patron); break;
      case 3: r = pon_enlace_por_texto(c, patron, tabla); break;
      default: return kOtroModo;
    }
    return r == Edicion::kFallo ? escritura_fallida(c.fichero) : 0;
  });
}

int32_t Pelmar2008(char* dibujo, char* topologia, const char* codigo_borde, const char* codigo_centroide,
                   const int32_t* mslink_no_urbano, const char* lista_codigos) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    Carga c;
    if (const int32_t r = carga(c, pon_extension_argumento(dibujo, ".bin"), topologia); r != 0) return r;
    std::vector<int32_t> codigos;
    lee_codigos(lista_codigos, codigos);  // a list that cannot be opened is empty
    const int32_t borde = vfs::c_atoi(texto_argumento(codigo_borde).c_str());
    const std::string codigo_uso = codigo_de_argumento(codigo_centroide);
    const int32_t no_urbano = mslink_no_urbano != nullptr ? *mslink_no_urbano : 0;
    // The form is worked out once, before the edits, so every border code added below is written
    // alike.
    const vexo::CodeForm forma = forma_de_codigos(c.fichero);

    // First pass: a label changes code only when its own code is listed and it and the centroid
    // around it each have exactly one link, the same in table and mslink.
    for (const auto& e : c.fichero.entidades) {
      if (!es_texto_vivo(*e) || e->NumEnlaces() != 1) continue;
      if (std::find(codigos.begin(), codigos.end(), vexo::code_number(e->cabecera)) == codigos.end()) continue;
      const CEntidad* centroide = c.centroide_en(e->puntos.front());
      if (centroide == nullptr || centroide->NumEnlaces() != 1) continue;
      const CEnlace& suyo = e->Enlaces().front();
      const CEnlace& del_bloque = centroide->Enlaces().front();
      if (suyo.table != del_bloque.table || suyo.mslink != del_bloque.mslink) continue;
      vexo::set_code(e->cabecera, codigo_uso);
      if (graba(c.fichero, *e) == Edicion::kFallo) return escritura_fallida(c.fichero);
    }

    for (const CPoligono& p : c.topologia.poligonos) {
      if (!p.TieneCentroide()) continue;
      bool es_no_urbano = false;
      if (p.TieneTextoCentroide()) {
        // Only the mslink is compared, whatever the table, and one matching link is enough. A
        // polygon whose centroid reference names no text is never taken as non-urban.
        for (const CEnlace& l : c.entidad(p.centroide).Enlaces()) es_no_urbano = es_no_urbano || l.mslink == no_urbano;
      }
      if (es_no_urbano) continue;
      for (const int a : p.arcos) {
        CEntidad& linea = c.entidad(a);
        // A line between an urban and a non-urban block still gets the code, through the urban
        // side. Between two urban blocks the second meeting finds it deleted in memory and skips
        // it.
        if (!linea.Viva() || linea.TieneCodigo(borde)) continue;
        const Edicion r = reemplaza(c.fichero, linea, [&](CEntidad& copia) { return copia.AnadeCodigoSecundario(borde, forma); });
        if (r == Edicion::kFallo) return escritura_fallida(c.fichero);
      }
    }
    return 0;
  });
}
