// Default attribute records.
#include "bd/registro_por_defecto.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "bd/marcadores.h"
#include "bd/tabla_sql.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/fichero_vexo.h"
#include "vfs/codepage.h"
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
// the rows are in the database file. A status ends the run with the rows
// added so far.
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

// Relinks the entities whose rows are committed. A refused or failed
// write leaves that entity's record as it was (its row then links nothing;
// an append cut by a full disk is cut back off the file).
int32_t enlaza(CRegistroPorDefecto& job, CFicheroVexo& fichero, std::vector<Enlace>& enlaces) {
  bool escrito = true;
  for (Enlace& e : enlaces) escrito = guarda_con_codigos(*e.entidad, fichero, e.filas) == Guardado::kHecho && escrito;
  escrito = fichero.Vuelca() && escrito;
  if (escrito) return kHecho;
  job.log.printf("ERROR: No se pudo grabar el dibujo %s\n", fichero.ruta.c_str());
  return kDibujoNoEscrito;
}

// After a failed relink, inside the open transaction: the rows just added
// (mslinks after `maximo`) that no live record of the drawing on the disk
// links to are taken out again, so that every entity the drawing did not
// take leaves the database as it was. When the drawing links none of them
// (the usual case: a failed write leaves the drawing as it was) the whole
// transaction is rolled back, which needs no room on the disk.
void quita_filas_sin_enlace(CRegistroPorDefecto& job, jet::Transaction& transaccion, const std::string& ruta,
                            int32_t maximo, std::size_t filas) {
  if (filas == 0) return;
  std::vector<bool> enlazada(filas, false);
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // nothing tells which rows the drawing took: all kept
  for (const vexo::Record& r : vexo::read_records(fd)) {
    if (r.header.status != vexo::kStatusLive) continue;
    for (const vexo::Link& l : r.links) {
      const int64_t i = static_cast<int64_t>(l.mslink) - maximo - 1;
      if (l.table == job.tabla_dbf && i >= 0 && i < static_cast<int64_t>(filas)) enlazada[static_cast<std::size_t>(i)] = true;
    }
  }
  ::close(fd);
  if (std::find(enlazada.begin(), enlazada.end(), true) == enlazada.end()) {
    transaccion.rollback();
    return;
  }
  jet::Connection& bd = job.atributos.Conexion();
  jet::Transaction borrado(bd);
  bool hecho = borrado.active();
  const std::string sql = "DELETE FROM " + jet::quote_identifier(job.nombre_tabla) + " WHERE mslink = ?";
  for (std::size_t i = 0; i < filas && hecho; ++i) {
    if (!enlazada[i]) hecho = bd.execute(sql, {jet::Value(static_cast<int32_t>(maximo + 1 + static_cast<int64_t>(i)))});
  }
  if (!hecho || !borrado.commit()) {
    job.log.printf("ERROR: No se pudieron quitar de la tabla %s las filas que el dibujo no enlaza: %s\n",
                   job.nombre_tabla.c_str(), !borrado.error().empty() ? borrado.error().c_str() : bd.error().c_str());
  }
}

// The run of the export once the log is open.
int32_t pon_registros(CRegistroPorDefecto& job, const char* ruta_bin, int32_t codigo, const char* ruta_modelo,
                      const char* ruta_atributos) {
  // Opening for the edit keeps any other editor off the drawing until the
  // run ends, so two runs never give one entity two rows.
  CFicheroVexo fichero;
  if (!fichero.Abre(ruta_bin)) {
    if (errno == EWOULDBLOCK) {
      job.log.printf("ERROR: El dibujo %s esta en uso\n", ruta_bin);
      return kDibujoEnUso;
    }
    job.log.printf("ERRO: No se puede abrir el archivo... %s\n", ruta_bin);
    return kSinDibujo;
  }
  if (fichero.Danado()) {
    // Records appended after a damaged or cut record would never be read.
    job.log.printf("ERRO: No se puede abrir el archivo... %s\n", ruta_bin);
    job.log.printf("ERROR: el archivo esta danado o cortado; no se escribe en el\n");
    return kSinDibujo;
  }
  int r = job.AbreBasesDeDatos(ruta_bin, ruta_modelo, ruta_atributos);
  if (r != 0) return r;
  r = job.CargaCodigo(codigo);
  if (r > 0) return r;
  // The write lock is taken before the largest mslink is read: another run
  // on the same database waits until this one has committed its rows.
  jet::Transaction transaccion(job.atributos.Conexion(), jet::Transaction::Lock::Immediate);
  if (!transaccion.active()) {
    job.log.printf("ERROR: %s\n", transaccion.error().c_str());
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
  const int32_t resultado = anade_filas(job, fichero, codigo, maximo, tabla, enlaces);
  // Rows stored before a status ended the run are kept, with their links.
  // They go into the database file before the drawing changes (a full disk
  // then leaves both as they were) but are committed only once the drawing
  // links them, so that a failed run leaves no row behind.
  if (!transaccion.flush()) {
    job.log.printf("ERROR: %s\n", transaccion.error().c_str());
    return kConsultaFallida;
  }
  const int32_t escrito = enlaza(job, fichero, enlaces);
  if (escrito != kHecho) quita_filas_sin_enlace(job, transaccion, fichero.ruta, maximo, enlaces.size());
  if (transaccion.active() && !transaccion.commit()) {
    job.log.printf("ERROR: %s\n", transaccion.error().c_str());
    return kConsultaFallida;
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
