// Transactions as savepoints, so that they may nest.
#include "jet/transaction.h"

#include <sqlite3.h>

#include "jet/connection.h"

namespace jet {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  if (connection_.handle() == nullptr) {
    error_ = "no database open";
    return;
  }
  active_ = connection_.execute("SAVEPOINT jet_transaccion");
  if (!active_) error_ = connection_.error();
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
  if (!active_) {
    if (error_.empty()) error_ = "no transaction";
    return false;
  }
  if (!connection_.execute("RELEASE jet_transaccion")) {
    error_ = connection_.error();
    rollback();
    return false;
  }
  active_ = false;
  return true;
}

void Transaction::rollback() {
  if (!active_) return;
  active_ = false;
  // ROLLBACK TO undoes the work; RELEASE then ends the savepoint.
  sqlite3* db = connection_.handle();
  if (db == nullptr) return;
  sqlite3_exec(db, "ROLLBACK TO jet_transaccion", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "RELEASE jet_transaccion", nullptr, nullptr, nullptr);
}

}  // namespace jet
