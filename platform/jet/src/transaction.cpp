// Transactions as savepoints, so that they may nest.
#include "jet/transaction.h"

#include <sqlite3.h>

#include "jet/connection.h"

namespace jet {

// Guards a unit of work: the constructor opens a savepoint, commit releases it, and the destructor
// rolls back what was not committed. Nested objects share one savepoint name, which works because
// SQLite resolves it to the newest, so they must end in reverse order. The connection has to
// outlive the object.
Transaction::Transaction(Connection& connection, Lock lock) : connection_(connection) {
  if (connection_.handle() == nullptr) {
    error_ = "no database open";
    return;
  }
  // A savepoint outside any transaction begins a deferred one.
  if (lock == Lock::Immediate && sqlite3_get_autocommit(connection_.handle()) != 0) {
    if (!connection_.execute("BEGIN IMMEDIATE")) {
      error_ = connection_.error();
      return;
    }
    outermost_ = true;
  }
  active_ = connection_.execute("SAVEPOINT jet_transaccion");
  if (active_) return;
  error_ = connection_.error();
  if (outermost_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  outermost_ = false;
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
  if (!active_) {
    if (error_.empty()) error_ = "no transaction";
    return false;
  }
  if (!connection_.execute("RELEASE jet_transaccion") || (outermost_ && !connection_.execute("COMMIT"))) {
    // Copied before rollback runs further statements.
    error_ = connection_.error();
    rollback();
    return false;
  }
  active_ = false;
  outermost_ = false;
  return true;
}

void Transaction::rollback() {
  if (!active_) return;
  // Cleared first, so that the destructor does not roll back a second time.
  active_ = false;
  // ROLLBACK TO undoes the work; RELEASE then ends the savepoint.
  sqlite3* db = connection_.handle();
  if (db == nullptr) return;
  sqlite3_exec(db, "ROLLBACK TO jet_transaccion", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "RELEASE jet_transaccion", nullptr, nullptr, nullptr);
  // Covers a COMMIT that failed after the savepoint was released: the two statements above then
  // find no savepoint of this object, and the transaction is still open.
  if (outermost_ && sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  outermost_ = false;
}

}  // namespace jet
