// Default attribute records.
#include "bd/registro_por_defecto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "bd/marcadores.h"
#include "bd/tabla_sql.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/fichero_vexo.h"
#include "vfs/codepage.h"
#include "vfs/file_identity.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

enum : int32_t {
  kHecho = 0,
  kSinDibujo = 1,
  kConsultaFallida = 4,
  kNoEncontrado = 6,
  kSinLog = 7,
  kDibujoEnUso = 9,
};

bool es_separador(char c) { return c == '/' || c == '\\'; }

bool es_mslink(const std::string& nombre) {
  static const char kMslink[] = "mslink";
  if (nombre.size() != sizeof kMslink - 1) return false;
  for (std::size_t i = 0; i < nombre.size(); ++i) {
    char c = nombre[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kMslink[i]) return false;
  }
  return true;
}

}  // namespace

std::string nombre_fichero_dibujo(const char* ruta_dibujo) {
  const std::string ruta = ruta_dibujo != nullptr ? ruta_dibujo : "";
  const std::size_t fin = ruta.size() >= 4 ? ruta.size() - 4 : 0;
  std::size_t inicio = 0;
  // Searched backwards from the character before the last four.
  for (std::size_t i = fin; i > 0; --i) {
    if (es_separador(ruta[i - 1])) {
      inicio = i;
      break;
    }
  }
  return fin > inicio ? ruta.substr(inicio, fin - inicio) : std::string();
}

void CRegistroPorDefecto::PonNombreFichero(const char* ruta_dibujo) {
  nombre_dibujo = nombre_fichero_dibujo(ruta_dibujo);
}

int CRegistroPorDefecto::AbreBasesDeDatos(const char* ruta_dibujo, const char* ruta_modelo,
                                          const char* ruta_atributos) {
  PonNombreFichero(ruta_dibujo);
  if (!atributos.Abre(ruta_atributos, "Admin", "")) {
    log.printf("ERROR: No se pudo abrir la Base de Datos=%s\n", ruta_atributos != nullptr ? ruta_atributos : "");
    return 2;
  }
  if (!modelo.Abre(ruta_modelo, "Admin", "")) {
    log.printf("ERRO: No se pudo abrir la Base de Datos=%s\n", ruta_modelo != nullptr ? ruta_modelo : "");
    return 3;
  }
  return 0;
}

int CRegistroPorDefecto::NombreTabla(const int32_t* entitynum, std::string& nombre) {
  const int32_t n = *entitynum;
  if (n < 1) return 0;
  const std::string mostrada = vfs::cformat("SELECT tablename FROM mscatalog WHERE entitynum = %d", n);
  jet::Recordset rs;
  if (!atributos.AbreConsulta("SELECT tablename FROM mscatalog WHERE entitynum = ?", {n}, rs, mostrada)) {
    log.printf("ERROR: No se pudo ejecutar la consulta SQL %s\n", mostrada.c_str());
    return kConsultaFallida;
  }
  if (rs.eof()) {
    log.printf("ERROR: No se encontro la tabla %d en mscatalog\n", n);
    return kNoEncontrado;
  }
  nombre = texto_campo(rs.field(0));
  return kHecho;
}

int CRegistroPorDefecto::BuscaRegistro(jet::Recordset& rs, const std::string& tabla, const int32_t* mslink) {
  const int32_t m = *mslink;
  const std::string mostrada = vfs::cformat("SELECT * FROM [%s] WHERE mslink = %d", tabla.c_str(), m);
  if (!atributos.AbreConsulta("SELECT * FROM " + jet::quote_identifier(tabla) + " WHERE mslink = ?", {m}, rs,
                              mostrada)) {
    log.printf("ERROR: No se pudo ejecutar la consulta SQL %s\n", mostrada.c_str());
    return kConsultaFallida;
  }
  if (rs.eof()) {
    log.printf("ERROR: No se encontro el mslink %d en la tabla %s\n", m, tabla.c_str());
    return kNoEncontrado;
  }
  return kHecho;
}

