// Task files (.task.xml): any title, module, path, text line, point and
// entity index, in either code page, gives a file that libxml2 parses and
// that reads back as what was given: every attribute, path, point and text
// line compared with the input, converted here by rules of this file's own
// (UTF-8 as RFC 3629 defines it, Windows-1252 for anything else, the
// characters XML 1.0 allows). An item naming a drawing whose path cannot be
// read back byte for byte is left out and makes closing fail.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "task/fichero_tareas.h"

namespace {

using fuzz::comprueba;

// The input's pieces between zero bytes (missing ones empty).
std::vector<std::string> trozos(const uint8_t* data, size_t size, std::size_t cuantos) {
  std::vector<std::string> t(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && t.size() < cuantos) {
      t.emplace_back();
    } else {
      t.back() += static_cast<char>(data[i]);
    }
  }
  t.resize(cuantos);
  return t;
}

// ---- the expected text ------------------------------------------------------

// Length of the well-formed UTF-8 sequence at s[i] (RFC 3629, section 4),
// 0 when there is none; its character in `cp`.
std::size_t secuencia_utf8(const std::string& s, std::size_t i, char32_t& cp) {
  struct Forma {
    unsigned char b0_min, b0_max, b1_min, b1_max;
    std::size_t largo;
  };
  static constexpr Forma kFormas[] = {
      {0x00, 0x7F, 0, 0, 1},          {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3},    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
      {0xF0, 0xF0, 0x90, 0xBF, 4},    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  for (const Forma& f : kFormas) {
    if (byte(i) < f.b0_min || byte(i) > f.b0_max) continue;
    if (i + f.largo > s.size()) return 0;
    if (f.largo > 1 && (byte(i + 1) < f.b1_min || byte(i + 1) > f.b1_max)) return 0;
    for (std::size_t k = 2; k < f.largo; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    static constexpr unsigned char kMascara[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    cp = byte(i) & kMascara[f.largo];
    for (std::size_t k = 1; k < f.largo; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    return f.largo;
  }
  return 0;
}

// A Windows-1252 byte as a character; the five bytes it leaves unassigned
// stand for the C1 control of their number.
char32_t de_cp1252(unsigned char b) {
  static constexpr char32_t k80[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b;
}

// XML 1.0's Char production.
bool caracter_xml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void pon_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  char b[4];
  int n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  for (int k = n - 1; k > 0; --k, c >>= 6) b[k] = static_cast<char>(0x80 | (c & 0x3F));
  static constexpr unsigned char kPrimero[] = {0, 0, 0xC0, 0xE0, 0xF0};
  b[0] = static_cast<char>(kPrimero[n] | c);
  out.append(b, static_cast<std::size_t>(n));
}

// The characters a text stands for (UTF-8 where its bytes are well formed,
// each other byte as Windows-1252, or every byte as Windows-1252), those
// XML cannot hold left out, as UTF-8: what libxml2 must give back.
std::string esperado(const std::string& s, Codificacion en) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = 0;
    std::size_t n = en == Codificacion::Utf8 ? secuencia_utf8(s, i, c) : 0;
    if (n == 0) {
      c = de_cp1252(static_cast<unsigned char>(s[i]));
      n = 1;
    }
    i += n;
    if (caracter_xml(c)) pon_utf8(out, c);
  }
  return out;
}

// A path reads back byte for byte only when it is UTF-8 and XML holds all
// of it.
bool ruta_exacta(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = 0;
    const std::size_t n = secuencia_utf8(s, i, c);
    if (n == 0 || !caracter_xml(c)) return false;
    i += n;
  }
  return true;
}

// A parser reads CR LF and a lone CR in text as LF.
std::string fines_de_linea(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') {
      out += s[i];
    } else {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
  }
  return out;
}

// ---- the values of the input --------------------------------------------------

// The point and entity indices: taken from the fifth piece's bytes when it
// has enough of them, fixed values otherwise.
struct Valores {
  PuntoTarea punto{1, 2, 3};
  std::vector<int32_t> entidades1{0, 7};
  std::vector<int32_t> entidades2{1};
};

Valores valores(const std::string& b) {
  Valores v;
  if (b.size() >= 3 * sizeof(double)) {
    std::memcpy(&v.punto.x, b.data(), sizeof(double));
    std::memcpy(&v.punto.y, b.data() + 8, sizeof(double));
    std::memcpy(&v.punto.z, b.data() + 16, sizeof(double));
  }
  if (b.size() >= 24 + 3 * sizeof(int32_t)) {
    std::memcpy(&v.entidades1[0], b.data() + 24, sizeof(int32_t));
    std::memcpy(&v.entidades1[1], b.data() + 28, sizeof(int32_t));
    std::memcpy(&v.entidades2[0], b.data() + 32, sizeof(int32_t));
  }
  return v;
}

// ---- the file read back -------------------------------------------------------

std::string atributo(xmlNode* n, const char* nombre) {
  comprueba(xmlHasProp(n, reinterpret_cast<const xmlChar*>(nombre)) != nullptr, "an attribute is missing");
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nombre));
  std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

std::vector<xmlNode*> hijos(xmlNode* n) {
  std::vector<xmlNode*> out;
  for (xmlNode* h = n->children; h != nullptr; h = h->next) {
    if (h->type == XML_ELEMENT_NODE) out.push_back(h);
  }
  return out;
}

bool se_llama(xmlNode* n, const char* nombre) {
  return std::strcmp(reinterpret_cast<const char*>(n->name), nombre) == 0;
}

