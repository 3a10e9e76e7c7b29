#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "cruces.h"

namespace segmaru {

namespace {

struct PuntoCruce {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  std::size_t orden = 0;  // order of first sight
};

// Mode 0. The distinct crossing points, each with the height of the record
// that first named it, by ascending x; points of equal x come out latest
// first, as a search tree that sends equal keys to the left yields them.
void marca_puntos_de_cruce(Contexto& ctx, const RedLineas& red) {
  std::vector<PuntoCruce> puntos;
  puntos.reserve(red.cruces.size());
  for (std::size_t i = 0; i < red.lineas.size(); ++i) {
    for (const CruceLinea& c : red.cruces_de(i)) puntos.push_back({c.x, c.y, c.z_propia, puntos.size()});
  }
  std::sort(puntos.begin(), puntos.end(), [](const PuntoCruce& a, const PuntoCruce& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.orden < b.orden;
  });
  std::vector<PuntoCruce> distintos;
  for (const PuntoCruce& p : puntos) {
    if (distintos.empty() || distintos.back().x != p.x || distintos.back().y != p.y) distintos.push_back(p);
  }
  std::sort(distintos.begin(), distintos.end(), [](const PuntoCruce& a, const PuntoCruce& b) {
    if (a.x != b.x) return a.x < b.x;
    return a.orden > b.orden;
  });
  for (const PuntoCruce& p : distintos) ctx.marca({p.x, p.y, p.z, p.z, 0, 0, kMarcaError1});
}

struct ClaveTratado {
  int32_t x, y, z;
  friend bool operator==(const ClaveTratado&, const ClaveTratado&) = default;
};
struct HashTratado {
  std::size_t operator()(const ClaveTratado& k) const {
    uint64_t h = static_cast<uint32_t>(k.x);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.y);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.z);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Mode 1. Per line, each point and own height once: a marker where the two
// heights differ by more than tolerance A, pointing at the line's record and
// segment through its link.
void marca_diferencias_z(Contexto& ctx, const RedLineas& red) {
  std::unordered_set<ClaveTratado, HashTratado> tratados;
  for (std::size_t i = 0; i < red.lineas.size(); ++i) {
    tratados.clear();
    for (const CruceLinea& c : red.cruces_de(i)) {
      if (!tratados.insert({c.x, c.y, c.z_propia}).second) continue;
      if (std::llabs(int64_t{c.z_propia} - c.z_otra) > ctx.tol_a) {
        const int tipo = c.z_propia < c.z_otra ? kMarcaError2 : kMarcaError1;
        ctx.marca({c.x, c.y, c.z_propia, c.z_otra, static_cast<int16_t>(c.segmento),
                   static_cast<int32_t>(red.lineas[i].offset), tipo});
      }
    }
  }
}

}  // namespace

void marca_cruces(Contexto& ctx, RedLineas& red, int modo) {
  if (modo == 0) {
    marca_puntos_de_cruce(ctx, red);
  } else {
    marca_diferencias_z(ctx, red);
  }
  red.libera();
}

}  // namespace segmaru
