/*
 * Binds Qt edits to one field of a dataset through DbFieldLink, which observes the dataset, shows
 * the field through a show callback and writes it through a write callback. Typing calls
 * UserChanged, which puts a browsing dataset into edit mode and marks the value pending. Leaving
 * the control or finishing editing calls Commit, and a post of the record calls UpdateRecord; both
 * write the pending value. Record changes come back through RecordChanged and Refresh. The flags
 * showing_, writing_, pending_ and refused_ keep these paths from undoing one another.
 */
#include "platform/qt/db_edits.h"

#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "dbf/dataset_dbf.h"
#include "dbf/datetime.h"
#include "dbf/fields.h"
#include "dbf/text.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/qt/db_action.h"
#include "platform/qt/fit.h"

namespace jidelna {

namespace {

// The room a field's edit asks for: at most this many characters.
constexpr int kWidestCapacity = 40;

bool IsWholeNumberField(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

// "Caption: " in front of a message, or nothing without a caption.
std::string About(const std::string& caption) { return caption.empty() ? std::string() : caption + ": "; }

// Wraps the typed text in Czech low and high quotation marks, converted to CP1250 like the rest of
// each message.
std::string Quoted(const std::string& typed) { return Utf8ToCp1250("\u201E") + typed + Utf8ToCp1250("\u201C"); }

}  // namespace

// For caption "Cena" and typed "abc" this gives "Cena: „abc“ není číslo.", and without a caption
// only the quoted part and the sentence.
std::string NotANumberText(const std::string& caption, const std::string& typed) {
  return About(caption) + Quoted(typed) + Utf8ToCp1250(" není číslo.");
}

std::string NumberTooLargeText(const std::string& caption, const std::string& typed, const std::string& largest) {
  // Without a known largest value the message ends right after "příliš velké".
  const std::string most = largest.empty() ? std::string() : Utf8ToCp1250(", nejvýše ") + largest;
  return About(caption) + Utf8ToCp1250("číslo ") + Quoted(typed) + Utf8ToCp1250(" je příliš velké") + most + ".";
}

std::string NotADateText(const std::string& caption, const std::string& typed) {
  return About(caption) + Quoted(typed) + Utf8ToCp1250(" není platné datum (dd.mm.rrrr).");
}

// ---- DbFieldLink

DbFieldLink::DbFieldLink(QWidget& control, std::function<void(const TField*)> show,
                         std::function<void(TField&)> write)
    : control_(control), show_(std::move(show)), write_(std::move(write)) {}

// Unregisters so that the dataset never notifies a destroyed link.
DbFieldLink::~DbFieldLink() {
  if (dataSet_) dataSet_->RemoveObserver(this);
}

// Moves the observer registration from the old dataset to the new one, then shows the new field at
// once.
void DbFieldLink::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  fieldName_ = fieldName;
  if (dataSet_) dataSet_->AddObserver(this);
  Refresh();
}

TField* DbFieldLink::Field() const {
  // An inactive or missing dataset gives no field, which Refresh shows as an empty control.
  if (!dataSet_ || !dataSet_->Active()) return nullptr;
  return dataSet_->FindField(fieldName_);
}

// An explicit caption wins; otherwise the first label in the window whose buddy is this control is
// used, with its '&' mnemonics and one trailing colon removed, so "&Cena:" gives "Cena"; otherwise
// the field name.
std::string DbFieldLink::Caption() const {
  if (!caption_.empty()) return caption_;
  if (QWidget* window = control_.window()) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->buddy() != &control_) continue;
      QString text = label->text();
      text.remove(QLatin1Char('&'));
      if (text.endsWith(QLatin1Char(':'))) text.chop(1);
      return FromQString(text.trimmed());
    }
  }
  return fieldName_;
}

void DbFieldLink::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Refresh();
}