int CRegistroPorDefecto::MaximoMslink(int32_t* maximo) {
  const std::string mostrada = vfs::cformat("SELECT MAX(mslink) FROM [%s]", nombre_tabla.c_str());
  jet::Recordset rs;
  if (!atributos.AbreConsulta("SELECT MAX(mslink) FROM " + jet::quote_identifier(nombre_tabla), {}, rs,
                              mostrada)) {
    log.printf("ERROR: No se pudo ejecutar la consulta SQL %s\n", mostrada.c_str());
    return kConsultaFallida;
  }
  if (rs.eof()) {
    log.printf("ERROR: No se encontro el maximo mslink  en la tabla %s\n", nombre_tabla.c_str());
    return kNoEncontrado;
  }
  *maximo = vfs::c_atoi(texto_campo(rs.field(0)).c_str());
  return kHecho;
}

int CRegistroPorDefecto::ConsultaSQL(const std::string& id, std::string& salida) {
  return consulta_tabla_sql(atributos, log, id, salida);
}

int CRegistroPorDefecto::CargaCodigo(int32_t codigo) {
  tabla_geographics = tabla_dbf = RegDef = 0;
  nombre_tabla.clear();
  nombre_tabla_geographics.clear();
  const std::string mostrada = vfs::cformat(
      "SELECT [Tabla Geographics],[Tabla DBF],RegDef FROM Catalogo WHERE MSLINK = %d ", codigo);
  {
    jet::Recordset rs;
    if (!modelo.AbreConsulta("SELECT [Tabla Geographics],[Tabla DBF],RegDef FROM Catalogo WHERE MSLINK = ? ",
                             {codigo}, rs, mostrada)) {
      log.printf("ERROR: No se pudo ejecutar la consulta SQL %s\n", mostrada.c_str());
      return kConsultaFallida;
    }
    if (rs.eof()) {
      log.printf("ERROR: No se encontro el codigo %d en la tabla catalogo\n", codigo);
      return 5;
    }
    const int32_t geographics = vfs::c_atoi(texto_campo(rs.field(0)).c_str());
    tabla_geographics = geographics < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(geographics))
                                        : geographics;
    tabla_dbf = vfs::c_atoi(texto_campo(rs.field(1)).c_str());
    RegDef = vfs::c_atoi(texto_campo(rs.field(2)).c_str());
  }
  if (tabla_dbf == 0) return 99;
  int r = NombreTabla(&tabla_dbf, nombre_tabla);
  if (r > 0) return r;
  r = BuscaRegistro(registro_defecto, nombre_tabla, &RegDef);
  if (r > 0) return r;
  if (tabla_geographics != 0) {
    r = NombreTabla(&tabla_geographics, nombre_tabla_geographics);
    if (r > 0) return r;
  }
  return kHecho;
}

int CRegistroPorDefecto::CopiaRegistro(jet::Appender& rs, const int32_t* nuevo, const CEntidad& entidad,
                                       const int32_t* anterior) {
  for (int i = 0; i < rs.field_count(); ++i) {
    if (es_mslink(rs.column(i).name)) {
      rs.set(i, jet::Value(*nuevo));
      continue;
    }
    if (i >= registro_defecto.field_count()) break;
    const jet::Field& d = registro_defecto.field(i);
    const std::string texto = texto_campo(d);
    switch (marcador_de(texto, entidad)) {
      case Marcador::Cota:
        rs.set(i, jet::Value(cota_marcador(entidad)));
        break;
      case Marcador::Texto:
        rs.set(i, jet::Value(texto_marcador(entidad)));
        break;
      case Marcador::NombreDibujo:
        rs.set(i, jet::Value(nombre_dibujo));
        break;
      case Marcador::Angulo:
        rs.set(i, jet::Value(angulo_marcador(entidad)));
        break;
      case Marcador::Consulta: {
        std::string almacenada;
        if (ConsultaSQL(texto, almacenada) != 0) break;  // logged; the column keeps its default
        const std::string sql = vfs::cformat("%s %d", almacenada.c_str(), *anterior);
        jet::Recordset consulta;
        if (!atributos.AbreConsulta(sql.c_str(), consulta, 8)) {
          log.printf("ERROR: en la consulta SQL %s\n", sql.c_str());
          return kConsultaFallida;
        }
        if (consulta.eof() || consulta.field_count() == 0) {
          log.printf("ERROR: en la consulta SQL %s\n", sql.c_str());
          return kNoEncontrado;
        }
        rs.set(i, consulta.field(0).value);
        break;
      }
      case Marcador::Ninguno:
        rs.set(i, d.value);
        break;
    }
  }
  return kHecho;
}

