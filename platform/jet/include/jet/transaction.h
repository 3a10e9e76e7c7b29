// A transaction that is rolled back unless committed.
#pragma once
#include <string>

namespace jet {

class Connection;

class Transaction {
 public:
  // Begins a transaction; active() tells whether it began.
  explicit Transaction(Connection& connection);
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
  std::string error_;
};

}  // namespace jet
