#include "platform/report/report_layout.h"

#include <algorithm>
#include <cmath>

#include "dbf/text.h"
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
constexpr char kNoBreakSpace = '\xA0';
constexpr int kSmallestTextSize = 6;   // points: a form's text shrinks to this size before it is cut
constexpr size_t kRightLeftRoom = 10;  // least room for the text before {#RIGHT} on the right part's line

bool IsNumberFormat(ReportFormat f) {
  return f == ReportFormat::Integer || f == ReportFormat::Money || f == ReportFormat::Amount;
}

double LineHeightMm(double points) { return points * kLineHeightEm / kPointsPerMm; }

// The text in lines of at most `first` characters (the first line) and `rest` (the others), broken at
// blanks; a word longer than its line is broken inside. Nothing of the text is lost but the blanks at a break.
std::vector<std::string> Wrap(std::string text, size_t first, size_t rest) {
  std::vector<std::string> lines;
  size_t width = std::max<size_t>(first, 1);
  while (text.size() > width) {
    size_t at = text.rfind(' ', width);
    const size_t indent = text.find_first_not_of(' ');
    if (at == std::string::npos || at <= indent) at = width;
    std::string line = text.substr(0, at);
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
    text.erase(0, at);
    text.erase(0, text.find_first_not_of(' '));
    width = std::max<size_t>(rest, 1);
  }
  if (!text.empty() || lines.empty()) lines.push_back(std::move(text));
  return lines;
}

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
    fieldNames_.assign(data.fields.size(), nullptr);
    for (const ReportValueMap& m : report.valueMaps)
      if (int f = data.FieldIndex(m.field); f >= 0) fieldNames_[static_cast<size_t>(f)] = &m;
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
  // With `dropEmpty`, a text with fields, all of them empty, gives no line.
  std::vector<std::string> Expand(const std::string& text, int row, int count, bool dropEmpty = false) {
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
      bool fields = false, filled = false;
      for (const TextPiece& p : pieces) {
        switch (p.kind) {
          case TextPiece::Literal: line += p.text; break;
          case TextPiece::Field:
            fields = true;
            if (row >= 0) {
              const std::string value = CellText(row, data_.FieldIndex(p.text), ReportFormat::Text);
              filled = filled || !Trim(value, " ").empty();
              line += value;
            }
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
      if (dropEmpty && fields && !filled) continue;
      if (right == std::string::npos) {
        out.push_back(std::move(line));
        continue;
      }
      for (std::string& part : RightAligned(line.substr(0, right), line.substr(right))) out.push_back(std::move(part));
    }
    return out;
  }

  // The text before {#RIGHT} with the text after it at the table's right edge (the page's when the table is
  // too narrow); where both do not fit one line, the left text wraps and the right one stays on the first.
  std::vector<std::string> RightAligned(std::string left, const std::string& right) {
    left.erase(left.find_last_not_of(' ') + 1);
    const size_t page = static_cast<size_t>(doc_.width);
    size_t edge = tableWidth_ > 0 ? std::min(static_cast<size_t>(tableWidth_), page) : page;
    const size_t need = left.size() + (left.empty() ? 0 : 1) + right.size();
    if (need > edge) edge = page;
    if (need <= edge) return {left + std::string(edge - left.size() - right.size(), ' ') + right};
    if (right.size() + 1 + kRightLeftRoom > edge) {  // no room beside it: the right text on a line of its own
      std::vector<std::string> lines{right.size() < edge ? std::string(edge - right.size(), ' ') + right : right};
      for (std::string& l : Wrap(left, edge, edge)) lines.push_back(std::move(l));
      return lines;
    }
    std::vector<std::string> lines = Wrap(left, edge - right.size() - 1, edge);
    lines.front() += std::string(edge - lines.front().size() - right.size(), ' ') + right;
    return lines;
  }

  // A field's value as a column or text shows it: in its format, or by the name the template gives it.
  std::string CellText(int row, int field, ReportFormat format) const {
    std::string text = FormatReportValue(Cell(row, field), format);
    if (const ReportValueMap* names = fieldNames_[static_cast<size_t>(field)]) {
      const std::string stored = Trim(text, " ");
      for (const auto& [value, name] : names->names)
        if (value == stored) return name;
    }
    return text;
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

  // The printed lines of a text: a band's text wraps at the page's width, a table's line is cut there.
  std::vector<std::string> Fitted(std::string text, bool wrap) {
    text.erase(text.find_last_not_of(' ') + 1);
    const size_t width = static_cast<size_t>(doc_.width);
    if (text.size() <= width) return {std::move(text)};
    if (wrap) return Wrap(std::move(text), width, width);
    text.resize(width);
    doc_.cut = true;
    return {std::move(text)};
  }

  void Append(std::string text, bool bold, bool wrap = true) {
    for (std::string& line : Fitted(std::move(text), wrap)) {
      if (LinesLeft() <= 0) doc_.cut = true;  // bands taller than the page
      Page().lines.push_back({std::move(line), bold});
    }
  }

  // A body line; a full page is followed by a new one (a page always takes at least one body line, so
  // bands taller than the page cannot loop).
  void Put(std::string text, bool bold, bool wrap = true) {
    for (std::string& line : Fitted(std::move(text), wrap)) {
      if (LinesLeft() <= 0 && PageHasBody()) NewPage();
      Append(std::move(line), bold, false);
    }
  }

  // Lines of the table that stay on one page (a record printed on several lines, a sum row with its caption).
  void PutBlock(const std::vector<std::string>& lines, bool bold) {
    const int n = static_cast<int>(lines.size());
    if (n > 1 && n <= BodyLines() && LinesLeft() < n && PageHasBody()) NewPage();
    for (const std::string& line : lines) Put(line, bold, false);
  }

  void NewPage() {
    doc_.pages.emplace_back();
    const int first = data_.rows.empty() ? -1 : 0;
    for (const std::string& line : report_.pageHeaderLines)
      for (std::string& text : Expand(line, first, AllRecords())) Append(std::move(text), false);
    if (doc_.pages.size() == 1)
      for (const std::string& line : report_.titleLines)
        for (std::string& text : Expand(line, first, AllRecords(), true)) Append(std::move(text), true);
    if (!report_.columns.empty() && (report_.details || HasSums())) {
      for (int line = 0; line < lineCount_; ++line)
        for (std::string& caption : CaptionLines(line, first)) Append(std::move(caption), true, false);
      Append(std::string(static_cast<size_t>(tableWidth_), '-'), false, false);
    }
    bodyStart_ = static_cast<int>(Page().lines.size());
  }

  // The captions of the columns on one line of the record. A caption of several words that is longer than
  // its column, or would run into the caption beside it, wraps at its blanks (a single word too long is
  // cut); the captions of a line stand on its last caption line.
  std::vector<std::string> CaptionLines(int line, int first) {
    struct Placed { size_t c; std::string text; size_t from, to; };
    std::vector<Placed> placed;
    for (size_t c = 0; c < report_.columns.size(); ++c) {
      if (columnLine_[c] != line) continue;
      const ReportColumn& col = report_.columns[c];
      std::string text = FirstLine(col.caption, first, AllRecords());
      text.erase(text.find_last_not_of(' ') + 1);
      const size_t width = static_cast<size_t>(col.width), shown = std::min(text.size(), width);
      const size_t from = static_cast<size_t>(starts_[c]) + (IsNumberFormat(col.format) ? width - shown : 0);
      placed.push_back({c, std::move(text), from, from + shown});
    }
    std::vector<std::vector<std::string>> wrapped;
    size_t rows = 1;
    for (size_t i = 0; i < placed.size(); ++i) {
      const Placed& p = placed[i];
      size_t width = static_cast<size_t>(report_.columns[p.c].width);
      const bool touches = (i > 0 && !placed[i - 1].text.empty() && p.from <= placed[i - 1].to + 1) ||
                           (i + 1 < placed.size() && !placed[i + 1].text.empty() && placed[i + 1].from <= p.to + 1);
      const bool words = p.text.find(' ') != std::string::npos;
      if (touches && words && width > 1) --width;
      wrapped.push_back(words && p.text.size() > width ? Wrap(p.text, width, width) : std::vector<std::string>{p.text});
      for (const std::string& l : wrapped.back())
        if (l.size() > static_cast<size_t>(report_.columns[p.c].width)) doc_.cut = true;  // one word too long
      rows = std::max(rows, wrapped.back().size());
    }
    std::vector<std::string> lines(rows);
    for (size_t i = 0; i < placed.size(); ++i) {
      const ReportColumn& col = report_.columns[placed[i].c];
      const size_t top = rows - wrapped[i].size();
      for (size_t r = 0; r < wrapped[i].size(); ++r)
        PutAt(lines[top + r], static_cast<size_t>(starts_[placed[i].c]),
              Fit(wrapped[i][r], col.width, IsNumberFormat(col.format), false));
    }
    return lines;
  }

  bool HasSums() const {
    return std::any_of(report_.columns.begin(), report_.columns.end(), [](const ReportColumn& c) { return c.sum; });
  }

  // The printed lines of a record: a text longer than its column wraps at its blanks onto further lines of
  // the record (a word longer than the column is broken), a number too wide shows "#".
  std::vector<std::string> DetailRows(int row) const {
    std::vector<std::vector<std::string>> lines(static_cast<size_t>(lineCount_));
    for (size_t c = 0; c < report_.columns.size(); ++c) {
      const ReportColumn& col = report_.columns[c];
      const size_t width = static_cast<size_t>(col.width);
      std::vector<std::string> cell;
      if (col.rule) {
        cell = {std::string(width, '_')};
      } else if (IsNumberFormat(col.format)) {
        cell = {Fit(CellText(row, columnField_[c], col.format), col.width, true, true)};
      } else {
        std::string text = CellText(row, columnField_[c], col.format);
        text.erase(text.find_last_not_of(' ') + 1);
        cell = text.size() > width ? Wrap(text, width, width) : std::vector<std::string>{text};
      }
      auto& block = lines[static_cast<size_t>(columnLine_[c])];
      if (block.size() < cell.size()) block.resize(cell.size());
      for (size_t n = 0; n < cell.size(); ++n)
        PutAt(block[n], static_cast<size_t>(starts_[c]), Fit(cell[n], col.width, false, false));
    }
    std::vector<std::string> out;
    for (auto& block : lines)
      for (std::string& line : block.empty() ? std::vector<std::string>{""} : block) out.push_back(std::move(line));
    return out;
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
      std::string text = col.format == ReportFormat::Money    ? sums[c].ToString(',')
                         : col.format == ReportFormat::Amount ? sums[c].ToString(',', kNoBreakSpace)
                                                              : std::to_string(sums[c].Crowns());
      const size_t line = static_cast<size_t>(columnLine_[c]);
      PutAt(lines[line], static_cast<size_t>(starts_[c]), Fit(text, col.width, true, true));
      used[line] = true;
    }
    std::vector<std::string> block;
    const size_t firstLine = static_cast<size_t>(columnLine_[firstSum]);
    if (caption.size() + 1 <= static_cast<size_t>(starts_[firstSum])) {
      PutAt(lines[firstLine], 0, caption);
    } else {
      block = Fitted(caption, true);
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
    return std::move(doc_);  // no records and not once: no page at all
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
        if (row >= 0) text = CellText(row, data_.FieldIndex(t.field), t.format);
      } else {
        text = FirstLine(t.text, row, AllRecords());
      }
      text.erase(text.find_last_not_of(' ') + 1);
      double room = t.width > 0 ? t.width : form.width - t.x;
      if (t.x + room > form.width + kFormSlackMm) {
        room = form.width - t.x;
        doc_.cut = true;
      }
      const double height = t.height > 0 ? t.height : LineHeightMm(t.size);
      if (t.y + height > form.height + kFormSlackMm) doc_.cut = true;
      if (text.empty()) continue;
      // The text's size, or a smaller one, at which it fits its room, wrapped onto the lines the room holds.
      int size = t.size;
      std::vector<std::string> lines;
      for (;; --size) {
        const size_t perLine = room > 0 ? static_cast<size_t>(std::floor(room / ReportCharWidthMm(size) + 1e-9)) : 0;
        const size_t fit = std::max<size_t>(1, static_cast<size_t>(std::floor(height / LineHeightMm(size) + 1e-6)));
        lines = perLine == 0 ? std::vector<std::string>{} : Wrap(text, perLine, perLine);
        if (perLine > 0 && lines.size() <= fit) break;
        if (size <= kSmallestTextSize) {  // cut: as much of the text as the room holds
          lines.clear();
          for (size_t at = 0; perLine > 0 && at < text.size() && lines.size() < fit; at += perLine)
            lines.push_back(TrimRight(text.substr(at, perLine)));
          doc_.cut = true;
          break;
        }
      }
      const double charWidth = ReportCharWidthMm(size);
      for (size_t n = 0; n < lines.size(); ++n) {
        const double used = static_cast<double>(lines[n].size()) * charWidth;
        double x = t.x;
        if (t.align == ReportAlign::Right) x += room - used;
        if (t.align == ReportAlign::Center) x += (room - used) / 2;
        ReportItem item;
        item.kind = ReportItem::Text;
        item.x = left + x;
        item.y = top + t.y + static_cast<double>(n) * LineHeightMm(size);
        item.text = std::move(lines[n]);
        item.size = size;
        item.bold = t.bold;
        Page().items.push_back(std::move(item));
      }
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
  std::vector<const ReportValueMap*> fieldNames_;  // by field of the data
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
  if (!first.UsedPageCount()) return document;
  // The page count is printed, and a longer count may wrap a line onto one more: lay out again until the
  // count printed is the count laid out.
  for (int run = 0; run < 4; ++run) {
    const int pages = static_cast<int>(document.pages.size());
    Layout again(report, data, parameters, values, pages);
    document = again.Run();
    if (static_cast<int>(document.pages.size()) == pages) break;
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

std::string ReportCutNote() {
  return Utf8ToCp1250("Část textu se nevešla na stránku nebo do svého místa a je uříznutá.");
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