void DbFieldLink::Refresh() {
  // While writing, the dataset's notifications come from the link's own write, and showing the
  // field then would overwrite the text being written.
  if (writing_) return;
  // Setting a spin box value or check state in show_ emits the change signals, and showing_ makes
  // UserChanged ignore them.
  showing_ = true;
  TField* field = Field();
  // An empty dataset shows nothing unless a record is being inserted.
  const bool hasRecord = field && (!dataSet_->IsEmpty() || dataSet_->State() == dsInsert);
  // A field whose value cannot be read shows as empty instead of letting the error escape.
  try {
    show_(hasRecord ? field : nullptr);
  } catch (const std::exception&) {
    show_(nullptr);
  }
  // Showing the stored value discards any pending typed value and its earlier refusal.
  pending_ = false;
  refused_ = false;
  showing_ = false;
}

// Returns true when the change may stand; returns false after putting the stored value back in the
// control.
bool DbFieldLink::UserChanged() {
  if (showing_) return true;
  refused_ = false;
  TField* field = Field();
  // A read-only link, field or dataset reverts the user's change at once.
  if (!field || readOnly_ || field->ReadOnly() || !dataSet_->CanModify()) {
    Refresh();
    return false;
  }
  if (dataSet_->State() == dsBrowse) {
    writing_ = true;  // entering edit mode must not put the old value back into the control
    // If entering edit mode fails, the control goes back to the stored value and nothing is
    // pending.
    const bool ok = RunDataAction([&] { dataSet_->Edit(); });
    writing_ = false;
    if (!ok) {
      Refresh();
      return false;
    }
  }
  pending_ = true;
  return true;
}

bool DbFieldLink::Commit() {
  // Nothing typed since the last write or refresh counts as success.
  if (!pending_) return true;
  // Said once: leaving the control again, or Enter and then the focus moving on, says nothing new.
  if (refused_) return false;
  TField* field = Field();
  if (!field) return false;
  writing_ = true;
  const bool ok = RunDataAction([&] {
    // The dataset may be back in browse mode since UserChanged, so edit mode is entered again
    // before writing.
    if (dataSet_->State() == dsBrowse) dataSet_->Edit();
    write_(*field);
  });
  writing_ = false;
  // After a refusal pending_ stays set, so UpdateRecord tries the write again when the record is
  // posted.
  if (ok) {
    pending_ = false;
  } else {
    refused_ = true;
    // Back to the value that needs correcting.
    QTimer::singleShot(0, &control_, [control = &control_] { control->setFocus(); });
  }
  return ok;
}

// A null field means the whole record changed; it is shown again only when nothing is pending, so
// uncommitted typing survives. A single field is shown again only when it is this link's field.
void DbFieldLink::RecordChanged(TDataSet&, const TField* field) {
  if (writing_) return;
  if (field == nullptr ? !pending_ : field == Field()) Refresh();
}

// Writes a still-pending value before the record is posted; if the write fails, pending_ stays set
// and the error goes to the caller.
void DbFieldLink::UpdateRecord(TDataSet&) {
  if (!pending_) return;
  TField* field = Field();
  if (!field) return;
  writing_ = true;
  try {
    write_(*field);
  } catch (...) {
    writing_ = false;
    throw;  // the post does not happen
  }
  writing_ = false;
  pending_ = false;
}

// The dataset is forgotten without RemoveObserver, so the destructor does not touch it.
void DbFieldLink::DataSetDestroyed(TDataSet&) {
  dataSet_ = nullptr;
  Refresh();
}

// ---- DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent),
      link_(
          *this,
          [this](const TField* field) {
            // The field type is taken before the text is set, so the maximum length and the
            // validator already apply to it.
            if (field) TakeFieldType(*field);
            setText(field ? ToQString(field->AsString()) : QString());
          },
          [this](TField& field) {
            const std::string typed = FromQString(text());
            // Number fields go through WriteNumber so that a refusal carries the Czech message.
            if (IsNumericField(field.DataType())) WriteNumber(field, typed);
            else field.SetAsString(typed);
          }) {
  // textEdited comes only from the user's typing, never from setText, so showing a value never
  // starts edit mode.
  connect(this, &QLineEdit::textEdited, this, [this] { link_.UserChanged(); });
  connect(this, &QLineEdit::editingFinished, this, [this] { link_.Commit(); });
  KeepTextWhole(*this);
}

void DbEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) { link_.SetDataField(dataSet, fieldName); }

// Room given here overrides the native length and decimals that TakeFieldType would read from a
// DBF table.
void DbEdit::SetNumberRoom(int length, int decimals) {
  roomGiven_ = true;
  numberLength_ = length;
  numberDecimals_ = decimals;
  TakeValidator();
}

void DbEdit::TakeFieldType(const TField& field) {
  const TFieldType type = field.DataType();
  if (type == ftString && field.Size() > 0) {
    setMaxLength(field.Size());
    // updateGeometry only when the capacity changes, so the layout asks sizeHint again just when
    // the width can differ.
    if (capacity_ != field.Size()) {
      capacity_ = field.Size();
      updateGeometry();
    }
  }
  setAlignment(IsNumericField(type) ? Qt::AlignRight : Qt::AlignLeft);
  if (!roomGiven_ && IsNumericField(type)) {
    // Only a DBF table's N or F fields give a length and decimals; any other number field keeps
    // the values it already had.
    auto* table = dynamic_cast<TDsDbfTable*>(link_.DataSet());
    const char native = table ? table->NativeType(field) : 0;
    if (native == 'N' || native == 'F') {
      numberLength_ = table->NativeLength(field);
      numberDecimals_ = table->NativeDecimals(field);
    }
  }
  inputType_ = type;
  TakeValidator();
}

