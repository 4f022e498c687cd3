#include "platform/report/report_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

constexpr double kA4Width = 595.2756;
constexpr double kA4Height = 841.8898;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kCharWidthEm = 0.61;  // DejaVu Sans Mono advances 0.602 em; a little to spare
constexpr double kLineHeightEm = 1.25;
constexpr int kPlainColumnMax = 40;

bool IsNumberFormat(ReportFormat f) { return f == ReportFormat::Integer || f == ReportFormat::Money; }

std::string Fit(const std::string& text, int width, bool right, bool number) {
  const size_t w = static_cast<size_t>(width);
  if (text.size() > w) return number ? std::string(w, '#') : text.substr(0, w);
  std::string pad(w - text.size(), ' ');
  return right ? pad + text : text + pad;
}

class Layout {
 public:
  Layout(const ReportTemplate& report, const ReportData& data, const std::vector<std::string>& parameters,
         int totalPages)
      : report_(report), data_(data), parameters_(parameters), totalPages_(totalPages) {
    ReportMetrics m = MeasureReport(report.page);
    doc_.title = report.title;
    doc_.setup = report.page;
    doc_.width = m.width;
    doc_.height = m.height;
    int at = 0;
    for (const ReportColumn& c : report.columns) {
      starts_.push_back(at);
      at += c.width + 1;
    }
    tableWidth_ = std::max(0, at - 1);
    for (const ReportColumn& c : report.columns) columnField_.push_back(data.FieldIndex(c.field));
    for (const ReportGroup& g : report.groups) groupField_.push_back(data.FieldIndex(g.field));
  }

  // The name of the first field the template uses and the data lack; "" when all are there.
  std::string MissingField() const {
    for (size_t i = 0; i < report_.columns.size(); ++i)
      if (columnField_[i] < 0) return report_.columns[i].field;
    for (size_t i = 0; i < report_.groups.size(); ++i)
      if (groupField_[i] < 0) return report_.groups[i].field;
    std::vector<const std::string*> texts;
    for (const auto* lines : {&report_.titleLines, &report_.pageHeaderLines, &report_.summaryLines})
      for (const std::string& line : *lines) texts.push_back(&line);
    for (const ReportGroup& g : report_.groups) texts.insert(texts.end(), {&g.header, &g.footer});
    if (report_.total) texts.push_back(&*report_.total);
    for (const std::string* text : texts) {
      std::vector<TextPiece> pieces;
      std::string problem;
      SplitTemplateText(*text, pieces, problem);  // the parser has checked the texts
      for (const TextPiece& p : pieces)
        if (p.kind == TextPiece::Field && data_.FieldIndex(p.text) < 0) return p.text;
    }
    return "";
  }

  ReportDocument Run() {
    const int rows = static_cast<int>(data_.rows.size());
    const size_t levels = report_.groups.size();
    std::vector<std::string> keys(levels);
    groupSums_.assign(levels, std::vector<Money>(report_.columns.size()));
    totalSums_.assign(report_.columns.size(), Money());
    NewPage();
    for (int r = 0; r < rows; ++r) {
      size_t changed = 0;
      if (r > 0) {
        while (changed < levels && GroupKey(changed, r) == keys[changed]) ++changed;
        for (size_t level = levels; level-- > changed;) CloseGroup(level, r - 1);
      }
      for (size_t level = changed; level < levels; ++level) {
        keys[level] = GroupKey(level, r);
        OpenGroup(level, r, r > 0);
      }
      if (report_.details && !report_.columns.empty()) Put(DetailRow(r), false);
      for (size_t c = 0; c < report_.columns.size(); ++c) {
        std::optional<Money> v = ReportSumValue(Cell(r, columnField_[c]), report_.columns[c].format);
        if (!report_.columns[c].sum || !v) continue;
        for (auto& sums : groupSums_) sums[c] += *v;
        totalSums_[c] += *v;
      }
    }
    if (rows > 0)
      for (size_t level = levels; level-- > 0;) CloseGroup(level, rows - 1);
    const int last = rows - 1;
    if (report_.total) SumRow(FirstLine(*report_.total, last), totalSums_);
    for (const std::string& line : report_.summaryLines)
      for (const std::string& text : Expand(line, last)) Put(text, false);
    return std::move(doc_);
  }

  bool UsedPageCount() const { return usedPageCount_; }

 private:
  const ReportCell& Cell(int row, int field) const { return data_.rows[static_cast<size_t>(row)][static_cast<size_t>(field)]; }

  std::string GroupKey(size_t level, int row) const {
    return FormatReportValue(Cell(row, groupField_[level]), ReportFormat::Text);
  }

