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
constexpr double kFormSlackMm = 0.01;  // rounding of millimetre sums

bool IsNumberFormat(ReportFormat f) { return f == ReportFormat::Integer || f == ReportFormat::Money; }

std::string Fit(const std::string& text, int width, bool right, bool number) {
  const size_t w = static_cast<size_t>(width);
  if (text.size() > w) return number ? std::string(w, '#') : text.substr(0, w);
  std::string pad(w - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// Writes `text` into `line` from column `at`, padding the line with blanks up to there.
void PutAt(std::string& line, size_t at, const std::string& text) {
  if (line.size() < at) line.resize(at, ' ');
  line.replace(at, std::min(text.size(), line.size() - at), text);
}

class Layout {
 public:
  Layout(const ReportTemplate& report, const ReportData& data, const std::vector<std::string>& parameters,
         const ReportValues& values, int totalPages)
      : report_(report), data_(data), parameters_(parameters), values_(values), totalPages_(totalPages) {
    ReportMetrics m = MeasureReport(report.page);
    doc_.title = report.title;
    doc_.setup = report.page;
    doc_.width = m.width;
    doc_.height = m.height;
    int line = 0, at = 0;
    for (size_t c = 0; c < report.columns.size(); ++c) {
      const ReportColumn& col = report.columns[c];
      if (c > 0 && col.newLine) {
        ++line;
        at = 0;
      }
      columnLine_.push_back(line);
      starts_.push_back(at);
      at += col.width + 1;
      if (static_cast<int>(lineWidths_.size()) <= line) lineWidths_.push_back(0);
      lineWidths_[static_cast<size_t>(line)] = at - 1;
    }
    lineCount_ = static_cast<int>(lineWidths_.size());
    tableWidth_ = lineWidths_.empty() ? 0 : *std::max_element(lineWidths_.begin(), lineWidths_.end());
    for (const ReportColumn& c : report.columns) columnField_.push_back(c.rule ? -1 : data.FieldIndex(c.field));
    for (const ReportGroup& g : report.groups) groupField_.push_back(data.FieldIndex(g.field));
  }

  // The name of the first field the template uses and the data lack; "" when all are there.
  std::string MissingField() const {
    for (size_t i = 0; i < report_.columns.size(); ++i)
      if (!report_.columns[i].rule && columnField_[i] < 0) return report_.columns[i].field;
    for (size_t i = 0; i < report_.groups.size(); ++i)
      if (groupField_[i] < 0) return report_.groups[i].field;
    std::vector<const std::string*> texts;
    for (const auto* lines : {&report_.titleLines, &report_.pageHeaderLines, &report_.summaryLines})
      for (const std::string& line : *lines) texts.push_back(&line);
    for (const ReportGroup& g : report_.groups) texts.insert(texts.end(), {&g.header, &g.footer});
    for (const ReportColumn& c : report_.columns) texts.push_back(&c.caption);
    if (report_.total) texts.push_back(&*report_.total);
    if (report_.form) {
      for (const ReportFormText& t : report_.form->texts) {
        if (!t.field.empty() && data_.FieldIndex(t.field) < 0) return t.field;
        texts.push_back(&t.text);
      }
    }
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
    if (report_.form) return RunForm();
    const int rows = static_cast<int>(data_.rows.size());
    const size_t levels = report_.groups.size();
    std::vector<std::string> keys(levels);
    groupSums_.assign(levels, std::vector<Money>(report_.columns.size()));
    groupCounts_.assign(levels, 0);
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
      if (report_.details && !report_.columns.empty()) PutBlock(DetailRows(r), false);
      for (size_t c = 0; c < report_.columns.size(); ++c) {
        if (!report_.columns[c].sum) continue;
        std::optional<Money> v = ReportSumValue(Cell(r, columnField_[c]), report_.columns[c].format);
        if (!v) continue;
        for (auto& sums : groupSums_) sums[c] += *v;
        totalSums_[c] += *v;
      }
    }
    if (rows > 0)
      for (size_t level = levels; level-- > 0;) CloseGroup(level, rows - 1);
    const int last = rows - 1;
    if (report_.total) SumRow(FirstLine(*report_.total, last, rows), totalSums_);
    for (const std::string& line : report_.summaryLines)
      for (const std::string& text : Expand(line, last, rows)) Put(text, false);
    return std::move(doc_);
  }

  bool UsedPageCount() const { return usedPageCount_; }

 private:
  const ReportCell& Cell(int row, int field) const {
    return data_.rows[static_cast<size_t>(row)][static_cast<size_t>(field)];
  }

  std::string GroupKey(size_t level, int row) const {
    return FormatReportValue(Cell(row, groupField_[level]), ReportFormat::Text);
  }

  // The records of the group of `level` that starts at `row`.
  int GroupSize(size_t level, int row) const {
    int end = row + 1;
    const int rows = static_cast<int>(data_.rows.size());
    for (; end < rows; ++end) {
      bool same = true;
      for (size_t l = 0; l <= level && same; ++l) same = GroupKey(l, end) == GroupKey(l, row);
      if (!same) break;
    }
    return end - row;
  }

  // A band's text for the record `row` (-1: none) in a run of `count` records; a text with {#PARAMS} gives
  // one line per parameter line.
  std::vector<std::string> Expand(const std::string& text, int row, int count) {
    std::vector<TextPiece> pieces;
    std::string problem;
    SplitTemplateText(text, pieces, problem);
    bool perParameter = std::any_of(pieces.begin(), pieces.end(),
                                    [](const TextPiece& p) { return p.kind == TextPiece::Params; });
    std::vector<std::string> out;
    const size_t lines = perParameter ? parameters_.size() : 1;
    for (size_t n = 0; n < lines; ++n) {
      std::string line;
      size_t right = std::string::npos;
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
          case TextPiece::Count: line += std::to_string(count); break;
          case TextPiece::Right:
            if (right == std::string::npos) right = line.size();
            break;
          case TextPiece::Value:
            if (auto v = values_.find(p.text); v != values_.end()) line += v->second;
            break;
        }
      }
      if (right != std::string::npos) {
        const size_t edge = static_cast<size_t>(tableWidth_ > 0 ? tableWidth_ : doc_.width);
        const size_t used = line.size();
        line.insert(right, used < edge ? edge - used : 1, ' ');
      }
      out.push_back(std::move(line));
    }
    return out;
  }

  int AllRecords() const { return static_cast<int>(data_.rows.size()); }

  // A caption is one line: {#PARAMS} in it stands for the first parameter line.
  std::string FirstLine(const std::string& text, int row, int count) {
    std::vector<std::string> lines = Expand(text, row, count);
    return lines.empty() ? std::string() : lines.front();
  }

  ReportPage& Page() { return doc_.pages.back(); }
  int LinesLeft() { return doc_.height - static_cast<int>(Page().lines.size()); }
  bool PageHasBody() { return static_cast<int>(Page().lines.size()) > bodyStart_; }
  int BodyLines() const { return doc_.height - bodyStart_; }

  void Append(std::string text, bool bold) {
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.size() > static_cast<size_t>(doc_.width)) {
      text.resize(static_cast<size_t>(doc_.width));
      doc_.cut = true;
    }
    if (LinesLeft() <= 0) doc_.cut = true;  // bands taller than the page
    Page().lines.push_back({std::move(text), bold});
  }

  // A body line; a full page is followed by a new one (a page always takes at least one body line, so
  // bands taller than the page cannot loop).
  void Put(std::string text, bool bold) {
    if (LinesLeft() <= 0 && PageHasBody()) NewPage();
    Append(std::move(text), bold);
  }

  // Lines that stay on one page (a record printed on several lines, a sum row with its caption).
  void PutBlock(const std::vector<std::string>& lines, bool bold) {
    const int n = static_cast<int>(lines.size());
    if (n > 1 && n <= BodyLines() && LinesLeft() < n && PageHasBody()) NewPage();
    for (const std::string& line : lines) Put(line, bold);
  }

  void NewPage() {
    doc_.pages.emplace_back();
    const int first = data_.rows.empty() ? -1 : 0;
    for (const std::string& line : report_.pageHeaderLines)
      for (std::string& text : Expand(line, first, AllRecords())) Append(std::move(text), false);
    if (doc_.pages.size() == 1)
      for (const std::string& line : report_.titleLines)
        for (std::string& text : Expand(line, first, AllRecords())) Append(std::move(text), true);
    if (!report_.columns.empty() && (report_.details || HasSums())) {
      std::vector<std::string> captions(static_cast<size_t>(lineCount_));
      for (size_t c = 0; c < report_.columns.size(); ++c) {
        const ReportColumn& col = report_.columns[c];
        std::string caption = FirstLine(col.caption, first, AllRecords());
        PutAt(captions[static_cast<size_t>(columnLine_[c])], static_cast<size_t>(starts_[c]),
              Fit(caption, col.width, IsNumberFormat(col.format), false));
      }
      for (std::string& caption : captions) Append(std::move(caption), true);
      Append(std::string(static_cast<size_t>(tableWidth_), '-'), false);
    }
    bodyStart_ = static_cast<int>(Page().lines.size());
  }

  bool HasSums() const {
    return std::any_of(report_.columns.begin(), report_.columns.end(), [](const ReportColumn& c) { return c.sum; });
  }

  std::vector<std::string> DetailRows(int row) const {
    std::vector<std::string> lines(static_cast<size_t>(lineCount_));
    for (size_t c = 0; c < report_.columns.size(); ++c) {
      const ReportColumn& col = report_.columns[c];
      std::string cell;
      if (col.rule) {
        cell = std::string(static_cast<size_t>(col.width), '_');
      } else {
        bool number = IsNumberFormat(col.format);
        cell = Fit(FormatReportValue(Cell(row, columnField_[c]), col.format), col.width, number, number);
      }
      PutAt(lines[static_cast<size_t>(columnLine_[c])], static_cast<size_t>(starts_[c]), cell);
    }
    return lines;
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
    std::vector<std::string> lines(static_cast<size_t>(lineCount_));
    std::vector<bool> used(static_cast<size_t>(lineCount_), false);
    for (size_t c = firstSum; c < report_.columns.size(); ++c) {
      const ReportColumn& col = report_.columns[c];
      if (!col.sum) continue;
      std::string text =
          col.format == ReportFormat::Money ? sums[c].ToString(',') : std::to_string(sums[c].Crowns());
      const size_t line = static_cast<size_t>(columnLine_[c]);
      PutAt(lines[line], static_cast<size_t>(starts_[c]), Fit(text, col.width, true, true));
      used[line] = true;
    }
    std::vector<std::string> block;
    const size_t firstLine = static_cast<size_t>(columnLine_[firstSum]);
    if (caption.size() + 1 <= static_cast<size_t>(starts_[firstSum])) {
      PutAt(lines[firstLine], 0, caption);
    } else {
      block.push_back(caption);
    }
    for (size_t l = 0; l < lines.size(); ++l)
      if (used[l]) block.push_back(lines[l]);
    PutBlock(block, true);
  }

  void OpenGroup(size_t level, int row, bool notFirst) {
    const ReportGroup& g = report_.groups[level];
    groupSums_[level].assign(report_.columns.size(), Money());
    groupCounts_[level] = GroupSize(level, row);
    if (g.newPage && notFirst && PageHasBody()) NewPage();
    if (g.header.empty()) return;
    // a header stays with its first record
    if (LinesLeft() < 1 + (report_.details ? lineCount_ : 0) && PageHasBody()) NewPage();
    for (std::string& text : Expand(g.header, row, groupCounts_[level])) Put(std::move(text), true);
  }

  void CloseGroup(size_t level, int row) {
    const ReportGroup& g = report_.groups[level];
    if (!g.footer.empty()) SumRow(FirstLine(g.footer, row, groupCounts_[level]), groupSums_[level]);
  }

  // --- forms ---------------------------------------------------------------------------------------------

  ReportDocument RunForm() {
    const ReportForm& form = *report_.form;
    const int rows = static_cast<int>(data_.rows.size());
    const int perPage = form.across * form.down;
    const int areas = form.once ? 1 : rows;
    for (int a = 0; a < areas; ++a) {
      if (a % perPage == 0) doc_.pages.emplace_back();
      const int at = a % perPage;
      const double left = form.offsetX + (at % form.across) * form.width;
      const double top = form.offsetY + (at / form.across) * form.height;
      FillArea(left, top, rows == 0 ? -1 : form.once ? 0 : a);
    }
    if (doc_.pages.empty()) doc_.pages.emplace_back();  // nothing to print still gives a page
    return std::move(doc_);
  }

  void FillArea(double left, double top, int row) {
    const ReportForm& form = *report_.form;
    for (const ReportFormBox& b : form.boxes) {
      if (b.x + b.width > form.width + kFormSlackMm || b.y + b.height > form.height + kFormSlackMm) doc_.cut = true;
      ReportItem item;
      item.kind = ReportItem::Box;
      item.x = left + b.x;
      item.y = top + b.y;
      item.width = std::min(b.width, form.width - b.x);
      item.height = std::min(b.height, form.height - b.y);
      item.dashed = b.dashed;
      Page().items.push_back(item);
    }
    for (const ReportFormText& t : form.texts) {
      std::string text;
      if (!t.field.empty()) {
        if (row >= 0) text = FormatReportValue(Cell(row, data_.FieldIndex(t.field)), t.format);
      } else {
        text = FirstLine(t.text, row, AllRecords());
      }
      text.erase(text.find_last_not_of(' ') + 1);
      double room = t.width > 0 ? t.width : form.width - t.x;
      if (t.x + room > form.width + kFormSlackMm) {
        room = form.width - t.x;
        doc_.cut = true;
      }
      const double charWidth = ReportCharWidthMm(t.size);
      const size_t fits = room > 0 ? static_cast<size_t>(std::floor(room / charWidth + 1e-9)) : 0;
      if (text.size() > fits) {
        text.resize(fits);
        doc_.cut = true;
      }
      if (t.y + t.size * kLineHeightEm / kPointsPerMm > form.height + kFormSlackMm) doc_.cut = true;
      if (text.empty()) continue;
      const double used = static_cast<double>(text.size()) * charWidth;
      double x = t.x;
      if (t.align == ReportAlign::Right) x += room - used;
      if (t.align == ReportAlign::Center) x += (room - used) / 2;
      ReportItem item;
      item.kind = ReportItem::Text;
      item.x = left + x;
      item.y = top + t.y;
      item.text = std::move(text);
      item.size = t.size;
      item.bold = t.bold;
      Page().items.push_back(std::move(item));
    }
  }

  const ReportTemplate& report_;
  const ReportData& data_;
  const std::vector<std::string>& parameters_;
  const ReportValues& values_;
  const int totalPages_;
  ReportDocument doc_;
  std::vector<int> columnLine_;  // the line of the record each column stands on
  std::vector<int> starts_;      // where each column starts within its line
  std::vector<int> lineWidths_;
  int lineCount_ = 0;
  int tableWidth_ = 0;
  std::vector<int> columnField_;
  std::vector<int> groupField_;
  std::vector<std::vector<Money>> groupSums_;
  std::vector<int> groupCounts_;
  std::vector<Money> totalSums_;
  int bodyStart_ = 0;
  bool usedPageCount_ = false;
};

