// A diner whose deletion a full disk stopped once it had begun: the record names him, none of his rows is
// deleted yet, and the next start or deletion would finish it. Nothing else may hold the diner table.
#pragma once
#include <gtest/gtest.h>

#include "app/diners/diner_card.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"

namespace jidelna::test {

inline void LeaveDeletionPending(TDsDatabase& database, int id) {
  TDsDbfTable zaci;
  zaci.SetDatabase(&database);
  zaci.SetTableName(TableFileName(CanteenTable::Zaci));
  zaci.Open();
  DinerCard card(database, zaci, 1, 2008, 2009);
  card.Load(id);
  {
    FailingFileSystem disk(CurrentFileSystem());
    ScopedFileSystem scope(disk);
    disk.FailWrite(2);  // the first write after the record
    EXPECT_ANY_THROW(card.Delete());
  }
  card.Close();
  ASSERT_EQ(PendingDiners(database).size(), 1u);
  ASSERT_EQ(PendingDiners(database)[0].id, id);
}

}  // namespace jidelna::test
