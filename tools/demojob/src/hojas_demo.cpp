// The drawing files of the demonstration sheets.
//
// The job's land: a hill west of the centre (elliptic contours every metre,
// an index contour every five), a river running east down its flank, and two
// districts of streets, blocks, parcels and buildings south and north of the
// river, which two brooks join. Horizontal streets, the river and the
// contours cross the sheet edges and are cut there, ending on the mapped
// zone's frame; blocks, parcels and buildings lie inside one sheet. Every
// street ends at a crossing street and the river meets a brook in each
// sheet, so no axis of a sheet has two free ends.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jet/connection.h"
#include "jet/transaction.h"
#include "trabajo_demo.h"
#include "vexo/codec.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"

namespace demo {

namespace {

// Job origin (metres) and the northing offset of the job (DesplazamientoDGN).
constexpr double kEsteOrigen = 430000;
constexpr double kNorteOrigen = 4580000;
constexpr double kDesplazamiento = 4000000;
constexpr double kUnidades = kUnidadesVexo;
constexpr double kAnchoHoja = 400;
constexpr double kAltoHoja = 300;
// Date and time words of every line: 15 March 2012, 10:30:00.
constexpr int32_t kFecha = 112 * 10000 + 3 * 100 + 15;
constexpr int32_t kHora = 103000;

// Codes of the catalogue (see catalogo_demo.cpp).
enum Codigo : int {
  kEjeCalle = 10101,
  kBordeCalzada = 10102,
  kCentroideManzana = 10104,
  kEdificio = 20101,
  kCentroideEdificio = 20102,
  kTextoPlantas = 20103,
  kParcela = 30101,
  kCentroideParcela = 30102,
  kTextoParcela = 30103,
  kEjeRio = 40101,
  kMargenRio = 40102,
  kCurvaDirectora = 50101,
  kCurvaNormal = 50102,
  kPuntoAcotado = 50201,
  kTextoCota = 50202,
  kCota = 50203,
  kLinea3DT = 50301,
  kNombreCalle = 60101,
  kToponimo = 60102,
  kLineaCorte = 70101,
  kLimiteZona = 90101,
  kCentroideZona = 90102,
  kMarcoHoja = 90103,
  // A 1:1000 zone fitted into 1:5000 cartography (the sheet with planted
  // errors): the zone's limit and the contours of either scale.
  kLimiteZona1000 = 1930,
  kCurvaDirectora1000 = 1010,
  kCurvaNormal1000 = 1011,
  kCurvaDirectora5000 = 5010,
  kCurvaNormal5000 = 5011,
};

// Attribute tables (entitynum of mscatalog).
constexpr int16_t kTablaEdificios = 3;
constexpr int16_t kTablaParcelas = 4;
constexpr int16_t kTablaCalles = 5;

struct P {
  double x, y;
};

// Ground height in metres: a hill around its top. The top lies where no
// contour's lowest point falls on a parcel boundary: at a centimetre a unit
// such a contour would run along the boundary for metres.
constexpr P kCima{150, 472};
double Terreno(double x, double y) {
  const double dx = x - kCima.x;
  const double dy = y - kCima.y;
  return 95.0 - 0.00008 * (dx * dx + 1.6 * dy * dy);
}

// Centre line of the river (y for a given x), from x = 180 to the east edge.
double RioY(double x) { return 340 + 14 * std::sin(x / 55.0) + 6 * std::sin(x / 23.0); }

struct Rectangulo {
  double x0, y0, x1, y1;
  bool Contiene(P p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The parts of a polyline inside the rectangle (Liang-Barsky on each
// segment, consecutive pieces joined).
std::vector<std::vector<P>> Recortar(const std::vector<P>& linea, const Rectangulo& r) {
  std::vector<std::vector<P>> partes;
  std::vector<P> actual;
  for (std::size_t i = 0; i + 1 < linea.size(); ++i) {
    const P a = linea[i];
    const P b = linea[i + 1];
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    bool fuera = false;
    for (int k = 0; k < 4 && !fuera; ++k) {
      if (p[k] == 0) {
        fuera = q[k] < 0;
      } else {
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        fuera = t0 > t1;
      }
    }
    if (fuera) {
      if (actual.size() > 1) partes.push_back(actual);
      actual.clear();
      continue;
    }
    const P entrada{a.x + t0 * dx, a.y + t0 * dy};
    const P salida{a.x + t1 * dx, a.y + t1 * dy};
    if (t0 == t1) continue;  // the segment only touches the rectangle
    if (actual.empty() || t0 > 0) {
      if (actual.size() > 1) partes.push_back(actual);
      actual = {entrada};
    }
    actual.push_back(salida);
    if (t1 < 1) {
      if (actual.size() > 1) partes.push_back(actual);
      actual.clear();
    }
  }
  if (actual.size() > 1) partes.push_back(actual);
  // A closed line cut by the rectangle whose start lies inside: its last
  // and first parts are one piece through the start.
  if (partes.size() > 1 && linea.front().x == linea.back().x && linea.front().y == linea.back().y &&
      partes.front().front().x == linea.front().x && partes.front().front().y == linea.front().y &&
      partes.back().back().x == linea.back().x && partes.back().back().y == linea.back().y) {
    partes.back().insert(partes.back().end(), partes.front().begin() + 1, partes.front().end());
    partes.front() = std::move(partes.back());
    partes.pop_back();
  }
  return partes;
}

// A line cut where it crosses the rectangle's boundary, in runs lying inside
// or outside it; consecutive runs share their point on the boundary.
struct Tramo {
  bool dentro;
  std::vector<P> puntos;
};
std::vector<Tramo> PartirPorRectangulo(const std::vector<P>& linea, const Rectangulo& r) {
  std::vector<std::vector<P>> partes{{linea.front()}};
  for (std::size_t i = 0; i + 1 < linea.size(); ++i) {
    const P a = linea[i], b = linea[i + 1];
    std::vector<std::pair<double, P>> cortes;  // (t along the segment, point on the boundary)
    for (double x : {r.x0, r.x1}) {
      if ((a.x - x) * (b.x - x) >= 0) continue;
      const double t = (x - a.x) / (b.x - a.x);
      const P p{x, a.y + t * (b.y - a.y)};
      if (p.y >= r.y0 && p.y <= r.y1) cortes.push_back({t, p});
    }
    for (double y : {r.y0, r.y1}) {
      if ((a.y - y) * (b.y - y) >= 0) continue;
      const double t = (y - a.y) / (b.y - a.y);
      const P p{a.x + t * (b.x - a.x), y};
      if (p.x >= r.x0 && p.x <= r.x1) cortes.push_back({t, p});
    }
    std::sort(cortes.begin(), cortes.end(), [](const auto& u, const auto& v) { return u.first < v.first; });
    for (const auto& corte : cortes) {
      partes.back().push_back(corte.second);
      partes.push_back({corte.second});
    }
    partes.back().push_back(b);
  }
  std::vector<Tramo> tramos;
  for (auto& puntos : partes) {
    const P medio{(puntos[0].x + puntos[1].x) / 2, (puntos[0].y + puntos[1].y) / 2};
    tramos.push_back({r.Contiene(medio), std::move(puntos)});
  }
  return tramos;
}

using Clave = std::pair<double, double>;
Clave ClaveDe(P p) { return {p.x, p.y}; }

// The pieces of a line cut at every inner vertex where `nodos` counts two
// lines or more: lines of a network meet only end to end there.
std::vector<std::vector<P>> PartirEnNodos(const std::vector<P>& linea, const std::map<Clave, int>& nodos) {
  std::vector<std::vector<P>> piezas{{linea.front()}};
  for (std::size_t i = 1; i < linea.size(); ++i) {
    piezas.back().push_back(linea[i]);
    const auto it = nodos.find(ClaveDe(linea[i]));
    if (i + 1 < linea.size() && it != nodos.end() && it->second > 1) piezas.push_back({linea[i]});
  }
  return piezas;
}

// The lines of a network joined where exactly two of them end and nothing
// else meets: each line then runs from node to node.
std::vector<std::vector<P>> UnirEntreNodos(std::vector<std::vector<P>> lineas) {
  for (bool unidas = true; unidas;) {
    unidas = false;
    std::map<Clave, std::vector<std::size_t>> extremos;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
      extremos[ClaveDe(lineas[i].front())].push_back(i);
      extremos[ClaveDe(lineas[i].back())].push_back(i);
    }
    for (const auto& [punto, de] : extremos) {
      if (de.size() != 2 || de[0] == de[1]) continue;
      std::vector<P> a = lineas[de[0]], b = lineas[de[1]];
      if (ClaveDe(a.back()) != punto) std::reverse(a.begin(), a.end());
      if (ClaveDe(b.front()) != punto) std::reverse(b.begin(), b.end());
      a.insert(a.end(), b.begin() + 1, b.end());
      lineas[de[0]] = std::move(a);
      lineas.erase(lineas.begin() + static_cast<std::ptrdiff_t>(de[1]));
      unidas = true;
      break;
    }
  }
  return lineas;
}

// Moves along the edge the end of the line lying on the horizontal edge at
// y; false when neither end lies there.
bool DesplazarExtremo(std::vector<P>& linea, double y, double dx) {
  for (P* p : {&linea.front(), &linea.back()}) {
    if (std::fabs(p->y - y) < 1e-6) {
      p->x += dx;
      return true;
    }
  }
  return false;
}

std::vector<P> Rectangulo4(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

P Centro(const std::vector<P>& anillo) {
  P c{0, 0};
  const std::size_t n = anillo.size() - 1;  // closed: the last point repeats the first
  for (std::size_t i = 0; i < n; ++i) {
    c.x += anillo[i].x;
    c.y += anillo[i].y;
  }
  return {c.x / n, c.y / n};
}

double Area(const std::vector<P>& anillo) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < anillo.size(); ++i) {
    a += anillo[i].x * anillo[i + 1].y - anillo[i + 1].x * anillo[i].y;
  }
  return std::fabs(a) / 2;
}

std::string Romano(int n) {
  static const char* romanos[] = {"", "I", "II", "III", "IV", "V", "VI"};
  return romanos[std::clamp(n, 0, 6)];
}

std::string Codigo6(int codigo) { return vfs::cformat("%06d", codigo); }

// Attribute rows collected while the sheets are drawn.
struct Atributos {
  struct Edificio {
    int mslink, plantas;
    std::string uso, hoja;
  };
  struct Parcela {
    int mslink;
    std::string referencia;
    double superficie;
    std::string hoja;
  };
  std::vector<Edificio> edificios;
  std::vector<Parcela> parcelas;
  std::map<std::string, int> calles;  // name -> mslink
  int Calle(const std::string& nombre) {
    auto it = calles.find(nombre);
    if (it != calles.end()) return it->second;
    const int mslink = static_cast<int>(calles.size()) + 1;
    calles.emplace(nombre, mslink);
    return mslink;
  }
};

// The records of one drawing file.
class Dibujo {
 public:
  void Linea(int codigo, const std::vector<P>& puntos, std::vector<vexo::Link> enlaces = {},
             const double* z_fija = nullptr) {
    std::vector<vexo::Point> pts;
    for (const P& p : puntos) pts.push_back(Punto(p, z_fija ? *z_fija : Terreno(p.x, p.y)));
    Anadir(vexo::kKindLine, codigo, pts, enlaces, {kFecha, kHora, 0}, vexo::point_extents(pts));
  }
  // A line with a height of its own at each point, in metres.
  void Linea(int codigo, const std::vector<P>& puntos, const std::vector<double>& alturas) {
    std::vector<vexo::Point> pts;
    for (std::size_t i = 0; i < puntos.size(); ++i) pts.push_back(Punto(puntos[i], alturas[i]));
    Anadir(vexo::kKindLine, codigo, pts, {}, {kFecha, kHora, 0}, vexo::point_extents(pts));
  }
  void Punto(int codigo, P p) { Linea(codigo, {p}); }
  // A centroid is a text record at its interior point, as the centroid tools
  // write it: its row's mslink when it links to its table, else its code;
  // 5 m high, justification 8.
  void Centroide(int codigo, P p, std::vector<vexo::Link> enlaces = {}) {
    const std::string texto = enlaces.empty() ? Codigo6(codigo) : std::to_string(enlaces[0].mslink);
    Texto(codigo, p, texto, 5.0, 0, 8, std::move(enlaces));
  }
  // size in metres, angle in degrees; text in UTF-8.
  // The text's height is the ground's under it unless given (a spot
  // height's text takes its point's height).
  void Texto(int codigo, P p, const std::string& texto, double tamano, double angulo = 0, int justificacion = 1,
             std::vector<vexo::Link> enlaces = {}, const double* z_fija = nullptr) {
    const std::string bytes = vfs::utf8_to_cp1252(texto);
    std::vector<vexo::Point> pts{Punto(p, z_fija ? *z_fija : Terreno(p.x, p.y))};
    vexo::put_text(pts, bytes);
    const auto size = static_cast<int32_t>(std::lround(tamano * kUnidades));
    const auto grados = static_cast<int32_t>(std::lround(angulo * 100));
    Anadir(vexo::kKindText, codigo, pts, enlaces, {size, justificacion, grados},
           vexo::text_extents(pts[0], size, grados, bytes.size(), !bytes.empty() && bytes[0] == '@'));
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  static vexo::Point Punto(P p, double z) {
    return {static_cast<int32_t>(std::lround((kEsteOrigen + p.x) * kUnidades)),
            static_cast<int32_t>(std::lround((kNorteOrigen - kDesplazamiento + p.y) * kUnidades)),
            static_cast<int32_t>(std::lround(z * kUnidades))};
  }
  void Anadir(char tipo, int codigo, const std::vector<vexo::Point>& pts, const std::vector<vexo::Link>& enlaces,
              std::array<int32_t, 3> palabras, const vexo::Extents& extension) {
    vexo::Header h;
    h.kind = tipo;
    h.status = vexo::kStatusLive;
    vexo::set_code(h, Codigo6(codigo));
    h.point_count = static_cast<uint16_t>(pts.size());
    h.link_count = static_cast<uint8_t>(enlaces.size());
    h.extents = extension;
    for (int i = 0; i < 3; ++i) h.words[i] = palabras[i];
    vexo::encode_record(h, pts, enlaces, bytes_);
  }
  std::vector<unsigned char> bytes_;
};

vexo::Link Enlace(int16_t tabla, int32_t mslink) {
  vexo::Link l;
  l.table = tabla;
  l.mslink = mslink;
  return l;
}

struct Calle {
  std::string nombre;
  std::vector<P> eje;
};

// Streets: horizontal ones run from the first crossing street to the last,
// vertical ones stay within their district and sheet column.
std::vector<Calle> Calles() {
  std::vector<Calle> calles;
  const struct {
    double y;
    const char* nombre;
  } horizontales[] = {{40, "Calle Mayor"},
                      {150, "Calle del Sol"},
                      {260, "Paseo del Río"},
                      {420, "Avenida de la Estación"},
                      {530, "Calle de la Fuente"}};
  // The crossing streets meet the horizontal ones at vertices of theirs: one
  // node, one height.
  const std::vector<double> cruces = {70, 200, 330, 470, 600, 730};
  for (const auto& h : horizontales) {
    std::vector<P> eje;
    for (double x = 80; x <= 720; x += 20) {
      for (double c : cruces) {
        if (c > x - 20 && c < x) eje.push_back({c, h.y});
      }
      eje.push_back({x, h.y});
    }
    eje.push_back({cruces.back(), h.y});
    calles.push_back({h.nombre, eje});
  }
  const char* verticales[] = {"Calle Nueva", "Calle San Roque", "Calle del Molino"};
  for (int columna = 0; columna < 2; ++columna) {
    for (int k = 0; k < 3; ++k) {
      const double x = columna * kAnchoHoja + 70 + 130 * k;
      const std::string nombre = std::string(verticales[k]) + (columna ? " Este" : " Oeste");
      for (const auto& [y0, y1] : {std::pair{40.0, 260.0}, std::pair{420.0, 530.0}}) {
        std::vector<P> eje;
        for (double y = y0; y <= y1 + 1e-9; y += 20) {
          for (const auto& h : horizontales) {
            if (h.y > y - 20 && h.y < y) eje.push_back({x, h.y});
          }
          eje.push_back({x, y});
        }
        if (eje.back().y < y1) eje.push_back({x, y1});
        calles.push_back({nombre, eje});
      }
    }
  }
  return calles;
}

// Brooks coming down from the north into the river, one a sheet: each
// ends on a vertex of the river's centre line.
std::vector<std::vector<P>> Arroyos() {
  std::vector<std::vector<P>> arroyos;
  for (double x : {300.0, 600.0}) {
    std::vector<P> arroyo;
    for (double y = 410; y > RioY(x) + 5; y -= 5) arroyo.push_back({x + 3 * std::sin((410 - y) / 12), y});
    arroyo.push_back({x, RioY(x)});
    arroyos.push_back(arroyo);
  }
  return arroyos;
}

// Blocks between the street axes, inside one sheet each (road edges 6 m from
// the axes).
std::vector<Rectangulo> Manzanas() {
  std::vector<Rectangulo> manzanas;
  const double filas[][2] = {{40, 150}, {150, 260}, {420, 530}};
  for (int columna = 0; columna < 2; ++columna) {
    for (int k = 0; k < 2; ++k) {
      const double x0 = columna * kAnchoHoja + 70 + 130 * k;
      for (const auto& fila : filas) manzanas.push_back({x0 + 6, fila[0] + 6, x0 + 130 - 6, fila[1] - 6});
    }
  }
  return manzanas;
}

// The 1:1000 zone of the sheet with planted errors and the 1:5000
// cartography around it, in metres from the sheet's south-west corner. The
// job's own contours stop 2 m short of the 1:5000 cartography: their ends
// there lie away from every other line.
constexpr Rectangulo kZona1000{270, 80, 350, 240};
constexpr Rectangulo kCartografia5000{240, 40, 380, 280};
constexpr double kHolgura = 2;

Rectangulo EnHoja(const Rectangulo& r, const Hoja& hoja, double margen = 0) {
  return {hoja.x0 + r.x0 - margen, hoja.y0 + r.y0 - margen, hoja.x0 + r.x1 + margen, hoja.y0 + r.y1 + margen};
}

std::vector<std::vector<P>> Curvas(double& primera) {
  // Contours from the lowest whole metre of the land to the hilltop.
  primera = std::ceil(Terreno(800, 0));
  std::vector<std::vector<P>> curvas;
  for (double h = primera; h < 95; h += 1) {
    const double a = std::sqrt((95 - h) / 0.00008);
    const double b = a / std::sqrt(1.6);
    const int n = std::max(36, static_cast<int>(2 * M_PI * a / 5));
    std::vector<P> anillo;
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n;
      anillo.push_back({kCima.x + a * std::cos(t), kCima.y + b * std::sin(t)});
    }
    anillo.push_back(anillo.front());  // closed exactly
    curvas.push_back(anillo);
  }
  return curvas;
}

// A 3-D line on the ground (a break line of the terrain model) that agrees
// with the contours where it crosses them: a vertex at each crossing with
// the contour's height, so that the model's break lines meet at one height.
// A crossing within 2 cm of a vertex gives that vertex the contour's height.
void LineaSobreCurvas(Dibujo& d, int codigo, const std::vector<P>& linea) {
  static double primera = 0;
  static const std::vector<std::vector<P>> curvas = Curvas(primera);
  std::vector<P> puntos;
  std::vector<double> alturas;
  double proxima = NAN;  // the contour height the next vertex takes
  for (std::size_t i = 0; i < linea.size(); ++i) {
    puntos.push_back(linea[i]);
    alturas.push_back(std::isnan(proxima) ? Terreno(linea[i].x, linea[i].y) : proxima);
    proxima = NAN;
    if (i + 1 == linea.size()) break;
    const P a = linea[i], b = linea[i + 1];
    const double largo = std::hypot(b.x - a.x, b.y - a.y);
    std::vector<std::pair<double, double>> cruces;  // place along a-b, height
    for (std::size_t k = 0; k < curvas.size(); ++k) {
      for (std::size_t j = 0; j + 1 < curvas[k].size(); ++j) {
        const P c = curvas[k][j], e = curvas[k][j + 1];
        const double den = (b.x - a.x) * (e.y - c.y) - (b.y - a.y) * (e.x - c.x);
        if (den == 0) continue;
        const double t = ((c.x - a.x) * (e.y - c.y) - (c.y - a.y) * (e.x - c.x)) / den;
        const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) cruces.emplace_back(t, primera + static_cast<double>(k));
      }
    }
    std::sort(cruces.begin(), cruces.end());
    for (const auto& [t, h] : cruces) {
      if (t * largo < 0.02) {
        alturas.back() = h;
      } else if ((1 - t) * largo < 0.02) {
        proxima = h;
      } else {
        puntos.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        alturas.push_back(h);
      }
    }
  }
  d.Linea(codigo, puntos, alturas);
}

// The 1:1000 zone fitted into 1:5000 cartography, for the sheet integration
// control: the zone's limit, contours every metre inside it (an index
// contour every 5 m) and every 5 m in the 1:5000 band around it (an index
// contour every 25 m). Each 5 m contour crosses the limit from one scale
// into the other, ending on it on both sides; nothing else touches the
// limit. Planted error: the first 5 m contour that leaves the zone has no
// 1:5000 continuation there.
void DibujarIntegracion(const Hoja& hoja, const std::vector<std::vector<P>>& curvas, double primera, Dibujo& d) {
  const Rectangulo zona = EnHoja(kZona1000, hoja);
  d.Linea(kLimiteZona1000, Rectangulo4(zona.x0, zona.y0, zona.x1, zona.y1));
  bool plantado = false;
  for (std::size_t i = 0; i < curvas.size(); ++i) {
    const double h = primera + static_cast<double>(i);
    const long metros = std::lround(h);
    const bool cinco = metros % 5 == 0;
    for (const auto& pieza : Recortar(curvas[i], EnHoja(kCartografia5000, hoja))) {
      const std::vector<Tramo> tramos = PartirPorRectangulo(pieza, zona);
      for (const Tramo& tramo : tramos) {
        if (tramo.dentro) {
          d.Linea(cinco ? kCurvaDirectora1000 : kCurvaNormal1000, tramo.puntos, {}, &h);
        } else if (cinco) {
          if (tramos.size() > 1 && !plantado) {  // a run that meets the zone: the planted one
            plantado = true;
            continue;
          }
          d.Linea(metros % 25 == 0 ? kCurvaDirectora5000 : kCurvaNormal5000, tramo.puntos, {}, &h);
        }
      }
    }
  }
}

void DibujarHoja(const Hoja& hoja, Dibujo& d, Atributos& atributos, int& siguiente_parcela) {
  const Rectangulo marco{hoja.x0, hoja.y0, hoja.x0 + kAnchoHoja, hoja.y0 + kAltoHoja};

  // The mapped zone: the sheet's frame and its centroid.
  d.Linea(kLimiteZona, Rectangulo4(marco.x0, marco.y0, marco.x1, marco.y1));
  d.Centroide(kCentroideZona, {marco.x0 + kAnchoHoja / 2 + 7, marco.y0 + kAltoHoja / 2 + 7});
  // The sheet frame, a line that no translation writes; the BCN header
  // takes the sheet's corners from its extents. It begins and ends halfway
  // along the north edge: an end on a corner would be a line arriving
  // there without its continuation in the sheets around.
  const double medio = (marco.x0 + marco.x1) / 2;
  d.Linea(kMarcoHoja, {{medio, marco.y1}, {marco.x1, marco.y1}, {marco.x1, marco.y0}, {marco.x0, marco.y0},
                       {marco.x0, marco.y1}, {medio, marco.y1}});

  // The axes (streets, river and brooks) are one network: each is cut where
  // another meets it, so that axes meet only end to end.
  std::vector<P> eje_rio;
  for (double x = 180; x <= 820; x += 10) eje_rio.push_back({x, RioY(x)});
  std::vector<std::pair<std::string, std::vector<P>>> calles;
  for (const Calle& calle : Calles()) {
    for (auto& pieza : Recortar(calle.eje, marco)) calles.emplace_back(calle.nombre, std::move(pieza));
  }
  const auto rios = Recortar(eje_rio, marco);
  std::vector<std::vector<P>> arroyos;
  for (const auto& arroyo : Arroyos()) {
    for (auto& pieza : Recortar(arroyo, marco)) arroyos.push_back(std::move(pieza));
  }
  std::map<Clave, int> nodos;  // vertex -> the axes through it
  auto cuenta = [&nodos](const std::vector<P>& eje) {
    std::set<Clave> propios;
    for (const P& p : eje) propios.insert(ClaveDe(p));
    for (const Clave& c : propios) ++nodos[c];
  };
  for (const auto& calle : calles) cuenta(calle.second);
  for (const auto& eje : rios) cuenta(eje);
  for (const auto& eje : arroyos) cuenta(eje);

  // Streets: axes linked to their street row, a name label per street piece
  // of the sheet.
  for (const auto& [nombre, pieza] : calles) {
    const int mslink = atributos.Calle(nombre);
    for (const auto& tramo : PartirEnNodos(pieza, nodos)) d.Linea(kEjeCalle, tramo, {Enlace(kTablaCalles, mslink)});
    const P a = pieza.front();
    const P b = pieza.back();
    const double largo = std::hypot(b.x - a.x, b.y - a.y);
    if (largo < 60) continue;
    const double angulo = std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI;
    const double ux = (b.x - a.x) / largo, uy = (b.y - a.y) / largo;
    const P inicio{a.x + ux * (largo / 2 - 20) - uy * 1.2, a.y + uy * (largo / 2 - 20) + ux * 1.2};
    d.Texto(kNombreCalle, inicio, nombre, 2.5, angulo);
  }

  // Blocks, parcels and buildings.
  int manzana = 0;
  for (const Rectangulo& m : Manzanas()) {
    ++manzana;
    if (!marco.Contiene({m.x0, m.y0}) || !marco.Contiene({m.x1, m.y1})) continue;
    LineaSobreCurvas(d, kBordeCalzada, Rectangulo4(m.x0, m.y0, m.x1, m.y1));
    d.Centroide(kCentroideManzana, {(m.x0 + m.x1) / 2, (m.y0 + m.y1) / 2});
    // The parcels fill the block 1 m inside the road edge (the pavement).
    // Their boundaries are one network, each drawn once from node to node
    // (where three boundaries meet): the polygons are built from lines that
    // end where they meet, and no two of them continue each other.
    const Rectangulo lote{m.x0 + 1, m.y0 + 1, m.x1 - 1, m.y1 - 1};
    const int columnas = 3;
    const int filas = 2;
    const double ancho = (lote.x1 - lote.x0) / columnas;
    const double fondo = (lote.y1 - lote.y0) / filas;
    std::vector<std::vector<P>> lindes;
    for (int f = 0; f <= filas; ++f) {
      const double y = lote.y0 + f * fondo;
      for (int c = 0; c < columnas; ++c) lindes.push_back({{lote.x0 + c * ancho, y}, {lote.x0 + (c + 1) * ancho, y}});
    }
    for (int c = 0; c <= columnas; ++c) {
      const double x = lote.x0 + c * ancho;
      for (int f = 0; f < filas; ++f) lindes.push_back({{x, lote.y0 + f * fondo}, {x, lote.y0 + (f + 1) * fondo}});
    }
    for (const auto& linde : UnirEntreNodos(lindes)) d.Linea(kParcela, linde);
    // Centroids, labels and buildings keep their places on the block's
    // thirds and halves.
    const double tercio = (m.x1 - m.x0) / columnas;
    const double mitad = (m.y1 - m.y0) / filas;
    for (int f = 0; f < filas; ++f) {
      for (int c = 0; c < columnas; ++c) {
        const double x0 = m.x0 + c * tercio, y0 = m.y0 + f * mitad;
        const double lx0 = lote.x0 + c * ancho, ly0 = lote.y0 + f * fondo;
        const int numero = siguiente_parcela++;
        const std::string referencia = vfs::cformat("P-%04d", numero);
        atributos.parcelas.push_back(
            {numero, referencia, Area(Rectangulo4(lx0, ly0, lx0 + ancho, ly0 + fondo)), hoja.nombre});
        const P centro = Centro(Rectangulo4(x0, y0, x0 + tercio, y0 + mitad));
        d.Centroide(kCentroideParcela, {centro.x - 8, centro.y - 8}, {Enlace(kTablaParcelas, numero)});
        // Labelled: linked to its row, as "Poner atributos a etiquetas" leaves it.
        d.Texto(kTextoParcela, {centro.x - 12, centro.y - 14}, referencia, 1.8, 0, 1, {Enlace(kTablaParcelas, numero)});

        // The building fronts the street: on the parcel's street side, 3 m in.
        const bool norte = f == filas - 1;
        const double by0 = norte ? y0 + mitad * 0.45 : y0 + 3;
        const double by1 = norte ? y0 + mitad - 3 : y0 + mitad * 0.55;
        const std::vector<P> edificio = Rectangulo4(x0 + 3, by0, x0 + tercio - 3, by1);
        const int plantas = 1 + (numero * 7 + manzana) % 5;
        const char* usos[] = {"Residencial", "Comercial", "Residencial", "Industrial", "Equipamiento"};
        atributos.edificios.push_back({numero, plantas, usos[(numero + manzana) % 5], hoja.nombre});
        d.Linea(kEdificio, edificio);
        const P ce = Centro(edificio);
        d.Centroide(kCentroideEdificio, ce, {Enlace(kTablaEdificios, numero)});
        // Centred (justification 8), as the catalogue's DGN justification 7
        // asks; linked to its building's row, as the enclosure tools link
        // the entities inside a building.
        d.Texto(kTextoPlantas, {ce.x - 1.5, ce.y + 1}, Romano(plantas), 2.0, 0, 8, {Enlace(kTablaEdificios, numero)});
      }
    }
  }

  // River: centre line with heights falling downstream, both banks.
  for (const auto& pieza : rios) {
    for (const auto& tramo : PartirEnNodos(pieza, nodos)) LineaSobreCurvas(d, kEjeRio, tramo);
    std::vector<P> norte, sur;
    for (const P& p : pieza) {
      norte.push_back({p.x, p.y + 7});
      sur.push_back({p.x, p.y - 7});
    }
    LineaSobreCurvas(d, kMargenRio, norte);
    LineaSobreCurvas(d, kMargenRio, sur);
    const P medio = pieza[pieza.size() / 2];
    if (pieza.size() > 10) d.Texto(kToponimo, {medio.x - 10, medio.y - 2}, "Río Verde", 4.0);
  }
  for (const auto& arroyo : arroyos) {
    for (const auto& tramo : PartirEnNodos(arroyo, nodos)) LineaSobreCurvas(d, kEjeRio, tramo);
  }

  // Contours. On the sheet with planted errors the first contour reaching
  // its southern edge ends there 10 mm beside its neighbour's end.
  double primera = 0;
  const auto curvas = Curvas(primera);
  bool desplazada = hoja.activa;
  const Rectangulo hueco = EnHoja(kCartografia5000, hoja, kHolgura);
  for (std::size_t i = 0; i < curvas.size(); ++i) {
    const double h = primera + static_cast<double>(i);
    const int codigo = static_cast<int>(h) % 5 == 0 ? kCurvaDirectora : kCurvaNormal;
    for (auto& pieza : Recortar(curvas[i], marco)) {
      if (!desplazada) desplazada = DesplazarExtremo(pieza, marco.y0, 0.01);
      if (hoja.activa) {
        d.Linea(codigo, pieza, {}, &h);
        continue;
      }
      for (const Tramo& tramo : PartirPorRectangulo(pieza, hueco)) {
        if (!tramo.dentro) d.Linea(codigo, tramo.puntos, {}, &h);
      }
    }
  }
  if (!hoja.activa) DibujarIntegracion(hoja, curvas, primera, d);

  // Spot heights at the street crossings and on the hilltop.
  std::vector<P> cotas{kCima};
  for (double x : {70.0, 200.0, 330.0, 470.0, 600.0, 730.0}) {
    for (double y : {40.0, 150.0, 260.0, 420.0, 530.0}) cotas.push_back({x, y});
  }
  for (const P& c : cotas) {
    if (c.x < marco.x0 || c.x >= marco.x1 || c.y < marco.y0 || c.y >= marco.y1) continue;
    d.Punto(kPuntoAcotado, c);
    const double z = Terreno(c.x, c.y);
    d.Texto(kTextoCota, {c.x + 1.5, c.y + 1.5}, vfs::cformat("%.2f", z), 1.8, 0, 1, {}, &z);
  }

  // District name.
  d.Texto(kToponimo, {hoja.x0 + 150, hoja.y0 + (hoja.y0 < 300 ? 95 : 185)},
          hoja.y0 < 300 ? "Barrio de la Vega" : "Barrio Alto", 5.0);

  // A cutting line drawn last, as a user draws one for "Partir recintos":
  // across the first block and its three southern parcels, ending inside a
  // parcel of the block east of it.
  const Rectangulo cortada = Manzanas().front();
  if (marco.Contiene({cortada.x0, cortada.y0}) && marco.Contiene({cortada.x1, cortada.y1})) {
    d.Linea(kLineaCorte, {{cortada.x0 - 16, cortada.y0 + 39}, {cortada.x1 + 16, cortada.y0 + 39}});
  }
}

// The planted errors of the sheet kept out of the job: one river axis
// outside the mapped zone (its two vertices and its middle), one plant-count
// text outside any building with justification 1 where the catalogue asks
// for a centred one, one spot-height text with no spot point under it, a
// building as digitised before the enclosure tools run: its centroid reads
// the key of its row, `numero`, but links to no row, nor does its
// plant-count text; three surveyed spot heights, each with its height
// text, whose spot-height texts still wait for their heights (at 0); and two
// parcel references as digitised before "Poner atributos a etiquetas" runs,
// without links: the planted building's parcel's (a row of its own, `numero`
// too, its boundary still to be drawn) and one that no row holds; and two
// contours crossing at other heights. (A contour end off its neighbour's at the sheet edge is
// drawn with the contours, and a contour not continued across the 1:1000
// zone's limit with the zone.)
void PlantarErrores(const Hoja& hoja, Dibujo& d, Atributos& atributos, int numero) {
  const double cero = 0;
  d.Linea(kEjeRio, {{hoja.x0 - 50, hoja.y0 - 9}, {hoja.x0 - 10, hoja.y0 - 9}}, {}, &cero);
  d.Texto(kTextoPlantas, {hoja.x0, hoja.y0}, "III", 2.0, 0, 1);
  const double z = 50;
  d.Texto(kTextoCota, {hoja.x0 + 20, hoja.y0 + 20}, "50.00", 1.8, 0, 1, {}, &z);
  const std::vector<P> edificio = Rectangulo4(hoja.x0 + 40, hoja.y0 + 100, hoja.x0 + 64, hoja.y0 + 112);
  const int plantas = 2;
  atributos.edificios.push_back({numero, plantas, "Residencial", hoja.nombre});
  d.Linea(kEdificio, edificio);
  const P ce = Centro(edificio);
  d.Texto(kCentroideEdificio, ce, std::to_string(numero), 5.0, 0, 8);
  d.Texto(kTextoPlantas, {ce.x - 1.5, ce.y + 1}, Romano(plantas), 2.0, 0, 8);
  const std::string referencia = vfs::cformat("P-%04d", numero);
  atributos.parcelas.push_back({numero, referencia, 40.0 * 30.0, hoja.nombre});
  d.Texto(kTextoParcela, {hoja.x0 + 44, hoja.y0 + 94}, referencia, 1.8);
  d.Texto(kTextoParcela, {hoja.x0 + 80, hoja.y0 + 94}, vfs::cformat("P-%04d", numero + 1), 1.8);
  // Short, between the 79 m and 80 m contours, so that they cross only
  // each other.
  const double setenta_y_ocho = 78, setenta_y_nueve = 79;
  d.Linea(kCurvaNormal, {{hoja.x0 + 68, hoja.y0 + 212}, {hoja.x0 + 72, hoja.y0 + 216}}, {}, &setenta_y_ocho);
  d.Linea(kCurvaNormal, {{hoja.x0 + 68, hoja.y0 + 216}, {hoja.x0 + 72, hoja.y0 + 212}}, {}, &setenta_y_nueve);
  for (const P& c : {P{100, 50}, P{150, 40}, P{200, 60}}) {
    const P p{hoja.x0 + c.x, hoja.y0 + c.y};
    const double z = Terreno(p.x, p.y);
    d.Punto(kPuntoAcotado, p);
    d.Texto(kCota, p, vfs::cformat("%.2f", z), 1.8, 0, 1, {}, &z);
    d.Texto(kTextoCota, {p.x + 1.5, p.y + 1.5}, vfs::cformat("%.2f", z), 1.8, 0, 1, {}, &cero);
  }
}

// Lines the geometric control's editing stages mend, on the sheet with
// planted errors away from everything else there: a level bank in two
// pieces and a 10 cm dangling piece off it, a contour 10 cm off its
// interval, a bank rising 5 cm downstream, two river axes crossing without a
// node, and a 3DT line 10 cm above the contour whose vertex it crosses.
void PlantarEdicion(const Hoja& hoja, Dibujo& d) {
  auto en = [&hoja](double x, double y) { return P{hoja.x0 + x, hoja.y0 + y}; };
  const P margen = en(130, 175);
  const double llana = Terreno(margen.x, margen.y);
  d.Linea(kMargenRio, {en(120, 175), margen}, {}, &llana);
  d.Linea(kMargenRio, {margen, en(140, 177)}, {}, &llana);
  d.Linea(kMargenRio, {en(135, 176), en(135, 176.1)}, {}, &llana);
  // Between the 86 m and 87 m contours.
  const double fuera = 86.1;
  d.Linea(kCurvaNormal, {en(115, 128), en(125, 128)}, {}, &fuera);
  const P orilla = en(120, 200);
  const double z = Terreno(orilla.x, orilla.y);
  d.Linea(kMargenRio, {orilla, en(122, 200)}, std::vector<double>{z, z + 0.05});
  const P cruce = en(180, 280);
  const double llano = Terreno(cruce.x, cruce.y);
  d.Linea(kEjeRio, {en(160, 280), en(200, 280)}, {}, &llano);
  d.Linea(kEjeRio, {en(180, 270), en(180, 290)}, {}, &llano);
  double primera = 0;
  const auto curvas = Curvas(primera);
  const Rectangulo zona = EnHoja({120, 220, 220, 260}, hoja);
  for (std::size_t i = 0; i < curvas.size(); ++i) {
    const double h = primera + static_cast<double>(i);
    if (std::lround(h) % 5 == 0) continue;
    for (const P& v : curvas[i]) {
      if (!zona.Contiene(v)) continue;
      const double encima = h + 0.1;
      d.Linea(kLinea3DT, {{v.x - 0.5, v.y - 0.5}, {v.x + 0.5, v.y + 0.5}}, {}, &encima);
      return;
    }
  }
}

bool GuardarAtributos(const std::string& ruta, const Atributos& atributos, std::string& error) {
  jet::Connection bd;
  if (!bd.open_file(ruta)) {
    error = bd.error();
    return false;
  }
  jet::Transaction transaccion(bd);
  for (const auto& e : atributos.edificios) {
    if (!bd.execute("INSERT INTO Edificios (mslink, Plantas, Uso, Hoja) VALUES (?1, ?2, ?3, ?4)",
                    {e.mslink, e.plantas, e.uso, e.hoja})) {
      error = bd.error();
      return false;
    }
  }
  for (const auto& p : atributos.parcelas) {
    // tmapa: the label text of the parcel, its reference ("Poner atributos a etiquetas").
    if (!bd.execute("INSERT INTO Parcelas (mslink, Referencia, Superficie, Hoja, tmapa) VALUES (?1, ?2, ?3, ?4, ?2)",
                    {p.mslink, p.referencia, std::round(p.superficie * 10) / 10, p.hoja})) {
      error = bd.error();
      return false;
    }
  }
  for (const auto& [nombre, mslink] : atributos.calles) {
    if (!bd.execute("INSERT INTO Calles (mslink, Nombre) VALUES (?1, ?2)", {mslink, nombre})) {
      error = bd.error();
      return false;
    }
  }
  if (!transaccion.commit()) {
    error = transaccion.error();
    return false;
  }
  return true;
}

}  // namespace

std::vector<Hoja> Hojas() {
  return {{"E1-43000-58000-11", 0, 0, true},
          {"E1-43040-58000-12", kAnchoHoja, 0, true},
          {"E1-43000-58030-21", 0, kAltoHoja, true},
          {"E1-43040-58030-22", kAnchoHoja, kAltoHoja, true},
          {"E1-43000-58060-31", 0, 2 * kAltoHoja, false}};
}

bool CrearHojas(const std::string& carpeta, const std::string& atributos_bd, std::string& error) {
  Atributos atributos;
  int siguiente_parcela = 1;
  for (const Hoja& hoja : Hojas()) {
    Dibujo dibujo;
    DibujarHoja(hoja, dibujo, atributos, siguiente_parcela);
    if (!hoja.activa) {
      PlantarErrores(hoja, dibujo, atributos, siguiente_parcela);
      PlantarEdicion(hoja, dibujo);
    }
    const std::string ruta = carpeta + "/hojas/" + hoja.nombre + ".bin";
    const std::vector<unsigned char>& bytes = dibujo.Bytes();
    if (!EscribirFichero(ruta, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error)) return false;
  }
  return GuardarAtributos(atributos_bd, atributos, error);
}

}  // namespace demo
