// A transaction that is rolled back unless committed.
#pragma once
#include <string>

namespace jet {

class Connection;

class Transaction {
 public:
  // Deferred: the database is locked at the first write, so what was read
  // before it may have changed by then. Immediate: the write lock is taken
  // at once (waiting as the connection's busy timeout says), so that a value
  // read inside the transaction and then written back (a largest key plus
  // one) stays true until the commit. Inside an open transaction both nest.
  enum class Lock { Deferred, Immediate };
  // Begins a transaction; active() tells whether it began.
  explicit Transaction(Connection& connection, Lock lock = Lock::Deferred);
  ~Transaction();  // rolls back when still active
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool active() const { return active_; }
  // Commits. False when it failed (the transaction is then rolled back).
  bool commit();
  // Rolls back now.
  void rollback();
  const std::string& error() const { return error_; }

 private:
  Connection& connection_;
  bool active_ = false;
  bool outermost_ = false;  // began with BEGIN IMMEDIATE: ends with COMMIT or ROLLBACK
  std::string error_;
};

}  // namespace jet
