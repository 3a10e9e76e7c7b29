/*
 * Queues translated maps so that one save serves several. Anade triggers Guarda when a limit is
 * reached or the destination changes; Guarda empties the queue and passes each map to Entrega in
 * order. The last statuses need a closing Guarda.
 */
#include "dgn8/grupo_dgn8.h"

#include <string>
#include <utility>

#include "utilidades/edicion_dibujo.h"

void CGrupoDGN8::Anade(const char* control, int32_t estado, std::unique_ptr<CBINDGN8> trabajo) {
  if (trabajo && !trabajo->Pendiente()) trabajo.reset();
  if (trabajo) {
    // The maps saved together share a folder and a database.
    for (const Mapa& m : mapas_) {
      // Guarda empties mapas_, so the loop must break; the new map is not queued yet and stays out
      // of that save.
      if (m.trabajo && !m.trabajo->MismoDestino(*trabajo)) {
        Guarda();
        break;
      }
    }
    elementos_ += trabajo->Elementos();
    ++esperan_;
  }
  mapas_.push_back({control, estado, std::move(trabajo)});
  // With no save waiting, the status goes out at once.
  if (esperan_ == 0 || esperan_ >= mapas_por_grupo_ || elementos_ >= kElementosPorGrupoDGN8) Guarda();
}

bool CGrupoDGN8::Guarda() {
  std::vector<CBINDGN8*> esperan;
  for (const Mapa& m : mapas_)
    if (m.trabajo) esperan.push_back(m.trabajo.get());
  // Together when the values can be written; else each map alone, its
  // status handed over as it is saved.
  std::vector<int> guardados;
  std::string error;
  const bool juntos = esperan.size() > 1 && protege(0, [&] {
                        return static_cast<int32_t>(guarda_juntos(esperan, guardados, error));
                      }) != 0;
  std::vector<Mapa> mapas = std::move(mapas_);
  mapas_.clear();
  esperan_ = 0;
  elementos_ = 0;
  std::size_t i = 0;
  for (Mapa& m : mapas) {
    if (m.trabajo) {
      // i moves only for waiting maps: if A and C wait and B does not, they take guardados[0] and
      // guardados[1].
      const int guardado = juntos ? guardados[i++] : protege(kDGN8FalloKit, [&] { return m.trabajo->GuardaSolo(); });
      m.estado = m.trabajo->Acaba(guardado);
      m.trabajo.reset();
    }
    Entrega(m);
  }
  return !esperan.empty();
}

void CGrupoDGN8::Entrega(const Mapa& m) {
  if (informe_ != nullptr && informe_->mapa != nullptr) informe_->mapa(informe_->contexto, m.control, m.estado);
  if (resultado_ == 0) resultado_ = m.estado;
}