namespace {

// An entity that gets a new row, with its code rows as they will be once
// the row is stored.
struct Enlace {
  CEntidad* entidad;
  std::vector<CFilaCodigo> filas;
};

// Adds a row for every live entity of the code without an attribute link,
// inside the open transaction; `enlaces` gets the entities to relink once
// the rows are committed. A status ends the run with the rows added so far.
int32_t anade_filas(CRegistroPorDefecto& job, CFicheroVexo& fichero, int32_t codigo, int32_t maximo,
                    jet::Appender& tabla, std::vector<Enlace>& enlaces) {
  jet::Connection& bd = job.atributos.Conexion();
  std::vector<CFilaCodigo> filas;
  for (std::size_t i = 0; i < fichero.entidades.size(); ++i) {
    CEntidad& entidad = *fichero.entidades[i];
    if (!entidad.Viva()) continue;
    entidad.DameCodigos(filas);
    std::size_t j = 0;
    while (j < filas.size() && vexo::code_number(filas[j].codigo) != codigo) ++j;
    if (j == filas.size()) continue;
    const int32_t t = filas[j].tabla;
    const int32_t m = filas[j].mslink;
    if ((t == job.tabla_dbf || t == job.tabla_geographics) && m > 0) continue;
    if (!(t <= 1 || t == job.tabla_geographics || t == job.tabla_dbf)) {
      job.log.printf("ERROR: La entidad %d tiene un enlace para el codigo %s erroneo con la tabla %d\n",
                     static_cast<int>(i), vfs::cp1252_to_utf8(filas[j].codigo).c_str(), t);
      continue;
    }
    Enlace enlace{&entidad, filas};
    enlace.filas[j].tabla = job.tabla_dbf;
    enlace.filas[j].mslink = maximo + 1;
    // An entity that could not take the link gets no row.
    const int cabe = entidad.CompruebaReemplazo(&enlace.filas);
    if (cabe != kGrabado || (entidad.Tipo() != vexo::kKindLine && entidad.Tipo() != vexo::kKindText)) {
      job.log.printf("ERROR: No se pudo grabar la entidad %d (%d)\n", static_cast<int>(i),
                     cabe != kGrabado ? cabe : static_cast<int>(kNiLineaNiTexto));
      continue;
    }
    ++maximo;
    jet::Transaction fila(bd);
    tabla.add_new();
    const int r = job.CopiaRegistro(tabla, &maximo, entidad, &m);
    if (r > 0) return r;
    if (!fila.active() || !tabla.update() || !fila.commit()) {
      const std::string& error = !tabla.error().empty() ? tabla.error() : fila.error();
      job.log.printf("ERROR: No se pudo anadir la fila %d a la tabla %s: %s\n", static_cast<int>(maximo),
                     job.nombre_tabla.c_str(), error.c_str());
      return kConsultaFallida;
    }
    enlaces.push_back(std::move(enlace));
  }
  return kHecho;
}

// The rows a run adds and commits before it writes the drawing, until the
// drawing's write is known (a row of the database's own table
// kPendientes): the drawing by its name and file (device and inode), the
// attribute table by name and number, and the rows' mslinks.
//
// What a kill after each write of a run leaves, and how it is settled:
// - while the rows and their mark are added, and at their commit: SQLite
//   rolls both back (the drawing has not changed);
// - after that commit, while the drawing is written (records appended, old
//   ones marked deleted, then synced): every entity links its row or none
//   (between the append and the marks an entity is there twice, the
//   drawing's own rule), every row of the run is in the table, and the mark
//   names them;
// - after the drawing's write, until the mark is cleared: the same.
// The next run on that drawing (its edit lock keeps any other run off it)
// settles the mark before it reads the largest mslink: the marked rows that
// no live record of the drawing links are deleted, with the mark. A run
// whose drawing write fails does the same at once; when even that cannot be
// written (a full disk) the mark waits for the next run. So no link ever
// names a row that is not there, and no row the run added stays unlinked
// once a run has settled it.
// The mark names its drawing by name and file (vfs::FileIdentity: device,
// inode and birth time). A drawing moved within its file system is the
// same file; a copy, or a move to another file system, is another file: the
// marks are left (their rows unlinked by it). A drawing of the same name on
// the same inode is settled only when its birth time shows it is the same
// file: one archived and deleted, whose inode a new drawing took, still
// links its rows wherever it went. Where that cannot be told (the file
// system keeps no birth time, or a mark of a version before that recorded
// none) the rows and the mark are left and the log says so, with the way
// out.
constexpr const char* kPendientes = "_registros_pendientes";

struct Pendiente {
  std::string tabla;
  int32_t entitynum = 0;
  int32_t desde = 0, hasta = 0;  // mslinks, both included
  jet::Value nacido;             // the drawing's birth time as the mark has it
};

// The drawing as the marks name it: its name and file. The birth time is
// kept as nanoseconds since 1970, null where the file system keeps none.
struct IdentidadDibujo {
  std::string nombre;
  vfs::FileIdentity fichero;
};

IdentidadDibujo identidad_de(const CRegistroPorDefecto& job, const CFicheroVexo& fichero) {
  return {job.nombre_dibujo, vfs::stamp_of(fichero.descriptor).identity};
}

std::vector<jet::Value> clave(const IdentidadDibujo& id) {
  return {jet::Value(id.nombre), jet::Value(static_cast<long long>(id.fichero.device)),
          jet::Value(static_cast<long long>(id.fichero.inode))};
}

jet::Value nacimiento(const vfs::FileIdentity& f) {
  if (!f.born) return jet::Value();
  return jet::Value(static_cast<long long>(f.birth.seconds * 1000000000 + f.birth.nanoseconds));
}

vfs::FileIdentity fichero_de_marca(const IdentidadDibujo& id, const jet::Value& nacido) {
  const int64_t ns = nacido.to_integer();
  const vfs::FileTime nacido_en = {ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0),
                                   static_cast<uint32_t>((ns % 1000000000 + 1000000000) % 1000000000)};
  return {id.fichero.device, id.fichero.inode, !nacido.is_null(), nacido_en};
}

