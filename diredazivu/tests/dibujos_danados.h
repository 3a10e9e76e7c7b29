// Damaged copies of one drawing, for the exports that read a whole drawing
// for their result: each copy made in a folder of its own under the name
// the drawing has there, with where reading it must stop. A copy that the
// preloaded half-read file stands for (lectura_fallida_prueba) is made by
// setting the variables that library reads, for as long as the copy lives;
// its tests run in a child process with it preloaded (precarga.h).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "test_support.h"
#include "vexo/codec.h"
#include "vexotext/vexotext.h"

namespace dibujos_danados {

// What reading the copy must find.
enum class Lectura {
  kEntera,    // a whole drawing (its records end at a clean boundary)
  kDanada,    // damaged: reading stops at `byte`
  kNoAbierta  // no regular file to open
};

// A 'C' record of "x y z" points, in the text form of vexotext.
inline std::string registro(const std::string& codigo, const std::vector<std::string>& puntos) {
  std::string t = "record code=\"" + codigo + "\"\n";
  for (const std::string& p : puntos) t += "  point " + p + "\n";
  return t + "end\n";
}

// The sound drawing (units of 1000 a metre, heights on the plane z = 5000 +
// y): spot heights 100 on two grids over (0, 0) - (3000, 3000), between
// them contour lines 3 of 7 points along y, and at the end a slope line 5
// (ground falling to its right) and one 6 (rising to its right), both
// right.
inline std::string hoja_sana() {
  const auto p = [](int x, int y) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(5000 + y);
  };
  std::string t;
  for (int x = 0; x <= 3000; x += 1500)
    for (int y = 0; y <= 3000; y += 1500) t += registro("100", {p(x, y)});
  for (int y = 250; y <= 2750; y += 500) {
    std::vector<std::string> puntos;
    for (int x = 0; x <= 3000; x += 500) puntos.push_back(p(x, y));
    t += registro("3", puntos);
  }
  for (int x = 750; x <= 2250; x += 1500)
    for (int y = 750; y <= 2250; y += 1500) t += registro("100", {p(x, y)});
  // Going west the ground falls to the right (north is higher); going east
  // it rises to the right.
  t += registro("5", {p(2000, 1600), p(1000, 1600)});
  t += registro("6", {p(1000, 1400), p(2000, 1400)});
  return t;
}

struct Copia {
  std::string nombre;
  Lectura lectura;
  std::size_t byte = 0;  // where reading stops (kDanada)
  // Makes the copy at `ruta` from the sound drawing's bytes.
  std::function<void(const std::string& ruta, const std::string& sana)> crea;
  // The half-read file (a mode of lectura_fallida_prueba) from byte
  // `desde`, or none.
  const char* precarga = nullptr;
  std::size_t desde = 0;
  // A raw record pass steps over this damage by the record's counts and
  // reads the drawing whole.
  bool entera_en_pasada_bruta = false;
};

// The variables of the preloaded half-read file, set while it lives.
class LecturaFallida {
 public:
  LecturaFallida(const Copia& c, const std::string& ruta) : activa_(c.precarga != nullptr) {
    if (!activa_) return;
    ::setenv("LECTURA_FALLIDA", ruta.substr(ruta.rfind('/') + 1).c_str(), 1);
    ::setenv("LECTURA_FALLIDA_DESDE", std::to_string(c.desde).c_str(), 1);
    ::setenv("LECTURA_FALLIDA_MODO", c.precarga, 1);
  }
  ~LecturaFallida() {
    if (!activa_) return;
    ::unsetenv("LECTURA_FALLIDA");
    ::unsetenv("LECTURA_FALLIDA_DESDE");
    ::unsetenv("LECTURA_FALLIDA_MODO");
  }
  LecturaFallida(const LecturaFallida&) = delete;
  LecturaFallida& operator=(const LecturaFallida&) = delete;

 private:
  bool activa_;
};

