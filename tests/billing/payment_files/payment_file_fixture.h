#pragma once
// What the payment-file tests read back: a written file's bytes, the bytes of lines as the program writes
// them (CR LF after each), the names in a folder, everything the payment files wrote; and the feed emptied.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/dataset/dataset_dbf.h"

namespace jidelna::billing_test {

inline std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// File names, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file the payment files write under the working folder ("out", "kb", "slo") with its bytes, and the
// feed's bytes under "feed".
inline std::map<std::string, std::string> PaymentFilesWritten(const std::filesystem::path& feed) {
  std::map<std::string, std::string> files;
  for (const char* folder : {"out", "kb", "slo"})
    if (std::filesystem::is_directory(folder))
      for (const auto& e : std::filesystem::directory_iterator(folder)) files[e.path().string()] = Bytes(e.path());
  files["feed"] = Bytes(feed);
  return files;
}

// Leaves DISKETA.DBF of the data folder without rows.
inline void EmptyFeed(TDsDatabase& db) {
  TDsDbfTable t;
  t.SetDatabase(&db);
  t.SetTableName("DISKETA.DBF");
  t.SetExclusive(true);
  t.Open();
  t.EmptyTable();
}

}  // namespace jidelna::billing_test
