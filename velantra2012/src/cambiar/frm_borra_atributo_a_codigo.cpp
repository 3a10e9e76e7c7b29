/*
 * Deletes the attributes attached to a code in the active drawing, with one library call per row.
 * Procesar gathers the results in resultados_; Terminar shows the failures in one closing message
 * and empties the list, so the next run starts clean.
 */
#include "cambiar/frm_borra_atributo_a_codigo.h"

#include <QTableWidget>

#include "comando.h"
#include "dialogos.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"

FrmBorraAtributoACodigo::FrmBorraAtributoACodigo()
    : FrmRejillaDeCodigos("frmBorraAtributoACodigo", "Borra el atributo a un código",
                          "Borra el atributo a un código principal o secundario") {
  LlenarRejilla();
}

bool FrmBorraAtributoACodigo::Columnas(const jet::Recordset& catalogo, QStringList& columnas) const {
  // Every listed code gets its row; one the catalogue lacks has no tables.
  for (int c = 0; c < 3; ++c) columnas << (catalogo.eof() ? QString() : UtilBD::TextoCampo(catalogo.field(c)));
  return true;
}

void FrmBorraAtributoACodigo::Procesar(int fila) {
  const QString texto = msflex()->item(fila, 1)->text();
  int32_t codigo = Vb::CLng(Vb::Val(texto));
  const QString mapa = Module1::FicheroVexoActivo;
  Module1::MostrarEstado("Borrando atributos del código " + texto + ": " + mapa);
  // The meaning is left empty, so a failed code 12 reads "código 12 ret=1", with the code as the
  // grid shows it.
  resultados_.push_back({"código " + texto, SinCongelar([&] { return Dll::BorrarAtrACod(mapa, codigo); }), {}});
}

void FrmBorraAtributoACodigo::Terminar() {
  Dialogos::Mensaje(BucleDeMapas::TextoFinal("Trabajo terminado", resultados_));
  resultados_.clear();
}
