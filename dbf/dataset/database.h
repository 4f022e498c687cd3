#pragma once
// The connection component: names the data directory of its tables and can force them exclusive or
// read-only. Switching the school year only changes DatabaseName; open tables stay on their files.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dataset/dataset.h"

namespace jidelna {

class TDsDbfTable;
class TDsDbHandle;

class TDsDatabase : public TComponent {
 public:
  using TNotifyEvent = std::function<void(TDsDatabase&)>;

  TDsDatabase();
  ~TDsDatabase() override;
  TDsDatabase(const TDsDatabase&) = delete;
  TDsDatabase& operator=(const TDsDatabase&) = delete;

  // Connecting needs a DatabaseName ("Database name missing"); disconnecting closes every table.
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  bool Connected() const { return handle_ != nullptr; }
  void SetConnected(bool connected);

  // The data directory, written the Windows way ("data20122013\") or as a local path; relative to the
  // working directory.
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);

  // Changing either disconnects first (closing all tables); tables whose Exclusive / ReadOnly is set
  // afterwards take true whatever they ask for.
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // The tables that name this connection, in the order they registered.
  const std::vector<TDsDbfTable*>& DataSets() const { return dataSets_; }

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

 private:
  friend class TDsDbfTable;
  void Register(TDsDbfTable* table);
  void Unregister(TDsDbfTable* table);

  std::string databaseName_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  std::unique_ptr<TDsDbHandle> handle_;
  std::vector<TDsDbfTable*> dataSets_;
};

}  // namespace jidelna
