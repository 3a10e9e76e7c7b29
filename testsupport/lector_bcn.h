// An independent reader of a BCN set (the .lin, .pun, .txt and .sup files
// of one drawing): every line checked for its columns as it is read, the
// header block, the lines with their points and the surfaces' rings.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace testsupport::bcn {

// The drawing's path with its extension replaced by `ext`.
inline std::string con_extension(const std::string& dibujo, const std::string& ext) {
  const std::size_t barra = dibujo.find_last_of('/');
  const std::size_t punto = dibujo.find_last_of('.');
  const bool tiene = punto != std::string::npos && (barra == std::string::npos || punto > barra);
  return (tiene ? dibujo.substr(0, punto) : dibujo) + ext;
}

// A number in the columns [desde, desde + ancho): figures, a sign allowed first.
inline long columnas(const std::string& linea, std::size_t desde, std::size_t ancho) {
  const std::string campo = linea.substr(desde, ancho);
  EXPECT_EQ(campo.size(), ancho) << linea;
  for (std::size_t i = 0; i < campo.size(); ++i) {
    const bool signo = i == 0 && (campo[i] == '-' || campo[i] == '+');
    EXPECT_TRUE(signo || (campo[i] >= '0' && campo[i] <= '9')) << "column " << desde + i << " of \"" << linea << '"';
  }
  return std::strtol(campo.c_str(), nullptr, 10);
}

// The file's lines, each followed by CR LF: 24 characters each but the four
// corner lines of the header block, of 23 ("       " and x, y in 8 columns).
inline std::vector<std::string> lineas_bcn(const std::string& bytes, const std::string& nombre, std::size_t esquinas) {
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
    EXPECT_EQ(lineas.back().size(), esquina ? 23u : 24u)
        << nombre << " line " << lineas.size() << ": \"" << lineas.back() << '"';
    if (esquina) {
      EXPECT_EQ(lineas.back().substr(0, 7), "       ") << nombre;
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

inline Punto punto_bcn(const std::string& l) {
  EXPECT_EQ(l[0], ' ') << l;
  return {columnas(l, 1, 6), columnas(l, 7, 8), columnas(l, 15, 9)};
}

struct LineaBcn {
  std::string codigo;
  std::vector<std::string> valores;
  std::vector<Punto> puntos;
};

struct Tramo {
  int tipo;
  long linea;  // signed: - reversed
};

struct Anillo {
  long borde, superficie, anillo;
  char clase;
  std::vector<Tramo> tramos;
};

// Reads `k` attribute values from line `i` on (a block ending in '#' goes on).
inline std::vector<std::string> valores_bcn(const std::vector<std::string>& l, std::size_t& i, long k) {
  std::vector<std::string> valores;
  for (long n = 0; n < k && i < l.size(); ++n) {
    std::string v;
    while (i < l.size() && l[i].back() == '#') v += l[i++].substr(0, 23);
    if (i < l.size()) v += l[i++];
    valores.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
  }
  return valores;
}

// The set of a drawing read back: every line 24 characters and CR LF, the
// same header block in the four files but for the letter, .lin records
// numbered from 1 and .sup rings whose counts match what follows them.
struct ConjuntoBcn {
  std::map<char, std::vector<std::string>> cabeceras;
  std::vector<LineaBcn> lineas;
  std::vector<Anillo> anillos;
};

inline ConjuntoBcn lee_conjunto(const std::string& dibujo, std::size_t lineas_cabecera, bool texto_recinto = false) {
  ConjuntoBcn c;
  std::map<char, std::vector<std::string>> ficheros;
  for (const auto& [letra, ext] : {std::pair{'S', ".sup"}, {'L', ".lin"}, {'P', ".pun"}, {'T', ".txt"}}) {
    ficheros[letra] = lineas_bcn(read_file(con_extension(dibujo, ext)), ext, lineas_cabecera);
    auto& l = ficheros[letra];
    const std::size_t n = std::min(l.size(), lineas_cabecera + 4);
    c.cabeceras[letra].assign(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(n));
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
  const auto& lin = ficheros['L'];
  for (std::size_t i = lineas_cabecera + 4; i < lin.size();) {
    const std::string& h = lin[i++];
    LineaBcn linea;
    linea.codigo = h.substr(0, 6);
    linea.codigo.erase(linea.codigo.find_last_not_of(' ') + 1);
    EXPECT_EQ(columnas(h, 7, 5), static_cast<long>(c.lineas.size()) + 1) << h;
    EXPECT_EQ(h.substr(12, 4), "001 ") << h;
    const long puntos = columnas(h, 16, 5);
    const long k = columnas(h, 22, 2);
    linea.valores = valores_bcn(lin, i, k);
    for (long n = 0; n < puntos && i < lin.size(); ++n) linea.puntos.push_back(punto_bcn(lin[i++]));
    EXPECT_EQ(linea.puntos.size(), static_cast<std::size_t>(puntos)) << h;
    c.lineas.push_back(linea);
  }
  const auto& sup = ficheros['S'];
  for (std::size_t i = lineas_cabecera + 4; i < sup.size();) {
    const std::string& h = sup[i++];
    Anillo a{columnas(h, 0, 6), columnas(h, 7, 5), columnas(h, 12, 3), h[20], {}};
    const long tramos = columnas(h, 16, 3);
    const long cuenta = columnas(h, 22, 2);
    if (a.clase == '1') {
      punto_bcn(sup.at(i++));
      // attribute values and, for labelled borders, one block of text each
      valores_bcn(sup, i, cuenta - 1 - (texto_recinto ? 1 : 0));
      if (texto_recinto) ++i;
    } else {
      EXPECT_EQ(a.clase, '2') << h;
      EXPECT_EQ(cuenta, 0) << h;
    }
    for (long n = 0; n < tramos && i < sup.size(); ++n) {
      const std::string& t = sup[i++];
      EXPECT_EQ(t.substr(1, 14), std::string(14, ' ')) << t;
      EXPECT_EQ(t.substr(21, 3), "001") << t;
      a.tramos.push_back({static_cast<int>(columnas(t, 0, 1)), columnas(t, 15, 6)});
      EXPECT_TRUE(t[15] == '+' || t[15] == '-') << t;
      const long numero = std::labs(a.tramos.back().linea);
      EXPECT_TRUE(numero >= 1 && numero <= static_cast<long>(c.lineas.size())) << t;
    }
    EXPECT_EQ(a.tramos.size(), static_cast<std::size_t>(tramos)) << h;
    c.anillos.push_back(a);
  }
  return c;
}

}  // namespace testsupport::bcn