// The marks' table has the birth time's column: a table of a version before
// gets it, its marks with none (they cannot be told to be of this file).
bool con_nacimiento(jet::Connection& bd) {
  jet::Recordset columnas = bd.query("SELECT 1 FROM pragma_table_info(?) WHERE name = 'nacimiento'",
                                     {jet::Value(kPendientes)});
  if (!columnas.is_open()) return false;
  return !columnas.eof() ||
         bd.execute("ALTER TABLE " + jet::quote_identifier(kPendientes) + " ADD COLUMN nacimiento INTEGER");
}

// Marks the run's rows pending, inside the rows' transaction.
bool marca_pendientes(jet::Connection& bd, const IdentidadDibujo& id, const Pendiente& p) {
  std::vector<jet::Value> valores = clave(id);
  valores.insert(valores.end(), {jet::Value(p.tabla), jet::Value(p.entitynum), jet::Value(p.desde), jet::Value(p.hasta),
                                 nacimiento(id.fichero)});
  return bd.execute("CREATE TABLE IF NOT EXISTS " + jet::quote_identifier(kPendientes) +
                    " (dibujo TEXT, dispositivo INTEGER, nodo INTEGER, tabla TEXT, entitynum INTEGER,"
                    " desde INTEGER, hasta INTEGER, nacimiento INTEGER)") &&
         con_nacimiento(bd) &&
         bd.execute("INSERT INTO " + jet::quote_identifier(kPendientes) +
                        " (dibujo, dispositivo, nodo, tabla, entitynum, desde, hasta, nacimiento)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    valores);
}

// Which of the pending rows a live record of the drawing on the disk links;
// nothing when the drawing cannot be read whole.
std::optional<std::vector<bool>> filas_enlazadas(const std::string& ruta, const Pendiente& p) {
  std::vector<bool> enlazada(static_cast<std::size_t>(p.hasta - p.desde + 1), false);
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  vexo::LoadEnd fin;
  const std::vector<vexo::Record> registros = vexo::read_records(fd, &fin);
  ::close(fd);
  if (fin.damaged()) return std::nullopt;
  for (const vexo::Record& r : registros) {
    if (r.header.status != vexo::kStatusLive) continue;
    for (const vexo::Link& l : r.links) {
      if (l.table == p.entitynum && l.mslink >= p.desde && l.mslink <= p.hasta)
        enlazada[static_cast<std::size_t>(l.mslink - p.desde)] = true;
    }
  }
  return enlazada;
}

// Settles one mark: the rows the drawing on the disk does not link (none
// when `todas` says it links them all) are deleted, then the mark, and the
// marks' table when it is left empty; one transaction. False with the
// database's error when that could not be written.
bool asienta(jet::Connection& bd, const std::string& ruta, const IdentidadDibujo& id, const Pendiente& p, bool todas,
             std::string& error) {
  std::vector<bool> enlazada(static_cast<std::size_t>(p.hasta - p.desde + 1), true);
  if (!todas) {
    auto leidas = filas_enlazadas(ruta, p);
    if (!leidas) {
      error = "no se pudo leer el dibujo " + ruta;
      return false;
    }
    enlazada = std::move(*leidas);
  }
  const std::string marcas = jet::quote_identifier(kPendientes);
  jet::Transaction borrado(bd);
  bool hecho = borrado.active();
  // A table that is gone took its rows with it.
  jet::Recordset tabla = bd.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                  {jet::Value(p.tabla)});
  hecho = hecho && tabla.is_open();
  const bool hay_tabla = hecho && !tabla.eof();
  const std::string sql = "DELETE FROM " + jet::quote_identifier(p.tabla) + " WHERE mslink = ?";
  for (std::size_t i = 0; i < enlazada.size() && hecho && hay_tabla; ++i) {
    if (!enlazada[i]) hecho = bd.execute(sql, {jet::Value(static_cast<int32_t>(p.desde + static_cast<int32_t>(i)))});
  }
  std::vector<jet::Value> valores = clave(id);
  valores.insert(valores.end(), {jet::Value(p.tabla), jet::Value(p.desde), p.nacido});
  hecho = hecho && bd.execute("DELETE FROM " + marcas +
                                  " WHERE dibujo = ? AND dispositivo = ? AND nodo = ? AND tabla = ? AND desde = ?"
                                  " AND nacimiento IS ?",
                              valores);
  if (hecho && bd.query("SELECT 1 FROM " + marcas + " LIMIT 1").eof()) hecho = bd.execute("DROP TABLE " + marcas);
  if (hecho && borrado.commit()) return true;
  error = !borrado.error().empty() ? borrado.error() : bd.error();
  return false;
}

