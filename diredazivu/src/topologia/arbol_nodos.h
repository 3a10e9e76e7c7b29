// Node numbering of line ends for the node analysis: positions keyed by
// exact x and y, numbered from 1 in order of first sight, and the integer
// azimuth of a segment. The numbering is process-wide: one analysis at a
// time empties it first (vacia_arbol_nodos) and frees it after
// (libera_arbol_nodos).
#pragma once
#include <cstdint>

#include "vexo/codec.h"

// The number of the node at (p.x, p.y); a new node (number = last number
// + 1, keeping p's x, y and z) the first time the position is seen.
int numera_nodo(const vexo::Point& p);
// Frees the nodes; the last number given and the coincident-pair counter stay.
void libera_arbol_nodos();
// Frees the nodes and sets the last number and the counter to 0.
void vacia_arbol_nodos();
// The last node number given (the node count).
int32_t ultimo_numero_nodo();
// How many coincident point pairs acimut_entero met.
int32_t pares_coincidentes();

// Azimuth from a to b, clockwise from +y, in units of 1e-7 radian (0 to
// 62,831,853); coincident points count one coincident pair and give 0.
int acimut_entero(const vexo::Point& a, const vexo::Point& b);