  // A band's text for the record `row` (-1: none); a text with {#PARAMS} gives one line per parameter line.
  std::vector<std::string> Expand(const std::string& text, int row) {
    std::vector<TextPiece> pieces;
    std::string problem;
    SplitTemplateText(text, pieces, problem);
    bool perParameter = std::any_of(pieces.begin(), pieces.end(),
                                    [](const TextPiece& p) { return p.kind == TextPiece::Params; });
    std::vector<std::string> out;
    const size_t count = perParameter ? parameters_.size() : 1;
    for (size_t n = 0; n < count; ++n) {
      std::string line;
      for (const TextPiece& p : pieces) {
        switch (p.kind) {
          case TextPiece::Literal: line += p.text; break;
          case TextPiece::Field:
            if (row >= 0) line += FormatReportValue(Cell(row, data_.FieldIndex(p.text)), ReportFormat::Text);
            break;
          case TextPiece::Parameter:
            if (static_cast<size_t>(p.number) <= parameters_.size()) line += parameters_[p.number - 1];
            break;
          case TextPiece::Params: line += parameters_[n]; break;
          case TextPiece::Page: line += std::to_string(doc_.pages.size()); break;
          case TextPiece::Pages:
            usedPageCount_ = true;
            line += std::to_string(totalPages_);
            break;
          case TextPiece::Date: line += FormatDate(CurrentClock().Today()); break;
          case TextPiece::Title: line += report_.title; break;
        }
      }
      out.push_back(std::move(line));
    }
    return out;
  }

  // A caption is one line: {#PARAMS} in it stands for the first parameter line.
  std::string FirstLine(const std::string& text, int row) {
    std::vector<std::string> lines = Expand(text, row);
    return lines.empty() ? std::string() : lines.front();
  }

  ReportPage& Page() { return doc_.pages.back(); }
  int LinesLeft() { return doc_.height - static_cast<int>(Page().lines.size()); }
  bool PageHasBody() { return static_cast<int>(Page().lines.size()) > bodyStart_; }

  void Append(std::string text, bool bold) {
    if (text.size() > static_cast<size_t>(doc_.width)) text.resize(static_cast<size_t>(doc_.width));
    text.erase(text.find_last_not_of(' ') + 1);
    Page().lines.push_back({std::move(text), bold});
  }

  // A body line; a full page is followed by a new one (a page always takes at least one body line, so
  // bands taller than the page cannot loop).
  void Put(std::string text, bool bold) {
    if (LinesLeft() <= 0 && PageHasBody()) NewPage();
    Append(std::move(text), bold);
  }

  void NewPage() {
    doc_.pages.emplace_back();
    const int first = data_.rows.empty() ? -1 : 0;
    for (const std::string& line : report_.pageHeaderLines)
      for (std::string& text : Expand(line, first)) Append(std::move(text), false);
    if (doc_.pages.size() == 1)
      for (const std::string& line : report_.titleLines)
        for (std::string& text : Expand(line, first)) Append(std::move(text), true);
    if (!report_.columns.empty() && (report_.details || HasSums())) {
      std::string captions;
      for (size_t c = 0; c < report_.columns.size(); ++c) {
        const ReportColumn& col = report_.columns[c];
        if (c > 0) captions += ' ';
        captions += Fit(col.caption, col.width, IsNumberFormat(col.format), false);
      }
      Append(captions, true);
      Append(std::string(static_cast<size_t>(tableWidth_), '-'), false);
    }
    bodyStart_ = static_cast<int>(Page().lines.size());
  }

  bool HasSums() const {
    return std::any_of(report_.columns.begin(), report_.columns.end(), [](const ReportColumn& c) { return c.sum; });
  }

  std::string DetailRow(int row) const {
    std::string line;
    for (size_t c = 0; c < report_.columns.size(); ++c) {
      const ReportColumn& col = report_.columns[c];
      if (c > 0) line += ' ';
      bool number = IsNumberFormat(col.format);
      line += Fit(FormatReportValue(Cell(row, columnField_[c]), col.format), col.width, number, number);
    }
    return line;
  }

  // The caption at the left, each summed column's total under its column.
  void SumRow(const std::string& caption, const std::vector<Money>& sums) {
    size_t firstSum = report_.columns.size();
    for (size_t c = 0; c < report_.columns.size(); ++c)
      if (report_.columns[c].sum) {
        firstSum = c;
        break;
      }
    if (firstSum == report_.columns.size()) {
      Put(caption, true);
      return;
    }
    std::string line(static_cast<size_t>(tableWidth_), ' ');
    if (caption.size() + 1 <= static_cast<size_t>(starts_[firstSum])) line.replace(0, caption.size(), caption);
    else Put(caption, true);
    for (size_t c = firstSum; c < report_.columns.size(); ++c) {
      const ReportColumn& col = report_.columns[c];
      if (!col.sum) continue;
      std::string text = col.format == ReportFormat::Money ? sums[c].ToString(',') : std::to_string(sums[c].Crowns());
      line.replace(static_cast<size_t>(starts_[c]), static_cast<size_t>(col.width), Fit(text, col.width, true, true));
    }
    Put(line, true);
  }

