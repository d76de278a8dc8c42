#include "shell/qt/input_form_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

#include "shell/core/app.h"
#include "shell/core/form_fit.h"
#include "shell/core/memory_short.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/button_mnemonics.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/screen_fit.h"

namespace ek::qt {
namespace {

// The template's dialog units in pixels of the dialog's font: a quarter of
// the average character width across, an eighth of the height down.
struct DialogUnits {
  int baseX = 1;
  int baseY = 1;
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int alphabet = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX = std::max((alphabet / 26 + 1) / 2, 1);
    baseY = std::max(fm.height(), 1);
  }
  int X(int du) const { return (du * baseX + 2) / 4; }
  int Y(int du) const { return (du * baseY + 4) / 8; }
};

// Places of the template's controls, in dialog units.
constexpr int kSampleEditTop = 17, kSampleEditHeight = 14;
constexpr int kSampleLabelTop = 19, kSampleLabelHeight = 8;
constexpr int kSampleCheckLeft = 12, kSampleCheckTop = 36, kSampleCheckHeight = 10;
constexpr int kSampleRadioTop = 49, kSampleFurtherRadioTop = 62, kSampleRadioHeight = 10;
constexpr int kHeaderLeft = 4, kHeaderTop = 4, kHelpLeft = 4;
constexpr int kButtonWidth = 50, kButtonHeight = 14;

constexpr int32_t kButtonIds[] = {kFormOk,           kFormCancel,      kFormBack,       kFormNext, kFormFinish,
                                  kFormWizardCancel, kFormExtraOk,     kFormExtraCancel, kFormExtra};

QColor ColourOf(uint32_t rgb) {
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

uint32_t Bit(int32_t field) { return field >= 0 && field < 32 ? 1u << field : 0u; }

// The pixels of a line edit that its text cannot use: the style's frame on
// both sides, the edit's own margin of 2 on each side and the caret.
int32_t EditMargins(const QFont& font) {
  QLineEdit sample;
  sample.setFont(font);
  sample.resize(200, 24);
  QStyleOptionFrame option;
  option.initFrom(&sample);
  option.rect = sample.rect();
  option.lineWidth = sample.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &sample);
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QRect contents = sample.style()->subElementRect(QStyle::SE_LineEditContents, &option, &sample);
  const QMargins text = sample.textMargins();
  return sample.width() - contents.width() + text.left() + text.right() + 2 * 2 + 1;
}

int32_t DisplayScale() {
  const CDOCApp* app = TheApp();
  return app != nullptr && app->displayScale > 0 ? app->displayScale : 100;
}

// Eats the mouse press that follows it to its control: the press whose
// focus change left a field with a text the form refused. It lives for that
// press only, the next turn of the event loop removes it.
class ClickStop final : public QObject {
 public:
  explicit ClickStop(QWidget* target) : QObject(target) {
    target->installEventFilter(this);
    QTimer::singleShot(0, this, &QObject::deleteLater);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!spent_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
      spent_ = true;
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool spent_ = false;
};

}  // namespace

// A field's edit: its focus and keys go to the form; Ctrl with an arrow
// moves between the controls instead of the caret.
class FormEdit final : public QLineEdit {
 public:
  FormEdit(CDOCDlgInputDlg* form, int32_t field) : QLineEdit(form->page_), form_(form), field_(field) {}

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    form_->EditFocusIn(field_, e->reason());
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    form_->EditFocusOut(field_, e->reason());
  }
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    if ((e->modifiers() & Qt::ControlModifier) != 0 &&
        (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
      form_->Navigate(key);
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

 private:
  CDOCDlgInputDlg* form_;
  int32_t field_;
};

// A check box (501) or the three-state indicator (502), which a click does
// not change.
class FormCheckBox final : public QCheckBox {
 public:
  FormCheckBox(CDOCDlgInputDlg* form, int32_t field, bool indicator)
      : QCheckBox(form->page_), form_(form), field_(field), indicator_(indicator) {
    setTristate(indicator);
  }

 protected:
  void nextCheckState() override {
    if (!indicator_) QCheckBox::nextCheckState();
  }
  void focusInEvent(QFocusEvent* e) override {
    QCheckBox::focusInEvent(e);
    form_->ButtonFocusIn(field_, kFormCheckId + field_);
  }

 private:
  CDOCDlgInputDlg* form_;
  int32_t field_;
  bool indicator_;
};

// A radio button of a group that the form keeps: a click turns it on. The
// arrow keys move the focus within its group, Space chooses.
class FormRadio final : public QRadioButton {
 public:
  FormRadio(CDOCDlgInputDlg* form, int32_t field) : QRadioButton(form->page_), form_(form), field_(field) {
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override { setChecked(true); }
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    if ((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == 0 &&
        (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
      form_->MoveInRadioGroup(field_, key == Qt::Key_Right || key == Qt::Key_Down);
      return;
    }
    QRadioButton::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QRadioButton::focusInEvent(e);
    form_->ButtonFocusIn(field_, kFormRadioId + field_);
  }

 private:
  CDOCDlgInputDlg* form_;
  int32_t field_;
};

CDOCDlgInputDlg::CDOCDlgInputDlg(MaskRecord& mask, int32_t flags, QWidget* owner)
    : QDialog(owner), model_(mask, flags) {
  setObjectName(QStringLiteral("20012"));
  setWindowTitle(Text(mask.maskId));
  model_.LoadUnits();
  // The created controls show the values in "Courier New" when the mask
  // asks for it; the header, the help line and the buttons keep the
  // dialog's font.
  controlFont_ = font();
  if (mask.fixedFont != 0) {
    controlFont_.setFamily(QStringLiteral("Courier New"));
    controlFont_.setStyleHint(QFont::TypeWriter);
  }
  // The view of the fields: no frame and the dialog's face, so that a form
  // that fits shows as if its fields stood on the dialog itself.
  view_ = new QScrollArea(this);
  view_->setObjectName(QStringLiteral("FormFields"));
  view_->setFrameShape(QFrame::NoFrame);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  view_->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  view_->viewport()->setBackgroundRole(QPalette::Window);
  page_ = new QWidget;
  page_->setBackgroundRole(QPalette::Window);
  view_->setWidget(page_);
  // The control that takes the focus comes into the view whole, from its
  // left edge.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == nullptr || !page_->isAncestorOf(now)) return;
    const QRect r(now->mapTo(page_, QPoint(0, 0)), now->size());
    view_->ensureVisible(r.left(), r.center().y(), 4, r.height() / 2 + 4);
  });
  header_ = new QLabel(page_);
  header_->setObjectName(QString::number(kFormHeader));
  header_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  help_ = new QLabel(this);
  help_->setObjectName(QString::number(kFormHelp));
  help_->setWordWrap(true);
  help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (int32_t id : kButtonIds) {
    auto* button = new QPushButton(FromAnsi(FormButtonCaption(id, flags)), this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    button->setDefault(false);
    // "Annulla" takes no focus from a click: it ends the form at once,
    // without trying first the text of the field the user is in, however
    // wrong that is (Tab still reaches it).
    if (id == kFormCancel || id == kFormWizardCancel || id == kFormExtraCancel) button->setFocusPolicy(Qt::TabFocus);
    button->hide();
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
    buttons_.push_back(button);
  }
  sendCommand = [](int32_t command) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* frame = qobject_cast<CDOCMainFrame*>(w)) {
        frame->OnCommand(command);
        return;
      }
    }
  };

