// A terrain model read from a terrain-model file (.mdt), the triangle that
// holds a plan position and the model's height there. An operation owns its
// model: it loads it with lee_mdt, queries it and releases it with libera_mdt
// (or lets it go) before it returns. Nothing is shared between models, so
// any number of operations may read models at once; one model is used by
// one thread at a time (a search moves its starting triangle).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geored/indice_extensiones.h"
#include "mdt/codec.h"
#include "texto/texto_entrada.h"
#include "vexo/codec.h"

struct TrianguloMdt {
  int32_t vertice[3] = {0, 0, 0};  // entries of the vertex array (the file's numbers less 1)
  vexo::Extents ext;  // smallest and largest coordinates of the three vertices
};

// Plan transform of a triangle for the searches with a mode other than 0:
// x' = a x + c y + e, y' = b x + d y + f, in the order a b c d e f.
using TransformacionMdt = std::array<double, 6>;

struct ModeloMdt {
  mdt::Header cabecera;
  std::vector<mdt::Vertex> vertices;
  std::vector<TrianguloMdt> triangulos;
  // One per triangle once a transform is set; until then every triangle's
  // transform is zero (only the plan transformation sets them, so the
  // searches of mode 0 never hold them).
  std::vector<TransformacionMdt> transformaciones;
  // Built by the reader: the triangles ascend by least x and the header's
  // largest x extent covers every triangle's, so the search may take its
  // candidates from the box index instead of walking the file order.
  bool ordenado = false;
  geored::CIndiceExtensiones indice;
  // Where the next search starts: the last triangle found, kept across
  // searches and across the models loaded into this object.
  int ultimo_acierto = 0;
  // Scratch of the indexed search.
  std::vector<int> candidatos;
};

// Loads the file into the model, replacing what it held. False, and the
// model left empty, when the file cannot be opened or read, ends inside a
// section (a short read), a triangle names a vertex outside 1..N, or memory
// runs out. The magic, kind and new-point count are not checked.
bool lee_mdt(ModeloMdt& modelo, const std::string& ruta);
// The same on the bytes of a file.
bool lee_mdt_de(ModeloMdt& modelo, std::span<const unsigned char> datos);
// Frees what the model holds (but its starting triangle); harmless when it
// is empty.
void libera_mdt(ModeloMdt& modelo);

// x, y, z of vertices 1, 2 and 3 of triangle i (0-based); false when i is not
// a triangle of the model.
bool dame_triangulo(const ModeloMdt& modelo, int i, int32_t xyz[9]);
// Whether triangle i holds the plan position of p (edges and vertices
// included). When it does, mode 0 sets p.z to the model's height there (a
// vertex's own height on a vertex, else the plane's height plus 0.1,
// truncated) and any other mode moves p.x and p.y through the triangle's
// transform. A degenerate triangle holds only its vertices in mode 0.
bool en_triangulo(const ModeloMdt& modelo, vexo::Point& p, int i, int modo);
// The triangle that holds p, updating p as en_triangulo does; -1 (p
// untouched) when none does. Triangles are tried outwards from the last one
// found, down and up in turns, so that of two triangles sharing an edge the
// one nearer the last hit answers. Mode 0 everywhere but the plan
// transformation, which passes 1.
int busca_triangulo(ModeloMdt& modelo, vexo::Point& p, int modo);
// The same search walking the file order, for any file (busca_triangulo
// does this when the model is not in the order its index relies on).
int busca_triangulo_recorriendo(ModeloMdt& modelo, vexo::Point& p, int modo);

// Sets the plan transform of triangle i of the model.
void pon_transformacion_mdt(ModeloMdt& modelo, int i, const double coef[6]);

// A coordinate computed in double, truncated toward zero to an int32; a
// value beyond the range of int32 (only from absurd coordinates) is held at
// the nearest end.
int32_t trunca_mdt(double v);

// -1 below -1e-7, 1 above 1e-7, else 0: the sign of the model's orientation
// tests.
inline int signo_tin(double valor) { return signo(valor); }
