/*
 * Gives heights to the calculated texts of the active drawing. The window reads two groups of text
 * codes from the model database when it is built, shows them in two lists and keeps them as
 * numbers in cotas_ and calculados_. cmdOK_Click passes both vectors with the distance factor to
 * the library, turns the result into a message and then opens the errors file.
 */
#include "herramientas/frm_poner_cota_a_calc.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "comando.h"
#include "dialogos.h"
#include "frm_document.h"
#include "herramientas/ejecucion.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"

FrmPonerCotaACalc::FrmPonerCotaACalc(QWidget* parent) : QWidget(parent) {
  setObjectName("frmPonerCotaACalc");
  setWindowTitle("Poner cota a textos tipo3D=Calc");
  Module1::BotonesDelMarco(this, Qt::WindowMaximizeButtonHint);
  auto* layout = new QGridLayout(this);
  const char* etiquetas[] = {"Textos 3D o 3DT", "Textos Calc."};
  for (int i = 0; i < 2; ++i) {
    layout->addWidget(new QLabel(etiquetas[i], this), 0, i);
    List1_[i] = new QListWidget(this);
    List1_[i]->setObjectName(QString("List1_%1").arg(i));
    layout->addWidget(List1_[i], 1, i);
  }
  layout->addWidget(new QLabel("Dsitancia máxima: AT * ", this), 2, 0);
  txtnVecesAT_ = new QLineEdit("5", this);
  txtnVecesAT_->setObjectName("txtnVecesAT");
  layout->addWidget(txtnVecesAT_, 2, 1);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  connect(ok, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(ok, 3, 1);
  resize(Vb::TwipsAPixeles(4140), Vb::TwipsAPixeles(4995));
  move(Vb::TwipsAPixeles(500), Vb::TwipsAPixeles(500));
  EjecutarComando([this] { CargarCodigos(); });
}

void FrmPonerCotaACalc::CargarCodigos() {
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  const char* consultas[] = {
      "Select MSLINK from Catalogo where [Tipo grafico] = '17' AND ([Tipo 3-D] = '3D' OR [Tipo 3-D] = '3DT')",
      "Select MSLINK from Catalogo where [Tipo grafico] = '17' AND [Tipo 3-D] = 'CALC'"};
  // Index 0 ties together the first query, cotas_ and the left list, index 1 the second query,
  // calculados_ and the right list, so reordering one array means reordering the others.
  std::vector<int32_t>* listas[] = {&cotas_, &calculados_};
  for (int i = 0; i < 2; ++i) {
    jet::Recordset datos = UtilBD::Consultar(modelo, consultas[i]);
    for (; !datos.eof(); datos.move_next()) {
      if (datos.field(0).value.is_null()) continue;
      // The vectors feed cmdOK_Click while the lists are only for display; a null code enters
      // neither.
      listas[i]->push_back(Vb::CLng(datos.field(0).value.to_real()));
      List1_[i]->addItem(UtilBD::TextoCampo(datos.field(0)));
    }
  }
}

void FrmPonerCotaACalc::cmdOK_Click() {
  // The library takes a whole factor, so a fraction typed in the box does not reach it.
  const int32_t factor = Vb::CLng(Vb::Val(txtnVecesAT_->text()));
  const QString errores = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "ErroresCotaCalc.txt";
  const QString mapa = Module1::FicheroVexoActivo;
  const int32_t ret = SinCongelar("Poniendo cota a los textos calculados: " + mapa, [&] {
    return Dll::PonerCotaCalc(mapa, cotas_, static_cast<int32_t>(cotas_.size()), calculados_,
                              static_cast<int32_t>(calculados_.size()), errores, factor);
  });
  switch (ret) {
    case 0: {
      // Success only when no text was left without its height.
      QString informe;
      LeerTextoPlano(errores, informe);
      // Result 0 alone does not mean that every text got a height, so the marks in the errors file
      // are counted. The two leading spaces belong to the mark; three of them give "3 textos sin
      // cota".
      const auto fallos = informe.count("  ERROR");
      if (fallos == 0) {
        Dialogos::Mensaje("Trabajo terminado con exito");
      } else {
        Dialogos::Mensaje("Trabajo terminado con " + QString::number(fallos) +
                              " textos sin cota; vea el fichero de errores " + errores,
                          Dialogos::Icono::Exclamacion);
      }
      break;
    }
    case 2: Dialogos::Mensaje("No se pudo abrir el fichero BIN"); break;
    case 3: Dialogos::Mensaje("No se pudo crear el archivo de Errores"); break;
    case 4: Dialogos::Mensaje("No hay codigos de textos con Tipo-3D=CALC"); break;
    // Other results get no message of their own; the errors file is opened for them as for the
    // rest.
    default: break;
  }
  Herramientas::MostrarDocumento(errores);
}
