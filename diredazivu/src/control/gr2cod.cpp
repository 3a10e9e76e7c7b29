/*
 * Checks the coding of a drawing against a table of codes and an attribute database, and writes
 * what it finds as items of a task file. GR2Cod validates the units and runs Ejecuta, which loads
 * the code table, opens the task file, the database and the drawing in that order, then passes the
 * entities one by one to Comprueba. Comprueba records the current entity's index and point as
 * members before its checks, and Error reads them to place each item. Table names and the list of
 * existing tables are kept between entities, so that links to the same table don't repeat those
 * queries.
 */
#include "control/gr2cod.h"

#include <cstdlib>

#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr char kModulo[] = "Velantra Control de codificacion";

constexpr int kCelula = 2;
constexpr int kLinea = 4;
constexpr int kCerrada = 6;
constexpr int kTexto = 17;

// Widened before the sign is dropped, since the absolute value of the lowest int32_t doesn't fit
// in 32 bits. Cast back, that one value stays negative and so fails the caller's g > 0 test.
int32_t absoluto(int32_t v) { return static_cast<int32_t>(std::llabs(int64_t{v})); }

// Changes A to Z only; accented letters stay as they are. ExisteTabla passes both the listed names
// and the name sought through here, so the two sides compare alike.
std::string minusculas(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Translates a justification of the code table into the number expected in the drawing's
// justification word: 7 requires 8, and 8 requires 7. Any value not listed gives -1, which the
// caller takes as nothing to check.
int justificacion_requerida(int32_t dgn) {
  switch (dgn) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    case 6: return 3;
    case 7: return 8;
    case 8: return 7;
    case 12: return 4;
    case 13: return 5;
    case 14: return 6;
    default: return -1;
  }
}

bool CControlCodificacion::LeeTablaCodigos(const std::string& ruta) {
  return lee_entrada_texto(ruta, [this](const Campos& campos) {
    CFilaTablaCodigos fila{vfs::c_atoi(campos[0]), vfs::c_atoi(campos[1]), vfs::c_atoi(campos[2]),
                           vfs::c_atoi(campos[3])};
    if (fila.codigo <= 0) return;
    // The row's index is taken before the row is appended, so the two steps must keep this order.
    // When a code is repeated, emplace keeps the first row's index and the later row is not found
    // by Busca.
    por_codigo_.emplace(fila.codigo, filas_.size());
    filas_.push_back(fila);
  });
}

// The pointer goes into filas_, so it holds only while no row is added; the table is fully read
// before the first lookup.
const CFilaTablaCodigos* CControlCodificacion::Busca(int32_t codigo) const {
  const auto it = por_codigo_.find(codigo);
  return it == por_codigo_.end() ? nullptr : &filas_[it->second];
}

void CControlCodificacion::Error(const std::string& titulo, int severidad) {
  ItemTarea item;
  item.severidad = severidad;
  item.modulo = kModulo;
  item.titulo = titulo;
  tareas_.GotoPoint(item, punto_tarea_por_unidades(punto_.x, punto_.y, punto_.z, unidades_, desplazamiento_),
                    {DibujoTarea{ruta_dibujo_, {indice_}}});
}

int CControlCodificacion::Ejecuta(const std::string& ruta_bd, const std::string& ruta_dibujo,
                                  const std::string& ruta_tareas, const std::string& ruta_tabla) {
  // Read before the task file is opened, so an unreadable table ends the run with nothing to
  // discard.
  if (!LeeTablaCodigos(ruta_tabla)) return kTablaDeCodigosNoLeida;
  // The task file never replaces one of the inputs. It is written under a
  // temporary name and takes its own only when the check ends: a run
  // refused before (no database, a drawing not read whole) leaves the
  // earlier one as it was.
  if (vfs::output_is_input({ruta_tareas}, {ruta_bd, ruta_dibujo, ruta_tabla}) ||
      !tareas_.Abre(ruta_tareas, vfs::CrlfWriter::Mode::Replace, &consola_.carpetas)) {
    return kTareasDeCodificacionNoCreadas;
  }
  dibujo_.AvisaEn(&consola_.avisos);
  if (!atributos_.Abre(ruta_bd.c_str(), "Admin", "")) {
    tareas_.Descarta();
    return kBDAtributosNoAbierta;
  }
  if (!abre_para_leer(dibujo_, ruta_dibujo)) {
    tareas_.Descarta();
    return kDibujoDeCodificacionNoAbierto;
  }
  ruta_dibujo_ = ruta_dibujo;
  for (std::size_t i = 0; i < dibujo_.entidades.size(); ++i) Comprueba(static_cast<int>(i));
  // Items that never reached the disk leave no complete task file.
  return tareas_.Cierra() ? kCodificacionHecha : kTareasDeCodificacionNoCreadas;
}