// The marks of runs on this drawing that ended before settling them.
bool pendientes_de(jet::Connection& bd, const IdentidadDibujo& id, std::vector<Pendiente>& salida) {
  salida.clear();
  jet::Recordset hay = bd.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {jet::Value(kPendientes)});
  if (!hay.is_open()) return false;
  if (hay.eof()) return true;
  if (!con_nacimiento(bd)) return false;
  jet::Recordset rs = bd.query("SELECT tabla, entitynum, desde, hasta, nacimiento FROM " +
                                   jet::quote_identifier(kPendientes) + " WHERE dibujo = ? AND dispositivo = ? AND nodo = ?",
                               clave(id));
  if (!rs.is_open()) return false;
  for (; !rs.eof(); rs.move_next()) {
    salida.push_back({rs.field(0).value.to_text(), static_cast<int32_t>(rs.field(1).value.to_integer()),
                      static_cast<int32_t>(rs.field(2).value.to_integer()),
                      static_cast<int32_t>(rs.field(3).value.to_integer()), rs.field(4).value});
  }
  return rs.error().empty();
}

// True when the mark was made on this very drawing file; else the log
// says why its rows and the mark are left, and the way out.
bool marca_de_este_dibujo(CRegistroPorDefecto& job, const IdentidadDibujo& id, const Pendiente& p) {
  const vfs::Sameness s = vfs::same_identity(fichero_de_marca(id, p.nacido), id.fichero);
  if (s == vfs::Sameness::same) return true;
  job.log.printf("AVISO: Las filas %d a %d de la tabla %s que dejo una ejecucion interrumpida no se quitan: %s; si "
                 "ningun dibujo las enlaza, borrelas a mano junto con su marca en la tabla %s\n",
                 static_cast<int>(p.desde), static_cast<int>(p.hasta), p.tabla.c_str(),
                 s == vfs::Sameness::other
                     ? "son de otro fichero del mismo nombre que ocupaba el sitio de este dibujo"
                     : "no se puede saber si son de este dibujo (el sistema de ficheros no guarda la fecha de "
                       "creacion, o la marca es de una version anterior)",
                 kPendientes);
  return false;
}

