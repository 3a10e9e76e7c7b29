/*
 * Reads the map database's settings and lists, and moves the stored paths from an old folder to a
 * new one. Each read opens its own connection through AbrirMapas and drops it when done, and
 * nothing is cached except ListaMapas and ListaRsc. Stored paths go through ReubicarRuta, which
 * swaps the old prefix of Config999 for the new one. A missing database path or Config999 row
 * stops the command by throwing ComandoDetenido.
 */
#include "modulo_de_mapas.h"

#include "comando.h"
#include "module1.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"

namespace ModuloDeMapas {

namespace {

jet::Connection AbrirMapas() {
  if (Module1::RutaBDMapas.isEmpty()) throw ComandoDetenido("No hay ninguna base de datos de mapas abierta");
  return UtilBD::AbrirBaseDatos(Module1::RutaBDMapas);
}

// The fields of the first row of a Config999 query.
std::vector<jet::Field> FilaConfig(const QString& consulta) {
  // Declared before the recordset so that it is destroyed after it. The fields are returned by
  // value and outlive both.
  jet::Connection conexion = AbrirMapas();
  jet::Recordset datos = UtilBD::Consultar(conexion, consulta);
  if (datos.eof()) throw ComandoDetenido("La base de datos de mapas no tiene fila Config999");
  return datos.fields();
}

QString Texto(const jet::Field& campo) {
  return campo.value.is_null() ? QString() : QString::fromStdString(campo.value.to_text());
}

// The column name goes straight into the SQL text, so it must be a fixed name, as the literals
// passed below are.
QString LeerTexto(const char* columna) {
  return Texto(FilaConfig(QString("SELECT %1 FROM Config999").arg(columna)).at(0));
}

// The value goes through text, so a null column reaches Vb::Val as an empty string.
int32_t LeerEntero(const char* columna) {
  return Vb::CLng(Vb::Val(LeerTexto(columna)));
}

// Compares one character of a path: case ignored, '\' and '/' alike.
QChar Normal(QChar c) { return c == '\\' ? QChar('/') : c.toCaseFolded(); }

bool EsSeparador(QChar c) { return c == '\\' || c == '/'; }

// Whether the path lies in the folder prefijo names (or is that folder):
// its leading folders equal the prefix's, compared whole, so that
// "C:\J10\h.bin" does not lie in "C:\J1". An empty prefix holds every path.
bool EmpiezaPor(const QString& ruta, const QString& prefijo) {
  if (prefijo.size() > ruta.size()) return false;
  for (qsizetype i = 0; i < prefijo.size(); ++i) {
    if (Normal(ruta[i]) != Normal(prefijo[i])) return false;
  }
  // The order of these tests matters: equal lengths are settled before the last one, which would
  // otherwise index past the end of ruta. A prefix that ends in a separator needs no further
  // check, since the separator itself has already matched.
  return prefijo.isEmpty() || ruta.size() == prefijo.size() || EsSeparador(prefijo.back()) ||
         EsSeparador(ruta[prefijo.size()]);
}

}  // namespace

// With old prefix C:\J1 and new prefix /datos, C:\J1\h.bin keeps \h.bin and becomes /datos/h.bin.
// The remainder is joined as it stands, so both prefixes must end in a separator or neither. An
// empty old prefix matches every path, and the new one is then put in front of it.
QString ReubicarRuta(const QString& ruta, const QString& antiguo, const QString& nuevo) {
  QString resultado = Module1::QuitarBlancos(ruta);
  if (resultado.isEmpty()) return {};
  const QString viejo = Module1::QuitarBlancos(antiguo);
  if (EmpiezaPor(resultado, viejo)) {
    // The old prefix alone names no file under it.
    if (resultado.size() <= viejo.size()) return {};
    resultado = Module1::QuitarBlancos(nuevo) + resultado.mid(viejo.size());
  }
  Module1::QuitarBlancos(resultado);
  // Separators are unified even in a path that did not match the prefix.
  return resultado.replace('\\', '/');
}

Prefijos LeerPrefijos() {
  const std::vector<jet::Field> fila = FilaConfig("SELECT DirectorioAntiguo,DirectorioNuevo FROM Config999");
  return {Texto(fila.at(0)), Texto(fila.at(1))};
}

// Reads the prefixes from the database on each call; code that already holds them can use the
// overload with three arguments.
QString ReubicarRuta(const QString& ruta) {
  const Prefijos prefijos = LeerPrefijos();
  return ReubicarRuta(ruta, prefijos.antiguo, prefijos.nuevo);
}

void CargarMapas() {
  // Entry 0 is an empty placeholder, so the maps start at index 1. If the reading below throws,
  // the list holds just this entry.
  ListaMapas.assign(1, RegistroMapa{});
  // Paths are collected raw first, so that this block's connection is closed before ReubicarRuta
  // opens its own for each path.
  std::vector<std::pair<QString, QString>> activos;
  {
    jet::Connection conexion = AbrirMapas();
    jet::Recordset datos = UtilBD::Consultar(conexion, "SELECT * FROM Mapas");
    const int estado = datos.field_index("Estado");
    const int fichero = datos.field_index("FicheroVexo");
    const int corona = datos.field_index("Corona");
    if (estado < 0 || fichero < 0 || corona < 0) {
      throw ComandoDetenido("La tabla Mapas no tiene las columnas Estado, FicheroVexo y Corona");
    }
    for (; !datos.eof(); datos.move_next()) {
      // Maps whose Estado is 0 are inactive and left out.
      if (datos.field(estado).value.to_integer() == 0) continue;
      activos.emplace_back(Texto(datos.field(fichero)), Texto(datos.field(corona)));
    }
    // The loop also ends when a read fails, so the error is checked before a partial list can pass
    // for the full table.
    if (!datos.error().empty()) {
      throw ComandoDetenido("No se pudo leer la tabla Mapas de " + Module1::RutaBDMapas +
                            "\nDetalle del motor de base de datos: " + QString::fromStdString(datos.error()));
    }
  }
  for (const auto& [fichero, corona] : activos) {
    RegistroMapa mapa;
    mapa.FicheroVexo = ReubicarRuta(fichero);
    mapa.Corona = ReubicarRuta(corona);
    ListaMapas.push_back(mapa);
  }
}

void CargarFicherosRsc() {
  // Without stored files the list keeps one empty entry. Otherwise it is cleared below and the
  // files start at index 0, unlike ListaMapas.
  ListaRsc = QStringList{QString()};
  QStringList guardados;
  {
    jet::Connection conexion = AbrirMapas();
    jet::Recordset datos = UtilBD::Consultar(conexion, "SELECT RSC FROM FicherosRscDGN");
    for (; !datos.eof(); datos.move_next()) {
      const QString rsc = Texto(datos.field(0));
      if (!rsc.isEmpty()) guardados << rsc;
    }
  }
  if (guardados.isEmpty()) return;
  ListaRsc.clear();
  for (const QString& rsc : guardados) ListaRsc << ReubicarRuta(rsc);
}

QString LeerBaseDatosModelo() { return ReubicarRuta(LeerTexto("BaseDatosModelo")); }

QString LeerBaseDatosAtributos(const QString& mapa) {
  // Blanks alone mean no common database, as an empty value does.
  const QString comun = Module1::QuitarBlancos(LeerTexto("BaseDatosAtributos"));
  if (!comun.isEmpty()) return ReubicarRuta(comun);
  // Without a common database each map has its own beside it: /d/h12.bin gives /d/h12.mdb. This
  // path is not relocated, so mapa must already be a usable one.
  return QString::fromStdString(vfs::change_extension(mapa.toStdString(), ".mdb"));
}

// These readers query Config999 on every call, so a changed setting takes effect at the next one.
QString LeerFicheroCabeceraBCN() { return ReubicarRuta(LeerTexto("FicheroCabeceraBCN")); }
QString LeerFicheroSemillaDGN() { return ReubicarRuta(LeerTexto("FicheroSemillaDGN")); }
QString LeerFicheroCelulasDGN() { return ReubicarRuta(LeerTexto("FicheroCelulasDGN")); }
int32_t LeerUnidadesVexo() { return LeerEntero("UnidadesVEXO"); }
int32_t LeerUnidadesDGN() { return LeerEntero("UnidadesDGN"); }
int32_t LeerDesplazamientoDGN() { return LeerEntero("DesplazamientoDGN"); }
int32_t LeerNDigitos() { return LeerEntero("nDigitos"); }

}  // namespace ModuloDeMapas