void CControlCodificacion::Comprueba(int indice) {
  CEntidad& e = *dibujo_.entidades[static_cast<std::size_t>(indice)];
  if (!e.Viva()) return;
  indice_ = indice;
  // A header-only record has no point: its items go to its extents' corner.
  const vexo::Extents& x = e.cabecera.extents;
  punto_ = e.Tipo() == vexo::kKindHeaderOnly || e.puntos.empty() ? vexo::Point{x.min_x, x.min_y, x.min_z}
                                                                  : e.puntos.front();
  // A line of exactly 5000 points passes. This is a notice of severity 0, and the remaining checks
  // still run.
  if (e.Tipo() == vexo::kKindLine && e.puntos.size() > 5000) {
    Error("AVISO la entidad tiene m\xc3\xa1s de 5000 puntos", 0);
  }
  const int32_t principal = vexo::code_number(e.cabecera);
  const CFilaTablaCodigos* fila = Busca(principal);
  // The later checks take their expectations from the code's row, so an unknown main code yields
  // this one item and ends the entity's check.
  if (fila == nullptr) {
    Error(vfs::cformat("Error: el cod=[%s] no es valido", vfs::cp1252_to_utf8(e.Codigo()).c_str()));
    return;
  }
  if (e.Tipo() != vexo::kKindHeaderOnly) CompruebaTipoGrafico(e, *fila);
  // The repeated-link test below compares each link with the one before it only, so equal links
  // must be made adjacent first.
  e.OrdenaEnlaces();
  // The sign is ignored: -12 and 12 both require a link to table 12. With 0 no link is required,
  // and a link to any table but 1 is reported as wrong.
  const int32_t g = absoluto(fila->tabla_geographics);
  if (g > 0 && !e.TieneTabla(g)) Error(vfs::cformat("Error: Sin enlace con la tabla Geo%d", g));
  const auto enlaces = e.Enlaces();
  for (std::size_t k = 0; k < enlaces.size(); ++k) {
    const CEnlace& l = enlaces[k];
    // Links to tables 1 and 2 are not looked up in the database. A link above 2 that is not the
    // expected table can yield both a database item and the wrong-link item below.
    if (l.table > 2) CompruebaEnlace(l);
    if (k > 0) {
      const CEnlace& antes = enlaces[k - 1];
      // Three equal links in a row give two items, one for each link that matches its predecessor.
      if (l.table == antes.table && l.mslink == antes.mslink && vexo::code_number(l) == vexo::code_number(antes)) {
        Error("Error: Con atributos repetidos");
      }
    }
    // Links to table 1 carry the secondary codes. One equal to the main code gives just the first
    // item, because the main code is already known to be in the table.
    if (l.table == 1) {
      const int32_t secundario = vexo::code_number(l);
      if (secundario == principal) {
        Error(vfs::cformat("Error: El cod secundario=%d es igual que el principal", secundario));
      }
      if (Busca(secundario) == nullptr) Error(vfs::cformat("Error: El cod secundario=%d no es valido", secundario));
    } else if (l.table != g) {
      Error(vfs::cformat("Enlace erroneo con la tabla %d", l.table));
    }
  }
}

void CControlCodificacion::CompruebaTipoGrafico(const CEntidad& e, const CFilaTablaCodigos& fila) {
  const std::string cod = vfs::cp1252_to_utf8(e.Codigo());
  const bool linea = e.Tipo() == vexo::kKindLine;
  const bool texto = e.Tipo() == vexo::kKindText;
  switch (fila.tipo_grafico) {
    case kCelula:
      // A text beginning with '@' is accepted under a cell code; one without readable text counts
      // as empty and is reported.
      if (texto && !e.DameTexto().value_or("").starts_with('@')) {
        Error(vfs::cformat("Error: Texto con codigo de celula cod=%s", cod.c_str()));
      }
      if (linea && e.puntos.size() >= 2) Error(vfs::cformat("Error: Linea con codigo de celula cod=%s", cod.c_str()));
      break;
    case kCerrada:
      // Only a line has a first and a last point to close.
      if (linea && !e.puntos.empty() && !(e.puntos.front() == e.puntos.back())) {
        Error(vfs::cformat("Error: Entidad no cerrada con Tipo gr\xc3\xa1" "fico %d (cod=%s)", fila.tipo_grafico,
                           cod.c_str()));
      }
      // A closed entity must also meet the rules for lines. A line with a single point is equal at
      // both ends, so it passes the closing test and is caught by the point count below.
      [[fallthrough]];
    case kLinea:
      if (linea && e.puntos.size() < 2) Error(vfs::cformat("Error: Linea con un s\xc3\xb2lo punto cod=%s", cod.c_str()));
      if (!linea) Error(vfs::cformat("Error: Texto con codigo de linea cod=%s", cod.c_str()));
      break;
    case kTexto: {
      if (!texto) {
        Error(vfs::cformat("Error: Linea con codigo de texto cod=%s", cod.c_str()));
        break;
      }
      const int requerida = justificacion_requerida(fila.justificacion);
      const int32_t digi = e.cabecera.words[vexo::kWordJustification];
      // The item shows the drawing's number beside the table's untranslated one: with 7 in the
      // table and 7 in the drawing it reads digi=7 dgn=7, since 8 was required.
      if (requerida >= 0 && digi != requerida) {
        Error(vfs::cformat("Error: Texto con justificacion erronea digi=%d dgn=%d", digi, fila.justificacion));
      }
      break;
    }
    default:
      break;
  }
}

