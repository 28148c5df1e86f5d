// What the window classes do the same on every platform; each backend shows it.
#include "Forms.h"

#include <algorithm>

namespace widgets {

// --- TButton ---

TButton::~TButton() {
  // Keeps a form's default and cancel slots in step with its buttons, holds a progress bar's
  // position within its range, and works out window placement and tab order. A button remembers
  // the form whose slot it last set or cleared, and on destruction empties the slots there that
  // still point to it.
  if (TForm* form = naming_form_) {
    if (form->default_button_ == this) form->default_button_ = nullptr;
    if (form->cancel_button_ == this) form->cancel_button_ = nullptr;
  }
}

void TButton::SetDefault(bool is_default) {
  Fill(&TForm::default_button_, is_default);
  ShowDefault(is_default);
}

void TButton::SetCancel(bool is_cancel) { Fill(&TForm::cancel_button_, is_cancel); }

void TButton::Fill(TButton* TForm::*slot, bool filled) {
  TForm* form = Form();
  if (form == nullptr) return;
  naming_form_ = form;
  // Clearing acts only when this button holds the slot, so SetDefault(false) on one button leaves
  // another as the default.
  if (filled) {
    form->*slot = this;
  } else if (form->*slot == this) {
    form->*slot = nullptr;
  }
}

// --- TProgressBar ---

void TProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // std::clamp needs a low bound no higher than the high one; a range of 10 to 5 is treated as 10
  // to 10.
  position_ = std::clamp(position_, minimum_, std::max(minimum_, maximum_));
  Update();
}

void TProgressBar::StepIt() { SetPosition(position_ + step_); }

void TProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, minimum_, std::max(minimum_, maximum_));
  Update();
}

// --- Shared by the backends ---

TRect KeptOnWorkArea(TRect window, const TRect& work_area) {
  // The outer max wins when the window is too wide: 1200 on an area from 0 to 1000 gives at most
  // -200, then 0.
  window.left = std::max(work_area.left,
                         std::min(window.left, work_area.left + work_area.width - window.width));
  window.top = std::max(work_area.top,
                        std::min(window.top, work_area.top + work_area.height - window.height));
  return window;
}

std::vector<std::size_t> InTabOrder(const std::vector<std::optional<int>>& tab_orders) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < tab_orders.size(); ++i) {
    if (tab_orders[i]) order.push_back(i);
  }
  // Tab orders 2, none, 1, 2 give the indices 2, 0, 3; the stable sort keeps equal ones as held.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return *tab_orders[a] < *tab_orders[b]; });
  return order;
}

}  // namespace widgets
