// What the window classes do the same on every platform; each backend shows it.
#include "Forms.h"

#include <algorithm>

namespace widgets {

void TProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = std::clamp(position_, minimum_, std::max(minimum_, maximum_));
  Update();
}

void TProgressBar::StepIt() { SetPosition(position_ + step_); }

void TProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, minimum_, std::max(minimum_, maximum_));
  Update();
}

}  // namespace widgets