// A link to a table above 2: the table must be listed in mscatalog and
// exist, and hold the link's row. The table name comes from the database:
// it is quoted as an identifier, the row key is bound.
void CControlCodificacion::CompruebaEnlace(const CEnlace& enlace) {
  bool fallo = false;
  const std::optional<std::string> nombre = NombreTabla(enlace.table, &fallo);
  // A failed query says nothing about the table, so it gives no item; only an answered query can
  // report the table as missing.
  if (fallo) return;
  if (!nombre || !ExisteTabla(*nombre)) {
    Error(vfs::cformat("Error: No existe la tabla=%d en la BD de Atributos", enlace.table));
    return;
  }
  jet::Recordset rs;
  const std::string sql = "SELECT mslink FROM " + jet::quote_identifier(*nombre) + " WHERE mslink=?";
  const std::string texto = "SELECT mslink FROM [" + *nombre + "] WHERE mslink=" + std::to_string(enlace.mslink);
  if (!atributos_.AbreConsulta(sql, {jet::Value(enlace.mslink)}, rs, texto)) return;
  if (rs.eof()) {
    Error(vfs::cformat("Error: No existe el registro %d en la tabla=%d en la BD de Atributos", enlace.mslink,
                       enlace.table));
  }
}

// Returns no value both when the catalogue has no row and when the query fails; fallo tells them
// apart. The missing row is remembered like a found name, while a failure is not stored, so the
// next link to that table asks again.
std::optional<std::string> CControlCodificacion::NombreTabla(int16_t tabla, bool* fallo) {
  const auto it = nombres_.find(tabla);
  if (it != nombres_.end()) return it->second;
  jet::Recordset rs;
  const std::string texto = vfs::cformat("SELECT tablename FROM mscatalog WHERE entitynum=%d", tabla);
  if (!atributos_.AbreConsulta("SELECT tablename FROM mscatalog WHERE entitynum=?", {jet::Value(int{tabla})}, rs,
                               texto)) {
    *fallo = true;
    return std::nullopt;
  }
  std::optional<std::string> nombre;
  if (!rs.eof()) nombre = texto_campo(rs.field(0));
  nombres_.emplace(tabla, nombre);
  return nombre;
}

// The listing is fetched on the first call that succeeds. The optional separates a database listed
// as empty from one not listed yet, and a failed listing is tried again on the next call.
bool CControlCodificacion::ExisteTabla(const std::string& nombre) {
  if (!tablas_) {
    std::vector<jet::TableInfo> lista;
    // Without a listing, the row query itself tells.
    if (!atributos_.Conexion().tables(lista)) return true;
    tablas_.emplace();
    for (const jet::TableInfo& t : lista) tablas_->insert(minusculas(t.name));
  }
  return tablas_->contains(minusculas(nombre));
}

int32_t GR2Cod(char* bd_atributos, char* dibujo, char* tareas, char* tabla_codigos, int32_t* unidades,
               int32_t* desplazamiento) {
  return protege(kDibujoDeCodificacionNoAbierto, [&]() -> int32_t {
    // Units of 0 or less are refused before any file is opened. A null pointer is accepted
    // instead: units become 1 and the offset 0.
    if (unidades != nullptr && *unidades <= 0) return kUnidadesDeCodificacionNoValidas;
    CControlCodificacion control(unidades == nullptr ? 1 : *unidades, desplazamiento == nullptr ? 0 : *desplazamiento);
    return control.Ejecuta(texto_argumento(bd_atributos), texto_argumento(dibujo), texto_argumento(tareas),
                           texto_argumento(tabla_codigos));
  });
}