  void OpenGroup(size_t level, int row, bool notFirst) {
    const ReportGroup& g = report_.groups[level];
    groupSums_[level].assign(report_.columns.size(), Money());
    if (g.newPage && notFirst && PageHasBody()) NewPage();
    if (g.header.empty()) return;
    if (LinesLeft() < 2 && PageHasBody()) NewPage();  // a header stays with its first line
    for (std::string& text : Expand(g.header, row)) Put(std::move(text), true);
  }

  void CloseGroup(size_t level, int row) {
    const ReportGroup& g = report_.groups[level];
    if (!g.footer.empty()) SumRow(FirstLine(g.footer, row), groupSums_[level]);
  }

  const ReportTemplate& report_;
  const ReportData& data_;
  const std::vector<std::string>& parameters_;
  const int totalPages_;
  ReportDocument doc_;
  std::vector<int> starts_;
  int tableWidth_ = 0;
  std::vector<int> columnField_;
  std::vector<int> groupField_;
  std::vector<std::vector<Money>> groupSums_;
  std::vector<Money> totalSums_;
  int bodyStart_ = 0;
  bool usedPageCount_ = false;
};

}  // namespace

ReportMetrics MeasureReport(const ReportPageSetup& setup) {
  ReportMetrics m;
  const bool landscape = setup.orientation == ReportOrientation::Landscape;
  m.pageWidth = landscape ? kA4Height : kA4Width;
  m.pageHeight = landscape ? kA4Width : kA4Height;
  m.left = setup.marginLeft * kPointsPerMm;
  m.top = setup.marginTop * kPointsPerMm;
  m.charWidth = setup.fontSize * kCharWidthEm;
  m.lineHeight = setup.fontSize * kLineHeightEm;
  const double width = m.pageWidth - (setup.marginLeft + setup.marginRight) * kPointsPerMm;
  const double height = m.pageHeight - (setup.marginTop + setup.marginBottom) * kPointsPerMm;
  m.width = std::max(1, static_cast<int>(std::floor(width / m.charWidth)));
  m.height = std::max(1, static_cast<int>(std::floor(height / m.lineHeight)));
  return m;
}

ReportDocument LayOutReport(const ReportTemplate& report, const ReportData& data,
                            const std::vector<std::string>& parameters, const std::string& templateName,
                            std::string& error) {
  error.clear();
  Layout first(report, data, parameters, 0);
  std::string missing = first.MissingField();
  if (!missing.empty()) {
    error = Utf8ToCp1250("Šablona sestavy ") + templateName + Utf8ToCp1250(" používá pole ") + missing +
            Utf8ToCp1250(", které zdroj dat nemá.");
    return {};
  }
  ReportDocument document = first.Run();
  // Lines never wrap, so the page count of the first run holds for the second.
  if (first.UsedPageCount()) {
    Layout second(report, data, parameters, static_cast<int>(document.pages.size()));
    document = second.Run();
  }
  return document;
}

ReportTemplate PlainTableTemplate(const ReportData& data, const std::string& templateName) {
  ReportTemplate report;
  report.title = templateName;
  report.titleLines = {"{#TITLE}", "{#PARAMS}", ""};
  int total = 0;
  for (size_t f = 0; f < data.fields.size(); ++f) {
    const ReportField& field = data.fields[f];
    ReportColumn column;
    column.field = field.name;
    column.caption = field.name;
    // Amounts show with hellers unless every one is whole; a number with more decimals stays plain text.
    bool anyNumber = false, allWhole = true, allHellers = true, anyDate = false;
    for (const auto& row : data.rows) {
      const ReportCell& cell = row[f];
      const double* d = std::get_if<double>(&cell.value);
      std::optional<Money> m = cell.money;
      if (!m && d) m = Money::FromDouble(*d);
      if (m) {
        anyNumber = true;
        allWhole = allWhole && m->Hellers() % 100 == 0;
        allHellers = allHellers && (cell.money || std::fabs(m->ToDouble() - *d) < 1e-9);
      }
      anyDate = anyDate || std::holds_alternative<TDateTime>(cell.value);
    }
    switch (field.type) {
      case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: column.format = ReportFormat::Integer; break;
      case ftDate: case ftDateTime: column.format = ReportFormat::Date; break;
      default:
        if (anyNumber && allHellers) column.format = allWhole ? ReportFormat::Integer : ReportFormat::Money;
        else if (anyDate) column.format = ReportFormat::Date;
    }
    size_t width = column.caption.size();
    for (const auto& row : data.rows) width = std::max(width, FormatReportValue(row[f], column.format).size());
    column.width = static_cast<int>(std::clamp<size_t>(width, 1, kPlainColumnMax));
    total += column.width + 1;
    report.columns.push_back(column);
  }
  if (total - 1 > MeasureReport(report.page).width) report.page.orientation = ReportOrientation::Landscape;
  return report;
}

std::string ReportText(const ReportDocument& document) {
  std::string out;
  for (size_t p = 0; p < document.pages.size(); ++p) {
    if (p > 0) out += "\f\n";
    for (const ReportLine& line : document.pages[p].lines) out += line.text + "\n";
  }
  return out;
}

}  // namespace jidelna
