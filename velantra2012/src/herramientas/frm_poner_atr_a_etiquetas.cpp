#include "herramientas/frm_poner_atr_a_etiquetas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cstring>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "herramientas/ejecucion.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/codepage.h"

namespace {

constexpr const char* kNoExiste = "ERROR no existe la tabla";

// The codes whose attribute table is n, centroid codes left out.
std::vector<int32_t> CodigosEtiqueta(int32_t n) {
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  jet::Recordset datos = UtilBD::Consultar(
      modelo,
      "Select MSLINK from catalogo WHERE MSLINK not in(select  Centroide from recinto) AND ABS([Tabla Geographics]) "
      "= ?1",
      {jet::Value(int64_t{n})});
  std::vector<int32_t> codigos;
  for (; !datos.eof(); datos.move_next()) {
    if (!datos.field(0).value.is_null()) codigos.push_back(Vb::CLng(datos.field(0).value.to_real()));
  }
  return codigos;
}

// The label rows of table t in the attribute database of the active file.
std::vector<Dll::FilaClaveTexto> FilasEtiqueta(const QString& tabla) {
  jet::Connection atributos =
      UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosAtributos(Module1::FicheroVexoActivo));
  jet::Recordset datos = UtilBD::Consultar(
      atributos, "Select mslink,tmapa from " + QString::fromStdString(jet::quote_identifier(tabla.toStdString())) +
                     " where tmapa <> ''");
  std::vector<Dll::FilaClaveTexto> filas;
  for (; !datos.eof(); datos.move_next()) {
    const int32_t mslink = datos.field(0).value.is_null() ? 0 : Vb::CLng(datos.field(0).value.to_real());
    filas.push_back(FrmPonerAtrAEtiquetas::FilaEtiqueta(mslink, QString::fromStdString(datos.field(1).value.to_text())));
  }
  return filas;
}

}  // namespace

Dll::FilaClaveTexto FrmPonerAtrAEtiquetas::FilaEtiqueta(int32_t mslink, const QString& tmapa) {
  Dll::FilaClaveTexto fila;
  fila.clave = mslink;
  // Windows-1252 has one byte a character, so the cut never splits one.
  const std::string texto = vfs::utf8_to_cp1252(tmapa.toStdString());
  const std::size_t n = std::min(texto.size(), sizeof(fila.texto) - 1);
  std::memcpy(fila.texto, texto.data(), n);
  fila.texto[n] = '\0';
  return fila;
}

FrmPonerAtrAEtiquetas::FrmPonerAtrAEtiquetas(QWidget* parent) : QWidget(parent) {
  setObjectName("frmPonerAtrAEtiquetas");
  setWindowTitle("Poner atributos a etiquetas");
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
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
    lstnEti_->addItem(numero);
    lstTablaEti_->addItem(tabla.eof() ? QString(kNoExiste) : UtilBD::TextoCampo(tabla.field(1)));
  }
}

void FrmPonerAtrAEtiquetas::cmdOK_Click(int Index) {
  struct Par {
    int32_t numero;
    std::vector<int32_t> codigos;
    std::vector<Dll::FilaClaveTexto> filas;
  };
  std::vector<Par> pares;
  for (int j = 0; j < lstTablaEti_->count() && j < lstnEti_->count(); ++j) {
    const QString tabla = lstTablaEti_->item(j)->text();
    if (tabla == kNoExiste) continue;
    Par par;
    par.numero = Vb::CLng(Vb::Val(lstnEti_->item(j)->text()));
    par.codigos = CodigosEtiqueta(par.numero);
    par.filas = FilasEtiqueta(tabla);
    pares.push_back(std::move(par));
  }
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    const QString mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    for (Par& par : pares) {
      if (par.codigos.empty() || par.filas.empty()) continue;
      const QString errores =
          Module1::DirectorioDeFichero(mapa) + "ErroresEtiquetas" + QString::number(par.numero) + ".txt";
      Module1::RegistrarFicheroTemporal(errores);
      Dll::PonerAtributosAEtiquetas(mapa, par.codigos, static_cast<int32_t>(par.codigos.size()), par.filas,
                                    static_cast<int32_t>(par.filas.size()), par.numero, errores);
      Herramientas::MostrarDocumento(errores);
      Module1::RegistrarFicheroTemporal(Herramientas::CambiaExtension(errores, ".bin"));
    }
  });
}
