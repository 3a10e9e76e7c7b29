// PatronTalud and the contour check of PtCurvas: lines of a drawing judged
// against the heights of a terrain model, errors written to a task file.
#include "mdt/controles_mdt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "controles/salida_control.h"
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/geometria_vexo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

// What a check opens, with its own failure statuses, in this order: the
// drawing (only read), the model, the code lists, the task file.
struct Apertura {
  int32_t dibujo_no_abierto;
  int32_t modelo_no_leido;
  std::vector<std::pair<const char*, int32_t>> listas;  // path and its status
  const char* tareas;
  const char* modulo;
};

constexpr int32_t kTareasNoCreadas = 103;

// What one check owns: nothing of it is shared with another check.
struct Comprobacion {
  CFicheroVexo dibujo;
  ModeloMdt terreno;
  std::vector<std::vector<int32_t>> listas;
  std::unique_ptr<SalidaControl> salida;
};

int32_t abre(const Apertura& a, const std::string& modelo, const char* dibujo, const int32_t* unidades,
             const int32_t* desplazamiento, Comprobacion& c) {
  std::vector<std::string> entradas = {texto_argumento(dibujo), modelo};
  for (const auto& lista : a.listas) entradas.push_back(texto_argumento(lista.first));
  if (vfs::output_is_input({texto_argumento(a.tareas)}, entradas)) return kTareasNoCreadas;
  if (dibujo == nullptr || !abre_para_leer(c.dibujo, dibujo)) return a.dibujo_no_abierto;
  if (!lee_mdt(c.terreno, modelo)) return a.modelo_no_leido;
  for (const auto& [ruta, fallo] : a.listas) {
    std::vector<int32_t>& codigos = c.listas.emplace_back();
    if (ruta == nullptr || lee_lista_codigos(ruta, codigos) != 0) return fallo;
  }
  c.salida = std::make_unique<SalidaControl>(dibujo, a.modulo, *unidades,
                                             desplazamiento == nullptr ? 0 : *desplazamiento);
  if (a.tareas == nullptr || !c.salida->Abre(a.tareas)) return kTareasNoCreadas;
  return kControlHecho;
}

// Runs a check: opens what it needs, runs `cuerpo` on it and completes the
// task file.
template <typename Cuerpo>
int32_t ejecuta(const Apertura& a, const std::string& modelo, const char* dibujo, int32_t* cuenta,
                const int32_t* unidades, const int32_t* desplazamiento, Cuerpo&& cuerpo) {
  if (cuenta != nullptr) *cuenta = 0;
  Comprobacion c;
  int32_t r = protege(kTareasNoCreadas, [&]() -> int32_t {
    if (unidades == nullptr || *unidades <= 0) return kControlArgumentoInvalido;
    const int32_t abierto = abre(a, modelo, dibujo, unidades, desplazamiento, c);
    if (abierto != kControlHecho) return abierto;
    cuerpo(c);
    return kControlHecho;
  });
  // Once created, the task file is completed whatever happened.
  if (c.salida) {
    // Items that never reached the disk leave no complete task file.
    if (!c.salida->Cierra() && r == kControlHecho) r = kTareasNoCreadas;
    if (cuenta != nullptr) *cuenta = c.salida->cuenta;
  }
  return r;
}

// The middle of two coordinates, truncated toward zero, with no unit lost
// to halving each one.
int32_t mitad(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

}  // namespace

