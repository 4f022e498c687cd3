#pragma once
// A program folder (jidelna.ini and the school year 2008-2009) as the working directory, a folder for the
// backups beside it, a fixed day, and readers of the archives written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tools/lib/installation.h"

namespace jidelna::testing_backup {

namespace fs = std::filesystem;

struct ArchiveEntry {
  std::string bytes;
  std::time_t mtime = 0;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::time_t FileTime(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mtime;
}

// The entries of an archive by name, read with libzip; empty when it cannot be opened.
inline std::map<std::string, ArchiveEntry> ReadArchive(const fs::path& path) {
  std::map<std::string, ArchiveEntry> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    ArchiveEntry entry;
    entry.mtime = stat.mtime;
    entry.bytes.resize(stat.size);
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    if (file) {
      zip_fread(file, entry.bytes.data(), stat.size);
      zip_fclose(file);
    }
    entries[stat.name] = entry;
  }
  zip_close(archive);
  return entries;
}

// The names that "unzip -Z1" lists, in archive order.
inline std::vector<std::string> UnzipList(const fs::path& path) {
  std::vector<std::string> names;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("unzip -Z1 '" + path.string() + "' 2>&1").c_str(), "r"),
                                             ::pclose);
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    names.push_back(name);
  }
  return names;
}

// The names in a folder, in name order.
inline std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BackupFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("backup_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    program_ = root_ / "jidelna";
    target_ = root_ / "zaloha";
    fs::create_directories(target_);
    MakeInstallation(program_);
    fs::current_path(program_);
    // Files of their own dates (even seconds: ZIP keeps two-second steps), a file and a folder that are
    // no tables, and a table whose extension is written in capitals.
    std::ofstream("data20082009/poznamka.txt") << "no table";
    fs::create_directories("data20082009/stare");
    std::ofstream("data20082009/stare/zaci.dbf") << "older table";
    std::ofstream("data20082009/NAVIC.DBF", std::ios::binary) << std::string("\x03\r\n\0\x1A", 5);
    std::time_t date = 1262340000;  // 2010-01-01, give or take the time zone
    for (const auto& entry : fs::directory_iterator("data20082009")) {
      SetFileTime(entry.path(), date);
      date += 86400 + 3600 * 2 + 60 * 7 + 4;
    }
    SetFileTime("jidelna.ini", date);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }

  static void SetFileTime(const fs::path& path, std::time_t moment) {
    timespec times[2] = {{moment, 0}, {moment, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  // The files the backup must hold: every table of the year and the settings file.
  static std::vector<fs::path> ExpectedSources() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator("data20082009")) {
      std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".dbf" || ext == ".DBF")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    files.push_back("jidelna.ini");
    return files;
  }

  FixedClock clock_{EncodeDateTime(2013, 3, 5, 10, 15, 0)};
  fs::path previous_;
  fs::path root_;
  fs::path program_;
  fs::path target_;
};

}  // namespace jidelna::testing_backup
