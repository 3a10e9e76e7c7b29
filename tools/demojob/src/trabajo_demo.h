// The demonstration job: a map database listing five sheets of 400 x 300 m
// at 1:1000 (drawing units of a centimetre; four active, one inactive with
// planted errors), a model database with a catalogue of roads, buildings,
// parcels, hydrography, contours, spot heights and labels and its enclosure
// rules, an attribute database with the rows the
// centroids and road axes link to, and the sheets' drawing files.
//
// Stored paths are written as if the job had been prepared in
// C:\Trabajos\Demo on another machine; the job's Config999 row re-roots them
// to the folder the job is generated for.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace demo {

inline constexpr const char* kCarpetaOriginal = "C:\\Trabajos\\Demo";

// Drawing units a metre (UnidadesVEXO). Centimetres keep the job's UTM
// coordinates (x up to 430,800 m, y less the northing offset up to 580,900 m)
// within the 8 columns the BCN set gives x and y.
inline constexpr int kUnidadesVexo = 100;

struct Hoja {
  // "E1-43000-58000-11": a 1:1000 sheet ("E1"), the 1:5000 sheet it lies in,
  // then its row and column there, the form the BCN set numbers its
  // header by.
  std::string nombre;
  double x0, y0;        // south-west corner, metres from the job's origin
  bool activa;          // Estado of the sheet
};

// The sheets of the job. The last one is inactive, so that runs over every
// map leave it out: besides its land it holds a 1:1000 zone fitted into
// 1:5000 cartography (for the sheet integration control) and a handful of
// planted errors for the controls to find once it is activated.
std::vector<Hoja> Hojas();

// Writes the whole job into `carpeta`, which must not exist; `destino` is the
// folder the job will finally lie in (Config999's new prefix), `carpeta`
// itself when empty. False with the reason when anything failed; the folder
// is then removed again.
bool GenerarTrabajo(const std::string& carpeta, const std::string& destino, std::string& error);

// Writes a file of the job whole (through a temporary renamed over it);
// false with the reason when it cannot.
bool EscribirFichero(const std::string& ruta, std::string_view bytes, std::string& error);

// Parts, for the tests and the generator.
bool CrearModelo(const std::string& ruta, std::string& error);
bool CrearAtributos(const std::string& ruta, std::string& error);
bool CrearMapas(const std::string& ruta, const std::string& destino, std::string& error);
// The translations' own files: the DGN seed and cell library (the 3-D seed of
// the installed GDAL data, its global origin moved to the job's south-west
// corner so that the job's coordinates fit the design plane) and the BCN
// header.
bool CrearFicherosDeTraduccion(const std::string& carpeta, std::string& error);
// Writes the drawing files of the sheets into carpeta/hojas and the
// attribute rows of their entities into the attribute database.
bool CrearHojas(const std::string& carpeta, const std::string& atributos, std::string& error);

}  // namespace demo
