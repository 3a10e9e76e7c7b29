// Calls that read text inputs and terrain models, two at once on two threads
// of one process: on two sheets, and twice on one drawing. Each call gives
// the status, count and output it gives alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mdt/mdt.h"
#include "mdt_prueba.h"
#include "red_prueba.h"
#include "texto/texto_entrada.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::linea;
using red_prueba::lista;

// Runs cuerpo(0) and cuerpo(1) on two threads released together.
template <typename Cuerpo>
void a_la_vez(Cuerpo&& cuerpo) {
  testsupport::run_at_once({[&] { cuerpo(0); }, [&] { cuerpo(1); }});
}

TEST(LeeListaCodigosHilos, TwoReadersAtOnceEachReadTheirWholeList) {
  testsupport::TempDir dir;
  std::vector<int32_t> esperadas[2];
  std::string rutas[2];
  for (int k = 0; k < 2; ++k) {
    std::string t;
    for (int i = 0; i < 1000; ++i) {
      esperadas[k].push_back(100000 * (k + 1) + 7 * i);
      t += std::to_string(esperadas[k].back()) + " " + std::to_string(i) + "\n";
    }
    rutas[k] = dir.file("lista" + std::to_string(k) + ".txt");
    testsupport::write_file(rutas[k], t);
  }
  int malas[2] = {0, 0};
  a_la_vez([&](int k) {
    for (int vuelta = 0; vuelta < 200; ++vuelta) {
      std::vector<int32_t> codigos;
      if (lee_lista_codigos(rutas[k].c_str(), codigos) != 0 || codigos != esperadas[k]) ++malas[k];
    }
  });
  EXPECT_EQ(malas[0], 0);
  EXPECT_EQ(malas[1], 0);
}

