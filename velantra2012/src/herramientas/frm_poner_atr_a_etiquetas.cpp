/*
 * Links label texts to the rows of their attribute tables. The constructor fills two parallel
 * lists, one with the label table numbers of the maps database and one with the table name that
 * the active map's attribute database gives for each. cmdOK_Click reads those lists back, collects
 * the codes of each number once, then goes through the chosen maps, taking the rows from each
 * map's own database through a cache and passing codes and rows to the library. Maps whose
 * database or table could not be read are gathered and reported together at the end.
 */
#include "herramientas/frm_poner_atr_a_etiquetas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "herramientas/ejecucion.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/codepage.h"

namespace {

// Doubles as a marker: CargarTablas puts it in the list and cmdOK_Click compares the item text
// with it to leave that number out, so both must use this constant.
constexpr const char* kNoExiste = "ERROR no existe la tabla";

// The codes whose attribute table is n, centroid codes left out.
std::vector<int32_t> CodigosEtiqueta(int32_t n) {
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  // The subquery drops null centroids because a single null in a NOT IN list keeps the test from
  // being true for any row, and no code would come back. ABS lets a catalogue entry of -12 match n
  // = 12 as well.
  jet::Recordset datos = UtilBD::Consultar(
      modelo,
      "Select MSLINK from catalogo WHERE MSLINK not in(select  Centroide from recinto where Centroide is not null) "
      "AND ABS([Tabla Geographics]) = ?1",
      {jet::Value(int64_t{n})});
  std::vector<int32_t> codigos;
  for (; !datos.eof(); datos.move_next()) {
    if (!datos.field(0).value.is_null()) codigos.push_back(Vb::CLng(datos.field(0).value.to_real()));
  }
  return codigos;
}

// The label rows of table number n in one attribute database: the table its
// mscatalog names for n. When the database or the table cannot be read,
// no rows and why in motivo.
struct FilasDeTabla {
  std::vector<Dll::FilaClaveTexto> filas;
  QString motivo;
};

// Failures come back as text instead of being thrown, so one unreadable database does not end the
// loop over the maps. A missing table shows either as no mscatalog row or as an empty name.
FilasDeTabla FilasEtiqueta(const QString& bd, int32_t n) {
  FilasDeTabla leidas;
  try {
    jet::Connection atributos = UtilBD::AbrirBaseDatos(bd);
    jet::Recordset nombre = UtilBD::Consultar(atributos, "SELECT tablename FROM mscatalog WHERE entitynum=?1",
                                              {jet::Value(int64_t{n})});
    if (nombre.eof() || UtilBD::TextoCampo(nombre.field(0)).isEmpty()) {
      leidas.motivo = QString("no existe la tabla %1 en %2").arg(n).arg(bd);
      return leidas;
    }
    const std::string tabla = UtilBD::TextoCampo(nombre.field(0)).toStdString();
    // A table name cannot be a query parameter, so it goes into the text as a quoted identifier.
    // The condition also drops rows with a null tmapa, since a comparison with null is not true.
    jet::Recordset datos = UtilBD::Consultar(
        atributos, "Select mslink,tmapa from " + QString::fromStdString(jet::quote_identifier(tabla)) +
                       " where tmapa <> ''");
    for (; !datos.eof(); datos.move_next()) {
      const int32_t mslink = datos.field(0).value.is_null() ? 0 : Vb::CLng(datos.field(0).value.to_real());
      leidas.filas.push_back(
          FrmPonerAtrAEtiquetas::FilaEtiqueta(mslink, QString::fromStdString(datos.field(1).value.to_text())));
    }
  } catch (const ComandoDetenido& e) {
    // A failure halfway through the loop leaves rows already read; they are dropped so that a
    // filled motivo comes with no rows.
    leidas.filas.clear();
    leidas.motivo = e.mensaje();
  }
  return leidas;
}

}  // namespace

Dll::FilaClaveTexto FrmPonerAtrAEtiquetas::FilaEtiqueta(int32_t mslink, const QString& tmapa) {
  Dll::FilaClaveTexto fila;
  fila.clave = mslink;
  // Windows-1252 has one byte a character, so the cut never splits one.
  const std::string texto = vfs::utf8_to_cp1252(tmapa.toStdString());
  // One byte is kept for the NUL: with the 64-byte field a text of 70 characters is cut to 63,
  // while one of 20 is copied whole.
  const std::size_t n = std::min(texto.size(), sizeof(fila.texto) - 1);
  std::memcpy(fila.texto, texto.data(), n);
  fila.texto[n] = '\0';
  return fila;
}

