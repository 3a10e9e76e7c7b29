/*
 * Asks for an old DGN, a new DGN and an equivalence table, and has the library write the copy. OK
 * refuses blank boxes and a target that is the same file as the source, then pads both DGN paths
 * because the library edits them in place. The numeric result is turned into a sentence for the
 * user.
 */
#include "cambiar/frm_dgn_a_dgn.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "comando.h"
#include "dialogos.h"
#include "puntos_de_entrada.h"
#include "vb.h"
#include "vfs/paths.h"

namespace {
// The export sets the extension ".dgn" in place: room for it.
const QString kHueco = "    ";
}  // namespace

FrmDGNaDGN::FrmDGNaDGN(QWidget* parent) : QWidget(parent) {
  setObjectName("frmDGNaDGN");
  setWindowTitle("DGN a DGN");
  auto* layout = new QGridLayout(this);
  const char* etiquetas[] = {"DGN antiguo", "DGN nuevo", "Tabla de equivalencias"};
  for (int i = 0; i < 3; ++i) {
    txtDGN_[i] = new QLineEdit(this);
    txtDGN_[i]->setObjectName(QString("txtDGN_%1").arg(i));
    auto* boton = new QPushButton("...", this);
    boton->setObjectName(QString("cmdBuscar_%1").arg(i));
    connect(boton, &QPushButton::clicked, this, [this, i] { EjecutarComando([this, i] { cmdBuscar_Click(i); }); });
    layout->addWidget(new QLabel(etiquetas[i], this), i, 0);
    layout->addWidget(txtDGN_[i], i, 1);
    layout->addWidget(boton, i, 2);
  }
  auto* cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  connect(cmdOK, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(cmdOK, 3, 0, 1, 3);
  resize(Vb::TwipsAPixeles(9015), Vb::TwipsAPixeles(3390));
}

void FrmDGNaDGN::cmdBuscar_Click(int Index) {
  const QString dgn = "DGN (*.dgn)|*.dgn";
  QString ruta;
  switch (Index) {
    case 0: ruta = Dialogos::AbrirFichero("Abrir DGN", dgn); break;
    // The new DGN goes through a save dialog since it need not exist yet; the other two are files
    // to open.
    case 1: ruta = Dialogos::GuardarFichero("Guardar DGN", dgn); break;
    default: ruta = Dialogos::AbrirFichero("Abrir TABLA", "Tabla (*.tab)|*.tab"); break;
  }
  txtDGN_[Index]->setText(ruta);
}

void FrmDGNaDGN::cmdOK_Click() {
  // Trimming makes a box of blanks count as empty, and leaves the padding added below as the sole
  // trailing blanks.
  const QString origen = txtDGN_[0]->text().trimmed();
  const QString destino = txtDGN_[1]->text().trimmed();
  const QString tabla = txtDGN_[2]->text().trimmed();
  if (origen.isEmpty() || destino.isEmpty() || tabla.isEmpty()) {
    throw ComandoDetenido("Falta el DGN antiguo, el DGN nuevo o la tabla de equivalencias");
  }
  // The copy would destroy its source.
  if (vfs::same_file(vfs::change_extension(origen.toStdString(), ".dgn"),
                     vfs::change_extension(destino.toStdString(), ".dgn"))) {
    // Both paths are compared with the extension the export will give them, so "plano.dgn" and
    // "plano.txt" count as one file: each becomes "plano.dgn".
    throw ComandoDetenido("El DGN nuevo es el mismo fichero que el DGN antiguo");
  }
  int32_t ret = 0;
  {
    Ocupado ocupado("Copiando " + origen + " en " + destino);
    // The four blanks are the length of ".dgn". A path typed without extension, such as "plano",
    // grows from 5 to 9 characters, just enough for "plano.dgn". The table path is passed as it
    // is, because no extension is set on it.
    ret = SinCongelar([&] { return Dll::DGNaDGN(origen + kHueco, destino + kHueco, tabla); });
  }
  // The message names the target as typed, without the padding. Result 0 is the success case; 1 to
  // 4 name the file that stopped the copy.
  Dialogos::Mensaje(destino + ": " + Dll::Resultado(ret, {{0, "copiado"},
                                                       {1, "no se pudo abrir el DGN antiguo"},
                                                       {2, "no se pudo crear o escribir el DGN nuevo"},
                                                       {3, "no se pudo abrir la tabla de equivalencias"},
                                                       {4, "el DGN antiguo está dañado; no se ha escrito nada"}}));
}
