/*
 * Binds Qt input controls to one field of a dataset. Each control owns a DbFieldLink with two
 * callbacks: show puts the field's value into the control, and write stores the control's value
 * into the field. The link observes the dataset: it refreshes the control when the record changes
 * and writes any pending edit before a post. The control reports the user's edits through
 * UserChanged and ends them through Commit. NumberInput turns a numeric field's stored length and
 * decimals into an input pattern, a size check and error messages.
 */
#include "platform/data_controls/db_edits.h"

#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/datetime.h"
#include "dbf/dataset/fields.h"
#include "dbf/text.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"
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

std::string Quoted(const std::string& typed) { return Utf8ToCp1250("\u201E") + typed + Utf8ToCp1250("\u201C"); }

}  // namespace

std::string NotANumberText(const std::string& caption, const std::string& typed) {
  return About(caption) + Quoted(typed) + Utf8ToCp1250(" není číslo.");
}

std::string NumberTooLargeText(const std::string& caption, const std::string& typed, const std::string& largest) {
  const std::string most = largest.empty() ? std::string() : Utf8ToCp1250(", nejvýše ") + largest;
  return About(caption) + Utf8ToCp1250("číslo ") + Quoted(typed) + Utf8ToCp1250(" je příliš velké") + most + ".";
}

// ---- NumberInput

NumberInput NumberInput::Of(const TField& field, TDataSet* dataSet) {
  // Length and decimals are read only from an active dbf table whose native type is 'N' or 'F'.
  // Otherwise they keep their initial values.
  NumberInput input;
  const TFieldType type = field.DataType();
  input.number = IsNumericField(type);
  input.whole = IsWholeNumberField(type);
  auto* table = dynamic_cast<TDsDbfTable*>(dataSet);
  const char native = input.number && table && table->Active() ? table->NativeType(field) : 0;
  if (native == 'N' || native == 'F') {
    input.length = table->NativeLength(field);
    input.decimals = table->NativeDecimals(field);
  }
  return input;
}

QString NumberInput::Pattern() const {
  // Letters never get into a number field; a sign and one decimal comma or point do, with no more
  // decimals than the field keeps.
  if (!number) return QString();
  if (whole || decimals == 0) return QStringLiteral("[-+]?[0-9]*");
  // A negative decimals count leaves the quantifier as {0,}, which allows any number of decimals.
  // For example, 2 gives "[-+]?[0-9]*([.,][0-9]{0,2})?".
  const QString most = decimals > 0 ? QString::number(decimals) : QString();
  return QStringLiteral("[-+]?[0-9]*([.,][0-9]{0,%1})?").arg(most);
}

std::string NumberInput::Largest() const {
  if (length <= 0) return std::string();
  const int places = std::max(decimals, 0);
  // One place of the length goes to the decimal separator: length 6 with 2 decimals gives 3
  // integer digits, "999,99". At least one digit is kept, so length 2 with 2 decimals gives
  // "9,99".
  const int digits = length - (places > 0 ? places + 1 : 0);
  std::string largest(static_cast<size_t>(std::max(digits, 1)), '9');
  if (places > 0) largest += "," + std::string(static_cast<size_t>(places), '9');
  return largest;
}

void NumberInput::Write(TField& field, const std::string& typed, const std::string& caption) const {
  // Text is stored exactly as typed. Only numbers are trimmed and checked.
  if (!number) {
    field.SetAsString(typed);
    return;
  }
  const std::string text = Trim(typed, " \t");
  // Blank input skips both checks and reaches the field as an empty string.
  if (!text.empty()) {
    int64_t integer = 0;
    double value = 0;
    const bool isNumber = whole ? TryStrToInt(text, integer) : TryStrToFloat(text, value);
    if (!isNumber) throw EDatabaseError(NotANumberText(caption, typed));
    if (whole) value = static_cast<double>(integer);
    if (length > 0) {
      char stored[400];
      const int written = std::snprintf(stored, sizeof stored, "%.*f", std::max(decimals, 0), value);
      // The value, printed with the field's decimals, must fit the length with its sign and point
      // included. With length 5 and 2 decimals, 123.4 is refused because it prints as 123.40,
      // which is 6 characters.
      if (written > length) throw EDatabaseError(NumberTooLargeText(caption, typed, Largest()));
    }
  }
  // Whatever else the field refuses of a number is its size.
  try {
    // The field receives the trimmed text, not the parsed value.
    field.SetAsString(text);
  } catch (const EDatabaseError&) {
    throw EDatabaseError(NumberTooLargeText(caption, typed, Largest()));
  }
}

// ---- DbFieldLink

DbFieldLink::DbFieldLink(QWidget& control, std::function<void(const TField*)> show,
                         std::function<void(TField&)> write)
    : control_(control), show_(std::move(show)), write_(std::move(write)) {}

