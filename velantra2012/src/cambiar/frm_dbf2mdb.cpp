/*
 * Collects a dBASE file, a database, a target table, a first key and a field file, and passes them
 * to the library's import in one call. Choosing the field file shows its text and enables OK,
 * which checks the required boxes before it starts. The numbers in the box names are fixed indexes
 * shared by the constructor, the choosers and the OK handler, and differ from the order on screen.
 */
#include "cambiar/frm_dbf2mdb.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "puntos_de_entrada.h"
#include "vb.h"

FrmDBF2MDB::FrmDBF2MDB(QWidget* parent)
    : QWidget(parent), RichTextBox1_(new QTextEdit(this)), cmdOK_(new QPushButton("OK", this)) {
  setObjectName("frmDBF2MDB");
  setWindowTitle("DBF a MDB");
  auto* layout = new QGridLayout(this);
  for (int i = 0; i < 5; ++i) {
    txt_[i] = new QLineEdit(this);
    txt_[i]->setObjectName(QString("txt_%1").arg(i));
  }
  // Box, its label and whether it has a chooser, in the order shown.
  const struct {
    int caja;
    const char* etiqueta;
  } filas[] = {{0, "Fichero DBF"}, {1, "FicheroMDB"}, {3, "Tabla MDB"}, {4, "Primer mslink"}, {2, "Fichero de campos"}};
  int fila = 0;
  for (const auto& f : filas) {
    layout->addWidget(new QLabel(f.etiqueta, this), fila, 0);
    layout->addWidget(txt_[f.caja], fila, 1);
    // Boxes 0 to 2 hold file paths and get a chooser; 3 and 4, the table and the first key, are
    // typed in.
    if (f.caja <= 2) {
      auto* boton = new QPushButton("...", this);
      boton->setObjectName(QString("cmd_%1").arg(f.caja));
      // A copy for the lambda, which outlives the loop variable it is taken from.
      const int Index = f.caja;
      connect(boton, &QPushButton::clicked, this, [this, Index] { EjecutarComando([this, Index] { cmd_Click(Index); }); });
      layout->addWidget(boton, fila, 2);
    }
    ++fila;
  }
  auto* titulos = new QHBoxLayout;
  titulos->addWidget(new QLabel("Campo DBF", this));
  titulos->addWidget(new QLabel("Campo MDB", this));
  layout->addLayout(titulos, fila++, 0, 1, 3);
  RichTextBox1_->setObjectName("RichTextBox1");
  RichTextBox1_->setAcceptRichText(false);
  layout->addWidget(RichTextBox1_, fila++, 0, 1, 3);
  cmdOK_->setObjectName("cmdOK");
  // Stays off until cmd_Click has loaded a field file.
  cmdOK_->setEnabled(false);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(cmdOK_, fila, 0, 1, 3);
  resize(Vb::TwipsAPixeles(5820), Vb::TwipsAPixeles(7995));
}

void FrmDBF2MDB::cmd_Click(int Index) {
  // Indexed by box number, so Index must be 0, 1 or 2, in step with the chooser buttons made
  // above.
  const char* filtros[] = {"*.dbf|*.dbf", "*.mdb|*.mdb", "*.txt|*.txt"};
  const QString ruta = Dialogos::AbrirFichero(QString(), filtros[Index]);
  if (ruta.isEmpty()) return;
  txt_[Index]->setText(ruta);
  if (Index == 2) {
    BucleDeMapas::MostrarFichero(RichTextBox1_, ruta);
    cmdOK_->setEnabled(true);
  }
}

void FrmDBF2MDB::cmdOK_Click() {
  const struct {
    int caja;
    const char* nombre;
  } obligatorias[] = {{0, "Fichero DBF"}, {1, "FicheroMDB"}, {3, "Tabla MDB"}, {2, "Fichero de campos"}};
  // Stops at the first blank box, in the order shown on screen. The first mslink is not in the
  // list, so box 4 may be left empty and goes through Vb::Val like other text.
  for (const auto& o : obligatorias) {
    if (txt_[o.caja]->text().trimmed().isEmpty()) {
      throw ComandoDetenido(QString("Falta \"%1\"").arg(o.nombre));
    }
  }
  int32_t primero = Vb::CLng(Vb::Val(txt_[4]->text()));
  // The texts are read here because SinCongelar runs the call off the window's thread, where
  // widgets must not be touched.
  const QString dbf = txt_[0]->text();
  const QString mdb = txt_[1]->text();
  const QString tabla = txt_[3]->text();
  const QString campos = txt_[2]->text();
  int32_t ret = 0;
  {
    // Lives in its own block so that the busy state ends before the result message opens.
    Ocupado ocupado("Importando " + dbf + " en " + mdb);
    ret = SinCongelar([&] { return Dll::runDBF2MDB(dbf, primero, mdb, tabla, campos); });
  }
  Dialogos::Mensaje("ret=" + QString::number(ret));
}
