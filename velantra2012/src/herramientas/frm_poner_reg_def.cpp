/*
 * Builds on the shared code grid: Columnas decides which catalogue records become rows, Procesar
 * calls the library for the row it is given if that row is marked, and Terminar reports the
 * results and clears them. ret_ keeps the latest result, fallidos_ the failures of the whole run.
 */
#include "herramientas/frm_poner_reg_def.h"

#include <QTableWidget>

#include "comando.h"
#include "dialogos.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"

namespace {

// A result of PoneRegistroPorDefecto in words.
QString TextoRegistroPorDefecto(int32_t ret) { return Dll::Palabras(ret, Dll::kEstadosPoneRegistroPorDefecto); }

}  // namespace

FrmPonerRegDef::FrmPonerRegDef() : FrmRejillaDeCodigos("frmPonerRegDef", "Poner registro por defecto", "") {
  // Called here and not from the base constructor, where a virtual call would not yet reach this
  // class's Columnas.
  LlenarRejilla();
}

bool FrmPonerRegDef::Columnas(const jet::Recordset& catalogo, QStringList& columnas) const {
  if (catalogo.eof()) return false;
  const jet::Value& dbf = catalogo.field(1).value;
  // A null, zero or negative table number keeps the code out of the grid; a text of "12" gives 12
  // and the code is listed.
  const int32_t tabla = dbf.is_null() ? 0 : Vb::CLng(Vb::Val(QString::fromStdString(dbf.to_text())));
  if (tabla <= 0) return false;
  columnas << UtilBD::TextoCampo(catalogo.field(0)) << QString::number(tabla)
           << UtilBD::TextoCampo(catalogo.field(2));
  return true;
}

void FrmPonerRegDef::Procesar(int fila) {
  // Rows whose column 4 holds no positive number are passed over and leave ret_ as the previous
  // call set it.
  if (Vb::Val(msflex()->item(fila, 4)->text()) <= 0) return;
  int32_t codigo = Vb::CLng(Vb::Val(msflex()->item(fila, 1)->text()));
  const QString activo = Module1::FicheroVexoActivo;
  const QString modelo = ModuloDeMapas::LeerBaseDatosModelo();
  const QString atributos = ModuloDeMapas::LeerBaseDatosAtributos(activo);
  ret_ = SinCongelar("Poniendo el registro por defecto del código " + QString::number(codigo) + ": " + activo,
                     [&] { return Dll::PoneRegistroPorDefecto(activo, codigo, modelo, atributos); });
  if (ret_ != 0) fallidos_ << QString::number(codigo) + ": " + Dll::Resultado(ret_, Dll::kEstadosPoneRegistroPorDefecto);
  const QString log = QString::fromStdString(vfs::change_extension(Module1::FicheroVexoActivo.toStdString(), ".err"));
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(log);
}


// The last call's result, then every code whose call failed.
void FrmPonerRegDef::Terminar() {
  QString texto = "Trabajo terminado con ret=" + QString::number(ret_) + " (" + TextoRegistroPorDefecto(ret_) + ")";
  if (!fallidos_.isEmpty()) texto += "\n\nCódigos con error:\n" + fallidos_.join('\n');
  Dialogos::Mensaje(texto, fallidos_.isEmpty() ? Dialogos::Icono::Informacion : Dialogos::Icono::Exclamacion);
  // Both are reset after the message so that another run from the same window does not inherit
  // these failures.
  ret_ = 0;
  fallidos_.clear();
}
