// Height controls: spot heights against their texts, contour heights on
// the interval, drainage lines that descend.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controles/controles.h"
#include "controles/salida_control.h"
#include "geored/rejilla_cajas.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"

namespace {

// The test for points is a precondition of the callers, which read the first or middle one
// unchecked.
bool de_lista(const CEntidad& e, char tipo, const std::vector<int32_t>& codigos) {
  return e.Viva() && e.Tipo() == tipo && !e.puntos.empty() && e.BuscaCodigoEnLista(codigos) >= 0;
}

// The multiple of k nearest to m; halfway goes up. The quotient is floored,
// so that negative heights get their nearest multiple too.
int64_t multiplo_cercano(int64_t m, int64_t k) {
  // k must be positive. Division truncates towards zero, so a negative m that is no multiple moves
  // q down one: -7 by 5 gives q -2, candidates -10 and -5, and -5 wins at distance 2 against 3.
  int64_t q = m / k;
  if (m % k != 0 && m < 0) --q;
  return m - k * q < k * (q + 1) - m ? k * q : k * (q + 1);
}

double distancia_plana(const vexo::Point& a, const vexo::Point& b) {
  // Converted before subtracting, so that coordinates far apart do not overflow 32 bits.
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Digits after the point of a height text; -1 without a point.
int decimales_de(const std::string& cadena) {
  // "12.50" gives 2 and "12." gives 0; each character after the point counts, digit or not.
  const std::size_t punto_decimal = cadena.find('.');
  return punto_decimal == std::string::npos ? -1 : static_cast<int>(cadena.size() - punto_decimal - 1);
}

// How far a height text of `g` decimals looks for its spot point: a point
// counts when nearer than this.
double radio_busqueda(double tamano, int g) { return 10 * tamano * g; }

// The square of whole units holding every point nearer than `radio` to p,
// kept inside the range a drawing's coordinates can reach.
geored::Caja caja_alrededor(const vexo::Point& p, double radio) {
  // Two 32-bit coordinates differ by less than 4.3e9, so the cap loses no point and keeps the
  // casts to int64_t in range.
  const double r = std::min(radio, 8.0e9);
  return {static_cast<int64_t>(std::floor(p.x - r)), static_cast<int64_t>(std::floor(p.y - r)),
          static_cast<int64_t>(std::ceil(p.x + r)), static_cast<int64_t>(std::ceil(p.y + r))};
}

// The spot points (positions in `puntos`) filed in cells as wide as the
// median search radius of the texts, so that most searches read at most
// nine cells, each holding few points beyond the radius.
geored::RejillaCajas rejilla_de_puntos(const CFicheroVexo& f, const std::vector<vexo::Point>& puntos,
                                       const std::vector<int32_t>& textos) {
  std::vector<double> radios;
  for (const int32_t t : textos) {
    const CEntidad& texto = *f.entidades[static_cast<std::size_t>(t)];
    const double r = radio_busqueda(texto.cabecera.words[vexo::kWordSize], decimales_de(texto.DameTexto().value_or("")));
    // Texts with no decimals or no point have a radius of 0 or less and search nothing, so they
    // have no say in the cell size.
    if (r > 0) radios.push_back(std::min(r, 8.0e9));
  }
  double lado = 1;
  if (!radios.empty()) {
    // nth_element puts only the middle value in place, without a full sort. An even count takes
    // the upper one: 2000 and 4000 give 4000.
    std::nth_element(radios.begin(), radios.begin() + static_cast<std::ptrdiff_t>(radios.size() / 2), radios.end());
    lado = radios[radios.size() / 2];
  }
  geored::RejillaCajas rejilla(static_cast<int64_t>(std::ceil(lado)));
  for (std::size_t i = 0; i < puntos.size(); ++i) {
    // Each point is filed as a box of no size, under its position in puntos, which is what the
    // search hands back.
    rejilla.anade(static_cast<uint32_t>(i), {puntos[i].x, puntos[i].y, puntos[i].x, puntos[i].y});
  }
  rejilla.ordena();
  return rejilla;
}

}  // namespace

// Checks each text by itself (decimals, own Z against the number written), then looks for its spot
// point through the grid. Points that no text claimed are reported at the end. The drawing is only
// read.
int32_t ControlPuntoYTextoDeCota(const char* dibujo, const char* tareas, const char* codigos_puntos,
                                 const char* codigos_textos, int32_t* cuenta, const int32_t* unidades,
                                 const int32_t* desplazamiento, const int32_t* decimales) {
  EntradaControl entrada;
  entrada.dibujo = dibujo;
  entrada.listas = {codigos_puntos, codigos_textos};
  entrada.tareas = texto_argumento(tareas);
  entrada.modulo = "ZFija";
  entrada.unidades = unidades;
  entrada.desplazamiento = desplazamiento;
  const int32_t requeridos = decimales == nullptr ? 0 : *decimales;
  return ejecuta_control(entrada, cuenta, false, [&](CFicheroVexo& f, auto& listas, SalidaControl& s) {
    std::vector<int32_t> puntos, textos;
    for (std::size_t k = 0; k < f.entidades.size(); ++k) {
      if (de_lista(*f.entidades[k], vexo::kKindLine, listas[0])) puntos.push_back(static_cast<int32_t>(k));
      if (de_lista(*f.entidades[k], vexo::kKindText, listas[1])) textos.push_back(static_cast<int32_t>(k));
    }
    // Parallel to puntos and situacion; set once a text of the same Z has taken the point, which
    // hides it from later texts.
    std::vector<char> emparejado(puntos.size(), 0);
    // The spot points' positions side by side: the searches read them often.
    std::vector<vexo::Point> situacion;
    situacion.reserve(puntos.size());
    for (const int32_t i : puntos) situacion.push_back(f.entidades[static_cast<std::size_t>(i)]->puntos.front());
    const geored::RejillaCajas rejilla = rejilla_de_puntos(f, situacion, textos);
    std::vector<uint32_t> cercanos;
    const double u = *unidades;
    for (const int32_t t : textos) {
      const CEntidad& texto = *f.entidades[static_cast<std::size_t>(t)];
      const std::string cadena = texto.DameTexto().value_or("");
      const vexo::Point& p = texto.puntos.front();
      const double tamano = texto.cabecera.words[vexo::kWordSize];
      // The number is in metres and Z in drawing units, so it is scaled before the two are
      // compared.
      const double valor = vfs::c_atof(cadena.c_str()) * u;
      const int g = decimales_de(cadena);
      // A wrong count is reported, but the text still goes through the remaining checks, with its
      // own g.
      if (g != requeridos) {
        s.Item(2, vfs::cformat("Error el texto rotulado tiene %d decimales y debe tener %d", g, requeridos), p, {t});
      }
      // Allows 0.6 of the last decimal written. At 100 units a metre, "125.3" stands for 12530
      // with a tolerance of 6: a Z of 12535 passes and 12537 is reported.
      const double tol_z = u * std::pow(10.0, -g) * 0.6;
      if (std::fabs(valor - p.z) > tol_z) {
        s.Item(2, vfs::cformat("Error no coincide la Z del texto y el texto rotulado tolZ=%1.1f", tol_z), p, {t});
      }
      // The nearest unmatched spot point within 10 sizes per decimal; the
      // first in file order of those equally near.
      double mejor = radio_busqueda(tamano, g);
      // One past the last position means that no point was found.
      std::size_t elegido = puntos.size();
      cercanos.clear();
      if (mejor > 0) rejilla.busca(caja_alrededor(p, mejor), cercanos);
      // The search may give ids in any order and more than once. Ascending order is file order,
      // which together with the strict comparison below lets the first of equally near points win.
      std::sort(cercanos.begin(), cercanos.end());
      cercanos.erase(std::unique(cercanos.begin(), cercanos.end()), cercanos.end());
      for (const uint32_t i : cercanos) {
        if (emparejado[i]) continue;
        const double d = distancia_plana(p, situacion[i]);
        if (d < mejor) {
          mejor = d;
          elegido = i;
        }
      }
      const vexo::Point* q = elegido < puntos.size() ? &situacion[elegido] : nullptr;
      // The nearest point must also lie within one size per character in x and two sizes in y. For
      // "125.3" of size 200 the radius is 2000, but the limits are 1000 and 400. If the nearest
      // fails, no farther one is tried.
      if (q == nullptr || std::fabs(static_cast<double>(q->x) - p.x) > static_cast<double>(cadena.size()) * tamano ||
          std::fabs(static_cast<double>(q->y) - p.y) > 2 * tamano) {
        s.Item(2, "Error texto de cota sin punto asociado", p, {t});
      } else if (q->z == p.z) {
        emparejado[elegido] = 1;
      } else {
        // The point is not marked, so a later text may still take it; if none does, the loop below
        // lists it as well.
        s.Item(2, "Error no coincide la Z del punto y del Texto", *q, {puntos[elegido], t});
      }
    }
    for (std::size_t i = 0; i < puntos.size(); ++i) {
      if (emparejado[i]) continue;
      s.Item(2, "Error punto sin texto asociado", situacion[i], {puntos[i]});
    }
    return kControlHecho;
  });
}

// Takes the height of the middle vertex as the contour's, moves all its vertices to the nearest
// multiple of the interval, and checks that height against the contour's code. A wrong height is
// corrected, while a doubtful code is only reported.
int32_t ZFija2(const char* dibujo, const char* codigos_curvas, const char* codigos_directoras, const char* tareas,
               int32_t* cuenta, const int32_t* unidades, const int32_t* desplazamiento,
               const int32_t* equidistancia) {
  EntradaControl entrada;
  entrada.dibujo = dibujo;
  entrada.escribe_dibujo = true;
  entrada.listas = {codigos_curvas, codigos_directoras};
  entrada.tareas = texto_argumento(tareas);
  entrada.modulo = "ZFija";
  entrada.unidades = unidades;
  entrada.desplazamiento = desplazamiento;
  entrada.divisores = {equidistancia};
  return ejecuta_control(entrada, cuenta, false, [&](CFicheroVexo& f, auto& listas, SalidaControl& s) {
    const int64_t k = *equidistancia;
    for (std::size_t i = 0; i < f.entidades.size(); ++i) {
      CEntidad& curva = *f.entidades[i];
      if (!de_lista(curva, vexo::kKindLine, listas[0])) continue;
      const auto indice = static_cast<int32_t>(i);
      const bool directora = curva.BuscaCodigoEnLista(listas[1]) >= 0;
      const int64_t m = curva.puntos[curva.puntos.size() / 2].z;
      const int64_t c = multiplo_cercano(m, k);
      // Index contours fall on each fifth interval. Both this and the check below use the height
      // as read, before correction.
      const int64_t d = multiplo_cercano(m, 5 * k);
      // With k 100 the margin is 25. A middle height of 1010 lies 10 from 1000, so it suits an
      // index contour and is an error for a fine one; 1090 lies 90 away, the reverse.
      const bool error = directora ? std::llabs(m - d) > k / 4 : std::llabs(m - d) < k / 4;
      bool corregir = false;
      // All vertices are tested, since the middle one can be right while others are off.
      for (const vexo::Point& p : curva.puntos) corregir = corregir || p.z != c;
      if (corregir) {
        for (vexo::Point& p : curva.puntos) p.z = static_cast<int32_t>(c);
        // With all vertices at one height, both Z limits of the header equal it and must change
        // along with the points.
        curva.cabecera.extents.min_z = curva.cabecera.extents.max_z = static_cast<int32_t>(c);
        s.Item(0, "CORREGIDO error en ZFija", curva.puntos.front(), {indice});
        if (guarda_en_sitio(curva, f) != Guardado::kHecho) return kDibujoNoEscrito;
      }
      // The literal is split because a hex escape takes as many hex digits as follow, and the d of
      // the next part is one.
      if (error) s.Item(2, "ERROR en c\xc3\xb3" "digo Directora-Fina", curva.puntos.front(), {indice});
    }
    return s.EscribeDibujo(f);
  });
}

// Turns a line whose end is higher than its start, then goes down it vertex by vertex, levelling
// small rises and flagging larger ones.
int32_t BajaZ(const char* dibujo, const char* codigos, int32_t* cuenta, const int32_t* unidades,
              const int32_t* desplazamiento, const int32_t* tolerancia) {
  EntradaControl entrada;
  entrada.dibujo = dibujo;
  entrada.escribe_dibujo = true;
  entrada.listas = {codigos};
  entrada.tareas = texto_argumento(dibujo) + ".BajaZ.task.xml";
  entrada.modulo = "BajaZ";
  entrada.unidades = unidades;
  entrada.desplazamiento = desplazamiento;
  // Without a tolerance no rise is levelled, and any that remains after turning is an error.
  const int64_t tol = tolerancia == nullptr ? 0 : *tolerancia;
  return ejecuta_control(entrada, cuenta, false, [&](CFicheroVexo& f, auto& listas, SalidaControl& s) {
    for (std::size_t i = 0; i < f.entidades.size(); ++i) {
      CEntidad& linea = *f.entidades[i];
      if (!de_lista(linea, vexo::kKindLine, listas[0])) continue;
      PuntosVexo& p = linea.puntos;
      bool corregida = false;
      bool error = false;
      // p refers to the line's own points, so the loop below sees them in the turned order.
      if (p.front().z < p.back().z) {
        linea.Invierte();
        corregida = true;
      }
      for (std::size_t j = 0; j + 1 < p.size(); ++j) {
        // Widened to 64 bits so that the difference of two extreme heights cannot overflow.
        const int64_t subida = int64_t{p[j + 1].z} - p[j].z;
        if (subida <= 0) continue;
        if (subida <= tol) {
          // The next vertex is compared with this lowered height, so small rises add up. With
          // tolerance 5, heights 90, 93, 95 all become 90, but in 90, 93, 96 the last is 6 above
          // 90 and counts as an error.
          p[j + 1].z = p[j].z;
          corregida = true;
        } else {
          error = true;
        }
      }
      if (!corregida && !error) continue;
      // One item per line: an error takes the place of the correction notice.
      if (error) {
        s.Item(2, "ERROR la entidad baja y sube", p.front(), {static_cast<int32_t>(i)});
      } else {
        s.Item(0, "CORREGIDO la entidad subia en vez de bajar o subia y bajaba dentro de tolerancia", p.front(),
               {static_cast<int32_t>(i)});
      }
      // A line reported as an error is still stored if it was turned or partly levelled.
      if (corregida && guarda_en_sitio(linea, f) != Guardado::kHecho) return kDibujoNoEscrito;
    }
    return s.EscribeDibujo(f);
  });
}
