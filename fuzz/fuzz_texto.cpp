// Text inputs: field splitting, code lists, change tables and code
// patterns. Oracles: fields lie inside the line in order and hold no
// separator outside quotes; code lists hold codes of 1 or more; numeric rows
// agree with the rows read as text; the pattern list keeps one entry per
// line with a field; both code matchers (the processing library's and the
// batch tools') answer for every entry as a pattern against every entry, and
// each entry cut by one character or grown by one, as a code, what the
// target's own reading of the pattern grammar answers.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cambios/tabla_cambios.h"
#include "fuzz_comun.h"
#include "redtopo/patrones.h"
#include "texto/texto_entrada.h"

namespace {

bool separador(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }

// Each field is found in the line after the one before it, where it either
// follows a double quote, holds no separator or quote, or is the last field
// a line may have (which runs to the line's end). The earliest such place is
// taken, so a later field is never looked for too far on.
void comprueba_campos(const std::string& linea) {
  const std::string original = linea.substr(0, linea.find('\0'));  // a NUL ends the line
  const Campos campos = separa_campos(linea);
  fuzz::comprueba(campos.size() >= 0 && campos.size() <= kMaxCampos, "field count");
  std::size_t desde = 0;
  for (int i = 0; i < campos.size(); ++i) {
    const std::string c = campos[i];
    const bool sin_separador = std::none_of(c.begin(), c.end(), [](char k) { return separador(k) || k == '"'; });
    std::size_t donde = original.find(c, desde);
    while (donde != std::string::npos && !sin_separador && i != kMaxCampos - 1 &&
           !(donde > 0 && original[donde - 1] == '"'))
      donde = original.find(c, donde + 1);
    fuzz::comprueba(donde != std::string::npos, "fields in order inside the line, unquoted ones without separators");
    desde = donde + c.size();
  }
  fuzz::comprueba(campos[campos.size()][0] == '\0' && campos[kMaxCampos][0] == '\0', "missing fields empty");
}

// The pattern grammar read directly: a pattern that begins with '$' asks
// for the rest of it inside the code; otherwise the texts agree ('?' in
// either agreeing with anything) up to the first '*' in either at a place
// both reach, where they match, and without such a '*' they are one length.
bool coincide(std::string_view codigo, std::string_view patron) {
  if (!patron.empty() && patron[0] == '$') return codigo.find(patron.substr(1)) != std::string_view::npos;
  const std::size_t comun = std::min(codigo.size(), patron.size());
  std::size_t corte = comun;
  for (std::size_t i = 0; i < comun && corte == comun; ++i)
    if (codigo[i] == '*' || patron[i] == '*') corte = i;
  const auto igual = [](char a, char b) { return a == b || a == '?' || b == '?'; };
  if (!std::equal(codigo.begin(), codigo.begin() + static_cast<std::ptrdiff_t>(corte), patron.begin(), igual))
    return false;
  return corte < comun || codigo.size() == patron.size();
}

void comprueba_patrones(const std::vector<std::string>& entradas) {
  constexpr std::size_t kMaximo = 24;
  std::vector<std::string> patrones, codigos;
  for (const std::string& e : entradas) {
    if (patrones.size() == kMaximo) break;
    if (e.find('\0') != std::string::npos) continue;
    patrones.push_back(e);
    codigos.push_back(e);
    if (!e.empty()) codigos.push_back(e.substr(0, e.size() - 1));
    codigos.push_back(e + "0");
  }
  for (const std::string& c : codigos) {
    for (const std::string& p : patrones) {
      const int esperado = coincide(c, p) ? 1 : 0;
      fuzz::comprueba(compara_codigo(c.c_str(), p.c_str()) == esperado, "the library's code match");
      fuzz::comprueba(redtopo::compara_codigo(c, p) == esperado, "the batch tools' code match");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string texto(reinterpret_cast<const char*>(data), size);
  // The first line, split directly.
  comprueba_campos(texto.substr(0, texto.find('\n')));

  const std::string ruta = fuzz::ruta("entrada.txt");
  fuzz::escribe(ruta, texto);

  std::vector<int32_t> codigos;
  fuzz::comprueba(lee_lista_codigos(ruta.c_str(), codigos) == 0, "code list read");
  for (const int32_t c : codigos) fuzz::comprueba(c >= 1, "listed codes are 1 or more");

  std::vector<FilaTabla> filas;
  fuzz::comprueba(lee_tabla(ruta.c_str(), filas), "table read");
  for (int columnas = 1; columnas <= 4; ++columnas) {
    std::vector<FilaNumerica> numericas;
    fuzz::comprueba(lee_tabla_numerica(ruta.c_str(), columnas, numericas), "numeric table read");
    std::size_t j = 0;  // numeric rows are the text rows with a number first, in order
    for (const FilaTabla& f : filas) {
      int32_t primero = 0;
      if (static_cast<int>(f.size()) < columnas || !lee_numero(f[0], primero)) continue;
      fuzz::comprueba(j < numericas.size() && numericas[j][0] == primero, "numeric rows follow the text rows");
      ++j;
    }
    fuzz::comprueba(j == numericas.size(), "no numeric row of its own");
  }

  redtopo::ListaPatrones patrones;
  const int leidos = patrones.lee(ruta);
  fuzz::comprueba(leidos >= 0 && static_cast<std::size_t>(leidos) == patrones.size(), "pattern count");
  comprueba_patrones(patrones.entradas());
  return 0;
}