// The dataset holds a pointer to this link, so the link unregisters before it is destroyed.
DbFieldLink::~DbFieldLink() {
  if (dataSet_) dataSet_->RemoveObserver(this);
}

void DbFieldLink::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  fieldName_ = fieldName;
  if (dataSet_) dataSet_->AddObserver(this);
  Refresh();
}

// Null while the link is unbound or the dataset is inactive; otherwise whatever FindField returns
// for the name.
TField* DbFieldLink::Field() const {
  if (!dataSet_ || !dataSet_->Active()) return nullptr;
  return dataSet_->FindField(fieldName_);
}

std::string BuddyCaption(const QWidget& control) {
  if (QWidget* window = control.window()) {
    // Uses the text of the label whose buddy is this control, without its mnemonic '&', a trailing
    // colon or outer blanks: "&Cena:" gives "Cena".
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->buddy() != &control) continue;
      QString text = label->text();
      text.remove(QLatin1Char('&'));
      if (text.endsWith(QLatin1Char(':'))) text.chop(1);
      return FromQString(text.trimmed());
    }
  }
  return {};
}

std::string DbFieldLink::Caption() const {
  if (!caption_.empty()) return caption_;
  std::string buddy = BuddyCaption(control_);
  return buddy.empty() ? fieldName_ : buddy;
}

void DbFieldLink::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Refresh();
}

void DbFieldLink::Refresh() {
  // While the link itself writes to the dataset, the dataset's notifications must not put the old
  // value back over the user's input.
  if (writing_) return;
  // showing_ marks the control's own change signals during show_ so they are not taken as the
  // user's edits.
  showing_ = true;
  TField* field = Field();
  const bool hasRecord = field && (!dataSet_->IsEmpty() || dataSet_->State() == dsInsert);
  try {
    show_(hasRecord ? field : nullptr);
  } catch (const std::exception&) {
    // If the field's value cannot be shown, the control shows blank instead of the refresh ending
    // with an error.
    show_(nullptr);
  }
  // Showing the field's value discards any unwritten edit and any refusal of it.
  pending_ = false;
  refused_ = false;
  showing_ = false;
}