  BuildControls();
  PlaceFooter();
  FillControls();
  const int32_t start = model_.StartField();
  if (start >= 0) {
    const FieldControl c = model_.Control(start);
    start_ = c == FieldControl::kEdit ? kFormEditId + start
             : c == FieldControl::kCheckBox ? kFormCheckId + start
                                           : kFormRadioId + start;
    ShowFieldHelp(start);
  }
  if (owner != nullptr) move(owner->geometry().center() - rect().center());
  ClickButtonsOnMnemonic(this);
}

CDOCDlgInputDlg::~CDOCDlgInputDlg() {
  // The field controls go while the form still handles their focus events.
  closing_ = true;
  busy_ = true;
  DestroyControls();
}

QWidget* CDOCDlgInputDlg::Control(int32_t id) const {
  if (id == 0) return nullptr;
  const QString name = QString::number(id);
  if (QWidget* w = page_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) return w;
  return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

QLineEdit* CDOCDlgInputDlg::Edit(int32_t field) const {
  return qobject_cast<QLineEdit*>(Control(kFormEditId + field));
}

void CDOCDlgInputDlg::BuildControls() {
  const DialogUnits du(font());
  const QFontMetrics fm(font());
  FormMetrics k;
  // An edit holds as many digits as its field's width: a character counts
  // at least as wide as a digit of the control font (measured over ten, for
  // the fraction of a pixel), and the edit's frame and margins come on top.
  const QFontMetricsF control(controlFont_);
  const int digit = static_cast<int>(std::ceil(control.horizontalAdvance(QStringLiteral("0123456789")) / 10.0));
  k.averageCharWidth = std::max({QFontMetrics(controlFont_).averageCharWidth(), digit, 1});
  k.editMargins = EditMargins(controlFont_);
  k.w0 = fm.horizontalAdvance(QLatin1Char('0'));
  k.h0 = fm.height();
  k.editHeight = du.Y(kSampleEditHeight);
  k.labelOffset = du.Y(kSampleLabelTop) - du.Y(kSampleEditTop);
  k.labelHeight = du.Y(kSampleLabelHeight);
  k.checkHeight = du.Y(kSampleCheckHeight);
  k.checkLeft = du.X(kSampleCheckLeft);
  k.rowGap = du.Y(kSampleRadioTop) - (du.Y(kSampleCheckTop) + du.Y(kSampleCheckHeight));
  k.radioGap = du.Y(kSampleFurtherRadioTop) - (du.Y(kSampleRadioTop) + du.Y(kSampleRadioHeight));
  k.headerLeft = du.X(kHeaderLeft);
  k.headerTop = du.Y(kHeaderTop);
  k.minimumWidth = 4 * du.X(kButtonWidth) + 2 * du.X(kHelpLeft) + 24;
  const FormLayout layout = LayoutControls(model_, k);
  const bool first = width_ == 0;
  if (first) {
    width_ = layout.width;
    y_ = layout.y;
    rowGap_ = k.rowGap;
    header_->setVisible(layout.header);
    if (layout.header) {
      QString text = FromAnsi(layout.headerText);
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
      header_->setText(text);
      header_->setGeometry(layout.headerX, layout.headerY, layout.headerWidth, layout.headerHeight);
    }
  }
  for (const PlacedControl& c : layout.controls) {
    QWidget* w = nullptr;
    switch (c.kind) {
      case PlacedKind::kLeftLabel:
      case PlacedKind::kUnitText: {
        auto* label = new QLabel(FromAnsi(c.text), page_);
        label->setAlignment((c.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        w = label;
        break;
      }
      case PlacedKind::kEdit: {
        auto* edit = new FormEdit(this, c.field);
        if (c.limit >= 0) edit->setMaxLength(c.limit);
        edit->setEnabled(!c.disabled);
        if (!c.tabStop) edit->setFocusPolicy(Qt::ClickFocus);
        const int32_t field = c.field;
        connect(edit, &QLineEdit::textChanged, this, [this, field] { EditChanged(field); });
        w = edit;
        break;
      }
      case PlacedKind::kCheckBox:
      case PlacedKind::kIndicator: {
        auto* box = new FormCheckBox(this, c.field, c.kind == PlacedKind::kIndicator);
        box->setText(FromAnsi(c.text));
        const int32_t field = c.field;
        connect(box, &QCheckBox::clicked, this, [this, field](bool checked) { ButtonClicked(field, checked); });
        w = box;
        break;
      }
      case PlacedKind::kRadioFirst:
      case PlacedKind::kRadioNext: {
        auto* radio = new FormRadio(this, c.field);
        radio->setText(FromAnsi(c.text));
        const int32_t field = c.field;
        connect(radio, &QRadioButton::clicked, this, [this, field](bool checked) { ButtonClicked(field, checked); });
        w = radio;
        break;
      }
    }
    w->setObjectName(QString::number(c.id));
    w->setFont(controlFont_);
    w->setGeometry(c.x, c.y, c.width, c.height);
    w->show();
    fieldControls_.push_back(w);
  }
}

void CDOCDlgInputDlg::DestroyControls() {
  for (QWidget* w : fieldControls_) delete w;
  fieldControls_.clear();
}

void CDOCDlgInputDlg::PlaceFooter() {
  const DialogUnits du(font());
  const int32_t scale = DisplayScale();
  const int helpLeft = du.X(kHelpLeft);
  const QFontMetrics fm(help_->font());
  // The footer below the fields, across the form's width.
  const auto footer = [&](int32_t width) {
    const int helpWidth = HelpLineWidth(width, helpLeft, scale);
    int tallest = 0;
    for (int32_t i = 0; i < model_.FieldCount(); ++i) {
      const QString text = Text(model_.Mask().helpIds[i]);
      if (text.isEmpty()) continue;
      tallest = std::max(tallest, fm.boundingRect(QRect(0, 0, helpWidth, 100000), Qt::TextWordWrap, text).height());
    }
    return ek::PlaceFooter(model_.Flags(), width, y_, rowGap_, helpLeft, tallest, scale, du.X(kButtonWidth),
                           du.Y(kButtonHeight));
  };
  // The fields whole when the screen has room for them, else in a view that
  // scrolls, the footer under it: the form never runs past the screen.
  const QSize most = LargestClientSize(parentWidget() != nullptr ? parentWidget()->window() : this);
  const int barWidth = view_->verticalScrollBar()->sizeHint().width();
  const int barHeight = view_->horizontalScrollBar()->sizeHint().height();
  FormFooter f = footer(width_);
  FormFit fit = FitFormFields(width_, y_, f.clientHeight - y_, most.width(), most.height(), barWidth, barHeight);
  if (fit.width != width_) {
    f = footer(fit.width);
    fit = FitFormFields(width_, y_, f.clientHeight - y_, most.width(), most.height(), barWidth, barHeight);
  }
  page_->resize(width_, y_);
  view_->setHorizontalScrollBarPolicy(fit.across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(fit.down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view_->setGeometry(0, 0, fit.viewWidth, fit.viewHeight);
  // What the view leaves out of the fields' height, the footer rises by.
  const int rise = y_ - fit.viewHeight;
  help_->setGeometry(f.helpX, f.helpY - rise, f.helpWidth, f.helpHeight);
  for (const PlacedButton& b : f.buttons) {
    auto* button = qobject_cast<QPushButton*>(Control(b.id));
    if (button == nullptr) continue;
    button->setGeometry(b.x, b.y - rise, b.width, b.height);
    button->setEnabled(b.enabled);
    button->show();
  }
  setFixedSize(fit.width, fit.height);
}

void CDOCDlgInputDlg::ApplyColours(int32_t field, QLineEdit* edit) {
  uint32_t text = 0, background = 0;
  model_.FieldColours(field, text, background);
  QPalette p = edit->palette();
  p.setColor(QPalette::Text, ColourOf(text));
  p.setColor(QPalette::Base, ColourOf(background));
  edit->setPalette(p);
}

void CDOCDlgInputDlg::FillControls() {
  const bool wasBusy = busy_;
  busy_ = true;
  // Every edit shows its field's value again.
  model_.ForgetTyped();
  FillButtons();
  for (int32_t i = 0; i < model_.FieldCount(); ++i) {
    const int32_t kind = model_.Kind(i);
    switch (model_.Control(i)) {
      case FieldControl::kEdit:
        if (QLineEdit* edit = Edit(i)) {
          if (IsReadOnlyKind(kind) || IsDisabledKind(kind)) edit->setReadOnly(true);
          if (!IsDisabledKind(kind)) ShowFieldText(i);
          edit->selectAll();
          ApplyColours(i, edit);
        }
        break;
      default: break;
    }
  }
  busy_ = wasBusy;
}

void CDOCDlgInputDlg::ShowFieldText(int32_t field) {
  QLineEdit* edit = Edit(field);
  if (edit == nullptr || IsDisabledKind(model_.Kind(field))) return;
  // The edit with the focus holds the whole value, to be edited; one without
  // it shows the first of the value's texts that its width holds whole.
  std::string text = model_.GetFieldText(field);
  const std::vector<std::string> forms = model_.FieldTextForms(field);
  if (!edit->hasFocus() && !forms.empty()) {
    const QFontMetrics fm(edit->font());
    const int room = edit->width() - EditMargins(edit->font());
    text = FittedText(forms, [&](std::string_view t) {
      return fm.horizontalAdvance(FromAnsi(std::string(t))) <= room;
    });
  }
  const QString shown = FromAnsi(text);
  if (edit->text() == shown) return;
  const bool wasBusy = busy_;
  busy_ = true;
  edit->setText(shown);
  busy_ = wasBusy;
}

void CDOCDlgInputDlg::FillButtons() {
  const bool wasBusy = busy_;
  busy_ = true;
  for (int32_t i = 0; i < model_.FieldCount(); ++i) {
    switch (model_.Control(i)) {
      case FieldControl::kCheckBox:
        if (auto* box = qobject_cast<QCheckBox*>(Control(kFormCheckId + i))) box->setChecked(model_.Value32(i) != 0);
        break;
      case FieldControl::kIndicator:
        if (auto* box = qobject_cast<QCheckBox*>(Control(kFormCheckId + i))) {
          const bool on = model_.Value32(i) != 0;
          box->setCheckState(on ? Qt::PartiallyChecked : Qt::Unchecked);
          box->setEnabled(on);
        }
        break;
      case FieldControl::kRadioFirst:
      case FieldControl::kRadioNext:
        if (auto* radio = qobject_cast<QRadioButton*>(Control(kFormRadioId + i))) {
          radio->setChecked(model_.Value32(i) != 0);
        }
        break;
      default: break;
    }
  }
  UpdateRadioTabStops();
  busy_ = wasBusy;
}

std::vector<QRadioButton*> CDOCDlgInputDlg::RadioGroup(int32_t field) const {
  // Back to the group's first radio (or field 0), forward over its further radios.
  int32_t first = field;
  while (first > 0 && model_.Control(first) != FieldControl::kRadioFirst) --first;
  std::vector<QRadioButton*> group;
  for (int32_t i = first; i < model_.FieldCount(); ++i) {
    const FieldControl control = model_.Control(i);
    if (control != FieldControl::kRadioNext && (i > first || control != FieldControl::kRadioFirst)) break;
    if (auto* radio = qobject_cast<QRadioButton*>(Control(kFormRadioId + i))) group.push_back(radio);
  }
  return group;
}

void CDOCDlgInputDlg::UpdateRadioTabStops() {
  // Tab stops once in each group: on its chosen radio, or its first one
  // when none is chosen; the others are reached with the arrow keys.
  for (int32_t i = 0; i < model_.FieldCount(); ++i) {
    if (model_.Control(i) != FieldControl::kRadioFirst) continue;
    const std::vector<QRadioButton*> group = RadioGroup(i);
    QRadioButton* stop = nullptr;
    for (QRadioButton* radio : group) {
      if (radio->isEnabled() && radio->isChecked()) {
        stop = radio;
        break;
      }
    }
    for (QRadioButton* radio : group) {
      if (stop == nullptr && radio->isEnabled()) stop = radio;
    }
    for (QRadioButton* radio : group) radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void CDOCDlgInputDlg::MoveInRadioGroup(int32_t field, bool forward) {
  const std::vector<QRadioButton*> group = RadioGroup(field);
  const auto at = std::find(group.begin(), group.end(), Control(kFormRadioId + field));
  if (at == group.end()) return;
  const size_t n = group.size();
  size_t i = static_cast<size_t>(at - group.begin());
  for (size_t step = 1; step < n; ++step) {
    i = forward ? (i + 1) % n : (i + n - 1) % n;
    if (group[i]->isEnabled()) {
      group[i]->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void CDOCDlgInputDlg::ShowFieldHelp(int32_t field) {
  if (field >= 0 && field < model_.FieldCount()) help_->setText(Text(model_.Mask().helpIds[field]));
}

void CDOCDlgInputDlg::AfterCheck(const EntryOutcome& outcome) {
  if (outcome.Rebuild()) {
    if (rebuildTimer_ == 0) rebuildTimer_ = startTimer(50);
  } else {
    FillControls();
  }
}

void CDOCDlgInputDlg::CommitEdit(int32_t field, bool keystroke) {
  QLineEdit* edit = Edit(field);
  if (edit == nullptr) return;
  const bool wasBusy = busy_;
  busy_ = true;
  const int selectionEnd = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
  const EntryOutcome outcome = model_.ParseFieldText(field, ToAnsi(edit->text()), keystroke);
  if (outcome.check >= 0) AfterCheck(outcome);
  if (outcome.accepted) {
    // Taken: a button pressed next does not try the entry again.
    changed_ &= ~Bit(field);
    edit->setText(FromAnsi(model_.GetFieldText(field)));
    edit->setCursorPosition(std::min(selectionEnd, static_cast<int>(edit->text().size())));
  } else if (keystroke) {
    changed_ |= Bit(field);
  } else {
    // The whole text is selected, wherever the fault lies: the keys typed
    // next replace it, and never make a number of what is left of it.
    edit->setFocus(Qt::OtherFocusReason);
    changed_ |= Bit(field);
    edit->selectAll();
  }
  busy_ = wasBusy;
}

void CDOCDlgInputDlg::EditFocusIn(int32_t field, Qt::FocusReason reason) {
  current_ = kFormEditId + field;
  ShowFieldHelp(field);
  // The whole value to be edited, in place of the shorter text that fitted;
  // a text still to be put right stays as it is.
  if ((changed_ & Bit(field)) == 0 && !model_.HasTyped(field)) {
    QLineEdit* edit = Edit(field);
    const QString before = edit != nullptr ? edit->text() : QString();
    ShowFieldText(field);
    if (edit != nullptr && edit->text() != before) {
      if (reason == Qt::MouseFocusReason) {
        edit->end(false);
      } else {
        edit->selectAll();
      }
    }
  }
  // A text refused and not yet put right stays to be taken: the focus that
  // a message box gives back when it closes (after the commit that showed
  // it) is no fresh start in the edit. Cleared, the next focus-out would
  // leave the text untried and show the stored value in its place, while
  // every click went on refusing the text no longer shown.
  if (!model_.HasTyped(field)) changed_ &= ~Bit(field);
}

void CDOCDlgInputDlg::EditChanged(int32_t field) {
  if (busy_) return;
  changed_ |= Bit(field);
  if (QLineEdit* edit = Edit(field)) model_.NoteTyped(field, ToAnsi(edit->text()));
  if (model_.Kind(field) == kStyleEveryKeystroke) CommitEdit(field, true);
}

void CDOCDlgInputDlg::EditFocusOut(int32_t field, Qt::FocusReason reason) {
  // The focus that goes to another window (a message box, a menu) comes back.
  if (busy_ || closing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  // The control the focus goes to: the toolkit has made it the focus widget
  // before it tells the edit.
  const QPointer<QWidget> target = QApplication::focusWidget();
  if ((changed_ & Bit(field)) != 0 && model_.Kind(field) != kStyleEveryKeystroke) {
    CommitEdit(field);
    // Refused (its message said), the user is back in the edit: the mouse
    // press that moved the focus stops here, so the control pressed neither
    // acts nor tries the text again, and is not left pressed.
    if (model_.HasTyped(field) && reason == Qt::MouseFocusReason && !target.isNull()) new ClickStop(target);
  }
  // Taken or left unchanged, the edit shows a text of the value that fits it.
  if ((changed_ & Bit(field)) == 0) ShowFieldText(field);
}

void CDOCDlgInputDlg::ButtonFocusIn(int32_t field, int32_t id) {
  current_ = id;
  ShowFieldHelp(field);
}

void CDOCDlgInputDlg::ButtonClicked(int32_t field, bool checked) {
  const bool wasBusy = busy_;
  busy_ = true;
  const EntryOutcome outcome = model_.ClickButton(field, checked);
  if (outcome.refusedField >= 0) {
    // A text typed and refused stops the click: the buttons show the row
    // again, the user goes back into the edit that holds the text.
    changed_ |= Bit(outcome.refusedField);
    FillButtons();
    if (QLineEdit* edit = Edit(outcome.refusedField)) {
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
    }
    busy_ = wasBusy;
    return;
  }
  ShowFieldHelp(field);
  if (outcome.Rebuild()) {
    AfterCheck(outcome);
  } else {
    FillControls();
  }
  busy_ = wasBusy;
}

void CDOCDlgInputDlg::Navigate(int key) {
  if (key == Qt::Key_Left || key == Qt::Key_Up) {
    focusNextPrevChild(false);
  } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
    focusNextPrevChild(true);
  }
}

void CDOCDlgInputDlg::Press(int32_t id) {
  const bool cancel = id == kFormCancel || id == kFormWizardCancel || id == kFormExtraCancel;
  if (!cancel && !model_.ButtonEnabled(id)) return;
  // An entry not yet accepted is tried first; refused, the form stays.
  if (!cancel && current_ >= kFormEditId && current_ < kFormEditId + kMaskSlots) {
    const int32_t field = current_ - kFormEditId;
    if ((changed_ & Bit(field)) != 0) {
      CommitEdit(field);
      if ((changed_ & Bit(field)) != 0) return;
    }
  }
  busy_ = true;
  const FormPress press = model_.Press(id);
  busy_ = false;
  if (press.printSetup) {
    if (sendCommand) sendCommand(kCmdFilePrintSetup);
    return;
  }
  if (press.endCode != 0) {
    closing_ = true;
    done(press.endCode);
    return;
  }
  if (press.rebuild) {
    // The check of a text taken before the closing check rebuilds the form.
    AfterCheck(EntryOutcome{.check = 2});
    return;
  }
  FillControls();
  // The form stays on the field its closing check found at fault.
  if (QLineEdit* edit = press.focusField >= 0 ? Edit(press.focusField) : nullptr) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  }
}

void CDOCDlgInputDlg::Rebuild() {
  setUpdatesEnabled(false);
  busy_ = true;
  model_.LoadUnits();
  setFocus(Qt::OtherFocusReason);
  DestroyControls();
  BuildControls();
  ClickButtonsOnMnemonic(this);
  FillControls();
  busy_ = false;
  setUpdatesEnabled(true);
  update();
  if (QWidget* w = Control(current_)) w->setFocus(Qt::OtherFocusReason);
}

void CDOCDlgInputDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
      } else {
        focusNextPrevChild(true);
      }
      return;
    case Qt::Key_Escape: return;
    default: QDialog::keyPressEvent(event); return;
  }
}

void CDOCDlgInputDlg::closeEvent(QCloseEvent* event) {
  if (!closing_) event->ignore();
}

void CDOCDlgInputDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    // The start control has the keyboard from the first moment, so that keys
    // typed before the timer comes go where the timer would have put them.
    if (QWidget* w = Control(start_)) w->setFocus(Qt::OtherFocusReason);
    startTimer_ = startTimer(50);
  }
}

void CDOCDlgInputDlg::timerEvent(QTimerEvent* event) {
  // While an entry or a click is being taken (a check's message box runs its
  // own loop) the controls stay: the timers come again 50 ms later.
  if (busy_ && (event->timerId() == startTimer_ || event->timerId() == rebuildTimer_)) return;
  if (event->timerId() == startTimer_) {
    killTimer(startTimer_);
    startTimer_ = 0;
    // The focus goes to the start control unless the user has already
    // moved it inside the form: his keys are not taken back.
    QWidget* focus = QApplication::focusWidget();
    const bool moved = focus != nullptr && focus != Control(start_) && isAncestorOf(focus);
    if (QWidget* w = Control(start_); w != nullptr && !moved) w->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (event->timerId() == rebuildTimer_) {
    killTimer(rebuildTimer_);
    rebuildTimer_ = 0;
    Rebuild();
    return;
  }
  QDialog::timerEvent(event);
}

int32_t RunInputForm(MaskRecord& mask, int32_t flags) {
  CDOCDlgInputDlg dialog(mask, flags, BoxOwner());
  // The running command's wait cursor gives way while the form is open.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int code = dialog.exec();
  if (waiting) QApplication::restoreOverrideCursor();
  // Memory refused to one of the form's events ends the command now.
  ResumeMemoryShort();
  return code;
}

}  // namespace ek::qt