// Relinks the entities whose rows are committed and syncs the drawing. A
// refused or failed write leaves that entity's record as it was (its row
// then links nothing; an append cut by a full disk is cut back off the
// file).
int32_t enlaza(CRegistroPorDefecto& job, CFicheroVexo& fichero, std::vector<Enlace>& enlaces) {
  bool escrito = true;
  for (Enlace& e : enlaces) escrito = guarda_con_codigos(*e.entidad, fichero, e.filas) == Guardado::kHecho && escrito;
  escrito = fichero.Vuelca() && escrito;
  escrito = escrito && (enlaces.empty() || ::fdatasync(fichero.descriptor) == 0);
  if (escrito) return kHecho;
  job.log.printf("ERROR: No se pudo grabar el dibujo %s\n", fichero.ruta.c_str());
  return kDibujoNoEscrito;
}

// The run of the export once the log is open.
int32_t pon_registros(CRegistroPorDefecto& job, const char* ruta_bin, int32_t codigo, const char* ruta_modelo,
                      const char* ruta_atributos) {
  // Opening for the edit keeps any other editor off the drawing until the
  // run ends, so two runs never give one entity two rows.
  CFicheroVexo fichero;
  if (!fichero.Abre(ruta_bin)) {
    if (fichero.Danado()) {
      // Records appended after a damaged or cut record would never be read.
      job.log.printf("ERRO: No se puede abrir el archivo... %s\n", ruta_bin);
      job.log.write(aviso_dibujo_danado(ruta_bin, fichero.FinDeCarga()));
      return kSinDibujo;
    }
    if (errno == EWOULDBLOCK) {
      job.log.printf("ERROR: El dibujo %s esta en uso\n", ruta_bin);
      return kDibujoEnUso;
    }
    job.log.printf("ERRO: No se puede abrir el archivo... %s\n", ruta_bin);
    return kSinDibujo;
  }
  int r = job.AbreBasesDeDatos(ruta_bin, ruta_modelo, ruta_atributos);
  if (r != 0) return r;
  r = job.CargaCodigo(codigo);
  if (r > 0) return r;
  jet::Connection& bd = job.atributos.Conexion();
  const IdentidadDibujo id = identidad_de(job, fichero);
  // The write lock is taken before the largest mslink is read: another run
  // on the same database waits until this one has committed its rows.
  jet::Transaction transaccion(bd, jet::Transaction::Lock::Immediate);
  if (!transaccion.active()) {
    job.log.printf("ERROR: %s\n", transaccion.error().c_str());
    return kConsultaFallida;
  }
  std::vector<Pendiente> pendientes;
  std::string error;
  if (!pendientes_de(bd, id, pendientes)) error = !bd.error().empty() ? bd.error() : std::string(kPendientes);
  for (const Pendiente& p : pendientes) {
    if (!error.empty()) break;
    if (marca_de_este_dibujo(job, id, p) && !asienta(bd, fichero.ruta, id, p, false, error)) break;
  }
  if (!error.empty()) {
    job.log.printf("ERROR: No se pudieron quitar las filas que una ejecucion anterior dejo sin enlazar: %s\n",
                   error.c_str());
    return kConsultaFallida;
  }
  int32_t maximo = 0;
  r = job.MaximoMslink(&maximo);
  if (r > 0) return r;
  jet::Appender tabla;
  if (!job.atributos.AbreTabla(job.nombre_tabla, tabla)) {
    job.log.printf("ERROR: No se pudo abrir la tabla %s\n", job.nombre_tabla.c_str());
    return kConsultaFallida;
  }
  std::vector<Enlace> enlaces;
  // Rows stored before a status ended the run are kept, with their links.
  const int32_t resultado = anade_filas(job, fichero, codigo, maximo, tabla, enlaces);
  const Pendiente nuestras{job.nombre_tabla, job.tabla_dbf, maximo + 1,
                           maximo + static_cast<int32_t>(enlaces.size()), nacimiento(id.fichero)};
  if (!enlaces.empty() && !marca_pendientes(bd, id, nuestras)) {
    job.log.printf("ERROR: %s\n", bd.error().c_str());
    return kConsultaFallida;
  }
  if (!transaccion.commit()) {
    job.log.printf("ERROR: %s\n", transaccion.error().c_str());
    return kConsultaFallida;
  }
  if (enlaces.empty()) return resultado;
  const int32_t escrito = enlaza(job, fichero, enlaces);
  // After a whole write the mark only is cleared; when that fails the next
  // run clears it, deleting nothing, so the run's work stands.
  if (!asienta(bd, fichero.ruta, id, nuestras, escrito == kHecho, error) && escrito != kHecho) {
    job.log.printf("ERROR: No se pudieron quitar de la tabla %s las filas que el dibujo no enlaza (se quitaran "
                   "en la proxima ejecucion sobre el dibujo): %s\n",
                   job.nombre_tabla.c_str(), error.c_str());
  }
  return escrito != kHecho ? escrito : resultado;
}

}  // namespace

int32_t PoneRegistroPorDefecto(const char* ruta_bin, const int32_t* codigo, const char* ruta_modelo,
                               const char* ruta_atributos) {
  if (ruta_bin == nullptr || ruta_bin[0] == '\0') return kSinLog;
  try {
    CRegistroPorDefecto job;
    const std::string ruta_log = cambia_extension(std::string_view(ruta_bin), ".err");
    const std::vector<std::string> entradas = {ruta_bin, ruta_modelo == nullptr ? "" : ruta_modelo,
                                               ruta_atributos == nullptr ? "" : ruta_atributos};
    if (vfs::output_is_input({ruta_log}, entradas) || !job.log.open(ruta_log)) return kSinLog;
    if (codigo == nullptr) {
      job.log.printf("ERROR: no se ha dado el codigo\n");
      return 5;
    }
    return pon_registros(job, ruta_bin, *codigo, ruta_modelo, ruta_atributos);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return kConsultaFallida;
  } catch (...) {
    return kConsultaFallida;
  }
}