FrmPonerAtrAEtiquetas::FrmPonerAtrAEtiquetas(QWidget* parent) : QWidget(parent) {
  setObjectName("frmPonerAtrAEtiquetas");
  setWindowTitle("Poner atributos a etiquetas");
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("entitynum", this), 0, 0);
  layout->addWidget(new QLabel("tablename", this), 0, 1);
  lstnEti_ = new QListWidget(this);
  lstnEti_->setObjectName("lstnEti");
  lstTablaEti_ = new QListWidget(this);
  lstTablaEti_->setObjectName("lstTablaEti");
  layout->addWidget(lstnEti_, 1, 0);
  layout->addWidget(lstTablaEti_, 1, 1);
  auto* botones = new QHBoxLayout;
  Herramientas::BotonesMapas(this, botones, "cmdOK", [this](int Index) { cmdOK_Click(Index); });
  layout->addLayout(botones, 2, 0, 1, 2);
  resize(Vb::TwipsAPixeles(4800), Vb::TwipsAPixeles(4185));
  EjecutarComando([this] { CargarTablas(); });
}

void FrmPonerAtrAEtiquetas::CargarTablas() {
  jet::Connection mapas = UtilBD::AbrirBaseDatos(Module1::RutaBDMapas);
  jet::Recordset etiquetas = UtilBD::Consultar(mapas, "SELECT * FROM Etiquetas");
  jet::Connection atributos =
      UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosAtributos(Module1::FicheroVexoActivo));
  for (; !etiquetas.eof(); etiquetas.move_next()) {
    const QString numero = UtilBD::TextoCampo(etiquetas.field(0));
    jet::Recordset tabla = UtilBD::Consultar(
        atributos, "SELECT entitynum,tablename FROM mscatalog WHERE entitynum=?1",
        {etiquetas.field(0).value});
    // Both lists get one item per record, even when the table is missing, because cmdOK_Click
    // pairs them by position.
    lstnEti_->addItem(numero);
    lstTablaEti_->addItem(tabla.eof() ? QString(kNoExiste) : UtilBD::TextoCampo(tabla.field(1)));
  }
}

void FrmPonerAtrAEtiquetas::cmdOK_Click(int Index) {
  struct Par {
    int32_t numero;
    std::vector<int32_t> codigos;
  };
  std::vector<Par> pares;
  for (int j = 0; j < lstTablaEti_->count() && j < lstnEti_->count(); ++j) {
    if (lstTablaEti_->item(j)->text() == kNoExiste) continue;
    Par par;
    par.numero = Vb::CLng(Vb::Val(lstnEti_->item(j)->text()));
    // The codes come from the model database and do not depend on the map, so they are fetched
    // once before the loop.
    par.codigos = CodigosEtiqueta(par.numero);
    pares.push_back(std::move(par));
  }
  // Each map's labels are looked up in its own attribute database, read
  // once per database and table.
  std::map<std::pair<QString, int32_t>, FilasDeTabla> leidas;
  QStringList omitidos;
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    const QString bd = ModuloDeMapas::LeerBaseDatosAtributos(mapa);
    for (Par& par : pares) {
      if (par.codigos.empty()) continue;
      // A failed read is cached too: ten maps sharing one database without the table cause one
      // attempt but still ten lines in omitidos.
      auto tabla = leidas.find({bd, par.numero});
      if (tabla == leidas.end()) tabla = leidas.emplace(std::pair{bd, par.numero}, FilasEtiqueta(bd, par.numero)).first;
      if (!tabla->second.motivo.isEmpty()) {
        omitidos << mapa + ": " + tabla->second.motivo;
        continue;
      }
      std::vector<Dll::FilaClaveTexto>& filas = tabla->second.filas;
      // A table without label rows is not a failure: it is passed over without an entry in
      // omitidos.
      if (filas.empty()) continue;
      const QString errores =
          Module1::DirectorioDeFichero(mapa) + "ErroresEtiquetas" + QString::number(par.numero) + ".txt";
      Module1::RegistrarFicheroTemporal(errores);
      SinCongelar("Poniendo atributos a las etiquetas de la tabla " + QString::number(par.numero) + ": " + mapa, [&] {
        return Dll::PonerAtributosAEtiquetas(mapa, par.codigos, static_cast<int32_t>(par.codigos.size()), filas,
                                             static_cast<int32_t>(filas.size()), par.numero, errores);
      });
      Herramientas::MostrarDocumento(errores);
      Module1::RegistrarFicheroTemporal(Herramientas::CambiaExtension(errores, ".bin"));
    }
  });
  if (!omitidos.isEmpty()) {
    Dialogos::Mensaje("No se pusieron atributos a las etiquetas de estos mapas:\n" + omitidos.join('\n'),
                      Dialogos::Icono::Exclamacion);
  }
}
