#include "platform/data_controls/db_edits.h"

#include "dbf/datetime.h"
#include "dbf/dataset/fields.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

// ---- DbFieldLink

DbFieldLink::DbFieldLink(QWidget& control, std::function<void(const TField*)> show,
                         std::function<void(TField&)> write)
    : control_(control), show_(std::move(show)), write_(std::move(write)) {}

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

TField* DbFieldLink::Field() const {
  if (!dataSet_ || !dataSet_->Active()) return nullptr;
  return dataSet_->FindField(fieldName_);
}

void DbFieldLink::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Refresh();
}

void DbFieldLink::Refresh() {
  if (writing_) return;
  showing_ = true;
  TField* field = Field();
  const bool hasRecord = field && (!dataSet_->IsEmpty() || dataSet_->State() == dsInsert);
  try {
    show_(hasRecord ? field : nullptr);
  } catch (const std::exception&) {
    show_(nullptr);
  }
  pending_ = false;
  showing_ = false;
}

bool DbFieldLink::UserChanged() {
  if (showing_) return true;
  TField* field = Field();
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
  if (!pending_) return true;
  TField* field = Field();
  if (!field) return false;
  writing_ = true;
  const bool ok = RunDataAction([&] {
    if (dataSet_->State() == dsBrowse) dataSet_->Edit();
    write_(*field);
  });
  writing_ = false;
  if (ok) pending_ = false;
  return ok;
}

void DbFieldLink::RecordChanged(TDataSet&, const TField* field) {
  if (writing_) return;
  if (field == nullptr ? !pending_ : field == Field()) Refresh();
}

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
            setText(field ? ToQString(field->AsString()) : QString());
            if (field && field->DataType() == ftString && field->Size() > 0) setMaxLength(field->Size());
            if (field) setAlignment(IsNumericField(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft);
          },
          [this](TField& field) { field.SetAsString(FromQString(text())); }) {
  connect(this, &QLineEdit::textEdited, this, [this] { link_.UserChanged(); });
  connect(this, &QLineEdit::editingFinished, this, [this] { link_.Commit(); });
}

void DbEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) { link_.SetDataField(dataSet, fieldName); }

void DbEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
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
            if (!TryParseDate(text, date))
              throw EDatabaseError("'" + text + Utf8ToCp1250("' není platné datum (dd.mm.rrrr)."));
            field.SetAsDateTime(date);
          }) {
  setMaxLength(10);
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
  connect(this, &QCheckBox::toggled, this, [this] {
    if (link_.UserChanged()) link_.Commit();
  });
}

void DbCheckBox::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
  link_.SetDataField(dataSet, fieldName);
}

}  // namespace jidelna