// Where a form's areas do not fit on its page: a Czech description (cp1250), or "".
std::string FormOutsidePage(const ReportTemplate& report) {
  const ReportForm& form = *report.form;
  const ReportMetrics m = MeasureReport(report.page);
  const double width = m.pageWidth / kPointsPerMm - report.page.marginLeft - report.page.marginRight;
  const double height = m.pageHeight / kPointsPerMm - report.page.marginTop - report.page.marginBottom;
  if (form.offsetX + form.across * form.width > width + kFormSlackMm ||
      form.offsetY + form.down * form.height > height + kFormSlackMm)
    return Utf8ToCp1250("oblasti formuláře se na stránku nevejdou (na stránce je místo ") +
           std::to_string(static_cast<int>(std::floor(width))) + " x " +
           std::to_string(static_cast<int>(std::floor(height))) + " mm).";
  return "";
}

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

double ReportCharWidthMm(double points) { return points * kCharWidthEm / kPointsPerMm; }

ReportDocument LayOutReport(const ReportTemplate& report, const ReportData& data,
                            const std::vector<std::string>& parameters, const std::string& templateName,
                            std::string& error, const ReportValues& values) {
  error.clear();
  Layout first(report, data, parameters, values, 0);
  std::string missing = first.MissingField();
  if (!missing.empty()) {
    error = Utf8ToCp1250("Šablona sestavy ") + templateName + Utf8ToCp1250(" používá pole ") + missing +
            Utf8ToCp1250(", které zdroj dat nemá.");
    return {};
  }
  if (report.form) {
    std::string outside = FormOutsidePage(report);
    if (!outside.empty()) {
      error = Utf8ToCp1250("Šablona sestavy ") + templateName + ": " + outside;
      return {};
    }
  }
  ReportDocument document = first.Run();
  // Lines never wrap, so the page count of the first run holds for the second.
  if (first.UsedPageCount()) {
    Layout second(report, data, parameters, values, static_cast<int>(document.pages.size()));
    document = second.Run();
  }
  return document;
}