int32_t comprueba_curvas(const char* dibujo, const std::string& modelo, const char* lista, const char* tareas,
                         int32_t* cuenta, const int32_t* unidades, const int32_t* desplazamiento,
                         const int32_t* tolerancia) {
  if (tolerancia == nullptr) return kControlArgumentoInvalido;
  const Apertura a{100, 101, {{lista, 102}}, tareas, "Curvas"};
  const int64_t tol = *tolerancia;
  return ejecuta(a, modelo, dibujo, cuenta, unidades, desplazamiento, [&](Comprobacion& c) {
    for (std::size_t i = 0; i < c.dibujo.entidades.size(); ++i) {
      const CEntidad& e = *c.dibujo.entidades[i];
      if (!e.Viva() || e.Tipo() != vexo::kKindLine || e.BuscaCodigoEnLista(c.listas[0]) < 0) continue;
      for (std::size_t np = 0; np < e.puntos.size(); ++np) {
        const vexo::Point& p = e.puntos[np];
        vexo::Point copia = p;
        const int t = busca_triangulo(c.terreno, copia, 0);
        if (t < 0) continue;
        const vexo::Extents& ext = c.terreno.triangulos[static_cast<std::size_t>(t)].ext;
        const int64_t z = p.z, z1 = ext.min_z, z2 = ext.max_z;
        const bool mal = z1 == z2 ? std::llabs(z - z1) > tol : (z - z2 > tol / 4 || z1 - z > tol / 4);
        if (!mal) continue;
        SalidaControl& s = *c.salida;
        s.Item(2,
               vfs::cformat("ERROR (id=%d)(np=%d) punto mal en Z=%1.3f entre Z1=%1.3f y Z2=%1.3f",
                            static_cast<int>(i), static_cast<int>(np), s.Metros(z), s.Metros(z1), s.Metros(z2)),
               p, {static_cast<int32_t>(i)});
      }
    }
  });
}

int32_t PatronTalud(const char* dibujo, const char* modelo, const char* lista_cae, const char* lista_sube,
                    const char* tareas, int32_t* cuenta, const int32_t* unidades, const int32_t* desplazamiento,
                    const int32_t* longitud_minima) {
  const Apertura a{2, 3, {{lista_cae, 97}, {lista_sube, 98}}, tareas, "Talud"};
  const double minima = longitud_minima == nullptr ? 0.0 : *longitud_minima;
  return ejecuta(a, modelo == nullptr ? std::string() : std::string(modelo), dibujo, cuenta, unidades,
                 desplazamiento, [&](Comprobacion& c) {
    // The probe lies 0.02 m to the right of the middle segment, and at least
    // one drawing unit away, so that it never rounds back onto the midpoint.
    const double d = std::max(1.0, 0.02 * *unidades);
    for (std::size_t i = 0; i < c.dibujo.entidades.size(); ++i) {
      const CEntidad& e = *c.dibujo.entidades[i];
      if (!e.Viva() || e.Tipo() != vexo::kKindLine || e.puntos.size() < 2) continue;
      const bool sube = e.BuscaCodigoEnLista(c.listas[1]) >= 0;
      if (!sube && e.BuscaCodigoEnLista(c.listas[0]) < 0) continue;
      const std::size_t m = e.puntos.size() / 2;
      const vexo::Point& a_ = e.puntos[m - 1];
      const vexo::Point& b = e.puntos[m];
      const vexo::Point medio{mitad(a_.x, b.x), mitad(a_.y, b.y), mitad(a_.z, b.z)};
      // The offset is rounded, not the probe's coordinates: the same probe
      // wherever the sheet lies.
      const double rumbo = acimut(a_.x, a_.y, b.x, b.y) + std::numbers::pi / 2;
      vexo::Point sonda{trunca_mdt(medio.x + std::round(std::sin(rumbo) * d)),
                        trunca_mdt(medio.y + std::round(std::cos(rumbo) * d)), medio.z};
      // A probe outside the model has no height to compare: not judged.
      if (busca_triangulo(c.terreno, sonda, 0) < 0) continue;
      const bool mal = sube ? sonda.z < medio.z : medio.z < sonda.z;
      if (!mal || !(e.Longitud() > minima)) continue;
      SalidaControl& s = *c.salida;
      s.Item(0, vfs::cformat("ERROR:%d sentido talud", s.cuenta + 1), medio, {static_cast<int32_t>(i)});
    }
  });
}
