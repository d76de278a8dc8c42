/*
 * Runs the dialogs that set the units of length, angle, force and derived groups. A model holds
 * the values: Take passes what the controls show to it, a choice or change is applied there, and
 * Fill writes the model's state back to the controls and the preview. That order matters, since
 * Fill overwrites whatever was typed and not yet taken. Length, force and derived groups share
 * ChoiceUnitDialog, the angle has its own smaller dialog, and RunUnitDialog picks one from the
 * command.
 */
#include "shell/qt/unit_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "shell/core/memory_short.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/button_mnemonics.h"
#include "shell/qt/qt_text.h"
#include "store/caption_text.h"
#include "store/units_core.h"

namespace ek::qt {
namespace {

// Texts of the dialogs' radio buttons, group titles and edit labels.
enum : int32_t {
  // The ids count up from here in this order, to kStrKgfLabel at 29466. An entry put in between
  // would shift those after it away from their texts.
  kStrMetres = 29440,
  kStrCentimetres,
  kStrMillimetres,
  kStrInches,
  kStrUser,
  kStrRadians,
  kStrSexagesimal,
  kStrCentesimal,
  kStrNewton,
  kStrKiloNewton,
  kStrKgForce,
  kStrTonne,
  kStrSystemSI,
  kStrSystemTechnical,
  kStrPrincipal,
  kStrDefined,
  kStrFixed,
  kStrExponent,
  kStrGeneral,
  kStrPlusSign,
  kStrUnitsGroup,
  kStrFormatGroup,
  kStrDigitsGroup,
  kStrNameLabel,
  kStrAbbreviationLabel,
  kStrFactorLabel,
  kStrKgfLabel,
};

// The edits hold what the record's fields keep with their zero.
constexpr int32_t kAbbreviationChars = 15;
constexpr int32_t kNameChars = 31;

using Radios = std::vector<std::pair<int32_t, int32_t>>;  // control id, text id (0: the digit)

}  // namespace

// ---- common parts ---------------------------------------------------------------

UnitDialog::UnitDialog(int32_t templateId, QWidget* owner) : QDialog(owner) {
  setObjectName(QString::number(templateId));
}

// Controls carry their numeric id as object name. The search goes down through group boxes and
// nested widgets, and gives null for an id this dialog does not have.
QWidget* UnitDialog::Control(int32_t id) const { return findChild<QWidget*>(QString::number(id)); }

void UnitDialog::Message(int32_t id) {
  ShowMessageBox(0, LoadText(id).c_str(), LoadText(kStrAppTitle).c_str(), kMbOk);
}

void UnitDialog::RefuseNumber(int32_t editId) {
  ShowMessageBox(0, LoadText(kStrEnterNumber).c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
  Focus(editId);
}

void UnitDialog::Focus(int32_t id) {
  QWidget* w = Control(id);
  if (w == nullptr) return;
  w->setFocus(Qt::OtherFocusReason);
  // Selecting the content lets the next key typed replace the refused value.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

void UnitDialog::QuietEdits() {
  // An edit that loses the focus while the dialog is being destroyed can still emit
  // editingFinished, and its handler would use members already gone. The derived destructors call
  // this while their models still exist.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->disconnect(this);
}

QLineEdit* UnitDialog::AddEdit(int32_t id, int32_t maxLength) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::number(id));
  // A maxLength of 0 leaves the toolkit's own limit in place, as for the number edits.
  if (maxLength > 0) edit->setMaxLength(maxLength);
  return edit;
}

QButtonGroup* UnitDialog::AddRadios(const Radios& radios, QWidget* parent) {
  auto* group = new QButtonGroup(this);
  // The buttons are laid out only if the parent already has a box layout, so that must be set
  // before this call.
  auto* layout = qobject_cast<QBoxLayout*>(parent->layout());
  int32_t index = 0;
  for (const auto& [id, textId] : radios) {
    auto* radio = new QRadioButton(textId != 0 ? Text(textId) : QString::number(index), parent);
    radio->setObjectName(QString::number(id));
    // The group id is the button's position in the list, not its control id. Handlers, Checked and
    // Check all work with this index, so the order of a list has meaning to the model.
    group->addButton(radio, index++);
    if (layout != nullptr) layout->addWidget(radio);
  }
  return group;
}

// A dialog without this group reads as 0, while a group with no button checked gives -1.
int32_t UnitDialog::Checked(const QButtonGroup* group) const { return group == nullptr ? 0 : group->checkedId(); }

void UnitDialog::Check(QButtonGroup* group, int32_t index) {
  if (group == nullptr) return;
  // setChecked emits no click signal, so Fill can set radios without starting the click handlers
  // again. An index with no button changes nothing.
  if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

namespace {

// The format, decimals and sign of a dialog, under the box it goes into.
QGroupBox* Box(int32_t titleId, QWidget* parent, bool across) {
  auto* box = new QGroupBox(Text(titleId), parent);
  // Giving the box to the layout's constructor installs it there, where AddRadios finds it through
  // parent->layout().
  if (across) {
    new QHBoxLayout(box);
  } else {
    new QVBoxLayout(box);
  }
  return box;
}

Radios DigitRadios() {
  Radios r;
  // Text id 0 makes AddRadios show the position, so the button reading "3" has group id 3 and
  // Checked gives the number of decimals directly.
  for (int32_t d = 0; d <= 8; ++d) r.emplace_back(DigitRadioId(d), 0);
  return r;
}

QHBoxLayout* OkCancel(QDialog* dialog) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(Text(kStrOk), dialog);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Text(kStrCancel), dialog);
  cancel->setObjectName(QStringLiteral("2"));
  // Without this, Cancel would become the default button on getting the focus, and Enter would
  // press it.
  cancel->setAutoDefault(false);
  // accept is virtual, so OK reaches the override of the dialog at hand.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

void UnitDialog::AddNumberControls(QVBoxLayout* root, bool withFormat) {
  if (withFormat) {
    // The angle dialog passes false, and its Take and Fill leave the format out.
    QGroupBox* formats = Box(kStrFormatGroup, this, true);
    format_ = AddRadios({{kUnitFormatFixed, kStrFixed}, {kUnitFormatExponent, kStrExponent},
                         {kUnitFormatGeneral, kStrGeneral}},
                        formats);
    root->addWidget(formats);
  }
  QGroupBox* decimals = Box(kStrDigitsGroup, this, true);
  digits_ = AddRadios(DigitRadios(), decimals);
  root->addWidget(decimals);
  plus_ = new QCheckBox(Text(kStrPlusSign), this);
  plus_->setObjectName(QString::number(kUnitPlusSign));
  root->addWidget(plus_);
  preview_ = new QLabel(this);
  preview_->setObjectName(QString::number(kUnitPreview));
  root->addWidget(preview_);
  root->addLayout(OkCancel(this));
}

// ---- length, force, derived groups ----------------------------------------------

ChoiceUnitDialog::ChoiceUnitDialog(int32_t templateId, std::unique_ptr<UnitChoiceModel> model, const Radios& choices,
                                   QWidget* owner)
    : UnitDialog(templateId, owner), model_(std::move(model)) {
  // Null for a model of another kind, which is how the code below tells the force dialog. It
  // points into the object model_ owns and must not be deleted.
  force_ = dynamic_cast<ForceUnitModel*>(model_.get());
  model_->Open();
  setWindowTitle(FromAnsi(model_->Caption()));

  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  root->addLayout(top);
  QGroupBox* units = Box(kStrUnitsGroup, this, false);
  if (force_ != nullptr) {
    auto* systems = new QWidget(units);
    new QHBoxLayout(systems);
    systems_ = AddRadios({{kUnitSystemSI, kStrSystemSI}, {kUnitSystemTechnical, kStrSystemTechnical}}, systems);
    units->layout()->addWidget(systems);
    auto* columns = new QWidget(units);
    auto* across = new QHBoxLayout(columns);
    auto* si = new QWidget(columns);
    new QVBoxLayout(si);
    // The control ids run down but the indexes run up: 1108 is 0, 1107 is 1 and 1106 is 2. The
    // technical column counts from 0 again, so an index has meaning only together with the system.
    choices_ = AddRadios({{1108, kStrNewton}, {1107, kStrKiloNewton}, {1106, kStrUser}}, si);
    auto* technical = new QWidget(columns);
    new QVBoxLayout(technical);
    technical_ = AddRadios({{1109, kStrKgForce}, {1112, kStrTonne}, {1110, kStrUser}}, technical);
    across->addWidget(si);
    across->addWidget(technical);
    units->layout()->addWidget(columns);
    connect(systems_, &QButtonGroup::idClicked, this, [this](int id) { SystemClicked(id); });
    connect(technical_, &QButtonGroup::idClicked, this, [this](int id) { ChoiceClicked(id); });
  } else {
    choices_ = AddRadios(choices, units);
  }
  connect(choices_, &QButtonGroup::idClicked, this, [this](int id) { ChoiceClicked(id); });
  top->addWidget(units);

  auto* edits = new QFormLayout;
  name_ = AddEdit(kUnitName, kNameChars);
  abbreviation_ = AddEdit(kUnitAbbreviation, kAbbreviationChars);
  factor_ = AddEdit(kUnitFactor, 0);
  edits->addRow(Text(kStrNameLabel), name_);
  edits->addRow(Text(kStrAbbreviationLabel), abbreviation_);
  edits->addRow(Text(kStrFactorLabel), factor_);
  if (force_ != nullptr) {
    kgf_ = AddEdit(kUnitKgfToNewton, 0);
    edits->addRow(Text(kStrKgfLabel), kgf_);
  }
  top->addLayout(edits);
  // kgf_ is null unless this is the force dialog, hence the test in the loop.
  for (QLineEdit* edit : {name_, abbreviation_, factor_, kgf_}) {
    if (edit == nullptr) continue;
    // An edit that loses the focus updates the preview; what it cannot
    // read waits for OK, which says so.
    connect(edit, &QLineEdit::editingFinished, this, [this] {
      int32_t failed = 0;
      if (model_->Read(ReadControls(), failed)) Fill();
    });
  }

  AddNumberControls(root, true);
  // If a number is refused, Fill is left out, so the typed text stays for the user to correct.
  auto refresh = [this] {
    if (Take()) Fill();
  };
  connect(format_, &QButtonGroup::idClicked, this, refresh);
  connect(digits_, &QButtonGroup::idClicked, this, refresh);
  connect(plus_, &QCheckBox::clicked, this, refresh);
  Fill();
  ClickButtonsOnMnemonic(this);
}

// Must run here: model_ is destroyed before the base class deletes the child edits.
ChoiceUnitDialog::~ChoiceUnitDialog() { QuietEdits(); }

UnitControls ChoiceUnitDialog::ReadControls() const {
  UnitControls c;
  c.name = ToAnsi(name_->text());
  c.abbreviation = ToAnsi(abbreviation_->text());
  c.factor = ToAnsi(factor_->text());
  if (kgf_ != nullptr) c.kgfToNewton = ToAnsi(kgf_->text());
  c.system = Checked(systems_);
  // System 1 reads the technical column. Dialogs without systems_ get 0 from Checked and so read
  // choices_.
  c.choice = Checked(c.system == 1 ? technical_ : choices_);
  c.format = Checked(format_);
  c.digits = Checked(digits_);
  c.plus = plus_->isChecked() ? 1 : 0;
  return c;
}

// Numbers travel as text and the model parses them. On failure it returns the id of the edit at
// fault, which gets the focus after the message.
bool ChoiceUnitDialog::Take() {
  int32_t failed = 0;
  if (model_->Read(ReadControls(), failed)) return true;
  RefuseNumber(failed);
  return false;
}

void ChoiceUnitDialog::Fill() {
  const UnitControls c = model_->Controls();
  if (force_ != nullptr) {
    // Both columns are set from force_, because the controls record carries a single choice. Each
    // column's buttons are enabled by the model's answer for that column, 0 for SI and 1 for
    // technical.
    Check(systems_, force_->system);
    Check(choices_, force_->choice);
    Check(technical_, force_->technicalChoice);
    for (QAbstractButton* b : choices_->buttons()) b->setEnabled(force_->RadioEnabled(0));
    for (QAbstractButton* b : technical_->buttons()) b->setEnabled(force_->RadioEnabled(1));
    kgf_->setText(FromAnsi(c.kgfToNewton));
    kgf_->setReadOnly(!force_->Writable(kUnitKgfToNewton));
  } else {
    Check(choices_, c.choice);
  }
  name_->setText(FromAnsi(c.name));
  abbreviation_->setText(FromAnsi(c.abbreviation));
  factor_->setText(FromAnsi(c.factor));
  // Fields the model does not let the user write become read-only rather than disabled, so their
  // text can still be selected and copied.
  name_->setReadOnly(!model_->Writable(kUnitName));
  abbreviation_->setReadOnly(!model_->Writable(kUnitAbbreviation));
  factor_->setReadOnly(!model_->Writable(kUnitFactor));
  Check(format_, c.format);
  Check(digits_, c.digits);
  plus_->setChecked(c.plus != 0);
  preview_->setText(FromAnsi(model_->Preview()));
}

void ChoiceUnitDialog::ChoiceClicked(int32_t index) {
  // The radio has already moved when this runs. If the edits cannot be read, Fill puts the radio
  // back to the model's choice; otherwise the typed values are in the model before Choose acts on
  // it.
  if (!Take()) {
    Fill();
    return;
  }
  model_->Choose(index);
  Fill();
}

void ChoiceUnitDialog::SystemClicked(int32_t system) {
  if (!Take()) {
    Fill();
    return;
  }
  // force_ is not null here, as the system radios are connected only for the force dialog.
  force_->ChooseSystem(system);
  Fill();
}

void ChoiceUnitDialog::accept() {
  // A number that cannot be read keeps the dialog open, with its edit focused by Take.
  if (!Take()) return;
  const UnitOkOutcome outcome = model_->Ok();
  if (!outcome.stored) {
    // The values stay as typed.
    preview_->setText(FromAnsi(model_->Preview()));
    Message(outcome.messageId);
    // A focusId of 0 means no control is singled out, and the focus stays where it is.
    if (outcome.focusId != 0) Focus(outcome.focusId);
    return;
  }
  done(kUnitOk);
}

// The model gets the position in this list: metres 0, centimetres 1, millimetres 2, inches 3 and
// user 4.
CUnitaMisuraLin::CUnitaMisuraLin(QWidget* owner)
    : ChoiceUnitDialog(20000, std::make_unique<LengthUnitModel>(),
                       {{1500, kStrMetres}, {1501, kStrCentimetres}, {1502, kStrMillimetres}, {1503, kStrInches},
                        {1504, kStrUser}},
                       owner) {}

// The list is empty because the base constructor builds the force radios itself, in two columns.
CUnitaMisuraForza::CUnitaMisuraForza(QWidget* owner)
    : ChoiceUnitDialog(20002, std::make_unique<ForceUnitModel>(), {}, owner) {}

CUnitaMisuraDerivata::CUnitaMisuraDerivata(int32_t group, QWidget* owner)
    : ChoiceUnitDialog(20003, std::make_unique<DerivedUnitModel>(group),
                       {{1000, kStrPrincipal}, {1001, kStrDefined}, {1002, kStrUser}}, owner) {}

// ---- angle ----------------------------------------------------------------------

CUnitaMisuraAng::CUnitaMisuraAng(QWidget* owner) : UnitDialog(20001, owner) {
  model_.Open();
  setWindowTitle(FromAnsi(model_.Caption()));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  root->addLayout(top);
  QGroupBox* units = Box(kStrUnitsGroup, this, false);
  choices_ = AddRadios({{1179, kStrRadians}, {1180, kStrSexagesimal}, {1181, kStrCentesimal}}, units);
  top->addWidget(units);
  auto* edits = new QFormLayout;
  abbreviation_ = AddEdit(kUnitAbbreviation, kAbbreviationChars);
  edits->addRow(Text(kStrAbbreviationLabel), abbreviation_);
  top->addLayout(edits);
  AddNumberControls(root, false);

  // The choice reaches the model through Choose alone; Take comes first so that the edited
  // abbreviation is passed on before the unit changes.
  connect(choices_, &QButtonGroup::idClicked, this, [this](int id) {
    Take();
    model_.Choose(id);
    Fill();
  });
  auto changed = [this] {
    Take();
    // Clicks on the decimals or the sign also call Changed, between taking and filling; leaving
    // the abbreviation edit does not.
    model_.Changed();
    Fill();
  };
  connect(digits_, &QButtonGroup::idClicked, this, changed);
  connect(plus_, &QCheckBox::clicked, this, changed);
  connect(abbreviation_, &QLineEdit::editingFinished, this, [this] {
    Take();
    Fill();
  });
  Fill();
  ClickButtonsOnMnemonic(this);
}

CUnitaMisuraAng::~CUnitaMisuraAng() { QuietEdits(); }

// No number is typed in this dialog, so nothing can be refused and there is no result to test. The
// choice is left out of the record.
void CUnitaMisuraAng::Take() {
  UnitControls c;
  c.abbreviation = ToAnsi(abbreviation_->text());
  c.digits = Checked(digits_);
  c.plus = plus_->isChecked() ? 1 : 0;
  model_.Read(c);
}

void CUnitaMisuraAng::Fill() {
  const UnitControls c = model_.Controls();
  Check(choices_, c.choice);
  abbreviation_->setText(FromAnsi(c.abbreviation));
  Check(digits_, c.digits);
  plus_->setChecked(c.plus != 0);
  preview_->setText(FromAnsi(model_.Preview()));
}

// Unlike the other unit dialogs this one has no refusal: it stores the values and closes.
void CUnitaMisuraAng::accept() {
  Take();
  model_.Ok();
  done(kUnitOk);
}

// ---- the units commands ---------------------------------------------------------

void RunUnitDialog(int32_t command) {
  const int32_t group = UnitGroupOfCommand(command);
  QWidget* owner = BoxOwner();
  std::unique_ptr<QDialog> dialog;
  if (group == 1100) {
    dialog = std::make_unique<CUnitaMisuraLin>(owner);
  } else if (group == 1000) {
    dialog = std::make_unique<CUnitaMisuraAng>(owner);
  } else if (group == 1400) {
    dialog = std::make_unique<CUnitaMisuraForza>(owner);
  } else if (DerivedUnitModel::Serves(group)) {
    dialog = std::make_unique<CUnitaMisuraDerivata>(group, owner);
  } else {
    // A command whose group no dialog serves ends here, with nothing shown and ResumeMemoryShort
    // not called.
    return;
  }
  // The result is not needed, since accept has the model store the values before the dialog
  // closes. The call after it runs after OK and Cancel alike.
  dialog->exec();
  ResumeMemoryShort();
}

}  // namespace ek::qt
