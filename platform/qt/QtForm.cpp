// The form over Qt: its window, which routes Enter and Esc to the form's
// buttons, its Tab order, its place on the screen, and what screen readers
// see of it.
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <optional>
#include <vector>

#include "Accessibility.h"
#include "ControlWidgets.h"
#include "FormWidget.h"
#include "ShownText.h"

namespace widgets {

namespace {

QPushButton* ButtonWidget(const TButton* button) {
  return button != nullptr ? qobject_cast<QPushButton*>(WidgetOf(*button)) : nullptr;
}

// The focusable controls under parent, in Tab order, parents before children.
void CollectTabChain(QWidget* parent, std::vector<QWidget*>& chain) {
  const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  std::vector<std::optional<int>> tab_orders;
  for (QWidget* child : children) {
    const auto* control = dynamic_cast<const TWinControl*>(ControlOf(child));
    tab_orders.push_back(control != nullptr ? control->TabOrder() : std::nullopt);
  }
  for (std::size_t index : InTabOrder(tab_orders)) {
    QWidget* child = children[static_cast<qsizetype>(index)];
    if ((child->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(child);
    CollectTabChain(child, chain);
  }
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

FormWidget::FormWidget(TForm& form, std::function<bool()> close_query)
    : form_(form), close_query_(std::move(close_query)) {
  InstallFactories();
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { ShowEntersButton(now); });
}

void FormWidget::ShowEntersButton(QWidget* now) {
  if (now == nullptr || now->window() != this) return;
  const TControl* enters = form_.EnterButton(dynamic_cast<TButton*>(ControlOf(now)));
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setDefault(ControlOf(button) == enters);
  }
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
  QPushButton* target = nullptr;
  if (IsEnter(event->key())) {
    // Outside a dialog a Qt button lets Enter pass; here it clicks the button.
    target = ButtonWidget(form_.EnterButton(dynamic_cast<TButton*>(ControlOf(focusWidget()))));
  } else if (event->key() == Qt::Key_Escape) {
    target = ButtonWidget(form_.CancelButton());
  }
  if (target == nullptr || !target->isEnabled()) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  target->click();
}

void FormWidget::closeEvent(QCloseEvent* event) {
  if (!close_query_()) {
    event->ignore();
    return;
  }
  event->accept();
  if (is_main_form_) QApplication::quit();
}

FormWidget* FormOf(const TControl& control) {
  return dynamic_cast<FormWidget*>(WidgetOf(control)->window());
}

// A form is a top-level window, a frame to screen readers, named by its title.
QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<FormWidget*>(object)) {
    return new QAccessibleWidget(form, QAccessible::Window);
  }
  return nullptr;
}

// --- TForm ---

TForm::TForm() : TWinControl(Wrap(new FormWidget(*this, [this] { return CloseQuery(); }))) {
  QWidget* window = WidgetOf(*this);
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  window->setFont(font);
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  WidgetOf(*this)->setWindowTitle(ShownText(caption));
}

void TForm::SetPlacement(int left, int top, int client_width, int client_height) {
  QWidget* window = WidgetOf(*this);
  window->setFixedSize(client_width, client_height);
  // Scaled up (QT_SCALE_FACTOR), the fixed place may lie off a small screen:
  // the window stays on it, its top left corner first.
  const QRect screen = window->screen()->availableGeometry();
  const TRect placed = KeptOnWorkArea({left, top, client_width, client_height},
                                      {screen.x(), screen.y(), screen.width(), screen.height()});
  window->move(placed.left, placed.top);
}

void TForm::Show() {
  QWidget* window = WidgetOf(*this);
  std::vector<QWidget*> chain;
  CollectTabChain(window, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  window->show();
  if (!chain.empty()) chain.front()->setFocus(Qt::TabFocusReason);
}

void TForm::Close() { WidgetOf(*this)->close(); }

bool TForm::Visible() const { return WidgetOf(*this)->isVisible(); }

void TForm::Announce(const std::string& text) {
  widgets::Announce(WidgetOf(*this), ShownText(text));
}

void TForm::SetMainForm() { As<FormWidget>(*this)->SetMainForm(); }

}  // namespace widgets
