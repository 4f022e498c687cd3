#pragma once
// The billing fixture as the billing windows see it: the school's folder as the working directory (where
// the templates and the export program lie), the calculation window, the class list, and the windows shown
// modally answered by the test: the calculation runs at once, a preview hands over its text.
#include <QDialog>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/masterdata/tftridy.h"
#include "billing/calculation/tfdisketa.h"
#include "billing_fixture.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/data_controls/db_grid.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_layout.h"
#include "platform/sql_memtable.h"

namespace jidelna::billing_test {

class BillingWindowTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    engine_ = std::make_unique<TFdisketa>(db_, [this] { return env_; });
    classList_ = std::make_unique<TFtridy>(db_, scratch_, query_, pocetJidel_);
  }
  void TearDown() override {
    CommandLine::Set(std::vector<std::string>{});
    classList_.reset();
    engine_.reset();
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  // The next calculation window runs as soon as it is shown; `seen` gets the request it ran with.
  void RunEngine(CalculationRequest* seen = nullptr) {
    messages_.OnModal([seen](QDialog& w) {
      auto& engine = static_cast<TFdisketa&>(w);
      if (seen) *seen = engine;
      engine.Timer1.Fire();
    });
  }
  // The next preview: its text in printed_.
  void TakePreview() {
    messages_.OnModal([this](QDialog& w) { printed_ = ReportText(static_cast<TReportPreview&>(w).Document()); });
  }
  // The next class picker: these classes selected (none: nothing), confirmed with "OK" unless `close`.
  void PickInList(std::vector<std::string> classes, bool close = false) {
    messages_.OnModal([classes, close](QDialog& w) {
      auto& list = static_cast<TFtridy&>(w);
      DbGridModel& model = list.DBGrid1->Model();
      model.Sync();
      for (const std::string& trida : classes)
        for (int row = 0; row < model.rowCount(); ++row)
          if (model.CellText(row, 0) == trida) {
            if (list.DBGrid1->MultiSelect()) list.DBGrid1->SelectBookmark(model.BookmarkOf(row), true);
            else list.DBGrid1->setCurrentIndex(model.index(row, 0));
          }
      if (close) w.close();
      else list.suiButton1->click();
    });
  }
  // A template of ours in the program's folder: a title line with the template's name and the parameter
  // lines, then one column per field.
  static void WriteTemplate(const std::string& name, const std::vector<std::string>& fields) {
    std::ofstream out(name, std::ios::binary);
    out << "[report]\n[title]\nline=" << name << "\nline=P {#PARAMS}\n";
    for (const std::string& field : fields) out << "[column]\nfield=" << field << "\nwidth=12\n";
  }
  // The printed lines below the column captions' rule.
  std::vector<std::string> PrintedRows() const {
    std::vector<std::string> rows;
    bool body = false;
    size_t start = 0;
    while (start <= printed_.size()) {
      size_t end = printed_.find('\n', start);
      if (end == std::string::npos) end = printed_.size();
      std::string line = printed_.substr(start, end - start);
      if (body && !line.empty()) rows.push_back(line);
      if (!line.empty() && line.find_first_not_of('-') == std::string::npos) body = true;
      start = end + 1;
    }
    return rows;
  }
  std::string FirstPrintedLine() const { return printed_.substr(0, printed_.find('\n')); }

  fs::path previous_;
  CalculationEnvironment env_;
  int16_t pocetJidel_ = 1;
  SqlMemTable scratch_;
  SqlMemQuery query_{scratch_};
  std::unique_ptr<TFdisketa> engine_;
  std::unique_ptr<TFtridy> classList_;
  std::string printed_;
};

}  // namespace jidelna::billing_test
