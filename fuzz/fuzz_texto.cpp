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

void comprueba_campos(const std::string& linea) {
  std::vector<char> buffer(linea.begin(), linea.end());
  buffer.push_back('\0');
  const std::string original(buffer.data());
  separa_campos(buffer.data());
  fuzz::comprueba(num_campos >= 0 && num_campos <= kMaxCampos, "field count");
  const char* anterior = buffer.data();
  for (int i = 0; i < num_campos; ++i) {
    const char* c = campos[i];
    fuzz::comprueba(c >= anterior && c <= buffer.data() + original.size(), "fields in order inside the line");
    const std::size_t largo = std::strlen(c);
    const std::size_t desde = static_cast<std::size_t>(c - buffer.data());
    fuzz::comprueba(original.compare(desde, largo, c, largo) == 0, "a field is the line's own bytes");
    const bool entre_comillas = desde > 0 && original[desde - 1] == '"';
    const bool ultimo_de_todos = i == kMaxCampos - 1;
    for (std::size_t k = 0; k < largo && !entre_comillas && !ultimo_de_todos; ++k) {
      fuzz::comprueba(!separador(c[k]) && c[k] != '"', "no separator inside an unquoted field");
    }
    anterior = c + largo;
  }
  for (int i = num_campos; i < kMaxCampos; ++i) fuzz::comprueba(campos[i][0] == '\0', "unused fields empty");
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
