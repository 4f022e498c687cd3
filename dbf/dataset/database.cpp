/*
 * Holds the database directory name, the connection handle made from it and the tables registered
 * on it. Connecting makes the handle and runs the optional hooks around it; disconnecting closes
 * every registered table before dropping the handle. Changing exclusivity or read-only mode
 * disconnects first, and reconnecting is left to the caller.
 */
#include "dbf/dataset/database.h"

#include <algorithm>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/engine.h"

namespace jidelna {

TDsDatabase::TDsDatabase() = default;

TDsDatabase::~TDsDatabase() {
  try {
    SetConnected(false);
  } catch (...) {
    // Closing tables while the program ends must not throw out of a destructor.
  }
  // Clears each table's back pointer, so tables that outlive the database do not reach it.
  for (TDsDbfTable* table : dataSets_) table->database_ = nullptr;
}

void TDsDatabase::SetConnected(bool connected) {
  // Hooks run only on a real change of state.
  if (connected == Connected()) return;
  if (connected) {
    if (BeforeConnect) BeforeConnect(*this);
    // An empty name is refused through DatabaseError before any handle is made.
    if (databaseName_.empty()) DatabaseError("Database name missing", this);
    handle_ = std::make_unique<TDsDbHandle>(databaseName_);
    if (AfterConnect) AfterConnect(*this);
  } else {
    if (BeforeDisconnect) BeforeDisconnect(*this);
    // Works on a copy, since tables may unregister while they close and change `dataSets_` during
    // the loop.
    std::vector<TDsDbfTable*> tables = dataSets_;
    for (TDsDbfTable* table : tables) table->Close();
    handle_.reset();
    if (AfterDisconnect) AfterDisconnect(*this);
  }
}

void TDsDatabase::SetDatabaseName(const std::string& name) {
  if (name == databaseName_) return;
  databaseName_ = name;
  // Open tables stay on their files; the ones opened from now on use the new directory.
  if (handle_) handle_ = std::make_unique<TDsDbHandle>(name);
}

void TDsDatabase::SetExclusive(bool exclusive) {
  if (exclusive == exclusive_) return;
  // The new mode applies only to a later connection.
  SetConnected(false);
  exclusive_ = exclusive;
}

void TDsDatabase::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  SetConnected(false);
  readOnly_ = readOnly;
}

void TDsDatabase::Register(TDsDbfTable* table) {
  // Registering the same table twice keeps one entry.
  if (std::find(dataSets_.begin(), dataSets_.end(), table) == dataSets_.end()) dataSets_.push_back(table);
}

void TDsDatabase::Unregister(TDsDbfTable* table) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), table), dataSets_.end());
}

}  // namespace jidelna
