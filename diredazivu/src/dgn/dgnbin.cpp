// DGNBIN: a 3-D DGN V7 file imported into a new drawing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dgn/dgn7.h"
#include "dgn/fichero_dgn.h"
#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/entidad.h"
#include "vfs/atomic_file.h"
#include "vfs/codepage.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kNadaImportado = 6;
constexpr int32_t kSinRegistro = 7;
constexpr int32_t kDgnSinElementos = 8;
constexpr int32_t kDgnDanado = 9;
constexpr int kJustificacionSinTabla = 4;  // right top, whose offsets such texts get
// A code is padded to the width asked for and cut to its first characters;
// past this width (the code's characters and room for the longest number)
// those characters no longer change, so a wider one is not formatted whole.
constexpr int kAnchoCodigoUtil = static_cast<int>(vexo::kMaxCodeLength) + 11;

struct Importacion {
  double escala = 1;
  double gx = 0, gy = 0, gz = 0;  // the global origin negated
  double desplazamiento_y = 0;     // in drawing units, added after scaling
  int ancho_codigo = 0;
  vfs::CrlfWriter log;
  std::vector<unsigned char> salida;
  int importados = 0;  // records written
  int rechazados = 0;  // elements logged as not imported
  // Components up to this byte belong to the group header read last.
  uint64_t fin_grupo = 0;
  // The complex chain or shape whose components are being gathered.
  struct Complejo {
    uint64_t offset = 0;  // of its header
    std::vector<dgn7::AppLinkage> vinculos;
    std::vector<dgn7::Vertex> vertices;
    std::string motivo;  // why it cannot be imported, once known
  };
  std::optional<Complejo> complejo;
};

constexpr const char* kFueraDeRango = "coordenadas fuera de rango";

