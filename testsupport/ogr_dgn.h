// DGN files as GDAL's ogrinfo reads them: the elements with their type,
// level, linkage values and text. A missing ogrinfo is a test failure.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace testsupport {

// One element as ogrinfo reports it.
struct ElementoOgr {
  int tipo = -1;
  int nivel = -1;
  int entidad = 0;  // EntityNum
  int mslink = 0;   // MSLink
  std::string texto;
  std::string estilo;  // the OGR style string (pen, brush, label)
  std::string geometria;  // WKT
};

// The elements of a DGN file read by ogrinfo -al, with further options
// (such as -spat) before the path; a failure when ogrinfo is missing or
// refuses the file.
inline std::vector<ElementoOgr> lee_con_ogrinfo(const std::string& ruta,
                                                const std::vector<std::string>& opciones = {}) {
  std::vector<ElementoOgr> elementos;
  if (!testsupport::have_program("ogrinfo")) {
    ADD_FAILURE() << "ogrinfo (package gdal-bin) is needed";
    return elementos;
  }
  std::vector<std::string> orden{"ogrinfo", "-ro", "-al", "-q"};
  orden.insert(orden.end(), opciones.begin(), opciones.end());
  orden.push_back(ruta);
  auto r = testsupport::run_command(orden);
  EXPECT_EQ(r.status, 0) << r.output;
  std::istringstream in(r.output);
  std::string linea;
  auto valor = [&](const char* campo, int& destino) {
    std::string marca = std::string("  ") + campo + " (Integer) = ";
    if (linea.rfind(marca, 0) == 0) destino = std::atoi(linea.c_str() + marca.size());
  };
  while (std::getline(in, linea)) {
    if (linea.rfind("OGRFeature(", 0) == 0) {
      elementos.emplace_back();
      continue;
    }
    if (elementos.empty()) continue;
    ElementoOgr& e = elementos.back();
    valor("Type", e.tipo);
    valor("Level", e.nivel);
    valor("EntityNum", e.entidad);
    valor("MSLink", e.mslink);
    const std::string marca_texto = "  Text (String) = ";
    if (linea.rfind(marca_texto, 0) == 0) e.texto = linea.substr(marca_texto.size());
    const std::string marca_estilo = "  Style = ";
    if (linea.rfind(marca_estilo, 0) == 0) e.estilo = linea.substr(marca_estilo.size());
    for (const char* wkt : {"  POINT", "  LINESTRING", "  POLYGON", "  MULTI"})
      if (linea.rfind(wkt, 0) == 0) e.geometria = linea.substr(2);
  }
  return elementos;
}

// A DGN V7 file written by GDAL's ogr2ogr on its 2-D or 3-D seed, at `uor`
// units a metre (one sub-unit a metre), from features given as WKT geometry
// and OGR style string (a LABEL style makes a point a text). A failure when
// ogr2ogr is missing or refuses.
struct RasgoOgr {
  std::string wkt;
  std::string estilo;
};
inline bool escribe_con_ogr2ogr(const std::string& ruta, const std::vector<RasgoOgr>& rasgos,
                                bool tres_d, int uor) {
  if (!testsupport::have_program("ogr2ogr")) {
    ADD_FAILURE() << "ogr2ogr (package gdal-bin) is needed";
    return false;
  }
  auto comillas = [](const std::string& t) {
    std::string q = "\"";
    for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  std::string csv = "WKT,estilo\n";
  for (const RasgoOgr& r : rasgos) csv += comillas(r.wkt) + "," + comillas(r.estilo) + "\n";
  const std::string entrada = ruta + ".csv";
  write_file(entrada, csv);
  std::remove(ruta.c_str());
  const std::string capa = entrada.substr(entrada.rfind('/') + 1, entrada.size() - 4 - entrada.rfind('/') - 1);
  auto r = testsupport::run_command(
      {"ogr2ogr", "-f", "DGN", "-dsco",
       std::string("SEED=/usr/share/gdal/") + (tres_d ? "seed_3d.dgn" : "seed_2d.dgn"), "-dsco",
       "SUB_UNITS_PER_MASTER_UNIT=1", "-dsco", "UOR_PER_SUB_UNIT=" + std::to_string(uor),
       "-dialect", "SQLite", "-sql",
       "SELECT geometry, estilo AS OGR_STYLE FROM \"" + capa + "\"", ruta, entrada});
  std::remove(entrada.c_str());
  EXPECT_EQ(r.status, 0) << r.output;
  return r.status == 0;
}

inline std::vector<int> tipos(const std::vector<ElementoOgr>& e) {
  std::vector<int> t;
  for (const auto& x : e) t.push_back(x.tipo);
  return t;
}

}  // namespace testsupport
