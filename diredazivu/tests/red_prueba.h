// Fixtures of the line-network and control tests: lines written in the
// builder's text form, code lists and the items of task files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"
#include "dibujo_prueba.h"

namespace red_prueba {

using dibujo_prueba::Dibujo;

// Drawing units per metre of the fixtures.
inline constexpr int32_t kUnidades = 1000;

// A 'C' record: "x y z" points; status " " for a deleted one.
inline std::string linea(const std::string& codigo, const std::vector<std::string>& puntos,
                         const std::string& estado = "=", const std::vector<std::string>& enlaces = {}) {
  std::string t = "record code=\"" + codigo + "\" status=\"" + estado + "\"\n";
  for (const auto& p : puntos) t += "  point " + p + "\n";
  for (const auto& l : enlaces) t += "  link " + l + "\n";
  return t + "end\n";
}

inline std::string resumen(const std::string& texto) { return dibujo_prueba::resumen_de_texto(texto); }

// A code list file next to the drawing.
inline std::string lista(const Dibujo& d, const std::vector<int>& codigos, const std::string& nombre = "lista.tab") {
  std::string t;
  for (int c : codigos) t += std::to_string(c) + "\r\n";
  return d.escribe(nombre, t);
}

// The items of a task file: every line between the root's start tag and its
// end tag, line ends as LF, the drawing's path written as $DIBUJO.
inline std::string items(const std::string& ruta, const std::string& dibujo = "") {
  const std::string todo = testsupport::read_file(ruta);
  std::string salida, linea;
  int n = 0;
  for (char c : todo) {
    if (c == '\r') continue;
    if (c != '\n') {
      linea += c;
      continue;
    }
    if (++n > 2 && linea != "</tareas>") salida += linea + "\n";
    linea.clear();
  }
  for (std::size_t k = 0; !dibujo.empty() && (k = salida.find(dibujo, k)) != std::string::npos;) {
    salida.replace(k, dibujo.size(), "$DIBUJO");
  }
  return salida;
}

// A GotoPoint item as written: with no entity no DrawingFile.
inline std::string goto_point(int severidad, const std::string& modulo, const std::string& titulo,
                              const std::string& punto, const std::vector<int>& entidades = {}) {
  std::string s = "<GotoPoint severity=\"" + std::to_string(severidad) + "\" file=\"\" module=\"" + modulo +
                  "\" title=\"" + titulo + "\" point=\"" + punto + "\">\n";
  for (std::size_t i = 0; i < entidades.size(); ++i) {
    s += (i == 0 ? "<DrawingFile path=\"$DIBUJO\">" : "") + std::string("<Entity index=\"") +
         std::to_string(entidades[i]) + "\" />\n";
  }
  return s + (entidades.empty() ? "" : "</DrawingFile>") + "</GotoPoint>\n";
}

// xmllint reads the file as well-formed XML; a missing xmllint fails.
inline void valida_xml(const std::string& ruta) {
  ASSERT_TRUE(testsupport::have_program("xmllint")) << "xmllint (libxml2-utils) is needed";
  const auto r = testsupport::run_command({"xmllint", "--noout", ruta});
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace red_prueba
