#include "segmaru2004.h"

#include <unistd.h>

#include <cmath>
#include <string>
#include <string_view>

#include "contexto_segmaru.h"
#include "cruces.h"
#include "duplicadas.h"
#include "extremos.h"
#include "fichero_red.h"
#include "junta_lineas.h"
#include "particion.h"
#include "vfs/output_file.h"
#include "vfs/paths.h"

namespace segmaru {

namespace {

std::string_view texto(const char* s) { return s ? std::string_view(s) : std::string_view(); }

std::string_view sin_blancos(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A tolerance in whole drawing units, truncated toward zero.
int32_t unidades(const double* v) {
  if (!v || std::isnan(*v)) return 0;
  if (*v >= 2147483647.0) return INT32_MAX;
  if (*v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(*v);
}

int16_t interruptor(const int16_t* v) { return v ? *v : 0; }

// A pairs file turns every stage off when it can be read. No path, an empty
// one and the GUI's "NULL" name none.
bool hay_fichero_de_pares(const char* ruta) {
  const std::string_view r = sin_blancos(texto(ruta));
  if (r.empty() || r == "NULL") return false;
  const int fd = vfs::open_regular(r);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string ruta_bin(const char* ruta) { return vfs::change_extension(sin_blancos(texto(ruta)), ".Bin"); }

// The drawing opens (read-write only when the call changes it) and reads
// whole before any stage runs: no stage works on part of it, nor appends
// after a damaged part where no reader would find the records. It stays
// open, locked, for the stages.
bool dibujo_utilizable(const Contexto& ctx, FicheroRed& fichero) {
  return fichero.abre_sin_cargar(ctx.dibujo, ctx.acceso_dibujo()) && lee_entero(fichero.fd(), ctx.dibujo);
}

int32_t etapas(Contexto& ctx) {
  if (ctx.marcas_cruce != 0 || ctx.parte() || ctx.cruces_z != 0) {
    RedLineas red;
    if (!carga_lineas(ctx, red)) return kDibujoNoAbierto;
    busca_cruces(ctx, red);
    if (ctx.marcas_cruce != 0) marca_cruces(ctx, red, 0);
    if (ctx.cruces_z != 0) marca_cruces(ctx, red, 1);
    if (ctx.parte()) {
      const int32_t r = parte_lineas(ctx, red);
      if (r != kCompletado) return r;
    }
  }
  if (ctx.duplicadas != 0 && !busca_duplicadas(ctx)) return kDibujoNoAbierto;
  if (ctx.union_lineas != 0) {
    const int32_t r = junta_lineas(ctx);
    if (r != kCompletado) return r;
  }
  if (ctx.modo_particion == 2 && !comprueba_nodos(ctx)) return kDibujoNoAbierto;
  return kCompletado;
}

}  // namespace

struct Argumentos {
  const char* dibujo;
  const char* errores;
  const char* lista;
  const int32_t* medio_lado;
  const double* tol_a;
  const double* tol_b;
  const int16_t* marcas_cruce;
  const int16_t* modo_particion;
  const int16_t* duplicadas;
  const int16_t* union_lineas;
  const int16_t* cruces_z;
  const char* pares;
};

int32_t ejecuta(const Argumentos& a, Contexto& ctx) {
  if (ctx.patrones.lee(texto(a.lista)) == 0) return kListaVacia;
  const bool pares = hay_fichero_de_pares(a.pares);

  ctx.medio_lado = a.medio_lado ? *a.medio_lado : 0;
  ctx.tol_a = unidades(a.tol_a);
  ctx.tol_b = unidades(a.tol_b);
  if (!pares) {
    ctx.marcas_cruce = interruptor(a.marcas_cruce);
    ctx.modo_particion = interruptor(a.modo_particion);
    ctx.duplicadas = interruptor(a.duplicadas);
    ctx.union_lineas = interruptor(a.union_lineas);
    ctx.cruces_z = interruptor(a.cruces_z);
  }
  ctx.dibujo = ruta_bin(a.dibujo);
  ctx.errores = ruta_bin(a.errores);

  // The error drawing never replaces the drawing it reports on, the code
  // list or the pairs file.
  const std::vector<std::string> entradas = {ctx.dibujo, std::string(texto(a.lista)),
                                             std::string(sin_blancos(texto(a.pares)))};
  if (vfs::output_is_input({ctx.errores}, entradas)) return kErrorDibujoErrores;
  // The drawing is read whole before the error drawing is made anew: one
  // that is not leaves the earlier error drawing as it was.
  FicheroRed dibujo;
  if (!dibujo_utilizable(ctx, dibujo)) return kDibujoNoAbierto;
  // Like every other output: never a FIFO or a device, never waited on.
  ctx.fd_errores = vfs::open_output(ctx.errores);
  if (ctx.fd_errores < 0) return kErrorDibujoErrores;
  ctx.fd_dibujo = dibujo.fd();
  const int32_t resultado = etapas(ctx);
  ctx.fd_dibujo = -1;
  ::close(ctx.fd_errores);
  ctx.fd_errores = -1;
  return resultado;
}

}  // namespace segmaru

int32_t Segmaru2004(const char* inBin, const char* outBin, const char* codeList, const int32_t* halfSize,
                    const double* tolA, const double* tolB, const int16_t* allCrossings, const int16_t* splitMode,
                    const int16_t* duplicates, const int16_t* join, const int16_t* zCrossings, int32_t* nError1,
                    int32_t* nError2, int32_t* nError3, const char* pairsFile) {
  segmaru::Contexto ctx;
  int32_t resultado = segmaru::kEscrituraFallida;
  try {
    const segmaru::Argumentos a{inBin,  outBin,       codeList,  halfSize, tolA,       tolB,
                                allCrossings, splitMode, duplicates, join,   zCrossings, pairsFile};
    resultado = segmaru::ejecuta(a, ctx);
  } catch (...) {
    // Out of memory or the like: what was replaced stays replaced, the rest
    // is untouched; the caller learns it from the result.
    if (ctx.fd_errores >= 0) ::close(ctx.fd_errores);
    resultado = segmaru::kEscrituraFallida;
  }
  if (resultado == segmaru::kListaVacia) return resultado;
  if (nError1) *nError1 = ctx.contadores[0];
  if (nError2) *nError2 = ctx.contadores[1];
  if (nError3) *nError3 = ctx.contadores[2];
  return resultado;
}
