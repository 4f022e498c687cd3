/*
 * Runs the search dialog over a SearchSource. In plain mode, the typed text is located in the
 * chosen field when the dialog is accepted. In list mode, RebuildLists reads each record's text
 * and bookmark for the field into values_, and the model shows the rows whose indices are in
 * shown_. Typing then either jumps to the first row starting with the text or, with part search,
 * narrows shown_ to the rows containing it. Each selection move puts the dataset on that row's
 * bookmark, so the current record at accept is the pick; quiet_ keeps text set by code from
 * running the search again, and UpdateOkDefault decides whether Enter means "převzít".
 */
#include "app/search/search_form.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <algorithm>

#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/wait_cursor.h"

namespace jidelna {

namespace {

constexpr int kClientWidth = 435;
constexpr int kListRows = 10;
// These are the fixed heights of the top and bottom panels; LayOut adds them to 35 pixels and, in
// list mode, to room for kListRows rows.
constexpr int kTopHeight = 62;
constexpr int kBottomHeight = 44;

QString Caption(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The rows the list box shows: a window onto the value list, so that narrowing a list of thousands of
// diners only swaps a vector of indices.
class SearchValuesModel : public QAbstractListModel {
 public:
  // `itemSize`: every row's size (the list font is fixed-pitch, so the longest text gives the width).
  void Reset(std::vector<QString> texts, const std::vector<int>* shown, QSize itemSize) {
    beginResetModel();
    texts_ = std::move(texts);
    // Only a pointer to the form's shown_ is kept, so after that vector is replaced, Show or Reset
    // must be called for views to see the new row count.
    shown_ = shown;
    itemSize_ = itemSize;
    endResetModel();
  }
  void Show(const std::vector<int>* shown) {
    beginResetModel();
    shown_ = shown;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() || !shown_ ? 0 : static_cast<int>(shown_->size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!shown_ || index.row() < 0 || index.row() >= rowCount({})) return {};
    // setUniformItemSizes makes the view use one size for every row, and this hint supplies it.
    if (role == Qt::SizeHintRole) return itemSize_;
    if (role != Qt::DisplayRole) return {};
    // A list row maps through shown_ to an index in texts_; for example, shown_ {4,9} puts
    // texts_[9] on row 1.
    return texts_[(*shown_)[index.row()]];
  }

 private:
  std::vector<QString> texts_;
  const std::vector<int>* shown_ = nullptr;
  QSize itemSize_;
};

TSearchForm2::TSearchForm2(SearchSource& dataSet, const std::vector<SearchField>& fields,
                           const std::string& startField, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      dataSet_(dataSet),
      startBookmark_(dataSet.Bookmark()),
      fields_(fields),
      model_(std::make_unique<SearchValuesModel>()) {
  setObjectName("SearchForm2");
  setWindowTitle("Hledat");
  if (owner) setFont(owner->font());

  patop = new QFrame(this);
  patop->setObjectName("patop");
  patop->setFixedHeight(kTopHeight);
  laFields = new QLabel(Caption("Prohledávat"), patop);
  laFields->setObjectName("laFields");
  cbFields = new QComboBox(patop);
  cbFields->setObjectName("cbFields");
  laTemplate = new QLabel(Caption("Co hledat"), patop);
  laTemplate->setObjectName("laTemplate");
  edtemplate = new QLineEdit(patop);
  edtemplate->setObjectName("edtemplate");
  laFields->setBuddy(cbFields);
  laTemplate->setBuddy(edtemplate);
  auto* top = new QGridLayout(patop);
  top->addWidget(laFields, 0, 0);
  top->addWidget(cbFields, 0, 1);
  top->addWidget(laTemplate, 1, 0);
  top->addWidget(edtemplate, 1, 1);

  pamiddle = new QFrame(this);
  pamiddle->setObjectName("pamiddle");
  lbfindvalues = new QListView(pamiddle);
  lbfindvalues->setObjectName("lbfindvalues");
  lbfindvalues->setFont(QFont("Courier New", 8));
  lbfindvalues->setUniformItemSizes(true);
  lbfindvalues->setSelectionMode(QAbstractItemView::SingleSelection);
  lbfindvalues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbfindvalues->setModel(model_.get());
  // LayOut sizes the list for kListRows rows of this height plus one pixel each.
  itemHeight_ = QFontMetrics(lbfindvalues->font()).height() + 2;
  auto* middle = new QVBoxLayout(pamiddle);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(lbfindvalues);

  pabottom = new QFrame(this);
  pabottom->setObjectName("pabottom");
  pabottom->setFixedHeight(kBottomHeight);
  ckExtendedSearch = new QCheckBox(Caption("zobrazit výběr"), pabottom);
  ckExtendedSearch->setObjectName("ckExtendedSearch");
  ckContext = new QCheckBox(Caption("hledat i části"), pabottom);
  ckContext->setObjectName("ckContext");
  ckContext->setVisible(false);
  btok = new QPushButton(Caption("převzít"), pabottom);
  btok->setObjectName("btok");
  btcancel = new QPushButton(Caption("storno"), pabottom);
  btcancel->setObjectName("btcancel");
  // The default button is chosen by UpdateOkDefault alone.
  btok->setAutoDefault(false);
  btcancel->setAutoDefault(false);
  auto* bottom = new QHBoxLayout(pabottom);
  bottom->addWidget(ckExtendedSearch);
  bottom->addWidget(ckContext);
  bottom->addStretch();
  bottom->addWidget(btok);
  bottom->addWidget(btcancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(patop);
  layout->addWidget(pamiddle, 1);
  layout->addWidget(pabottom);

  // The filter sees these children's key presses first. That lets the arrow and page keys drive
  // the list from any of them, and lets the text box refuse characters the field cannot hold.
  for (QWidget* child : {static_cast<QWidget*>(cbFields), static_cast<QWidget*>(edtemplate),
                         static_cast<QWidget*>(ckExtendedSearch), static_cast<QWidget*>(ckContext),
                         static_cast<QWidget*>(btok), static_cast<QWidget*>(btcancel)})
    child->installEventFilter(this);

  // The combo's signal is not connected yet, so selecting the start field here does not run
  // cbFieldsChange; the explicit call further down does the first setup once every handler is in
  // place.
  FillFieldList(startField);

  connect(cbFields, &QComboBox::currentIndexChanged, this, [this] { cbFieldsChange(); });
  connect(edtemplate, &QLineEdit::textChanged, this, [this] {
    // Text set through SetTemplateQuietly is skipped, so it neither moves the selection nor
    // filters again.
    if (!quiet_) edTemplateChange();
  });
  connect(ckExtendedSearch, &QCheckBox::toggled, this, [this] { ckExtendedSearchClick(); });
  connect(ckContext, &QCheckBox::toggled, this, [this] { ckContextClick(); });
  connect(lbfindvalues, &QListView::doubleClicked, this, [this] { lbFindValuesDblClick(); });
  connect(lbfindvalues->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { SelectionMoved(index.isValid() ? index.row() : -1); });
  connect(btok, &QPushButton::clicked, this, &QDialog::accept);
  connect(btcancel, &QPushButton::clicked, this, &QDialog::reject);

  cbFieldsChange();
  LayOut();
}

TSearchForm2::~TSearchForm2() {
  // The view must not reach the model while both are taken down.
  lbfindvalues->setModel(nullptr);
}

const SearchField* TSearchForm2::CurrentField() const {
  // current_ is -1 when the combo is empty, and then there is no field.
  return current_ >= 0 && current_ < static_cast<int>(fields_.size()) ? &fields_[current_] : nullptr;
}

bool TSearchForm2::ListMode() const { return ckExtendedSearch->isChecked(); }
bool TSearchForm2::PartSearch() const { return ListMode() && ckContext->isChecked(); }

// A row is a position in shown_, not in values_, and at() throws for a row outside shown_.
std::string TSearchForm2::ListText(int row) const { return values_.Text(shown_.at(row)); }

int TSearchForm2::SelectedRow() const {
  const QModelIndex current = lbfindvalues->selectionModel()->currentIndex();
  // A current index that is not selected counts as no selection, for example after clearSelection.
  if (!current.isValid() || !lbfindvalues->selectionModel()->isSelected(current)) return -1;
  return current.row();
}

void TSearchForm2::FillFieldList(const std::string& startField) {
  // When no fields were passed, every suitable field of the source is offered; a startField the
  // list lacks starts on the first field.
  if (fields_.empty())
    for (const SearchField& field : dataSet_.Fields())
      if (field.suitable) fields_.push_back(field);
  int start = 0;
  for (size_t i = 0; i < fields_.size(); ++i) {
    cbFields->addItem(ToQString(fields_[i].label));
    if (SameTextAscii(fields_[i].name, startField)) start = static_cast<int>(i);
  }
  // At least one item is kept visible, even for an empty list.
  cbFields->setMaxVisibleItems(std::max(1, static_cast<int>(fields_.size())));
  if (!fields_.empty()) cbFields->setCurrentIndex(start);
}

void TSearchForm2::FormShow() {
  LayOut();
  edtemplate->setFocus();
}

void TSearchForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TSearchForm2::LayOut() {
  setUpdatesEnabled(false);
  pamiddle->setVisible(ListMode());
  ckContext->setVisible(ListMode());
  // For example, without list mode the window is 435 by 62+44+35 = 141 pixels.
  int height = kTopHeight + kBottomHeight + 35;
  if (ListMode()) height += kListRows * (itemHeight_ + 1) + 2 * pamiddle->frameWidth();
  setFixedSize(kClientWidth, height);
  setUpdatesEnabled(true);
}

void TSearchForm2::cbFieldsChange() {
  current_ = cbFields->currentIndex();
  const SearchField* field = CurrentField();
  if (!field) return;
  // A field that cannot be located is searched only through the list, so list mode is forced and
  // its checkbox is locked.
  if (!field->locatable) {
    ckExtendedSearch->setEnabled(false);
    if (!ckExtendedSearch->isChecked()) {
      ckExtendedSearch->setChecked(true);  // its handler repeats this step in list mode
      return;
    }
  } else {
    ckExtendedSearch->setEnabled(true);
  }
  // Each field change rebuilds the list, because values_ still holds the previous field's texts;
  // plain mode only clears the text.
  if (ListMode())
    RebuildLists();
  else
    SetTemplateQuietly("");
  // Focus moves to the text only while the combo's drop-down is closed.
  if (isVisible() && !cbFields->view()->isVisible()) edtemplate->setFocus();
  UpdateOkDefault();
}

void TSearchForm2::RebuildLists() {
  // Only cbFieldsChange calls this, and only after checking that CurrentField is not null.
  const SearchField& field = *CurrentField();
  {
    WaitCursor wait;
    // Controls stay disabled during the walk, and the Enable guard turns them back on even when
    // reading a record throws.
    dataSet_.DisableControls();
    struct Enable {
      SearchSource& source;
      ~Enable() { source.EnableControls(); }
    } enable{dataSet_};
    values_.Clear();
    for (dataSet_.First(); !dataSet_.Eof(); dataSet_.Next()) values_.Add(dataSet_.Text(field), dataSet_.Bookmark());
    // The walk leaves the dataset on its first record; SelectRow below then puts it on the first
    // listed row's bookmark, or leaves it there when the list is empty.
    dataSet_.First();
  }
  std::vector<QString> texts;
  texts.reserve(values_.Count());
  qsizetype longest = 0;
  for (int i = 0; i < values_.Count(); ++i) {
    texts.push_back(ToQString(values_.Text(i)));
    longest = std::max(longest, texts.back().size());
  }
  const QFontMetrics metrics(lbfindvalues->font());
  // The width is the longest text plus one, in advances of "M", plus 2 pixels; for example, 30
  // characters at 7 pixels give 31*7+2 = 219.
  const QSize itemSize(static_cast<int>(longest + 1) * metrics.horizontalAdvance('M') + 2, itemHeight_);
  shown_ = values_.All();
  model_->Reset(std::move(texts), &shown_, itemSize);
  // Part search starts with an empty text and every row listed; otherwise the text shows the first
  // row's value.
  if (PartSearch())
    SetTemplateQuietly("");
  else if (!shown_.empty())
    SetTemplateQuietly(values_.Text(shown_.front()));
  SelectRow(shown_.empty() ? -1 : 0);
}

void TSearchForm2::ShowRows(std::vector<int> rows) {
  shown_ = std::move(rows);
  model_->Show(&shown_);
}

void TSearchForm2::SelectRow(int row) {
  if (row < 0) {
    lbfindvalues->selectionModel()->clearCurrentIndex();
    lbfindvalues->selectionModel()->clearSelection();
    return;
  }
  const QModelIndex index = model_->index(row, 0);
  lbfindvalues->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  lbfindvalues->scrollTo(index);
  SelectionMoved(row);
}

void TSearchForm2::SelectionMoved(int row) {
  if (!ListMode() || row < 0 || row >= ListCount()) return;
  // The dataset is moved only when it stands on another record.
  const int64_t bookmark = values_.Bookmark(shown_[row]);
  if (dataSet_.Bookmark() != bookmark) dataSet_.GotoBookmark(bookmark);
  // Moving about in the list itself: the text follows the item, as it does for the arrows in the text.
  if (lbfindvalues->hasFocus() && !PartSearch()) TemplateTakesSelected();
  UpdateOkDefault();
}

void TSearchForm2::SetTemplateQuietly(const std::string& text) {
  quiet_ = true;
  edtemplate->setText(ToQString(text));
  quiet_ = false;
}

void TSearchForm2::TemplateTakesSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  SetTemplateQuietly(ListText(row));
  edtemplate->selectAll();
}

void TSearchForm2::edTemplateChange() {
  if (ListMode()) {
    const std::string text = FromQString(edtemplate->text());
    if (PartSearch()) {
      FilterValues(text);
    } else if (int pos = values_.FindPrefix(shown_, text); pos >= 0) {
      SelectRow(pos);
    }
  }
  UpdateOkDefault();
}

void TSearchForm2::FilterValues(const std::string& text) {
  // Turning part search off also arrives here, and then every row is listed again.
  ShowRows(PartSearch() ? values_.Containing(text) : values_.All());
  if (!PartSearch() && !shown_.empty()) SetTemplateQuietly(values_.Text(shown_.front()));
  SelectRow(shown_.empty() ? -1 : 0);
  UpdateOkDefault();
}

void TSearchForm2::ckExtendedSearchClick() {
  LayOut();
  cbFieldsChange();
}

void TSearchForm2::ckContextClick() {
  // While the window is shown, the text is kept and filtered anew; before it is shown, the text is
  // cleared.
  if (isVisible())
    edtemplate->setFocus();
  else
    SetTemplateQuietly("");
  FilterValues(FromQString(edtemplate->text()));
  edtemplate->selectAll();
  UpdateOkDefault();
}

void TSearchForm2::lbFindValuesDblClick() { btok->click(); }

void TSearchForm2::UpdateOkDefault() {
  bool isDefault = true;
  if (ListMode()) {
    const int row = SelectedRow();
    // In list mode, Enter means "převzít" only with a row selected, and without part search only
    // while the text equals that row exactly; for example, "Nov" typed over a selected "Nováková"
    // leaves "převzít" not default.
    isDefault = row >= 0 && (PartSearch() || FromQString(edtemplate->text()) == ListText(row));
  }
  btok->setDefault(isDefault);
}

bool TSearchForm2::LocateTemplate() {
  const SearchField* field = CurrentField();
  // No field, or a field that cannot be located, counts as found.
  if (!field || !field->locatable) return true;
  WaitCursor wait;
  return dataSet_.Locate(*field, FromQString(edtemplate->text()));
}

void TSearchForm2::done(int result) {
  if (result == QDialog::Accepted) {
    // Plain mode locates the text on accept; when nothing is found, a message is shown and the
    // dialog stays open.
    if (!ListMode()) {
      if (!LocateTemplate()) {
        QApplication::beep();
        Messages().Show("Error", "Record not found", MessageIcon::Stop, {"OK"});
        return;
      }
    } else if (SelectedRow() < 0) {
      // Nothing is listed (no records, or none that contain the text): nothing was picked.
      dataSet_.GotoBookmark(startBookmark_);
      QDialog::done(QDialog::Rejected);
      return;
    }
  } else {
    // Every rejection, Esc included, puts the dataset back on the starting record.
    dataSet_.GotoBookmark(startBookmark_);
  }
  QDialog::done(result);
}

bool TSearchForm2::ForwardListKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown) return false;
  const int count = ListCount();
  // While nothing is listed, the navigation keys are swallowed.
  if (count == 0) return true;
  const int rowHeight = std::max(1, lbfindvalues->sizeHintForRow(0) > 0 ? lbfindvalues->sizeHintForRow(0)
                                                                         : itemHeight_);
  // A page is the number of rows that fit the viewport, less one, and at least 1; for example, a
  // 150-pixel viewport with 15-pixel rows gives 9.
  const int page = std::max(1, lbfindvalues->viewport()->height() / rowHeight - 1);
  // Ctrl must be the only modifier for PageUp or PageDown to jump to the ends.
  const bool ctrl = modifiers == Qt::ControlModifier;
  // With no selection, row is -1: Up and Down both go to row 0, PageUp goes to row 0, and PageDown
  // goes to row page, capped at the last row.
  int row = SelectedRow();
  switch (key) {
    case Qt::Key_Up:
      row = std::max(0, row - 1);
      break;
    case Qt::Key_Down:
      row = std::min(count - 1, row + 1);
      break;
    case Qt::Key_PageUp:
      row = ctrl ? 0 : std::max(0, row - page);
      break;
    default:
      row = ctrl ? count - 1 : std::min(count - 1, std::max(0, row) + page);
      break;
  }
  SelectRow(row);
  if (!PartSearch()) TemplateTakesSelected();
  UpdateOkDefault();
  return true;
}

bool TSearchForm2::RefuseChar(const QString& typed) {
  // Empty text and control characters, such as Backspace and Return, always pass.
  if (typed.isEmpty() || typed.at(0).unicode() < 32) return false;
  // While nothing is listed, every character is let through.
  if (ListMode() && ListCount() == 0) return false;
  const SearchField* field = CurrentField();
  if (!field) return false;
  // A character with no cp1250 byte is tested as the replacement byte.
  const int byte = UnicodeToCp1250(typed.at(0).unicode());
  if (AcceptsChar(field->type, byte < 0 ? kCp1250Replacement : static_cast<char>(byte))) return false;
  QApplication::beep();
  return true;
}

bool TSearchForm2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == cbFields) {
    // Enter in the field combo moves focus to the text box instead of pressing the default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      edtemplate->setFocus();
      return true;
    }
    return false;
  }
  // In list mode, the navigation keys are taken from whichever watched child receives them.
  if (ListMode() && ForwardListKey(key->key(), key->modifiers())) return true;
  if (watched == edtemplate && RefuseChar(key->text())) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace jidelna
