// Output flavours taken by every writer and reader of the library.
#pragma once

enum CTipoFichero : int {
  BinarioEntero = 0,
  TextoCodigos = 2,
  TextoCodigosBis = 3,
  TextoColumnas = 4,
  BinarioPlantilla = 6,
  BinarioNativo = 9,
  BinarioReal = 42,
  TextoPlano = 46,
};
