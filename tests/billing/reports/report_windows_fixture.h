#pragma once
// The report windows against the small school of billing_fixture.h, run from a working directory of their
// own (templates and jidelna.ini live there) with the calculation window of the program.
//
//   ExpectRun();                // the calculation window: fires its start timer, keeps the request it saw
//   std::string text = ExpectPreview();  // the report preview: its pages as text, after the click
#include <QDialog>
#include <fstream>
#include <memory>

#include "billing/calculation/tfdisketa.h"
#include "tests/billing/billing_fixture.h"
#include "platform/codec_qt.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_layout.h"

namespace jidelna::billing_test {

class ReportWindowTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    calculation_ = std::make_unique<TFdisketa>(db_, [this] { return env_; });
  }
  void TearDown() override {
    calculation_.reset();
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  // The next modal window is the calculation: it runs, and the request it ran on is kept in seen_.
  void ExpectRun() {
    messages_.OnModal([this](QDialog& w) {
      auto* run = dynamic_cast<TFdisketa*>(&w);
      ASSERT_NE(run, nullptr) << "expected the calculation window";
      seen_ = *run;
      run->Timer1.Fire();
      ++runs_;
    });
  }

  // The next modal window is the report preview; its pages as text land in `text`.
  void ExpectPreview(std::string& text) {
    messages_.OnModal([&text](QDialog& w) {
      auto* preview = dynamic_cast<TReportPreview*>(&w);
      ASSERT_NE(preview, nullptr) << "expected the report preview";
      text = ReportText(preview->Document());
    });
  }

  // A template of ours in the program's folder (`utf8` converted to cp1250).
  static void WriteTemplate(const std::string& name, const std::string& utf8) {
    std::ofstream(name, std::ios::binary) << Utf8ToCp1250(utf8);
  }
  static void WriteSettings(const std::string& utf8) {
    std::ofstream("jidelna.ini", std::ios::binary) << Utf8ToCp1250(utf8);
  }

  // Whether the text holds the line (cp1250 of `utf8`), blanks at both ends dropped and runs of blanks
  // taken as one, so that column widths do not matter.
  static bool HasLine(const std::string& text, const std::string& utf8) {
    auto squeeze = [](const std::string& line) {
      std::string out;
      for (char c : line) {
        if (c == '\r') continue;
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
      }
      if (!out.empty() && out.back() == ' ') out.pop_back();
      return out;
    };
    const std::string wanted = squeeze(Utf8ToCp1250(utf8));
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (squeeze(text.substr(start, end - start)) == wanted) return true;
      start = end + 1;
    }
    return false;
  }

  fs::path previous_;
  CalculationEnvironment env_;
  std::unique_ptr<TFdisketa> calculation_;
  CalculationRequest seen_;
  int runs_ = 0;
};

}  // namespace jidelna::billing_test
