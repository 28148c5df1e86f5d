// The program's icon, drawn once from its 16-colour source.
#pragma once

#include <QPixmap>

namespace widgets {

QPixmap ProgramIcon();

}  // namespace widgets
