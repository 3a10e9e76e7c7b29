// Joining lines that continue each other: where exactly two live lines of a
// listed code with the same code and link records meet end to end, they
// become one line.
#pragma once
#include <span>
#include <utility>
#include <vector>

#include "contexto_segmaru.h"
#include "vexo/codec.h"

namespace segmaru {

// The two records have the same link records: the same count and, sorted by
// table, row and code, pairwise equal.
bool enlaces_iguales(std::span<const vexo::Link> a, std::span<const vexo::Link> b);

// Joins line `u` to the chain at whichever of the chain's ends it meets
// (first-first, first-last, last-first, last-last, tested in this order);
// the shared point stands once, with the height of the chain's point at the
// chain's start and of u's point at its end. Says whether u was joined
// reversed; kNinguna (nothing joined) when no end meets.
enum class Union { kNinguna, kDirecta, kInvertida };
Union une_a_cadena(std::vector<vexo::Point>& cadena, std::span<const vexo::Point> u);

// The joints of the lines registros[i] for i in `lineas` (file order, first
// then last point of each), and the pairs of lines to join they give, in the
// order the chains are built from them. seguir_otros_codigos: the join
// switch is above 0.
std::vector<std::pair<std::size_t, std::size_t>> pares_union(const std::vector<vexo::Record>& registros,
                                                             const std::vector<std::size_t>& lineas,
                                                             bool seguir_otros_codigos);

// The join stage. Join switch <= 0: a joint where a line of another code or
// links also ends is left alone; > 0: such lines are ignored there.
// kEscrituraFallida when a joined line could not be written (its parts stay
// live and the stage stops), kDibujoNoAbierto when the drawing cannot be
// opened, else kCompletado.
int32_t junta_lineas(Contexto& ctx);

}  // namespace segmaru
