// The reference triangulator of the terrain-model benchmarks and their
// report of ratios: CGAL's constrained Delaunay triangulation of numbered
// points and segments between them, and a console reporter that keeps each
// run's time so that a benchmark can print ratios after its table.
#pragma once
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cgal_mdt {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
// The constrained triangulation numbers its vertices, so that segments are
// inserted between vertex handles without locating their ends again.
using VerticeR = CGAL::Triangulation_vertex_base_with_info_2<std::size_t, K, CGAL::Triangulation_vertex_base_2<K>>;
using CaraR = CGAL::Constrained_triangulation_face_base_2<K>;
using Restringida = CGAL::Constrained_Delaunay_triangulation_2<
    K, CGAL::Triangulation_data_structure_2<VerticeR, CaraR>, CGAL::Exact_predicates_tag>;

using Numerado = std::pair<K::Point_2, std::size_t>;  // a point and its number, 0, 1, 2...
using Segmento = std::pair<std::size_t, std::size_t>;  // two points by number

// Inserts the points into t, then the segments as constraints.
inline void Construye(Restringida& t, const std::vector<Numerado>& todos, const std::vector<Segmento>& segmentos) {
  t.insert(todos.begin(), todos.end());
  // Points at one position share a vertex: the handle of each number.
  std::vector<Restringida::Vertex_handle> v(todos.size());
  for (auto it = t.finite_vertices_begin(); it != t.finite_vertices_end(); ++it) v[it->info()] = it;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == Restringida::Vertex_handle())
      v[i] = t.insert(todos[i].first, i > 0 ? v[i - 1]->face() : Restringida::Face_handle());
  for (const auto& [a, b] : segmentos)
    if (v[a] != v[b]) t.insert_constraint(v[a], v[b]);
}

// Keeps each benchmark's time, by name without its iteration suffix: the
// single run's, or with repetitions the median of the repetitions (the
// median aggregate where only aggregates are reported).
class Informe : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      std::string nombre = r.benchmark_name();
      nombre = nombre.substr(0, nombre.find("/iterations"));
      if (r.run_type == Run::RT_Iteration) {
        std::vector<double>& v = repeticiones_[nombre];
        std::vector<double>& c = repeticionesCpu_[nombre];
        v.push_back(r.GetAdjustedRealTime());
        c.push_back(r.GetAdjustedCPUTime());
        tiempos[nombre] = Mediana(v);
        tiemposCpu[nombre] = Mediana(c);
      } else if (r.aggregate_name == "median" && repeticiones_.count(nombre) == 0) {
        tiempos[nombre] = r.GetAdjustedRealTime();
        tiemposCpu[nombre] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Medians of the repetitions by benchmark name: wall-clock time, and the
  // processor time of the benchmark's thread (no waiting for the disk).
  std::map<std::string, double> tiempos, tiemposCpu;

 private:
  static double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
  }
  std::map<std::string, std::vector<double>> repeticiones_, repeticionesCpu_;
};

}  // namespace cgal_mdt
