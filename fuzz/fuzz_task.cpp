// Task files (.task.xml): any title, module, path or text line, in either
// code page, gives a file that libxml2 parses, with every item written except
// those naming a drawing whose path XML cannot hold; those make closing fail.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "task/fichero_tareas.h"
#include "vfs/codepage.h"

namespace {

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

int elementos(xmlNode* nodo) {
  int n = 0;
  for (; nodo != nullptr; nodo = nodo->next) {
    if (nodo->type == XML_ELEMENT_NODE) ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> t = trozos(data, size, 4);
  const std::string ruta = fuzz::ruta("hoja.task.xml");
  // A drawing path is kept when XML holds it exactly and it is UTF-8.
  const bool guarda1 = vfs::is_valid_utf8(t[1]) && vfs::xml_keeps(t[1]);
  const bool guarda2 = vfs::is_valid_utf8(t[2]) && vfs::xml_keeps(t[2]);
  {
    CFicheroTareas tareas;
    fuzz::comprueba(tareas.Abre(ruta), "task file created");
    ItemTarea item;
    item.fichero = t[1];
    item.modulo = t[3];
    item.titulo = t[0];
    tareas.GotoPoint(item, {1, 2, 3}, {{t[1], {0, 7}}});
    item.titulo_en = Codificacion::Cp1252;
    tareas.MessageBox(item);
    tareas.ZoomEntity(item, {t[2], {1}});
    tareas.GotoPointEnUnaLinea(item, {0, 0, 0});
    tareas.Linea(t[2]);
    tareas.Linea(t[2], Codificacion::Cp1252);
    fuzz::comprueba(tareas.Cierra() == (guarda1 && guarda2), "Cierra fails exactly when a path was refused");
  }
  xmlDocPtr doc = xmlReadFile(ruta.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  fuzz::comprueba(doc != nullptr, "libxml2 parses the task file");
  xmlNode* raiz = xmlDocGetRootElement(doc);
  fuzz::comprueba(raiz != nullptr && elementos(raiz->children) == 2 + guarda1 + guarda2,
                  "every item is an element but those naming a refused path");
  xmlFreeDoc(doc);
  return 0;
}
