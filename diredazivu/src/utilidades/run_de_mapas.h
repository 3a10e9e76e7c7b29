// What the maps of one translation run share, so that a run of many maps
// does its reading once: the attribute tables read whole (those without an
// index on mslink), and the folders listed, and the sets a killed run left
// in them settled, once a run; and what the run has for the log of the map
// it translates (a folder without locks said once a run), which each map
// takes into its own. Names a folder gains after it was listed are
// not seen: the run's maps create no case variant of one another's files.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "bd/filas_por_mslink.h"
#include "vfs/paths.h"

struct RunDeMapas {
  explicit RunDeMapas(CFilasPorMslink& f) : filas(f) {}
  CFilasPorMslink& filas;
  vfs::Notices avisos;
  vfs::FolderNames carpetas{&avisos};  // they carry the run's notices
  std::set<std::string> recuperadas;  // folders whose sets were settled
  // Saves the maps whose saves wait (a run that saves maps together): true
  // when one waited, and so held its files. Null when none can wait.
  std::function<bool()> guarda_pendientes;
};
