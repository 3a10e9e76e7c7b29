// The editing exports of the processing library on any drawing file.
// Oracles: a drawing the export's reader finds damaged stays byte for byte
// as it was; a clean one is still clean after the edit (the loader's view
// for exports that load the drawing, the raw pass's for those that walk
// it); and an edit changes only the records it is asked to: every record it
// does not target is byte for byte where it was, a targeted one is left,
// rewritten in place or marked deleted with its new form appended, and for
// the code change, the date change and the link sort the new form is the
// one asked for (the code change's in place, its codes alone changed). The removal of repeated points is judged record by record
// against the target's own reading of it: which lines it must leave, change
// or delete, and each new form's points, counts and extents. The sort gives
// the live lines, then the live texts, then the live point features, as
// stored.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cambios/cambios.h"
#include "etiquetas/etiquetas.h"
#include "fuzz_comun.h"
#include "utilidades/utilidades.h"
#include "vexo/codec.h"
#include "vexo/fichero_vexo.h"
#include "vexo/pasada_bruta.h"
#include "vexo/reloj_vexo.h"

namespace {


enum class Lector { kCarga, kPasada };

bool limpio(const std::string& ruta, Lector lector) {
  if (lector == Lector::kPasada) {
    PasadaBruta p;
    return p.Abre(ruta) == PasadaBruta::Apertura::kAbierta;
  }
  CFicheroVexo f;
  return f.Abre(ruta);
}

// A fixed day, so that which lines the date change targets does not depend
// on the day the fuzzer runs: 15 June 2020.
FechaHoraVexo dia_fijo() { return {2020, 6, 15, 10, 30, 0}; }
constexpr int32_t kHoy = 120 * 10000 + 6 * 100 + 15;

// ---- records ------------------------------------------------------------------

struct Registro {
  vexo::Record r;
  std::string bytes;  // as stored
};

std::vector<Registro> registros(const std::string& datos, bool& entero) {
  const std::span bytes(reinterpret_cast<const unsigned char*>(datos.data()), datos.size());
  vexo::LoadEnd fin;
  std::vector<Registro> out;
  for (vexo::Record& r : vexo::read_records(bytes, &fin)) {
    const std::size_t n = std::min(vexo::record_size(r.header), datos.size() - r.offset);
    std::string b = datos.substr(r.offset, n);
    out.push_back({std::move(r), std::move(b)});
  }
  entero = !fin.damaged();
  return out;
}

bool vivo(const vexo::Record& r) { return r.header.status == vexo::kStatusLive; }

// Whether the record carries one of the codes: its own, or that of a link
// with a code (an empty record code counts as code 0).
bool lleva(const vexo::Record& r, const std::set<int32_t>& codigos) {
  if (codigos.count(vexo::code_number(r.header)) != 0) return true;
  for (const vexo::Link& l : r.links) {
    if (!vexo::link_code_empty(l) && codigos.count(vexo::code_number(l)) != 0) return true;
  }
  return false;
}

std::vector<vexo::Link> ordenados(std::vector<vexo::Link> v) {
  std::sort(v.begin(), v.end(), [](const vexo::Link& a, const vexo::Link& b) {
    return std::tie(a.table, a.mslink) < std::tie(b.table, b.mslink) ||
           (a.table == b.table && a.mslink == b.mslink &&
            std::string(a.code, sizeof a.code) < std::string(b.code, sizeof b.code));
  });
  return v;
}

// ---- the edits ------------------------------------------------------------------

// The records an edit may change, and (when given) whether the new form of
// a changed one is the one asked for.
using Objetivo = std::function<bool(const vexo::Record&)>;
using NuevaForma = std::function<bool(const vexo::Record& antes, const vexo::Record& despues)>;
// What an edit that is judged record by record must do with one: leave it
// byte for byte, give it a new form (in place or appended), or delete it
// with none.
enum class Destino { kQueda, kCambia, kDesaparece };
using Destinos = std::function<Destino(const vexo::Record&)>;

struct Edicion {
  const char* nombre;
  Lector lector;
  std::function<void(const std::string&)> aplica;
  Objetivo objetivo;
  NuevaForma nueva_forma;  // empty: any new form
  bool borra = false;      // may delete a record without a new form
  bool ordena = false;     // rewrites the file with its live records in another order
  Destinos destino;        // empty: a targeted record may be left, changed or deleted
  bool en_sitio = false;   // a changed record is rewritten in place, never deleted and appended
};

Objetivo vivos_con(std::set<int32_t> codigos, char tipo = 0) {
  return [codigos, tipo](const vexo::Record& r) {
    return vivo(r) && (tipo == 0 || r.header.kind == tipo) && lleva(r, codigos);
  };
}

// What a rewrite keeps of a record besides the fields the edit changes: the
// points of a line; the insertion point and the text (blanks around it may
// go) of a text. Extents are recomputed from them.
std::string recortado(std::string t) {
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

bool mismo_contenido(const vexo::Record& a, const vexo::Record& d) {
  if (a.header.kind != vexo::kKindText) return a.points == d.points;
  return !a.points.empty() && !d.points.empty() && a.points[0] == d.points[0] &&
         recortado(vexo::text_of(a.points)) == recortado(vexo::text_of(d.points));
}

vexo::Header sin_extension(vexo::Header h) {
  h.extents = {};
  return h;
}

// CambCod with the rows 100 -> 200, 200 -> 7 (0 -> 5 is left out: no code):
// each code changed once, nothing else: not the extents, not a byte of the
// points or of a text's block.
bool codigos_cambiados(const vexo::Record& a, const vexo::Record& d) {
  const auto nuevo = [](int32_t c) { return c == 100 ? 200 : c == 200 ? 7 : c; };
  vexo::Header ha = a.header, hd = d.header;
  if (vexo::code_number(hd) != nuevo(vexo::code_number(ha))) return false;
  std::fill(std::begin(ha.code), std::end(ha.code), 0);
  std::fill(std::begin(hd.code), std::end(hd.code), 0);
  if (!(ha == hd) || a.points != d.points || a.links.size() != d.links.size()) return false;
  for (std::size_t i = 0; i < a.links.size(); ++i) {
    const vexo::Link& la = a.links[i];
    const vexo::Link& ld = d.links[i];
    if (la.table != ld.table || la.mslink != ld.mslink) return false;
    if (vexo::link_code_empty(la) ? !vexo::link_code_empty(ld)
                                  : vexo::code_number(ld) != nuevo(vexo::code_number(la)))
      return false;
  }
  return true;
}

// CambiarFecha: today's date and time 0, nothing else.
bool fecha_cambiada(const vexo::Record& a, const vexo::Record& d) {
  vexo::Header esperada = sin_extension(a.header);
  esperada.words[vexo::kWordDate] = kHoy;
  esperada.words[vexo::kWordTime] = 0;
  return sin_extension(d.header) == esperada && mismo_contenido(a, d) && d.links == a.links;
}

// OrdenarAtrVexo: the same links in order, the same content.
bool enlaces_ordenados(const vexo::Record& a, const vexo::Record& d) {
  return d.links == ordenados(a.links) && mismo_contenido(a, d);
}

// QuitaPuntosDobles on the lines of code 100: each run of consecutive points
// that share x and y kept as its first point; a line left with fewer than 2
// points is deleted.
std::vector<vexo::Point> sin_dobles(const std::vector<vexo::Point>& puntos) {
  std::vector<vexo::Point> r = puntos;
  r.erase(std::unique(r.begin(), r.end(),
                      [](const vexo::Point& a, const vexo::Point& b) { return a.x == b.x && a.y == b.y; }),
          r.end());
  return r;
}

Destino destino_sin_dobles(const vexo::Record& r) {
  if (!vivo(r) || r.header.kind != vexo::kKindLine || vexo::code_number(r.header) != 100) return Destino::kQueda;
  const std::size_t quedan = sin_dobles(r.points).size();
  if (quedan < 2) return Destino::kDesaparece;
  return quedan == r.points.size() ? Destino::kQueda : Destino::kCambia;
}

bool puntos_sin_dobles(const vexo::Record& a, const vexo::Record& d) {
  const std::vector<vexo::Point> p = sin_dobles(a.points);
  vexo::Header esperada = a.header;
  esperada.point_count = static_cast<uint16_t>(p.size());
  vexo::Extents& e = esperada.extents;
  e = {p[0].x, p[0].y, p[0].z, p[0].x, p[0].y, p[0].z};
  for (const vexo::Point& q : p) {
    e.min_x = std::min(e.min_x, q.x), e.max_x = std::max(e.max_x, q.x);
    e.min_y = std::min(e.min_y, q.y), e.max_y = std::max(e.max_y, q.y);
    e.min_z = std::min(e.min_z, q.z), e.max_z = std::max(e.max_z, q.z);
  }
  return d.header == esperada && d.points == p && d.links == a.links;
}

const std::vector<Edicion>& ediciones() {
  static const int32_t cien = 100, cero = 0;
  static const int32_t cota[] = {100}, calc[] = {200};
  static const std::vector<Edicion> lista = {
      {"CambCod", Lector::kCarga, [](const std::string& r) { CambCod(r.c_str(), fuzz::ruta("cambios.txt").c_str()); },
       vivos_con({100, 200}), codigos_cambiados, false, false, {}, true},
      {"CambCodxAtr", Lector::kCarga,
       [](const std::string& r) { CambCodxAtr(r.c_str(), fuzz::ruta("atributos.txt").c_str(), &cero); },
       vivos_con({100}), {}, false, false, {}},
      {"CambTexto", Lector::kCarga,
       [](const std::string& r) { CambTexto(r.c_str(), fuzz::ruta("textos.txt").c_str()); },
       vivos_con({100, 200}, vexo::kKindText), {}, false, false, {}},
      {"AnadirCodBorde", Lector::kCarga,
       [](const std::string& r) { AnadirCodBorde(r.c_str(), fuzz::ruta("cambios.txt").c_str()); },
       vivos_con({100, 200, 0}), {}, false, false, {}},
      {"BorrarAtrACod", Lector::kCarga, [](const std::string& r) { BorrarAtrACod(r.c_str(), &cien); },
       vivos_con({100}), {}, false, false, {}},
      {"CambiarFecha", Lector::kCarga, [](const std::string& r) { CambiarFecha(r.c_str()); },
       [](const vexo::Record& r) {
         return vivo(r) && r.header.kind == vexo::kKindLine &&
                std::llabs(int64_t{r.header.words[vexo::kWordDate]} - kHoy) > 100;
       },
       fecha_cambiada, false, false, {}},
      {"OrdenarAtrVexo", Lector::kCarga, [](const std::string& r) { OrdenarAtrVexo(r.c_str()); },
       [](const vexo::Record& r) { return vivo(r); }, enlaces_ordenados, false, false, {}},
      {"QuitaPuntosDobles", Lector::kCarga, [](const std::string& r) { QuitaPuntosDobles(r.c_str(), &cien, 1); },
       vivos_con({100}, vexo::kKindLine), puntos_sin_dobles, true, false, destino_sin_dobles},
      {"RenumerarDiredazivu", Lector::kCarga, [](const std::string& r) { RenumerarDiredazivu(r.c_str(), 100, 1); },
       vivos_con({100}, vexo::kKindText), {}, false, false, {}},
      {"PonerAtributosADiredazivu", Lector::kPasada,
       [](const std::string& r) { PonerAtributosADiredazivu(r.c_str(), fuzz::ruta("cambios.txt").c_str()); },
       vivos_con({100, 200, 0}, vexo::kKindText), {}, false, false, {}},
      {"PonerCotaCalc", Lector::kPasada,
       [](const std::string& r) {
         PonerCotaCalc(r.c_str(), cota, 1, calc, 1, fuzz::ruta("informe.txt").c_str(), 5);
       },
       vivos_con({200}, vexo::kKindText), {}, false, false, {}},
      {"OrdenarFicheroVexo", Lector::kPasada,
       [](const std::string& r) {
         std::string ruta = r;
         OrdenarFicheroVexo(ruta.data());
       },
       {}, {}, false, true, {}},
  };
  return lista;
}

// ---- the oracle -------------------------------------------------------------------

[[noreturn]] void falla(const Edicion& e, const char* que) {
  std::fprintf(stderr, "%s: ", e.nombre);
  fuzz::falla(que);
}

// The records as the edit left them: each of the input's where it was,
// unchanged unless targeted; a targeted one left, rewritten in place (same
// kind and size) or marked deleted with its new form among those appended
// after the input's end, in order.
void comprueba_registros(const Edicion& e, const std::string& antes, const std::string& despues) {
  bool entero = false;
  const std::vector<Registro> viejos = registros(antes, entero);
  if (!entero) return;
  const std::vector<Registro> nuevos = registros(despues, entero);
  if (!entero) falla(e, "the edited file does not read whole");

  if (e.ordena) {
    // The live lines, then the live texts, then the live point features
    // (lines of one point), each in file order, as stored.
    std::string esperado;
    for (const auto grupo : {0, 1, 2}) {
      for (const Registro& r : viejos) {
        const vexo::Header& h = r.r.header;
        if (!vivo(r.r) || (h.kind != vexo::kKindLine && h.kind != vexo::kKindText)) continue;
        const int g = h.kind == vexo::kKindText ? 1 : h.point_count > 1 ? 0 : 2;
        if (g == grupo) esperado += r.bytes;
      }
    }
    if (despues != esperado) falla(e, "the sorted file is not the live lines, texts and points in order");
    return;
  }

  std::size_t k = 0;  // next record of the new file
  std::vector<const vexo::Record*> reemplazados;
  for (const Registro& v : viejos) {
    if (k >= nuevos.size() || nuevos[k].r.offset != v.r.offset) falla(e, "a record moved");
    const Registro& n = nuevos[k++];
    const std::optional<Destino> destino = e.destino ? std::optional(e.destino(v.r)) : std::nullopt;
    if (n.bytes == v.bytes) {
      if (destino && destino != Destino::kQueda) falla(e, "a record it must change was left");
      continue;
    }
    // A change to a record the edit does not target.
    if (!e.objetivo(v.r) || destino == Destino::kQueda) falla(e, "a record it does not target changed");
    std::string marcado = v.bytes;
    marcado[vexo::kStatusOffset] = vexo::kStatusDeleted;
    if (n.bytes == marcado) {
      if (e.en_sitio) falla(e, "a record it rewrites in place was deleted");
      if (destino != Destino::kDesaparece) reemplazados.push_back(&v.r);
    } else {
      if (n.bytes.size() != v.bytes.size() || n.r.header.kind != v.r.header.kind)
        falla(e, "a rewrite in place changed the size or kind");
      if (destino == Destino::kDesaparece) falla(e, "a record it must delete was rewritten");
      if (e.nueva_forma && !e.nueva_forma(v.r, n.r)) falla(e, "a record rewritten in place is not what was asked");
    }
  }
  // The new forms of the records marked deleted, in their order.
  const bool exacta = !e.borra || e.destino;
  const std::size_t anadidos = nuevos.size() - k;
  if (exacta ? anadidos != reemplazados.size() : anadidos > reemplazados.size())
    falla(e, "appended records do not match the deleted ones");
  for (std::size_t i = 0; i < anadidos; ++i) {
    const vexo::Record& n = nuevos[k + i].r;
    if (!vivo(n)) falla(e, "an appended record is not live");
    if (exacta && e.nueva_forma && !e.nueva_forma(*reemplazados[i], n))
      falla(e, "an appended record is not what was asked");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tablas = [] {
    fuzz::escribe(fuzz::ruta("cambios.txt"), std::string("100 200\n200 7\n0 5\n"));
    fuzz::escribe(fuzz::ruta("atributos.txt"), std::string("100 5 77 200\n"));
    fuzz::escribe(fuzz::ruta("textos.txt"), std::string("100 * X\n200 ?? \"a b\"\n"));
    pon_reloj_vexo(dia_fijo);
    return true;
  }();
  (void)tablas;
  const std::string ruta = fuzz::ruta("hoja.bin");
  const std::string entrada(reinterpret_cast<const char*>(data), size);
  // Whether the input is clean, by each reader, judged once: every edit
  // starts from the same bytes.
  std::optional<bool> limpia[2];
  // Each edit on a fresh copy of the input, so that one edit's output is
  // not the next one's input.
  for (const Edicion& e : ediciones()) {
    fuzz::escribe(ruta, entrada);
    std::optional<bool>& de_su_lector = limpia[e.lector == Lector::kCarga ? 0 : 1];
    if (!de_su_lector) de_su_lector = limpio(ruta, e.lector);
    const bool estaba_limpio = *de_su_lector;
    std::fflush(stdout);
    e.aplica(ruta);
    if (estaba_limpio) {
      if (!limpio(ruta, e.lector)) falla(e, "a clean drawing is no longer clean");
      comprueba_registros(e, entrada, fuzz::lee(ruta));
    } else {
      if (fuzz::lee(ruta) != entrada) falla(e, "a damaged drawing changed");
    }
  }
  return 0;
}