bool DbFieldLink::UserChanged() {
  // The change came from show_, not from the user, so there is nothing to record.
  if (showing_) return true;
  refused_ = false;
  TField* field = Field();
  // An edit that cannot be stored is undone at once by showing the field's value again.
  if (!field || readOnly_ || field->ReadOnly() || !dataSet_->CanModify()) {
    Refresh();
    return false;
  }
  if (dataSet_->State() == dsBrowse) {
    writing_ = true;  // entering edit mode must not put the old value back into the control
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
  // Nothing has been typed since the last write or refresh, so the control already agrees with the
  // field.
  if (!pending_) return true;
  // Said once: leaving the control again, or Enter and then the focus moving on, says nothing new.
  if (refused_) return false;
  TField* field = Field();
  if (!field) return false;
  writing_ = true;
  const bool ok = RunDataAction([&] {
    // The dataset may be back in browse state since UserChanged put it into edit mode.
    if (dataSet_->State() == dsBrowse) dataSet_->Edit();
    write_(*field);
  });
  writing_ = false;
  if (ok) {
    pending_ = false;
  } else {
    // refused_ stops the message from repeating until the user changes the value again, which
    // clears it in UserChanged. Focus comes back through a zero-delay timer, so it is set after
    // the focus change now under way, and it is dropped if the control has been destroyed.
    refused_ = true;
    // Back to the value that needs correcting.
    QTimer::singleShot(0, &control_, [control = &control_] { control->setFocus(); });
  }
  return ok;
}

void DbFieldLink::RecordChanged(TDataSet&, const TField* field) {
  if (writing_) return;
  // A whole-record change (null field) refreshes only when no edit is pending, so unsaved input
  // survives. A single-field change refreshes only when it is this link's field.
  if (field == nullptr ? !pending_ : field == Field()) Refresh();
}

void DbFieldLink::UpdateRecord(TDataSet&) {
  // Writes the pending value when the dataset posts. If the write is refused, writing_ is reset
  // before the error propagates.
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

void DbFieldLink::DataSetDestroyed(TDataSet&) {
  // The pointer is dropped so the destructor does not unregister from a dataset that no longer
  // exists, and the control then shows blank.
  dataSet_ = nullptr;
  Refresh();
}

// ---- DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent),
      link_(
          *this,
          [this](const TField* field) {
            // The field's type is applied before its text is set, so the length limit, alignment
            // and validator match the field being shown.
            if (field) TakeFieldType(*field);
            setText(field ? ToQString(field->AsString()) : QString());
          },
          [this](TField& field) { number_.Write(field, FromQString(text()), link_.Caption()); }) {
  // textEdited fires only for the user's typing. Both editingFinished and focusOutEvent commit,
  // and refused_ keeps a refused value from being reported twice.
  connect(this, &QLineEdit::textEdited, this, [this] { link_.UserChanged(); });
  connect(this, &QLineEdit::editingFinished, this, [this] { link_.Commit(); });
  KeepTextWhole(*this);
}

void DbEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) { link_.SetDataField(dataSet, fieldName); }

void DbEdit::SetNumberRoom(int length, int decimals) {
  // roomGiven_ keeps this length and these decimals in place of whatever TakeFieldType later reads
  // from the table.
  roomGiven_ = true;
  number_.length = length;
  number_.decimals = decimals;
  TakeValidator();
}

void DbEdit::TakeFieldType(const TField& field) {
  const TFieldType type = field.DataType();
  // Only text fields with a known size limit the length and the width the control asks for.
  if (type == ftString && field.Size() > 0) {
    setMaxLength(field.Size());
    if (capacity_ != field.Size()) {
      capacity_ = field.Size();
      updateGeometry();
    }
  }
  setAlignment(IsNumericField(type) ? Qt::AlignRight : Qt::AlignLeft);
  NumberInput number = NumberInput::Of(field, link_.DataSet());
  if (roomGiven_) {
    number.length = number_.length;
    number.decimals = number_.decimals;
  }
  number_ = number;
  TakeValidator();
}

void DbEdit::TakeValidator() {
  const QString pattern = number_.Pattern();
  const auto* current = qobject_cast<const QRegularExpressionValidator*>(validator());
  // The validator is replaced only when the pattern differs, not on every refresh. When there is
  // no pattern and no regex validator, nothing changes.
  if (current && current->regularExpression().pattern() == pattern) return;
  if (!current && pattern.isEmpty()) return;
  setValidator(pattern.isEmpty() ? nullptr : new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

QSize DbEdit::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  if (capacity_ > 0) {
    // Asks for enough width to show the field's size in 'n' characters, capped at 40: a
    // 60-character field asks for 40.
    const QString room(std::min(capacity_, kWidestCapacity), QLatin1Char('n'));
    hint.setWidth(std::max(hint.width(), LineEditWidthFor(*this, room)));
  }
  return hint;
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Leaving the control commits even when editingFinished did not fire.
  link_.Commit();
}

// ---- DbDateEdit

DbDateEdit::DbDateEdit(QWidget* parent)
    : QLineEdit(parent),
      link_(
          *this,
          [this](const TField* field) {
            setText(field && !field->IsNull() ? ToQString(FormatDate(field->AsDateTime())) : QString());
          },
          [this](TField& field) {
            const std::string text = FromQString(this->text().trimmed());
            if (text.empty()) {
              field.Clear();
              return;
            }
            TDateTime date;
            // Anything that ReadTypedDate does not read as a full date is refused with
            // TypedDateRefusal's message.
            if (ReadTypedDate(text, date) != TypedDate::kDate)
              throw EDatabaseError(TypedDateRefusal(link_.Caption(), text));
            field.SetAsDateTime(date);
          }) {
  setMaxLength(10);
  // Only digits, dots and spaces can be typed, up to 10 characters.
  setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9. ]*"), this));
  KeepTextWhole(*this);
  connect(this, &QLineEdit::textEdited, this, [this] { link_.UserChanged(); });
  connect(this, &QLineEdit::editingFinished, this, &DbDateEdit::Take);
}

void DbDateEdit::Take() {
  // The date taken is shown whole ("19.7.96" as 19.07.1996), so the user sees which year it is.
  const bool pending = link_.Pending();
  if (link_.Commit() && pending)
    if (const TField* field = link_.Field())
      setText(field->IsNull() ? QString() : ToQString(FormatDate(field->AsDateTime())));
}

void DbDateEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  link_.SetDataField(dataSet, fieldName);
}

void DbDateEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  Take();
}

// ---- DbSpinEdit

DbSpinEdit::DbSpinEdit(QWidget* parent)
    : QSpinBox(parent),
      link_(
          *this, [this](const TField* field) { setValue(field ? field->AsInteger() : minimum()); },
          [this](TField& field) { field.SetAsInteger(value()); }) {
  // valueChanged also fires when show_ sets the value, but UserChanged ignores those signals while
  // showing_ is set. With no field, the spin box shows its minimum.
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
  // Each toggle by the user is written at once, without waiting for the focus to leave.
  connect(this, &QCheckBox::toggled, this, [this] {
    if (link_.UserChanged()) link_.Commit();
  });
}

void DbCheckBox::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  link_.SetDataField(dataSet, fieldName);
}

}  // namespace jidelna
