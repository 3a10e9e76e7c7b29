#include "cambiar/cambio_bd_atributos.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "comando.h"
#include "frm_document.h"
#include "jet/connection.h"
#include "jet/transaction.h"
#include "module1.h"
#include "vb.h"

namespace CambioBDAtributos {

namespace {

// A key field holds a whole number: an optional sign, then figures only.
bool EsClave(const QString& campo) {
  static const QRegularExpression entero("^[+-]?[0-9]+$");
  return entero.match(campo.trimmed()).hasMatch();
}

}  // namespace

TablaDeCambios Cargar(const QString& ruta) {
  QString texto;
  if (!LeerTextoPlano(ruta, texto)) throw ComandoDetenido("No se puede abrir el fichero " + ruta);
  if (texto.endsWith('\n')) texto.chop(1);
  TablaDeCambios tabla;
  if (texto.isEmpty()) return tabla;
  const QStringList lineas = texto.split('\n');
  for (qsizetype n = 0; n < lineas.size(); ++n) {
    const QStringList campos = Module1::SepararCampos(lineas[n]);
    auto numero = [&](int i) { return Vb::CLng(Vb::Val(campos[i])); };
    if (campos.size() >= 4 && EsClave(campos[3])) {
      tabla.filas.push_back({numero(0), numero(1), numero(2), numero(3)});
      continue;
    }
    if (campos.size() < 2) {
      tabla.avisos << QString("Línea %1 de la tabla de cambios sin cuatro campos, no se usa: %2")
                          .arg(n + 1)
                          .arg(lineas[n]);
      continue;
    }
    // The row names its record but no new key, or one that is no number:
    // the record is kept as it is.
    FilaDeCambio fila{numero(0), numero(1)};
    fila.conserva = true;
    tabla.filas.push_back(fila);
    tabla.avisos << QString("Línea %1 de la tabla de cambios %2, se conserva el MSLINK=%3 de la tabla %4: %5")
                        .arg(n + 1)
                        .arg(campos.size() >= 4 ? "con una clave nueva que no es un número" : "sin cuatro campos")
                        .arg(fila.RegOld)
                        .arg(fila.TablaOld)
                        .arg(lineas[n]);
  }
  return tabla;
}

namespace {

// One attribute table of the run: its name in mscatalog (quoted), the keys
// it held when the run began, in table order.
struct Tabla {
  bool valida = false;
  std::string nombre;
  std::string identificador;
  std::vector<int64_t> claves;
};

QString Texto(const std::string& s) { return QString::fromStdString(s); }

Tabla LeerTabla(jet::Connection& bd, int32_t numero, const std::set<std::string>& existentes,
                const std::function<void(const QString&)>& informe) {
  Tabla tabla;
  jet::Recordset nombre = bd.query("SELECT tablename FROM mscatalog WHERE entitynum = ?1", {numero});
  if (!nombre.is_open()) {
    informe("No se puede leer mscatalog: " + Texto(bd.error()));
    return tabla;
  }
  if (nombre.eof() || nombre.field(0).value.to_text().empty()) {
    informe(QString("No existe la tabla %1 en mscatalog").arg(numero));
    return tabla;
  }
  tabla.nombre = nombre.field(0).value.to_text();
  std::string clave = tabla.nombre;
  std::transform(clave.begin(), clave.end(), clave.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!existentes.count(clave)) {
    informe(QString("No existe la tabla %1 (%2) en la BD de atributos").arg(Texto(tabla.nombre)).arg(numero));
    return tabla;
  }
  tabla.identificador = jet::quote_identifier(tabla.nombre);
  jet::Recordset filas = bd.query("SELECT mslink FROM " + tabla.identificador);
  if (!filas.is_open()) {
    informe("No se puede consultar la tabla " + Texto(tabla.nombre) + ": " + Texto(bd.error()));
    return tabla;
  }
  for (; !filas.eof(); filas.move_next()) tabla.claves.push_back(filas.field(0).value.to_integer());
  tabla.valida = true;
  return tabla;
}

struct Renumeracion {
  int64_t viejo, nuevo;
};

// The records of one table to renumber, in listing order: each listed
// record whose rows give it a new key other than its own. No two records may
// end with one key: a record kept as it is holds its key, of two records
// renumbered to one key the first listed takes it, and a record that cannot
// take its new key keeps its old one, which a record renumbered onto it then
// gives up in turn. Each record that keeps its key so gets a report line.
std::vector<Renumeracion> Renumeraciones(const std::vector<int64_t>& claves,
                                         const std::map<int64_t, std::optional<int64_t>>& nuevos, int32_t numero,
                                         const std::function<void(const QString&)>& informe) {
  struct Registro {
    int64_t viejo, nuevo;
  };
  std::vector<Registro> registros;  // the listed records the rows name, each key once
  std::set<int64_t> vistos;
  for (int64_t clave : claves) {
    auto it = nuevos.find(clave);
    if (it == nuevos.end() || !vistos.insert(clave).second) continue;
    registros.push_back({clave, it->second.value_or(clave)});
  }
  // The record that ends with each key: first those that keep theirs.
  std::map<int64_t, std::size_t> dueno;
  for (std::size_t i = 0; i < registros.size(); ++i) {
    if (registros[i].nuevo == registros[i].viejo) dueno.emplace(registros[i].viejo, i);
  }
  std::vector<std::size_t> sin_clave;
  for (std::size_t i = 0; i < registros.size(); ++i) {
    if (registros[i].nuevo != registros[i].viejo && !dueno.try_emplace(registros[i].nuevo, i).second) {
      sin_clave.push_back(i);
    }
  }
  for (std::size_t k = 0; k < sin_clave.size(); ++k) {
    Registro& r = registros[sin_clave[k]];
    informe(QString("No se pudo poner el MSLINK=%1 al registro %2 de la tabla %3: otro registro de la tabla queda "
                    "con esa clave, se conserva la suya")
                .arg(r.nuevo)
                .arg(r.viejo)
                .arg(numero));
    r.nuevo = r.viejo;
    // Old keys differ from each other, so whoever holds this one was
    // renumbered onto it and gives it up.
    auto [it, libre] = dueno.try_emplace(r.viejo, sin_clave[k]);
    if (!libre) sin_clave.push_back(std::exchange(it->second, sin_clave[k]));
  }
  std::vector<Renumeracion> renumeraciones;
  for (const Registro& r : registros) {
    if (r.nuevo != r.viejo) renumeraciones.push_back({r.viejo, r.nuevo});
  }
  return renumeraciones;
}

}  // namespace

void Ejecutar(jet::Connection& bd, const std::vector<FilaDeCambio>& filas,
              const std::function<void(const QString&)>& informe,
              const std::function<void(const QString&)>& estado) {
  std::set<std::string> existentes;
  std::vector<jet::TableInfo> tablas;
  if (bd.tables(tablas)) {
    for (const jet::TableInfo& t : tablas) {
      std::string nombre = t.name;
      std::transform(nombre.begin(), nombre.end(), nombre.begin(), [](unsigned char c) { return std::tolower(c); });
      existentes.insert(nombre);
    }
  }
  jet::Transaction transaccion(bd);
  if (!transaccion.active()) informe("No se pudo empezar la transacción: " + Texto(transaccion.error()));

  // Each table is read once, when a row first names it.
  std::vector<int32_t> orden;
  std::map<int32_t, Tabla> leidas;
  auto tabla = [&](int32_t numero) -> Tabla& {
    auto it = leidas.find(numero);
    if (it == leidas.end()) {
      orden.push_back(numero);
      it = leidas.emplace(numero, LeerTabla(bd, numero, existentes, informe)).first;
    }
    return it->second;
  };

  const QString primera = "Comprobando atributos de la tabla que NO están en la BD de atributos";
  estado(primera);
  informe(primera);
  std::map<int32_t, std::set<int64_t>> presentes;
  for (const FilaDeCambio& fila : filas) {
    Tabla& t = tabla(fila.TablaOld);
    if (!t.valida) continue;
    std::set<int64_t>& claves = presentes[fila.TablaOld];
    if (claves.empty()) claves.insert(t.claves.begin(), t.claves.end());
    if (!claves.count(fila.RegOld)) {
      informe(QString("No exite el MSLINK=%1 en la tabla = %2").arg(fila.RegOld).arg(fila.TablaOld));
    }
  }

  const QString segunda = "Comprobando atributos de la BD que NO están en la tabla de cambios";
  estado(segunda);
  informe(segunda);
  // The new key of each old key, per table: the first row wins; none for a
  // record that is kept as it is.
  std::map<int32_t, std::map<int64_t, std::optional<int64_t>>> cambios;
  for (const FilaDeCambio& fila : filas) {
    cambios[fila.TablaOld].emplace(fila.RegOld, fila.conserva ? std::nullopt : std::optional<int64_t>(fila.RegNew));
  }

  auto ejecutar = [&](const std::string& sql, const std::vector<jet::Value>& valores, const QString& que) {
    if (bd.execute(sql, valores)) return true;
    informe("No se pudo " + que + ": " + Texto(bd.error()));
    return false;
  };
  for (int32_t numero : orden) {
    const Tabla& t = leidas.at(numero);
    if (!t.valida) continue;
    estado("Comprobando la tabla " + Texto(t.nombre));
    const std::map<int64_t, std::optional<int64_t>>& nuevos = cambios[numero];
    const std::string actualizar = "UPDATE " + t.identificador + " SET mslink = ?1 WHERE mslink = ?2";
    // Temporary keys lie above every key in use and every new key.
    int64_t libre = 0;
    for (int64_t c : t.claves) libre = std::max(libre, c);
    for (const auto& [viejo, nuevo] : nuevos) libre = std::max(libre, nuevo.value_or(viejo));
    struct Paso {
      int64_t viejo, temporal, nuevo;
    };
    std::vector<Paso> pasos;
    for (const Renumeracion& r : Renumeraciones(t.claves, nuevos, numero, informe)) {
      const int64_t temporal = ++libre;
      if (ejecutar(actualizar, {static_cast<long long>(temporal), static_cast<long long>(r.viejo)},
                   QString("renumerar el MSLINK=%1 de la tabla %2").arg(r.viejo).arg(numero))) {
        pasos.push_back({r.viejo, temporal, r.nuevo});
      }
    }
    for (int64_t clave : t.claves) {
      if (nuevos.count(clave)) continue;
      informe(QString("No exite MSLINK=%1 tabla = %2").arg(clave).arg(numero));
      ejecutar("DELETE FROM " + t.identificador + " WHERE mslink = ?1", {static_cast<long long>(clave)},
               QString("borrar el MSLINK=%1 de la tabla %2").arg(clave).arg(numero));
    }
    for (const Paso& paso : pasos) {
      if (ejecutar(actualizar, {static_cast<long long>(paso.nuevo), static_cast<long long>(paso.temporal)},
                   QString("poner el MSLINK=%1 al registro %2 de la tabla %3").arg(paso.nuevo).arg(paso.viejo).arg(numero))) {
        continue;
      }
      // A record that cannot take its new key keeps its old one.
      ejecutar(actualizar, {static_cast<long long>(paso.viejo), static_cast<long long>(paso.temporal)},
               QString("devolver el MSLINK=%1 de la tabla %2").arg(paso.viejo).arg(numero));
    }
  }
  if (transaccion.active() && !transaccion.commit()) {
    informe("No se pudieron guardar los cambios: " + Texto(transaccion.error()));
  }
}

}  // namespace CambioBDAtributos
