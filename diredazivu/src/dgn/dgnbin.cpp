// DGNBIN: a 3-D DGN V7 file imported into a new drawing file.
#include <fcntl.h>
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
constexpr int kJustificacionSinTabla = 4;  // right top, whose offsets such texts get

struct Importacion {
  double escala = 1;
  double gx = 0, gy = 0, gz = 0;  // the global origin negated
  double desplazamiento_y = 0;     // in drawing units, added after scaling
  int ancho_codigo = 0;
  vfs::CrlfWriter log;
  std::vector<unsigned char> salida;
  int importados = 0;  // records written
  int rechazados = 0;  // elements logged as not imported
};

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

// The text record of a text element; false when its point does not fit.
bool texto(Importacion& imp, const dgn7::Text& t, uint64_t offset, CEntidad& ent) {
  const double angulo = dgn7::rotation_degrees(t.quaternion);
  const auto tam = static_cast<int32_t>(t.height_mult * 0.006);
  const double d = tam * imp.escala;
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
  if (!X || !Y || !z) return false;
  auto x = convierte(*X + f * std::cos(a) - g * std::sin(a), 1, 0);
  auto y = convierte(*Y + g * std::cos(a) + f * std::sin(a), 1, 0);
  if (!x || !y) return false;
  ent.cabecera.kind = vexo::kKindText;
  ent.cabecera.words[vexo::kWordSize] = tam;
  ent.cabecera.words[vexo::kWordJustification] = j->codigo;
  ent.cabecera.words[vexo::kWordAngle] = static_cast<int32_t>(angulo * 100);
  ent.puntos = {vexo::Point{*x, *y, *z}};
  vexo::put_text(ent.puntos, t.chars);
  ent.cabecera.point_count = static_cast<uint16_t>(ent.puntos.size());
  return true;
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

void omite(Importacion& imp, uint64_t offset, const char* motivo) {
  ++imp.rechazados;
  imp.log.printf("Elemento DGN en el byte %llu no importado: %s\n",
                 static_cast<unsigned long long>(offset), motivo);
}

void importa_elemento(Importacion& imp, dgn7::Bytes el, uint64_t offset) {
  if (dgn7::deleted(el) || dgn7::complex_component(el)) return;
  const int tipo = dgn7::type(el);
  if (tipo != dgn7::kCellHeader && tipo != dgn7::kLine && tipo != dgn7::kLineString &&
      tipo != dgn7::kShape && tipo != dgn7::kText)
    return;
  if (dgn7::element_class(el) != 0) return;
  if (!dgn7::well_formed(el, true)) return omite(imp, offset, "elemento mal formado");

  std::vector<dgn7::AppLinkage> vinculos;
  if (dgn7::has_linkage(el)) dgn7::app_linkages(el, vinculos);
  CEntidad ent;
  ent.enlaces = enlaces_de(imp, vinculos);
  const std::size_t codigos = std::count_if(ent.enlaces.begin(), ent.enlaces.end(),
                                            [](const CEnlace& e) { return e.table == 1; });
  if (ent.enlaces.size() - (codigos > 0 ? 1 : 0) > vexo::kMaxLinks)
    return omite(imp, offset, "más de 255 enlaces");

  if (tipo == dgn7::kText) {
    dgn7::Text t;
    dgn7::decode_text(el, t);
    if (!texto(imp, t, offset, ent)) return omite(imp, offset, "coordenadas fuera de rango");
    return escribe(imp, ent);
  }
  std::vector<dgn7::Vertex> vertices;
  if (tipo == dgn7::kCellHeader) {
    vertices.resize(1);
    dgn7::cell_origin(el, vertices[0]);
  } else {
    dgn7::vertices(el, vertices);
  }
  if (vertices.size() > static_cast<std::size_t>(vexo::kMaxPoints))
    return omite(imp, offset, "más de 15000 puntos");
  for (const dgn7::Vertex& v : vertices) {
    auto p = convierte(imp, v);
    if (!p) return omite(imp, offset, "coordenadas fuera de rango");
    ent.puntos.push_back(*p);
  }
  ent.cabecera.kind = vexo::kKindLine;
  if (tipo == dgn7::kLine && ent.puntos[0].x == ent.puntos[1].x &&
      ent.puntos[0].y == ent.puntos[1].y)
    centroide(ent);
  escribe(imp, ent);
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
  imp.ancho_codigo = ancho_codigo;
  imp.log.open(vfs::change_extension(dgn, ".inf"));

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
  if (!salida.ok()) {
    imp.log.printf("No se pudo abrir el fichero BIN %s\n", bin.c_str());
    return 2;
  }
  imp.log.printf("Fichero DGN en 3D = %s\n", dgn.c_str());
  imp.log.printf("Fichero BIN = %s\n", bin.c_str());
  imp.log.printf("GOX=%f GOY=%f GOZ=%f\n", imp.gx, imp.gy, imp.gz);
  imp.desplazamiento_y = -desplazamiento_y * 1000.0 * imp.escala;

  constexpr std::size_t kBloque = std::size_t{4} << 20;
  bool escrito = true;
  for (;;) {
    const auto r = lector.next();
    if (r == dgn7::ElementReader::Result::kEnd) break;
    if (r != dgn7::ElementReader::Result::kElement) {
      omite(imp, lector.offset(), "el fichero DGN termina dentro del elemento");
      break;
    }
    importa_elemento(imp, lector.element(), lector.offset());
    if (imp.salida.size() >= kBloque) {
      escrito = escrito && salida.write(imp.salida.data(), imp.salida.size());
      imp.salida.clear();
    }
  }
  // Elements were there but none could be taken: the drawing file keeps
  // what it held rather than becoming an empty drawing.
  if (imp.importados == 0 && imp.rechazados > 0) {
    imp.log.printf("Ningún elemento importado de %d: el fichero BIN %s no se ha cambiado\n", imp.rechazados,
                   bin.c_str());
    return kNadaImportado;
  }
  escrito = escrito && salida.write(imp.salida.data(), imp.salida.size());
  if (!escrito || !salida.commit()) {
    imp.log.printf("No se pudo escribir el fichero BIN %s\n", bin.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int32_t DGNBIN(char* dgn, int32_t yShift, int32_t codeWidth, int32_t scaleNum, int32_t scaleDen) {
  return protege(2, [&] { return importa(dgn, yShift, codeWidth, scaleNum, scaleDen); });
}
