// Duplicated entities: live lines and texts of listed codes that lie exactly
// on top of each other are marked ERROR3 or thinned out.
#pragma once
#include "contexto_segmaru.h"

namespace segmaru {

// Duplicates switch > 0: an ERROR3 marker on the first entity of each
// duplicated pair (each entity starts at most one marker). < 0: of each pair
// the entity matching the later entry of the pattern list is deleted, the
// later one in file order when both match the same entry. False when the
// drawing cannot be opened.
bool busca_duplicadas(Contexto& ctx);

}  // namespace segmaru