// A DGN coordinate converted, or nothing when it does not fit 32 bits. The
// origin is taken off before scaling: the inverse of the DGN V8 writer's
// coordinates.
std::optional<int32_t> convierte(double c, double escala, double g, double desplazamiento = 0) {
  double v = std::trunc((c + g) * escala + desplazamiento);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::optional<vexo::Point> convierte(const Importacion& imp, const dgn7::Vertex& v) {
  auto x = convierte(v.x, imp.escala, imp.gx);
  auto y = convierte(v.y, imp.escala, imp.gy, imp.desplazamiento_y);
  auto z = convierte(v.z, imp.escala, imp.gz);
  if (!x || !y || !z) return std::nullopt;
  return vexo::Point{*x, *y, *z};
}

// The application linkages of the element as link records.
std::vector<CEnlace> enlaces_de(const Importacion& imp, const std::vector<dgn7::AppLinkage>& l) {
  std::vector<CEnlace> enlaces;
  for (const dgn7::AppLinkage& a : l) {
    CEnlace e;
    if (a.kind == dgn7::kKindCode) {
      char texto[32];
      std::snprintf(texto, sizeof texto, "%0*d", imp.ancho_codigo, static_cast<int>(a.value));
      e.table = 1;
      vexo::set_code(e, std::string(texto).substr(0, vexo::kMaxCodeLength));
    } else {
      e.table = static_cast<int16_t>(a.kind);
      e.mslink = a.value;
    }
    enlaces.push_back(e);
  }
  return enlaces;
}

void log_punto(Importacion& imp, const vexo::Point& p) {
  imp.log.printf("%11.3f %11.3f %10.3f\n", p.x * 0.001, p.y * 0.001, p.z * 0.001);
}

// Writes the record: the first code link becomes its code; lines without
// points and texts without text are not written.
void escribe(Importacion& imp, CEntidad& ent) {
  std::string codigo = "nuevo";
  for (auto it = ent.enlaces.begin(); it != ent.enlaces.end(); ++it) {
    if (it->table == 1) {
      codigo = vexo::code_text(*it);
      ent.enlaces.erase(it);
      break;
    }
  }
  vexo::set_code(ent.cabecera, codigo);
  ent.cabecera.link_count = static_cast<uint8_t>(ent.enlaces.size());
  if (ent.Tipo() == vexo::kKindLine) {
    if (ent.puntos.empty()) return;
    ent.cabecera.point_count = static_cast<uint16_t>(ent.puntos.size());
    ent.Actualiza(true);
    ent.cabecera.words[2] = 0;
    imp.log.printf("C=%s %d %d\n", codigo.c_str(), ent.NumPuntos(), ent.NumEnlaces());
    for (const vexo::Point& p : ent.puntos) log_punto(imp, p);
  } else {
    ent.Actualiza(false);
    std::string texto = vexo::text_of(ent.puntos);
    if (texto.empty()) return;
    imp.log.printf("T=%s %d %d\n", codigo.c_str(), ent.NumPuntos(), ent.NumEnlaces());
    imp.log.printf("%d %d %d\n", ent.cabecera.words[vexo::kWordSize],
                   ent.cabecera.words[vexo::kWordJustification],
                   ent.cabecera.words[vexo::kWordAngle]);
    log_punto(imp, ent.puntos[0]);
    imp.log.printf("%s\n", vfs::cp1252_to_utf8(texto).c_str());
  }
  for (const CEnlace& e : ent.enlaces)
    imp.log.printf("A %d %d %s\n", e.table, static_cast<int>(e.mslink),
                   vfs::cp1252_to_utf8(vexo::code_text(e)).c_str());
  vexo::encode_record(ent.cabecera, ent.puntos, ent.enlaces, imp.salida);
  ++imp.importados;
}

struct Justificacion {
  int codigo;
  double f_e;  // offset along the baseline, in text widths
  double g_d;  // offset across it, in text heights
};

std::optional<Justificacion> justificacion(int dgn) {
  switch (dgn) {
    case 0: return Justificacion{2, 0, 1};
    case 1: return Justificacion{1, 0, 0.5};
    case 2: return Justificacion{0, 0, 0};
    case 6: return Justificacion{3, 0.5, 1};
    case 7: return Justificacion{8, 0.5, 0.5};
    case 8: return Justificacion{7, 0.5, 0};
    case 12: return Justificacion{4, 1, 1};
    case 13: return Justificacion{5, 1, 0.5};
    case 14: return Justificacion{6, 1, 0};
    default: return std::nullopt;
  }
}

// The text record of a text element; the reason it is left out when its
// size or its point does not fit, nullptr when it is made.
const char* texto(Importacion& imp, const dgn7::Text& t, uint64_t offset, CEntidad& ent) {
  const double angulo = dgn7::rotation_degrees(t.quaternion);
  // The size in the drawing's units, scaled as the coordinates are.
  const auto tam = convierte(t.height_mult * dgn7::kTextSizePerMultiplier, imp.escala, 0);
  if (!tam) return "tamaño de texto fuera de rango";
  const double d = *tam;
  const double e = d * static_cast<double>(t.chars.size()) * 0.6;
  auto j = justificacion(t.justification);
  if (!j) {
    imp.log.printf("Justificación DGN %d sin equivalente en el byte %llu: se toma la %d\n",
                   t.justification, static_cast<unsigned long long>(offset),
                   kJustificacionSinTabla);
    j = Justificacion{kJustificacionSinTabla, 1, 1};
  }
  const double f = j->f_e * e, g = j->g_d * d;
  const double a = angulo * kPi / 180.0;
  auto X = convierte(t.origin.x, imp.escala, imp.gx);
  auto Y = convierte(t.origin.y, imp.escala, imp.gy, imp.desplazamiento_y);
  auto z = convierte(t.origin.z, imp.escala, imp.gz);
  if (!X || !Y || !z) return kFueraDeRango;
  auto x = convierte(*X + f * std::cos(a) - g * std::sin(a), 1, 0);
  auto y = convierte(*Y + g * std::cos(a) + f * std::sin(a), 1, 0);
  if (!x || !y) return kFueraDeRango;
  ent.cabecera.kind = vexo::kKindText;
  ent.cabecera.words[vexo::kWordSize] = *tam;
  ent.cabecera.words[vexo::kWordJustification] = j->codigo;
  ent.cabecera.words[vexo::kWordAngle] = static_cast<int32_t>(angulo * 100);
  ent.puntos = {vexo::Point{*x, *y, *z}};
  vexo::put_text(ent.puntos, t.chars);
  ent.cabecera.point_count = static_cast<uint16_t>(ent.puntos.size());
  return nullptr;
}

// A zero-length line becomes a centroid text labelled by its links.
void centroide(CEntidad& ent) {
  std::string rotulo = "Centroide desconocido";
  for (const CEnlace& e : ent.enlaces)
    if (e.table == 1) {
      rotulo = vexo::code_text(e);
      break;
    }
  for (const CEnlace& e : ent.enlaces)
    if (e.table != 1) {
      rotulo = std::to_string(static_cast<long>(e.mslink));
      break;
    }
  vexo::Point p = ent.puntos[0];
  ent.cabecera.kind = vexo::kKindText;
  ent.cabecera.words[vexo::kWordSize] = 1000;
  ent.cabecera.words[vexo::kWordJustification] = 8;
  ent.cabecera.words[vexo::kWordAngle] = 0;
  ent.puntos = {p};
  vexo::put_text(ent.puntos, rotulo);
  ent.cabecera.point_count = static_cast<uint16_t>(ent.puntos.size());
}

void omite(Importacion& imp, uint64_t offset, const std::string& motivo) {
  ++imp.rechazados;
  imp.log.printf("Elemento DGN en el byte %llu no importado: %s\n",
                 static_cast<unsigned long long>(offset), motivo.c_str());
}

// Settings and definitions, which draw nothing: cell library header, group
// data, digitizer setup, control block, level symbology, shared-cell
// definition, application elements.
bool es_de_ajustes(int tipo) {
  switch (tipo) {
    case dgn7::kCellLibraryHeader: case dgn7::kGroupData: case 8: case dgn7::kControlBlock:
    case dgn7::kLevelSymbology: case dgn7::kSharedCellDefinition: case 66:
      return true;
    default:
      return false;
  }
}

// The link records of an element, or the reason it cannot have them.
std::optional<std::string> enlaces_elemento(const Importacion& imp, dgn7::Bytes el,
                                            std::vector<dgn7::AppLinkage>& vinculos,
                                            CEntidad& ent) {
  vinculos.clear();
  if (dgn7::has_linkage(el)) dgn7::app_linkages(el, vinculos);
  ent.enlaces = enlaces_de(imp, vinculos);
  const std::size_t codigos = std::count_if(ent.enlaces.begin(), ent.enlaces.end(),
                                            [](const CEnlace& e) { return e.table == 1; });
  if (ent.enlaces.size() - (codigos > 0 ? 1 : 0) > vexo::kMaxLinks) return "más de 255 enlaces";
  return std::nullopt;
}

// The vertices converted into the record's points; the reason when they
// cannot be.
std::optional<std::string> puntos_de(const Importacion& imp, const std::vector<dgn7::Vertex>& v,
                                     CEntidad& ent) {
  if (v.size() > static_cast<std::size_t>(vexo::kMaxPoints)) return "más de 15000 puntos";
  for (const dgn7::Vertex& x : v) {
    auto p = convierte(imp, x);
    if (!p) return kFueraDeRango;
    ent.puntos.push_back(*p);
  }
  return std::nullopt;
}

// A component of the complex chain or shape in work: its vertices follow
// those gathered, the end it shares with the previous component once.
void anade_componente(Importacion::Complejo& c, dgn7::Bytes el) {
  if (!c.motivo.empty()) return;
  const int tipo = dgn7::type(el);
  if (tipo != dgn7::kLine && tipo != dgn7::kLineString) {
    c.motivo = "componente de tipo " + std::to_string(tipo) + " en un elemento complejo";
    return;
  }
  std::vector<dgn7::Vertex> v;
  if (!dgn7::well_formed(el, true) || !dgn7::vertices(el, v)) {
    c.motivo = "componente mal formado en un elemento complejo";
    return;
  }
  auto desde = v.begin();
  if (!c.vertices.empty() && desde != v.end() && *desde == c.vertices.back()) ++desde;
  c.vertices.insert(c.vertices.end(), desde, v.end());
}

// Why the design cannot be imported whole at what the reader returned,
// worded for the log line naming the byte; null when it can be.
const char* dano_del_diseno(dgn7::ElementReader::Result r, bool marca_de_fin) {
  switch (r) {
    case dgn7::ElementReader::Result::kCut: return "termina dentro del elemento que empieza";
    case dgn7::ElementReader::Result::kError: return "no se pudo leer el elemento que empieza";
    case dgn7::ElementReader::Result::kEnd:
      return marca_de_fin ? nullptr : "termina sin la marca de fin de dise\xC3\xB1o";
    default: return nullptr;
  }
}

// The complex chain or shape in work, whole when its components filled the
// group to `fin`, becomes one line record.
void termina_complejo(Importacion& imp, uint64_t fin) {
  if (!imp.complejo) return;
  Importacion::Complejo c = std::move(*imp.complejo);
  imp.complejo.reset();
  if (c.motivo.empty() && fin != imp.fin_grupo) c.motivo = "elemento complejo incompleto";
  if (!c.motivo.empty()) return omite(imp, c.offset, c.motivo);
  CEntidad ent;
  ent.enlaces = enlaces_de(imp, c.vinculos);
  if (auto motivo = puntos_de(imp, c.vertices, ent)) return omite(imp, c.offset, *motivo);
  ent.cabecera.kind = vexo::kKindLine;
  escribe(imp, ent);
}

void importa_elemento(Importacion& imp, dgn7::Bytes el, uint64_t offset) {
  // Components of the group read last: a complex element's are gathered,
  // those of cells and text nodes are not imported.
  if (offset < imp.fin_grupo && dgn7::complex_component(el)) {
    if (imp.complejo) anade_componente(*imp.complejo, el);
    return;
  }
  termina_complejo(imp, offset);
  imp.fin_grupo = 0;
  const int tipo = dgn7::type(el);
  // A group header heads its components whether it is imported or not;
  // complex headers carry the complex bit themselves in some writers' files.
  if (dgn7::group_header(tipo))
    imp.fin_grupo = offset + std::max(dgn7::group_size(el), el.size());
  if (dgn7::deleted(el) || es_de_ajustes(tipo)) return;
  if (dgn7::complex_component(el) && !dgn7::group_header(tipo))
    return omite(imp, offset, "componente fuera de su elemento complejo o celda");
  if (dgn7::element_class(el) != 0)
    return omite(imp, offset, "elemento de clase " + std::to_string(dgn7::element_class(el)));
  if (tipo != dgn7::kCellHeader && tipo != dgn7::kLine && tipo != dgn7::kLineString &&
      tipo != dgn7::kShape && tipo != dgn7::kText && tipo != dgn7::kComplexChain &&
      tipo != dgn7::kComplexShape)
    return omite(imp, offset, "elemento de tipo " + std::to_string(tipo) + " sin equivalente");
  if (!dgn7::well_formed(el, true)) return omite(imp, offset, "elemento mal formado");

  std::vector<dgn7::AppLinkage> vinculos;
  CEntidad ent;
  if (auto motivo = enlaces_elemento(imp, el, vinculos, ent)) return omite(imp, offset, *motivo);

  if (tipo == dgn7::kComplexChain || tipo == dgn7::kComplexShape) {
    imp.complejo = Importacion::Complejo{offset, std::move(vinculos), {}, {}};
    return;
  }
  if (tipo == dgn7::kText) {
    dgn7::Text t;
    dgn7::decode_text(el, t);
    if (const char* motivo = texto(imp, t, offset, ent)) return omite(imp, offset, motivo);
    return escribe(imp, ent);
  }
  std::vector<dgn7::Vertex> vertices;
  if (tipo == dgn7::kCellHeader) {
    vertices.resize(1);
    dgn7::cell_origin(el, vertices[0]);
  } else {
    dgn7::vertices(el, vertices);
  }
  if (auto motivo = puntos_de(imp, vertices, ent)) return omite(imp, offset, *motivo);
  ent.cabecera.kind = vexo::kKindLine;
  if (tipo == dgn7::kLine && ent.puntos[0].x == ent.puntos[1].x &&
      ent.puntos[0].y == ent.puntos[1].y)
    centroide(ent);
  escribe(imp, ent);
}

// True when the drawing file exists and holds something.
bool dibujo_con_datos(const std::string& bin) {
  struct stat st;
  return ::stat(vfs::resolve(bin).c_str(), &st) == 0 && st.st_size > 0;
}

int32_t importa(char* ruta, int32_t desplazamiento_y, int32_t ancho_codigo, int32_t num,
                int32_t den) {
  const std::string dgn = pon_extension_argumento(ruta, ".dgn");
  if (den <= 0) return 5;
  const std::string bin = vfs::change_extension(dgn, ".bin");
  // Neither the drawing nor the log may be the DGN file under another name.
  if (vfs::output_is_input({bin, vfs::change_extension(dgn, ".inf")}, {dgn})) return 2;
  Importacion imp;
  imp.escala = static_cast<double>(num) / den;
  imp.ancho_codigo = std::clamp(ancho_codigo, -kAnchoCodigoUtil, kAnchoCodigoUtil);
  const std::string inf = vfs::change_extension(dgn, ".inf");
  if (!imp.log.open(inf)) return kSinRegistro;

  FicheroDGN fichero;
  if (!fichero.abre(dgn)) {
    imp.log.printf("No se pudo abrir el fichero DGN %s\n", dgn.c_str());
    return 1;
  }
  // The kind of file is known before the drawing file is touched.
  dgn7::ElementReader lector(fichero.fd());
  const bool hay_bloque = lector.next() == dgn7::ElementReader::Result::kElement;
  const dgn7::Bytes bloque = lector.element();
  if (hay_bloque && bloque[0] == dgn7::kControl2D) {
    imp.log.printf("Fichero DGN en 2D = %s\n", dgn.c_str());
    return 3;
  }
  if (!hay_bloque || bloque[0] != dgn7::kControl3D ||
      bloque.size() < dgn7::kOffGlobalOrigin + 24) {
    imp.log.printf("ERROR El fichero DGN no es 2D ni 3D = %s\n", dgn.c_str());
    return 4;
  }
  imp.gx = -dgn7::vax_to_double(&bloque[dgn7::kOffGlobalOrigin]);
  imp.gy = -dgn7::vax_to_double(&bloque[dgn7::kOffGlobalOrigin + 8]);
  imp.gz = -dgn7::vax_to_double(&bloque[dgn7::kOffGlobalOrigin + 16]);

  vfs::AtomicFile salida(bin);
  for (const std::string& linea : salida.notices().take()) imp.log.write(linea);
  if (!salida.ok()) {
    imp.log.printf("No se pudo abrir el fichero BIN %s\n", bin.c_str());
    return 2;
  }
  imp.log.printf("Fichero DGN en 3D = %s\n", dgn.c_str());
  imp.log.printf("Fichero BIN = %s\n", bin.c_str());
  imp.log.printf("GOX=%f GOY=%f GOZ=%f\n", imp.gx, imp.gy, imp.gz);
  // The shift is in metres; scaleNum is the drawing's units a metre.
  imp.desplazamiento_y = -static_cast<double>(desplazamiento_y) * num;

  constexpr std::size_t kBloque = std::size_t{4} << 20;
  bool escrito = true;
  for (;;) {
    const auto r = lector.next();
    // A file that ends inside an element, that cannot be read to its end,
    // or that ends between elements without the end-of-design word every
    // writer puts there, is damaged: part of a sheet does not replace the
    // drawing. Bytes after the word (a block's zeros) are not read.
    if (const char* dano = dano_del_diseno(r, lector.end_word())) {
      imp.log.printf("ERROR El fichero DGN %s est\xC3\xA1 da\xC3\xB1" "ado: %s en el byte %llu; el fichero BIN %s no se ha "
                     "cambiado\n",
                     dgn.c_str(), dano, static_cast<unsigned long long>(lector.offset()), bin.c_str());
      return kDgnDanado;
    }
    if (r != dgn7::ElementReader::Result::kElement) termina_complejo(imp, lector.offset());
    if (r == dgn7::ElementReader::Result::kEnd) break;
    importa_elemento(imp, lector.element(), lector.offset());
    if (imp.salida.size() >= kBloque) {
      escrito = escrito && salida.write(imp.salida.data(), imp.salida.size());
      imp.salida.clear();
    }
  }
  // Nothing imported: the drawing file keeps what it held rather than
  // becoming an empty drawing; a DGN file that offers no element at all
  // says so.
  if (imp.importados == 0 && imp.rechazados == 0 && dibujo_con_datos(bin)) {
    imp.log.printf("El fichero DGN %s no tiene ningún elemento: el fichero BIN %s no se ha cambiado\n", dgn.c_str(),
                   bin.c_str());
    return kDgnSinElementos;
  }
  if (imp.importados == 0 && imp.rechazados > 0) {
    imp.log.printf("Ningún elemento importado de %d: el fichero BIN %s no se ha cambiado\n", imp.rechazados,
                   bin.c_str());
    return kNadaImportado;
  }
  escrito = escrito && salida.write(imp.salida.data(), imp.salida.size());
  if (!escrito) {
    imp.log.printf("No se pudo escribir el fichero BIN %s\n", bin.c_str());
    return 2;
  }
  // The drawing replaces the old one only once its log is whole.
  if (!imp.log.close()) return kSinRegistro;
  if (!salida.commit()) {
    if (imp.log.open(inf, vfs::CrlfWriter::Mode::Append))
      imp.log.printf("No se pudo escribir el fichero BIN %s\n", bin.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int32_t DGNBIN(char* dgn, int32_t yShift, int32_t codeWidth, int32_t scaleNum, int32_t scaleDen) {
  return protege(2, [&] { return importa(dgn, yShift, codeWidth, scaleNum, scaleDen); });
}