// The record offsets of a drawing's bytes, and its size last.
inline std::vector<std::size_t> desplazamientos(const std::string& bytes) {
  const auto registros = vexo::read_records(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<std::size_t> r;
  for (const vexo::Record& x : registros) r.push_back(x.offset);
  r.push_back(bytes.size());
  return r;
}

// The copies of the drawing whose bytes are `sana`: each damage falls on
// its first record of at least 7 points from the middle on.
inline std::vector<Copia> copias(const std::string& sana) {
  const std::vector<std::size_t> o = desplazamientos(sana);
  std::size_t k = (o.size() - 1) / 2;
  while (k + 1 < o.size() - 1 && o[k + 1] - o[k] < vexo::kHeaderSize + 7 * vexo::kPointSize) ++k;
  const std::size_t r = o[k];
  const auto escribe = [](const std::string& ruta, const std::string& b) { testsupport::write_file(ruta, b); };
  const auto cambia = [r, escribe](std::size_t en, std::string bytes) {
    return [r, en, bytes, escribe](const std::string& ruta, std::string s) {
      s.replace(r + en, bytes.size(), bytes);
      escribe(ruta, s);
    };
  };
  // A real line of 15001 points in the middle.
  std::vector<unsigned char> larga;
  {
    vexo::Header h;
    vexo::set_code(h, "3");
    h.point_count = vexo::kMaxPoints + 1;
    std::vector<vexo::Point> puntos(vexo::kMaxPoints + 1);
    for (std::size_t i = 0; i < puntos.size(); ++i) puntos[i] = {static_cast<int32_t>(i % 3000), 2900, 7900};
    h.extents = vexo::point_extents(puntos);
    vexo::encode_record(h, puntos, {}, larga);
  }
  const std::string linea_larga(larga.begin(), larga.end());
  const auto sin_precarga = [escribe](const std::string& ruta, const std::string& s) { escribe(ruta, s); };
  return {
      {"sana", Lectura::kEntera, 0, sin_precarga},
      {"cortada dentro de un registro", Lectura::kDanada, r,
       [r, escribe](const std::string& ruta, const std::string& s) {
         escribe(ruta, s.substr(0, r + vexo::kHeaderSize + 2 * vexo::kPointSize + 5));
       }},
      {"cortada dentro de una cabecera", Lectura::kDanada, r,
       [r, escribe](const std::string& ruta, const std::string& s) { escribe(ruta, s.substr(0, r + 20)); }},
      // Nothing tells this copy from a whole drawing.
      {"cortada entre dos registros", Lectura::kEntera, 0,
       [r, escribe](const std::string& ruta, const std::string& s) { escribe(ruta, s.substr(0, r)); }},
      {"tipo de registro no valido", Lectura::kDanada, r, cambia(0, "X"), nullptr, 0, true},
      {"estado de registro no valido", Lectura::kDanada, r, cambia(1, "?"), nullptr, 0, true},
      {"cuenta de puntos 0", Lectura::kDanada, r, cambia(10, std::string(2, '\0')), nullptr, 0, true},
      {"linea de mas de 15000 puntos", Lectura::kDanada, r,
       [r, linea_larga, escribe](const std::string& ruta, std::string s) {
         escribe(ruta, s.insert(r, linea_larga));
       }},
      {"bytes de mas al final", Lectura::kDanada, sana.size(),
       [escribe](const std::string& ruta, const std::string& s) { escribe(ruta, s + "\x01\x02\x03"); }},
      {"error de lectura a mitad", Lectura::kDanada, r + 100, sin_precarga, "error", r + 100},
      {"reescrita mientras se lee", Lectura::kDanada, r, sin_precarga, "trunca", r},
      // Four bytes of a point rewritten in place: every record still reads.
      {"reescrita en su sitio mientras se lee", Lectura::kDanada, sana.size(), sin_precarga, "reescribe",
       r + vexo::kHeaderSize},
      // Another program's steps through the path that change no byte.
      {"chmod mientras se lee", Lectura::kEntera, 0, sin_precarga, "chmod", r},
      {"enlace anadido y quitado mientras se lee", Lectura::kEntera, 0, sin_precarga, "enlace", r},
      {"touch -a mientras se lee", Lectura::kEntera, 0, sin_precarga, "acceso", r},
      {"FIFO", Lectura::kNoAbierta, 0,
       [](const std::string& ruta, const std::string&) { ::mkfifo(ruta.c_str(), 0600); }},
      {"carpeta", Lectura::kNoAbierta, 0,
       [](const std::string& ruta, const std::string&) { ::mkdir(ruta.c_str(), 0700); }},
  };
}

}  // namespace dibujos_danados