// What a call gives: its status, its count and what it writes (task items,
// the drawing rewritten, the output drawing).
struct Resultado {
  int32_t estado = -1;
  int32_t cuenta = -1;
  std::string salida;
  bool operator==(const Resultado&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Resultado& r) {
  return os << "estado " << r.estado << ", cuenta " << r.cuenta << ", " << r.salida.size() << " bytes";
}

std::string p3(int32_t x, int32_t y, int32_t z) {
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

// A sheet over a grid model of 80 x 80 cells of 100 units whose heights
// depend on the seed, with lines of codes 10 and 20 of 2 to 8 points on it
// (some off the model), spot heights of code 30 (the model PtCurvas builds),
// and a parameter file that moves some vertices.
struct Hoja {
  Dibujo d;
  mdt::Model m;
  std::string modelo, cae, sube, cotas, parametros;

  explicit Hoja(unsigned semilla) : d(lineas(semilla)) {
    m = mdt_prueba::rejilla(80, 100, 0, 0, [semilla](int32_t x, int32_t y) {
      return static_cast<int32_t>((x * (31 + semilla) + y * 17 + x * y / 97) % 5003);
    });
    modelo = d.dir.file("m.mdt");
    mdt_prueba::escribe(modelo, m);
    cae = lista(d, {10}, "cae.tab");
    sube = lista(d, {20}, "sube.tab");
    cotas = lista(d, {30}, "cotas.tab");
    std::string t;
    for (std::size_t k = semilla % 7; k < m.vertices.size(); k += 53) {
      const mdt::Vertex& v = m.vertices[k];
      t += p3(v.x, v.y, static_cast<int32_t>(k + 1)) + " " + std::to_string(v.x + 31) + " " +
           std::to_string(v.y - 23) + "\n";
    }
    parametros = d.escribe("p.txt", t);
  }

  static std::string lineas(unsigned semilla) {
    std::mt19937 azar(semilla);
    std::uniform_int_distribution<int32_t> dentro(-300, 8300), altura(0, 6000), puntos(2, 8);
    std::string t;
    for (int i = 0; i < 1500; ++i) {
      std::vector<std::string> p;
      for (int k = puntos(azar); k > 0; --k) p.push_back(p3(dentro(azar), dentro(azar), altura(azar)));
      t += linea(i % 3 == 0 ? "20" : "10", p);
    }
    for (int32_t x = 0; x <= 8000; x += 250)
      for (int32_t y = 0; y <= 8000; y += 250) t += linea("30", {p3(x + (y / 250) % 7, y, altura(azar))});
    return t;
  }
};

const int32_t kUnidades = 1000, kDesplazamiento = 0;

Resultado talud(const Hoja& h, const std::string& dibujo, const std::string& nombre) {
  const std::string tareas = h.d.dir.file(nombre + ".task.xml");
  const int32_t minima = 50;
  Resultado r;
  r.estado = PatronTalud(dibujo.c_str(), h.modelo.c_str(), h.cae.c_str(), h.sube.c_str(), tareas.c_str(), &r.cuenta,
                         &kUnidades, &kDesplazamiento, &minima);
  r.salida = red_prueba::items(tareas, dibujo);
  return r;
}

Resultado proyecta(const Hoja& h, const std::string& dibujo, const std::string&) {
  Resultado r;
  r.estado = ProyectarSobreMDT(dibujo.c_str(), h.cae.c_str(), h.modelo.c_str());
  r.salida = testsupport::read_file(dibujo);
  return r;
}

Resultado estira(const Hoja& h, const std::string& dibujo, const std::string& nombre) {
  const std::string salida = h.d.dir.file(nombre + ".bin");
  Resultado r;
  r.estado = BinTrans(h.parametros.c_str(), h.modelo.c_str(), dibujo.c_str(), salida.c_str(), 7);
  r.salida = testsupport::read_file(salida);
  return r;
}

Resultado curvas(const Hoja& h, const std::string& dibujo, const std::string& nombre) {
  const std::string tareas = h.d.dir.file(nombre + ".task.xml");
  const int32_t tolerancia = 200;
  Resultado r;
  r.estado = PtCurvas(dibujo.c_str(), h.cotas.c_str(), h.cae.c_str(), tareas.c_str(), &r.cuenta, &kUnidades,
                      &kDesplazamiento, &tolerancia);
  r.salida = red_prueba::items(tareas, dibujo);
  return r;
}

using Llamada = Resultado (*)(const Hoja&, const std::string&, const std::string&);

struct CasoLlamada {
  const char* nombre;
  Llamada llamada;
  bool reescribe;  // the call rewrites the drawing: each call of one drawing gets a copy
};

class LlamadasMdtHilos : public testing::TestWithParam<CasoLlamada> {};

// Each call alone, then two at once on the two sheets, then two at once on
// the first sheet's drawing (for a call that rewrites it, on two copies of
// it), for a few rounds.
TEST_P(LlamadasMdtHilos, TwoCallsAtOnceGiveWhatEachGivesAlone) {
  const CasoLlamada& c = GetParam();
  Hoja hojas[2] = {Hoja(3), Hoja(8)};
  const std::string original[2] = {hojas[0].d.bytes(), hojas[1].d.bytes()};
  // Call n on sheet `hoja` reads its drawing, or, when the call rewrites
  // it, copy n of it, restored first; its outputs are named after n.
  const auto llama = [&](int hoja, int n) {
    std::string dibujo = hojas[hoja].d.ruta;
    if (c.reescribe) {
      dibujo = hojas[hoja].d.dir.file("copia" + std::to_string(n) + ".bin");
      testsupport::write_file(dibujo, original[hoja]);
    }
    return c.llamada(hojas[hoja], dibujo, "salida" + std::to_string(n));
  };
  const Resultado solos[2] = {llama(0, 0), llama(1, 0)};
  for (const Resultado& r : solos) {
    EXPECT_EQ(r.estado, 0);
    EXPECT_FALSE(r.salida.empty());
  }
  for (int vuelta = 0; vuelta < 3; ++vuelta) {
    SCOPED_TRACE(vuelta);
    Resultado a_la_par[2];
    a_la_vez([&](int k) { a_la_par[k] = llama(k, 0); });
    EXPECT_EQ(a_la_par[0], solos[0]);
    EXPECT_EQ(a_la_par[1], solos[1]);
    a_la_vez([&](int k) { a_la_par[k] = llama(0, k); });
    EXPECT_EQ(a_la_par[0], solos[0]);
    EXPECT_EQ(a_la_par[1], solos[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Exportaciones, LlamadasMdtHilos,
                         testing::Values(CasoLlamada{"PatronTalud", talud, false},
                                         CasoLlamada{"ProyectarSobreMDT", proyecta, true},
                                         CasoLlamada{"BinTrans", estira, false},
                                         CasoLlamada{"PtCurvas", curvas, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