ReportTemplate PlainTableTemplate(const ReportData& data, const std::string& templateName, BlankColumns blank,
                                  std::vector<std::string>* leftOut) {
  ReportTemplate report;
  report.title = templateName;
  report.titleLines = {"{#TITLE}", "{#PARAMS}", ""};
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
    size_t values = 0;
    for (const auto& row : data.rows) values = std::max(values, FormatReportValue(row[f], column.format).size());
    if (blank == BlankColumns::Drop && !data.rows.empty() && values == 0) {
      if (leftOut) leftOut->push_back(field.name);
      continue;
    }
    column.width = static_cast<int>(std::clamp<size_t>(std::max(values, column.caption.size()), 1, kPlainColumnMax));
    report.columns.push_back(column);
  }
  int total = -1;
  for (const ReportColumn& c : report.columns) total += c.width + 1;
  // The first setup whose line holds every column; else the last, with records over several lines.
  const std::pair<ReportOrientation, int> setups[] = {
      {ReportOrientation::Portrait, 9}, {ReportOrientation::Landscape, 9}, {ReportOrientation::Landscape, 8}};
  for (const auto& [orientation, size] : setups) {
    report.page.orientation = orientation;
    report.page.fontSize = size;
    if (total <= MeasureReport(report.page).width) return report;
  }
  const int width = MeasureReport(report.page).width;
  int at = 0;
  for (ReportColumn& c : report.columns) {
    if (at > 0 && at + c.width > width) {
      c.newLine = true;
      at = 0;
    }
    at += c.width + 1;
  }
  return report;
}

std::string ReportText(const ReportDocument& document) {
  std::string out;
  for (size_t p = 0; p < document.pages.size(); ++p) {
    if (p > 0) out += "\f\n";
    for (const ReportLine& line : document.pages[p].lines) out += line.text + "\n";
    std::vector<const ReportItem*> texts;
    for (const ReportItem& item : document.pages[p].items)
      if (item.kind == ReportItem::Text) texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](const ReportItem* a, const ReportItem* b) {
      return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    for (const ReportItem* item : texts) out += item->text + "\n";
  }
  return out;
}

}  // namespace jidelna
