// Marker values of attribute fields: a field of a default or attribute
// record that holds one of them gets a value computed from the entity when
// the record is prepared.
#pragma once
#include <cstdint>
#include <string>

#include "jet/types.h"
#include "vexo/entidad.h"

enum class Marcador {
  Ninguno,
  Cota,          // -9999: the z of the entity's first point x 0.01
  Texto,         // -8888 on a text entity: its text
  NombreDibujo,  // -7777: the drawing's name
  Angulo,        // -6666 on a text entity: 90 - angle / 100
  Consulta,      // a text beginning with "@": the Id of a stored query
};

// The marker of a field whose text (texto_campo) is `texto`, for this
// entity; rules taken in the order of the enumeration.
Marcador marcador_de(const std::string& texto, const CEntidad& entidad);
// False when the field's text cannot hold a marker: empty, or a number far
// from every marker value (its text reads back within a millionth of it),
// so that a record of many numeric fields is not formatted field by field
// only to find none; true otherwise (marcador_de of its text decides).
bool puede_ser_marcador(const jet::Field& campo);

// z of the first point x 0.01 (12345 gives 123.45); 0 without points.
double cota_marcador(const CEntidad& entidad);
// 90 - (angle / 100), the division truncated toward zero (4500 gives 45,
// -150 gives 91).
int32_t angulo_marcador(const CEntidad& entidad);
// The entity's text in UTF-8 (drawing texts are Windows-1252).
std::string texto_marcador(const CEntidad& entidad);
