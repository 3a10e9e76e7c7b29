/*
 * One dialog class serves two commands, sorting attributes or inserting vertices, chosen by a flag
 * fixed at construction. A button press walks the active map or the whole list, makes one library
 * call per map and gathers the results for a single closing message.
 */
#include "cambiar/frm_edicion_de_mapas.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <optional>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "vb.h"

// The form name picks the flag. The widget is created without a parent, so the caller must place
// it or delete it.
FrmEdicionDeMapas* FrmEdicionDeMapas::Crear(const QString& formulario) {
  if (formulario == "frmOrdenarAtr") return new FrmEdicionDeMapas(true);
  if (formulario == "frmInsertarVertices") return new FrmEdicionDeMapas(false);
  return nullptr;
}

FrmEdicionDeMapas::FrmEdicionDeMapas(bool ordenar) : ordenar_(ordenar) {
  setObjectName(ordenar ? "frmOrdenarAtr" : "frmInsertarVertices");
  setWindowTitle(ordenar ? "Ordenar atributos fichero vexo" : "Insertar vértices para tentativos");
  auto* layout = new QHBoxLayout(this);
  BucleDeMapas::BotonesDeMapas(this, layout, [this](int Index) { Command1_Click(Index); });
  move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(1000));
  resize(Vb::TwipsAPixeles(3945), Vb::TwipsAPixeles(1995));
}

void FrmEdicionDeMapas::Command1_Click(int Index) {
  std::vector<BucleDeMapas::Resultado> resultados;
  {
    // The vertex insertion keeps the hourglass over the whole loop, the sort
    // over each call.
    std::optional<Ocupado> todo;
    if (!ordenar_) todo.emplace(QString());
    BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
      // The call gets the list's own string, while the copy below keeps the name as it was before
      // the call for the closing message.
      QString& mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
      const QString nombre = mapa;
      if (ordenar_) {
        Ocupado ocupado("Ordenando atributos del fichero " + mapa);
        resultados.push_back({nombre, SinCongelar([&] { return Dll::OrdenarAtrVexo(mapa); }), {}});
      } else {
        Module1::MostrarEstado(mapa);
        resultados.push_back({nombre, SinCongelar([&] { return Dll::InsertarVertices(mapa); }), {}});
      }
    });
    // Shown inside the block, so the busy state of the insertion still holds while the message is
    // open.
    if (!ordenar_) Dialogos::Mensaje(BucleDeMapas::TextoFinal("Trabajo terminado", resultados));
  }
  // For the sort, each map's busy state has already ended with its own call.
  if (ordenar_) Dialogos::Mensaje(BucleDeMapas::TextoFinal("Trabajo terminado", resultados));
}
