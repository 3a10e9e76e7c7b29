# Libraries of each benchmark, one line per benchmark.
target_link_libraries(bench_carga_vexo PRIVATE diredazivu_core)
target_link_libraries(bench_nodalex PRIVATE nodalexdll_core)
target_include_directories(bench_nodalex PRIVATE ${CMAKE_SOURCE_DIR}/nodalexdll/tests)
target_link_libraries(bench_cambios PRIVATE diredazivu_core)
target_link_libraries(bench_bd_listados PRIVATE diredazivu_core jet_fixtures)
target_link_libraries(bench_bd_altas PRIVATE diredazivu_core jet_fixtures)
