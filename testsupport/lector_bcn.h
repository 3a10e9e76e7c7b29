// An independent reader of a BCN set (the .lin, .pun, .txt and .sup files
// of one drawing), every line checked for its columns as it is read, and
// its comparison with the inputs the set's control file names: the drawing
// (read record by record with the drawing codec), the translation table,
// the attribute database (read with SQLite itself) and the border
// topologies.
#pragma once
#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "topo/codec.h"
#include "vexo/codec.h"

namespace testsupport::bcn {

// The drawing's path with its extension replaced by `ext`.
inline std::string con_extension(const std::string& dibujo, const std::string& ext) {
  const std::size_t barra = dibujo.find_last_of('/');
  const std::size_t punto = dibujo.find_last_of('.');
  const bool tiene = punto != std::string::npos && (barra == std::string::npos || punto > barra);
  return (tiene ? dibujo.substr(0, punto) : dibujo) + ext;
}

// The file a path names as the system opens it: the exact name when it
// exists, otherwise the entry of its folder whose name matches ignoring case
// (".top" is written ".TOP").
inline std::string en_disco(const std::string& ruta) {
  namespace fs = std::filesystem;
  const fs::path p(ruta);
  if (fs::exists(p) || !fs::is_directory(p.parent_path())) return ruta;
  auto minusculas = [](std::string t) {
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  for (const auto& e : fs::directory_iterator(p.parent_path())) {
    if (minusculas(e.path().filename().string()) == minusculas(p.filename().string())) return e.path().string();
  }
  return ruta;
}

// ---- reading ------------------------------------------------------------------

// A number in the columns [desde, desde + ancho): figures, a sign allowed first.
inline long columnas(const std::string& linea, std::size_t desde, std::size_t ancho) {
  if (linea.size() < desde + ancho) {
    ADD_FAILURE() << "no columns " << desde << "-" << desde + ancho - 1 << " in \"" << linea << '"';
    return -1;
  }
  const std::string campo = linea.substr(desde, ancho);
  for (std::size_t i = 0; i < campo.size(); ++i) {
    const bool signo = i == 0 && (campo[i] == '-' || campo[i] == '+');
    EXPECT_TRUE(signo || (campo[i] >= '0' && campo[i] <= '9')) << "column " << desde + i << " of \"" << linea << '"';
  }
  return std::strtol(campo.c_str(), nullptr, 10);
}

// Blanks in the columns [desde, desde + ancho).
inline void blancos(const std::string& linea, std::size_t desde, std::size_t ancho) {
  EXPECT_EQ(linea.substr(std::min(desde, linea.size()), ancho), std::string(ancho, ' '))
      << "columns " << desde << "-" << desde + ancho - 1 << " of \"" << linea << '"';
}

// The file's lines, each followed by CR LF: 24 characters each but the four
// corner lines of the header block, of 23 ("       " and x, y in 8 columns),
// and the bare CR LF an empty value or text is written as (the record
// readers take it only where a value or a text stands).
inline std::vector<std::string> lineas_bcn(const std::string& bytes, const std::string& nombre,
                                           std::size_t esquinas) {
  std::vector<std::string> lineas;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t fin = bytes.find("\r\n", i);
    if (fin == std::string::npos) {
      ADD_FAILURE() << nombre << ": text after the last CR LF";
      break;
    }
    lineas.push_back(bytes.substr(i, fin - i));
    const bool esquina = lineas.size() > esquinas && lineas.size() <= esquinas + 4;
    const bool vacia = lineas.size() > esquinas + 4 && lineas.back().empty();
    if (!vacia) {
      EXPECT_EQ(lineas.back().size(), esquina ? 23u : 24u)
          << nombre << " line " << lineas.size() << ": \"" << lineas.back() << '"';
    }
    if (esquina) {
      blancos(lineas.back(), 0, 7);
      columnas(lineas.back(), 7, 8);
      columnas(lineas.back(), 15, 8);
    }
    EXPECT_EQ(lineas.back().find('\n'), std::string::npos) << nombre << " line " << lineas.size();
    i = fin + 2;
  }
  return lineas;
}

struct Punto {
  long z, x, y;
  bool operator==(const Punto&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Punto& p) {
  return os << '(' << p.x << ' ' << p.y << ' ' << p.z << ')';
}

// A point line: a blank, z in 6 columns, x in 8, y in 9.
inline Punto punto_bcn(const std::string& l) {
  EXPECT_EQ(l.size(), 24u) << '"' << l << '"';
  blancos(l, 0, 1);
  return {columnas(l, 1, 6), columnas(l, 7, 8), columnas(l, 15, 9)};
}

// The line at `i` (advanced), or a failure when the file ends first.
inline const std::string& siguiente(const std::vector<std::string>& l, std::size_t& i) {
  static const std::string nada;
  if (i >= l.size()) {
    ADD_FAILURE() << "the file ends inside a record";
    return nada;
  }
  return l[i++];
}

// Reads `k` attribute values from line `i` on: a block ending in '#' holds
// 23 characters of the value, which goes on in the next block; a value is
// read without the blanks that pad its last block.
inline std::vector<std::string> valores_bcn(const std::vector<std::string>& l, std::size_t& i, long k) {
  std::vector<std::string> valores;
  for (long n = 0; n < k && i < l.size(); ++n) {
    std::string v;
    while (i < l.size() && l[i].size() == 24 && l[i].back() == '#') v += l[i++].substr(0, 23);
    v += siguiente(l, i);
    valores.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(valores.size(), static_cast<std::size_t>(std::max(k, 0L)));
  return valores;
}

// `n` blocks of a text, joined with the padding of the last one.
inline std::string bloques_bcn(const std::vector<std::string>& l, std::size_t& i, long n) {
  std::string texto;
  for (long b = 0; b < n; ++b) texto += siguiente(l, i);
  return texto;
}

// The code of an entity's first line: left-justified in 6 columns, then a blank.
inline std::string codigo_bcn(const std::string& h) {
  std::string c = h.substr(0, 6);
  c.erase(c.find_last_not_of(' ') + 1);
  EXPECT_FALSE(c.empty() || c.find(' ') != std::string::npos) << '"' << h << '"';
  blancos(h, 6, 1);
  return c;
}

// One entity of .lin, .pun or .txt as read.
struct RegistroBcn {
  std::string codigo;
  std::vector<std::string> valores;  // a text's or symbol's angle line first, then the attribute values
  std::vector<Punto> puntos;
  std::string texto;  // .txt: its blocks joined
  bool operator==(const RegistroBcn&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RegistroBcn& r) {
  os << r.codigo << " \"" << r.texto << "\" {";
  for (const auto& v : r.valores) os << '"' << v << "\" ";
  os << "}";
  for (const auto& p : r.puntos) os << ' ' << p;
  return os;
}

struct Tramo {
  int tipo;
  long linea;  // signed: - reversed
  bool operator==(const Tramo&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tramo& t) { return os << t.tipo << ':' << t.linea; }

// One ring of .sup: its ring line and references; an outer ring (class
// '1') also the centroid's point, its attribute values and the texts after
// them (a labelled border's label and centroid text, blocks joined).
struct Anillo {
  long borde = 0, superficie = 0, anillo = 0;
  char clase = ' ';
  long cuenta = 0;
  Punto centroide{0, 0, 0};
  std::vector<std::string> valores, textos;
  std::vector<Tramo> tramos;
  bool operator==(const Anillo&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Anillo& a) {
  os << a.borde << ' ' << a.superficie << '/' << a.anillo << ' ' << a.clase << ' ' << a.cuenta << ' ' << a.centroide;
  for (const auto& v : a.valores) os << " \"" << v << '"';
  for (const auto& t : a.textos) os << " [" << t << ']';
  for (const auto& t : a.tramos) os << ' ' << t;
  return os;
}

// The set of a drawing read back: every line 24 characters and CR LF, the
// same header block in the four files but for the letter, the records of
// .lin, .pun and .txt numbered from 1 and the rings of .sup, each with the
// lines its counts give.
struct ConjuntoBcn {
  std::map<char, std::vector<std::string>> cabeceras;
  std::vector<RegistroBcn> lineas, puntos, textos;
  std::vector<Anillo> anillos;
};

// How many blocks each text after a surface's attribute values takes (the
// count of the ring line does not tell): none but for labelled borders.
using BloquesDeTextos = std::function<std::vector<long>(long superficie)>;

// Reads the records of one file from line `i` on; `leer` reads the rest of
// a record after its first line, whose code and number it checks.
template <typename Leer>
std::vector<RegistroBcn> registros_bcn(const std::vector<std::string>& l, std::size_t i, const Leer& leer) {
  std::vector<RegistroBcn> registros;
  while (i < l.size()) {
    const std::string& h = l[i++];
    EXPECT_EQ(h.size(), 24u) << '"' << h << '"';
    RegistroBcn r;
    r.codigo = codigo_bcn(h);
    EXPECT_EQ(columnas(h, 7, 5), static_cast<long>(registros.size()) + 1) << h;
    leer(h, i, r);
    registros.push_back(r);
  }
  return registros;
}

// .lin: the point count and the attribute count, the values, the points.
inline std::vector<RegistroBcn> lineas_de_lin(const std::vector<std::string>& lin, std::size_t desde) {
  return registros_bcn(lin, desde, [&](const std::string& h, std::size_t& i, RegistroBcn& r) {
    EXPECT_EQ(h.substr(12, 4), "001 ") << h;
    const long puntos = columnas(h, 16, 5);
    blancos(h, 21, 1);
    r.valores = valores_bcn(lin, i, columnas(h, 22, 2));
    for (long n = 0; n < puntos; ++n) r.puntos.push_back(punto_bcn(siguiente(lin, i)));
  });
}

// .pun: the count of the lines before the point line (a symbol's angle
// line and the attribute values), then the point.
inline std::vector<RegistroBcn> puntos_de_pun(const std::vector<std::string>& pun, std::size_t desde) {
  return registros_bcn(pun, desde, [&](const std::string& h, std::size_t& i, RegistroBcn& r) {
    blancos(h, 12, 10);
    r.valores = valores_bcn(pun, i, columnas(h, 22, 2));
    r.puntos.push_back(punto_bcn(siguiente(pun, i)));
  });
}

// .txt: the block count and the attribute count, the blocks, the angle
// line, the values and the insertion point.
inline std::vector<RegistroBcn> textos_de_txt(const std::vector<std::string>& txt, std::size_t desde) {
  return registros_bcn(txt, desde, [&](const std::string& h, std::size_t& i, RegistroBcn& r) {
    blancos(h, 12, 7);
    const long bloques = columnas(h, 19, 2);
    blancos(h, 21, 1);
    const long k = columnas(h, 22, 2);
    EXPECT_GE(bloques, 1) << h;
    r.texto = bloques_bcn(txt, i, bloques);
    const std::string& angulo = siguiente(txt, i);
    columnas(angulo, 0, 3);
    blancos(angulo, 3, 21);
    r.valores.push_back(angulo.substr(0, 3));
    for (auto& v : valores_bcn(txt, i, k)) r.valores.push_back(v);
    r.puntos.push_back(punto_bcn(siguiente(txt, i)));
  });
}

// .sup: ring lines "BBBBBB SSSSSRRR NNN C KK" (border, surface, ring,
// references, class, count); an outer ring's centroid point, values and
// texts; the references "K              +LLLLL001" (kind, signed line).
inline std::vector<Anillo> anillos_de_sup(const std::vector<std::string>& sup, std::size_t i,
                                          const BloquesDeTextos& bloques) {
  std::vector<Anillo> anillos;
  while (i < sup.size()) {
    const std::string& h = sup[i++];
    SCOPED_TRACE(h);
    EXPECT_EQ(h.size(), 24u);
    Anillo a;
    a.borde = columnas(h, 0, 6);
    blancos(h, 6, 1);
    a.superficie = columnas(h, 7, 5);
    a.anillo = columnas(h, 12, 3);
    blancos(h, 15, 1);
    const long tramos = columnas(h, 16, 3);
    blancos(h, 19, 1);
    a.clase = h.size() > 20 ? h[20] : ' ';
    blancos(h, 21, 1);
    a.cuenta = columnas(h, 22, 2);
    if (a.clase == '1') {
      a.centroide = punto_bcn(siguiente(sup, i));
      const std::vector<long> textos = bloques ? bloques(a.superficie) : std::vector<long>{};
      a.valores = valores_bcn(sup, i, a.cuenta - 1 - static_cast<long>(textos.size()));
      for (const long n : textos) a.textos.push_back(bloques_bcn(sup, i, n));
    } else {
      EXPECT_EQ(a.clase, '2');
    }
    for (long n = 0; n < tramos; ++n) {
      const std::string& t = siguiente(sup, i);
      EXPECT_EQ(t.size(), 24u) << t;
      blancos(t, 1, 14);
      EXPECT_TRUE(t.size() > 15 && (t[15] == '+' || t[15] == '-')) << t;
      EXPECT_EQ(t.substr(std::min<std::size_t>(21, t.size())), "001") << t;
      a.tramos.push_back({static_cast<int>(columnas(t, 0, 1)), columnas(t, 15, 6)});
    }
    anillos.push_back(a);
  }
  return anillos;
}

inline ConjuntoBcn lee_conjunto(const std::string& dibujo, std::size_t lineas_cabecera,
                                const BloquesDeTextos& bloques = {}) {
  ConjuntoBcn c;
  std::map<char, std::vector<std::string>> ficheros;
  for (const auto& [letra, ext] : {std::pair{'S', ".sup"}, {'L', ".lin"}, {'P', ".pun"}, {'T', ".txt"}}) {
    ficheros[letra] = lineas_bcn(read_file(con_extension(dibujo, ext)), ext, lineas_cabecera);
    auto& l = ficheros[letra];
    const std::size_t n = std::min(l.size(), lineas_cabecera + 4);
    c.cabeceras[letra].assign(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(n, lineas_cabecera + 4) << ext;
    if (lineas_cabecera > 1 && l.size() > 1) {
      EXPECT_EQ(l[1][23], letra);
    }
  }
  for (auto& [letra, cab] : c.cabeceras) {
    auto sin_letra = cab;
    if (sin_letra.size() > 1) sin_letra[1][23] = ' ';
    auto de_lin = c.cabeceras['L'];
    if (de_lin.size() > 1) de_lin[1][23] = ' ';
    EXPECT_EQ(sin_letra, de_lin) << letra;
  }
  const std::size_t cuerpo = lineas_cabecera + 4;
  c.lineas = lineas_de_lin(ficheros['L'], cuerpo);
  c.puntos = puntos_de_pun(ficheros['P'], cuerpo);
  c.textos = textos_de_txt(ficheros['T'], cuerpo);
  c.anillos = anillos_de_sup(ficheros['S'], cuerpo, bloques);
  return c;
}

// ---- what the set should hold, from the inputs its control file names ------------

// The fields of a control-file line: separated by blanks, tabs and commas,
// a double-quoted field taken whole without its quotes (a quote also ends
// the field before it).
inline std::vector<std::string> campos_de(const std::string& linea) {
  std::vector<std::string> campos;
  const auto separa = [](char ch) { return ch == ' ' || ch == '\t' || ch == ',' || ch == '\r'; };
  for (std::size_t i = 0; i < linea.size();) {
    if (separa(linea[i])) {
      ++i;
    } else if (linea[i] == '"') {
      const std::size_t fin = std::min(linea.find('"', i + 1), linea.size());
      campos.push_back(linea.substr(i + 1, fin - i - 1));
      i = fin + 1;
    } else {
      std::size_t fin = i;
      while (fin < linea.size() && !separa(linea[fin]) && linea[fin] != '"') ++fin;
      campos.push_back(linea.substr(i, fin - i));
      i = fin;
    }
  }
  return campos;
}

// The first field of each line of the control file, and the borders (code,
// topology path) of lines 6 and later.
struct Control {
  std::string dibujo, bd, cabecera, tabla;
  std::vector<std::pair<long, std::string>> bordes;
};

inline Control lee_control(const std::string& ruta) {
  Control c;
  std::istringstream in(read_file(ruta));
  std::string linea;
  for (int n = 1; std::getline(in, linea); ++n) {
    auto campos = campos_de(linea);
    campos.resize(std::max<std::size_t>(campos.size(), 2));
    const std::string& primero = campos[0];
    const std::string& segundo = campos[1];
    if (n == 1) c.dibujo = en_disco(primero);
    if (n == 2) c.bd = en_disco(primero);
    if (n == 4) c.cabecera = en_disco(primero);
    if (n == 5) c.tabla = en_disco(primero);
    if (n >= 6 && !primero.empty()) c.bordes.emplace_back(std::atol(primero.c_str()), en_disco(segundo));
  }
  return c;
}

// The lines of the header file (a last line without a line end counts).
inline std::size_t lineas_de(const std::string& ruta) {
  const std::string texto = read_file(ruta);
  return static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '\n')) +
         (!texto.empty() && texto.back() != '\n' ? 1 : 0);
}

// Ulmeda.TAB: Tipo grafico (field 11 of the tab-separated row) by code
// number, from the second line on; a row of fewer than 12 fields leaves its
// code missing; the first row of a code holds.
inline std::map<long, std::optional<long>> lee_tabla(const std::string& ruta) {
  std::map<long, std::optional<long>> tabla;
  std::istringstream in(read_file(ruta));
  std::string linea;
  std::getline(in, linea);
  while (std::getline(in, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    std::vector<std::string> campos;
    std::istringstream partes(linea);
    for (std::string campo; std::getline(partes, campo, '\t');) campos.push_back(campo);
    if (campos.empty() || campos[0].empty()) continue;
    std::optional<long> tipo;
    if (campos.size() >= 12) tipo = std::atol(campos[11].c_str());
    tabla.emplace(std::atol(campos[0].c_str()), tipo);
  }
  return tabla;
}

// UTF-8 text of the database in the set's code page, Windows-1252 (iconv).
inline std::string a_windows1252(const std::string& utf8) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no WINDOWS-1252";
    return utf8;
  }
  std::string entrada = utf8, salida(utf8.size(), '\0');
  char* de = entrada.data();
  char* a = salida.data();
  std::size_t quedan = entrada.size(), sitio = salida.size();
  EXPECT_NE(iconv(cd, &de, &quedan, &a, &sitio), static_cast<std::size_t>(-1)) << utf8;
  iconv_close(cd);
  salida.resize(salida.size() - sitio);
  return salida;
}

// The attribute database read with SQLite itself: the values of the rows an
// entity's links of table > 1 point at, every column but the first, as text
// by its column's declared type (integers "%d", reals "%f", texts in
// Windows-1252, anything else and null empty).
class BaseAtributos {
 public:
  explicit BaseAtributos(const std::string& ruta) {
    EXPECT_EQ(sqlite3_open_v2(ruta.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << ruta;
  }
  ~BaseAtributos() { sqlite3_close(db_); }
  BaseAtributos(const BaseAtributos&) = delete;
  BaseAtributos& operator=(const BaseAtributos&) = delete;

  std::vector<std::string> valores(const vexo::Record& r) {
    std::vector<std::string> valores;
    for (const vexo::Link& l : r.links) {
      if (l.table <= 1) continue;
      const std::optional<std::string> tabla = nombre(l.table);
      if (!tabla) continue;
      std::string citado = "\"";
      for (const char ch : *tabla) citado += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      sqlite3_stmt* s = prepara("SELECT * FROM " + citado + "\" WHERE mslink = ?", l.mslink);
      if (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 1; i < sqlite3_column_count(s); ++i) valores.push_back(texto(s, i));
      }
      sqlite3_finalize(s);
    }
    return valores;
  }

 private:
  sqlite3_stmt* prepara(const std::string& sql, long clave) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_bind_int64(s, 1, clave);
    return s;
  }
  std::optional<std::string> nombre(long tabla) {
    sqlite3_stmt* s = prepara("SELECT tablename FROM mscatalog WHERE entitynum = ?", tabla);
    std::optional<std::string> n;
    if (s != nullptr && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr) {
      n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    return n;
  }
  static std::string texto(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) == SQLITE_NULL) return "";
    std::string tipo = sqlite3_column_decltype(s, i) ? sqlite3_column_decltype(s, i) : "";
    tipo = tipo.substr(0, tipo.find('('));
    for (char& ch : tipo) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    char buf[64];
    if (tipo == "BYTE" || tipo == "SHORT" || tipo == "LONG" || tipo == "COUNTER" || tipo == "INTEGER") {
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(sqlite3_column_int64(s, i)));
      return buf;
    }
    if (tipo == "SINGLE" || tipo == "DOUBLE" || tipo == "DECIMAL") {
      std::snprintf(buf, sizeof buf, "%f", sqlite3_column_double(s, i));
      return buf;
    }
    if (tipo == "TEXT" || tipo == "MEMO" || tipo == "LONGTEXT") {
      return a_windows1252(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    }
    return "";
  }
  sqlite3* db_ = nullptr;
};

// A text padded with blanks to whole blocks of 24.
inline std::string en_bloques(std::string texto) {
  texto.resize((texto.size() + 23) / 24 * 24, ' ');
  return texto;
}

// The angle line of a text or symbol: its whole degrees in 3 columns.
inline std::string angulo(const vexo::Record& r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", r.header.words[2] / 100);
  return buf;
}

// The drawing's records and where each stands.
struct Dibujo {
  explicit Dibujo(const std::string& ruta) : bytes(read_file(ruta)) {
    registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    for (const vexo::Record& r : registros) por_offset[static_cast<int32_t>(r.offset) + 1] = &r;
  }
  // The record a reference (+-(offset + 1)) names.
  const vexo::Record& en(int32_t ref) const { return *por_offset.at(std::abs(ref)); }

  std::string bytes;
  std::vector<vexo::Record> registros;
  std::map<int32_t, const vexo::Record*> por_offset;
};

inline bool vivo(const vexo::Record& r) { return r.header.status == vexo::kStatusLive; }
inline long codigo_de(const vexo::Record& r) { return std::atol(vexo::code_text(r.header).c_str()); }

// What the set should hold.
struct Esperado {
  std::vector<RegistroBcn> lineas, puntos, textos;
  std::vector<Anillo> anillos;
  std::map<int32_t, Tramo> indice;    // offset + 1 of each .lin line: kind, number
  std::map<std::string, int> faltan;  // live entities whose code the table lacks
  int no_encontrados = 0;             // references to lines not in .lin
  std::map<long, std::vector<long>> bloques;  // surface: blocks of its texts
};

// Every live entity whose code the table makes translatable (Tipo grafico
// other than 0), in drawing order: a line of two or more points to .lin, a
// one-point feature or a text beginning with '@' to .pun, any other
// non-empty text to .txt; with its code, text, angle, points and attribute
// values. A line carrying 100104 as its code or a link's code is of kind 2.
inline void entidades_esperadas(const Dibujo& dibujo, const std::map<long, std::optional<long>>& tabla,
                                BaseAtributos& base, Esperado& x) {
  for (const vexo::Record& r : dibujo.registros) {
    if (!vivo(r)) continue;
    const std::string codigo = vexo::code_text(r.header);
    const auto fila = tabla.find(codigo_de(r));
    if (fila == tabla.end() || !fila->second) {
      ++x.faltan[codigo];
      continue;
    }
    if (*fila->second == 0 || r.points.empty()) continue;
    RegistroBcn e{codigo, {}, {}, ""};
    for (const vexo::Point& p : r.points) e.puntos.push_back({p.z, p.x, p.y});
    if (r.header.kind == vexo::kKindLine && r.points.size() > 1) {
      e.valores = base.valores(r);
      bool tipo2 = codigo_de(r) == 100104;
      for (const vexo::Link& l : r.links) tipo2 = tipo2 || std::atol(vexo::code_text(l).c_str()) == 100104;
      x.lineas.push_back(e);
      x.indice[static_cast<int32_t>(r.offset) + 1] = {tipo2 ? 2 : 1, static_cast<long>(x.lineas.size())};
    } else if (r.header.kind == vexo::kKindLine) {
      e.valores = base.valores(r);
      x.puntos.push_back(e);
    } else if (r.header.kind == vexo::kKindText) {
      const std::string texto = vexo::text_of(r.points);
      if (texto.empty()) continue;
      e.puntos.resize(1);
      e.valores = {angulo(r)};
      for (auto& v : base.valores(r)) e.valores.push_back(v);
      if (texto[0] == '@') {
        x.puntos.push_back(e);
      } else {
        e.texto = en_bloques(texto);
        x.textos.push_back(e);
      }
    }
  }
}

// Even-odd test of a point against every segment of a polygon's rings: in
// the outer ring and in none of its holes.
inline bool dentro(const vexo::Point& p, const std::vector<std::vector<vexo::Point>>& anillos) {
  bool en = false;
  for (const auto& anillo : anillos) {
    for (std::size_t i = 0; i + 1 < anillo.size(); ++i) {
      const double x1 = anillo[i].x, y1 = anillo[i].y, x2 = anillo[i + 1].x, y2 = anillo[i + 1].y;
      if ((y1 > p.y) != (y2 > p.y) && p.x < x1 + (p.y - y1) * (x2 - x1) / (y2 - y1)) en = !en;
    }
  }
  return en;
}

struct PoligonoTopo {
  topo::CabeceraPoligono c;
  std::vector<int32_t> exterior;
  std::vector<std::vector<int32_t>> huecos;
};

// The polygons of a topology file with their holes, largest area first
// (the order surfaces are written in), those without references left out.
inline std::vector<PoligonoTopo> lee_topologia(const std::string& ruta) {
  EXPECT_TRUE(std::filesystem::exists(ruta)) << ruta;
  const std::string bytes = read_file(ruta);
  topo::Reader lector(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<PoligonoTopo> poligonos;
  PoligonoTopo p;
  while (lector.record(p.c, p.exterior) == topo::Reader::Result::kRead) {
    p.huecos.assign(p.c.hole_count, {});
    topo::CabeceraPoligono h;
    for (auto& refs : p.huecos) EXPECT_EQ(lector.record(h, refs), topo::Reader::Result::kRead) << ruta;
    if (!p.exterior.empty()) poligonos.push_back(p);
  }
  std::stable_sort(poligonos.begin(), poligonos.end(),
                   [](const PoligonoTopo& a, const PoligonoTopo& b) { return a.c.area > b.c.area; });
  return poligonos;
}

// The first live 110503 text of the drawing inside the polygon.
inline std::string rotulo_de(const PoligonoTopo& p, const Dibujo& dibujo) {
  std::vector<std::vector<vexo::Point>> anillos;
  auto anade = [&](const std::vector<int32_t>& refs) {
    for (const int32_t ref : refs) anillos.emplace_back(dibujo.en(ref).points.begin(), dibujo.en(ref).points.end());
  };
  anade(p.exterior);
  for (const auto& h : p.huecos) anade(h);
  for (const vexo::Record& r : dibujo.registros) {
    if (vivo(r) && r.header.kind == vexo::kKindText && !r.points.empty() && codigo_de(r) == 110503 &&
        dentro(r.points[0], anillos)) {
      return vexo::text_of(r.points);
    }
  }
  return "";
}

// A ring's references as the .lin lines they name (kind, signed number);
// those naming no .lin line are left out and counted.
inline std::vector<Tramo> tramos_esperados(const std::vector<int32_t>& refs, Esperado& x) {
  std::vector<Tramo> tramos;
  for (const int32_t ref : refs) {
    const auto it = x.indice.find(std::abs(ref));
    if (it == x.indice.end()) {
      ++x.no_encontrados;
      continue;
    }
    tramos.push_back({it->second.tipo, ref < 0 ? -it->second.linea : it->second.linea});
  }
  return tramos;
}

// For each border, every polygon with a centroid whose text does not begin
// with '*', in topology order, numbered from 1: the centroid's point and
// attribute values, for borders 50151 and 50153 the label (when there is
// one) and the centroid's text, the outer ring's references, then each
// hole's, rings numbered from 2.
inline void superficies_esperadas(const Control& control, const Dibujo& dibujo, BaseAtributos& base, Esperado& x) {
  long superficie = 0;
  for (const auto& [borde, ruta] : control.bordes) {
    const bool con_texto = borde == 50151 || borde == 50153;
    for (const PoligonoTopo& p : lee_topologia(ruta)) {
      if (p.c.centroid < 1) continue;
      const vexo::Record& centroide = dibujo.en(p.c.centroid);
      const std::string texto = vexo::text_of(centroide.points);
      if (!texto.empty() && texto[0] == '*') continue;
      Anillo a{borde, ++superficie, 1, '1', 0, {}, base.valores(centroide), {}, tramos_esperados(p.exterior, x)};
      const vexo::Point& q = centroide.points.at(0);
      a.centroide = {q.z, q.x, q.y};
      if (con_texto) {
        const std::string rotulo = rotulo_de(p, dibujo);
        if (!rotulo.empty()) a.textos.push_back(en_bloques(rotulo));
        a.textos.push_back(en_bloques(texto));
      }
      a.cuenta = static_cast<long>(a.valores.size() + a.textos.size()) + 1;
      for (const std::string& t : a.textos) {
        x.bloques[superficie].push_back(std::max(1L, static_cast<long>(t.size() / 24)));
      }
      x.anillos.push_back(a);
      long n = 2;
      for (const auto& h : p.huecos) {
        x.anillos.push_back({borde, superficie, n++, '2', 0, {0, 0, 0}, {}, {}, tramos_esperados(h, x)});
      }
    }
  }
}

inline int ocurrencias(const std::string& texto, const std::string& que) {
  int n = 0;
  for (std::size_t i = texto.find(que); i != std::string::npos; i = texto.find(que, i + 1)) ++n;
  return n;
}

// The set named by the control file read back and compared with its
// inputs: every translatable entity once in its file (entidades_esperadas),
// every live entity whose code the table lacks logged once, the surfaces
// (superficies_esperadas) with each reference to a line not in .lin left
// out and logged. Returns the set read.
inline ConjuntoBcn comprueba_conjunto(const std::string& ruta_control) {
  const Control control = lee_control(ruta_control);
  BaseAtributos base(control.bd);
  const Dibujo dibujo(control.dibujo);
  Esperado x;
  entidades_esperadas(dibujo, lee_tabla(control.tabla), base, x);
  superficies_esperadas(control, dibujo, base, x);
  const ConjuntoBcn c = lee_conjunto(control.dibujo, lineas_de(control.cabecera), [&](long superficie) {
    return x.bloques.contains(superficie) ? x.bloques.at(superficie) : std::vector<long>{};
  });
  EXPECT_EQ(c.lineas, x.lineas);
  EXPECT_EQ(c.puntos, x.puntos);
  EXPECT_EQ(c.textos, x.textos);
  EXPECT_EQ(c.anillos, x.anillos);
  const std::string log = read_file(con_extension(control.dibujo, ".BCN.err"));
  for (const auto& [codigo, n] : x.faltan) {
    EXPECT_EQ(ocurrencias(log, "Falta codigo " + codigo + " en tabla\r\n"), n) << log;
  }
  EXPECT_EQ(ocurrencias(log, "Tramo no encontrado OFF="), x.no_encontrados) << log;
  return c;
}

}  // namespace testsupport::bcn
