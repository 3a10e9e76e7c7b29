// PonerCotaCalc: computed-height texts take the height of the nearest
// spot-height text.
#include <cmath>
#include <unordered_set>

#include "etiquetas/etiquetas.h"
#include "etiquetas/informe_errores.h"
#include "etiquetas/puntos_de_cota.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/pasada_bruta.h"
#include "vfs/numbers.h"

namespace {

// Gives each live text with a listed calc code the height of the nearest live text with a listed
// cota code, measured in x and y only. A first pass over the drawing gathers the spot points into
// a k-d tree; a second looks up each calc text and rewrites its record in place. Texts whose
// characters already state their height are skipped, and those without a spot point near enough go
// to the error report unchanged in the drawing.
constexpr int32_t kNoAbierto = 2;
constexpr int32_t kInformeNoCreado = 3;
constexpr int32_t kSinCodigosCalc = 4;

std::unordered_set<int32_t> conjunto(const int32_t* codigos, int32_t n) {
  if (codigos == nullptr || n <= 0) return {};
  return {codigos, codigos + n};
}

// A text that already states its insertion height (z in thousandths).
bool dice_su_cota(const std::string& texto, int32_t z) {
  // Text "12.345" at z = 12346 differs by 0.001 and counts as stated. A text that reads as 0 never
  // does, even at z = 0.
  const double v = vfs::c_atof(texto.c_str());
  return v != 0 && std::fabs(v - z * 0.001) < 0.002;
}

// The spot point lies farther than factor x size from the text.
bool demasiado_lejos(PuntosDeCota::Distancia2 d2, int32_t factor, int32_t tamano) {
  const int64_t limite = int64_t{factor} * tamano;
  // A negative limit would turn into a huge unsigned number below and accept every distance.
  if (limite < 0) return true;
  const auto l = static_cast<PuntosDeCota::Distancia2>(limite);
  // Squares are compared, so no root is needed: factor 3 and size 200 allow 600, and a d2 of
  // exactly 360000 is still near enough.
  return d2 > l * l;
}

}  // namespace

int32_t PonerCotaCalc(const char* dibujo, const int32_t* codigos_cota, int32_t num_cota,
                      const int32_t* codigos_calc, int32_t num_calc, const char* informe,
                      int32_t factor) {
  return protege(kNoAbierto, [&]() -> int32_t {
    const std::string ruta = texto_argumento(dibujo);
    const std::string ruta_informe = texto_argumento(informe);
    PasadaBruta pasada;
    if (abre_pasada_para_editar(pasada, ruta) != PasadaBruta::Apertura::kAbierta) return kNoAbierto;
    InformeErrores errores;
    if (!errores.CreaDibujoErrores(ruta_informe, ruta)) return kInformeNoCreado;
    if (!errores.CreaInforme(ruta_informe, ruta)) return kInformeNoCreado;
    errores.Escribe("FICHERO DE ERRORES:  TEXTOS QUE ESTABAN DEMASIADO LEJOS DE UN PUNTO DE COTA\n");
    errores.Escribe("fichero bin con los errores = %s\n",
                    InformeErrores::RutaDibujoErrores(ruta_informe).c_str());
    const std::unordered_set<int32_t> calc = conjunto(codigos_calc, num_calc);
    if (calc.empty()) {
      errores.Escribe("Error no hay códigos de textos con Tipo-3D = Calc \n");
      return errores.Cierra() ? kSinCodigosCalc : kInformeNoCreado;
    }

    const std::unordered_set<int32_t> cota = conjunto(codigos_cota, num_cota);
    auto texto_vivo = [&](std::size_t i) {
      const vexo::Header h = pasada.Cabecera(i);
      return h.kind == vexo::kKindText && h.status == vexo::kStatusLive;
    };
    vexo::Record r;
    std::vector<vexo::Point> puntos;
    // All spot heights are gathered before the first rewrite, so no height set by the second pass
    // can feed another text.
    for (std::size_t i = 0; i < pasada.NumRegistros(); ++i) {
      if (!texto_vivo(i) || !cota.contains(vexo::code_number(pasada.Cabecera(i)))) continue;
      pasada.Lee(i, r);
      puntos.push_back(r.points.at(0));
    }
    const PuntosDeCota indice(std::move(puntos));

    for (std::size_t i = 0; i < pasada.NumRegistros(); ++i) {
      if (!texto_vivo(i)) continue;
      pasada.Lee(i, r);
      // A reference into r: setting its z below changes the record that ReescribeCuerpo receives.
      vexo::Point& insercion = r.points.at(0);
      const std::string texto = vexo::text_of(r.points);
      if (dice_su_cota(texto, insercion.z)) continue;
      if (!calc.contains(vexo::code_number(r.header))) continue;
      if (indice.Vacio()) {
        // No spot height anywhere: the text is reported with its own height.
        errores.ErrorDeTexto(r.header, insercion, texto);
        continue;
      }
      // Needs the Vacio() check above: on an empty index the returned position would be out of
      // range.
      const PuntosDeCota::Cercano cercano = indice.MasCercano(insercion.x, insercion.y);
      const int32_t z = indice.Punto(cercano.indice).z;
      // Set before the distance test, so a text reported as too far carries the height it would
      // have taken.
      insercion.z = z;
      if (demasiado_lejos(cercano.distancia2, factor, r.header.words[vexo::kWordSize])) {
        errores.ErrorDeTexto(r.header, insercion, texto);
        continue;
      }
      // The extents must follow the new height, as the record stores both.
      r.header.extents.min_z = z;
      r.header.extents.max_z = z;
      if (!pasada.ReescribeCuerpo(r)) {
        errores.Cierra();
        return kDibujoNoEscrito;
      }
    }
    // Both files are closed before either result is judged; a failed report outranks a failed
    // drawing.
    const bool cerrado = pasada.Cierra();
    if (!errores.Cierra()) return kInformeNoCreado;
    return cerrado ? 0 : kDibujoNoEscrito;
  });
}