// A coordinate written with three decimals: the input to half a thousandth
// (exactly for the values too large for decimals to count).
bool coordenada(const char*& p, double v) {
  char* fin = nullptr;
  const double leido = std::strtod(p, &fin);
  if (fin == p) return false;
  p = fin;
  if (std::isnan(v)) return std::isnan(leido);
  if (std::isinf(v)) return leido == v;
  return std::fabs(leido - v) <= 0.0005 + std::fabs(v) * 1e-15;
}

void comprueba_punto(xmlNode* n, const PuntoTarea& p) {
  const std::string s = atributo(n, "point");
  const char* c = s.c_str();
  comprueba(coordenada(c, p.x) && coordenada(c, p.y) && coordenada(c, p.z) && *c == '\0',
            "the point reads back as another point");
}

void comprueba_item(xmlNode* n, const char* nombre, const ItemTarea& item) {
  comprueba(se_llama(n, nombre), "an item of another kind, or in another place");
  comprueba(atributo(n, "severity") == std::to_string(item.severidad), "severity changed");
  comprueba(atributo(n, "file") == esperado(item.fichero, Codificacion::Utf8), "file attribute changed");
  comprueba(atributo(n, "module") == esperado(item.modulo, Codificacion::Utf8), "module changed");
  comprueba(atributo(n, "title") == esperado(item.titulo, item.titulo_en), "title changed");
}

void comprueba_dibujo(xmlNode* n, const DibujoTarea& d) {
  const std::vector<xmlNode*> h = hijos(n);
  comprueba(h.size() == 1 && se_llama(h[0], "DrawingFile"), "one DrawingFile");
  comprueba(atributo(h[0], "path") == d.ruta, "the drawing path reads back as another path");
  const std::vector<xmlNode*> e = hijos(h[0]);
  comprueba(e.size() == d.entidades.size(), "one Entity per entity");
  for (std::size_t i = 0; i < e.size(); ++i) {
    comprueba(se_llama(e[i], "Entity") && atributo(e[i], "index") == std::to_string(d.entidades[i]),
              "an entity index changed");
  }
}

// The text after the root's last element.
std::string texto_final(xmlNode* raiz) {
  xmlNode* ultimo = nullptr;
  for (xmlNode* h = raiz->children; h != nullptr; h = h->next) {
    if (h->type == XML_ELEMENT_NODE) ultimo = h;
  }
  std::string s;
  for (xmlNode* h = ultimo != nullptr ? ultimo->next : raiz->children; h != nullptr; h = h->next) {
    comprueba(h->type == XML_TEXT_NODE, "only text after the last item");
    s += reinterpret_cast<const char*>(h->content);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> t = trozos(data, size, 5);
  const Valores v = valores(t[4]);
  const std::string ruta = fuzz::ruta("hoja.task.xml");
  const bool guarda1 = ruta_exacta(t[1]);
  const bool guarda2 = ruta_exacta(t[2]);
  ItemTarea item;
  item.fichero = t[1];
  item.modulo = t[3];
  item.titulo = t[0];
  ItemTarea item_cp = item;
  item_cp.titulo_en = Codificacion::Cp1252;
  const DibujoTarea dibujo1{t[1], v.entidades1}, dibujo2{t[2], v.entidades2};
  {
    CFicheroTareas tareas;
    comprueba(tareas.Abre(ruta), "task file created");
    tareas.GotoPoint(item, v.punto, {dibujo1});
    tareas.MessageBox(item_cp);
    tareas.ZoomEntity(item_cp, dibujo2);
    tareas.GotoPointEnUnaLinea(item, v.punto);
    tareas.Linea(t[2]);
    tareas.Linea(t[2], Codificacion::Cp1252);
    comprueba(tareas.Cierra() == (guarda1 && guarda2), "Cierra fails exactly when a path cannot be kept");
  }
  xmlDocPtr doc = xmlReadFile(ruta.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  comprueba(doc != nullptr, "libxml2 parses the task file");
  xmlNode* raiz = xmlDocGetRootElement(doc);
  comprueba(raiz != nullptr && se_llama(raiz, "tareas"), "the root is tareas");

  // The items in the order written, less those naming a path that cannot
  // be kept.
  const std::vector<xmlNode*> items = hijos(raiz);
  comprueba(items.size() == 2u + guarda1 + guarda2, "every item is an element but those naming a refused path");
  std::size_t k = 0;
  if (guarda1) {
    comprueba_item(items[k], "GotoPoint", item);
    comprueba_punto(items[k], v.punto);
    comprueba_dibujo(items[k++], dibujo1);
  }
  comprueba_item(items[k], "MessageBox", item_cp);
  comprueba(hijos(items[k++]).empty(), "a message has no children");
  if (guarda2) {
    comprueba_item(items[k], "ZoomEntity", item_cp);
    comprueba_dibujo(items[k++], dibujo2);
  }
  comprueba_item(items[k], "GotoPoint", item);
  comprueba_punto(items[k], v.punto);
  comprueba(hijos(items[k]).empty(), "a one-line GotoPoint has no children");

  const std::string lineas =
      "\n" + esperado(t[2], Codificacion::Utf8) + "\n" + esperado(t[2], Codificacion::Cp1252) + "\n";
  comprueba(texto_final(raiz) == fines_de_linea(lineas), "a text line reads back as another text");
  xmlFreeDoc(doc);
  return 0;
}
