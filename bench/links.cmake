# Libraries of each benchmark, one line per benchmark.
target_link_libraries(bench_carga_vexo PRIVATE diredazivu_core)