void DbEdit::TakeValidator() {
  // Letters never get into a number field; a sign and one decimal comma or point do, with no more
  // decimals than the field keeps.
  QString pattern;
  // Zero decimals allow no decimal separator. Negative decimals leave the count empty, giving {0,}
  // with no limit. With 2 decimals the pattern accepts "-12,5" but not "12,345".
  if (IsWholeNumberField(inputType_) || (IsNumericField(inputType_) && numberDecimals_ == 0)) {
    pattern = QStringLiteral("[-+]?[0-9]*");
  } else if (IsNumericField(inputType_)) {
    const QString decimals = numberDecimals_ > 0 ? QString::number(numberDecimals_) : QString();
    pattern = QStringLiteral("[-+]?[0-9]*([.,][0-9]{0,%1})?").arg(decimals);
  }
  const auto* current = qobject_cast<const QRegularExpressionValidator*>(validator());
  // An equal pattern keeps the present validator instead of making a new one on every refresh.
  if (current && current->regularExpression().pattern() == pattern) return;
  // A text field that has no validator needs nothing done.
  if (!current && pattern.isEmpty()) return;
  setValidator(pattern.isEmpty() ? nullptr : new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

// A number typed into a number field; a text that is none, or a number larger than the field's room, is
// refused with the Czech message instead of the engine's.
void DbEdit::WriteNumber(TField& field, const std::string& typed) {
  // Spaces and tabs around the number are dropped before it is checked and stored.
  const std::string text = Trim(typed, " \t");
  std::string largest;
  if (numberLength_ > 0) {
    const int decimals = std::max(numberDecimals_, 0);
    // For length 8 with 2 decimals, whole is 8 - 3 = 5 and largest is "99999,99".
    const int whole = numberLength_ - (decimals > 0 ? decimals + 1 : 0);
    largest = std::string(static_cast<size_t>(std::max(whole, 1)), '9');
    if (decimals > 0) largest += "," + std::string(static_cast<size_t>(decimals), '9');
  }
  // Empty text skips every check and goes to SetAsString unchanged.
  if (!text.empty()) {
    int64_t integer = 0;
    double number = 0;
    // Whole-number fields are parsed as integers, so "1,5" is refused there; other number fields
    // are parsed as decimals.
    const bool isNumber = IsWholeNumberField(field.DataType()) ? TryStrToInt(text, integer) : TryStrToFloat(text, number);
    if (!isNumber) throw EDatabaseError(NotANumberText(link_.Caption(), typed));
    if (IsWholeNumberField(field.DataType())) number = static_cast<double>(integer);
    if (numberLength_ > 0) {
      char stored[400];
      // The number is formatted with the field's decimals and its length is compared with the
      // field's length, the sign included: with length 5 and 1 decimal, 1234.5 gives "1234.5", 6
      // characters, and is refused.
      const int length = std::snprintf(stored, sizeof stored, "%.*f", std::max(numberDecimals_, 0), number);
      if (length > numberLength_) throw EDatabaseError(NumberTooLargeText(link_.Caption(), typed, largest));
    }
  }
  try {
    field.SetAsString(text);
  } catch (const EDatabaseError&) {
    throw EDatabaseError(NumberTooLargeText(link_.Caption(), typed, largest));
  }
}

QSize DbEdit::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  if (capacity_ > 0) {
    // Room for capacity_ 'n' characters, at most kWidestCapacity, and never narrower than Qt's own
    // hint.
    const QString room(std::min(capacity_, kWidestCapacity), QLatin1Char('n'));
    hint.setWidth(std::max(hint.width(), LineEditWidthFor(*this, room)));
  }
  return hint;
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // editingFinished may have committed already; then pending_ is clear, or refused_ is set, and
  // this call says nothing new.
  link_.Commit();
}

// ---- DbDateEdit

DbDateEdit::DbDateEdit(QWidget* parent)
    : QLineEdit(parent),
      link_(
          *this,
          [this](const TField* field) {
            // A null date shows as empty text, and any other value in FormatDate's form.
            setText(field && !field->IsNull() ? ToQString(FormatDate(field->AsDateTime())) : QString());
          },
          [this](TField& field) {
            const std::string text = FromQString(this->text().trimmed());
            // Empty text stores a null date instead of failing to parse.
            if (text.empty()) {
              field.Clear();
              return;
            }
            TDateTime date;
            if (!TryParseDate(text, date)) throw EDatabaseError(NotADateText(link_.Caption(), text));
            field.SetAsDateTime(date);
          }) {
  // Ten characters fit the dd.mm.rrrr form; the validator lets only digits, dots and spaces in.
  setMaxLength(10);
  setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9. ]*"), this));
  KeepTextWhole(*this);
  connect(this, &QLineEdit::textEdited, this, [this] { link_.UserChanged(); });
  connect(this, &QLineEdit::editingFinished, this, [this] { link_.Commit(); });
}

void DbDateEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  link_.SetDataField(dataSet, fieldName);
}

void DbDateEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  link_.Commit();
}

// ---- DbSpinEdit

DbSpinEdit::DbSpinEdit(QWidget* parent)
    : QSpinBox(parent),
      link_(
          *this, [this](const TField* field) { setValue(field ? field->AsInteger() : minimum()); },
          [this](TField& field) { field.SetAsInteger(value()); }) {
  // valueChanged comes with each step or key, so edit mode begins at the first change and the
  // value is written when editing finishes.
  connect(this, &QSpinBox::valueChanged, this, [this] { link_.UserChanged(); });
  connect(this, &QSpinBox::editingFinished, this, [this] { link_.Commit(); });
}

void DbSpinEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  link_.SetDataField(dataSet, fieldName);
}

void DbSpinEdit::focusOutEvent(QFocusEvent* event) {
  QSpinBox::focusOutEvent(event);
  link_.Commit();
}

// ---- DbCheckBox

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent),
      link_(
          *this, [this](const TField* field) { setChecked(field && field->AsBoolean()); },
          [this](TField& field) { field.SetAsBoolean(isChecked()); }) {
  // A check box has no editing step to finish, so each accepted toggle is written at once.
  connect(this, &QCheckBox::toggled, this, [this] {
    if (link_.UserChanged()) link_.Commit();
  });
}

void DbCheckBox::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  link_.SetDataField(dataSet, fieldName);
}

}  // namespace jidelna
